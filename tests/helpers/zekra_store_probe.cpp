// Reads the store's machine id in a child process, the way the program does at start:
//   zekra_store_probe [--block-settings]
// --block-settings first puts a file where the settings folder should be, so the settings
// cannot be written. Prints "id=<machine id>" twice, one line per read.
#include "Store/ZNetHelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    if (app.arguments().contains(QStringLiteral("--block-settings"))) {
        const QString config =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDir().mkpath(config);
        QFile blocker(config + QStringLiteral("/Zekra"));
        if (!blocker.open(QIODevice::WriteOnly) || blocker.write("not a folder") < 0)
            return 2;
    }
    ZNetHelper helper;
    QTextStream out(stdout);
    out << "id=" << helper.readHardId() << '\n';
    out << "id=" << helper.readHardId() << '\n';
    return 0;
}
