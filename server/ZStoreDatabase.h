#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

// The server's database: an SQLite file in the data folder (the default, for one process), or a
// PostgreSQL database that any number of server processes share. Both hold one schema, made by
// one list of steps; the few places where the two speak SQL differently are in this class.
// The schema carries a version number (SQLite's user_version, PostgreSQL's schema_version
// table); each step of the upgrade list raises it by one, and a new table or column comes as a
// new step at the end of the list. Every worker thread gets its own connection, since a Qt SQL
// connection belongs to the thread that opened it. SQLite connections use the write-ahead log,
// a busy timeout and foreign keys.
class ZStoreDatabase
{
public:
    // Where a PostgreSQL database is, read from "postgresql://USER@HOST:PORT/NAME" or, over
    // the Unix socket in a folder, "postgresql://USER@/NAME?host=/FOLDER". A password is never
    // part of the URL (it would show in the process list): libpq reads it from ~/.pgpass,
    // PGPASSFILE or PGPASSWORD.
    struct Postgres
    {
        QString user;
        QString host;
        int port = 5432;
        QString name;
        // libpq options beyond those: sslmode, sslrootcert, connect_timeout.
        QString options;
    };
    // False, with the reason, for a URL that is not of that form.
    static bool readUrl(const QString &url, Postgres *postgres, QString *error);

    // The version this server builds and reads.
    static int schemaVersion();

    // Creates or upgrades the SQLite database file; refuses a file of a newer schema.
    static bool open(const QString &path, QString *error);
    // The same for a PostgreSQL database; several processes may start on it at once.
    static bool open(const Postgres &postgres, QString *error);
    static bool isPostgres();

    // Opens the process's pool of connections to the database given to open(): all of them
    // now, so a process that cannot have its connections (a database with too few slots)
    // fails at its start with the database's reason instead of on its first requests. A
    // thread borrows one for a while with a Lease.
    static bool openPool(int size, QString *error);
    // Closes the pool's connections; none may be lent.
    static void closePool();

    // Lends a connection of the pool to the calling thread for the Lease's lifetime (nested
    // leases share the outer one). A connection the database server dropped (a restart, a
    // network break) is opened again first. Without a pool the thread's own connection is
    // used and checked the same way.
    class Lease
    {
    public:
        // Waits up to waitMs for a free connection.
        explicit Lease(int waitMs = 5000);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        // Whether the thread has a connection that was open when it was lent.
        bool ready() const { return m_ready; }

    private:
        QString m_name;
        bool m_ready = false;
    };

    // The connection lent to the calling thread; without a lease, the thread's own
    // connection, opened on first use and closed when the thread ends.
    static QSqlDatabase connection();
    // Whether the calling thread's connection has been lost: the database server ended it or
    // it could not be opened. Asks nothing of the server.
    static bool lost();
    // Closes the calling thread's connection and opens it again; false when the database
    // cannot be reached.
    static bool reopen();
    // Whether the database answers a query on the calling thread's connection, which is
    // opened again once when it was lost.
    static bool answers();
    // How many transactions the calling thread has committed: a request that committed
    // nothing may run again once its connection is back.
    static quint64 threadCommits();

    // Runs fn inside one transaction of this thread's connection; commits when it returns
    // true, else rolls back. False when the transaction could not start or commit.
    //
    // One write transaction runs at a time, in every process: on SQLite by taking the write
    // lock at the start ("BEGIN IMMEDIATE"), on PostgreSQL by taking one transaction-level
    // advisory lock first. A transaction reads, decides and writes with no other writer in
    // between, so the checks it makes (credits left, a name not taken, an order not paid yet)
    // still hold when it commits, on both databases alike; a serialization failure cannot
    // happen, so nothing is retried.
    template <typename Fn> static bool transaction(Fn fn)
    {
        QSqlDatabase db = connection();
        if (!begin(db))
            return false;
        if (!fn(db)) {
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            db.rollback();
            return false;
        }
        noteCommit();
        return true;
    }

    // Prepares sql on query, binds values to its placeholders in their order and runs it; false
    // when it could not be prepared or run.
    static bool run(QSqlQuery &query, const QString &sql, const QVariantList &values);
    // A statement of the calling thread's connection that stays prepared for the connection's
    // life, kept by its text: the database parses it once per connection, not once per request.
    // It runs with the values when made; its rows are read through query(). When the Statement
    // ends, the statement is reset (its rows and, on SQLite, its read snapshot are let go) and
    // waits for the next use. A text that is still running on the connection (a nested use) is
    // prepared afresh for the nested one.
    class Statement
    {
    public:
        Statement(const QString &sql, const QVariantList &values);
        ~Statement();
        Statement(const Statement &) = delete;
        Statement &operator=(const Statement &) = delete;
        // Whether it was prepared and ran.
        bool ok() const { return m_ok; }
        QSqlQuery &query() { return m_query; }

    private:
        QSqlQuery m_query;
        // Whether the kept statement is running, shared with the connection's keeping of it.
        std::shared_ptr<bool> m_busy;
        bool m_ok = false;
    };

    // The id of the row a prepared "INSERT ... RETURNING id" made, after exec(); -1 when it
    // failed. The statement is finished, so its transaction can commit.
    static qint64 insertedId(QSqlQuery &query);
    // The operator that matches a LIKE pattern without regard to letter case.
    static QString likeAnyCase();
    // A text that changes whenever a write to the database commits, in any process; empty when
    // it cannot be read. PostgreSQL only (the SQLite file's state is read from the file system).
    // It costs a round trip to the database server.
    static QByteArray changeStamp();
    // How many transaction() calls of this process have committed: it grows once a commit has
    // finished and before transaction() returns, so it has grown before the reply of the
    // request that wrote goes out.
    static quint64 commitCount();

private:
    static bool begin(QSqlDatabase &db);
    static void noteCommit();
};
