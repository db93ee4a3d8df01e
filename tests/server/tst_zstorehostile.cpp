// The store server against many hostile clients at once, each kind a row: uploads of many large
// pictures, bodies dribbled a byte at a time, downloads read slowly, bodies to methods and
// routes without a handler, bytes after a multipart body's end, long chunk extensions and large
// uploads side by side. Every hostile request is answered or dropped within its deadline, the
// server's resident memory stays under its bound, and a normal catalogue request is answered
// within two seconds all the while. A full connection table closes idle connections first, and
// one address's burst of logins waits in turns with another address's login.
#include "ZStoreServerFixture.h"
#include "ZTestSockets.h"
#include "ZTestWaits.h"
#include "ZTestZip.h"
#include "ZekraTestMain.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// The deadlines of the server under test: a reply must be taken at 1 MiB/s, after two
// seconds without progress it is dropped; the request deadline is the default 30 s.
constexpr int kWriteSeconds = 2;
constexpr int kReplyRate = 1024 * 1024;
constexpr int kBodyGraceSeconds = 2;
// How much later than its deadline a hostile connection may be seen dropped: the client's own
// polling step and a loaded machine's scheduling, scaled like the other test deadlines.
constexpr int kSlackMs = 5000;
constexpr qint64 kMaxResidentBytes =
    500ll * 1000 * 1000 + ZStoreServerFixture::kSanitizerQuarantineBytes;
constexpr qint64 kDownloadBytes = 8ll * 1024 * 1024;
const QByteArray kBoundary = "hostile-boundary-51c2";

using ZTestSockets::connectTo;
using ZTestSockets::localPort;
using ZTestSockets::readReply;
using ZTestSockets::sendAll;
using ZTestSockets::serverSideStates;
using ZTestSockets::waitClosed;
using ZTestSockets::wholeReply;

QByteArray solidPng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
}

// A publish as the program sends it: the description, the pictures' archive and the package.
QByteArray upload(const QByteArray &cookie, const QByteArray &des, const QByteArray &package,
                  const QString &localGuid)
{
    const QJsonObject info {
        { QStringLiteral("localGuid"), localGuid },
        { QStringLiteral("name"), QStringLiteral("Hostile") },
        { QStringLiteral("categoryTitle"), QStringLiteral("Maps") },
        { QStringLiteral("md5"),
          QString::fromLatin1(QCryptographicHash::hash(package, QCryptographicHash::Md5).toHex()) },
        { QStringLiteral("overviews"), QStringLiteral("/0.png") },
    };
    QByteArray body = "--" + kBoundary +
        "\r\nContent-Disposition: form-data;name=\"packageInfo\"\r\n\r\n" +
        QJsonDocument(info).toJson(QJsonDocument::Compact) + "\r\n--" + kBoundary +
        "\r\nContent-Disposition: form-data; name=\"des\"; filename=\"des.zip\"\r\n\r\n" + des +
        "\r\n--" + kBoundary +
        "\r\nContent-Disposition: form-data;name=\"package\";filename=\"package.zpk\"\r\n\r\n";
    body.reserve(body.size() + package.size() + 64);
    body += package;
    body += "\r\n--" + kBoundary + "--\r\n";
    return "POST /api/v1/store/reviews HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
        "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// What one hostile connection came to.
struct Outcome
{
    bool dropped = false;
    qint64 elapsedMs = 0;
    QByteArray head;
};

// The connection fd made non-blocking, for replies read side by side with poll.
void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

} // namespace

