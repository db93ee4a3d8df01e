#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    static QQmlApplicationEngine *engine = new QQmlApplicationEngine();
    if (!zekraInitialize(engine, QUrl(), true, false))
        return -1;
    engine->load(QUrl(QStringLiteral("qrc:/qml/main.qml")));
    const int code = app.exec();
    zekraUninitialize();
    return code;
}
