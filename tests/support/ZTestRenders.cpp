/*
 * Builds symbols for a page or stage from visuals that the resource library makes by GUID. Each
 * builder casts the made object to the class it needs and returns null before a symbol exists when
 * that fails. Otherwise a fresh symbol gets the visual first and is appended last, so it joins its
 * owner already filled.
 */
#include "ZTestRenders.h"

#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QUrl>
#include <QVariantMap>

namespace ZTestRenders {

namespace {
    const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
} // namespace

QSet<QString> temporaryPictures()
{
    const QDir folder(zekra().tempPath());
    QSet<QString> paths;
    // entryList() gives bare names, so the folder is joined on; two results can then be subtracted
    // to find new files.
    for (const QString &name : folder.entryList({ QStringLiteral("*.png") }, QDir::Files))
        paths.insert(folder.filePath(name));
    return paths;
}

ZSymbol *addLibraryRectangle(ZPage *page, const QRectF &rect, const QBrush &fill, const QPen &pen,
                             const QString &name)
{
    QObject *made = resource().createVisualByGuid(kRectangleGuid, QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(made);
    // The geometry is read only from a real shape, so the one null test below covers a missing
    // template, another class and another geometry.
    auto *rectangle = shape ? qobject_cast<ZRectangle *>(shape->geometry()) : nullptr;
    if (!rectangle) {
        delete made;
        return nullptr;
    }
    rectangle->setArgs(rect);
    rectangle->resetEditorRect(rect, false);
    rectangle->setRadiu(0);
    shape->setPen(pen);
    shape->setBrush(fill);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    if (!name.isEmpty())
        symbol->setName(name);
    // Counted before the append: with three symbols present the new one gets 4.
    symbol->setZ(page->symbolChildren().size() + 1);
    page->appendSymbol(symbol);
    return symbol;
}

ZSymbol *addPicture(ZPage *page, const QImage &image, const QString &path, const QRectF &rect)
{
    // Saved first, because the visual is given only the file's URL.
    if (!image.save(path))
        return nullptr;
    const QVariantMap args { { QStringLiteral("url"), QUrl::fromLocalFile(path) },
                             { QStringLiteral("rect"), rect } };
    auto *visual = qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(ZKnownTemplates::ImageVisual, args));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    page->appendSymbol(symbol);
    return symbol;
}

ZSymbol *addVisual(ZStage *stage, const QString &guid, const QVariantMap &args,
                   const QPointF &position)
{
    auto *visual =
        qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant(args)));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setPosition(position);
    symbol->setZ(stage->storedSymbols().size() + 1);
    stage->appendSymbol(symbol);
    return symbol;
}

} // namespace ZTestRenders
