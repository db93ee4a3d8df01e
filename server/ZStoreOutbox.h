#pragma once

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
    // Runs change and adds a mail in one transaction, then writes the mail's file. False, with
    // nothing stored, when change returns false or the transaction fails.
    bool mailWith(const std::function<bool(QSqlDatabase &)> &change, const QString &recipient,
                  const QString &subject, const QString &body) const;

private:
    QString m_mailDir;
};
