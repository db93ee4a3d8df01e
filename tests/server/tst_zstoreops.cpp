// The store as an operator runs it, on a PostgreSQL cluster of the test's own (so it can stop,
// restart and shrink it): a restart of the database and an outage (503 with Retry-After and the
// server-error code while it is away, every route as before within 5 s of its return, sessions
// kept), a pool larger than the database allows (the process exits with the reason and never
// says it listens), mail through a local SMTP sink (activation, reset and feedback links that
// work; mail kept while the relay is down and delivered once it is back; no mail for a change a
// killed process never committed; the relay's password only from an owner-only file), and the
// operator's commands: grant-reviewer, migrate from SQLite, backup and restore.
#include "ZStoreServerFixture.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
const QString kDbError = QStringLiteral("s121000");
const QByteArray kLogin = "/api/v1/user/login";
const QByteArray kProfile = "/api/v1/user/";

QByteArray loginForm(const QByteArray &name)
{
    return "nep=" + name + "&password=" + ZStoreServerFixture::digestOf("secret1");
}

// Runs a program to its end; its exit code, -1 when it did not end normally. Output goes to
// output when given.
int runToEnd(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(120000))
        return -1;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString pgBin()
{
    QString found;
    for (const QFileInfo &info :
         QDir(QStringLiteral("/usr/lib/postgresql"))
             .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo(info.filePath() + QStringLiteral("/bin/pg_ctl")).isExecutable())
            found = info.filePath() + QStringLiteral("/bin");
    }
    return found;
}

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// nginx with the shipped site in front of the given server processes, on port: the site's
// upstream lists them, its data folder is dataDir; its per-address request limits are raised,
// as every request of a test comes from one address. Null when nginx is not installed.
std::unique_ptr<QProcess> startNginx(const QString &folder, int port, const QList<int> &servers,
                                     const QString &dataDir, QString *error)
{
    const QString nginx = QStandardPaths::findExecutable(
        QStringLiteral("nginx"),
        { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin") });
    if (nginx.isEmpty()) {
        *error = QStringLiteral("nginx is not installed");
        return nullptr;
    }
    QFile siteFile(qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR") +
                   QStringLiteral("/../server/deploy/zekra-store.nginx.conf"));
    if (!siteFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the site");
        return nullptr;
    }
    QString site = QString::fromUtf8(siteFile.readAll());
    const QRegularExpression upstream(
        QStringLiteral("\\n    server 127\\.0\\.0\\.1:(\\d+)([^;\\n]*);"));
    const QString options = upstream.match(site).captured(2);
    site.replace(upstream, QString());
    QString lines;
    for (int server : servers)
        lines += QStringLiteral("\n    server 127.0.0.1:%1%2;").arg(server).arg(options);
    site.replace(QStringLiteral("upstream zekra_store {"),
                 QStringLiteral("upstream zekra_store {") + lines);
    site.replace(QRegularExpression(QStringLiteral("\\n    listen 80(?= |;)")),
                 QStringLiteral("\n    listen 127.0.0.1:%1").arg(port));
    site.replace(QStringLiteral("/var/log/nginx/"), folder + QLatin1Char('/'));
    site.replace(QStringLiteral("rate=20r/s"), QStringLiteral("rate=10000r/s"));
    site.replace(QStringLiteral("burst=40"), QStringLiteral("burst=10000"));
    site.replace(QStringLiteral("/var/lib/zekra-store/"), dataDir + QLatin1Char('/'));
    QFile siteOut(folder + QStringLiteral("/site.conf"));
    QFile main(folder + QStringLiteral("/nginx.conf"));
    if (!siteOut.open(QIODevice::WriteOnly) || !main.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write the configuration");
        return nullptr;
    }
    siteOut.write(site.toUtf8());
    main.write(QStringLiteral("daemon off;\n%1worker_processes 1;\npid %2/nginx.pid;\n"
                              "error_log %2/error.log;\nevents { worker_connections 256; }\n"
                              "http {\n    access_log off;\n    client_body_temp_path %2/body;\n"
                              "    proxy_temp_path %2/proxy;\n    fastcgi_temp_path %2/fastcgi;\n"
                              "    uwsgi_temp_path %2/uwsgi;\n    scgi_temp_path %2/scgi;\n"
                              "    include %2/site.conf;\n}\n")
                   .arg(::geteuid() == 0 ? QStringLiteral("user root;\n") : QString(), folder)
                   .toUtf8());
    main.close();
    siteOut.close();
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(nginx,
                   { QStringLiteral("-p"), folder, QStringLiteral("-c"),
                     folder + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
                     folder + QStringLiteral("/error.log") });
    if (!process->waitForStarted(10000)) {
        *error = QStringLiteral("nginx did not start");
        return nullptr;
    }
    return process;
}

// Every mail the sink took so far: the envelope's recipient and the decoded text of the body.
struct Mail
{
    QString to;
    QString subject;
    QString body;
};

QList<Mail> mailsIn(const QString &folder)
{
    QList<Mail> mails;
    QStringList names =
        QDir(folder).entryList({ QStringLiteral("*.eml") }, QDir::Files, QDir::Name);
    for (const QString &name : qAsConst(names)) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.readAll();
        const int split = text.indexOf("\r\n\r\n");
        const QByteArray head = text.left(split);
        Mail mail;
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("X-Envelope-To: "))
                mail.to = QString::fromUtf8(trimmed.mid(15));
            if (trimmed.startsWith("Subject: =?UTF-8?B?"))
                mail.subject =
                    QString::fromUtf8(QByteArray::fromBase64(trimmed.mid(19, trimmed.size() - 21)));
        }
        QByteArray encoded = text.mid(split + 4);
        encoded.replace("\r\n", "");
        mail.body = QString::fromUtf8(QByteArray::fromBase64(encoded));
        mails.append(mail);
    }
    return mails;
}

