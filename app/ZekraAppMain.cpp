#include "ZekraAppMain.h"

#include "ZAppShell.h"
#include "ZCommandLineExport.h"
#include "ZStartupWarmUp.h"
#include "ZWindowFocus.h"
#include "launcher/ZekraLauncherSettings.h"

#include "runtime/ZDeferredStartup.h"
#include "runtime/ZEngine.h"
#include "runtime/ZInstanceMarker.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QSet>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <QVariant>
#include <QWindow>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {
// Lives until the process ends: the core's objects and the QML scene may still refer to it
// while static objects go away.
QQmlApplicationEngine *s_engine = nullptr;

const int kMainWindowMissing = 1;

// How long, in milliseconds, a window opened at start that is not drawn holds back the start-up
// work.
const int kLongestHold = 3000;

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

// The monotonic clock, as the start-up benchmark reads it (scripts/bench-startup.sh).
double monotonicSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// For the start-up benchmark: with ZEKRA_FIRST_FRAME_REPORT set in the environment, the program
// prints the monotonic clock when the main window has shown its first frame ("first frame
// SECONDS") and when the window is complete ("window complete SECONDS": the work that waited
// for the first frame has run and every window it opened, the welcome dialog, has shown its
// first frame too), and then ends as if the user had quit. Each frame is dated on the render
// thread the moment it is swapped, not when the GUI thread gets to it.
class StartupReport
{
public:
    static bool wanted() { return qEnvironmentVariableIsSet("ZEKRA_FIRST_FRAME_REPORT"); }

    // Dates window's frames from now on; frame(window) gives the first one's date, 0 before.
    void watch(QQuickWindow *window)
    {
        auto stamp = std::make_shared<std::atomic<double>>(0.0);
        m_stamps.insert(window, stamp);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [stamp] {
                double none = 0.0;
                stamp->compare_exchange_strong(none, monotonicSeconds());
            },
            Qt::DirectConnection);
    }

    double frame(QQuickWindow *window) const
    {
        const auto stamp = m_stamps.value(window);
        return stamp ? stamp->load() : 0.0;
    }

    // The main window has shown its first frame and the work after it has run; opened are the
    // windows that work has shown. The window is complete once each of them has drawn.
    void firstFrameDone(QQuickWindow *main, const QList<QQuickWindow *> &opened)
    {
        print("first frame", frame(main));
        m_waiting = opened;
        for (QQuickWindow *window : opened) {
            watch(window);
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window, [this] { checkComplete(); },
                Qt::QueuedConnection);
        }
        checkComplete();
    }

private:
    void checkComplete()
    {
        if (m_complete)
            return;
        double last = 0.0;
        for (QQuickWindow *window : qAsConst(m_waiting)) {
            const double drawn = frame(window);
            if (drawn == 0.0)
                return;
            last = qMax(last, drawn);
        }
        m_complete = true;
        print("window complete", m_waiting.isEmpty() ? monotonicSeconds() : last);
        QCoreApplication::quit();
    }

    static void print(const char *what, double seconds)
    {
        std::printf("%s %.9f\n", what, seconds);
        std::fflush(stdout);
    }

    QHash<QQuickWindow *, std::shared_ptr<std::atomic<double>>> m_stamps;
    QList<QQuickWindow *> m_waiting;
    bool m_complete = false;
};

// The visible Qt Quick windows of the program.
QList<QQuickWindow *> shownQuickWindows()
{
    QList<QQuickWindow *> shown;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible())
            shown << quick;
    }
    return shown;
}

