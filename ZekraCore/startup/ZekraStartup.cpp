// Start-up and shutdown of the core: zekraInitialize creates the process-wide objects and runs
// the named start-up steps in their fixed order, registering the QML module "Zekra" between
// them; a failing step tears down everything made so far. zekraUninitialize ends the workers
// and destroys the objects in reverse. Also defines the process-wide pointers, the test hook
// that makes a named step fail, the accessors of the process-wide objects and the start-up
// work held until the first frame (ZDeferredStartup).
#include "runtime/ZekraCore.h"

#include "runtime/ZDeferredStartup.h"
#include "startup/QmlRegistration.h"
#include "startup/ZCoreClipboardState.h"
#include "startup/ZCoreDocumentHost.h"
#include "startup/ZCoreEditHistory.h"
#include "startup/ZCoreGrabHost.h"
#include "startup/ZCorePageRulers.h"
#include "startup/ZCorePageViewHost.h"
#include "startup/ZCorePendingRasters.h"
#include "startup/ZCorePopupHost.h"
#include "startup/ZCoreToolEditing.h"
#include "startup/ZCoreUsageReport.h"
#include "startup/ZekraStartupStep.h"

#include "runtime/Globals.h"
#include "runtime/ZControlPointValue.h"
#include "runtime/ZDocumentOverviewProvider.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZMath.h"
#include "runtime/ZMobileUtil.h"
#include "runtime/ZSplashScreen.h"
#include "runtime/ZThread.h"
#include "runtime/ZToolTip.h"
#include "runtime/ZUIStyle.h"

#include "MilitaryMark/ZMilitaryExport.h"
#include "Store/StoreExport.h"
#include "canvas/ZCanvasHistoryOps.h"
#include "canvas/ZCanvasPaintingTools.h"
#include "canvas/ZCanvasVisualMaker.h"
#include "canvas/ZHistogramImageProvider.h"
#include "document/ZDocument.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZExportRequest.h"
#include "editing/ZHistory.h"
#include "editing/ZShellCommandQueue.h"
#include "editing/ZSymbolMergeTool.h"
#include "geo/GeoReader/GRExport.h"
#include "geo/GeoReader/ZGeodataImport.h"
#include "geo/MapStage/ZMapGridOperations.h"
#include "geo/MapStage/ZMapPictureExport.h"
#include "geo/ZMapEditor.h"
#include "mobile/ZMattingPictureAnalysis.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmServer.h"
#include "resource/ZResource.h"
#include "view/ZExplorer.h"
#include "view/ZMobileSelector.h"
#include "view/ZPan.h"
#include "view/ZSelectOperator.h"
#include "view/ZSelector.h"
#include "view/ZSmartMattingPixel.h"
#include "view/ZSmartShapeCreator.h"
#include "visuals/ZCurveMorphEffect/ZCurveMorphEffectImageProvider.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaEnum>
#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantAnimation>

#include <utility>
#include <vector>

// Doubles as the mark that the core is started: it is set first and deleted last, zekraInitialize
// refuses to run while it is set, and zekraUninitialize does nothing while it is null.
ZEngine *g_engine = nullptr;
ZUIStyle *g_uiStyle = nullptr;
ZResource *g_resource = nullptr;
ZDocument *g_document = nullptr;
ZDesigner *g_designer = nullptr;
ZHistory *g_history = nullptr;
QPointer<ZToolTip> g_tooltip;
// Belongs to the application object, not to the engine, and so survives zekraUninitialize.
ZLogger *g_logger = nullptr;
QPointer<ZTmServer> g_mobileServer;
QPointer<ZTmClient> g_mobileClient;
ZClipboard *g_clipboard = nullptr;
ZMobileUtil *g_mobileUtil = nullptr;
// Held as the base type because start-up puts either a ZMobileSelector or a ZSelector here.
ZTool *g_selector = nullptr;
ZPan *g_pan = nullptr;
ZSmartShapeCreator *g_smartShapeCreator = nullptr;
ZSmartMattingPixel *g_smartMattingPixel = nullptr;
ZSelectOperator *g_formatBrush = nullptr;
ZSelectOperator *g_symbol2Shape = nullptr;
ZSymbolMergeTool *g_symbolMergeTool = nullptr;
ZMapEditor *g_mapEditor = nullptr;
ZSplashScreen *g_splashScreen = nullptr;

using zekra_test::StartupStep;

