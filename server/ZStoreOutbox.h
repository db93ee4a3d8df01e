#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ZStoreRateLimit;

// Where the outbox's mail goes: an SMTP relay, through libcurl (STARTTLS where the relay
// offers it, and required when credentials are sent).
struct ZStoreMailRelay
{
    // "smtp://HOST:PORT" or "smtps://HOST:PORT"; empty: no relay.
    QString url;
    // The envelope sender and From: address.
    QString from;
    // Read from a file only the server's user can read; empty: no login.
    QString user;
    QString password;

    // Reads "USER:PASSWORD" (one line) from the file, which must belong to this process's
    // user and be unreadable by others; false with the reason otherwise.
    bool readCredentials(const QString &path, QString *error);
};

// The server's outgoing mail and text messages. Each message is a row of the outbox table,
// stored in the transaction of the change it announces, so a message exists exactly when its
// cause committed. With a relay, a mail's text is kept in its row sealed under the server key
// (it may hold a link or a code; the database alone reveals nothing) and sent after the commit
// by the outbox's sender, retried with growing pauses until the relay takes it or the message
// is of no more use; its text goes once it is delivered or given up. With a mail folder
// (for development), each message is also one owner-only file, written in the transaction
// under a hidden name that it leaves for its own only once the transaction committed.
class ZStoreOutbox
{
public:
    // Codes and links sent to one recipient, and sent on the request of one client address,
    // within an hour.
    static constexpr int kMaxPerRecipient = 10;
    static constexpr int kMaxPerAddress = 60;
    // How long a mail is tried when its cause says nothing shorter.
    static constexpr qint64 kDefaultLifeSeconds = 24 * 3600;

    explicit ZStoreOutbox(const QString &mailDir, const ZStoreMailRelay &relay = {},
                          const QString &feedbackTo = QString());
    ~ZStoreOutbox();

    // Creates the mail folder owner-only; true without one.
    bool prepare(QString *error) const;
    // Starts sending the stored mail to the relay (nothing without one); stop() ends it.
    void startSending();
    void stop();

    // Whether one more code or link may go to the recipient on the request of the client
    // address; counts it when it may.
    bool admit(const QString &recipient, const QString &address) const;

    // One outgoing message: kind "mail" (an e-mail to an address) or "sms" (a text message to
    // a phone number, whose subject stays empty), tried for lifeSeconds.
    struct Message
    {
        QString kind;
        QString recipient;
        QString subject;
        QString body;
        qint64 lifeSeconds = kDefaultLifeSeconds;
    };
    static const QString kMail;
    static const QString kTextMessage;

    // The address feedback posts are mailed to; empty: they are only stored.
    QString feedbackTo() const { return m_feedbackTo; }

    // Runs change in one transaction and adds the messages it appends to its list, with their
    // files, in the same transaction; the files take their names and the sender is woken
    // after the commit. False, with nothing stored, when change returns false, a file cannot
    // be written or the transaction fails; change may commit without adding a message.
    bool withMessages(const std::function<bool(QSqlDatabase &, QList<Message> &)> &change) const;
    // Runs change and adds the message in one transaction.
    bool sendWith(const std::function<bool(QSqlDatabase &)> &change, const Message &message) const;
    // The same for a mail.
    bool mailWith(const std::function<bool(QSqlDatabase &)> &change, const QString &recipient,
                  const QString &subject, const QString &body,
                  qint64 lifeSeconds = kDefaultLifeSeconds) const;

    // The message as the relay gets it: headers and a base64 UTF-8 body, CRLF line ends.
    // Empty for a recipient or sender that is not a plain address.
    static QByteArray mailText(const QString &from, const QString &recipient,
                               const QString &subject, const QString &body);

private:
    // Adds a message's row in the caller's transaction; returns its id, or -1.
    qint64 add(QSqlDatabase &db, const Message &message) const;
    // The path of a message's file, under its hidden name while its transaction runs.
    QString filePath(qint64 id, const QString &kind, bool pending) const;
    // Writes the message's file under its hidden name (nothing without a mail folder); false
    // when it cannot.
    bool writeFile(qint64 id, const Message &message) const;
    // The sender's loop: takes due mail, hands it to the relay, records the outcome.
    void sendLoop();
    // Sends the due mail once; returns how many were delivered.
    int sendDue();
    void wake() const;

    QString m_mailDir;
    ZStoreMailRelay m_relay;
    QString m_feedbackTo;
    std::unique_ptr<ZStoreRateLimit> m_perRecipient;
    std::unique_ptr<ZStoreRateLimit> m_perAddress;
    std::thread m_sender;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_wake;
    mutable bool m_woken = false;
    bool m_stopping = false;
};
