// The main of the Qt Quick Tests in tests/qml, one program for all of them: runs the QML file
// its first argument names ("tst_zdialogset" runs qml/tst_zdialogset.qml) with Qt Quick Test's
// arguments after the name, and the core started on the test's engine. The program's resources
// (its interface files) are linked in, so a test can load them from "qrc:/".
#include "ZQuickTestSetup.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include <QApplication>
#include <QByteArray>
#include <QFileInfo>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <vector>

static void initProgramResources()
{
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(translate);
}

// "tst_" and lower-case letters, digits and underscores: a file name in tests/qml, never a path.
static bool isTestName(const QByteArray &name)
{
    if (!name.startsWith("tst_") || name.size() == 4)
        return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    const QByteArray name = argc >= 2 ? QByteArray(argv[1]) : QByteArray();
    QByteArray folder = qgetenv("ZEKRA_TEST_SOURCE_DIR");
    folder = folder.isEmpty()
        ? QFileInfo(QStringLiteral(__FILE__)).absolutePath().toLocal8Bit() + "/../.."
        : folder;
    const QByteArray file = folder + "/qml/" + name + ".qml";
    if (!isTestName(name) || !QFileInfo::exists(QString::fromLocal8Bit(file))) {
        std::fprintf(stderr,
                     "usage: %s tst_<name> [Qt Quick Test arguments]: runs qml/tst_<name>.qml\n",
                     argc > 0 ? argv[0] : "tests_qml");
        return 2;
    }
    // The test sees the program's name and the arguments after its own name.
    std::vector<char *> arguments;
    arguments.push_back(argv[0]);
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    int count = int(arguments.size()) - 1;

    initProgramResources();
    QApplication app(count, arguments.data());
    zekraTestApplicationSetup();

    ZekraCoreFixture core;
    ZQuickTestSetup setup(&core);
    const int result = quick_test_main_with_setup(count, arguments.data(), name.constData(),
                                                  file.constData(), &setup);
    return setup.succeeded() ? result : 1;
}