namespace {
// Stays in force until it is set again; neither start-up nor shutdown returns it to None, so a
// test has to do that before it expects a start-up to succeed.
StartupStep s_failingStep = StartupStep::None;
bool s_storeStarted = false;
bool s_geoStarted = false;
// The QML engine that start-up put its context properties into.
QPointer<QQmlEngine> s_qmlEngine;

// The existence checks stay active in release builds.
template <typename T> T &checked(T *object, const char *assertion)
{
    // qFatal ends the program, so the dereference below is never reached with null.
    if (!object)
        qFatal("%s", assertion);
    return *object;
}

bool stepSucceeds(StartupStep step, bool result)
{
    // The step's real work is the argument and has already run when this is evaluated. A forced
    // failure therefore makes the teardown deal with a step that really started.
    return result && s_failingStep != step;
}

template <typename T> void deleteGlobal(T *&global)
{
    // Deleting null does nothing, so this also serves a start-up that stopped half-way. Resetting
    // the pointer lets the core be started again. The global still points to the object while its
    // destructor runs.
    delete global;
    global = nullptr;
}

// For objects that are children of the engine. Deleting them here, ahead of the engine, fixes
// their order of destruction. The null check is needed because setParent() is called on the
// object, which may not have been created yet.
template <typename T> void detachAndDelete(T *&global)
{
    if (!global)
        return;
    global->setParent(nullptr);
    delete global;
    global = nullptr;
}

// Fails start-up at its failure path: everything made so far is torn down.
bool failStartup()
{
    zekraUninitialize();
    return false;
}
} // namespace

namespace zekra_test {
void setFailingStartupStep(StartupStep step)
{
    s_failingStep = step;
}

bool startupStepFromName(const QString &name, StartupStep *step)
{
    bool ok = false;
    // The name must match the enumerator exactly, including case: "Document" gives 2, "document"
    // fails. "None" counts as a valid name. On failure *step keeps its value.
    const int value = QMetaEnum::fromType<StartupStep>().keyToValue(name.toLatin1(), &ok);
    if (ok)
        *step = StartupStep(value);
    return ok;
}
} // namespace zekra_test

