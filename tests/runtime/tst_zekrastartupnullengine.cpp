// Start-up without a QML engine stops early and keeps what it made.
#include "ZekraTestMain.h"

#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include "document/ZDocument.h"
#include "mobile/ZTmServer.h"

class TestZekraStartupNullEngine : public QObject
{
    Q_OBJECT

private slots:
    void nullEngineReturnsFalseAndKeepsObjects()
    {
        QVERIFY(!zekraInitialize(nullptr, QUrl(), true, false));
        QVERIFY(zekraValid());
        // The engine, the document and the logger stay usable.
        QVERIFY(!zekra().qmlEngine());
        QVERIFY(!zekra().contextProperty(QStringLiteral("zMainWindow")).isValid());
        QVERIFY(document().url().isEmpty());
        QSignalSpy info(&logger(), &ZLogger::infoChanged);
        logger().showInfo(QStringLiteral("ready"));
        QCOMPARE(info.count(), 1);
        QVERIFY(g_mobileServer);
        // Nothing after the engine check ran.
        QVERIFY(!g_clipboard && !g_selector && !g_pan && !g_mapEditor);
    }

    void secondStartRefusedWhileObjectsLive()
    {
        ZEngine *engine = g_engine;
        QVERIFY(!zekraInitialize(nullptr, QUrl(), true, false));
        QCOMPARE(g_engine, engine);
    }
};

ZEKRA_TEST_MAIN(TestZekraStartupNullEngine)
#include "tst_zekrastartupnullengine.moc"
