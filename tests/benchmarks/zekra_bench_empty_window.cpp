// The reference of the start-up benchmark (scripts/bench-startup.sh): an empty Qt Quick window
// of the same Qt, shown the way ZekraApp shows its main window (a QML Window loaded by a
// QQmlApplicationEngine). With ZEKRA_FIRST_FRAME_REPORT set it prints, as ZekraApp does, the
// monotonic clock at the window's first frame, dated on the render thread when the frame is
// swapped ("first frame SECONDS"), and ends. It has nothing to do after its first frame.
//
// With "--text" the window draws one rectangle and one line of text: the floor window, the
// least a window that shows anything asks of the OpenGL driver (its first frame needs the
// shaders of a filled rectangle and of text, which the driver compiles when their cache is
// empty, as at a user's first start). The benchmark measures ZekraApp against it and prints the
// empty window beside them.
#include "ZBenchInterrupt.h"
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv, "Usage: zekra_bench_empty_window\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QGuiApplication app(argc, argv);
    const bool drawn = app.arguments().contains(QStringLiteral("--text"));
    QQmlApplicationEngine engine;
    engine.loadData(
        drawn ? QByteArrayLiteral("import QtQuick 2.15\n"
                                  "import QtQuick.Window 2.15\n"
                                  "Window {\n"
                                  "    visible: true; width: 1280; height: 800\n"
                                  "    Rectangle { x: 10; y: 10; width: 100;"
                                  " height: 30; color: \"#336699\" }\n"
                                  "    Text { x: 10; y: 60; text: \"File Edit\" }\n"
                                  "}\n")
              : QByteArrayLiteral("import QtQuick 2.15\n"
                                  "import QtQuick.Window 2.15\n"
                                  "Window { visible: true; width: 1280; height: 800 }\n"));
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    if (qEnvironmentVariableIsSet("ZEKRA_FIRST_FRAME_REPORT")) {
        static std::atomic<double> swapped { 0.0 };
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [] {
                timespec now {};
                clock_gettime(CLOCK_MONOTONIC, &now);
                double none = 0.0;
                swapped.compare_exchange_strong(none,
                                                double(now.tv_sec) + double(now.tv_nsec) / 1e9);
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [] {
                static bool reported = false;
                if (reported)
                    return;
                reported = true;
                std::printf("first frame %.9f\n", swapped.load());
                std::fflush(stdout);
                QCoreApplication::quit();
            },
            Qt::QueuedConnection);
    }
    return QGuiApplication::exec();
}