// Returns true only when the last step has succeeded. A false result because the core is already
// running leaves that running core untouched, whereas a failing step ends in failStartup().
bool zekraInitialize(QQmlEngine *engine, const QUrl &documentUrl, bool enableDesign, bool mobile,
                     const std::function<void()> &typesRegistered)
{
    // A second start-up would overwrite the live objects.
    if (g_engine)
        return false;

    // Registers the resources that hold the qrc:/imports folder used below. Qt needs this explicit
    // call when resources come from a static library, where the linker may otherwise drop them.
    Q_INIT_RESOURCE(core);

    g_engine = new ZEngine();
    g_uiStyle = new ZUIStyle(g_engine);
    g_resource = new ZResource(g_engine);
    ZTemplateSource::install(g_resource);
    ZFontFamilies::install(g_resource);
    // The hosts can be installed before the objects they serve exist. The grab host and the tools'
    // editing, for example, look up the document, designer or clipboard only when they are called.
    ZDocumentHost::install(&ZCoreDocumentHost::instance());
    ZPopupHost::install(&ZCorePopupHost::instance());
    ZGrabHost::install(&ZCoreGrabHost::instance());
    ZPageViewHost::install(&ZCorePageViewHost::instance());
    ZPageRulers::install(&ZCorePageRulers::instance());
    ZPendingRasters::install(&ZCorePendingRasters::instance());
    ZUsageReport::install(&ZCoreUsageReport::instance());
    ZClipboardState::install(&ZCoreClipboardState::instance());
    ZToolEditing::install(&ZCoreToolEditing::instance());
    ZPictureAnalysis::install(&ZMattingPictureAnalysis::instance());
    g_document = new ZDocument(g_engine);
    g_designer = new ZDesigner(g_engine);
    ZDesignSelection::install(g_designer);
    ZSymbolPictureExport::install(&ZMapPictureExport::instance());
    ZCanvasVisualFactory::install(&ZCanvasVisualMaker::instance());
    ZPaintingTools::install(&ZCanvasPaintingTools::instance());
    g_history = new ZHistory(g_engine);
    ZEditHistory::install(&ZCoreEditHistory::instance());
    // The history's operations that live in later rooms.
    g_history->setGeodataService(std::make_unique<ZGeodataImport>(*g_history));
    // Each service is constructed with the history it works on, so the history must be created
    // before them.
    g_history->setRasterService(std::make_unique<ZCanvasHistoryOps>(*g_history));
    g_history->setMapService(std::make_unique<ZMapGridOperations>(*g_history));
    // The shell's commands that wait for the save reminder; it dies with the designer.
    ZShellCommandQueue::install(new ZShellCommandQueue(g_designer, g_history, g_designer));
    ZExportRequest::install(new ZExportRequest(g_designer));
    g_tooltip = new ZToolTip(g_engine);

    // A logger left from an earlier start-up in this process is kept, and its singleton is not
    // registered a second time.
    if (!g_logger) {
        g_logger = new ZLogger(QCoreApplication::instance());
        g_logger->initialize();
        registerLoggerSingleton();
    }

    // Only one end of the link is made. The accessor of the other, mobileServer() on mobile or
    // mobileClient() otherwise, ends the program. As a child of the engine, the object needs no
    // delete of its own.
    if (mobile) {
        ZTmClient *client = new ZTmClient();
        client->setParent(g_engine);
        g_mobileClient = client;
    } else {
        ZTmServer *server = new ZTmServer();
        server->setParent(g_engine);
        g_mobileServer = server;
    }
    registerTerminalSingleton(mobile);

    if (!engine)
        return false;
    // Remembered so that shutdown can clear the uiStyle property. The QML engine belongs to the
    // caller and may be gone by then, which the QPointer shows as null.
    s_qmlEngine = engine;

    // The QML engine takes ownership of image providers, which is why shutdown deletes neither
    // this one nor the two added further down.
    engine->addImageProvider(QStringLiteral("documentOverView"), new ZDocumentOverviewProvider());

    const QString programFolder = g_engine->getWriteablePath();
    const QString tempFolder = zekraTempFolder();
    const ZekraFolders folders = zekraComputeFolders(programFolder);
    qDebug() << "temp path:" << tempFolder;
    qDebug() << "template path" << folders.templateFolder;
    qDebug() << "resource path" << folders.userResourceFolder;
    qDebug() << "default resource path" << folders.resourceFolder;

    // Qt puts a newly added import path at the front of its list, so the qrc path added next is
    // searched before the template folder.
    engine->addImportPath(folders.templateFolder);
    // The interface controls of module "Zekra" (a qmldir in the core's resources); Qt merges
    // them with the types registered below.
    engine->addImportPath(QStringLiteral("qrc:/imports"));
    registerQmlTypes();
    g_engine->loadApplicationConfig();
    if (!stepSucceeds(StartupStep::Engine, g_engine->initialize(engine, enableDesign, tempFolder)))
        return failStartup();

    g_clipboard = new ZClipboard(g_engine);

    if (mobile) {
        // Shutdown reads this mode back through isMobile() to decide which end of the link to
        // stop.
        g_engine->setAsMobile();
        g_document->setRecentDocumentSize(0);
        g_mobileUtil = new ZMobileUtil(g_engine);
        g_selector = new ZMobileSelector();
    } else {
        g_selector = new ZSelector();
    }

    // From here on the tools are made. If the engine step failed, their pointers are still null
    // and the deletes at shutdown have no effect.
    g_pan = new ZPan();
    g_smartShapeCreator = new ZSmartShapeCreator();
    g_smartMattingPixel = new ZSmartMattingPixel();
    g_formatBrush = new ZSelectOperator();
    g_symbol2Shape = new ZSelectOperator();
    g_symbolMergeTool = new ZSymbolMergeTool();
    g_mapEditor = new ZMapEditor();

    if (!stepSucceeds(StartupStep::Document, g_document->initialize(documentUrl, enableDesign)))
        return failStartup();
    if (!stepSucceeds(StartupStep::Designer, g_designer->initialize()))
        return failStartup();
    if (!stepSucceeds(StartupStep::History, g_history->initialize()))
        return failStartup();
    // Set before the call, not after it, so that a store that fails in the middle of its start is
    // still uninitialized by the teardown.
    s_storeStarted = true;
    if (!stepSucceeds(StartupStep::Store, storeInitialize(engine)))
        return failStartup();
    if (!stepSucceeds(StartupStep::MilitaryMarks, militaryExport().initialize(engine)))
        return failStartup();
    // As with the store, set first so that a geodata start that fails half-way is cleaned up too.
    s_geoStarted = true;
    if (!stepSucceeds(StartupStep::Geodata, geoReaderInitialize(engine)))
        return failStartup();

    registerQmlSingletons();

    engine->rootContext()->setContextProperty(QStringLiteral("uiStyle"), handToQml(g_uiStyle));
    engine->rootContext()->setContextProperty(QStringLiteral("zMath"), handToQml(&zMath()));

    engine->addImageProvider(QStringLiteral("histogram"), new ZHistogramImageProvider());
    engine->addImageProvider(QStringLiteral("curvemorph"), new ZCurveMorphEffectImageProvider());

    if (mobile)
        registerMobileUtilSingleton();

    qRegisterMetaType<ZControlPointValue>("ZControlPointValue");
    // Lets Qt animate between two ZControlPointValue values; without an interpolator it could not
    // compute the values in between.
    qRegisterAnimationInterpolator<ZControlPointValue>(controlPointValueInterpolator);

    // An empty function must be skipped, as calling it would throw. The hook runs before the
    // resource library opens its folders, so the caller's types are known by then. Start-up can
    // still fail afterwards, so a caller may see its hook run and yet get false.
    if (typesRegistered)
        typesRegistered();

    if (!stepSucceeds(StartupStep::ResourceLibrary,
                      g_resource->initialize(QUrl::fromLocalFile(folders.templateFolder),
                                             QUrl::fromLocalFile(folders.userResourceFolder),
                                             QUrl::fromLocalFile(folders.resourceFolder))))
        return failStartup();
    return true;
}

