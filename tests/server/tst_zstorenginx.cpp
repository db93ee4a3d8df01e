// The store server behind nginx with the shipped site file (server/deploy): nginx on a free
// loopback port in front of one server process started with --accel-redirect. A permitted
// package download is sent by nginx from the packages folder (the server neither writes the
// file nor grows), a refused one and the internal location give no file, and a normal request
// is answered while slow clients dribble at nginx. Skipped when nginx is not installed.
#include "ZStoreServerFixture.h"
#include "ZTestSockets.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
// A line of /proc/PID/FILE ("VmRSS:  1234 kB", "wchar: 5678") as a number; -1 when absent.
qint64 procValue(qint64 pid, const char *file, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int freePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// A connection to the loopback port that sends what it is given, without waiting for a reply.
class SlowClient
{
public:
    explicit SlowClient(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 &&
            ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~SlowClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SlowClient(const SlowClient &) = delete;
    SlowClient &operator=(const SlowClient &) = delete;
    bool send(const QByteArray &bytes)
    {
        return m_fd >= 0 &&
            ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // The answer's head, read until it is whole, the peer closes or 15 s pass.
    QByteArray readHead() const
    {
        QByteArray head;
        QElapsedTimer timer;
        timer.start();
        char buffer[4096];
        while (m_fd >= 0 && !head.contains("\r\n\r\n") && timer.elapsed() < 15000) {
            pollfd entry { m_fd, POLLIN, 0 };
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, int(n));
        }
        return head;
    }
    // True while the peer has neither answered nor closed the connection.
    bool waiting() const
    {
        char byte;
        return m_fd >= 0 && ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
            (errno == EAGAIN || errno == EWOULDBLOCK);
    }

private:
    int m_fd = -1;
};
} // namespace

class TestZStoreNginx : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;
    QTemporaryDir m_nginxDir;
    QProcess m_nginx;
    int m_port = 0;
    qint64 m_large = -1;
    qint64 m_paid = -1;
    qint64 m_slow = -1;
    QByteArray m_slowBytes;
    QByteArray m_largeDigest;

    ZStoreServerFixture::Reply get(const QByteArray &target, const QByteArray &cookie = {}) const
    {
        return ZStoreServerFixture::send(
            m_port, ZStoreServerFixture::formRequest("GET", target, {}, cookie), 60000);
    }

    // The shipped site with this run's addresses: nginx's port, the one server process, the
    // fixture's data folder; the limits and everything else as shipped.
    bool writeConfig(int serverPort, QString *error)
    {
        const QString sitePath = qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR") +
            QStringLiteral("/../server/deploy/zekra-store.nginx.conf");
        QFile siteFile(sitePath);
        if (!siteFile.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1").arg(sitePath);
            return false;
        }
        QString site = QString::fromUtf8(siteFile.readAll());
        const QRegularExpression listen(QStringLiteral("\\n    listen 80(?= |;)"));
        const int listens = site.count(listen);
        const QRegularExpression upstream(
            QStringLiteral("\\n    server 127\\.0\\.0\\.1:\\d+[^;\\n]*;"));
        const int upstreams = site.count(upstream);
        if (listens != 1 || upstreams < 1 ||
            !site.contains(QLatin1String("/var/lib/zekra-store/")) ||
            !site.contains(QLatin1String("/var/log/nginx/zekra-store.access.log"))) {
            *error = QStringLiteral("the site file has no listen line, upstream, data folder or "
                                    "access log");
            return false;
        }
        site.replace(listen, QStringLiteral("\n    listen 127.0.0.1:%1").arg(m_port));
        site.replace(QStringLiteral("/var/log/nginx/"), m_nginxDir.path() + QLatin1Char('/'));
        site.replace(upstream, QString());
        site.replace(
            QStringLiteral("upstream zekra_store {"),
            QStringLiteral("upstream zekra_store {\n    server 127.0.0.1:%1;").arg(serverPort));
        site.replace(QStringLiteral("/var/lib/zekra-store/"),
                     m_server.dataDir() + QLatin1Char('/'));

        const QString dir = m_nginxDir.path();
        QFile siteOut(dir + QStringLiteral("/site.conf"));
        QFile main(dir + QStringLiteral("/nginx.conf"));
        if (!siteOut.open(QIODevice::WriteOnly) || !main.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write the configuration");
            return false;
        }
        siteOut.write(site.toUtf8());
        // The workers read the server's owner-only data folder as its owner, as the deployed
        // ones do as the store's account.
        const QString user = ::geteuid() == 0 ? QStringLiteral("user root;\n") : QString();
        main.write(QStringLiteral("daemon off;\n%1worker_processes 1;\npid %2/nginx.pid;\n"
                                  "error_log %2/error.log;\nevents { worker_connections 256; }\n"
                                  "http {\n    access_log off;\n"
                                  "    client_body_temp_path %2/body;\n"
                                  "    proxy_temp_path %2/proxy;\n"
                                  "    fastcgi_temp_path %2/fastcgi;\n"
                                  "    uwsgi_temp_path %2/uwsgi;\n"
                                  "    scgi_temp_path %2/scgi;\n"
                                  "    include %2/site.conf;\n}\n")
                       .arg(user, dir)
                       .toUtf8());
        return true;
    }

private slots:
    void initTestCase()
    {
        QString nginx = QStandardPaths::findExecutable(QStringLiteral("nginx"));
        if (nginx.isEmpty())
            nginx = QStandardPaths::findExecutable(
                QStringLiteral("nginx"),
                { QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin") });
        if (nginx.isEmpty())
            QSKIP("nginx is not installed (scripts/install-deps.sh installs nginx-light)");
        QVERIFY(m_nginxDir.isValid());
        m_port = freePort();
        QVERIFY(m_port > 0);
        m_server.setExtraArguments(
            { QStringLiteral("--accel-redirect"), QStringLiteral("/internal-packages/"),
              QStringLiteral("--trusted-proxy"), QStringLiteral("127.0.0.1"),
              QStringLiteral("--public-url"), QStringLiteral("http://127.0.0.1:%1").arg(m_port) });
        QVERIFY(m_server.start());
        QVERIFY(m_server.addAccount("alice"));
        QVERIFY(m_server.addAccount("bob"));

        // 64 MiB: several times what the server's memory may move by while it is downloaded.
        QByteArray large(64 << 20, Qt::Uninitialized);
        for (int i = 0; i < large.size(); ++i)
            large[i] = char((i * 7 + i / 4093) & 0xff);
        m_largeDigest = QCryptographicHash::hash(large, QCryptographicHash::Sha256);
        ZStoreServerFixture::PackageRow free;
        free.name = QStringLiteral("large");
        m_large = m_server.addPackage(free, large);
        QVERIFY(m_large > 0);
        ZStoreServerFixture::PackageRow paid;
        paid.name = QStringLiteral("paid");
        paid.price = 10;
        paid.authorId = m_server.accountId(QStringLiteral("alice"));
        m_paid = m_server.addPackage(paid, "bytes of the paid package");
        QVERIFY(m_paid > 0);
        // 5 MB, for a reader on a slow link.
        m_slowBytes = large.left(5 * 1000 * 1000);
        ZStoreServerFixture::PackageRow slow;
        slow.name = QStringLiteral("slow");
        m_slow = m_server.addPackage(slow, m_slowBytes);
        QVERIFY(m_slow > 0);

        QString error;
        QVERIFY2(writeConfig(m_server.port(), &error), qPrintable(error));
        const QString dir = m_nginxDir.path();
        m_nginx.setProcessChannelMode(QProcess::MergedChannels);
        m_nginx.start(nginx,
                      { QStringLiteral("-p"), dir, QStringLiteral("-c"),
                        dir + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
                        dir + QStringLiteral("/error.log") });
        QVERIFY(m_nginx.waitForStarted(10000));
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        while (status == 0 && timer.elapsed() < 15000 && m_nginx.state() == QProcess::Running) {
            status = get("/api/v1/store/categories").httpStatus;
            if (status == 0)
                m_nginx.waitForFinished(100);
        }
        QVERIFY2(status == 200, m_nginx.readAll().constData());
    }

    void cleanupTestCase()
    {
        if (m_nginx.state() != QProcess::NotRunning) {
            m_nginx.terminate();
            if (!m_nginx.waitForFinished(10000))
                m_nginx.kill();
        }
        if (m_server.isRunning())
            QCOMPARE(m_server.stop(), 0);
    }

    // The download route's redirect names nginx's address, and the file route's X-Accel-Redirect
    // makes nginx send the whole file from the disk: the server process writes a few hundred
    // bytes for it and its resident memory stays flat.
    void permittedDownloadIsSentByNginx()
    {
        const QByteArray id = QByteArray::number(m_large);
        const ZStoreServerFixture::Reply redirect =
            get("/api/v1/store/packages/" + id, m_server.cookie(QStringLiteral("bob")));
        QCOMPARE(redirect.httpStatus, 302);
        QCOMPARE(redirect.header("Location"),
                 QStringLiteral("http://127.0.0.1:%1/api/v1/store/files/%2")
                     .arg(m_port)
                     .arg(m_large)
                     .toUtf8());

        const qint64 pid = m_server.processId();
        const qint64 rssBefore = procValue(pid, "status", "VmRSS");
        const qint64 writtenBefore = procValue(pid, "io", "wchar");
        QVERIFY(rssBefore > 0);
        QVERIFY(writtenBefore >= 0);
        const ZStoreServerFixture::Reply file =
            get("/api/v1/store/files/" + id, m_server.cookie(QStringLiteral("bob")));
        const qint64 rssAfter = procValue(pid, "status", "VmRSS");
        const qint64 written = procValue(pid, "io", "wchar") - writtenBefore;
        QCOMPARE(file.httpStatus, 200);
        QCOMPARE(file.header("Content-Type"), QByteArray("application/octet-stream"));
        QCOMPARE(file.header("X-Content-Type-Options"), QByteArray("nosniff"));
        QVERIFY(file.header("X-Accel-Redirect").isEmpty());
        QCOMPARE(file.body.size(), 64 << 20);
        QCOMPARE(QCryptographicHash::hash(file.body, QCryptographicHash::Sha256), m_largeDigest);
        QVERIFY2(written < 64 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(written)));
        QVERIFY2(rssAfter - rssBefore < 8 * 1024,
                 qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(rssBefore).arg(rssAfter)));
    }

    // Public pictures and adverts are sent by nginx from the data folder, with ranges and
    // validators, and the server writes nothing for them; pictures of uploads still go to the
    // server, which refuses those of no online package.
    void publicPicturesAreSentByNginx()
    {
        const QDir data(m_server.dataDir());
        QVERIFY(data.mkpath(QStringLiteral("packageDes/big")));
        QVERIFY(data.mkpath(QStringLiteral("other/HomeAd")));
        const QByteArray &picture = m_slowBytes;
        QFile file(data.filePath(QStringLiteral("packageDes/big/0.png")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
        file.close();
        QFile advert(data.filePath(QStringLiteral("other/HomeAd/01.jpg")));
        QVERIFY(advert.open(QIODevice::WriteOnly) && advert.write("advert bytes") == 12);
        advert.close();

        const qint64 writtenBefore = procValue(m_server.processId(), "io", "wchar");
        const ZStoreServerFixture::Reply whole = get("/packageDes/big/0.png");
        QCOMPARE(whole.httpStatus, 200);
        QVERIFY(whole.body == picture);
        QCOMPARE(whole.header("Content-Type"), QByteArray("image/png"));
        QCOMPARE(whole.header("X-Content-Type-Options"), QByteArray("nosniff"));
        QVERIFY(!whole.header("ETag").isEmpty());
        QByteArray ranged = ZStoreServerFixture::formRequest("GET", "/packageDes/big/0.png");
        ranged.insert(ranged.indexOf("\r\n") + 2, "Range: bytes=10-19\r\n");
        const ZStoreServerFixture::Reply part = ZStoreServerFixture::send(m_port, ranged);
        QCOMPARE(part.httpStatus, 206);
        QVERIFY(part.body == picture.mid(10, 10));
        const ZStoreServerFixture::Reply ad = get("/other/HomeAd/01.jpg");
        QCOMPARE(ad.httpStatus, 200);
        QCOMPARE(ad.body, QByteArray("advert bytes"));
        QCOMPARE(ad.header("Content-Type"), QByteArray("image/jpeg"));
        const qint64 written = procValue(m_server.processId(), "io", "wchar") - writtenBefore;
        QVERIFY2(written < 64 * 1024, qPrintable(QStringLiteral("%1 bytes").arg(written)));

        const int logged = m_server.requestLog().size();
        QCOMPARE(get("/packageDes/uploads/0123456789abcdef/0.png").httpStatus, 404);
        QCOMPARE(m_server.requestLog().size(), logged + 1);
        QCOMPARE(get("/other/HomeAd/notes.txt").httpStatus, 404);
    }

    // A download without the right is the server's refusal, with no file bytes; the internal
    // location cannot be asked for from outside, whatever the name.
    void refusedDownloadSendsNoFile()
    {
        const QByteArray target = "/api/v1/store/files/" + QByteArray::number(m_paid);
        const ZStoreServerFixture::Reply anonymous = get(target);
        QCOMPARE(anonymous.httpStatus, 200);
        QCOMPARE(anonymous.statusCode, QStringLiteral("s110001"));
        const ZStoreServerFixture::Reply notBought =
            get(target, m_server.cookie(QStringLiteral("bob")));
        QCOMPARE(notBought.statusCode, QStringLiteral("s110002"));
        QVERIFY(!notBought.body.contains("bytes of"));
        const ZStoreServerFixture::Reply author =
            get(target, m_server.cookie(QStringLiteral("alice")));
        QCOMPARE(author.body, QByteArray("bytes of the paid package"));

        const QString stored = m_server
                                   .rows(QStringLiteral("SELECT file_name FROM packages"
                                                        " WHERE id = ?"),
                                         { m_paid })
                                   .first()
                                   .value(QStringLiteral("file_name"))
                                   .toString();
        const ZStoreServerFixture::Reply direct = get("/internal-packages/" + stored.toUtf8());
        QCOMPARE(direct.httpStatus, 404);
        QVERIFY(!direct.body.contains("bytes of"));
    }

    // Clients that send their head a byte at a time are held by nginx, which passes a request
    // on only once its head is whole; bodies go on as they come, so a body sent a byte a
    // second is answered 408 by the server's minimum rate within seconds. A normal request is
    // answered all the while.
    void normalRequestWhileSlowClientsDribble()
    {
        const int logged = m_server.requestLog().size();
        std::vector<std::unique_ptr<SlowClient>> heads;
        std::vector<std::unique_ptr<SlowClient>> bodies;
        for (int i = 0; i < 8; ++i) {
            auto client = std::make_unique<SlowClient>(m_port);
            if (i % 2 == 0) {
                QVERIFY(
                    client->send("GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
                heads.push_back(std::move(client));
            } else {
                QVERIFY(client->send("PUT /api/v1/user/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                     "Content-Type: application/x-www-form-urlencoded\r\n"
                                     "Content-Length: 4096\r\n\r\nnep="));
                bodies.push_back(std::move(client));
            }
        }
        QElapsedTimer timer;
        timer.start();
        // A byte a second from each, until every body has been answered.
        int answered = 0;
        while (answered < int(bodies.size()) && timer.elapsed() < scaledDeadline(8000)) {
            for (const auto &client : heads)
                QVERIFY(client->send(QByteArray(1, 'x')));
            answered = 0;
            for (const auto &client : bodies) {
                if (client->waiting())
                    client->send(QByteArray(1, 'x'));
                else
                    ++answered;
            }
            const ZStoreServerFixture::Reply reply = get("/api/v1/store/categories");
            QCOMPARE(reply.httpStatus, 200);
            QCOMPARE(reply.statusCode, QStringLiteral("s000005"));
            // The dribbling clients' pace: one byte a second.
            QThread::msleep(1000);
        }
        for (const auto &client : bodies)
            QCOMPARE(client->readHead().left(12), QByteArray("HTTP/1.1 408"));
        for (const auto &client : heads)
            QVERIFY(client->waiting());
        // The slow heads never reached the server.
        const QList<QJsonObject> log = m_server.requestLog();
        for (int i = logged; i < log.size(); ++i) {
            const QString method = log.at(i).value(QStringLiteral("method")).toString();
            QVERIFY2(method == QLatin1String("GET") || method == QLatin1String("PUT"),
                     qPrintable(method));
        }
    }

    // The activation and password routes carry a token in their query string: nginx's access
    // log keeps the route's name only, while other requests keep their query.
    void tokensStayOutOfTheAccessLog()
    {
        const QByteArray token(64, 'e');
        get("/api/v1/user/email/activate?token=" + token);
        get("/api/v1/user/password/reset?token=" + token);
        get("/api/v1/user/password/reset/?token=" + token + "&x=1");
        get("/api/v1/store/tags/random?marker=kept");
        QFile log(m_nginxDir.filePath(QStringLiteral("zekra-store.access.log")));
        QByteArray text;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (!log.open(QIODevice::ReadOnly))
                    return false;
                text = log.readAll();
                log.close();
                return text.contains("marker=kept");
            },
            scaledDeadline(5000)));
        QVERIFY(text.contains("GET /api/v1/user/email/activate HTTP/1.1"));
        QVERIFY(text.contains("GET /api/v1/user/password HTTP/1.1"));
        QVERIFY2(!text.contains(token), text.constData());
        QVERIFY(!text.contains("token="));
    }

    // Bodies beyond 1 MiB are taken on the upload route only; a large body to a route the
    // server does not have is refused before it is read, whatever its framing, and nothing is
    // written to nginx's temporary files.
    void largeBodiesRefusedUnread_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("unknown route")
            << QByteArray("POST /nothing/here HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Length: 20971520\r\n\r\n")
            << false << 413;
        QTest::newRow("unknown route, chunked")
            << QByteArray("POST /nothing/here HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Transfer-Encoding: chunked\r\n\r\n")
            << true << 404;
        QTest::newRow("a route without uploads")
            << QByteArray("POST /api/v1/user/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n"
                          "Content-Length: 20971520\r\n\r\n")
            << false << 413;
    }
    void largeBodiesRefusedUnread()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, chunked);
        QFETCH(int, httpStatus);
        SlowClient client(m_port);
        QVERIFY(client.send(head));
        const QByteArray piece(1024 * 1024, 'b');
        const QByteArray framed = ZStoreServerFixture::chunk(piece);
        // Sent until nginx has answered and stops taking it.
        for (int i = 0; i < 20 && client.waiting(); ++i) {
            if (!client.send(chunked ? framed : piece))
                break;
        }
        const QByteArray answer = client.readHead();
        QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(httpStatus)),
                 answer.left(64).constData());
        QDir temporary(m_nginxDir.filePath(QStringLiteral("body")));
        const QStringList kept = temporary.exists()
            ? temporary.entryList(QDir::Files | QDir::NoDotAndDotDot)
            : QStringList();
        QVERIFY2(kept.isEmpty(), qPrintable(kept.join(QLatin1Char(' '))));
    }

    // A reader on a slow but steady link (12 KB/s) is served for as long as it keeps reading,
    // well past the ten seconds a send timeout used to allow, and gets the whole package.
    void slowSteadyDownloadCompletes()
    {
        const int fd = ZTestSockets::connectTo(m_port);
        QVERIFY(fd >= 0);
        QVERIFY(
            ZTestSockets::sendAll(fd,
                                  ZStoreServerFixture::formRequest(
                                      "GET", "/api/v1/store/files/" + QByteArray::number(m_slow))));
        QByteArray received;
        char buffer[65536];
        QElapsedTimer timer;
        timer.start();
        // 3 KB every quarter of a second for 25 s, then the rest as fast as it comes.
        bool closed = false;
        while (!closed && timer.elapsed() < 25000) {
            const ssize_t n = ::recv(fd, buffer, 3 * 1024, 0);
            closed = n <= 0;
            if (n > 0)
                received.append(buffer, int(n));
            // The slow link's pace: 3 KB a quarter second, 12 KB/s.
            QThread::msleep(250);
        }
        QVERIFY2(!closed, qPrintable(QStringLiteral("closed after %1 bytes").arg(received.size())));
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, int(n));
        ::close(fd);
        const int bodyAt = received.indexOf("\r\n\r\n") + 4;
        QVERIFY(received.startsWith("HTTP/1.1 200 "));
        QCOMPARE(received.size() - bodyAt, m_slowBytes.size());
        QVERIFY(received.mid(bodyAt) == m_slowBytes);
    }
};

ZEKRA_TEST_MAIN(TestZStoreNginx)
#include "tst_zstorenginx.moc"
