// The reference of the start-up benchmark (scripts/bench-startup.sh): an empty Qt Quick window
// of the same Qt, shown the way ZekraApp shows its main window (a QML Window loaded by a
// QQmlApplicationEngine). With ZEKRA_FIRST_FRAME_REPORT set it prints, as ZekraApp does, the
// monotonic clock at the window's first frame ("first frame SECONDS") and ends.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral("import QtQuick 2.15\n"
                                      "import QtQuick.Window 2.15\n"
                                      "Window { visible: true; width: 1280; height: 800 }\n"));
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    if (!window)
        return 1;
    if (qEnvironmentVariableIsSet("ZEKRA_FIRST_FRAME_REPORT")) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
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
    return QGuiApplication::exec();
}
