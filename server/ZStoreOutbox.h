#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

class ZStoreRateLimit;

// The server's outgoing mail and text messages. Nothing leaves the computer: each message is
// one owner-only file in the mail folder, when one is set, and a row of the outbox table that
// keeps its kind, recipient and subject but not its text, which may hold a token or a code.
// The file is written inside the transaction that stores the message's cause, so a message
// that cannot be written fails that change as a whole.
class ZStoreOutbox
{
public:
    // Codes and links sent to one recipient, and sent on the request of one client address,
    // within an hour.
    static constexpr int kMaxPerRecipient = 10;
    static constexpr int kMaxPerAddress = 60;

    explicit ZStoreOutbox(const QString &mailDir);
    ~ZStoreOutbox();

    // Creates the mail folder owner-only; true without one.
    bool prepare(QString *error) const;

    // Whether one more code or link may go to the recipient on the request of the client
    // address; counts it when it may.
    bool admit(const QString &recipient, const QString &address) const;

    // Adds a message's row in the caller's transaction; returns its id, or -1.
    qint64 add(QSqlDatabase &db, const QString &kind, const QString &recipient,
               const QString &subject) const;
    // Writes the message's file (nothing without a mail folder); false when it cannot. The
    // path written goes to path.
    bool writeFile(qint64 id, const QString &kind, const QString &recipient, const QString &subject,
                   const QString &body, QString *path) const;
    // One outgoing message: kind "mail" (an e-mail to an address) or "sms" (a text message to
    // a phone number, whose subject stays empty).
    struct Message
    {
        QString kind;
        QString recipient;
        QString subject;
        QString body;
    };
    static const QString kMail;
    static const QString kTextMessage;

    // Runs change in one transaction and adds the messages it appends to its list, with their
    // files, in the same transaction. False, with nothing stored or written, when change
    // returns false, a file cannot be written or the transaction fails; change may commit
    // without adding a message.
    bool withMessages(const std::function<bool(QSqlDatabase &, QList<Message> &)> &change) const;
    // Runs change and adds the message in one transaction, then writes its file.
    bool sendWith(const std::function<bool(QSqlDatabase &)> &change, const Message &message) const;
    // The same for a mail.
    bool mailWith(const std::function<bool(QSqlDatabase &)> &change, const QString &recipient,
                  const QString &subject, const QString &body) const;

private:
    QString m_mailDir;
    std::unique_ptr<ZStoreRateLimit> m_perRecipient;
    std::unique_ptr<ZStoreRateLimit> m_perAddress;
};
