// Desktop start-up and shutdown of the core: what it creates, publishes and deletes.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/Globals.h"
#include "runtime/ZDeferredStartup.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZMath.h"
#include "runtime/ZToolTip.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"

#include "document/ZDocument.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZSymbolMergeTool.h"
#include "geo/GeoReader/GRExport.h"
#include "geo/ZMapEditor.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"
#include "resource/ZResource.h"
#include "view/ZPan.h"
#include "view/ZSelectOperator.h"
#include "view/ZSelector.h"
#include "view/ZSmartMattingPixel.h"
#include "view/ZSmartShapeCreator.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

// Starts the core once in desktop mode, then checks what start-up left behind and, at the end,
// what shutdown takes away. Qt Test runs the private slots in the order of their declaration, and
// they share the one core held in m_core, so the shutdown test has to stay last: after it the
// globals are cleared and the accessors have nothing to return. The callback set before start()
// only records what it sees, and a later slot compares those records. A slot ending in _data
// supplies the rows for the slot whose name it extends.
class TestZekraStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void singletonsReachableFromQml_data();
    void singletonsReachableFromQml();
    void contextProperties();
    void creationOrderAndParents();
    void resourceFoldersFromEnvironment();
    void operatorModesSetOnEveryCall();
    void typesRegisteredBeforeTheLibraryLoads();
    void secondInitializeRefused();
    void historyUndoLimitOnDesktop();
    void deferredWorkWaitsForRelease();
    void moduleTypesCreatable_data();
    void moduleTypesCreatable();
    void shutdownOrderAndGlobalsCleared();

private:
    ZekraCoreFixture m_core;
    // What the start-up's types-registered call saw.
    int m_typesRegisteredCalls = 0;
    QString m_compileErrors;
    // Starts as true, so a callback that never ran cannot pass for one that ran before the library
    // was loaded.
    bool m_libraryLoadedAtCall = true;
};

void TestZekraStartup::initTestCase()
{
    // Must be set before start(), which runs it. It stores its findings in members instead of
    // checking them here, because a failing QVERIFY inside the lambda would only leave the lambda.
    m_core.setTypesRegistered([this] {
        ++m_typesRegisteredCalls;
        // An empty dynamic resource path is taken as "not loaded yet"; once start-up is over the
        // same call has to return a path.
        m_libraryLoadedAtCall = !resource().getDynamicResourcePath().isEmpty();
        // The program's windows compile from here on: the module's types and singletons and
        // the core's context properties resolve.
        QQmlComponent component(m_core.engine());
        // The component is compiled but never created, so the text only has to resolve its imports
        // and types. An empty error string afterwards means that it did.
        component.setData("import QtQuick 2.5\nimport Zekra 1.0\n"
                          "Item { property var s: [Zekra, Document, Resource, Explorer, uiStyle]\n"
                          "       ZHttpRequest {} }\n",
                          QUrl());
        m_compileErrors = component.errorString();
    });
    QVERIFY(m_core.start());
}

void TestZekraStartup::singletonsReachableFromQml_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // The second name is the exact class expected behind the QML name. FormatBrush and
    // SymbolOutline share a class, so these rows cannot tell them apart;
    // operatorModesSetOnEveryCall() checks that they are two objects.
    const QList<QPair<const char *, const char *>> rows = {
        { "Zekra", "ZEngine" },
        { "Resource", "ZResource" },
        { "Explorer", "ZExplorer" },
        { "Selector", "ZSelector" },
        { "Pan", "ZPan" },
        { "SmartShapeCreator", "ZSmartShapeCreator" },
        { "SmartMattingPixel", "ZSmartMattingPixel" },
        { "FormatBrush", "ZSelectOperator" },
        { "SymbolOutline", "ZSelectOperator" },
        { "SymbolMerge", "ZSymbolMergeTool" },
        { "Document", "ZDocument" },
        { "Designer", "ZDesigner" },
        { "History", "ZHistory" },
        { "Clipboard", "ZClipboard" },
        { "ToolTip", "ZToolTip" },
        { "MapEditor", "ZMapEditor" },
        { "Logger", "ZLogger" },
        { "TmServer", "ZTmServer" },
        { "GeoUtil", "ZGeoUtil" },
        { "Store", "ZStore" },
        { "User", "ZUser" },
        { "Downloader", "ZPackagesDownloader" },
        { "UserOperation", "ZUserOperation" },
        { "NetHelper", "ZNetHelper" },
        { "Publisher", "ZPackagePublisher" },
    };
    for (const auto &row : rows)
        QTest::newRow(row.first) << QString::fromLatin1(row.first)
                                 << QString::fromLatin1(row.second);
}

