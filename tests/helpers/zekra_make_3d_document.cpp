// Writes a document whose page holds one 3D object, for the idle benchmark of the program:
//   zekra_make_3d_document TARGET.zis
// A 800 x 600 main stage with one cube of the shipped library's 3D template, its view
// 300 x 240 at (250, 180), as its creator makes it. The shipped library is the one beside the
// program, else library/Template of the source tree. Exit code 0 when the document was saved.
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

namespace {
const QString kCubeGuid = QStringLiteral("AEA901FD-FD60-4CE7-B439-99BEE4E086E6");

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: zekra_make_3d_document TARGET.zis\n");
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
        const QString target = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
        saved = addCube(stage, QRectF(250, 180, 300, 240)) &&
            document().save(QUrl::fromLocalFile(target), false);
        document().close();
    }
    core.stop();
    if (!saved)
        std::fprintf(stderr, "the document was not saved\n");
    return saved ? 0 : 1;
}
