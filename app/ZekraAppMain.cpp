#include "ZekraAppMain.h"

#include "ZCommandLineExport.h"
#include "ZWindowFocus.h"

#include "runtime/ZDeferredStartup.h"
#include "runtime/ZEngine.h"
#include "runtime/ZInstanceMarker.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QDebug>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextCodec>
#include <QTranslator>
#include <QVariant>
#include <QWindow>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {
// Lives until the process ends: the core's objects and the QML scene may still refer to it
// while static objects go away.
QQmlApplicationEngine *s_engine = nullptr;

const int kMainWindowMissing = 1;

void shutDownCore()
{
    zekraUninitialize();
    qDebug("zekra uninitialized");
}

// The windows go before the core they show. Left in place, their bindings would see the
// core's objects go one by one (the context property "uiStyle" turning null first) and each
// would log a TypeError while the program ends. A dialog closed just before the quit (its
// loader has only scheduled its deletion) goes first, while the window whose context it
// lives in still exists: deleted after it, its controls would evaluate their bindings in a
// destroyed context.
void closeWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QObject *> windows = s_engine->rootObjects();
    qDeleteAll(windows);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Releases the start-up work that waits for the window once it has shown its first frame
// (at once without a Qt Quick window, which never draws one).
void releaseAfterFirstFrame(QQuickWindow *window)
{
    if (!window) {
        ZDeferredStartup::release();
        return;
    }
    // Frames swapped before the first call runs are queued too: only the first releases.
    auto released = std::make_shared<bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [released] {
            if (*released)
                return;
            *released = true;
            ZDeferredStartup::release();
        },
        Qt::QueuedConnection);
}

// For the start-up benchmark (scripts/bench-startup.sh): with ZEKRA_FIRST_FRAME_REPORT set in
// the environment, the program prints the monotonic clock when the main window has shown its
// first frame ("first frame SECONDS") and ends as if the user had quit.
void reportFirstFrame(QQuickWindow *window)
{
    if (!window || !qEnvironmentVariableIsSet("ZEKRA_FIRST_FRAME_REPORT"))
        return;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            static bool reported = false;
            if (reported)
                return;
            reported = true;
            timespec now {};
            clock_gettime(CLOCK_MONOTONIC, &now);
            std::printf("first frame %lld.%09ld\n", static_cast<long long>(now.tv_sec),
                        now.tv_nsec);
            std::fflush(stdout);
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}
} // namespace

// The table of the interface's QML units compiled ahead of time (cmake/ZekraQmlCache.cmake).
int zekraCompiledQml_ZekraAppQml();

// The resource bundles live in a static library, where nothing else would pull them in, and so
// does the table of their compiled QML units. (Q_INIT_RESOURCE only works outside namespaces.)
static void initResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(translate);
    zekraCompiledQml_ZekraAppQml();
}

QQmlApplicationEngine *zekraAppEngine()
{
    return s_engine;
}

void zekraInstallTranslators(QObject *owner)
{
    // Qt's own texts (the file dialogs' buttons and labels, the text fields' edit menu) come
    // from Qt's Chinese catalogues: "qt" gathers the Qt Base ones of the file dialog widget,
    // "qtquickcontrols" holds the Quick Controls dialogs shown when no widget dialog exists.
    // A missing catalogue leaves Qt's English texts, without a message.
    const QString qtTranslations = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    for (const QString &catalogue :
         { QStringLiteral("qt_zh_CN"), QStringLiteral("qtquickcontrols_zh_CN") }) {
        auto *qtTranslator = new QTranslator(owner);
        if (qtTranslator->load(catalogue, qtTranslations))
            QCoreApplication::installTranslator(qtTranslator);
    }

    // Installed last, so it is asked first, and whether it loads or not: without it the
    // interface shows its source texts.
    auto *translator = new QTranslator(owner);
    const bool translationLoaded = translator->load(
        QStringLiteral(":/Translate/translate/ZekraApp_zh.qm"), QString(), QString(), QString());
    Q_UNUSED(translationLoaded)
    QCoreApplication::installTranslator(translator);
}

QUrl zekraDocumentFromArguments(const QStringList &arguments)
{
    if (arguments.size() < 2)
        return QUrl();
    const QFileInfo candidate(arguments.at(1));
    if (candidate.suffix() != QLatin1String("zis"))
        return QUrl();
    return QUrl::fromLocalFile(candidate.absoluteFilePath());
}

int zekraAppMain(int &argc, char **argv)
{
    initResources();
    QApplication app(argc, argv);

    ZInstanceMarker marker;
    if (!marker.acquire()) {
        qDebug("create shared memory failure");
        return 0;
    }
    // Only the first instance may empty the temporary folder that all instances share.
    ZEngine::setNeedClearTempPath(marker.isFirst());

    if (QTextCodec *codec = QTextCodec::codecForName("System"))
        QTextCodec::setCodecForLocale(codec);

    QObject translators;
    zekraInstallTranslators(&translators);

    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/icon.png")));
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zekra.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));

    QCoreApplication::processEvents();

    // "--export OUTPUT [--dpi N] [--pages A-B] DOCUMENT" writes the output without a window.
    if (zekraIsExportCommand(QCoreApplication::arguments()))
        return zekraRunExportCommand(QCoreApplication::arguments());

    const QUrl document = zekraDocumentFromArguments(QCoreApplication::arguments());

    s_engine = new QQmlApplicationEngine();
    // What can wait is done once the window has shown its first frame.
    ZDeferredStartup::hold();
    if (!zekraInitialize(s_engine, document, true, false))
        return -1; // the core has already torn down what it created

    // The page view is made here, outside QML: the QML engine gives the object of the singleton
    // "Explorer" a QML context of its own, which an object made by QML already has. The
    // window's page view frame puts it in place; it lives as long as the engine.
    auto *pageView = new ZExplorer();
    pageView->QObject::setParent(s_engine);

    s_engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml"), QUrl::TolerantMode));
    if (s_engine->rootObjects().isEmpty()) {
        // Without a window the user could not even quit: end at once.
        qCritical("can't load the main window qrc:/qml/main.qml");
        shutDownCore();
        return kMainWindowMissing;
    }

    // Shortcuts work from the start and after every dialog without a click into the window.
    ZWindowFocus windowFocus(qobject_cast<QWindow *>(s_engine->rootObjects().constFirst()));
    auto *mainWindow = qobject_cast<QQuickWindow *>(s_engine->rootObjects().constFirst());
    releaseAfterFirstFrame(mainWindow);
    reportFirstFrame(mainWindow);

    // The core opens a given document once the main window registers itself; without one
    // the user starts from the welcome dialog.
    if (document.isEmpty()) {
        if (QObject *window =
                zekra().contextProperty(QStringLiteral("zMainWindow")).value<QObject *>())
            QMetaObject::invokeMethod(window, "openWelcomeDialog", Qt::AutoConnection);
    }

    const int exitCode = QApplication::exec();
    closeWindows();
    shutDownCore();
    // The engine goes before the program ends: its type loader thread may still be compiling a
    // component loaded asynchronously (a dialog opened just before the quit), and left running
    // it would reach the QML type registry while the libraries' static data is destroyed.
    delete s_engine;
    s_engine = nullptr;
    return exitCode;
}
