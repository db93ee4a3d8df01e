// Writes a small document for the end-to-end tests, the screenshots and the benchmarks of the
// program:
//   zekra_make_document TARGET.zis [PICTURE]
//   zekra_make_document --cube TARGET.zis
// A 800 x 600 main stage with three rectangle symbols of the shipped library's rectangle
// template: red (100, 100, 200 x 150), green (250, 200, 150 x 100) and blue (500, 300,
// 120 x 80); with PICTURE, the main stage also holds an image argument using that picture,
// which the document stores as its entry "image/<name>". The shipped library is the one
// beside the program, else library/Template of the source tree. With --cube the main stage
// holds instead one cube of the shipped library's 3D template, its view 300 x 240 at
// (250, 180), as its creator makes it. Exit code 0 when the document was saved.
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZStyleShape.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QPen>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

namespace {
const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kCubeGuid = QStringLiteral("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");

bool addRectangle(ZStage *stage, const QRectF &rect, const QColor &fill, double z)
{
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(kRectangleGuid, QRectF(QPointF(0, 0), rect.size())));
    if (!shape)
        return false;
    shape->setPen(QPen(QBrush(Qt::NoBrush), 0));
    shape->setBrush(QBrush(fill));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(rect.topLeft());
    symbol->setZ(z);
    stage->appendSymbol(symbol);
    return true;
}

bool addCube(ZStage *stage, const QRectF &rect)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
        kCubeGuid, QVariantMap { { QStringLiteral("rect"), QRectF(QPointF(0, 0), rect.size()) } }));
    if (!visual)
        return false;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(rect.topLeft());
    symbol->setZ(1);
    stage->appendSymbol(symbol);
    return true;
}

bool addPicture(ZStage *stage, const QString &picture)
{
    ZArgument *argument = ZArgument::createByType(QStringLiteral("IMAGE"));
    if (!argument)
        return false;
    argument->setValue(QUrl::fromLocalFile(QFileInfo(picture).absoluteFilePath()));
    return stage->appendArgument(argument);
}

QString shippedLibrary()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Template");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString tests = qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR");
    return QDir(tests.isEmpty() ? QStringLiteral(".") : tests)
        .absoluteFilePath(QStringLiteral("../library/Template"));
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    const bool cube = argc == 3 && qstrcmp(argv[1], "--cube") == 0;
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr,
                     "usage: zekra_make_document TARGET.zis [PICTURE]\n"
                     "       zekra_make_document --cube TARGET.zis\n");
        return 2;
    }
    ZekraCoreFixture core;
    if (!core.installTemplateCopy(shippedLibrary()) || !core.start()) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }
    bool saved = false;
    if (document().create()) {
        ZStage *stage = document().mainStage();
        stage->setSize(QSizeF(800, 600));
        const bool added = cube
            ? addCube(stage, QRectF(250, 180, 300, 240))
            : (addRectangle(stage, QRectF(100, 100, 200, 150), QColor(255, 0, 0), 1) &&
               addRectangle(stage, QRectF(250, 200, 150, 100), QColor(0, 160, 0), 2) &&
               addRectangle(stage, QRectF(500, 300, 120, 80), QColor(0, 0, 255), 3) &&
               (argc < 3 || addPicture(stage, QString::fromLocal8Bit(argv[2]))));
        const QString target =
            QFileInfo(QString::fromLocal8Bit(argv[cube ? 2 : 1])).absoluteFilePath();
        saved = added && document().save(QUrl::fromLocalFile(target), false);
        document().close();
    }
    core.stop();
    if (!saved)
        std::fprintf(stderr, "the document was not saved\n");
    return saved ? 0 : 1;
}
