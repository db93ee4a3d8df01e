// Runs parts of the program's start-up in a child process for the app tests:
//   zekraapp_child crash segv|abort|fpe|bus|ill
//       installs the crash handler and crashes that way
//   zekraapp_child marker PATH abort|hold
//       holds the instance marker PATH, prints "first=<0|1>", then aborts or waits until
//       standard input closes
//   zekraapp_child run [--fail-step STEP] [--close-window] [-- PROGRAM-ARGUMENTS...]
//       runs the program's entry with PROGRAM-ARGUMENTS; --fail-step makes the start-up
//       step named STEP ("Document") of the core fail, --close-window closes the main
//       window once it is shown and prints "needClearTempPath=<0|1>" first. With
//       QT_FILE_SELECTORS=brokenwindow the main window fails to load. --report-document
//       (with --close-window) waits, at most 20 s, until a document is open before
//       closing, and prints
//       "document=<local file> stages=<listed stages> width=<main stage width>" first.
#include "ZCrashHandler.h"
#include "ZekraAppMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZInstanceMarker.h"
#include "runtime/ZekraCore.h"
#include "startup/ZekraStartupStep.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
bool s_closeWindow = false;
bool s_reportDocument = false;

// With --report-document: false while no document is open and the wait is not over;
// otherwise prints what is open.
bool documentReported()
{
    static QElapsedTimer waiting;
    if (!waiting.isValid())
        waiting.start();
    const bool open = zekraValid() && !document().empty();
    if (!open && waiting.elapsed() < 20000)
        return false;
    const QString file = open ? document().url().toLocalFile() : QString();
    const int stages = open ? document().stageCount() : -1;
    const double width = open && document().mainStage() ? document().mainStage()->width() : 0;
    std::printf("document=%s stages=%d width=%g\n", file.toLocal8Bit().constData(), stages, width);
    std::fflush(stdout);
    return true;
}

// Called by the application object's constructor inside the program's entry.
void onApplicationCreated()
{
    QStandardPaths::setTestModeEnabled(true);
    if (!s_closeWindow)
        return;
    QTimer *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, [timer] {
        // Runs only once the event loop does; close the main window as a user would. A
        // dialog (the welcome dialog) is a window of its own, and a modal one keeps the close
        // request from the main window: the user closes it first.
        QWindow *main = zekraValid()
            ? qobject_cast<QWindow *>(
                  zekra().contextProperty(QStringLiteral("zMainWindow")).value<QObject *>())
            : nullptr;
        // A message about the document may still show after the main window closed.
        static bool mainClosed = false;
        if (mainClosed) {
            bool open = false;
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                if (window->isVisible()) {
                    window->close();
                    open = true;
                }
            }
            if (!open)
                timer->stop();
            return;
        }
        if (main && main->isVisible() && main->isExposed()) {
            for (QWindow *window : QGuiApplication::topLevelWindows()) {
                if (window != main && window->isVisible() && window->isExposed()) {
                    window->close();
                    return;
                }
            }
        }
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (main && window != main)
                continue;
            if (window->isVisible() && window->isExposed()) {
                if (s_reportDocument && !documentReported())
                    return;
                static bool reported = false;
                if (!reported) {
                    std::printf("needClearTempPath=%d\n", ZEngine::needClearTempPath() ? 1 : 0);
                    std::fflush(stdout);
                    reported = true;
                }
                // A modal dialog that shows up in the meantime (a message about the document)
                // refuses the close: try again once the user has closed it.
                mainClosed = window->close();
                return;
            }
        }
    });
    timer->start(100);
}

int crash(const char *how)
{
    ZCrashHandler::install();
    if (std::strcmp(how, "segv") == 0) {
        // An address in the unmapped first page: a real fault, and not the null pointer
        // that the undefined-behaviour sanitizer would catch before the kernel does.
        volatile std::uintptr_t address = 16;
        *reinterpret_cast<volatile int *>(address) = 1;
    } else if (std::strcmp(how, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(how, "fpe") == 0) {
        raise(SIGFPE);
    } else if (std::strcmp(how, "bus") == 0) {
        raise(SIGBUS);
    } else if (std::strcmp(how, "ill") == 0) {
        __builtin_trap();
    }
    return 3; // still alive
}

int holdMarker(const char *path, const char *then)
{
    ZInstanceMarker marker(QString::fromLocal8Bit(path));
    if (!marker.acquire()) {
        std::printf("held=0\n");
        return 1;
    }
    std::printf("first=%d\n", marker.isFirst() ? 1 : 0);
    std::fflush(stdout);
    if (std::strcmp(then, "abort") == 0)
        std::abort();
    char buffer[64];
    while (read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) { }
    return 0;
}

int run(int argc, char **argv)
{
    zekra_test::StartupStep failStep = zekra_test::StartupStep::None;
    int i = 2;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fail-step") == 0) {
            if (i + 1 >= argc ||
                !zekra_test::startupStepFromName(QString::fromLocal8Bit(argv[++i]), &failStep)) {
                std::fprintf(stderr, "unknown start-up step\n");
                return 2;
            }
        } else if (std::strcmp(argv[i], "--close-window") == 0) {
            s_closeWindow = true;
        } else if (std::strcmp(argv[i], "--report-document") == 0) {
            s_reportDocument = true;
        } else if (std::strcmp(argv[i], "--") == 0) {
            ++i;
            break;
        }
    }
    // The program sees its own path and the arguments after "--".
    std::vector<char *> programArgs { argv[0] };
    for (; i < argc; ++i)
        programArgs.push_back(argv[i]);
    programArgs.push_back(nullptr);
    int programArgc = int(programArgs.size()) - 1;

    QTemporaryDir folders;
    QDir(folders.path()).mkpath(QStringLiteral("Template"));
    QDir(folders.path()).mkpath(QStringLiteral("Resource"));
    qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(folders.path() + QStringLiteral("/Template")));
    qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(folders.path() + QStringLiteral("/Resource")));

    zekra_test::setFailingStartupStep(failStep);
    return zekraAppMain(programArgc, programArgs.data());
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(onApplicationCreated)

int main(int argc, char **argv)
{
    // No kernel core files for the crashes the tests ask for.
    struct rlimit noCore = { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);

    if (argc >= 3 && std::strcmp(argv[1], "crash") == 0)
        return crash(argv[2]);
    if (argc >= 4 && std::strcmp(argv[1], "marker") == 0)
        return holdMarker(argv[2], argv[3]);
    if (argc >= 2 && std::strcmp(argv[1], "run") == 0)
        return run(argc, argv);
    std::fprintf(stderr, "usage: zekraapp_child crash|marker|run ...\n");
    return 2;
}
