/*
 * Breaks a shape symbol into its separate outlines and builds a fresh path symbol for each. The
 * parts come out in the visual's coordinates and are mapped to the page before being stored, so
 * the pieces need no transform copied from the source. The base class calls the building step
 * first and the swap after it.
 */
#include "editing/Commands/CommonEditCommands/ZShapeUngroupCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QObject>

ZShapeUngroupCommand::ZShapeUngroupCommand(ZPage *page, ZSymbol *symbol)
    : ZSplitSymbolCommand(page, symbol)
{
    setText(QStringLiteral("拆分形状"));
}

QList<QPainterPath> ZShapeUngroupCommand::partsOf(ZSymbol *symbol)
{
    auto *visual = symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
    ZGeometry *geometry = visual ? visual->geometry() : nullptr;
    if (!geometry)
        return {};
    // Path shapes are tested before closedness: a closed path with several outlines would
    // otherwise come back as one part.
    if (qobject_cast<ZShapePath *>(geometry))
        return ZMath::splitShapesWithHoles(geometry->path());
    if (geometry->isClosed())
        return { geometry->path() };
    return { lineStrokeOutline(visual) };
}

bool ZShapeUngroupCommand::buildPieces()
{
    auto *visual = qobject_cast<ZStyleShape *>(m_source->visual());
    const QList<QPainterPath> parts = partsOf(m_source.data());
    // Without a style shape the list is empty, so visual is not used while null. Empty parts are
    // skipped, so there may be fewer pieces than parts.
    for (const QPainterPath &part : parts) {
        if (part.isEmpty())
            continue;
        ZStyleShape *pieceVisual = createPathShapeVisual();
        if (!pieceVisual)
            continue;
        const QPainterPath q = mapPathToItem(part, m_page.data(), visual);
        const QRectF bounds = q.boundingRect();
        auto *geometry = qobject_cast<ZShapePath *>(pieceVisual->geometry());
        geometry->setRect(bounds);
        geometry->setPath(q);
        pieceVisual->copyStyleFrom(visual);
        ZSymbol *piece = ZSymbol::createSymbol();
        piece->setVisual(pieceVisual, false);
        piece->setZ(m_sourceZ);
        piece->adjustEditorRectOnSelf(bounds, false);
        m_pieces.append(piece);
    }
    return !m_pieces.isEmpty();
}

void ZShapeUngroupCommand::swapIn(const QList<ZSymbol *> &pieces)
{
    // The pieces join while the source is still on the page, so its name is still taken when
    // theirs are chosen.
    m_page->appendSymbols(pieces);
    m_page->removeSymbol(m_source.data(), false);
    selector().setIsUsing(true);
    ZDesignSelection::current().select(pieces, true);
}
