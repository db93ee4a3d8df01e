/*
 * Runs the store server as a child process for tests, talks HTTP to it over plain sockets and
 * looks at its database and files from outside. start() launches it and reads its port from the
 * first output line; request(), raw() and url() then use that port. ZEKRA_STORE_TEST_DATABASE
 * chooses the store: a PostgreSQL database made by the constructor and dropped by the destructor,
 * or else an SQLite file in the data folder. The SQL helpers open a short-lived connection for
 * each statement, so they see what the server has committed.
 */
#include "ZStoreServerFixture.h"

#include "ZTestWaits.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpSocket>
#include <QUuid>

#include <csignal>
#include <thread>
#include <vector>

namespace {
// The cluster of ZEKRA_STORE_TEST_DATABASE: "postgresql://USER@/NAME?host=/SOCKET/FOLDER".
struct Cluster
{
    QString user;
    QString socketFolder;
    // The database to connect to while another one is created or dropped, as PostgreSQL runs those
    // statements from a connection to some other database.
    QString maintenanceName;
    bool valid = false;
};
Cluster testCluster()
{
    Cluster cluster;
    static const QRegularExpression form(
        QStringLiteral("^postgresql://([A-Za-z0-9_]+)@/([A-Za-z0-9_]+)\\?host=(/[^&]+)$"));
    const QRegularExpressionMatch match =
        form.match(QString::fromLocal8Bit(qgetenv("ZEKRA_STORE_TEST_DATABASE")));
    if (match.hasMatch()) {
        cluster.user = match.captured(1);
        cluster.maintenanceName = match.captured(2);
        cluster.socketFolder = match.captured(3);
        cluster.valid = true;
    }
    return cluster;
}

// Opens a connection of its own for one call; the server holds its database open meanwhile
// (an SQLite one in the write-ahead log mode, so both sides wait on each other's locks up to the
// timeout). postgresName empty: the SQLite file at path; else that database of the cluster.
class Connection
{
public:
    explicit Connection(const QString &path, const QString &postgresName = QString())
        : m_name(QStringLiteral("zekra-store-fixture-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        if (!postgresName.isEmpty()) {
            const Cluster cluster = testCluster();
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
            // A host name that starts with a slash is taken by PostgreSQL's client library as the
            // folder of a Unix socket.
            db.setHostName(cluster.socketFolder);
            db.setUserName(cluster.user);
            db.setDatabaseName(postgresName);
            // The result is not looked at here: a connection that did not open shows as a failed
            // statement in run() or query().
            db.open();
            return;
        }
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
    }
    // removeDatabase() expects no handle or query of the connection to be left. The constructor's
    // handles are locals that are gone by now, and callers declare their query after the
    // Connection, so it is destroyed first.
    ~Connection() { QSqlDatabase::removeDatabase(m_name); }
    // Runs a statement that takes no values and cannot be prepared (CREATE DATABASE).
    bool run(const QString &sql) const
    {
        // The false keeps database() from trying to open a connection that is closed.
        return QSqlQuery(QSqlDatabase::database(m_name, false)).exec(sql);
    }
    QSqlQuery query(const QString &sql, const QVariantList &values, bool *ok) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // PostgreSQL prepares no schema changes (CREATE, ALTER, DROP); a statement without
        // values needs no preparing.
        if (values.isEmpty()) {
            *ok = query.exec(sql);
            return query;
        }
        *ok = query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        *ok = *ok && query.exec();
        return query;
    }

private:
    QString m_name;
};
} // namespace

QByteArray ZStoreServerFixture::Reply::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QByteArray();
}

QByteArray ZStoreServerFixture::Reply::setCookie(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare("Set-Cookie", Qt::CaseInsensitive) != 0)
            continue;
        // The name and value stand before the first semicolon: "zekra_session=abc; Path=/" gives
        // "abc". The equals sign is part of the comparison, so a longer name with the same
        // beginning does not match.
        const QByteArray first = pair.second.split(';').first().trimmed();
        if (first.startsWith(name + '='))
            return first.mid(name.size() + 1);
    }
    return QByteArray();
}