// Also serves as the teardown of a start-up that failed, so each object is checked before use, and
// a second call returns at once. It works in phases: stop pending and running work, close the
// document, delete the tools, uninitialize the main objects, and only then delete them.
void zekraUninitialize()
{
    if (!g_engine)
        return;
    const bool mobile = g_engine->isMobile();
    // Start-up work still waiting for the first frame is not done any more.
    ZDeferredStartup::cancel();
    // Finish every worker first: their completions still reach the document and the engine.
    ZThread::waitForAll();

    deleteGlobal(g_splashScreen);
    // Closed while the tools, the history and the designer still exist.
    if (g_document)
        g_document->close();

    deleteGlobal(g_mapEditor);
    deleteGlobal(g_selector);
    deleteGlobal(g_pan);
    deleteGlobal(g_smartShapeCreator);
    deleteGlobal(g_smartMattingPixel);
    deleteGlobal(g_formatBrush);
    deleteGlobal(g_symbol2Shape);
    deleteGlobal(g_symbolMergeTool);
    releaseDefaultExplorer();

    // The main objects are all uninitialized before the first of them is deleted, so each can
    // still reach the others while it winds down.
    if (g_history)
        g_history->uninitialize();
    if (g_designer)
        g_designer->uninitialize();
    if (g_document)
        g_document->uninitialize();
    if (g_resource)
        g_resource->uninitialize();
    g_engine->uninitialize();

    // Clearing the flag keeps a later start-up that fails before its store step from
    // uninitializing a store it never started.
    if (s_storeStarted) {
        storeUninitialize();
        s_storeStarted = false;
    }
    if (s_geoStarted) {
        geoReaderUninitialize();
        s_geoStarted = false;
    }

    // QML bindings evaluated while the scene goes away must not reach deleted objects.
    if (s_qmlEngine)
        s_qmlEngine->rootContext()->setContextProperty(QStringLiteral("uiStyle"), nullptr);
    // The zMath property may stay, since zMath() returns a static object that is not deleted with
    // the core.
    s_qmlEngine = nullptr;

    // History, designer and document go in the reverse of the order in which they were created.
    detachAndDelete(g_history);
    detachAndDelete(g_designer);
    detachAndDelete(g_document);
    detachAndDelete(g_resource);
    detachAndDelete(g_clipboard);
    detachAndDelete(g_uiStyle);

    if (mobile) {
        if (g_mobileClient)
            g_mobileClient->stop();
        detachAndDelete(g_mobileUtil);
    } else if (g_mobileServer) {
        g_mobileServer->stop();
    }

    // The tooltip and the link terminal die with the engine object.
    deleteGlobal(g_engine);
    g_tooltip = nullptr;
    g_mobileServer = nullptr;
    g_mobileClient = nullptr;
}

// Turns true as soon as the document object is created, before any start-up step has run, so it
// does not mean that start-up has finished. During shutdown it turns false once the document is
// deleted, although the engine still lives for a while.
bool zekraValid()
{
    return g_engine && g_document;
}

