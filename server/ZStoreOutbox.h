#pragma once

#include <QSqlDatabase>
#include <QString>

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

private:
    QString m_mailDir;
};
