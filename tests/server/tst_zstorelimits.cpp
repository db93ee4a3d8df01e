// The store server under load and attack: hostile clients (huge chunked bodies, endless
// headers, dribbled and half-sent requests, a download nobody reads) are refused or dropped
// within their deadline while the server's memory stays bounded and other clients are
// answered; parallel logins all succeed, failed logins lock a name, codes are limited, the
// reviewer's name cannot be taken, and no token or code is kept in clear in the database.
#include "ZStoreServerFixture.h"
#include "ZTestSockets.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cctype>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
// The deadlines the server under test runs with; its defaults are 30 and 10 seconds.
constexpr int kRequestSeconds = 3;
constexpr int kWriteSeconds = 2;
// How much later than its deadline a hostile connection may be dropped on a loaded machine.
constexpr int kSlackMs = 6000;
constexpr qint64 kMaxResidentBytes =
    300ll * 1024 * 1024 + ZStoreServerFixture::kSanitizerQuarantineBytes;
constexpr qint64 kDownloadBytes = 100ll * 1024 * 1024;

using ZTestSockets::connectTo;
using ZTestSockets::localPort;
using ZTestSockets::sendAll;
using ZTestSockets::waitClosed;

// The state in /proc/net/tcp of the server's side of the connection from clientPort, or -1
// when it is gone; 1 is ESTABLISHED.
int serverSideState(int serverPort, int clientPort)
{
    return ZTestSockets::serverSideStates(serverPort).value(clientPort, -1);
}
} // namespace

class TestZStoreLimits : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;
    qint64 m_packageId = -1;

    // A normal request is answered while an attack runs: before the attack's own deadline
    // (kRequestSeconds), so a server whose workers the attack holds fails it. The bound is not
    // a speed figure (the load benchmark measures latency); it leaves room for a loaded machine.
    void checkNormalRequest() const
    {
        const ZStoreServerFixture::Reply reply = ZStoreServerFixture::send(
            m_server.port(), ZStoreServerFixture::formRequest("GET", "/api/v1/store/categories"),
            kRequestSeconds * 1000 - 500);
        QCOMPARE(reply.httpStatus, 200);
        QCOMPARE(reply.statusCode, QStringLiteral("s000005"));
    }