// This and the following accessors return references to objects that shutdown deletes, so callers
// should fetch them when needed and not keep them across a restart.
ZEngine &zekra()
{
    return checked(g_engine, "g_engine!=NULL");
}
ZDocument &document()
{
    return checked(g_document, "g_document!=NULL");
}
ZHistory &history()
{
    return checked(g_history, "g_history!=NULL");
}
ZClipboard &clipboard()
{
    return checked(g_clipboard, "g_clipboard != NULL");
}
ZResource &resource()
{
    return checked(g_resource, "g_resource!=NULL");
}
ZTool &selector()
{
    return checked(g_selector, "g_selector!=NULL");
}
ZPan &pan()
{
    return checked(g_pan, "g_pan!=NULL");
}
// Exists only in mobile mode and only after the engine step.
ZMobileUtil &mobileUtil()
{
    return checked(g_mobileUtil, "g_mobileUtil != NULL");
}
ZDesigner &designer()
{
    return checked(g_designer, "g_designer!=NULL");
}
ZUIStyle &uiStyle()
{
    return checked(g_uiStyle, "g_uiStyle != NULL");
}
ZLogger &logger()
{
    return checked(g_logger, "g_logger!=NULL");
}
ZTmServer &mobileServer()
{
    return checked(g_mobileServer.data(), "g_mobileServer != NULL");
}
ZTmClient &mobileClient()
{
    return checked(g_mobileClient.data(), "g_mobileClient != NULL");
}
ZSmartShapeCreator &smartShapeCreator()
{
    return checked(g_smartShapeCreator, "g_smartShapeCreator!=NULL");
}
ZSmartMattingPixel &smartMattingPixel()
{
    return checked(g_smartMattingPixel, "g_smartMattingPixel!=NULL");
}
ZSymbolMergeTool &symbolMergeTool()
{
    return checked(g_symbolMergeTool, "g_symbolMergeTool!=NULL");
}
ZMapEditor &mapEditor()
{
    return checked(g_mapEditor, "g_mapEditor!=NULL");
}

ZSelectOperator &formatBrush()
{
    ZSelectOperator &op = checked(g_formatBrush, "g_formatBrush!=NULL");
    // The mode is set on every fetch, so merely asking for the tool resets a mode set elsewhere.
    // The other operator is a separate object and is not affected.
    op.setMode(0);
    return op;
}

ZSelectOperator &symbol2Shape()
{
    ZSelectOperator &op = checked(g_symbol2Shape, "g_symbol2Shape!=NULL");
    op.setMode(1);
    return op;
}

// Needs no start-up; it is made at the first call and lives until the process ends.
ZMath &zMath()
{
    static ZMath math;
    return math;
}

ZSplashScreen *splashScreenPtr()
{
    // Made on demand, even before the core is started. Shutdown deletes it, so a pointer from an
    // earlier call must not be kept; a later call makes a new one.
    if (!g_splashScreen)
        g_splashScreen = new ZSplashScreen();
    return g_splashScreen;
}

namespace {
// The start-up work waiting for the first frame, and whether the program holds it.
bool s_deferredHeld = false;
std::vector<std::function<void()>> s_deferredWork;
} // namespace

namespace ZDeferredStartup {

namespace {
    void setHeld(bool held)
    {
        if (s_deferredHeld == held)
            return;
        // Stored before the signal goes out, so a handler that reads held() gets the new value.
        s_deferredHeld = held;
        emit ZDeferredStartupState::instance()->heldChanged();
    }
} // namespace

void hold()
{
    setHeld(true);
}

void release()
{
    // The interface's held-back parts are made first, then the waiting work runs. Work may
    // hand in more work while it runs: that runs at once, as nothing is held now.
    setHeld(false);
    std::vector<std::function<void()>> waiting;
    // The loop runs over a private list, so work that calls hold() and hands in more cannot change
    // the list being walked. With A and B waiting, if A hands in C, then C runs inside A and B
    // follows.
    waiting.swap(s_deferredWork);
    for (const std::function<void()> &work : waiting)
        work();
}

void cancel()
{
    // The core is going away: nothing, not even the interface's held-back parts, is made now.
    s_deferredWork.clear();
    // Written directly because setHeld() would emit heldChanged(). Work handed in from now on runs
    // at once.
    s_deferredHeld = false;
}

void runAfterFirstFrame(std::function<void()> work)
{
    // An empty function would throw when called.
    if (!work)
        return;
    // Work that is held runs later, from release(), or never if cancel() comes first, so whatever
    // it captures must stay valid until then.
    if (s_deferredHeld)
        s_deferredWork.push_back(std::move(work));
    else
        work();
}

bool isHeld()
{
    return s_deferredHeld;
}

} // namespace ZDeferredStartup

ZDeferredStartupState *ZDeferredStartupState::instance()
{
    static ZDeferredStartupState state;
    return &state;
}

bool ZDeferredStartupState::held() const
{
    return s_deferredHeld;
}