// Releases the start-up work that waited once each of the opened windows has drawn its first
// frame, or has gone without drawing, so that the work delays none of those frames. A window
// that is never drawn (shown where nothing exposes it) holds the work back for a few seconds
// at most.
void releaseOnceDrawn(const QList<QQuickWindow *> &opened)
{
    auto waiting = std::make_shared<QSet<QQuickWindow *>>();
    for (QQuickWindow *window : opened)
        waiting->insert(window);
    const auto done = [waiting](QQuickWindow *window) {
        if (!waiting->remove(window) || !waiting->isEmpty())
            return;
        ZDeferredStartup::release();
    };
    if (!waiting->isEmpty()) {
        QTimer::singleShot(kLongestHold, qApp, [waiting] {
            if (waiting->isEmpty())
                return;
            waiting->clear();
            ZDeferredStartup::release();
        });
    }
    for (QQuickWindow *window : opened) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [window, done] { done(window); },
            Qt::QueuedConnection);
        QObject::connect(window, &QWindow::visibleChanged, window, [window, done](bool visible) {
            if (!visible)
                done(window);
        });
        QObject::connect(window, &QObject::destroyed, [window, done] { done(window); });
    }
    if (waiting->isEmpty())
        ZDeferredStartup::release();
}

// Connects to the desktop's session bus, then reads the system's font configuration and font
// list, on a thread of its own while the GUI thread starts the core and the window, and finds
// the fonts that stand in for the default font's missing Chinese characters. The first item
// whose size is set asks whether accessibility is on, which connects to the session bus (and
// without a bus address tries to start one); the first label would read the fonts. Both would
// otherwise happen on the GUI thread, the bus's while the other warm-up loads the OpenGL driver,
// which holds back the bus thread's start. The results are kept process-wide behind Qt's locks:
// whoever comes second finds them ready. The thread is waited for when this object goes, before
// the application.
class DesktopWarmUp
{
public:
    DesktopWarmUp()
        : m_thread(QThread::create([] {
              QDBusConnection::sessionBus();
              const QFontDatabase database;
              Q_UNUSED(database)
              // A Chinese character the default font lacks makes Qt look its fallbacks up.
              QFontMetricsF(QFont()).horizontalAdvance(QChar(0x6587));
          }))
    {
        m_thread->start();
    }
    ~DesktopWarmUp() { m_thread->wait(); }
    DesktopWarmUp(const DesktopWarmUp &) = delete;
    DesktopWarmUp &operator=(const DesktopWarmUp &) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};

QUrl mainWindowUrl()
{
    return QUrl(QStringLiteral("qrc:/qml/main.qml"), QUrl::TolerantMode);
}

