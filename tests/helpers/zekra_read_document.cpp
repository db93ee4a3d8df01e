// Opens a saved document on the core and prints what its main stage holds, for the
// end-to-end tests that check what the program saved:
//   zekra_read_document DOCUMENT.zis LIBRARY [X,Y ...]
// LIBRARY is the template library the program used (the one beside it). Prints the main
// stage's size as "stage W x H", the number of further stages as "stages N", then one line
// "symbol GUID X Y" per symbol of the main stage, lowest first, with the template GUID of the
// symbol's visual, each followed by "attributes JSON": the values of the visual's attribute
// object, written as a document writes them, on one line ({} without attribute object). A
// canvas adds "canvas W x H", its raster's size (0 x 0 when its file cannot be read), and for
// each point X,Y (raster pixels) inside the raster "pixel X Y R G B A", the pixel's colour
// with alpha undone. Exit code 0 when the document opened, 1 when it did not, 2 for wrong
// arguments.
#include "ZekraCoreFixture.h"

#include "canvas/ZCanvas.h"

#include "document/ZDocument.h"
#include "document/ZEditable.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QPoint>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>

namespace {
// The points "X,Y" among the arguments from first on; false when one is no such point.
bool readPoints(int argc, char **argv, int first, QList<QPoint> &points)
{
    for (int i = first; i < argc; ++i) {
        const QStringList parts = QString::fromLocal8Bit(argv[i]).split(QLatin1Char(','));
        bool xOk = false;
        bool yOk = false;
        const int x = parts.size() == 2 ? parts.at(0).toInt(&xOk) : 0;
        const int y = parts.size() == 2 ? parts.at(1).toInt(&yOk) : 0;
        if (!xOk || !yOk)
            return false;
        points.append(QPoint(x, y));
    }
    return true;
}

// The canvas's raster size and the colours at points, read from its file (the raster of a
// loaded document is released).
void printCanvas(const ZCanvas &canvas, const QList<QPoint> &points)
{
    const QImage raster =
        (canvas.isRasterLoaded() ? canvas.image() : QImage(canvas.url().toLocalFile()))
            .convertToFormat(QImage::Format_ARGB32);
    std::printf("canvas %d x %d\n", raster.width(), raster.height());
    for (const QPoint &point : points) {
        if (!raster.rect().contains(point))
            continue;
        const QColor colour = QColor::fromRgba(raster.pixel(point));
        std::printf("pixel %d %d %d %d %d %d\n", point.x(), point.y(), colour.red(), colour.green(),
                    colour.blue(), colour.alpha());
    }
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    QList<QPoint> points;
    if (argc < 3 || !readPoints(argc, argv, 3, points)) {
        std::fprintf(stderr, "usage: zekra_read_document DOCUMENT.zis LIBRARY [X,Y ...]\n");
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
            if (const auto *canvas = qobject_cast<const ZCanvas *>(visual))
                printCanvas(*canvas, points);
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