private slots:
    void initTestCase()
    {
        m_server.setReviewer(QStringLiteral("rev"));
        m_server.setExtraArguments(
            { QStringLiteral("--request-timeout"), QString::number(kRequestSeconds),
              QStringLiteral("--write-timeout"), QString::number(kWriteSeconds) });
        QVERIFY(m_server.start(20000));
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("Big");
        m_packageId = m_server.addPackage(row, QByteArray(int(kDownloadBytes), 'z'));
        QVERIFY(m_packageId > 0);
    }
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    void hostile_data()
    {
        QTest::addColumn<QString>("attack");
        for (const char *attack :
             { "200 MB chunked form body", "200 MB chunked multipart body", "100000 header lines",
               "a line every 3 s", "300 half-sent requests", "a download nobody reads" })
            QTest::newRow(attack) << QString::fromLatin1(attack);
    }
    // Each attack runs on its own thread while this one sends a normal request and watches
    // the server's memory; the attack's connections must be refused or dropped within the
    // deadline that applies to them.
    void hostile()
    {
        QFETCH(QString, attack);
        const int port = m_server.port();
        std::atomic<bool> started { false };
        std::atomic<bool> finished { false };
        // Filled by the attack's thread.
        bool dropped = false;
        qint64 elapsedMs = 0;
        qint64 deadlineMs = 0;
        QByteArray head;

        std::thread attacker([&] {
            QElapsedTimer timer;
            timer.start();
            const QByteArray post = "POST /api/v1/user/feedback HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                    "Transfer-Encoding: chunked\r\n";
            if (attack.startsWith(QLatin1String("200 MB"))) {
                const bool multipart = attack.contains(QLatin1String("multipart"));
                deadlineMs = kRequestSeconds * 1000;
                const int fd = connectTo(port);
                QByteArray start = post +
                    (multipart
                         ? "Content-Type: multipart/form-data; boundary=b\r\n\r\n" +
                             ZStoreServerFixture::chunk(
                                 "--b\r\nContent-Disposition: form-data; name=\"content\"\r\n\r\n")
                         : QByteArray("Content-Type: application/x-www-form-urlencoded\r\n"
                                      "\r\n"));
                sendAll(fd, start);
                started = true;
                const QByteArray piece = ZStoreServerFixture::chunk(QByteArray(1024 * 1024, 'a'));
                for (int i = 0; i < 200 && sendAll(fd, piece); ++i) { }
                dropped = waitClosed(fd, int(deadlineMs) + kSlackMs, &head);
                ::close(fd);
            } else if (attack == QLatin1String("100000 header lines")) {
                deadlineMs = kRequestSeconds * 1000;
                const int fd = connectTo(port);
                started = true;
                QByteArray lines = "GET /api/v1/store/categories HTTP/1.1\r\n";
                for (int i = 0; i < 100000; ++i)
                    lines += "X-Filler: " + QByteArray::number(i) + "\r\n";
                sendAll(fd, lines + "\r\n");
                dropped = waitClosed(fd, int(deadlineMs) + kSlackMs, &head);
                ::close(fd);
            } else if (attack == QLatin1String("a line every 3 s")) {
                deadlineMs = kRequestSeconds * 1000;
                const int fd = connectTo(port);
                sendAll(fd, "GET /api/v1/store/categories HTTP/1.1\r\n");
                started = true;
                // Each wait for the server's close is also the pause before the next line.
                for (int line = 0; !dropped && timer.elapsed() < deadlineMs + kSlackMs; ++line) {
                    dropped = waitClosed(fd, 3000, &head);
                    if (!dropped)
                        sendAll(fd, "X-Line: " + QByteArray::number(line) + "\r\n");
                }
                ::close(fd);
            } else if (attack == QLatin1String("300 half-sent requests")) {
                deadlineMs = kRequestSeconds * 1000;
                std::vector<int> fds;
                for (int i = 0; i < 300; ++i) {
                    const int fd = connectTo(port);
                    sendAll(fd, "GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n");
                    fds.push_back(fd);
                }
                started = true;
                dropped = true;
                for (const int fd : fds) {
                    const int left = int(deadlineMs + kSlackMs - timer.elapsed());
                    dropped = dropped && waitClosed(fd, qMax(left, 1));
                    ::close(fd);
                }
            } else {
                deadlineMs = kWriteSeconds * 1000;
                const int fd = connectTo(port);
                sendAll(fd,
                        ZStoreServerFixture::formRequest(
                            "GET", "/api/v1/store/files/" + QByteArray::number(m_packageId)));
                started = true;
                // Nothing is read until the server's side of the connection is closed.
                const int local = localPort(fd);
                while (serverSideState(port, local) == 1 && timer.elapsed() < deadlineMs + kSlackMs)
                    QThread::msleep(50);
                const qint64 closedAt = timer.elapsed();
                qint64 received = 0;
                char buffer[65536];
                for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                    received += n;
                dropped = serverSideState(port, local) != 1 && received < kDownloadBytes;
                ::close(fd);
                elapsedMs = closedAt;
                finished = true;
                return;
            }
            elapsedMs = timer.elapsed();
            finished = true;
        });

        QTRY_VERIFY_WITH_TIMEOUT(started, 30000);
        checkNormalRequest();
        qint64 largest = 0;
        while (!finished) {
            largest = qMax(largest, m_server.residentBytes());
            // The sampling step of the server's memory while the attacker runs.
            QThread::msleep(20);
        }
        attacker.join();
        QVERIFY2(largest < kMaxResidentBytes, qPrintable(QString::number(largest)));
        QVERIFY2(dropped, qPrintable(QStringLiteral("%1 ms").arg(elapsedMs)));
        QVERIFY2(elapsedMs <= deadlineMs + kSlackMs, qPrintable(QString::number(elapsedMs)));
        if (!head.isEmpty()) {
            QVERIFY2(head.startsWith("HTTP/1.1 4"), head.constData());
            // A form body meets its cap at once; a multipart body may run out of the short
            // deadline before it reaches its cap on a loaded machine.
            if (attack.startsWith(QLatin1String("200 MB")))
                QVERIFY2(head.startsWith("HTTP/1.1 413") ||
                             (attack.contains(QLatin1String("multipart")) &&
                              head.startsWith("HTTP/1.1 408")),
                         head.constData());
            if (attack == QLatin1String("100000 header lines"))
                QVERIFY2(head.startsWith("HTTP/1.1 431"), head.constData());
        }
        checkNormalRequest();
    }

    // The catalogue lists kept between requests follow every change of the database, also one
    // made by another process.
    void keptListsFollowChanges()
    {
        const auto titles = [this] {
            return m_server.request("GET", "/api/v1/store/categories")
                .json.value(QStringLiteral("message"))
                .toObject()
                .value(QStringLiteral("titles"))
                .toArray()
                .toVariantList();
        };
        const QVariantList before = titles();
        QCOMPARE(titles(), before);
        for (const QString &title : { QStringLiteral("Kept A"), QStringLiteral("Kept B") }) {
            QVERIFY(
                m_server.addCategory(title, QStringLiteral("use"), QStringLiteral("#123456"), {}));
            QVERIFY(titles().contains(title));
        }

        // On a connection kept open the third request on gets the list's bytes as kept, sent
        // without a worker; a change shows there at once too.
        const int fd = ZTestSockets::connectTo(m_server.port());
        QVERIFY(fd >= 0);
        const auto keptList = [fd] {
            if (!ZTestSockets::sendAll(
                    fd, "GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
                return QByteArray();
            return ZTestSockets::readReply(fd, scaledDeadline(10000));
        };
        for (int i = 0; i < 3; ++i) {
            const QByteArray reply = keptList();
            QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.left(64).constData());
            QVERIFY(reply.contains("Kept B") && !reply.contains("Kept C"));
        }
        QVERIFY(m_server.addCategory(QStringLiteral("Kept C"), QStringLiteral("use"),
                                     QStringLiteral("#123456"), {}));
        QVERIFY(keptList().contains("Kept C"));
        ::close(fd);
    }

    // Fifty users logging in at once all get in: the key derivation runs outside the write
    // lock.
    void parallelLogins()
    {
        constexpr int kUsers = 50;
        for (int i = 0; i < kUsers; ++i)
            QVERIFY(m_server.addAccount("crowd" + QByteArray::number(i)));
        QList<QByteArray> logins;
        for (int i = 0; i < kUsers; ++i) {
            logins.append(ZStoreServerFixture::formRequest(
                "PUT", "/api/v1/user/login",
                "nep=crowd" + QByteArray::number(i) +
                    "&password=" + ZStoreServerFixture::digestOf("secret1")));
        }
        const QList<ZStoreServerFixture::Reply> replies =
            ZStoreServerFixture::sendAtOnce(m_server.port(), logins, 60000);
        for (const ZStoreServerFixture::Reply &reply : replies)
            QCOMPARE(reply.statusCode, QStringLiteral("s000002"));
    }

    // Wrong passwords for one name slow down, then lock it, a right password included, with
    // the lockout's own code; another name is not held up.
    void failedLoginsLockTheName()
    {
        QVERIFY(m_server.addAccount("target"));
        QVERIFY(m_server.addAccount("bystander"));
        const QByteArray wrong = "nep=target&password=" + ZStoreServerFixture::digestOf("guess");
        QStringList codes;
        for (int i = 0; i < 20; ++i)
            codes.append(m_server.request("PUT", "/api/v1/user/login", wrong).statusCode);
        QCOMPARE(codes.first(), QStringLiteral("s110204"));
        QCOMPARE(codes.last(), QStringLiteral("s110205"));
        for (const QString &code : qAsConst(codes)) {
            QVERIFY2(code == QLatin1String("s110204") || code == QLatin1String("s110006") ||
                         code == QLatin1String("s110205"),
                     qPrintable(code));
        }
        const QByteArray right = "&password=" + ZStoreServerFixture::digestOf("secret1");
        QCOMPARE(m_server.request("PUT", "/api/v1/user/login", "nep=target" + right).statusCode,
                 QStringLiteral("s110205"));
        QCOMPARE(m_server.request("PUT", "/api/v1/user/login", "nep=bystander" + right).statusCode,
                 QStringLiteral("s000002"));
    }

    // Codes to one number are limited, and so is the sign-up code route, which needs no
    // login.
    void codeSendsLimited()
    {
        const QByteArray target = "/api/v1/user/phone/signup-verification";
        QStringList codes;
        for (int i = 0; i < 12; ++i)
            codes.append(m_server.request("PUT", target, "phone=13900000077").statusCode);
        // Ten codes an hour go to one number.
        QCOMPARE(codes.count(QStringLiteral("s110006")), 2);
        QCOMPARE(codes.first(), QStringLiteral("s000025"));
    }

    // The reviewer's name is refused to a rename while nobody holds it, and the first
    // registration of it holds the reviewer's rights.
    void reviewerName()
    {
        QVERIFY(m_server.addAccount("mallory"));
        QCOMPARE(m_server.request("PUT", "/api/v1/user", "name=rev", m_server.cookie("mallory"))
                     .statusCode,
                 QStringLiteral("s110103"));
        QCOMPARE(m_server
                     .request("GET", "/api/v1/store/reviews/reviewings?status=0", QByteArray(),
                              m_server.cookie("mallory"))
                     .statusCode,
                 QStringLiteral("s110000"));
        QVERIFY(m_server.addAccount("rev"));
        QCOMPARE(m_server
                     .request("GET", "/api/v1/store/reviews/reviewings?status=0", QByteArray(),
                              m_server.cookie("rev"))
                     .statusCode,
                 QStringLiteral("s000014"));
    }

    // Whether stored holds value as a value of its own: not inside a longer run of digits or
    // hex digits, nor as the fraction of a time (PostgreSQL's rows as text carry microseconds,
    // six digits after a point, which a six-digit code can equal by chance).
    static bool holdsValue(const QByteArray &stored, const QByteArray &value)
    {
        const auto joins = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); };
        for (int at = stored.indexOf(value); at >= 0; at = stored.indexOf(value, at + 1)) {
            const char before = at > 0 ? stored.at(at - 1) : ' ';
            const int end = at + value.size();
            const char after = end < stored.size() ? stored.at(end) : ' ';
            if (!joins(before) && !joins(after) && before != '.')
                return true;
        }
        return false;
    }

    // After registrations, a code and a password reset, neither the database nor its log
    // holds a token or code of the mails; the request log keeps no digest of a malformed
    // password path.
    void noSecretsAtRest()
    {
        // A server of its own, whose stored bytes hold only what these requests store: a code
        // is six random digits, and on the shared server it could equal a number another check
        // stored (the colour "#123456" of keptListsFollowChanges) and be found as if kept.
        ZStoreServerFixture server;
        QVERIFY(server.start());
        // Nor does it hold a six-digit number of its own before the first code is made, so a
        // code found later was stored by these requests.
        const QByteArray empty = server.storedBytes();
        QVERIFY(!empty.isEmpty());
        static const QRegularExpression sixDigits(QStringLiteral("[0-9]{6}"));
        auto number = sixDigits.globalMatch(QString::fromLatin1(empty.constData(), empty.size()));
        while (number.hasNext()) {
            const QByteArray value = number.next().captured().toLatin1();
            QVERIFY2(!holdsValue(empty, value), value.constData());
        }

        QVERIFY(server.addAccount("secretive"));
        QCOMPARE(server.request("PUT", "/api/v1/user/password", "email=secretive%40example.org")
                     .statusCode,
                 QStringLiteral("s000018"));
        QCOMPARE(
            server.request("PUT", "/api/v1/user/phone/signup-verification", "phone=13900000088")
                .statusCode,
            QStringLiteral("s000025"));
        QStringList secrets;
        static const QRegularExpression secret(
            QStringLiteral("(?<![0-9a-f])([0-9a-f]{64}|[0-9]{6})(?![0-9a-f])"));
        for (const QVariantMap &message : server.outbox()) {
            auto it = secret.globalMatch(message.value(QStringLiteral("body")).toString());
            while (it.hasNext())
                secrets.append(it.next().captured(1));
        }
        QCOMPARE(secrets.size(), 3);
        const QByteArray stored = server.storedBytes();
        QVERIFY(!stored.isEmpty());
        for (const QString &value : qAsConst(secrets)) {
            const int at = stored.indexOf(value.toLatin1());
            QVERIFY2(!holdsValue(stored, value.toLatin1()),
                     qPrintable(QStringLiteral("%1 stored as in \"%2\"")
                                    .arg(value,
                                         QString::fromLatin1(
                                             stored.mid(qMax(0, at - 40), value.size() + 80)
                                                 .toPercentEncoding(" :/#=&")))));
        }

        const QByteArray first = ZStoreServerFixture::digestOf("old");
        const QByteArray second = ZStoreServerFixture::digestOf("new");
        QCOMPARE(server.request("PUT", "/api/v1/user/password/" + first + '/' + second + "%zz")
                     .httpStatus,
                 400);
        QFile log(server.requestLogPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray lines = log.readAll();
        QVERIFY(!lines.contains(first));
        QVERIFY(!lines.contains(second));
        QCOMPARE(server.stop(), 0);
    }

    // A registration whose activation mail cannot be written is not made, and says so.
    void unwritableMailFailsTheRegistration()
    {
        const QString mail = m_server.mailDir();
        const QString kept = mail + QStringLiteral(".kept");
        QVERIFY(QDir().rename(mail, kept));
        {
            // A file where the folder was: no message can be written into it.
            QFile blocker(mail);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QByteArray form = ZStoreServerFixture::registrationForm("lost");
        const QString code = m_server.request("POST", "/api/v1/user", form).statusCode;
        QVERIFY(QFile::remove(mail));
        QVERIFY(QDir().rename(kept, mail));
        QCOMPARE(code, QStringLiteral("s121001"));
        QVERIFY(
            m_server.rows(QStringLiteral("SELECT id FROM accounts WHERE name = 'lost'")).isEmpty());
        QVERIFY(m_server.addAccount("found"));
    }
};

ZEKRA_TEST_MAIN(TestZStoreLimits)
#include "tst_zstorelimits.moc"
