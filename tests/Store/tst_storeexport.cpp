// The store module's start and end: its six objects reached from QML and through their
// accessors, its four creatable types, a start that does not wait for the server's look-up,
// and objects that live until their QML engine is destroyed (also with a request running and
// requests waiting).
#include "Store/StoreExport.h"

#include "ZCannedReplyServer.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "Store/ZHttpRequest.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackagePublisher.h"
#include "Store/ZPackagesDownloader.h"
#include "Store/ZStore.h"
#include "Store/ZUser.h"

#include <QPointer>
#include <QQmlEngine>
#include <QScopedPointer>

#include <functional>

class TestStoreExport : public QObject
{
    Q_OBJECT

private slots:
    // Runs first in its own process: nothing of the module exists before the start.
    void initTestCase()
    {
        QCOMPARE(userOperationPtr(), nullptr);
        QCOMPARE(userPtr(), nullptr);
        // The server is named by a host whose look-up never answers during the start.
        zekra_test::setHostLookup(
            [this](const QString &host, QObject *, std::function<void(const QStringList &)> done) {
                m_lookups.append(host);
                m_pending = done;
            });
        qputenv("ZEKRA_STORE_URL", "https://store.example.org");
        QVERIFY(m_core.start());
        QVERIFY(m_peer.start());
    }
    void cleanupTestCase()
    {
        m_core.stop();
        zekra_test::setHostLookup({});
    }

    void startDoesNotWaitForLookUp()
    {
        QCOMPARE(m_lookups, QStringList { QStringLiteral("store.example.org") });
        QVERIFY(m_pending);
        QCOMPARE(netHelper().packageServiceHost(), QString());
        m_pending({ QStringLiteral("203.0.113.9") });
        QCOMPARE(netHelper().packageServiceHost(), QStringLiteral("https://store.example.org"));
        QCOMPARE(m_lookups.size(), 1);
    }

    // QML reaches the six objects that the accessors return, and creates the four types; the
    // publisher it creates is not the module's publisher.
    void qmlModule()
    {
        QScopedPointer<QObject> probe(m_core.createQml(R"(
            import QtQuick 2.5
            import Zekra 1.0
            QtObject {
                property var singletons: [Store, User, Downloader, UserOperation, NetHelper,
                                          Publisher]
                property ZUserRecord record: ZUserRecord {}
                property ZPackage storePackage: ZPackage {}
                property ZPackagePublisher publisher: ZPackagePublisher {}
                property ZHttpRequest request: ZHttpRequest {}
                property bool publisherIsSingleton: publisher === Publisher
            })"));
        QVERIFY(probe);
        const QVariantList singletons = probe->property("singletons").toList();
        const QList<QObject *> expected = { &store(),         &user(),      &downloader(),
                                            &userOperation(), &netHelper(), &publisher() };
        QCOMPARE(singletons.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(singletons.at(i).value<QObject *>(), expected.at(i));
        QCOMPARE(userPtr(), &user());
        for (const char *name : { "record", "storePackage", "publisher", "request" })
            QVERIFY2(probe->property(name).value<QObject *>(), name);
        QVERIFY(probe->property("publisher").value<QObject *>() != &publisher());
        QVERIFY(!probe->property("publisherIsSingleton").toBool());
    }

    // storeUninitialize leaves the six alive; destroying the engine deletes them, also while
    // a request object of a page has a reply running and requests waiting.
    void lifetime()
    {
        const QList<QPointer<QObject>> objects = { &store(),     &user(),          &downloader(),
                                                   &publisher(), &userOperation(), &netHelper() };
        m_peer.silent = true;
        QObject *page = m_core.createQml(R"(
            import QtQuick 2.5
            import Zekra 1.0
            ZHttpRequest {})");
        QVERIFY(page);
        page->setParent(m_core.engine());
        auto *request = qobject_cast<ZHttpRequest *>(page);
        request->request(m_peer.url(), QStringLiteral("/a"), RT_GET, QString());
        request->request(m_peer.url(), QStringLiteral("/b"), RT_POST, QStringLiteral("x=1"));
        request->putData(m_peer.url(), QStringLiteral("/c"), QStringLiteral("{}"),
                         QStringLiteral("report"));
        QCOMPARE(request->waitingCount(), 2);
        QTRY_COMPARE(m_peer.requests.size(), 1);

        storeUninitialize();
        for (const QPointer<QObject> &object : objects)
            QVERIFY(object);
        m_core.stop();
        for (const QPointer<QObject> &object : objects)
            QVERIFY(!object);
        QCOMPARE(userOperationPtr(), nullptr);
        QCOMPARE(userPtr(), nullptr);
    }

private:
    ZekraCoreFixture m_core;
    ZCannedReplyServer m_peer;
    QStringList m_lookups;
    std::function<void(const QStringList &)> m_pending;
};

ZEKRA_TEST_MAIN(TestStoreExport)
#include "tst_storeexport.moc"
