// The store server's address: where it is configured, which addresses are used (plain http
// only to this computer), host look-ups through a fake resolver that never blocks the caller
// and runs at most once in 120 s, and the machine id kept across runs.
#include "Store/ZNetHelper.h"

#include "ZekraTestMain.h"

#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

namespace {
// Answers look-ups from a table, later from the event loop, and counts them; a host that is
// not in the table gets no address.
struct FakeResolver
{
    QHash<QString, QStringList> addresses;
    QStringList asked;

    ZHostLookup lookup()
    {
        return [this](const QString &host, QObject *context,
                      std::function<void(const QStringList &)> done) {
            asked.append(host);
            const QStringList found = addresses.value(host);
            QTimer::singleShot(0, context, [done, found] { done(found); });
        };
    }
};

QSettings settings()
{
    return QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"));
}

QStringList probeIds(const QString &home, bool blockSettings)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    probe.setProcessEnvironment(environment);
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zekra_store_probe"),
                blockSettings ? QStringList { QStringLiteral("--block-settings") } : QStringList());
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {};
    QStringList ids;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QLatin1String("id=")))
            ids.append(line.mid(3));
    }
    return ids;
}
} // namespace

class TestZNetHelper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        zekra_test::setHostLookup({});
        qunsetenv("ZEKRA_STORE_URL");
        QSettings stored = settings();
        stored.remove(QStringLiteral("store/url"));
    }

    void address_data()
    {
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QStringList>("lookups");
        const QStringList none;
        QTest::newRow("environment over setting") << "http://127.0.0.1:5001"
                                                  << "http://127.0.0.1:5002"
                                                  << "http://127.0.0.1:5001" << none;
        QTest::newRow("setting over default")
            << ""
            << "http://localhost:5002"
            << "http://localhost:5002" << QStringList { "localhost" };
        QTest::newRow("default") << ""
                                 << ""
                                 << "http://127.0.0.1:51018" << none;
        QTest::newRow("127.0.0.0/8") << "http://127.1.2.3:5003"
                                     << ""
                                     << "http://127.1.2.3:5003" << none;
        QTest::newRow("IPv6 loopback") << "http://[::1]:5004"
                                       << ""
                                       << "http://[::1]:5004" << none;
        QTest::newRow("http to another host") << "http://example.org"
                                              << ""
                                              << "" << none;
        QTest::newRow("http to a private address") << "http://192.168.1.5:51018"
                                                   << ""
                                                   << "" << none;
        QTest::newRow("a name that starts like localhost") << "http://localhost.example.org:5001"
                                                           << ""
                                                           << "" << none;
        QTest::newRow("another scheme") << "ftp://127.0.0.1:5001"
                                        << ""
                                        << "" << none;
        QTest::newRow("a path after the origin") << "http://127.0.0.1:5001/api/v1"
                                                 << ""
                                                 << "" << none;
        QTest::newRow("https address") << "https://203.0.113.7:8443"
                                       << ""
                                       << "https://203.0.113.7:8443" << none;
        QTest::newRow("https name found")
            << "https://store.example.org"
            << ""
            << "https://store.example.org" << QStringList { "store.example.org" };
        QTest::newRow("https name not found") << "https://nowhere.example.org"
                                              << ""
                                              << "" << QStringList { "nowhere.example.org" };
    }

    // The origin keeps the host as configured (a certificate is checked against the name);
    // a host by name counts only once a look-up found it, and one that is not found is
    // looked up once however often the address is asked for within 120 s.
    void address()
    {
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(QString, origin);
        QFETCH(QStringList, lookups);
        FakeResolver resolver;
        resolver.addresses.insert(QStringLiteral("store.example.org"), { "203.0.113.9" });
        resolver.addresses.insert(QStringLiteral("localhost"), { "127.0.0.1" });
        zekra_test::setHostLookup(resolver.lookup());
        if (!environment.isEmpty())
            qputenv("ZEKRA_STORE_URL", environment.toUtf8());
        if (!setting.isEmpty()) {
            QSettings stored = settings();
            stored.setValue(QStringLiteral("store/url"), setting);
        }
        if (origin.isEmpty() && lookups.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("store server address refused"));
        ZNetHelper helper;
        QStringList answers;
        for (int i = 0; i < 3; ++i) {
            answers.append(helper.packageServiceHost());
            // The fake look-up answers with a call queued on the event loop.
            QCoreApplication::processEvents();
        }
        QCOMPARE(answers.last(), origin);
        // Without a look-up the answer is there at once; with one, never before it answered.
        QCOMPARE(answers.first(), lookups.isEmpty() ? origin : QString());
        QCOMPARE(resolver.asked, lookups);
    }

    // Start-up does not wait for a look-up that has not answered; the address counts from
    // its answer on.
    void startDoesNotWaitForLookUp()
    {
        QList<std::function<void(const QStringList &)>> pending;
        zekra_test::setHostLookup(
            [&](const QString &, QObject *, std::function<void(const QStringList &)> done) {
                pending.append(done);
            });
        qputenv("ZEKRA_STORE_URL", "https://store.example.org:8443");
        ZNetHelper helper;
        QVERIFY(helper.initialize());
        QCOMPARE(pending.size(), 1);
        QCOMPARE(helper.packageServiceHost(), QString());
        QCOMPARE(pending.size(), 1);
        pending.first()({ QStringLiteral("203.0.113.9") });
        QCOMPARE(helper.packageServiceHost(), QStringLiteral("https://store.example.org:8443"));
        QCOMPARE(helper.hardType(), 0);
        QVERIFY(!helper.hardId().isEmpty());
    }

    // A request made while the look-up runs waits for its answer, at most for the transfer
    // timeout; one made without a look-up running, or for a gone context, does not wait.
    void waitsForTheLookUp()
    {
        QList<std::function<void(const QStringList &)>> pending;
        zekra_test::setHostLookup(
            [&](const QString &, QObject *, std::function<void(const QStringList &)> done) {
                pending.append(done);
            });
        qputenv("ZEKRA_STORE_URL", "https://store.example.org:8443");
        ZNetHelper helper;
        int calls = 0;
        helper.whenAddressKnown(&helper, [&] { ++calls; });
        QCOMPARE(calls, 1);
        QVERIFY(helper.initialize());
        QVERIFY(helper.lookupRunning());
        QStringList hosts;
        auto context = std::make_unique<QObject>();
        helper.whenAddressKnown(context.get(), [&] { ++calls; });
        context.reset();
        helper.whenAddressKnown(&helper, [&] { hosts.append(helper.packageServiceHost()); });
        QCOMPARE(calls, 1);
        QVERIFY(hosts.isEmpty());
        pending.first()({ QStringLiteral("203.0.113.9") });
        QCOMPARE(hosts, QStringList { QStringLiteral("https://store.example.org:8443") });
        QCOMPARE(calls, 1);
        QVERIFY(!helper.lookupRunning());

        // A look-up that never answers holds a request for the transfer timeout only.
        zekra_test::setStoreTransferTimeout(200);
        qputenv("ZEKRA_STORE_URL", "https://other.example.org:8443");
        QCOMPARE(helper.packageServiceHost(), QString());
        QVERIFY(helper.lookupRunning());
        bool released = false;
        helper.whenAddressKnown(&helper, [&] { released = true; });
        QTest::ignoreMessage(QtDebugMsg, "server look-up did not answer in time");
        QTRY_VERIFY(released);
        zekra_test::setStoreTransferTimeout(0);
        QCOMPARE(helper.packageServiceHost(), QString());
    }

    // The periodic check forgets an address that no longer resolves; the next request for
    // it waits out the 120 s since the last look-up.
    void checkForgetsLostAddress()
    {
        FakeResolver resolver;
        resolver.addresses.insert(QStringLiteral("store.example.org"), { "203.0.113.9" });
        zekra_test::setHostLookup(resolver.lookup());
        qputenv("ZEKRA_STORE_URL", "https://store.example.org");
        ZNetHelper helper;
        helper.packageServiceHost();
        QTRY_COMPARE(helper.packageServiceHost(), QStringLiteral("https://store.example.org"));
        helper.checkServer();
        QCoreApplication::processEvents();
        // Still found: the address stays.
        QCOMPARE(helper.packageServiceHost(), QStringLiteral("https://store.example.org"));
        resolver.addresses.clear();
        helper.checkServer();
        QTRY_COMPARE(helper.packageServiceHost(), QString());
        QCOMPARE(resolver.asked.size(), 3);
    }

    // The machine id is one braced UUID, the same in every run; with settings that cannot be
    // written, a run still has one.
    void machineId()
    {
        const QRegularExpression braced(
            QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
        QTemporaryDir home;
        const QStringList first = probeIds(home.path(), false);
        const QStringList second = probeIds(home.path(), false);
        QCOMPARE(first.size(), 2);
        QVERIFY2(braced.match(first.first()).hasMatch(), qPrintable(first.first()));
        QCOMPARE(first.last(), first.first());
        QCOMPARE(second, first);

        QTemporaryDir blockedHome;
        const QStringList blocked = probeIds(blockedHome.path(), true);
        QCOMPARE(blocked.size(), 2);
        QVERIFY2(braced.match(blocked.first()).hasMatch(), qPrintable(blocked.first()));
        QCOMPARE(blocked.last(), blocked.first());
    }

    // Values are encoded whole, so no "&", "=" or "/" of a value splits a field or a path.
    void encoding()
    {
        QCOMPARE(ZNetHelper::formText({ { "nep", "a&b=c d" }, { "名", "/%+" } }),
                 QStringLiteral("nep=a%26b%3Dc%20d&%E5%90%8D=%2F%25%2B"));
    }
};

ZEKRA_TEST_MAIN(TestZNetHelper)
#include "tst_znethelper.moc"
