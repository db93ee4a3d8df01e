// Opens a saved document on the core and prints what its main stage holds, for the
// end-to-end tests that check what the program saved:
//   zekra_read_document DOCUMENT.zis LIBRARY
// LIBRARY is the template library the program used (the one beside it). Prints the main
// stage's size as "stage W x H", the number of further stages as "stages N", then one line
// "symbol GUID X Y" per symbol of the main stage, lowest first, with the template GUID of the
// symbol's visual, each followed by "attributes JSON": the values of the visual's attribute
// object, written as a document writes them, on one line ({} without attribute object). Exit
// code 0 when the document opened, 1 when it did not, 2 for wrong arguments.
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZEditable.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 3) {
        std::fprintf(stderr, "usage: zekra_read_document DOCUMENT.zis LIBRARY\n");
        return 2;
    }
    ZekraCoreFixture core;
    if (!core.installTemplateCopy(QString::fromLocal8Bit(argv[2])) || !core.start()) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    bool opened = document().open(QUrl::fromLocalFile(path), true);
    ZStage *stage = opened ? document().mainStage() : nullptr;
    if (stage) {
        std::printf("stage %g x %g\n", stage->width(), stage->height());
        // The further stages, after the main stage.
        std::printf("stages %d\n", document().stageCount());
        for (ZSymbol *symbol : stage->symbolChildren()) {
            const auto *visual = qvariant_cast<QObject *>(symbol->property("visual"));
            const QString guid =
                visual ? visual->property("templateGuid").toString() : QStringLiteral("-");
            std::printf("symbol %s %g %g\n", qPrintable(guid), symbol->x(), symbol->y());
            QJsonObject values;
            const auto *element = qobject_cast<const ZEditable *>(visual);
            if (const QObject *attributes = element ? element->attribute() : nullptr) {
                const QMetaObject *meta = attributes->metaObject();
                for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount();
                     ++i) {
                    const QMetaProperty property = meta->property(i);
                    values.insert(QString::fromLatin1(property.name()),
                                  zss::variantToJson(property.read(attributes)));
                }
            }
            std::printf("attributes %s\n",
                        QJsonDocument(values).toJson(QJsonDocument::Compact).constData());
        }
    } else {
        opened = false;
        std::fprintf(stderr, "the document did not open\n");
    }
    std::fflush(stdout);
    document().close();
    core.stop();
    return opened ? 0 : 1;
}