ZStoreServerFixture::ZStoreServerFixture()
{
    // Error output stays on its own channel, so that it cannot get in front of the line that
    // start() reads the port from.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setReadChannel(QProcess::StandardOutput);
    const Cluster cluster = testCluster();
    if (!cluster.valid)
        return;
    // A database of its own: tests run side by side on the one cluster.
    m_databaseName =
        QStringLiteral("zekra_test_") + QUuid::createUuid().toString(QUuid::Id128).left(24);
    // The name has 11 + 24 = 35 characters, below PostgreSQL's limit of 63 bytes, and is in lower
    // case, so it can stand unquoted in the statements.
    Connection maintenance(QString(), cluster.maintenanceName);
    // The name is made here of hex digits, not outside input; CREATE DATABASE binds no values.
    const bool ok = maintenance.run(QStringLiteral("CREATE DATABASE %1").arg(m_databaseName));
    if (!ok)
        qWarning("cannot make the test database %s", qPrintable(m_databaseName));
    // Set only when the database was really made here, as the destructor and shareStoreOf() drop
    // the database on the strength of it.
    m_ownDatabase = ok;
    m_databaseUrl = QStringLiteral("postgresql://%1@/%2?host=%3")
                        .arg(cluster.user, m_databaseName, cluster.socketFolder);
}

ZStoreServerFixture::~ZStoreServerFixture()
{
    // The server goes first, since it holds connections to the database dropped below.
    if (isRunning())
        stop();
    if (m_ownDatabase) {
        Connection maintenance(QString(), testCluster().maintenanceName);
        // Servers of other fixtures that share it may still be connected.
        maintenance.run(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName));
    }
}

bool ZStoreServerFixture::onPostgres()
{
    return testCluster().valid;
}

void ZStoreServerFixture::shareStoreOf(const ZStoreServerFixture &other)
{
    // The fixture's own database is not needed any more. This drop does not force connections to
    // close, so it has to happen before this fixture's server starts.
    if (m_ownDatabase) {
        Connection maintenance(QString(), testCluster().maintenanceName);
        maintenance.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_databaseName));
        m_ownDatabase = false;
    }
    // From here on, the SQL helpers and serverKey() read the other fixture's store, while the mail
    // folder and the request log stay this one's own. The other fixture must outlive the use of
    // its store, because its destructor drops the database.
    m_sharedDataDir = other.dataDir();
    m_databaseUrl = other.m_databaseUrl;
    m_databaseName = other.m_databaseName;
}

QString ZStoreServerFixture::programPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zekra-store-server");
}