void TestZekraStartup::singletonsReachableFromQml()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    // The name is placed in a binding, so QML itself has to resolve it. For the first row the text
    // ends in "target: Zekra }"; a name that gives no object leaves the property null and fails
    // the check below.
    const QByteArray source =
        "import QtQuick 2.5\nimport Zekra 1.0\nQtObject { property QtObject target: " +
        name.toUtf8() + " }";
    QScopedPointer<QObject> object(m_core.createQml(source));
    QVERIFY(object);
    QObject *target = object->property("target").value<QObject *>();
    QVERIFY(target);
    // Compares the name in the object's own meta-object, which is stricter than a cast: a subclass
    // with its own Q_OBJECT would be refused.
    QCOMPARE(QString::fromLatin1(target->metaObject()->className()), className);
    // C++ owns everything it hands to QML.
    QCOMPARE(QQmlEngine::objectOwnership(target), QQmlEngine::CppOwnership);
}

void TestZekraStartup::contextProperties()
{
    QQmlContext *context = m_core.engine()->rootContext();
    // Pointers are compared, so the property has to be the very object behind the global, not an
    // equal one. The cast gives both sides the type QCOMPARE needs.
    QCOMPARE(context->contextProperty("uiStyle").value<QObject *>(),
             static_cast<QObject *>(g_uiStyle));
    QCOMPARE(context->contextProperty("zMath").value<QObject *>(),
             static_cast<QObject *>(&zMath()));
    QScopedPointer<QObject> object(m_core.createQml(
        "import QtQuick 2.5\nQtObject { property int size: uiStyle.basicFontSize }"));
    QVERIFY(object);
    QCOMPARE(object->property("size").toInt(), 14);
}

void TestZekraStartup::creationOrderAndParents()
{
    QVERIFY(zekraValid());
    QStringList children;
    // children() lists objects in the order they were attached to their parent, so comparing the
    // list checks the creation order along with the set of classes.
    for (QObject *child : zekra().children()) {
        // Tools made without parent belong to the engine object too; they are not singletons.
        if (!qobject_cast<ZTool *>(child))
            children << QString::fromLatin1(child->metaObject()->className());
    }
    const QStringList expected = { "ZUIStyle", "ZResource", "ZDocument", "ZDesigner",
                                   "ZHistory", "ZToolTip",  "ZTmServer", "ZClipboard" };
    QCOMPARE(children, expected);
    // The logger hangs on the application object instead of the engine object, which is why it is
    // still there after shutdown.
    QCOMPARE(logger().parent(), QCoreApplication::instance());
    QVERIFY(qobject_cast<ZSelector *>(&selector()));
    QCOMPARE(selector().parent(), &zekra());
    QCOMPARE(zekra().qmlEngine(), m_core.engine());
    QVERIFY(zekra().enableDesign());
    QVERIFY(!zekra().isMobile());
    QCOMPARE(document().recentDocumentSize(), 20);
    // Import paths are compared as text, so the folder is cleaned first; a trailing slash alone
    // would make the search miss.
    QVERIFY(m_core.engine()->importPathList().contains(QDir::cleanPath(m_core.templateFolder())));
}

void TestZekraStartup::resourceFoldersFromEnvironment()
{
    QVERIFY(resource().isInitialized());
    QCOMPARE(resource().templatePath(), m_core.templateFolder());
    QCOMPARE(resource().resourcePath(), m_core.resourceFolder());
    QVERIFY(zekra().tempPath().endsWith(QLatin1String("/TempPath/")));
    QVERIFY(zekraIsPrivateFolder(zekra().tempPath()));
}

void TestZekraStartup::operatorModesSetOnEveryCall()
{
    // The wrong mode is set on purpose. The next call of the accessor has to put the right one
    // back: 1 is written, formatBrush() is called again, and 0 is read. The other operator goes
    // from 0 to 1 in the same way.
    formatBrush().setMode(1);
    QCOMPARE(formatBrush().mode(), 0);
    symbol2Shape().setMode(0);
    QCOMPARE(symbol2Shape().mode(), 1);
    QVERIFY(&formatBrush() != &symbol2Shape());
}

void TestZekraStartup::typesRegisteredBeforeTheLibraryLoads()
{
    // Exactly one call is expected. With none the compile errors would also be empty, so this line
    // gives the next one its meaning.
    QCOMPARE(m_typesRegisteredCalls, 1);
    QCOMPARE(m_compileErrors, QString());
    QVERIFY(!m_libraryLoadedAtCall);
    QVERIFY(!resource().getDynamicResourcePath().isEmpty());
}

void TestZekraStartup::secondInitializeRefused()
{
    ZEngine *before = &zekra();
    QQmlEngine other;
    // A different QML engine is offered, and the call still has to fail. The pointer check then
    // shows that a refusal leaves the running core in place instead of tearing it down.
    QVERIFY(!zekraInitialize(&other, QUrl(), true, false));
    QCOMPARE(&zekra(), before);
}

void TestZekraStartup::historyUndoLimitOnDesktop()
{
    QCOMPARE(history().undoStack()->undoLimit(), 100);
}

