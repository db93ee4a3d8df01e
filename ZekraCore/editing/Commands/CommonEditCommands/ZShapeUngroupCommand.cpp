#include "editing/Commands/CommonEditCommands/ZShapeUngroupCommand.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "editing/ZDesigner.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QObject>

ZShapeUngroupCommand::ZShapeUngroupCommand(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_source(symbol), m_sourceZ(symbol ? symbol->z() : 0)
{
    setText(QStringLiteral("拆分形状"));
}

ZShapeUngroupCommand::~ZShapeUngroupCommand()
{
    if (m_applied) {
        if (m_source && !m_source->page())
            delete m_source.data();
        return;
    }
    for (const QPointer<ZSymbol> &piece : qAsConst(m_pieces)) {
        if (piece && !piece->page())
            delete piece.data();
    }
}

QList<ZSymbol *> ZShapeUngroupCommand::pieces() const
{
    QList<ZSymbol *> symbols;
    for (const QPointer<ZSymbol> &piece : m_pieces) {
        if (piece)
            symbols.append(piece.data());
    }
    return symbols;
}

QList<QPainterPath> ZShapeUngroupCommand::partsOf(ZSymbol *symbol)
{
    auto *visual = symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
    ZGeometry *geometry = visual ? visual->geometry() : nullptr;
    if (!geometry)
        return {};
    if (qobject_cast<ZShapePath *>(geometry))
        return ZMath::splitShapesWithHoles(geometry->path());
    if (geometry->isClosed())
        return { geometry->path() };
    return { lineStrokeOutline(visual) };
}

void ZShapeUngroupCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_source))
        return;
    designer().unselectAll();
    m_done = true;
    if (m_applied)
        return;
    if (m_pieces.isEmpty()) {
        auto *visual = qobject_cast<ZStyleShape *>(m_source->visual());
        const QList<QPainterPath> parts = partsOf(m_source.data());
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
    }
    // Without pieces the source stays: taking it off would lose the shape.
    const QList<ZSymbol *> pieces = this->pieces();
    if (pieces.isEmpty())
        return;
    m_page->appendSymbols(pieces);
    m_page->removeSymbol(m_source.data(), false);
    m_applied = true;
    selector().setIsUsing(true);
    designer().select(pieces, true);
}

void ZShapeUngroupCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_source))
        return;
    const QList<ZSymbol *> pieces = this->pieces();
    if (pieces.isEmpty())
        return;
    designer().unselectAll();
    m_done = false;
    if (!m_applied)
        return;
    m_page->removeSymbols(pieces, false);
    m_page->appendSymbol(m_source.data());
    m_source->setZ(m_sourceZ);
    m_applied = false;
    selector().setIsUsing(true);
}
