// Start-up in mobile mode: the touch selector, the link client and the mobile utilities.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZMobileUtil.h"
#include "runtime/ZekraCore.h"

#include "document/ZDocument.h"
#include "editing/ZHistory.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"
#include "view/ZMobileSelector.h"
#include "view/ZSelector.h"

// Starts the core once in mobile mode and checks the objects that differ from the desktop, first
// through the C++ accessors and then through QML. The slots share the core in m_core and run in
// declaration order, so the one that stops it has to stay last.
class TestZekraStartupMobile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_core.start(true)); }

    void mobileObjects()
    {
        QVERIFY(zekra().isMobile());
        QVERIFY(qobject_cast<ZMobileSelector *>(&selector()));
        // The touch selector must not derive from the desktop one, so code that casts to ZSelector
        // gets null in this mode.
        QVERIFY(!qobject_cast<ZSelector *>(&selector()));
        QCOMPARE(document().recentDocumentSize(), 0);
        QCOMPARE(history().undoStack()->undoLimit(), 100);
        // The two ends of the link exclude each other here: the client exists and the server does
        // not.
        QVERIFY(g_mobileClient && !g_mobileServer);
        QCOMPARE(mobileUtil().parent(), &zekra());
    }

    void mobileSingletons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::newRow("TmClient") << "TmClient"
                                  << "ZTmClient";
        QTest::newRow("MobileUtil") << "MobileUtil"
                                    << "ZMobileUtil";
        // The QML name Selector is the same as on the desktop; only the class behind it changes
        // with the mode.
        QTest::newRow("Selector") << "Selector"
                                  << "ZMobileSelector";
    }

    void mobileSingletons()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QScopedPointer<QObject> object(m_core.createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nQtObject { property QtObject target: " +
            name.toUtf8() + " }"));
        QVERIFY(object);
        QObject *target = object->property("target").value<QObject *>();
        QVERIFY(target);
        QCOMPARE(QString::fromLatin1(target->metaObject()->className()), className);
    }

    void shutdownClearsMobileGlobals()
    {
        // Taken before the stop, since the globals are cleared by it; the guarded pointers then
        // prove that the objects were really deleted.
        QPointer<ZTmClient> client = g_mobileClient.data();
        QPointer<ZMobileUtil> util = g_mobileUtil;
        m_core.stop();
        QVERIFY(!client && !util);
        QVERIFY(!g_mobileClient && !g_mobileUtil && !zekraValid());
    }

private:
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZekraStartupMobile)
#include "tst_zekrastartupmobile.moc"
