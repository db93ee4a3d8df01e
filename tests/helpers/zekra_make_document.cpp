// Writes a small document for the end-to-end tests, the screenshots and the benchmarks of the
// program:
//   zekra_make_document [--transparent] [--text TEXT] TARGET.zis [PICTURE]
//   zekra_make_document [--transparent] --cube TARGET.zis
// A 800 x 600 main stage with three rectangle symbols of the shipped library's rectangle
// template: red (100, 100, 200 x 150), green (250, 200, 150 x 100) and blue (500, 300,
// 120 x 80); with PICTURE, the main stage also holds an image argument using that picture,
// which the document stores as its entry "image/<name>"; with --text, a block of plain text
// of the shipped library's plain text template showing TEXT at (100, 470), 560 wide, lies
// above them. The shipped library is the one
// beside the program, else library/Template of the source tree. With --cube the main stage
// holds instead one cube of the shipped library's 3D template, its view 300 x 240 at
// (250, 180), as its creator makes it. With --transparent the main stage has no background, so
// its preview is transparent where no symbol lies. The main stage is shown in a window while
// the document is saved, and the program ends once the stage previews are in the file (the
// main stage's first). Exit code 0 when the document was saved.
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/storage/ZStagePreviews.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZStyleShape.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPen>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

namespace {
const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kCubeGuid = QStringLiteral("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");
const QString kPlainTextGuid = QStringLiteral("C29DAF42-83A3-476C-A223-F73BD5062D91");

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

bool addText(ZStage *stage, const QRectF &rect, const QString &text, double z)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(
        kPlainTextGuid,
        QVariantMap { { QStringLiteral("rect"), QRectF(QPointF(0, 0), rect.size()) },
                      { QStringLiteral("text"), text } }));
    if (!visual)
        return false;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(rect.topLeft());
    symbol->setZ(z);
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
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool transparent = args.removeAll(QStringLiteral("--transparent")) > 0;
    const bool cube = args.removeAll(QStringLiteral("--cube")) > 0;
    QString text;
    const int textOption = args.indexOf(QStringLiteral("--text"));
    bool badText = false;
    if (textOption >= 0) {
        badText = textOption + 1 >= args.size() || cube;
        if (!badText) {
            text = args.at(textOption + 1);
            args.removeAt(textOption + 1);
        }
        args.removeAt(textOption);
    }
    if (badText || args.isEmpty() || args.size() > (cube ? 1 : 2) ||
        args.first().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr,
                     "usage: zekra_make_document [--transparent] [--text TEXT] TARGET.zis "
                     "[PICTURE]\n"
                     "       zekra_make_document [--transparent] --cube TARGET.zis\n");
        return 2;
    }
    ZekraCoreFixture core;
    if (!core.installTemplateCopy(shippedLibrary()) || !core.start()) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }
    // The stage previews are grabbed from a shown window.
    QQuickWindow window;
    window.resize(800, 600);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    bool saved = false;
    if (document().create()) {
        ZStage *stage = document().mainStage();
        stage->setSize(QSizeF(800, 600));
        if (transparent)
            stage->setBackground(nullptr);
        stage->setParentItem(window.contentItem());
        const bool added = cube
            ? addCube(stage, QRectF(250, 180, 300, 240))
            : (addRectangle(stage, QRectF(100, 100, 200, 150), QColor(255, 0, 0), 1) &&
               addRectangle(stage, QRectF(250, 200, 150, 100), QColor(0, 160, 0), 2) &&
               addRectangle(stage, QRectF(500, 300, 120, 80), QColor(0, 0, 255), 3) &&
               (args.size() < 2 || addPicture(stage, args.at(1))) &&
               (text.isEmpty() || addText(stage, QRectF(100, 470, 560, 60), text, 4)));
        const QString target = QFileInfo(args.first()).absoluteFilePath();
        saved = added && document().save(QUrl::fromLocalFile(target), false);
        // The previews are written in the background after save returns; rendering with
        // software OpenGL on a loaded machine can take long.
        QElapsedTimer waited;
        waited.start();
        while (zss_test::unfinishedPreviewBatches() > 0 && waited.elapsed() < 120000)
            QTest::qWait(20);
        if (zss_test::unfinishedPreviewBatches() > 0)
            std::fprintf(stderr, "the stage previews did not arrive\n");
        document().close();
    }
    core.stop();
    if (!saved)
        std::fprintf(stderr, "the document was not saved\n");
    return saved ? 0 : 1;
}
