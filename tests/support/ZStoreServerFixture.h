#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

// Runs the built zekra-store-server for a test: on a free loopback port, with its own data
// folder, mail folder and request log, and 1,000 PBKDF2 rounds unless told otherwise. When
// ZEKRA_STORE_TEST_DATABASE names a PostgreSQL cluster ("postgresql://USER@/postgres?host=
// /SOCKET/FOLDER", set by the tests' registration on PostgreSQL), the server runs on a database
// of its own that the fixture makes in that cluster and drops at its end; else on its SQLite
// file. It sets
// ZEKRA_STORE_URL to the server's address, reads the request log and the outbox, writes rows
// into the server's database, and speaks raw HTTP/1.1 to it, one connection per exchange.
class ZStoreServerFixture
{
public:
    // One HTTP exchange's answer.
    struct Reply
    {
        // 0 when no reply came.
        int httpStatus = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        // The reply's JSON object and its "statusCode", for an API reply.
        QJsonObject json;
        QString statusCode;

        QByteArray header(const QByteArray &name) const;
        // The value of the cookie set by the reply, empty without one.
        QByteArray setCookie(const QByteArray &name) const;
    };

#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed blocks in its quarantine (256 MB by default) before it reuses
    // them, so in the sanitizer build they count in the server's resident size on top of what
    // it holds.
    static constexpr qint64 kSanitizerQuarantineBytes = 256ll * 1024 * 1024;
#else
    static constexpr qint64 kSanitizerQuarantineBytes = 0;
#endif

    ZStoreServerFixture();
    ~ZStoreServerFixture();
    ZStoreServerFixture(const ZStoreServerFixture &) = delete;
    ZStoreServerFixture &operator=(const ZStoreServerFixture &) = delete;

    static QString programPath();
    // Whether the tests run on PostgreSQL (ZEKRA_STORE_TEST_DATABASE is set).
    static bool onPostgres();
    // The --database URL the server is started with; empty on SQLite.
    QString databaseUrl() const
    {
        return m_databaseUrl;
    }
    // The arguments that put a server a test starts itself on this fixture's database: none on
    // SQLite (the data folder holds it), "--database URL" on PostgreSQL.
    QStringList databaseArguments() const
    {
        return m_databaseUrl.isEmpty()
            ? QStringList()
            : QStringList { QStringLiteral("--database"), m_databaseUrl };
    }
    // Makes this fixture's server a second process of other's store: the same data folder and
    // database (mail folder and request log stay its own). Call before start().
    void shareStoreOf(const ZStoreServerFixture &other);

    // Starts the server on the fixture's folders; kdfIterations 0 leaves the server's default.
    // The folders and their data stay from one start to the next.
    bool start(int kdfIterations = 1000);
    // The account name the next start() passes as the server's reviewer; empty: none.
    void setReviewer(const QString &name)
    {
        m_reviewer = name;
    }
    // Whether the next start() passes "--seed": an empty database is filled with the demo
    // catalogue made at build time beside the server.
    void setSeed(bool seed)
    {
        m_seed = seed;
    }
    // More options the next start() passes, such as shorter request deadlines.
    void setExtraArguments(const QStringList &arguments)
    {
        m_extraArguments = arguments;
    }
    // Sends SIGTERM and waits; returns the exit code, -1 after a crash or when it hangs.
    int stop();
    bool isRunning() const;
    // The server process's id, 0 when it is not running.
    qint64 processId() const
    {
        return m_process.processId();
    }
    // The server process's resident memory in bytes, -1 when it cannot be read.
    qint64 residentBytes() const;
    // The first line the server printed.
    QByteArray firstLine() const
    {
        return m_firstLine;
    }

    int port() const
    {
        return m_port;
    }
    QString url() const;
    QString dataDir() const;
    QString mailDir() const;
    QString requestLogPath() const;
    QString databasePath() const;

    // The request log's lines, oldest first.
    QList<QJsonObject> requestLog() const;
    // The rows of a query on the server's database; values are bound in order.
    QList<QVariantMap> rows(const QString &sql, const QVariantList &values = {}) const;
    // Runs a statement on the server's database; values are bound in order.
    bool execute(const QString &sql, const QVariantList &values = {}) const
    {
        return exec(sql, values);
    }
    // The schema version the database records, -1 when it cannot be read; setting it makes the
    // next start() run the upgrade steps after it.
    int schemaVersion() const;
    bool setSchemaVersion(int version) const;
    // Takes back the schema step that keeps mail for an SMTP relay (the outbox's delivery
    // columns), for a test that sets the version to before it.
    bool takeBackMailQueue() const;
    // Everything the database keeps, as bytes to search for what must not be kept: the SQLite
    // file and its log, or each PostgreSQL table's rows as text.
    QByteArray storedBytes() const;
    // The outbox rows (kind, recipient, subject) with each message's body read from its file
    // in the mail folder (the database keeps no message text), oldest first.
    QList<QVariantMap> outbox() const;
    // The verification code (the run of six digits) of the newest outbox message to recipient;
    // empty when there is none.
    QString latestCode(const QString &recipient) const;
    // Adds a category with its sub-titles after the existing ones.
    bool addCategory(const QString &title, const QString &use, const QString &color,
                     const QStringList &subTitles);

