#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// The server's outgoing mail and text messages. Nothing leaves the computer: each message is
// a row of the outbox table and, when a mail folder is set, one owner-only file in it.
class ZStoreOutbox
{
public:
    explicit ZStoreOutbox(const QString &mailDir);

    // Creates the mail folder owner-only; true without one.
    bool prepare(QString *error) const;

    // Adds a message in the caller's transaction; returns its id, or -1.
    qint64 add(QSqlDatabase &db, const QString &kind, const QString &recipient,
               const QString &subject, const QString &body) const;
    // Writes the message's file after its row was committed.
    void writeFile(qint64 id, const QString &kind, const QString &recipient, const QString &subject,
                   const QString &body) const;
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

    // Runs change in one transaction and adds the messages it appends to its list in the same
    // transaction, then writes their files. False, with nothing stored, when change returns
    // false or the transaction fails; change may commit without adding a message.
    bool withMessages(const std::function<bool(QSqlDatabase &, QList<Message> &)> &change) const;
    // Runs change and adds the message in one transaction, then writes its file.
    bool sendWith(const std::function<bool(QSqlDatabase &)> &change, const Message &message) const;
    // The same for a mail.
    bool mailWith(const std::function<bool(QSqlDatabase &)> &change, const QString &recipient,
                  const QString &subject, const QString &body) const;

private:
    QString m_mailDir;
};