bool ZStoreServerFixture::start(int kdfIterations)
{
    if (isRunning() || !m_folder.isValid())
        return false;
    // Port 0 lets the system pick a free port, so servers of tests that run side by side do not
    // collide.
    QStringList arguments = { QStringLiteral("--data"),        dataDir(),
                              QStringLiteral("--port"),        QStringLiteral("0"),
                              QStringLiteral("--mail-dir"),    mailDir(),
                              QStringLiteral("--request-log"), requestLogPath() };
    if (kdfIterations > 0)
        arguments << QStringLiteral("--kdf-iterations") << QString::number(kdfIterations);
    if (!m_reviewer.isEmpty())
        arguments << QStringLiteral("--reviewer") << m_reviewer;
    if (m_seed)
        arguments << QStringLiteral("--seed");
    if (!m_databaseUrl.isEmpty()) {
        // Tests write to the database beside the server and read the lists at once: the server
        // asks the database for others' changes before every list it keeps. A test of the
        // interval sets its own after this.
        arguments << QStringLiteral("--database") << m_databaseUrl
                  << QStringLiteral("--shared-change-ms") << QStringLiteral("0");
        // Each server opens its pool of connections at its start, and on PostgreSQL each is a
        // server process: the suite starts many servers at once, and a test's few concurrent
        // requests need a few workers and connections, not the deployed 48 and 16.
        arguments << QStringLiteral("--workers") << QStringLiteral("8")
                  << QStringLiteral("--db-connections") << QStringLiteral("8");
    }
    // Tests register many accounts from the one loopback address; a test of the limit sets its
    // own after this.
    arguments << QStringLiteral("--address-hourly-limit") << QStringLiteral("1000000");
    // The largest pictures an upload may carry decode within the server's 10 s on an idle
    // machine; a loaded one gets the scaled time, as the tests' own waits do.
    arguments << QStringLiteral("--picture-decode-seconds")
              << QString::number(scaledDeadline(10000) / 1000);
    arguments << m_extraArguments;
    // Cleared before the launch, so that a failed start does not leave the line and port of an
    // earlier run.
    m_firstLine.clear();
    m_port = 0;
    m_process.start(programPath(), arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    QElapsedTimer timer;
    timer.start();
    // Waits for a whole line, since a partial one could cut the port number short. A server that
    // exits ends the wait early instead of using up the 15 s.
    while (!m_process.canReadLine() && timer.elapsed() < 15000 &&
           m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(200);
    if (!m_process.canReadLine())
        return false;
    m_firstLine = m_process.readLine().trimmed();
    const QByteArray prefix = "listening on 127.0.0.1:";
    bool ok = false;
    if (m_firstLine.startsWith(prefix))
        m_port = m_firstLine.mid(prefix.size()).toInt(&ok);
    if (!ok || m_port <= 0)
        return false;
    // This sets the variable for the whole test process and the children it starts later; with
    // several fixtures, the last one started wins.
    qputenv("ZEKRA_STORE_URL", url().toUtf8());
    return true;
}

// Asks the server to end with SIGTERM and returns its exit code. The result is -1 when no server
// was running, when it had to be killed after 15 s, or when it crashed.
int ZStoreServerFixture::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return -1;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return -1;
    }
    if (m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}

bool ZStoreServerFixture::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QString ZStoreServerFixture::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QString ZStoreServerFixture::dataDir() const
{
    if (!m_sharedDataDir.isEmpty())
        return m_sharedDataDir;
    return m_folder.filePath(QStringLiteral("data"));
}

QString ZStoreServerFixture::mailDir() const
{
    return m_folder.filePath(QStringLiteral("mail"));
}

QString ZStoreServerFixture::requestLogPath() const
{
    return m_folder.filePath(QStringLiteral("requests.jsonl"));
}

QString ZStoreServerFixture::databasePath() const
{
    return QDir(dataDir()).filePath(QStringLiteral("store.sqlite"));
}

QList<QJsonObject> ZStoreServerFixture::requestLog() const
{
    QList<QJsonObject> lines;
    QFile file(requestLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    const QList<QByteArray> texts = file.readAll().split('\n');
    for (const QByteArray &text : texts) {
        // The line break at the end of the file leaves an empty last piece, which is skipped. A
        // line that is no JSON object is kept as an empty object, so the list still has an entry
        // for it.
        if (!text.isEmpty())
            lines.append(QJsonDocument::fromJson(text).object());
    }
    return lines;
}

// Runs one statement and returns its rows as maps from column name to value. A failed statement
// gives an empty list, just as one without rows does. The maps are ordered by column name, so
// first() is a sure choice only for a single column.
QList<QVariantMap> ZStoreServerFixture::rows(const QString &sql, const QVariantList &values) const
{
    QList<QVariantMap> result;
    {
        Connection connection(databasePath(), m_databaseName);
        bool ok = false;
        QSqlQuery query = connection.query(sql, values, &ok);
        while (ok && query.next()) {
            QVariantMap row;
            for (int i = 0; i < query.record().count(); ++i)
                row.insert(query.record().fieldName(i), query.value(i));
            result.append(row);
        }
    }
    return result;
}

bool ZStoreServerFixture::exec(const QString &sql, const QVariantList &values) const
{
    bool ok = false;
    {
        Connection connection(databasePath(), m_databaseName);
        connection.query(sql, values, &ok);
    }
    return ok;
}

int ZStoreServerFixture::schemaVersion() const
{
    const QList<QVariantMap> found =
        rows(m_databaseName.isEmpty() ? QStringLiteral("PRAGMA user_version")
                                      : QStringLiteral("SELECT version FROM schema_version"));
    return found.isEmpty() ? -1 : found.first().first().toInt();
}

bool ZStoreServerFixture::takeBackMailQueue() const
{
    // SQLite refuses to drop a column that an index uses, so the index goes before the columns.
    // The statements are not one transaction: a failure midway leaves the earlier drops done. The
    // schema version is left as it is; setSchemaVersion() changes that.
    if (!exec(QStringLiteral("DROP INDEX outbox_due"), {}))
        return false;
    for (const char *column : { "sealed", "attempts", "next_ms", "expires", "delivered" }) {
        if (!exec(QStringLiteral("ALTER TABLE outbox DROP COLUMN %1").arg(QLatin1String(column)),
                  {}))
            return false;
    }
    return true;
}

bool ZStoreServerFixture::setSchemaVersion(int version) const
{
    // A number of the test, not outside input; SQLite's pragma takes no bound value.
    return m_databaseName.isEmpty()
        ? exec(QStringLiteral("PRAGMA user_version = %1").arg(version), {})
        : exec(QStringLiteral("UPDATE schema_version SET version = ?"), { version });
}

QByteArray ZStoreServerFixture::storedBytes() const
{
    QByteArray stored;
    if (m_databaseName.isEmpty()) {
        // In write-ahead log mode, recent commits can still be in the -wal file alone, so the main
        // file by itself would miss them.
        for (const QString &suffix : { QString(), QStringLiteral("-wal") }) {
            QFile file(databasePath() + suffix);
            if (file.open(QIODevice::ReadOnly))
                stored += file.readAll();
        }
        return stored;
    }
    const QList<QVariantMap> tables =
        rows(QStringLiteral("SELECT table_name FROM information_schema.tables"
                            " WHERE table_schema = 'public'"));
    for (const QVariantMap &table : tables) {
        // Table names come from the database's own catalogue.
        const QString name = table.first().toString();
        // Casting the row to text covers all its columns without knowing their names. Binary
        // columns appear there as hexadecimal digits, not as their raw bytes.
        for (const QVariantMap &row :
             rows(QStringLiteral("SELECT t::text FROM \"%1\" t").arg(name)))
            stored += row.first().toString().toUtf8() + '\n';
    }
    return stored;
}

QList<QVariantMap> ZStoreServerFixture::outbox() const
{
    // The rows come from the database but the bodies from this fixture's own mail folder. On a
    // shared store, a message that the other fixture's server wrote out therefore has an empty
    // body here.
    QList<QVariantMap> messages =
        rows(QStringLiteral("SELECT id, kind, recipient, subject FROM outbox ORDER BY id"));
    // The id is taken out of the returned map while it forms the file name: id 42 with kind "code"
    // gives 00000042-code.txt.
    for (QVariantMap &message : messages) {
        // The file holds "To:" and "Subject:" lines, an empty line, then the body and a line
        // break.
        QFile file(QDir(mailDir()).filePath(
            QStringLiteral("%1-%2.txt")
                .arg(message.take(QStringLiteral("id")).toLongLong(), 8, 10, QLatin1Char('0'))
                .arg(message.value(QStringLiteral("kind")).toString())));
        QString body;
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            // In "To: a\n\nHi\n" the empty line is found at 5, so the body starts at 7 and is "Hi"
            // once its last line break is removed.
            const int start = text.indexOf(QStringLiteral("\n\n"));
            body = start < 0 ? QString() : text.mid(start + 2);
            if (body.endsWith(QLatin1Char('\n')))
                body.chop(1);
        }
        message.insert(QStringLiteral("body"), body);
    }
    return messages;
}

QString ZStoreServerFixture::latestCode(const QString &recipient) const
{
    QList<QVariantMap> found;
    // The messages come in order of id, so each later match replaces the one before and the newest
    // remains. Older messages are not searched when the newest holds no code.
    for (const QVariantMap &message : outbox()) {
        if (message.value(QStringLiteral("recipient")).toString() == recipient)
            found = { message };
    }
    if (found.isEmpty())
        return QString();
    // The digits must stand alone: "code 123456." gives 123456, while seven digits in a row give
    // nothing.
    static const QRegularExpression code(QStringLiteral("(?<![0-9])[0-9]{6}(?![0-9])"));
    return code.match(found.first().value(QStringLiteral("body")).toString()).captured();
}

bool ZStoreServerFixture::addCategory(const QString &title, const QString &use,
                                      const QString &color, const QStringList &subTitles)
{
    // The count taken before the insert is the new zero-based position: with three categories
    // present, the new one gets 3. The title should be new, as the sub-titles below find their
    // category by it.
    if (!exec(QStringLiteral("INSERT INTO categories (position, title, usage, color) VALUES"
                             " ((SELECT COUNT(*) FROM categories), ?, ?, ?)"),
              { title, use, color }))
        return false;
    for (int i = 0; i < subTitles.size(); ++i) {
        if (!exec(QStringLiteral("INSERT INTO category_sub_titles (category_id, position,"
                                 " sub_title) VALUES ((SELECT id FROM categories WHERE title = ?),"
                                 " ?, ?)"),
                  { title, i, subTitles.at(i) }))
            return false;
    }
    return true;
}

qint64 ZStoreServerFixture::addPackage(const PackageRow &row, const QByteArray &fileBytes)
{
    const QString md5 = row.md5.isEmpty()
        ? QString::fromLatin1(QCryptographicHash::hash(fileBytes, QCryptographicHash::Md5).toHex())
        : row.md5;
    QString fileName = md5 + QStringLiteral(".zpk");
    // Packages with the same MD5 get files of their own: the second is named with -2 before the
    // extension, the third with -3. The unique name also serves to find the new row's id further
    // down.
    for (int n = 2;
         !rows(QStringLiteral("SELECT id FROM packages WHERE file_name = ?"), { fileName })
              .isEmpty();
         ++n)
        fileName = md5 + QLatin1Char('-') + QString::number(n) + QStringLiteral(".zpk");
    const QDir folder(dataDir());
    if (!folder.mkpath(QStringLiteral("packages")))
        return -1;
    QFile file(folder.filePath(QStringLiteral("packages/") + fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes) != fileBytes.size())
        return -1;
    // Closing writes out what is still buffered, so the file is complete before a row refers to
    // it.
    file.close();
    const QString localGuid = row.localGuid.isEmpty()
        ? QUuid::createUuid().toString(QUuid::WithoutBraces)
        : row.localGuid;
    const QString date =
        row.date.isEmpty() ? QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) : row.date;
    // An unset text binds as NULL, which the NOT NULL columns refuse.
    const auto text = [](const QString &value) {
        return value.isNull() ? QStringLiteral("") : value;
    };
    // A negative author id becomes a null value of integer type, which is stored as NULL.
    const QVariant author =
        row.authorId >= 0 ? QVariant(row.authorId) : QVariant(QVariant::LongLong);
    // An author id without an account gets one nobody can log into, as PostgreSQL holds the
    // package's row to its author; the account ids given out after it go past it.
    if (row.authorId >= 0 &&
        rows(QStringLiteral("SELECT id FROM accounts WHERE id = ?"), { row.authorId }).isEmpty()) {
        if (!exec(QStringLiteral("INSERT INTO accounts (id, name, salt, iterations, derived_key,"
                                 " reg_time) VALUES (?, ?, ?, 1, ?, '2020-01-01')"),
                  { row.authorId, QStringLiteral("author %1").arg(row.authorId),
                    QByteArray(16, 'x'), QByteArray(32, 'y') }))
            return -1;
        // Inserting an explicit id does not move PostgreSQL's sequence. After author 7, when that
        // is the highest id, setval() makes the next account 8 instead of a number that may be
        // taken.
        if (!m_databaseName.isEmpty() &&
            !exec(QStringLiteral("SELECT setval(pg_get_serial_sequence('accounts', 'id'),"
                                 " (SELECT MAX(id) FROM accounts))"),
                  {}))
            return -1;
    }
    // A row.size of zero or more is stored as given, even when it differs from the file written
    // above; a negative one takes the length of fileBytes.
    if (!exec(QStringLiteral("INSERT INTO packages (md5, local_guid, name, price, author_id, date,"
                             " down_count, size, cate_title, cate_sub_title, kind, boutique,"
                             " description, file_name) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
                             " ?, ?)"),
              { md5, localGuid, text(row.name), row.price, author, date, row.downCount,
                row.size >= 0 ? row.size : qint64(fileBytes.size()), text(row.cateTitle),
                text(row.cateSubTitle), text(row.kind), row.boutique ? 1 : 0, text(row.description),
                fileName }))
        return -1;
    const QList<QVariantMap> added =
        rows(QStringLiteral("SELECT id FROM packages WHERE file_name = ?"), { fileName });
    if (added.isEmpty())
        return -1;
    const qint64 id = added.first().value(QStringLiteral("id")).toLongLong();
    for (const QString &tag : row.tags) {
        if (!exec(QStringLiteral("INSERT INTO package_tags (package_id, tag) VALUES (?, ?)"),
                  { id, tag }))
            return -1;
    }
    for (int i = 0; i < row.overviews.size(); ++i) {
        if (!exec(QStringLiteral("INSERT INTO package_overviews (package_id, position, name)"
                                 " VALUES (?, ?, ?)"),
                  { id, i, row.overviews.at(i) }))
            return -1;
    }
    return id;
}