    // A package's catalogue row.
    struct PackageRow
    {
        // Empty: the MD5 of the file's bytes.
        QString md5;
        // Empty: a new unique id.
        QString localGuid;
        QString name;
        int price = 0;
        qint64 authorId = -1;
        // Empty: today, as yyyy-MM-dd.
        QString date;
        qint64 downCount = 0;
        // -1: the file's size.
        qint64 size = -1;
        QString cateTitle;
        QString cateSubTitle;
        QString kind = QStringLiteral("symbol");
        bool boutique = false;
        QString description;
        QStringList tags;
        QStringList overviews;
    };
    // Adds an online package with its tags and overviews, and writes its bytes to
    // <data>/packages/<md5>.zpk (another name when that one is taken). Returns the package's
    // id, -1 on failure. Needs the database, so the server has run once.
    qint64 addPackage(const PackageRow &row, const QByteArray &fileBytes);
    // Sets an account's credits; false when there is no such account.
    bool setCredits(qint64 accountId, double credits);

    // What the server's database keeps of a token (a session's, a reset or activation
    // link's): its HMAC-SHA256 under the server key of the data folder.
    QByteArray tokenHash(const QByteArray &token) const;
    // The server key of the data folder, empty when there is none.
    QByteArray serverKey() const;
    // The MD5 digest (hex) of a password, as the program sends it in place of the password.
    static QByteArray digestOf(const QByteArray &password);
    // The registration form of the account name with the password "secret1" and the e-mail
    // address email (empty: name@example.org), without a verification code.
    static QByteArray registrationForm(const QByteArray &name,
                                       const QByteArray &email = QByteArray());
    // Registers the account name (password "secret1", mail name@example.org), logs it in and
    // keeps its session and id for cookie() and accountId(); session and id receive them too
    // when given. False when the registration or the login fails.
    bool addAccount(const QByteArray &name, QByteArray *session = nullptr, qint64 *id = nullptr);
    // The Cookie header value with the session of an account added by addAccount(); empty for
    // an empty name.
    QByteArray cookie(const QString &account) const;
    // The id of an account added by addAccount(), else of the account whose name, e-mail
    // address or phone number is name on the server; -1 when there is none.
    qint64 accountId(const QString &name) const;

    // Sends a request with a form body (when not empty) and an optional Cookie header.
    Reply request(const QByteArray &method, const QByteArray &target,
                  const QByteArray &formBody = QByteArray(),
                  const QByteArray &cookie = QByteArray()) const;
    // Sends the bytes as they are and reads the answer until the server closes the
    // connection or the declared length has arrived.
    Reply raw(const QByteArray &bytes, int timeout = 15000) const;

    // The same for a server on another port (one started by a test itself).
    static QByteArray formRequest(const QByteArray &method, const QByteArray &target,
                                  const QByteArray &formBody = QByteArray(),
                                  const QByteArray &cookie = QByteArray());
    static Reply send(int port, const QByteArray &bytes, int timeout = 15000);
    // Sends each request on a thread of its own, all at once; the replies in the requests'
    // order.
    static QList<Reply> sendAtOnce(int port, const QList<QByteArray> &requests,
                                   int timeout = 15000);
    // One chunk of a chunked body: its size line, its bytes and the line break after them.
    static QByteArray chunk(const QByteArray &bytes);

private:
    bool exec(const QString &sql, const QVariantList &values) const;

    QTemporaryDir m_folder;
    // Set by shareStoreOf(): the data folder of the store this server shares.
    QString m_sharedDataDir;
    // The PostgreSQL database's URL and name; m_ownDatabase when this fixture made it.
    QString m_databaseUrl;
    QString m_databaseName;
    bool m_ownDatabase = false;
    QProcess m_process;
    QByteArray m_firstLine;
    int m_port = 0;
    QString m_reviewer;
    bool m_seed = false;
    QStringList m_extraArguments;
    // The sessions and ids of the accounts added by addAccount(), by name.
    QHash<QString, QByteArray> m_sessions;
    QHash<QString, qint64> m_accountIds;
};
