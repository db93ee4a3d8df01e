// The main of every Qt Quick Test in tests/qml: runs the one QML file named by
// ZEKRA_QML_TEST_NAME with the core started on the test's engine. The program's resources
// (its interface files) are linked in, so a test can load them from "qrc:/".
#include "ZQuickTestSetup.h"
#include "ZekraCoreFixture.h"

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtQuickTest/quicktest.h>

static void initProgramResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(translate);
}

int main(int argc, char **argv)
{
    initProgramResources();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);

    QByteArray folder = qgetenv("ZEKRA_TEST_SOURCE_DIR");
    folder = folder.isEmpty()
        ? QFileInfo(QStringLiteral(__FILE__)).absolutePath().toLocal8Bit() + "/../.."
        : folder;
    const QByteArray file = folder + "/qml/" ZEKRA_QML_TEST_NAME ".qml";

    ZekraCoreFixture core;
    ZQuickTestSetup setup(&core);
    const int result =
        quick_test_main_with_setup(argc, argv, ZEKRA_QML_TEST_NAME, file.constData(), &setup);
    return setup.succeeded() ? result : 1;
}