bool ZStoreServerFixture::setCredits(qint64 accountId, double credits)
{
    // An UPDATE that matches no row still succeeds, so a missing account has to be found out
    // beforehand.
    if (rows(QStringLiteral("SELECT id FROM accounts WHERE id = ?"), { accountId }).isEmpty())
        return false;
    return exec(QStringLiteral("UPDATE accounts SET credits = ? WHERE id = ?"),
                { credits, accountId });
}

qint64 ZStoreServerFixture::residentBytes() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The kernel gives the value in kB: "VmRSS:   5120 kB" becomes 5120 * 1024 = 5242880
        // bytes.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

QByteArray ZStoreServerFixture::digestOf(const QByteArray &password)
{
    return QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex();
}

QByteArray ZStoreServerFixture::serverKey() const
{
    QFile file(QDir(dataDir()).filePath(QStringLiteral("server.key")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray ZStoreServerFixture::tokenHash(const QByteArray &token) const
{
    // The length 6 takes in the zero byte that ends "token", so the HMAC covers the word, a zero
    // byte and then the token itself. With length 5 the hash would be a different one.
    return QMessageAuthenticationCode::hash(QByteArray("token", 6) + token, serverKey(),
                                            QCryptographicHash::Sha256);
}

QByteArray ZStoreServerFixture::registrationForm(const QByteArray &name, const QByteArray &email)
{
    // The name and email are percent-encoded, so that "@" travels as %40; the digest is plain
    // hexadecimal and needs no encoding. addAccount() logs in with the same password as is set
    // here.
    return "phone=&email=" + (email.isEmpty() ? name + "@example.org" : email).toPercentEncoding() +
        "&name=" + name.toPercentEncoding() + "&password=" + digestOf("secret1") +
        "&passwordLevel=1&verificationToken=";
}

// Registers an account and logs it in over HTTP, so the server has to be running. The session and
// id are remembered for cookie() and accountId(); the output arguments, which may be null, are
// written on success alone.
bool ZStoreServerFixture::addAccount(const QByteArray &name, QByteArray *session, qint64 *id)
{
    if (request("POST", "/api/v1/user", registrationForm(name)).statusCode !=
        QLatin1String("s000001"))
        return false;
    // The name goes into this form as it stands, so it must hold only characters that need no
    // encoding.
    const QByteArray newSession =
        request("PUT", "/api/v1/user/login", "nep=" + name + "&password=" + digestOf("secret1"))
            .setCookie("zekra_session");
    const QString key = QString::fromLatin1(name);
    m_sessions.insert(key, newSession);
    const QList<QVariantMap> found =
        rows(QStringLiteral("SELECT id FROM accounts WHERE name = ?"), { key });
    if (found.isEmpty() || newSession.isEmpty())
        return false;
    const qint64 newId = found.first().value(QStringLiteral("id")).toLongLong();
    m_accountIds.insert(key, newId);
    if (session)
        *session = newSession;
    if (id)
        *id = newId;
    return true;
}

QByteArray ZStoreServerFixture::cookie(const QString &account) const
{
    // An empty account name gives no cookie at all, and formRequest() then leaves the header out.
    // A name that addAccount() has not seen gives a session cookie with an empty value.
    return account.isEmpty() ? QByteArray() : "zekra_session=" + m_sessions.value(account);
}

qint64 ZStoreServerFixture::accountId(const QString &name) const
{
    // Accounts made by addAccount() are answered without a query; others are looked up by name,
    // email or phone, and -1 means not found.
    if (m_accountIds.contains(name))
        return m_accountIds.value(name);
    const QList<QVariantMap> found =
        rows(QStringLiteral("SELECT id FROM accounts WHERE name = ? OR email = ? OR phone = ?"),
             { name, name, name });
    return found.isEmpty() ? -1 : found.first().value(QStringLiteral("id")).toLongLong();
}

ZStoreServerFixture::Reply ZStoreServerFixture::request(const QByteArray &method,
                                                        const QByteArray &target,
                                                        const QByteArray &formBody,
                                                        const QByteArray &cookie) const
{
    return send(m_port, formRequest(method, target, formBody, cookie));
}

ZStoreServerFixture::Reply ZStoreServerFixture::raw(const QByteArray &bytes, int timeout) const
{
    return send(m_port, bytes, timeout);
}

QByteArray ZStoreServerFixture::formRequest(const QByteArray &method, const QByteArray &target,
                                            const QByteArray &formBody, const QByteArray &cookie)
{
    QByteArray bytes = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
        "User-Agent: Kestrow 1.0\r\nConnection: close\r\n";
    if (!cookie.isEmpty())
        bytes += "Cookie: " + cookie + "\r\n";
    // A POST or PUT without a body still states a Content-Length of 0, while other methods without
    // one send neither header.
    if (!formBody.isEmpty() || method == "POST" || method == "PUT") {
        bytes += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
            QByteArray::number(formBody.size()) + "\r\n";
    }
    return bytes + "\r\n" + formBody;
}

QList<ZStoreServerFixture::Reply>
ZStoreServerFixture::sendAtOnce(int port, const QList<QByteArray> &requests, int timeout)
{
    // The vector has its full size before the threads start and does not grow, so each thread
    // writes its own element without a lock. Each send() also makes its socket in the thread that
    // uses it, as Qt requires.
    std::vector<Reply> replies(size_t(requests.size()));
    std::vector<std::thread> threads;
    for (int i = 0; i < requests.size(); ++i) {
        threads.emplace_back([&replies, &requests, i, port, timeout] {
            replies[size_t(i)] = send(port, requests.at(i), timeout);
        });
    }
    // The threads hold references to replies and requests, so all of them must end before this
    // function returns.
    for (std::thread &thread : threads)
        thread.join();
    return QList<Reply>(replies.begin(), replies.end());
}

QByteArray ZStoreServerFixture::chunk(const QByteArray &bytes)
{
    // The size is in hexadecimal: 26 bytes start with "1a". Empty bytes give the zero-size chunk
    // that ends a chunked body.
    return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
}

ZStoreServerFixture::Reply ZStoreServerFixture::send(int port, const QByteArray &bytes, int timeout)
{
    Reply reply;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(5000))
        return reply;
    // The request goes out in slices from the first moment: the server closes a connection on
    // which nothing arrives within its keep-alive time, and copying a request of a hundred
    // megabytes into the socket at once can take longer than that on a loaded machine.
    constexpr int kSlice = 1 << 20;
    int sent = 0;
    const auto feed = [&] {
        // A slice is added only while less than 1 MiB is waiting, so the socket's buffer stays
        // below 2 MiB.
        while (sent < bytes.size() && socket.bytesToWrite() < kSlice) {
            const int length = qMin(kSlice, bytes.size() - sent);
            socket.write(bytes.constData() + sent, length);
            sent += length;
        }
    };
    feed();
    socket.flush();
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    // Here -1 means that the header is not complete yet, and for expected that the reply states no
    // Content-Length.
    int headerEnd = -1;
    qint64 expected = -1;
    while (timer.elapsed() < timeout) {
        feed();
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(100);
        socket.waitForReadyRead(100);
        data += socket.readAll();
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
            reply.httpStatus = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
            for (int i = 1; i < lines.size(); ++i) {
                // The line is split at its first colon, so a value with colons of its own, such as
                // a time, stays whole.
                const int colon = lines.at(i).indexOf(':');
                if (colon > 0)
                    reply.headers.append(qMakePair(lines.at(i).left(colon).trimmed(),
                                                   lines.at(i).mid(colon + 1).trimmed()));
            }
            const QByteArray length = reply.header("Content-Length");
            expected = length.isEmpty() ? -1 : length.toLongLong();
        }
        // With the header ending at 120 and a Content-Length of 30, the reply is complete at 120 +
        // 4 + 30 = 154 bytes. Without a length, reading goes on until the server closes or the
        // timeout passes.
        if (headerEnd >= 0 && expected >= 0 && data.size() - headerEnd - 4 >= expected)
            break;
        if (socket.state() != QAbstractSocket::ConnectedState) {
            data += socket.readAll();
            break;
        }
    }
    if (headerEnd < 0)
        return reply;
    reply.body = data.mid(headerEnd + 4);
    // Bytes past the stated length are cut off; a reply that broke off early keeps its shorter
    // body. A chunked body is returned with its chunk sizes still in it.
    if (expected >= 0)
        reply.body.truncate(int(expected));
    if (reply.header("Content-Type").startsWith("application/json")) {
        reply.json = QJsonDocument::fromJson(reply.body).object();
        reply.statusCode = reply.json.value(QStringLiteral("statusCode")).toString();
    }
    return reply;
}