class TestZStoreHostile : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;
    qint64 m_packageId = -1;
    QByteArray m_cookie;

    // Runs `clients` copies of the attack on threads of their own while this thread watches
    // the server's memory and sends a normal catalogue request every half second (and, with
    // withLogin, a login of a normal user after each). The largest resident size seen goes to
    // largestOut when given.
    void attack(int clients, const std::function<Outcome(int client)> &client,
                std::vector<Outcome> *outcomes, bool withLogin = false,
                qint64 *largestOut = nullptr)
    {
        outcomes->assign(size_t(clients), Outcome());
        std::atomic<int> running { clients };
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                (*outcomes)[size_t(i)] = client(i);
                --running;
            });
        }
        qint64 largest = 0;
        qint64 slowestNormal = 0;
        QStringList slowAnswers;
        QElapsedTimer sinceNormal;
        sinceNormal.start();
        // A normal request at once and then every half second, each within two seconds.
        bool first = true;
        while (running > 0 || first) {
            largest = qMax(largest, m_server.residentBytes());
            if (first || sinceNormal.elapsed() >= 500) {
                first = false;
                QElapsedTimer answered;
                answered.start();
                const ZStoreServerFixture::Reply reply = ZStoreServerFixture::send(
                    m_server.port(),
                    ZStoreServerFixture::formRequest("GET", "/api/v1/store/categories"), 2000);
                slowestNormal = qMax(slowestNormal, answered.elapsed());
                if (reply.statusCode != QLatin1String("s000005"))
                    slowAnswers.append(QStringLiteral("%1 after %2 ms")
                                           .arg(reply.httpStatus)
                                           .arg(answered.elapsed()));
                if (withLogin) {
                    answered.restart();
                    const ZStoreServerFixture::Reply login = ZStoreServerFixture::send(
                        m_server.port(),
                        ZStoreServerFixture::formRequest(
                            "PUT", "/api/v1/user/login",
                            "nep=author&password=" + ZStoreServerFixture::digestOf("secret1")),
                        2000);
                    slowestNormal = qMax(slowestNormal, answered.elapsed());
                    if (login.statusCode != QLatin1String("s000002"))
                        slowAnswers.append(QStringLiteral("login %1 after %2 ms")
                                               .arg(login.httpStatus)
                                               .arg(answered.elapsed()));
                }
                sinceNormal.restart();
            }
            // The sampling step of the server's memory while the attackers run.
            QThread::msleep(20);
        }
        for (std::thread &thread : threads)
            thread.join();
        qint64 slowestHostile = 0;
        for (const Outcome &outcome : *outcomes)
            slowestHostile = qMax(slowestHostile, outcome.elapsedMs);
        qInfo("largest resident size %lld MB, slowest normal request %lld ms, last hostile "
              "connection ended after %lld ms",
              largest / 1000000, slowestNormal, slowestHostile);
        if (largestOut)
            *largestOut = largest;
        QVERIFY2(slowAnswers.isEmpty(), qPrintable(slowAnswers.join(QStringLiteral(", "))));
        QVERIFY2(largest < kMaxResidentBytes, qPrintable(QString::number(largest)));
    }

    // Every connection answered or dropped within the deadline, with one of the statuses
    // when it read an answer.
    static void checkDropped(const std::vector<Outcome> &outcomes, qint64 deadlineMs,
                             const QList<QByteArray> &statuses)
    {
        for (const Outcome &outcome : outcomes) {
            QVERIFY2(outcome.dropped, qPrintable(QStringLiteral("%1 ms").arg(outcome.elapsedMs)));
            QVERIFY2(outcome.elapsedMs <= deadlineMs + scaledDeadline(kSlackMs),
                     qPrintable(QString::number(outcome.elapsedMs)));
            if (outcome.head.isEmpty())
                continue;
            bool known = false;
            for (const QByteArray &status : statuses)
                known = known || outcome.head.startsWith("HTTP/1.1 " + status);
            QVERIFY2(known, outcome.head.left(64).constData());
        }
    }

