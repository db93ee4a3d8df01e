// Two store server processes on one PostgreSQL database serve one store: racing registrations of
// one name give one account, a payment confirmed on both is credited once, a login made on one
// is valid on the other, failed logins count on both, a list the other process keeps is built
// again after a write (also one it sends on a kept connection), and a process killed in the middle
// of requests loses none it answered. Runs in the tests' registration on PostgreSQL only.
#include "ZStoreServerFixture.h"
#include "ZTestSockets.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {
// How often the processes ask the database for others' changes: the deployed default.
constexpr int kSharedChangeMs = 100;
const QByteArray kRegister = "/api/v1/user";
const QByteArray kLogin = "/api/v1/user/login";
const QString kRegistered = QStringLiteral("s000001");
const QString kLoggedIn = QStringLiteral("s000002");

QByteArray loginForm(const QByteArray &name, const QByteArray &password)
{
    return "nep=" + name.toPercentEncoding() +
        "&password=" + ZStoreServerFixture::digestOf(password);
}
} // namespace

class TestZStoreProcesses : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_first;
    ZStoreServerFixture m_second;

    int port(int process) const { return process == 0 ? m_first.port() : m_second.port(); }

private slots:
    void initTestCase()
    {
        if (!ZStoreServerFixture::onPostgres())
            QSKIP("several processes share a PostgreSQL database (ZEKRA_STORE_TEST_DATABASE)");
        // Both processes look for each other's changes as deployed.
        const QStringList interval = { QStringLiteral("--shared-change-ms"),
                                       QString::number(kSharedChangeMs) };
        m_first.setExtraArguments(interval);
        QVERIFY(m_first.start());
        m_second.shareStoreOf(m_first);
        m_second.setExtraArguments(interval);
        QVERIFY(m_second.start());
    }

    // Requests sent at once, alternating between the processes, on one thing: one of them
    // changes it, whichever process answers.
    void racesHaveOneWinner_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("registrations of one name") << QStringLiteral("register");
        QTest::newRow("confirmations of one payment") << QStringLiteral("pay");
    }
    void racesHaveOneWinner()
    {
        QFETCH(QString, kind);
        constexpr int kRacers = 20;
        const QByteArray name = "racer" + kind.toLatin1();
        QByteArray billNo;
        double creditsBefore = 0;
        if (kind == QLatin1String("pay")) {
            QVERIFY(m_first.addAccount(name));
            const auto order = m_first.request("POST", "/api/v1/user/credits/pay",
                                               "payWay=zhifubao&count=10000", m_first.cookie(name));
            billNo = order.json.value(QStringLiteral("message"))
                         .toObject()
                         .value(QStringLiteral("billNo"))
                         .toString()
                         .toLatin1();
            QVERIFY(!billNo.isEmpty());
            creditsBefore = m_first
                                .rows(QStringLiteral("SELECT credits FROM accounts WHERE name = ?"),
                                      { QString::fromLatin1(name) })
                                .value(0)
                                .value(QStringLiteral("credits"))
                                .toDouble();
        }
        std::vector<ZStoreServerFixture::Reply> replies(kRacers);
        std::vector<std::thread> threads;
        for (int i = 0; i < kRacers; ++i) {
            const QByteArray request = billNo.isEmpty()
                ? ZStoreServerFixture::formRequest(
                      "POST", kRegister,
                      ZStoreServerFixture::registrationForm(
                          name, name + QByteArray::number(i) + "@example.org"))
                : ZStoreServerFixture::formRequest("POST", "/pay/" + billNo, "action=confirm");
            threads.emplace_back([&replies, i, request, target = port(i % 2)] {
                replies[size_t(i)] = ZStoreServerFixture::send(target, request, 60000);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        if (billNo.isEmpty()) {
            int winners = 0;
            for (const auto &reply : replies) {
                QVERIFY(reply.httpStatus == 200);
                winners += reply.statusCode == kRegistered;
            }
            QCOMPARE(winners, 1);
            QCOMPARE(m_first
                         .rows(QStringLiteral("SELECT id FROM accounts WHERE name = ?"),
                               { QString::fromLatin1(name) })
                         .size(),
                     1);
            return;
        }
        for (const auto &reply : replies)
            QCOMPARE(reply.httpStatus, 200);
        const QVariantMap account =
            m_first
                .rows(
                    QStringLiteral("SELECT credits, recharge_credits FROM accounts WHERE name = ?"),
                    { QString::fromLatin1(name) })
                .value(0);
        QCOMPARE(account.value(QStringLiteral("credits")).toDouble(), creditsBefore + 10000);
        QCOMPARE(account.value(QStringLiteral("recharge_credits")).toDouble(), 10000.0);
    }

    // A session made by one process is the other's too, and a logout on it ends it on both.
    void sessionsAreShared()
    {
        QVERIFY(m_first.addAccount("sharer"));
        const QByteArray cookie = m_first.cookie(QStringLiteral("sharer"));
        auto info = ZStoreServerFixture::send(
            m_second.port(), ZStoreServerFixture::formRequest("GET", "/api/v1/user/", {}, cookie));
        QCOMPARE(info.statusCode, QStringLiteral("s000004"));
        QVERIFY(info.body.contains("sharer"));
        QCOMPARE(ZStoreServerFixture::send(
                     m_second.port(),
                     ZStoreServerFixture::formRequest("PUT", "/api/v1/user/logout", {}, cookie))
                     .statusCode,
                 QStringLiteral("s000003"));
        info = ZStoreServerFixture::send(
            m_first.port(), ZStoreServerFixture::formRequest("GET", "/api/v1/user/", {}, cookie));
        QCOMPARE(info.statusCode, QStringLiteral("s110001"));
    }

    // Failed logins sent to both processes in turn lock the pair of address and account as
    // they would on one: the counts live in the database.
    void failedLoginsCountOnBoth()
    {
        QVERIFY(m_first.addAccount("guessed"));
        QString last;
        for (int i = 0; i < 30 && last != QLatin1String("s110205"); ++i) {
            last = ZStoreServerFixture::send(
                       port(i % 2),
                       ZStoreServerFixture::formRequest(
                           "PUT", kLogin, loginForm("guessed", "wrong" + QByteArray::number(i))))
                       .statusCode;
        }
        QCOMPARE(last, QStringLiteral("s110205"));
        // Locked on both, the right password included.
        for (int process = 0; process < 2; ++process)
            QCOMPARE(ZStoreServerFixture::send(port(process),
                                               ZStoreServerFixture::formRequest(
                                                   "PUT", kLogin, loginForm("guessed", "secret1")))
                         .statusCode,
                     QStringLiteral("s110205"));
    }

    // A catalogue list a process keeps (and its kept tags) is built again once the catalogue
    // changed elsewhere, within the interval it asks the database at.
    void keptListsFollowOtherWriters()
    {
        const QByteArray list = "/api/v1/store/categories";
        const QByteArray tags = "/api/v1/store/tags/random?count=100";
        QVERIFY(m_first.addCategory(QStringLiteral("Before"), QStringLiteral("use"),
                                    QStringLiteral("#112233"), {}));
        QTRY_VERIFY_WITH_TIMEOUT(m_first.request("GET", list).body.contains("Before"),
                                 scaledDeadline(10000));
        QVERIFY(m_first.request("GET", list).body.contains("Before"));
        QVERIFY(m_second.addCategory(QStringLiteral("Added elsewhere"), QStringLiteral("use"),
                                     QStringLiteral("#445566"), {}));
        QTRY_VERIFY_WITH_TIMEOUT(m_first.request("GET", list).body.contains("Added elsewhere"),
                                 scaledDeadline(10000));

        // The random tags come from a kept list of the online packages' tags too.
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("tagged elsewhere");
        row.tags = QStringList { QStringLiteral("tag-from-elsewhere") };
        const qint64 id = m_second.addPackage(row, "tagged bytes");
        QVERIFY(id > 0);
        QTRY_VERIFY_WITH_TIMEOUT(m_first.request("GET", tags).body.contains("tag-from-elsewhere"),
                                 scaledDeadline(10000));
        QVERIFY(m_first.request("GET", tags).body.contains("tag-from-elsewhere"));
        QVERIFY(
            m_second.execute(QStringLiteral("UPDATE packages SET state = 0 WHERE id = ?"), { id }));
        QTRY_VERIFY_WITH_TIMEOUT(!m_first.request("GET", tags).body.contains("tag-from-elsewhere"),
                                 scaledDeadline(10000));
    }

    // On a connection kept open, asked every few milliseconds, the first process sends the
    // list from its kept bytes while it reads the database's change stamp again in the
    // background; a write of the other process still shows within the interval.
    void keptConnectionFollowsOtherWriters()
    {
        // The list on a kept connection, opened again after the request that the server
        // closes it with (a connection carries a bounded number of requests).
        int fd = -1;
        const auto keptList = [&] {
            if (fd < 0)
                fd = ZTestSockets::connectTo(m_first.port());
            QByteArray reply;
            if (fd >= 0 &&
                ZTestSockets::sendAll(
                    fd, "GET /api/v1/store/categories HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
                reply = ZTestSockets::readReply(fd, scaledDeadline(10000));
            if (reply.isEmpty() || reply.toLower().contains("\r\nconnection: close\r\n")) {
                ::close(fd);
                fd = -1;
            }
            return reply;
        };
        // Several intervals of requests, so the stamp is renewed in the background meanwhile.
        QElapsedTimer asking;
        asking.start();
        while (asking.elapsed() < 5 * kSharedChangeMs) {
            const QByteArray reply = keptList();
            QVERIFY2(reply.startsWith("HTTP/1.1 200"), reply.left(64).constData());
            QVERIFY(!reply.contains("Seen on a kept connection"));
        }
        QVERIFY(m_second.addCategory(QStringLiteral("Seen on a kept connection"),
                                     QStringLiteral("use"), QStringLiteral("#778899"), {}));
        QVERIFY(QTest::qWaitFor([&] { return keptList().contains("Seen on a kept connection"); },
                                scaledDeadline(10000)));
        if (fd >= 0)
            ::close(fd);
    }

    // Registrations stream into the first process while it is killed: every one it
    // acknowledged is in the store, and the second process logs it in.
    void killedProcessKeepsAcknowledgedWrites()
    {
        constexpr int kThreads = 4;
        std::atomic<int> acknowledged { 0 };
        std::atomic<bool> stop { false };
        std::mutex mutex;
        QList<QByteArray> names;
        std::vector<std::thread> threads;
        const int target = m_first.port();
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; !stop && i < 100000; ++i) {
                    const QByteArray name =
                        "kept" + QByteArray::number(t) + "x" + QByteArray::number(i);
                    const auto reply = ZStoreServerFixture::send(
                        target,
                        ZStoreServerFixture::formRequest(
                            "POST", kRegister,
                            ZStoreServerFixture::registrationForm(name, name + "@example.org")),
                        10000);
                    if (reply.httpStatus == 0)
                        return;
                    if (reply.statusCode == kRegistered) {
                        std::lock_guard<std::mutex> lock(mutex);
                        names.append(name);
                        ++acknowledged;
                    }
                }
            });
        }
        const bool enough = QTest::qWaitFor([&] { return acknowledged >= 40; }, 60000);
        ::kill(pid_t(m_first.processId()), SIGKILL);
        stop = true;
        for (std::thread &thread : threads)
            thread.join();
        QVERIFY(enough);
        QTRY_VERIFY_WITH_TIMEOUT(!m_first.isRunning(), 10000);
        for (const QByteArray &name : qAsConst(names)) {
            QCOMPARE(m_second
                         .rows(QStringLiteral("SELECT id FROM accounts WHERE name = ?"),
                               { QString::fromLatin1(name) })
                         .size(),
                     1);
        }
        QCOMPARE(ZStoreServerFixture::send(m_second.port(),
                                           ZStoreServerFixture::formRequest(
                                               "PUT", kLogin, loginForm(names.last(), "secret1")))
                     .statusCode,
                 kLoggedIn);
    }
};

ZEKRA_TEST_MAIN(TestZStoreProcesses)
#include "tst_zstoreprocesses.moc"