// Work that waits for the first frame runs at once unless the program holds it; held, it runs
// on release in the order it came (work handed in meanwhile runs at once), and a cancel drops
// it.
void TestZekraStartup::deferredWorkWaitsForRelease()
{
    QStringList ran;
    ZDeferredStartup::runAfterFirstFrame([&] { ran << "unheld"; });
    QCOMPARE(ran, QStringList { "unheld" });

    ZDeferredStartup::hold();
    QVERIFY(ZDeferredStartup::isHeld());
    // The outer work hands in more work while release() is running it. By then the hold no longer
    // delays anything, so "inner" runs inside "first" and lands before "second", although "second"
    // was queued earlier.
    ZDeferredStartup::runAfterFirstFrame([&] {
        ran << "first";
        ZDeferredStartup::runAfterFirstFrame([&] { ran << "inner"; });
    });
    ZDeferredStartup::runAfterFirstFrame([&] { ran << "second"; });
    QCOMPARE(ran, QStringList { "unheld" });
    ZDeferredStartup::release();
    QVERIFY(!ZDeferredStartup::isHeld());
    QCOMPARE(ran, (QStringList { "unheld", "first", "inner", "second" }));

    ran.clear();
    ZDeferredStartup::hold();
    ZDeferredStartup::runAfterFirstFrame([&] { ran << "dropped"; });
    // The cancel empties the queue, so the release that follows has nothing left to run.
    ZDeferredStartup::cancel();
    ZDeferredStartup::release();
    QVERIFY(ran.isEmpty());
}

void TestZekraStartup::moduleTypesCreatable_data()
{
    QTest::addColumn<QString>("type");
    for (const char *type : { "ZMilitaryGeometry", "ZMilitaryCreator", "ZPackage", "ZUserRecord",
                              "ZHttpRequest", "ZTmTerminal", "ZCreatorOption", "ZGeometry" })
        QTest::newRow(type) << QString::fromLatin1(type);
}

void TestZekraStartup::moduleTypesCreatable()
{
    QFETCH(QString, type);
    QScopedPointer<QObject> object(m_core.createQml("import Zekra 1.0\n" + type.toUtf8() + " {}"));
    QVERIFY(object);
    // inherits() also accepts a subclass, so QML may create a type derived from the one named in
    // the row.
    QVERIFY(object->inherits(type.toLatin1()));
}

void TestZekraStartup::shutdownOrderAndGlobalsCleared()
{
    QStringList order;
    // The pointers are read while the core is still running, because stop() clears the globals.
    // The names are the labels that end up in the recorded order.
    const QList<QPair<QObject *, const char *>> watched = {
        { g_mapEditor, "mapEditor" },
        { g_selector, "selector" },
        { g_pan, "pan" },
        { g_smartShapeCreator, "smartShape" },
        { g_smartMattingPixel, "smartMatting" },
        { g_formatBrush, "formatBrush" },
        { g_symbol2Shape, "symbolOutline" },
        { g_symbolMergeTool, "mergeTool" },
        { g_history, "history" },
        { g_designer, "designer" },
        { g_document, "document" },
        { g_resource, "resource" },
        { g_clipboard, "clipboard" },
        { g_uiStyle, "uiStyle" },
        { g_engine, "engine" },
    };
    for (const auto &entry : watched) {
        QVERIFY2(entry.first, entry.second);
        // The label is copied into the lambda because destroyed() is sent from the QObject
        // destructor, when the object can no longer report its real class.
        const QString name = QString::fromLatin1(entry.second);
        connect(entry.first, &QObject::destroyed, this, [&order, name] { order << name; });
    }
    // These two are checked only for being gone, not for their place in the order. A QPointer
    // turns null when its object is deleted, so it shows the deletion itself and not merely a
    // cleared global.
    QPointer<ZToolTip> tooltip = g_tooltip.data();
    QPointer<ZTmServer> server = g_mobileServer.data();

    m_core.stop();

    // The engine object comes last because it is the parent of others in the list. The style
    // object, its first child, goes just before it, and the tools go before the document and the
    // resources.
    QCOMPARE(order,
             QStringList({ "mapEditor", "selector", "pan", "smartShape", "smartMatting",
                           "formatBrush", "symbolOutline", "mergeTool", "history", "designer",
                           "document", "resource", "clipboard", "uiStyle", "engine" }));
    QVERIFY(!zekraValid());
    QVERIFY(!tooltip && !server);
    QVERIFY(!g_engine && !g_uiStyle && !g_resource && !g_document && !g_designer && !g_history);
    QVERIFY(!g_tooltip && !g_mobileServer && !g_mobileClient && !g_clipboard && !g_selector);
    QVERIFY(!g_pan && !g_smartShapeCreator && !g_smartMattingPixel && !g_formatBrush);
    QVERIFY(!g_symbol2Shape && !g_symbolMergeTool && !g_mapEditor && !g_splashScreen);
    // The logger lives on with the application object.
    QVERIFY(g_logger);
    // Stopping the geodata module again is harmless.
    geoReaderUninitialize();
}

ZEKRA_TEST_MAIN(TestZekraStartup)
#include "tst_zekrastartup.moc"