// Once the main window has shown its first frame, what waited for it runs: first the shell's
// own work (the welcome dialog, the next thing the user sees), then, once the windows that
// work opened have drawn too, the held-back parts of the interface and the core's deferred
// start-up work. The shell's preparation (making the welcome dialog without showing it) is
// queued once the render thread has taken the first frame's scene. The render loop keeps the
// GUI thread waiting until a newly exposed window's first frame has been swapped, so the
// preparation runs right after that frame, just ahead of the shell's work, not beside the
// drawing. Everything runs at once without a Qt Quick window, which never draws a frame.
void afterFirstFrame(QQuickWindow *window, const std::function<void()> &shellPreparation,
                     const std::function<void()> &shellWork, StartupReport *report)
{
    if (!window) {
        shellPreparation();
        shellWork();
        ZDeferredStartup::release();
        return;
    }
    if (report)
        report->watch(window);
    // Emitted on the render thread; the preparation is queued to the GUI thread, ahead of the
    // first frame's own call below.
    auto synchronized = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [window, shellPreparation, synchronized] {
            if (!synchronized->exchange(true))
                QMetaObject::invokeMethod(window, shellPreparation, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    // Frames swapped before the first call runs are queued too: only the first counts.
    auto done = std::make_shared<bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [window, shellWork, report, done] {
            if (*done)
                return;
            *done = true;
            const QList<QQuickWindow *> before = shownQuickWindows();
            shellWork();
            QList<QQuickWindow *> opened;
            for (QQuickWindow *shown : shownQuickWindows()) {
                if (shown != window && !before.contains(shown))
                    opened << shown;
            }
            if (report)
                report->firstFrameDone(window, opened);
            releaseOnceDrawn(opened);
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

QIcon zekraWindowIcon()
{
    // The format is known: without it the reader would open every image format plugin to ask
    // whether it knows the file.
    QImageReader reader(QStringLiteral(":/images/icon.png"), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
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
    ZStartupWarmUp::skipRedundantCheck();
    // An export runs without a display too: the platform is chosen before the application
    // object starts one.
    if (zekraIsExportCommand(argc, argv))
        zekraPrepareExportPlatform();
    QApplication app(argc, argv);
    ZStartupWarmUp warmUp;
    const DesktopWarmUp desktopWarmUp;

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

    QApplication::setWindowIcon(zekraWindowIcon());
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("zekra.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));

    QCoreApplication::processEvents();

    // "--export OUTPUT [--dpi N] [--pages A-B] DOCUMENT" writes the output without a window.
    if (zekraIsExportCommand(QCoreApplication::arguments()))
        return zekraRunExportCommand(QCoreApplication::arguments());

    const QUrl document = zekraDocumentFromArguments(QCoreApplication::arguments());

    s_engine = new QQmlApplicationEngine();
    // The libraries the window needs load beside the core's start from here on, once the engine
    // has started its loader thread: a thread started while a library loads waits for the load.
    warmUp.start();
    // What can wait is done once the window has shown its first frame.
    ZDeferredStartup::hold();
    // Once the core's QML types are registered, the main window's QML compiles on the engine's
    // loader thread while the core goes on to load the resource library; the window is made
    // from it below. The compile imports the plugins the warm-up loads: it starts once they are
    // in, so that the two never load one at the same time.
    std::unique_ptr<QQmlComponent> compiling;
    const auto compileMainWindow = [&compiling, &warmUp] {
        warmUp.waitForPlugins();
        compiling =
            std::make_unique<QQmlComponent>(s_engine, mainWindowUrl(), QQmlComponent::Asynchronous);
    };
    if (!zekraInitialize(s_engine, document, true, false, compileMainWindow))
        return -1; // the core has already torn down what it created

    // The page view is made here, outside QML: the QML engine gives the object of the singleton
    // "Explorer" a QML context of its own, which an object made by QML already has. The
    // window's page view frame puts it in place; it lives as long as the engine.
    auto *pageView = new ZExplorer();
    pageView->QObject::setParent(s_engine);

    // The main window answers the core's requests to the shell.
    ZAppShell::attach(s_engine);
    // The load finishes the compile started above.
    s_engine->load(mainWindowUrl());
    compiling.reset();
    if (s_engine->rootObjects().isEmpty()) {
        // Without a window the user could not even quit: end at once.
        qCritical("can't load the main window qrc:/qml/main.qml");
        shutDownCore();
        return kMainWindowMissing;
    }

    // Shortcuts work from the start and after every dialog without a click into the window.
    ZWindowFocus windowFocus(qobject_cast<QWindow *>(s_engine->rootObjects().constFirst()));
    auto *mainWindow = qobject_cast<QQuickWindow *>(s_engine->rootObjects().constFirst());

    // The core opens a given document once the main window registers itself; without one
    // the user starts from the welcome dialog. The dialog is a window of its own: it is made
    // once the main window has drawn, so that the main window shows without waiting for it.
    QPointer<QObject> welcomeOwner;
    if (document.isEmpty())
        welcomeOwner = zekra().contextProperty(QStringLiteral("zMainWindow")).value<QObject *>();
    const auto prepareWelcome = [welcomeOwner] {
        if (welcomeOwner)
            QMetaObject::invokeMethod(welcomeOwner, "prepareWelcomeDialog", Qt::DirectConnection);
    };
    const auto openWelcome = [welcomeOwner] {
        if (welcomeOwner)
            QMetaObject::invokeMethod(welcomeOwner, "openWelcomeDialog", Qt::DirectConnection);
    };
    std::unique_ptr<StartupReport> report;
    if (StartupReport::wanted())
        report = std::make_unique<StartupReport>();
    afterFirstFrame(mainWindow, prepareWelcome, openWelcome, report.get());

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

void zekraForgetLauncherSettings()
{
    if (!qEnvironmentVariableIsSet(kZekraLauncherMarker))
        return;
    qunsetenv(kZekraLauncherMarker);
    qunsetenv(kZekraTunablesVariable);
}
