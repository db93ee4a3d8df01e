#include "ZStoreDatabase.h"

#include <QAtomicInt>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <sqlite3.h>

namespace {
// The upgrade steps; step i takes the schema from version i to version i + 1.
const QList<QStringList> &schemaSteps()
{
    static const QList<QStringList> steps = {
        {
            QStringLiteral(
                "CREATE TABLE accounts ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                " name TEXT UNIQUE, email TEXT UNIQUE, phone TEXT UNIQUE,"
                " salt BLOB NOT NULL, iterations INTEGER NOT NULL, derived_key BLOB NOT NULL,"
                " password_level INTEGER NOT NULL DEFAULT 0,"
                " email_verified INTEGER NOT NULL DEFAULT 0, activation_hash BLOB,"
                " reg_time TEXT NOT NULL, birthday TEXT NOT NULL DEFAULT '',"
                " sex INTEGER NOT NULL DEFAULT 0, avatar TEXT NOT NULL DEFAULT '',"
                " interest TEXT NOT NULL DEFAULT '', credits REAL NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE login_sessions ("
                           " token_hash BLOB PRIMARY KEY,"
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " created INTEGER NOT NULL, expires INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX login_sessions_account ON login_sessions(account_id)"),
            QStringLiteral("CREATE TABLE outbox ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL,"
                           " recipient TEXT NOT NULL, subject TEXT NOT NULL, body TEXT NOT NULL,"
                           " created INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE categories ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " position INTEGER NOT NULL DEFAULT 0, title TEXT NOT NULL UNIQUE,"
                           " usage TEXT NOT NULL DEFAULT '', color TEXT NOT NULL DEFAULT '')"),
            QStringLiteral(
                "CREATE TABLE category_sub_titles ("
                " category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,"
                " position INTEGER NOT NULL DEFAULT 0, sub_title TEXT NOT NULL)"),
        },
        {
            QStringLiteral("CREATE TABLE password_resets ("
                           " token_hash BLOB PRIMARY KEY,"
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " expires INTEGER NOT NULL, used INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE TABLE feedback ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " account_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,"
                           " title TEXT NOT NULL, content TEXT NOT NULL, contact TEXT NOT NULL,"
                           " created INTEGER NOT NULL)"),
            QStringLiteral("CREATE TABLE usage_reports ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT, hard_code TEXT NOT NULL,"
                           " host_name TEXT NOT NULL, hard_type TEXT NOT NULL,"
                           " start_time TEXT NOT NULL, end_time TEXT NOT NULL,"
                           " operations TEXT NOT NULL, received INTEGER NOT NULL)"),
        },
        {
            QStringLiteral(
                "CREATE TABLE packages ("
                " id INTEGER PRIMARY KEY AUTOINCREMENT, md5 TEXT NOT NULL,"
                " local_guid TEXT NOT NULL, name TEXT NOT NULL,"
                " price INTEGER NOT NULL DEFAULT 0,"
                " author_id INTEGER REFERENCES accounts(id) ON DELETE SET NULL,"
                " date TEXT NOT NULL, down_count INTEGER NOT NULL DEFAULT 0,"
                " size INTEGER NOT NULL, icon TEXT NOT NULL DEFAULT '',"
                " sub_dir TEXT NOT NULL DEFAULT '', description TEXT NOT NULL DEFAULT '',"
                " cate_title TEXT NOT NULL, cate_sub_title TEXT NOT NULL DEFAULT '',"
                " soft_version REAL NOT NULL DEFAULT 1, for_mobile INTEGER NOT NULL DEFAULT 0,"
                " kind TEXT NOT NULL DEFAULT 'symbol', boutique INTEGER NOT NULL DEFAULT 0,"
                " file_name TEXT NOT NULL UNIQUE, state INTEGER NOT NULL DEFAULT 1)"),
            QStringLiteral("CREATE INDEX packages_md5 ON packages(md5)"),
            QStringLiteral("CREATE TABLE package_overviews ("
                           " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                           " position INTEGER NOT NULL DEFAULT 0, name TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE package_tags ("
                           " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                           " tag TEXT NOT NULL, PRIMARY KEY (package_id, tag))"),
            QStringLiteral(
                "CREATE TABLE package_relations ("
                " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                " related_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                " position INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (package_id, related_id))"),
            QStringLiteral("CREATE TABLE attentions ("
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                           " created INTEGER NOT NULL, PRIMARY KEY (account_id, package_id))"),
            QStringLiteral("CREATE TABLE purchases ("
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                           " price INTEGER NOT NULL, created INTEGER NOT NULL,"
                           " PRIMARY KEY (account_id, package_id))"),
            QStringLiteral("CREATE TABLE installs ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " package_id INTEGER NOT NULL REFERENCES packages(id) ON DELETE CASCADE,"
                           " created INTEGER NOT NULL)"),
        },
        {
            // Uploads wait for review: 0 pending, 1 passed, -1 rejected. Packages that were
            // in the catalogue before count as passed.
            QStringLiteral("ALTER TABLE packages ADD COLUMN review_status INTEGER NOT NULL"
                           " DEFAULT 1"),
            QStringLiteral("CREATE INDEX packages_review_status ON packages(review_status)"),
            QStringLiteral("CREATE INDEX packages_local_guid ON packages(local_guid)"),
        },
        {
            // Verification codes, kept as salted hashes; account_id is NULL for a code asked
            // for before its account exists.
            QStringLiteral("CREATE TABLE verification_codes ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " account_id INTEGER REFERENCES accounts(id) ON DELETE CASCADE,"
                           " purpose TEXT NOT NULL, target TEXT NOT NULL, salt BLOB NOT NULL,"
                           " code_hash BLOB NOT NULL, expires INTEGER NOT NULL,"
                           " wrong_tries INTEGER NOT NULL DEFAULT 0)"),
            QStringLiteral("CREATE INDEX verification_codes_account"
                           " ON verification_codes(account_id, purpose)"),
            QStringLiteral("CREATE INDEX verification_codes_target"
                           " ON verification_codes(purpose, target)"),
        },
        {
            // Credits bought by recharge and not spent yet (they cannot be withdrawn), and the
            // payout account with whether a holder name is set with it.
            QStringLiteral("ALTER TABLE accounts ADD COLUMN recharge_credits REAL NOT NULL"
                           " DEFAULT 0"),
            QStringLiteral("ALTER TABLE accounts ADD COLUMN alipay_id TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE accounts ADD COLUMN alipay_name TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE accounts ADD COLUMN alipay_status INTEGER NOT NULL"
                           " DEFAULT 0"),
            // Recharge orders: amount in fen (= credits); status 0 pending, 1 paid, -1 closed;
            // a pending order past expires counts as closed. Times in epoch seconds.
            QStringLiteral("CREATE TABLE recharge_orders ("
                           " bill_no TEXT PRIMARY KEY,"
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " amount INTEGER NOT NULL, source TEXT NOT NULL,"
                           " status INTEGER NOT NULL DEFAULT 0, created INTEGER NOT NULL,"
                           " expires INTEGER NOT NULL, paid INTEGER)"),
            QStringLiteral("CREATE INDEX recharge_orders_account"
                           " ON recharge_orders(account_id, created)"),
            // Withdrawals: amount and fee in credits; status 0 awaiting review, 1 paid out,
            // -1 failed (description says why).
            QStringLiteral("CREATE TABLE withdrawals ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " amount INTEGER NOT NULL, fee INTEGER NOT NULL,"
                           " alipay_id TEXT NOT NULL, alipay_name TEXT NOT NULL,"
                           " status INTEGER NOT NULL DEFAULT 0,"
                           " description TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX withdrawals_account ON withdrawals(account_id, created)"),
            // One row per change of an account's payout account, for the monthly limit.
            QStringLiteral("CREATE TABLE alipay_changes ("
                           " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,"
                           " changed INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX alipay_changes_account"
                           " ON alipay_changes(account_id, changed)"),
            QStringLiteral("CREATE INDEX purchases_package ON purchases(package_id)"),
        },
        {
            // Rights held by an account, by its id: the name it goes by can change.
            QStringLiteral(
                "CREATE TABLE account_roles ("
                " role TEXT PRIMARY KEY,"
                " account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE)"),
            // The outbox keeps no message text, which may hold a token or a code.
            QStringLiteral("UPDATE outbox SET body = ''"),
        },
        {
            // A sex the user never chose is NULL. The first schema's column could not hold
            // that (NOT NULL, 0 by default), so it is replaced by a nullable one; the accounts
            // made before keep the value stored for them.
            QStringLiteral("ALTER TABLE accounts RENAME COLUMN sex TO sex_before"),
            QStringLiteral("ALTER TABLE accounts ADD COLUMN sex INTEGER"),
            QStringLiteral("UPDATE accounts SET sex = sex_before"),
            QStringLiteral("ALTER TABLE accounts DROP COLUMN sex_before"),
        },
        {
            // What an account's name looks like (ZStoreAccounts::nameLook), which no two
            // accounts share; the server fills it for the accounts stored before at its start.
            QStringLiteral("ALTER TABLE accounts ADD COLUMN name_key TEXT"),
            QStringLiteral("CREATE INDEX accounts_name_key ON accounts(name_key)"),
            // Chinese mobile numbers in one form, their eleven national digits, however they
            // were typed (ZStoreAccounts::storedPhone); a number that another account already
            // holds in that form stays as it was, so no account loses its number.
            QStringLiteral(
                "UPDATE accounts SET phone = substr(phone, 4)"
                " WHERE phone GLOB '+861[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND "
                "NOT EXISTS (SELECT 1"
                " FROM accounts AS other WHERE other.phone = substr(accounts.phone, 4))"),
            QStringLiteral(
                "UPDATE accounts SET phone = substr(phone, 3)"
                " WHERE phone GLOB '861[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND NOT "
                "EXISTS (SELECT 1"
                " FROM accounts AS other WHERE other.phone = substr(accounts.phone, 3))"),
            QStringLiteral(
                "UPDATE accounts SET phone = substr(phone, 5)"
                " WHERE phone GLOB '00861[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND "
                "NOT EXISTS (SELECT 1"
                " FROM accounts AS other WHERE other.phone = substr(accounts.phone, 5))"),
            QStringLiteral(
                "UPDATE accounts SET phone = substr(phone, 2)"
                " WHERE phone GLOB '01[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND NOT "
                "EXISTS (SELECT 1"
                " FROM accounts AS other WHERE other.phone = substr(accounts.phone, 2))"),
            QStringLiteral(
                "UPDATE accounts SET phone = substr(phone, 3)"
                " WHERE phone GLOB '001[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND NOT "
                "EXISTS (SELECT 1"
                " FROM accounts AS other WHERE other.phone = substr(accounts.phone, 3))"),
            QStringLiteral(
                "UPDATE accounts SET phone = substr(phone, 2)"
                " WHERE phone GLOB '+1[3-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND NOT "
                "EXISTS (SELECT 1"
                " FROM accounts AS other WHERE other.phone = substr(accounts.phone, 2))"),
        },
        {
            // Why the reviewer rejected an upload; empty for the others.
            QStringLiteral("ALTER TABLE packages ADD COLUMN review_reason TEXT NOT NULL"
                           " DEFAULT ''"),
        },
        {
            // The limits on events per key and the failed-login records (ZStoreThrottle), kept
            // here so that every server process on the database counts against the same ones.
            QStringLiteral("CREATE TABLE rate_events (scope TEXT NOT NULL,"
                           " event_key TEXT NOT NULL, at_ms INTEGER NOT NULL)"),
            QStringLiteral("CREATE INDEX rate_events_key ON rate_events(scope, event_key, at_ms)"),
            QStringLiteral("CREATE TABLE login_records ("
                           " kind TEXT NOT NULL, address TEXT NOT NULL, account INTEGER NOT NULL,"
                           " failures INTEGER NOT NULL, first_ms INTEGER NOT NULL,"
                           " last_ms INTEGER NOT NULL, locked_until_ms INTEGER NOT NULL,"
                           " spent REAL NOT NULL, updated_ms INTEGER NOT NULL,"
                           " PRIMARY KEY (kind, address, account))"),
            QStringLiteral("CREATE INDEX login_records_account ON login_records(account)"),
        },
        {
            // Names' looks are case-folded now: every look is made again at the server's start
            // (ZStoreAccounts::fillNameLooks, which reports accounts whose looks collide and
            // leaves them as they are), and the database itself keeps two accounts from
            // sharing one.
            QStringLiteral("UPDATE accounts SET name_key = NULL"),
            QStringLiteral("CREATE UNIQUE INDEX accounts_unique_name_key ON accounts(name_key)"),
        },
        {
            // Mail that an SMTP relay still has to take: its text sealed under the server key
            // (it may hold a link or a code), when to try next, how often it was tried and
            // until when it is of use; the text goes once it is delivered or given up.
            QStringLiteral("ALTER TABLE outbox ADD COLUMN sealed BLOB"),
            QStringLiteral("ALTER TABLE outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE outbox ADD COLUMN next_ms INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE outbox ADD COLUMN expires INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("ALTER TABLE outbox ADD COLUMN delivered INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("CREATE INDEX outbox_due ON outbox(next_ms) WHERE sealed IS NOT NULL"),
        },
        {
            // What the reviewer decided on an author's uploads, kept for the author's list of
            // uploads, deletions included: the package's name as it was, the decision
            // ("pass", "nopass", "online", "offline", "delete") and the reason of a rejection.
            QStringLiteral("CREATE TABLE upload_notices ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT, author_id INTEGER NOT NULL,"
                           " md5 TEXT NOT NULL, name TEXT NOT NULL, decision TEXT NOT NULL,"
                           " reason TEXT NOT NULL DEFAULT '', at TEXT NOT NULL)"),
            QStringLiteral("CREATE INDEX upload_notices_author ON upload_notices(author_id, id)"),
        },
    };
    return steps;
}

constexpr int kBusyTimeoutMs = 5000;
// The advisory locks of a PostgreSQL database that its server processes take: one while the
// schema is made or upgraded, one for each write transaction.
constexpr qint64 kUpgradeLock = 0x5a656b7261000001;
constexpr qint64 kWriteLock = 0x5a656b7261000002;

QString g_path;
bool g_postgres = false;
ZStoreDatabase::Postgres g_postgresTarget;
QAtomicInt g_connectionCounter;
std::atomic<quint64> g_commits { 0 };
thread_local quint64 t_commits = 0;

// The pool: the names of its connections not lent now, and each connection's driver, which
// belongs to no thread while the connection waits in the pool and to the borrowing thread
// while it is lent (a Qt SQL connection may only be used by the thread its driver belongs to).
std::mutex g_poolMutex;
std::condition_variable g_poolFree;
QStringList g_freeConnections;
QHash<QString, QSqlDriver *> g_poolDrivers;
// The connection lent to this thread and how many leases of this thread share it.
thread_local QString t_leased;
thread_local int t_leaseDepth = 0;

// The differences of PostgreSQL's SQL from SQLite's that the schema steps meet, in one place:
// the steps are written as SQLite takes them and changed here for PostgreSQL. SQLite's integers
// are 64 bits wide; its rows have a "rowid" in the order they were added, which lists that
// keep the order rows were added in sort by, so every PostgreSQL table gets such a column;
// GLOB's patterns here only use character ranges, which SIMILAR TO reads the same ("+" is
// escaped, a repeat in SIMILAR TO). PostgreSQL names the index of a UNIQUE column
// TABLE_COLUMN_key, so the index of the names' looks is called otherwise there.
QString forPostgres(QString sql)
{
    sql.replace(QLatin1String("INDEX accounts_name_key "),
                QLatin1String("INDEX accounts_name_look "));
    sql.replace(QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"),
                QLatin1String("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    sql.replace(QLatin1String(" INTEGER"), QLatin1String(" BIGINT"));
    sql.replace(QLatin1String(" BLOB"), QLatin1String(" BYTEA"));
    sql.replace(QLatin1String(" REAL"), QLatin1String(" DOUBLE PRECISION"));
    sql.replace(QLatin1String("GLOB '+"), QLatin1String("SIMILAR TO '\\+"));
    sql.replace(QLatin1String("GLOB '"), QLatin1String("SIMILAR TO '"));
    if (sql.startsWith(QLatin1String("CREATE TABLE ")))
        sql.insert(sql.lastIndexOf(QLatin1Char(')')),
                   QLatin1String(", rowid BIGINT GENERATED ALWAYS AS IDENTITY"));
    return sql;
}

// SQLite counts every allocation of the process in global statistics behind one lock, which
// all workers queue on; nothing here reads them. The switch works only before SQLite's first
// connection of the process, so it is thrown before the first one is opened.
void quietSqliteAllocator()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

// The prepared statements of one connection, by their text. It is a child of the connection's
// driver, so it moves between threads with the connection it belongs to and needs no lock.
class StatementCache : public QObject
{
public:
    struct Entry
    {
        QSqlQuery query;
        std::shared_ptr<bool> busy = std::make_shared<bool>(false);
    };
    explicit StatementCache(QObject *driver) : QObject(driver) { setObjectName(name()); }
    static QString name() { return QStringLiteral("zekra-statements"); }
    static StatementCache *of(QSqlDriver *driver, bool make)
    {
        if (!driver)
            return nullptr;
        auto *cache = static_cast<StatementCache *>(
            driver->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly));
        if (!cache && make)
            cache = new StatementCache(driver);
        return cache;
    }
    QHash<QString, std::shared_ptr<Entry>> entries;
};

// Lets the connection's kept statements go; before the connection closes, since closing
// finalizes them.
void dropStatements(const QSqlDatabase &db)
{
    delete StatementCache::of(db.driver(), false);
}

bool exec(QSqlDatabase &db, const QString &statement, QString *error)
{
    QSqlQuery query(db);
    if (query.exec(statement))
        return true;
    *error = query.lastError().text();
    return false;
}

// Opens a connection made by openConnection(), again after it was closed.
bool openPrepared(QSqlDatabase &db, QString *error)
{
    if (!db.open()) {
        *error = db.lastError().text().trimmed();
        return false;
    }
    if (!g_postgres && !exec(db, QStringLiteral("PRAGMA foreign_keys = ON"), error)) {
        db.close();
        return false;
    }
    return true;
}

QSqlDatabase openConnection(const QString &name, QString *error)
{
    quietSqliteAllocator();
    QSqlDatabase db;
    if (g_postgres) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(g_postgresTarget.host);
        db.setPort(g_postgresTarget.port);
        db.setUserName(g_postgresTarget.user);
        db.setDatabaseName(g_postgresTarget.name);
        db.setConnectOptions(g_postgresTarget.options);
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(g_path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    }
    openPrepared(db, error);
    return db;
}

// This thread's connection; the destructor runs when the thread ends.
struct ThreadConnection
{
    QString name;
    ~ThreadConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            dropStatements(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};
thread_local std::unique_ptr<ThreadConnection> t_connection;

// Runs the schema steps from version on, each in a transaction of its own that also records
// the version it reached.
bool upgrade(QSqlDatabase &db, int version, QString *error)
{
    bool ok = true;
    for (int step = version; ok && step < int(schemaSteps().size()); ++step) {
        ok = db.transaction();
        for (const QString &statement : schemaSteps()[step]) {
            if (ok)
                ok = exec(db, g_postgres ? forPostgres(statement) : statement, error);
        }
        if (ok && g_postgres) {
            QSqlQuery record(db);
            record.prepare(QStringLiteral("UPDATE schema_version SET version = ?"));
            record.addBindValue(step + 1);
            ok = record.exec();
            if (!ok)
                *error = record.lastError().text();
        } else if (ok) {
            // The version is a number of this program, not outside input.
            ok = exec(db, QStringLiteral("PRAGMA user_version = %1").arg(step + 1), error);
        }
        if (ok)
            ok = db.commit();
        if (!ok) {
            if (error->isEmpty())
                *error = db.lastError().text();
            db.rollback();
        }
    }
    return ok;
}

bool newerSchema(int version, QString *error)
{
    if (version <= int(schemaSteps().size()))
        return false;
    *error = QStringLiteral("the database has schema version %1, newer than %2")
                 .arg(version)
                 .arg(int(schemaSteps().size()));
    return true;
}

// Opens the connection that makes or upgrades the schema, reads the schema's version with
// readVersion (false, with error set where it can say why, when it cannot), refuses a newer
// schema than this program's and runs the steps the database lacks. The connection ends
// before it returns.
template <typename ReadVersion> bool openAndUpgrade(ReadVersion readVersion, QString *error)
{
    const QString name = QStringLiteral("zekra-store-upgrade");
    bool ok = false;
    {
        QSqlDatabase db = openConnection(name, error);
        int version = 0;
        ok = db.isOpen() && readVersion(db, &version, error) && !newerSchema(version, error) &&
            upgrade(db, version, error);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

bool ZStoreDatabase::readUrl(const QString &url, Postgres *postgres, QString *error)
{
    // USER[:PASSWORD]@[HOST][:PORT]/NAME[?OPTIONS]
    static const QRegularExpression form(QStringLiteral(
        "^postgres(?:ql)?://([^:@/?#]+)(:[^@/?#]*)?@([^:/?#]*)(?::([0-9]{1,5}))?/([^/?#]+)"
        "(?:\\?([^#]*))?$"));
    const QRegularExpressionMatch match = form.match(url);
    if (!match.hasMatch()) {
        *error = QStringLiteral("--database takes postgresql://USER@HOST:PORT/NAME or "
                                "postgresql://USER@/NAME?host=/SOCKET/FOLDER");
        return false;
    }
    if (!match.captured(2).isEmpty()) {
        *error = QStringLiteral("--database takes no password: put it in ~/.pgpass (or the file "
                                "PGPASSFILE names) or in PGPASSWORD");
        return false;
    }
    // Values go into libpq's connection text, whose separators they must not hold.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./-]+$"));
    Postgres result;
    result.user = QUrl::fromPercentEncoding(match.captured(1).toUtf8());
    result.host = QUrl::fromPercentEncoding(match.captured(3).toUtf8());
    result.name = QUrl::fromPercentEncoding(match.captured(5).toUtf8());
    bool portGiven = !match.captured(4).isEmpty();
    if (portGiven)
        result.port = match.captured(4).toInt();
    QStringList options;
    const QStringList pairs = match.captured(6).split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString &pair : pairs) {
        const int equals = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(equals);
        const QString value = QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
        if (equals <= 0 || !plain.match(value).hasMatch()) {
            *error = QStringLiteral("--database: the option %1 has no plain value").arg(key);
            return false;
        }
        if (key == QLatin1String("host") && result.host.isEmpty()) {
            result.host = value;
        } else if (key == QLatin1String("port") && !portGiven) {
            bool ok = false;
            result.port = value.toInt(&ok);
            portGiven = ok;
            if (!ok) {
                *error = QStringLiteral("--database: the port is not a number");
                return false;
            }
        } else if (key == QLatin1String("sslmode") || key == QLatin1String("sslrootcert") ||
                   key == QLatin1String("sslcert") || key == QLatin1String("sslkey") ||
                   key == QLatin1String("connect_timeout")) {
            options.append(key + QLatin1Char('=') + value);
        } else {
            *error =
                QStringLiteral("--database: the option %1 is not known or given twice").arg(key);
            return false;
        }
    }
    if (result.port < 1 || result.port > 65535) {
        *error = QStringLiteral("--database: the port is out of range");
        return false;
    }
    if (result.host.isEmpty()) {
        *error = QStringLiteral("--database: a host or ?host=/SOCKET/FOLDER is needed");
        return false;
    }
    // A database host that does not answer must not hold a request (or a reconnection) for
    // longer than a client waits.
    if (!options.join(QLatin1Char(';')).contains(QLatin1String("connect_timeout=")))
        options.append(QStringLiteral("connect_timeout=5"));
    result.options = options.join(QLatin1Char(';'));
    *postgres = result;
    return true;
}

int ZStoreDatabase::schemaVersion()
{
    return int(schemaSteps().size());
}

bool ZStoreDatabase::isPostgres()
{
    return g_postgres;
}

bool ZStoreDatabase::open(const QString &path, QString *error)
{
    g_postgres = false;
    g_path = path;
    quietSqliteAllocator();
    return openAndUpgrade(
        [](QSqlDatabase &db, int *version, QString *error) {
            QSqlQuery wal(db);
            if (!wal.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !wal.next() ||
                wal.value(0).toString() != QLatin1String("wal")) {
                *error = QStringLiteral("the database does not take the write-ahead log");
                return false;
            }
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
                return false;
            *version = query.value(0).toInt();
            return true;
        },
        error);
}

bool ZStoreDatabase::open(const Postgres &postgres, QString *error)
{
    g_postgres = true;
    g_postgresTarget = postgres;
    return openAndUpgrade(
        [](QSqlDatabase &db, int *version, QString *error) {
            // Processes that start together make or upgrade the schema one after the other;
            // the lock ends with the connection at the latest.
            if (!exec(db, QStringLiteral("SELECT pg_advisory_lock(%1)").arg(kUpgradeLock), error) ||
                !exec(db,
                      QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version"
                                     " (version BIGINT NOT NULL)"),
                      error))
                return false;
            QSqlQuery query(db);
            if (!query.exec(QStringLiteral("SELECT version FROM schema_version"))) {
                *error = query.lastError().text();
                return false;
            }
            if (query.next()) {
                *version = query.value(0).toInt();
                return true;
            }
            return exec(db, QStringLiteral("INSERT INTO schema_version (version) VALUES (0)"),
                        error);
        },
        error);
}

bool ZStoreDatabase::openPool(int size, QString *error)
{
    QStringList opened;
    for (int i = 0; i < size; ++i) {
        const QString name =
            QStringLiteral("zekra-store-pool-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
        QString reason;
        {
            QSqlDatabase db = openConnection(name, &reason);
            if (db.isOpen()) {
                g_poolDrivers.insert(name, db.driver());
                opened.append(name);
                continue;
            }
        }
        QSqlDatabase::removeDatabase(name);
        *error = QStringLiteral("cannot open database connection %1 of %2 (--db-connections): %3")
                     .arg(i + 1)
                     .arg(size)
                     .arg(reason);
        for (const QString &other : qAsConst(opened)) {
            QSqlDatabase::database(other, false).close();
            QSqlDatabase::removeDatabase(other);
        }
        g_poolDrivers.clear();
        return false;
    }
    // Waiting in the pool, a connection belongs to no thread; the borrower takes it over.
    for (const QString &name : qAsConst(opened))
        g_poolDrivers.value(name)->moveToThread(nullptr);
    std::lock_guard<std::mutex> lock(g_poolMutex);
    g_freeConnections = opened;
    return true;
}

void ZStoreDatabase::closePool()
{
    std::lock_guard<std::mutex> lock(g_poolMutex);
    for (const QString &name : qAsConst(g_freeConnections)) {
        g_poolDrivers.value(name)->moveToThread(QThread::currentThread());
        dropStatements(QSqlDatabase::database(name, false));
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    g_freeConnections.clear();
    g_poolDrivers.clear();
}

ZStoreDatabase::Lease::Lease(int waitMs)
{
    if (t_leaseDepth++ == 0 && !g_poolDrivers.isEmpty()) {
        std::unique_lock<std::mutex> lock(g_poolMutex);
        if (!g_poolFree.wait_for(lock, std::chrono::milliseconds(waitMs),
                                 [] { return !g_freeConnections.isEmpty(); })) {
            qWarning("store database: no free connection within %d ms", waitMs);
            return;
        }
        m_name = g_freeConnections.takeLast();
        g_poolDrivers.value(m_name)->moveToThread(QThread::currentThread());
        t_leased = m_name;
    }
    m_ready = !lost() || reopen();
}

ZStoreDatabase::Lease::~Lease()
{
    --t_leaseDepth;
    if (m_name.isEmpty())
        return;
    t_leased.clear();
    g_poolDrivers.value(m_name)->moveToThread(nullptr);
    {
        std::lock_guard<std::mutex> lock(g_poolMutex);
        g_freeConnections.append(m_name);
    }
    g_poolFree.notify_one();
}

bool ZStoreDatabase::lost()
{
    const QSqlDatabase db = connection();
    if (!db.isOpen())
        return true;
    if (!g_postgres)
        return false;
    // libpq marks a connection bad once it found the server gone (the server ended the
    // session, the socket closed); Qt's driver does not say so.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return false;
    const PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
    return !pg || PQstatus(pg) != CONNECTION_OK;
}

bool ZStoreDatabase::reopen()
{
    QSqlDatabase db = connection();
    if (!db.isValid())
        return false;
    dropStatements(db);
    db.close();
    QString error;
    if (openPrepared(db, &error))
        return true;
    qWarning("store database: %s", qPrintable(error));
    return false;
}

bool ZStoreDatabase::answers()
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lost() && !reopen())
            return false;
        QSqlQuery query(connection());
        if (query.exec(QStringLiteral("SELECT 1")) && query.next())
            return true;
        if (!lost())
            return false;
    }
    return false;
}

quint64 ZStoreDatabase::threadCommits()
{
    return t_commits;
}

QSqlDatabase ZStoreDatabase::connection()
{
    if (!t_leased.isEmpty())
        return QSqlDatabase::database(t_leased, false);
    if (!t_connection) {
        // Every thread of a server borrows from the pool; a connection of its own would pass
        // the number the operator planned for.
        if (!g_poolDrivers.isEmpty())
            qWarning("store database: a thread without a lease opens a connection of its own");
        auto connection = std::make_unique<ThreadConnection>();
        connection->name =
            QStringLiteral("zekra-store-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
        QString error;
        openConnection(connection->name, &error);
        if (!error.isEmpty())
            qWarning("store database: %s", qPrintable(error));
        t_connection = std::move(connection);
    }
    return QSqlDatabase::database(t_connection->name, false);
}

bool ZStoreDatabase::begin(QSqlDatabase &db)
{
    if (!g_postgres) {
        // Takes the write lock at the start: a transaction that reads first and writes later
        // would otherwise fail at once, without the busy wait, when another connection writes
        // meanwhile.
        return QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    // A connection the database server dropped (a restart, a network break) is opened again
    // once, before the transaction starts.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!db.isOpen() && !db.open())
            continue;
        if (QSqlQuery(db).exec(QStringLiteral("BEGIN"))) {
            if (QSqlQuery(db).exec(
                    QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kWriteLock)))
                return true;
            db.rollback();
            return false;
        }
        dropStatements(db);
        db.close();
    }
    return false;
}

bool ZStoreDatabase::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

ZStoreDatabase::Statement::Statement(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = connection();
    StatementCache *cache = StatementCache::of(db.driver(), true);
    const std::shared_ptr<StatementCache::Entry> kept = cache ? cache->entries.value(sql) : nullptr;
    if (kept && !*kept->busy) {
        // Prepared on this connection before: only the values are bound anew.
        m_query = kept->query;
        m_busy = kept->busy;
        *m_busy = true;
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        m_ok = m_query.exec();
        return;
    }
    // The first use on this connection, or a nested one of a running text.
    m_query = QSqlQuery(db);
    m_ok = run(m_query, sql, values);
    if (m_ok && cache && !kept) {
        auto made = std::make_shared<StatementCache::Entry>();
        made->query = m_query;
        cache->entries.insert(sql, made);
        m_busy = made->busy;
        *m_busy = true;
    }
}

ZStoreDatabase::Statement::~Statement()
{
    m_query.finish();
    if (m_busy)
        *m_busy = false;
}

qint64 ZStoreDatabase::insertedId(QSqlQuery &query)
{
    const qint64 id = query.isActive() && query.next() ? query.value(0).toLongLong() : -1;
    query.finish();
    return id;
}

QString ZStoreDatabase::likeAnyCase()
{
    // SQLite's LIKE ignores the case of ASCII letters; PostgreSQL's ILIKE that of all letters.
    return g_postgres ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
}

quint64 ZStoreDatabase::commitCount()
{
    return g_commits.load();
}

void ZStoreDatabase::noteCommit()
{
    ++t_commits;
    ++g_commits;
}

QByteArray ZStoreDatabase::changeStamp()
{
    // The snapshot names the newest finished transaction and those still running: it stays the
    // same exactly while no transaction ends, and reading it writes nothing. A connection the
    // database ended is opened again once.
    Lease lease(1000);
    for (int attempt = 0; lease.ready() && attempt < 2; ++attempt) {
        QSqlQuery query(connection());
        if (query.exec(QStringLiteral("SELECT pg_current_snapshot()::text")) && query.next())
            return query.value(0).toString().toUtf8();
        if (!lost() || !reopen())
            break;
    }
    return QByteArray();
}
