// Qt Quick Test: the QML interface reads the system template categories through the "Resource"
// singleton. The core starts on its own engine with a small template library; the tests in
// qmlresourcetemplates/ then import the "Zekra" module.
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"

#include <QApplication>
#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <QJsonObject>
#include <QStandardPaths>
#include <QtQuickTest/quicktest.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);

    ZekraCoreFixture core;
    ZTestTemplateLibrary library(core.templateFolder());
    // A visual template edited by the shape editor, so QML sees its animatable attributes.
    const bool written = core.installTestTemplates() && library.addTestBlender() &&
        library.addTemplate(
            ZTestTemplateLibrary::Visual, QStringLiteral("7E57A1A1-0000-4000-8000-00000000AB01"),
            QStringLiteral("TT_VISUAL"), "import Zekra 1.0\nZSymbolVisual {}\n",
            QStringLiteral("Shape"),
            QJsonObject { { QStringLiteral("editor"), QStringLiteral("ShapeEditor") } });
    if (!written || !core.start()) {
        qCritical() << "the core did not start with the test library";
        return 1;
    }

    QByteArray tests = qgetenv("ZEKRA_TEST_SOURCE_DIR");
    tests = tests.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath().toLocal8Bit()
                            : tests + "/resource";
    tests += "/qmlresourcetemplates";
    const int result = quick_test_main(argc, argv, "qmlresourcetemplates", tests.constData());
    core.stop();
    return result;
}