private slots:
    void initTestCase()
    {
        m_server.setExtraArguments(
            { QStringLiteral("--write-timeout"), QString::number(kWriteSeconds),
              QStringLiteral("--min-reply-rate"), QString::number(kReplyRate) });
        QVERIFY(m_server.start(20000));
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("Large");
        m_packageId = m_server.addPackage(row, QByteArray(int(kDownloadBytes), 'z'));
        QVERIFY(m_packageId > 0);
        QVERIFY(m_server.addAccount("author"));
        m_cookie = m_server.cookie(QStringLiteral("author"));
    }
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // 48 uploads, each with 100 copies of one picture of 4096 x 4096 pixels in a small
    // archive: refused from the pictures' headers, with the upload's failure code.
    void manyLargePictures()
    {
        const QByteArray png = solidPng(4096);
        QList<ZTestZip::Entry> entries;
        for (int i = 0; i < 100; ++i)
            entries.append({ QByteArray::number(i) + ".png", png });
        const QByteArray des = ZTestZip::archive(entries, true);
        QVERIFY(des.size() < 1024 * 1024);
        const int port = m_server.port();
        std::vector<Outcome> outcomes;
        QStringList codes;
        std::mutex codesMutex;
        attack(
            48,
            [&](int i) {
                QElapsedTimer timer;
                timer.start();
                const ZStoreServerFixture::Reply reply = ZStoreServerFixture::send(
                    port,
                    upload(m_cookie, des, "package " + QByteArray::number(i),
                           QStringLiteral("g-hostile-%1").arg(i)),
                    60000);
                std::lock_guard<std::mutex> lock(codesMutex);
                codes.append(reply.statusCode);
                return Outcome { reply.httpStatus != 0, timer.elapsed(), QByteArray() };
            },
            &outcomes);
        checkDropped(outcomes, 30000, {});
        QCOMPARE(codes.count(QStringLiteral("s110000")), 48);
        QVERIFY(m_server
                    .rows(QStringLiteral("SELECT id FROM packages WHERE local_guid LIKE "
                                         "'g-hostile-%'"))
                    .isEmpty());
    }

    void slowClients_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("clients");
        struct Row
        {
            const char *kind;
            int clients;
        };
        const Row rows[] = { { "a body byte every 2 s", 150 },
                             { "a download read at 16 KB/s", 50 },
                             { "a chunked PATCH", 8 },
                             { "bytes after the multipart end", 8 },
                             { "127 MiB multipart to no route, logged out", 8 },
                             { "a chunk extension of 4 MB", 8 },
                             { "100 MiB uploads", 6 } };
        for (const Row &row : rows)
            QTest::newRow(row.kind) << QString::fromLatin1(row.kind) << row.clients;
    }
    void slowClients()
    {
        QFETCH(QString, kind);
        QFETCH(int, clients);
        const int port = m_server.port();
        qint64 deadlineMs = 0;
        QList<QByteArray> statuses;
        std::function<Outcome(int)> client;
        if (kind.startsWith(QLatin1String("a body byte"))) {
            // The minimum rate ends these long before the request deadline.
            deadlineMs = kBodyGraceSeconds * 1000 + 1000;
            statuses = { "408" };
            client = [port](int) {
                Outcome outcome;
                QElapsedTimer timer;
                timer.start();
                const int fd = connectTo(port);
                sendAll(fd,
                        "POST /api/v1/user/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                        "Content-Type: application/x-www-form-urlencoded\r\n"
                        "Content-Length: 4000\r\n\r\n");
                while (!outcome.dropped && timer.elapsed() < 20000) {
                    outcome.dropped = waitClosed(fd, 2000, &outcome.head);
                    if (!outcome.dropped)
                        sendAll(fd, "a");
                }
                outcome.elapsedMs = timer.elapsed();
                ::close(fd);
                return outcome;
            };
        } else if (kind.startsWith(QLatin1String("a download"))) {
            deadlineMs = kWriteSeconds * 1000 + kDownloadBytes * 1000 / kReplyRate;
            const QByteArray request = ZStoreServerFixture::formRequest(
                "GET", "/api/v1/store/files/" + QByteArray::number(m_packageId));
            client = [port, request](int) {
                Outcome outcome;
                QElapsedTimer timer;
                timer.start();
                const int fd = connectTo(port, 16 * 1024);
                sendAll(fd, request);
                const int local = localPort(fd);
                qint64 received = 0;
                char buffer[16 * 1024];
                // 16 KB a second until the server's side of the connection is closed.
                while (timer.elapsed() < 60000) {
                    if (serverSideStates(port).value(local, -1) != 1)
                        break;
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n > 0)
                        received += n;
                    // The slow reader's pace: one buffer of 16 KB a second.
                    QThread::msleep(1000);
                }
                outcome.elapsedMs = timer.elapsed();
                outcome.dropped =
                    serverSideStates(port).value(local, -1) != 1 && received < kDownloadBytes;
                ::close(fd);
                return outcome;
            };
        } else {
            QByteArray head;
            QByteArray piece;
            int pieces = 0;
            deadlineMs = 3000;
            if (kind.contains(QLatin1String("PATCH"))) {
                // A method without a handler: answered from the head, the body never read.
                head = "PATCH /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Transfer-Encoding: chunked\r\n\r\n";
                piece = ZStoreServerFixture::chunk(QByteArray(1024 * 1024, 'x'));
                pieces = 1000;
                statuses = { "404" };
            } else if (kind.contains(QLatin1String("multipart end"))) {
                head = "POST /user-operation HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Transfer-Encoding: chunked\r\nContent-Type: multipart/form-data; "
                       "boundary=" +
                    kBoundary + "\r\n\r\n" +
                    ZStoreServerFixture::chunk(
                           "--" + kBoundary +
                           "\r\nContent-Disposition: form-data; name=\"userOperation\"\r\n\r\n"
                           "{}\r\n--" +
                           kBoundary + "--\r\n");
                piece = ZStoreServerFixture::chunk(QByteArray(1024 * 1024, 'x'));
                pieces = 400;
                statuses = { "413" };
            } else if (kind.contains(QLatin1String("no route"))) {
                head = "POST /api/v1/store/nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Content-Type: multipart/form-data; boundary=" +
                    kBoundary + "\r\nContent-Length: " + QByteArray::number(127 * 1024 * 1024) +
                    "\r\n\r\n";
                piece = QByteArray(1024 * 1024, 'x');
                pieces = 127;
                statuses = { "404" };
            } else if (kind.contains(QLatin1String("extension"))) {
                head = "POST /api/v1/user/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                       "Content-Type: application/x-www-form-urlencoded\r\n"
                       "Transfer-Encoding: chunked\r\n\r\n1;";
                piece = QByteArray(64 * 1024, 'e');
                pieces = 64;
                statuses = { "400" };
            } else {
                // Uploads of a 100 MiB package each, all sent at once (one request, shared by
                // the clients): their bodies wait in files and are handled one at a time.
                head = upload(m_cookie, ZTestZip::archive({ { "0.png", solidPng(16) } }, true),
                              QByteArray(100 * 1024 * 1024, 'p'), QStringLiteral("g-large"));
                deadlineMs = 60000;
                statuses = { "200" };
            }
            client = [=](int) {
                Outcome outcome;
                QElapsedTimer timer;
                timer.start();
                const int fd = connectTo(port);
                if (pieces == 0) {
                    sendAll(fd, head);
                } else if (sendAll(fd, head)) {
                    for (int n = 0; n < pieces && sendAll(fd, piece); ++n) { }
                }
                outcome.dropped = waitClosed(fd, 60000, &outcome.head);
                outcome.elapsedMs = timer.elapsed();
                ::close(fd);
                return outcome;
            };
        }
        std::vector<Outcome> outcomes;
        attack(clients, client, &outcomes);
        checkDropped(outcomes, deadlineMs, statuses);
    }

    // 150 readers of one overview picture of 16 MB (the largest an upload allows), all at once:
    // the picture goes out from its file, so the server's memory stays small, and a normal
    // catalogue request and a login are answered within two seconds all the while.
    void manyReadersOfALargePicture()
    {
        const QDir data(m_server.dataDir());
        QVERIFY(data.mkpath(QStringLiteral("packageDes/large")));
        QByteArray picture(16 * 1024 * 1024, Qt::Uninitialized);
        for (int i = 0; i < picture.size(); ++i)
            picture[i] = char((i * 31 + i / 7919) & 0xff);
        QFile file(data.filePath(QStringLiteral("packageDes/large/0.png")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(picture) == picture.size());
        file.close();
        const int port = m_server.port();
        const QByteArray request =
            ZStoreServerFixture::formRequest("GET", "/packageDes/large/0.png");
        std::atomic<int> whole { 0 };
        std::vector<Outcome> outcomes;
        qint64 largest = 0;
        QElapsedTimer all;
        all.start();
        attack(
            150,
            [&](int) {
                QElapsedTimer timer;
                timer.start();
                // Read as it comes and compared with the picture in place: the readers must
                // keep up with the server's minimum reply rate on a busy machine.
                const int fd = connectTo(port);
                sendAll(fd, request);
                std::vector<char> buffer(256 * 1024);
                QByteArray head;
                qint64 bodyAt = -1;
                qint64 matched = 0;
                bool same = true;
                for (ssize_t n; (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
                    const char *bytes = buffer.data();
                    if (bodyAt < 0) {
                        head.append(bytes, int(n));
                        const int end = head.indexOf("\r\n\r\n");
                        if (end < 0)
                            continue;
                        same = head.startsWith("HTTP/1.1 200 ");
                        bytes = head.constData() + end + 4;
                        n = head.size() - end - 4;
                        bodyAt = 0;
                    }
                    same = same && matched + n <= picture.size() &&
                        std::memcmp(picture.constData() + matched, bytes, size_t(n)) == 0;
                    matched += n;
                }
                ::close(fd);
                if (same && matched == picture.size())
                    ++whole;
                return Outcome { true, timer.elapsed(), QByteArray() };
            },
            &outcomes, true, &largest);
        qInfo("150 readers of 16 MB took %lld ms, the server's largest resident size %lld MB",
              all.elapsed(), largest / 1000000);
        QCOMPARE(whole.load(), 150);
        QVERIFY2(largest < 300ll * 1000 * 1000 + ZStoreServerFixture::kSanitizerQuarantineBytes,
                 qPrintable(QString::number(largest)));
    }

    // 5,000 connections from one address that send nothing, or one request and then nothing:
    // that address gets its share of the connection table and no more, so another address's
    // catalogue requests and logins are answered meanwhile.
    void idleConnectionsFromOneAddress()
    {
        const int port = m_server.port();
        std::vector<int> held;
        std::mutex heldMutex;
        std::vector<Outcome> outcomes;
        attack(
            4,
            [&](int client) {
                QElapsedTimer timer;
                timer.start();
                std::vector<int> mine;
                for (int i = 0; i < 1250; ++i) {
                    const int fd = ZTestSockets::connectFrom("127.0.0.2", port);
                    if (fd < 0)
                        continue;
                    // Half of them ask once on a kept connection and then idle.
                    if (client % 2 == 1 && i % 2 == 0)
                        sendAll(fd, "GET /api/v1/store/categories HTTP/1.1\r\nHost: x\r\n\r\n");
                    mine.push_back(fd);
                }
                // Held a while beside the normal requests.
                QThread::msleep(3000);
                std::lock_guard<std::mutex> lock(heldMutex);
                held.insert(held.end(), mine.begin(), mine.end());
                return Outcome { true, timer.elapsed(), QByteArray() };
            },
            &outcomes, true);
        // Of the attacker's connections, the server kept no more than its share open.
        const QHash<int, int> states = serverSideStates(port);
        int open = 0;
        for (const int fd : held)
            open += states.value(localPort(fd), -1) == 1 ? 1 : 0;
        qInfo("%d of %zu connections from one address open at the server", open, held.size());
        QVERIFY2(open <= 1024, qPrintable(QString::number(open)));
        for (const int fd : held)
            ::close(fd);
    }

    // Sixteen connections from one address that send an upload's head and then a byte every
    // half second, again and again, take at most that address's share of the spool files:
    // another address's uploads are never refused for want of one.
    void slowUploadsFromOneAddress()
    {
        const int port = m_server.port();
        const QByteArray request =
            upload(m_cookie, ZTestZip::archive({ { "0.png", solidPng(16) } }, true),
                   QByteArray(3 * 1024 * 1024, 'u'), QStringLiteral("g-fair"));
        const QByteArray head = request.left(request.indexOf("\r\n\r\n") + 4);
        std::atomic<bool> stop { false };
        std::vector<std::thread> attackers;
        for (int i = 0; i < 16; ++i) {
            attackers.emplace_back([&] {
                while (!stop) {
                    const int fd = ZTestSockets::connectFrom("127.0.0.3", port);
                    if (fd < 0)
                        continue;
                    bool open = sendAll(fd, head);
                    while (open && !stop) {
                        QByteArray answer;
                        if (waitClosed(fd, 500, &answer))
                            break;
                        open = sendAll(fd, "x");
                    }
                    ::close(fd);
                }
            });
        }
        // The attackers hold their files before the first normal upload.
        QThread::msleep(500);
        QStringList refused;
        for (int i = 0; i < 8; ++i) {
            const ZStoreServerFixture::Reply reply =
                ZStoreServerFixture::send(port, request, 30000);
            if (reply.httpStatus != 200)
                refused.append(QString::number(reply.httpStatus));
        }
        stop = true;
        for (std::thread &attacker : attackers)
            attacker.join();
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char(' '))));
    }

    // A full connection table makes room by closing connections that idle between requests,
    // never one whose request is still arriving: four addresses fill a table of 64 with their
    // shares, half of each share idle after a kept-alive request and half in the middle of a
    // head; a fifth address's requests are answered, idle connections are closed for them,
    // and every half-sent request is still answered once it is complete.
    void fullTableClosesIdleConnectionsFirst()
    {
        ZStoreServerFixture server;
        server.setExtraArguments({ QStringLiteral("--max-connections"), QStringLiteral("64") });
        QVERIFY(server.start());
        const int port = server.port();
        const QByteArray request = "GET /api/v1/store/categories HTTP/1.1\r\nHost: x\r\n\r\n";
        std::vector<int> idle;
        std::vector<int> arriving;
        for (int address = 0; address < 4; ++address) {
            const QByteArray source = "127.0.0." + QByteArray::number(31 + address);
            for (int i = 0; i < 16; ++i) {
                const int fd = ZTestSockets::connectFrom(source.constData(), port);
                QVERIFY(fd >= 0);
                if (i % 2 == 0) {
                    QVERIFY(sendAll(fd, request));
                    QVERIFY2(readReply(fd, scaledDeadline(10000)).startsWith("HTTP/1.1 200"),
                             "a kept-alive request of the table's connections went unanswered");
                    idle.push_back(fd);
                } else {
                    QVERIFY(sendAll(fd, request.left(request.size() - 2)));
                    arriving.push_back(fd);
                }
            }
        }
        // Every connection is held at the server before the fifth address comes.
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QHash<int, int> states = serverSideStates(port);
                for (const std::vector<int> *group : { &idle, &arriving }) {
                    for (const int fd : *group) {
                        if (states.value(localPort(fd), -1) != 1)
                            return false;
                    }
                }
                return true;
            },
            scaledDeadline(10000)));
        constexpr int kNewcomers = 8;
        for (int i = 0; i < kNewcomers; ++i) {
            const int fd = ZTestSockets::connectFrom("127.0.0.35", port);
            QVERIFY(fd >= 0);
            QVERIFY(sendAll(fd, request));
            const QByteArray reply = readReply(fd, scaledDeadline(10000));
            QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.left(64).constData());
            ::close(fd);
        }
        const QHash<int, int> states = serverSideStates(port);
        int idleClosed = 0;
        for (const int fd : idle)
            idleClosed += states.value(localPort(fd), -1) == 1 ? 0 : 1;
        qInfo("%d of %zu idle connections closed for %d new ones", idleClosed, idle.size(),
              kNewcomers);
        QVERIFY(idleClosed > 0);
        for (const int fd : arriving) {
            QVERIFY(sendAll(fd, "\r\n"));
            const QByteArray reply = readReply(fd, scaledDeadline(10000));
            QVERIFY2(reply.startsWith("HTTP/1.1 200"), "a request still arriving was dropped");
        }
        for (const std::vector<int> *group : { &idle, &arriving }) {
            for (const int fd : *group)
                ::close(fd);
        }
        QCOMPARE(server.stop(), 0);
    }

    // One address's burst of logins takes at most its share of the hashing queue (the rest is
    // answered 503 at once), and waits in turns with other addresses: a login from another
    // address sent behind the whole burst is answered before most of the burst.
    void loginBurstFromOneAddress()
    {
        // Keys slow enough that the burst takes seconds to hash: its queue cannot drain while
        // the other address connects, whatever the machine's load.
        ZStoreServerFixture server;
        QVERIFY(server.start(400000));
        QVERIFY(server.addAccount("burst"));
        const int port = server.port();
        const QByteArray login = ZStoreServerFixture::formRequest(
            "PUT", "/api/v1/user/login",
            "nep=burst&password=" + ZStoreServerFixture::digestOf("secret1"));
        constexpr int kBurst = 320;
        struct Pending
        {
            int fd = -1;
            QByteArray bytes;
            bool done = false;
        };
        std::vector<Pending> pending(kBurst + 1);
        for (int i = 0; i < kBurst; ++i) {
            pending[size_t(i)].fd = ZTestSockets::connectFrom("127.0.0.41", port);
            QVERIFY(pending[size_t(i)].fd >= 0);
            QVERIFY(sendAll(pending[size_t(i)].fd, login));
            setNonBlocking(pending[size_t(i)].fd);
        }
        // Reads what has come on every pending connection; gives the indexes of the replies
        // completed, in the order they were found.
        auto collect = [&pending](int milliseconds) {
            std::vector<pollfd> ready;
            std::vector<size_t> which;
            for (size_t i = 0; i < pending.size(); ++i) {
                if (pending[i].fd >= 0 && !pending[i].done) {
                    ready.push_back({ pending[i].fd, POLLIN, 0 });
                    which.push_back(i);
                }
            }
            std::vector<size_t> completed;
            if (ready.empty() || ::poll(ready.data(), ready.size(), milliseconds) <= 0)
                return completed;
            for (size_t k = 0; k < ready.size(); ++k) {
                if (!(ready[k].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                Pending &one = pending[which[k]];
                char buffer[4096];
                const ssize_t n = ::recv(one.fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    one.bytes.append(buffer, int(n));
                if (n <= 0 || wholeReply(one.bytes)) {
                    one.done = true;
                    completed.push_back(which[k]);
                }
            }
            return completed;
        };
        // The burst is over its share once the first of it is refused.
        int refused = 0;
        int loggedIn = 0;
        auto count = [&](const std::vector<size_t> &completed) {
            for (const size_t i : completed) {
                if (i == size_t(kBurst))
                    continue;
                refused += pending[i].bytes.startsWith("HTTP/1.1 503") ? 1 : 0;
                loggedIn += pending[i].bytes.startsWith("HTTP/1.1 200") ? 1 : 0;
            }
        };
        QElapsedTimer timer;
        timer.start();
        while (refused == 0 && timer.elapsed() < scaledDeadline(20000))
            count(collect(100));
        QVERIFY2(refused > 0, "the burst was never refused its places beyond its share");
        pending[kBurst].fd = ZTestSockets::connectFrom("127.0.0.42", port);
        QVERIFY(pending[kBurst].fd >= 0);
        QVERIFY(sendAll(pending[kBurst].fd, login));
        setNonBlocking(pending[kBurst].fd);
        const int loggedInBefore = loggedIn;
        int burstAnsweredFirst = -1;
        timer.restart();
        while (burstAnsweredFirst < 0 && timer.elapsed() < scaledDeadline(60000)) {
            const std::vector<size_t> completed = collect(200);
            count(completed);
            if (std::find(completed.begin(), completed.end(), size_t(kBurst)) != completed.end())
                burstAnsweredFirst = loggedIn - loggedInBefore;
        }
        QVERIFY2(burstAnsweredFirst >= 0, "the other address's login was not answered");
        QVERIFY2(pending[kBurst].bytes.contains("s000002"),
                 pending[kBurst].bytes.left(200).constData());
        // Drains the burst for its count of logins.
        timer.restart();
        while (refused + loggedIn < kBurst && timer.elapsed() < scaledDeadline(120000))
            count(collect(200));
        const int queued = loggedIn - loggedInBefore;
        qInfo("%d of %d logins of one address refused, %d of its %d queued answered before the "
              "other address's login",
              refused, kBurst, burstAnsweredFirst, queued);
        QVERIFY2(burstAnsweredFirst < queued / 2,
                 qPrintable(QStringLiteral("%1 of %2").arg(burstAnsweredFirst).arg(queued)));
        for (const Pending &one : pending)
            ::close(one.fd);
        QCOMPARE(server.stop(), 0);
    }

    // Uploads whose clients go away in the middle of the body give their spool files back:
    // after more of them than there are files, an upload is taken as before.
    void abandonedUploadsGiveTheirSpoolBack()
    {
        const int port = m_server.port();
        const QByteArray request =
            upload(m_cookie, ZTestZip::archive({ { "0.png", solidPng(16) } }, true),
                   QByteArray(3 * 1024 * 1024, 'a'), QStringLiteral("g-gone"));
        QList<int> ports;
        for (int i = 0; i < 10; ++i) {
            const int fd = connectTo(port);
            QVERIFY(sendAll(fd, request.left(2 * 1024 * 1024)));
            ports.append(localPort(fd));
            ::close(fd);
        }
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QHash<int, int> states = serverSideStates(port);
                for (const int local : ports) {
                    if (states.contains(local))
                        return false;
                }
                return true;
            },
            scaledDeadline(5000)));
        QCOMPARE(ZStoreServerFixture::send(port, request, 30000).httpStatus, 200);
    }
};

ZEKRA_TEST_MAIN(TestZStoreHostile)
#include "tst_zstorehostile.moc"