// The path and query of the first link to the path in the newest mail to the recipient.
QByteArray linkIn(const QString &folder, const QString &to, const QString &path)
{
    const QList<Mail> mails = mailsIn(folder);
    for (int i = mails.size() - 1; i >= 0; --i) {
        if (mails.at(i).to != to)
            continue;
        const QRegularExpressionMatch match =
            QRegularExpression(QRegularExpression::escape(path) +
                               QStringLiteral("\\?token=[0-9a-f]+"))
                .match(mails.at(i).body);
        if (match.hasMatch())
            return match.captured(0).toLatin1();
    }
    return QByteArray();
}
} // namespace

class TestZStoreOps : public QObject
{
    Q_OBJECT

    QString m_bin;
    QTemporaryDir m_scratch;
    QString m_cluster;
    QString m_clusterUrl;
    QString m_sinkFolder;
    std::unique_ptr<QProcess> m_sink;
    int m_sinkPort = 0;

    // pg_ctl as the cluster's owner (the package's "postgres" user when the tests run as root).
    int pgCtl(const QStringList &arguments)
    {
        QStringList command = { m_bin + QStringLiteral("/pg_ctl") };
        command << arguments;
        if (::geteuid() == 0)
            command = QStringList { QStringLiteral("-u"), QStringLiteral("postgres"),
                                    QStringLiteral("--") } +
                command;
        return runToEnd(::geteuid() == 0 ? QStringLiteral("runuser") : command.takeFirst(),
                        command);
    }
    bool startCluster(int maxConnections = 1000)
    {
        return pgCtl({ QStringLiteral("-D"), m_cluster + QStringLiteral("/data"),
                       QStringLiteral("-l"), m_cluster + QStringLiteral("/server.log"),
                       QStringLiteral("-w"), QStringLiteral("-o"),
                       QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1' "
                                      "-c max_connections=%2 -c fsync=off")
                           .arg(m_cluster)
                           .arg(maxConnections),
                       QStringLiteral("start") }) == 0;
    }
    bool stopCluster()
    {
        return pgCtl({ QStringLiteral("-D"), m_cluster + QStringLiteral("/data"),
                       QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
                       QStringLiteral("stop") }) == 0;
    }
    // A new, empty database of the cluster; its URL.
    QString newDatabase()
    {
        const QString name =
            QStringLiteral("zekra_ops_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        const QString connection = QStringLiteral("ops-maintenance");
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(m_cluster);
            db.setUserName(QStringLiteral("zekra"));
            db.setDatabaseName(QStringLiteral("postgres"));
            // The name is made of hex digits here.
            ok = db.open() && QSqlQuery(db).exec(QStringLiteral("CREATE DATABASE ") + name);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return ok ? QStringLiteral("postgresql://zekra@/%1?host=%2").arg(name, m_cluster)
                  : QString();
    }
    void onPostgres(bool postgres)
    {
        if (postgres)
            qputenv("ZEKRA_STORE_TEST_DATABASE", m_clusterUrl.toUtf8());
        else
            qunsetenv("ZEKRA_STORE_TEST_DATABASE");
    }

    bool startSink()
    {
        m_sink = std::make_unique<QProcess>();
        const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
            ? QStringLiteral("/usr/bin/python3")
            : QStringLiteral("python3");
        m_sink->start(python,
                      { QFINDTESTDATA("smtp_sink.py"), QString::number(m_sinkPort), m_sinkFolder });
        if (!m_sink->waitForStarted(10000))
            return false;
        while (!m_sink->canReadLine() && m_sink->state() == QProcess::Running)
            m_sink->waitForReadyRead(200);
        return m_sink->readLine().trimmed() == "ready";
    }
    void stopSink()
    {
        if (!m_sink)
            return;
        m_sink->closeWriteChannel();
        if (!m_sink->waitForFinished(10000))
            m_sink->kill();
        m_sink->waitForFinished(5000);
        m_sink.reset();
    }

    // A server process the test starts itself; its first line and exit code are read.
    struct Process
    {
        QProcess process;
        int port = 0;
        bool start(const QStringList &arguments)
        {
            process.setProcessChannelMode(QProcess::SeparateChannels);
            process.start(ZStoreServerFixture::programPath(), arguments);
            if (!process.waitForStarted(10000))
                return false;
            while (!process.canReadLine() && process.state() == QProcess::Running)
                process.waitForReadyRead(200);
            const QByteArray line = process.readLine().trimmed();
            const QByteArray prefix = "listening on 127.0.0.1:";
            if (!line.startsWith(prefix))
                return false;
            port = line.mid(prefix.size()).toInt();
            return port > 0;
        }
        ~Process()
        {
            if (process.state() != QProcess::NotRunning) {
                process.terminate();
                if (!process.waitForFinished(15000))
                    process.kill();
                process.waitForFinished(5000);
            }
        }
        ZStoreServerFixture::Reply request(const QByteArray &method, const QByteArray &target,
                                           const QByteArray &form = QByteArray(),
                                           const QByteArray &cookie = QByteArray()) const
        {
            return ZStoreServerFixture::send(
                port, ZStoreServerFixture::formRequest(method, target, form, cookie));
        }
    };

    static int admin(const QStringList &arguments, QByteArray *output = nullptr)
    {
        return runToEnd(ZStoreServerFixture::programPath(),
                        QStringList { QStringLiteral("admin") } + arguments, output);
    }

private slots:
    void initTestCase()
    {
        m_bin = pgBin();
        if (m_bin.isEmpty())
            QSKIP("PostgreSQL's pg_ctl is not installed");
        QVERIFY(m_scratch.isValid());
        m_cluster = QStringLiteral("/tmp/zekra-store-pg-ops%1").arg(::getpid());
        QByteArray output;
        QCOMPARE(runToEnd(QStringLiteral("bash"),
                          { QFINDTESTDATA("../support/store-postgres.sh"), QStringLiteral("start"),
                            m_cluster },
                          &output),
                 0);
        m_clusterUrl = QStringLiteral("postgresql://zekra@/postgres?host=%1").arg(m_cluster);
        m_sinkFolder = m_scratch.filePath(QStringLiteral("sink"));
        QVERIFY(QDir().mkpath(m_sinkFolder));
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        m_sinkPort = probe.serverPort();
        probe.close();
    }
    void cleanupTestCase()
    {
        stopSink();
        if (!m_cluster.isEmpty())
            runToEnd(QStringLiteral("bash"),
                     { QFINDTESTDATA("../support/store-postgres.sh"), QStringLiteral("stop"),
                       m_cluster });
    }

    // A restart of the database between requests, and an outage with requests during it: to
    // one process, and through nginx to two processes of one store.
    void databaseComesAndGoes_data()
    {
        QTest::addColumn<bool>("behindNginx");
        QTest::newRow("one process") << false;
        QTest::newRow("two processes behind nginx") << true;
    }
    void databaseComesAndGoes()
    {
        QFETCH(bool, behindNginx);
        onPostgres(true);
        ZStoreServerFixture server;
        ZStoreServerFixture second;
        QVERIFY(server.start());
        QVERIFY(server.addAccount("outage"));
        QTemporaryDir nginxFolder;
        std::unique_ptr<QProcess> nginx;
        int port = server.port();
        if (behindNginx) {
            second.shareStoreOf(server);
            QVERIFY(second.start());
            port = freePort();
            QString error;
            nginx = startNginx(nginxFolder.path(), port, { server.port(), second.port() },
                               server.dataDir(), &error);
            if (!nginx)
                QSKIP(qPrintable(error));
            QTRY_VERIFY_WITH_TIMEOUT(
                ZStoreServerFixture::send(port, ZStoreServerFixture::formRequest("GET", "/healthz"))
                        .httpStatus == 200,
                15000);
        }
        const auto request = [port](const QByteArray &method, const QByteArray &target,
                                    const QByteArray &form, const QByteArray &cookie) {
            return ZStoreServerFixture::send(
                port, ZStoreServerFixture::formRequest(method, target, form, cookie));
        };
        QVERIFY(server.addCategory(QStringLiteral("Maps"), QStringLiteral("use"),
                                   QStringLiteral("#112233"), { QStringLiteral("Sheets") }));
        const QByteArray cookie = server.cookie(QStringLiteral("outage"));
        struct Route
        {
            QByteArray method;
            QByteArray target;
            QByteArray form;
            QByteArray cookie;
        };
        const QList<Route> routes = {
            { "GET", "/healthz", {}, {} },
            { "GET", "/api/v1/store/categories", {}, {} },
            { "GET", "/api/v1/store/tags/random", {}, {} },
            { "GET", kProfile, {}, cookie },
            { "PUT", kLogin, loginForm("outage"), {} },
            { "PUT", kLogin, loginForm("nobody"), {} },
        };
        QList<QPair<int, QString>> before;
        for (const Route &route : routes) {
            const auto reply = request(route.method, route.target, route.form, route.cookie);
            before.append({ reply.httpStatus, reply.statusCode });
        }
        QCOMPARE(before.at(0).first, 200);
        QCOMPARE(before.at(3).second, QStringLiteral("s000004"));
        const auto answersAsBefore = [&] {
            for (int i = 0; i < routes.size(); ++i) {
                const Route &route = routes.at(i);
                const auto reply = request(route.method, route.target, route.form, route.cookie);
                if (qMakePair(reply.httpStatus, reply.statusCode) != before.at(i)) {
                    qWarning("%s %s: %d %s", route.method.constData(), route.target.constData(),
                             reply.httpStatus, qPrintable(reply.statusCode));
                    return false;
                }
            }
            return true;
        };

        // The connections the database ended are opened again by the first request on each.
        QCOMPARE(
            pgCtl({ QStringLiteral("-D"), m_cluster + QStringLiteral("/data"), QStringLiteral("-m"),
                    QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("restart") }),
            0);
        QVERIFY(answersAsBefore());

        QVERIFY(stopCluster());
        for (const Route &route : routes) {
            const auto reply = request(route.method, route.target, route.form, route.cookie);
            QCOMPARE(reply.httpStatus, 503);
            QVERIFY(!reply.header("Retry-After").isEmpty());
            QCOMPARE(reply.statusCode, kDbError);
        }
        QVERIFY(startCluster());
        QElapsedTimer back;
        back.start();
        QTRY_VERIFY_WITH_TIMEOUT(answersAsBefore(), 5000);
        qInfo("every route answered as before %lld ms after the database was back", back.elapsed());
        QVERIFY(server.isRunning());
        if (nginx) {
            QVERIFY(second.isRunning());
            nginx->terminate();
            nginx->waitForFinished(10000);
        }
    }

    // A process that cannot open its pool says why and never that it listens.
    void poolLargerThanTheDatabaseAllows()
    {
        QVERIFY(stopCluster());
        QVERIFY(startCluster(20));
        const QString url = newDatabase();
        QVERIFY(!url.isEmpty());
        QTemporaryDir data;
        QProcess process;
        process.start(ZStoreServerFixture::programPath(),
                      { QStringLiteral("--data"), data.path(), QStringLiteral("--database"), url,
                        QStringLiteral("--port"), QStringLiteral("0"),
                        QStringLiteral("--db-connections"), QStringLiteral("40") });
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QVERIFY(process.exitCode() != 0);
        QVERIFY(!process.readAllStandardOutput().contains("listening on"));
        const QByteArray error = process.readAllStandardError();
        QVERIFY2(error.contains("--db-connections") &&
                     (error.contains("too many clients") || error.contains("reserved")),
                 error.constData());
        QVERIFY(stopCluster());
        QVERIFY(startCluster());
    }

    // The relay's password comes only from a file no one else can read.
    void refusesCredentialsOthersCanRead()
    {
        const QString path = m_scratch.filePath(QStringLiteral("smtp-credentials"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("store:relay-password\n");
        file.close();
        QTemporaryDir data;
        const QStringList arguments = { QStringLiteral("--data"),
                                        data.path(),
                                        QStringLiteral("--port"),
                                        QStringLiteral("0"),
                                        QStringLiteral("--smtp"),
                                        QStringLiteral("smtp://127.0.0.1:%1").arg(m_sinkPort),
                                        QStringLiteral("--smtp-credentials"),
                                        path };
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QByteArray output;
        QVERIFY(runToEnd(ZStoreServerFixture::programPath(), arguments, &output) != 0);
        QVERIFY2(output.contains("readable by it alone") && !output.contains("listening on"),
                 output.constData());
        QVERIFY(!output.contains("relay-password"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        Process started;
        QVERIFY(started.start(arguments));
    }

    void mailThroughRelay()
    {
        onPostgres(true);
        QVERIFY(startSink());
        ZStoreServerFixture server;
        const QString ops = QStringLiteral("ops@example.org");
        server.setExtraArguments(
            { QStringLiteral("--smtp"), QStringLiteral("smtp://127.0.0.1:%1").arg(m_sinkPort),
              QStringLiteral("--mail-from"), QStringLiteral("store@example.org"),
              QStringLiteral("--feedback-to"), ops });
        QVERIFY(server.start());
        const QString activate = QStringLiteral("/api/v1/user/email/activate");
        const QString reset = QStringLiteral("/api/v1/user/password/reset");

        // Registration: the activation link arrives and activates the account.
        QCOMPARE(
            server.request("POST", "/api/v1/user", ZStoreServerFixture::registrationForm("mailer"))
                .statusCode,
            QStringLiteral("s000001"));
        QByteArray link;
        QTRY_VERIFY_WITH_TIMEOUT(
            !(link = linkIn(m_sinkFolder, QStringLiteral("mailer@example.org"), activate))
                 .isEmpty(),
            10000);
        // The database keeps the link's token neither in clear nor in the mail it queued.
        QVERIFY(!server.storedBytes().contains(link.mid(link.indexOf('=') + 1)));
        QCOMPARE(server.request("GET", link).httpStatus, 200);
        QCOMPARE(server
                     .rows(QStringLiteral("SELECT email_verified FROM accounts WHERE name = ?"),
                           { QStringLiteral("mailer") })
                     .value(0)
                     .value(QStringLiteral("email_verified"))
                     .toInt(),
                 1);

        // Password reset: the link opens the reset page.
        QCOMPARE(server.request("PUT", "/api/v1/user/password/?phone=&email=mailer%40example.org")
                     .statusCode,
                 QStringLiteral("s000018"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !(link = linkIn(m_sinkFolder, QStringLiteral("mailer@example.org"), reset)).isEmpty(),
            10000);
        const auto page = server.request("GET", link);
        QCOMPARE(page.httpStatus, 200);
        QVERIFY(page.body.contains("<form"));

        // Feedback goes to the operator's address.
        QCOMPARE(server
                     .request("POST", "/api/v1/user/feedback",
                              "title=Hello&content=Maps%20are%20great&contact=me")
                     .statusCode.left(4),
                 QStringLiteral("s000"));
        const auto feedbackArrived = [&] {
            for (const Mail &mail : mailsIn(m_sinkFolder)) {
                if (mail.to == ops && mail.body.contains(QStringLiteral("Maps are great")) &&
                    mail.subject.contains(QStringLiteral("Hello")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(feedbackArrived(), 10000);

        // With the relay down the mail waits, and arrives once it is back.
        stopSink();
        QCOMPARE(
            server
                .request("POST", "/api/v1/user", ZStoreServerFixture::registrationForm("latecomer"))
                .statusCode,
            QStringLiteral("s000001"));
        QTRY_VERIFY_WITH_TIMEOUT(
            server.rows(QStringLiteral("SELECT attempts FROM outbox WHERE recipient = ?"),
                        { QStringLiteral("latecomer@example.org") })
                    .value(0)
                    .value(QStringLiteral("attempts"))
                    .toInt() >= 1,
            10000);
        QVERIFY(startSink());
        QTRY_VERIFY_WITH_TIMEOUT(
            !(link = linkIn(m_sinkFolder, QStringLiteral("latecomer@example.org"), activate))
                 .isEmpty(),
            20000);
        QCOMPARE(server.request("GET", link).httpStatus, 200);
        // Delivered, its text is gone from the database.
        QTRY_VERIFY_WITH_TIMEOUT(
            server.rows(QStringLiteral("SELECT 1 FROM outbox WHERE sealed IS NOT NULL")).isEmpty(),
            5000);
        stopSink();
    }

    // A server killed while registrations are being stored leaves a mail (a file of the mail
    // folder, a row of the outbox) only for a registration that committed.
    void killedServerLeavesNoMailForUncommitted()
    {
        onPostgres(true);
        ZStoreServerFixture server;
        // A relay that takes nothing: the mail stays queued.
        server.setExtraArguments(
            { QStringLiteral("--smtp"), QStringLiteral("smtp://127.0.0.1:%1").arg(freePort()) });
        QVERIFY(server.start());
        std::atomic<int> acknowledged { 0 };
        std::atomic<bool> stop { false };
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; !stop; ++i) {
                    const QByteArray name =
                        "killed" + QByteArray::number(t) + 'x' + QByteArray::number(i);
                    const auto reply = ZStoreServerFixture::send(
                        server.port(),
                        ZStoreServerFixture::formRequest(
                            "POST", "/api/v1/user", ZStoreServerFixture::registrationForm(name)),
                        10000);
                    if (reply.httpStatus == 0)
                        return;
                    if (reply.statusCode == QLatin1String("s000001"))
                        ++acknowledged;
                }
            });
        }
        const bool enough = QTest::qWaitFor([&] { return acknowledged >= 30; }, 60000);
        ::kill(pid_t(server.processId()), SIGKILL);
        stop = true;
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(enough);
        QTRY_VERIFY_WITH_TIMEOUT(!server.isRunning(), 10000);
        const auto hasAccount = [&](const QString &email) {
            return server.rows(QStringLiteral("SELECT id FROM accounts WHERE email = ?"), { email })
                       .size() == 1;
        };
        int files = 0;
        for (const QString &name :
             QDir(server.mailDir()).entryList({ QStringLiteral("*.txt") }, QDir::Files)) {
            QFile file(QDir(server.mailDir()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString to = QString::fromUtf8(file.readLine()).trimmed().mid(4);
            QVERIFY2(hasAccount(to), qPrintable(to));
            ++files;
        }
        QVERIFY(files >= 30);
        const QList<QVariantMap> queued =
            server.rows(QStringLiteral("SELECT recipient FROM outbox"));
        QVERIFY(queued.size() >= files);
        for (const QVariantMap &row : queued)
            QVERIFY(hasAccount(row.value(QStringLiteral("recipient")).toString()));
    }

    // The reviewer's role, given and taken by the operator while the server runs.
    void grantReviewer()
    {
        onPostgres(true);
        ZStoreServerFixture server;
        QVERIFY(server.start());
        QVERIFY(server.addAccount("critic"));
        const auto reviewerAtLogin = [&] {
            return server.request("PUT", kLogin, loginForm("critic"))
                .json.value(QStringLiteral("message"))
                .toObject()
                .value(QStringLiteral("reviewer"))
                .toBool();
        };
        QVERIFY(!reviewerAtLogin());
        const QStringList store = { QStringLiteral("--data"), server.dataDir(),
                                    QStringLiteral("--database"), server.databaseUrl() };
        QByteArray output;
        QCOMPARE(admin(QStringList { QStringLiteral("grant-reviewer"),
                                     QStringLiteral("critic@example.org") } +
                           store,
                       &output),
                 0);
        QVERIFY(reviewerAtLogin());
        QVERIFY(admin(QStringList { QStringLiteral("grant-reviewer"),
                                    QStringLiteral("nobody@example.org") } +
                      store) != 0);
        QCOMPARE(admin(QStringList { QStringLiteral("revoke-reviewer"),
                                     QStringLiteral("critic@example.org") } +
                       store),
                 0);
        QVERIFY(!reviewerAtLogin());
    }

    // An SQLite store with accounts, a session, a package, credits and downloads moves to
    // PostgreSQL whole; a server on the database refuses the folder until it did.
    void migrateFromSqlite()
    {
        onPostgres(false);
        ZStoreServerFixture sqlite;
        QVERIFY(sqlite.start());
        QByteArray session;
        qint64 buyer = -1;
        QVERIFY(sqlite.addAccount("mover", &session, &buyer));
        QVERIFY(sqlite.addAccount("other"));
        QVERIFY(sqlite.setCredits(buyer, 123.5));
        QVERIFY(sqlite.addCategory(QStringLiteral("Symbols"), QStringLiteral("use"),
                                   QStringLiteral("#445566"), { QStringLiteral("Signs") }));
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("Moved package");
        row.cateTitle = QStringLiteral("Symbols");
        row.downCount = 7;
        const QByteArray bytes = QByteArray("package bytes ").repeated(100);
        const qint64 package = sqlite.addPackage(row, bytes);
        QVERIFY(package > 0);
        const QByteArray download = "/api/v1/store/packages/" + QByteArray::number(package);
        const auto profileBefore = sqlite.request("GET", kProfile, {}, sqlite.cookie("mover"));
        const auto downloadBefore = sqlite.request("GET", download, {}, sqlite.cookie("mover"));
        QCOMPARE(sqlite.stop(), 0);

        const QString url = newDatabase();
        QVERIFY(!url.isEmpty());
        // Refused until migrated: the accounts would be out of reach.
        {
            QProcess refused;
            refused.start(ZStoreServerFixture::programPath(),
                          { QStringLiteral("--data"), sqlite.dataDir(),
                            QStringLiteral("--database"), url, QStringLiteral("--port"),
                            QStringLiteral("0") });
            QVERIFY(refused.waitForFinished(30000));
            QVERIFY(refused.exitCode() != 0);
            QVERIFY(refused.readAllStandardError().contains("admin migrate --from-sqlite"));
        }
        QByteArray output;
        QCOMPARE(admin({ QStringLiteral("migrate"), QStringLiteral("--from-sqlite"),
                         sqlite.dataDir(), QStringLiteral("--database"), url },
                       &output),
                 0);
        QVERIFY2(output.contains("accounts 2"), output.constData());
        QVERIFY(QFileInfo::exists(sqlite.dataDir() + QStringLiteral("/store.sqlite.migrated")));

        Process moved;
        QVERIFY(
            moved.start({ QStringLiteral("--data"), sqlite.dataDir(), QStringLiteral("--database"),
                          url, QStringLiteral("--port"), QStringLiteral("0"),
                          QStringLiteral("--kdf-iterations"), QStringLiteral("1000") }));
        const QByteArray cookie = sqlite.cookie("mover");
        const auto profileAfter = moved.request("GET", kProfile, {}, cookie);
        QCOMPARE(profileAfter.statusCode, profileBefore.statusCode);
        QCOMPARE(profileAfter.json.value(QStringLiteral("message"))
                     .toObject()
                     .value(QStringLiteral("credits")),
                 profileBefore.json.value(QStringLiteral("message"))
                     .toObject()
                     .value(QStringLiteral("credits")));
        QCOMPARE(moved.request("PUT", kLogin, loginForm("other")).statusCode,
                 QStringLiteral("s000002"));
        const auto downloadAfter = moved.request("GET", download, {}, cookie);
        QCOMPARE(downloadAfter.httpStatus, downloadBefore.httpStatus);
        QCOMPARE(downloadAfter.body, downloadBefore.body);
        // New rows continue after the copied ids.
        QCOMPARE(
            moved.request("POST", "/api/v1/user", ZStoreServerFixture::registrationForm("newcomer"))
                .statusCode,
            QStringLiteral("s000001"));
    }

    // A backup of a live store, restored into a new database and folder, answers the same.
    void backupAndRestore()
    {
        onPostgres(true);
        ZStoreServerFixture server;
        QVERIFY(server.start());
        QVERIFY(server.addAccount("keeper"));
        QVERIFY(server.addCategory(QStringLiteral("Kept"), QStringLiteral("use"),
                                   QStringLiteral("#778899"), { QStringLiteral("Sub") }));
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("Kept package");
        row.cateTitle = QStringLiteral("Kept");
        const qint64 package = server.addPackage(row, QByteArray("kept bytes ").repeated(50));
        QVERIFY(package > 0);
        const QByteArray cookie = server.cookie(QStringLiteral("keeper"));
        const QByteArray download = "/api/v1/store/packages/" + QByteArray::number(package);
        const auto categories = server.request("GET", "/api/v1/store/categories");
        const auto profile = server.request("GET", kProfile, {}, cookie);

        const QString backup = m_scratch.filePath(QStringLiteral("backup"));
        QByteArray output;
        QCOMPARE(admin({ QStringLiteral("backup"), backup, QStringLiteral("--data"),
                         server.dataDir(), QStringLiteral("--database"), server.databaseUrl() },
                       &output),
                 0);
        QDirIterator files(backup, QDir::Files);
        int count = 0;
        while (files.hasNext()) {
            struct stat info;
            QVERIFY(::stat(QFile::encodeName(files.next()).constData(), &info) == 0);
            QCOMPARE(int(info.st_mode & 0777), 0600);
            ++count;
        }
        QCOMPARE(count, 3);

        const QString url = newDatabase();
        const QString data = m_scratch.filePath(QStringLiteral("restored"));
        QCOMPARE(admin({ QStringLiteral("restore"), backup, QStringLiteral("--data"), data,
                         QStringLiteral("--database"), url },
                       &output),
                 0);
        // Never over a store.
        QVERIFY(admin({ QStringLiteral("restore"), backup, QStringLiteral("--data"), data,
                        QStringLiteral("--database"), url }) != 0);
        Process restored;
        QVERIFY(restored.start({ QStringLiteral("--data"), data, QStringLiteral("--database"), url,
                                 QStringLiteral("--port"), QStringLiteral("0") }));
        QCOMPARE(restored.request("GET", "/api/v1/store/categories").body, categories.body);
        QCOMPARE(restored.request("GET", kProfile, {}, cookie).body, profile.body);
        QCOMPARE(restored.request("PUT", kLogin, loginForm("keeper")).statusCode,
                 QStringLiteral("s000002"));
        QCOMPARE(restored.request("GET", download, {}, cookie).body,
                 server.request("GET", download, {}, cookie).body);
    }
};

ZEKRA_TEST_MAIN(TestZStoreOps)
#include "tst_zstoreops.moc"
