#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

// The server's SQLite database. The schema carries a version number (SQLite's user_version);
// each step of the upgrade list raises it by one, and a new table or column comes as a new
// step at the end of the list. Every worker thread gets its own connection, since a Qt SQL
// connection belongs to the thread that opened it; each uses the write-ahead log, a busy
// timeout and foreign keys.
class ZStoreDatabase
{
public:
    // The version this server builds and reads.
    static int schemaVersion();

    // Creates or upgrades the database file; refuses a file of a newer schema.
    static bool open(const QString &path, QString *error);

    // The calling thread's connection to the database given to open(), opened on first use
    // and closed when the thread ends.
    static QSqlDatabase connection();

    // Runs fn inside one transaction of this thread's connection; commits when it returns
    // true, else rolls back. False when the transaction could not start or commit.
    template <typename Fn> static bool transaction(Fn fn)
    {
        QSqlDatabase db = connection();
        // Takes the write lock at the start: a transaction that reads first and writes later
        // would otherwise fail at once, without the busy wait, when another connection writes
        // meanwhile.
        if (!QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")))
            return false;
        if (!fn(db)) {
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            db.rollback();
            return false;
        }
        return true;
    }
};
