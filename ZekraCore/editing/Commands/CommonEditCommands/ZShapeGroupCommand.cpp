/*
 * Combines style shapes of a page into one path symbol and can exchange the two sides again. The
 * constructor filters the shapes and fixes their z order, on which the rest relies: the lowest
 * gives the style, the topmost gives the z and is the last operand. combinedPath() computes the
 * outline, the first redo builds the result from it, and later redos only swap the kept objects.
 * m_applied tells which side is on the page, and so which side the destructor may delete.
 */
#include "editing/Commands/CommonEditCommands/ZShapeGroupCommand.h"

#include "document/ZDefaultNames.h"
#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QObject>

ZShapeGroupCommand::ZShapeGroupCommand(ZPage *page, const QList<ZSymbol *> &shapes, int type)
    : m_page(page), m_type(type)
{
    setText(QStringLiteral("合并形状"));
    QList<ZSymbol *> usable;
    for (ZSymbol *symbol : shapes) {
        if (symbol && page && symbol->page() == page && !usable.contains(symbol) &&
            qobject_cast<ZStyleShape *>(symbol->visual()))
            usable.append(symbol);
    }
    const QList<ZSymbol *> sorted = ZPage::getSortedSymbolsByZ(usable, true);
    // The two lists are filled in step: entry i of m_zValues belongs to entry i of m_shapes, and
    // undo pairs them by that index.
    for (ZSymbol *symbol : sorted) {
        m_shapes.append(symbol);
        m_zValues.append(symbol->z());
    }
}

ZShapeGroupCommand::~ZShapeGroupCommand()
{
    if (m_applied) {
        // Done: the shapes are out of the document.
        for (const QPointer<ZSymbol> &shape : qAsConst(m_shapes)) {
            if (shape && !shape->page())
                delete shape.data();
        }
    } else if (m_result && !m_result->page()) {
        // Not applied: the shapes are the page's, and only a result that undo took off is left to
        // the command.
        delete m_result.data();
    }
}

QList<ZSymbol *> ZShapeGroupCommand::shapes() const
{
    QList<ZSymbol *> symbols;
    for (const QPointer<ZSymbol> &shape : m_shapes) {
        // Deleted shapes are skipped, so an index in this list may not match m_zValues.
        if (shape)
            symbols.append(shape.data());
    }
    return symbols;
}

QPainterPath ZShapeGroupCommand::combinedPath() const
{
    QPainterPath acc;
    if (!m_page)
        return acc;
    const int n = m_shapes.size();
    for (int i = 0; i < n; ++i) {
        ZSymbol *symbol = m_shapes.at(i).data();
        auto *visual = symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
        ZGeometry *geometry = visual ? visual->geometry() : nullptr;
        if (!geometry)
            continue;
        QPainterPath p = geometry->path();
        // An open line has no area of its own: where an operation needs one, or its heads
        // are part of the look, its filled stroke stands for it.
        const bool arrows = geometry->arrowBeginType() != 0 || geometry->arrowEndType() != 0;
        // Two crossing lines enclose no area to intersect, so their strokes are used. Merge keeps
        // the bare path of a line without heads, and a single shape is never replaced by its
        // stroke.
        if (!geometry->isClosed() && n > 1 && (m_type >= 0 || arrows))
            p = lineStrokeOutline(visual);
        p = mapPathToItem(p, m_page.data(), visual);

        // All but the last shape are gathered into one region first: for A, B, C from the bottom
        // up, Subtract gives A united with B, minus C. A single shape goes straight to the switch
        // with an empty region, so Intersect and Subtract leave nothing.
        if (i < n - 1) {
            if (m_type == Merge)
                acc.addPath(p);
            else
                acc = acc.united(p);
            continue;
        }
        switch (m_type) {
        case Merge:
            acc.addPath(p);
            break;
        case Intersect:
            acc = acc.intersected(p);
            break;
        case Unite:
            acc = acc.united(p);
            break;
        case Subtract:
            acc = acc.subtracted(p);
            break;
        case Xor: {
            // Taken before p is added, while acc is still the lower region alone. For equally high
            // boxes spanning x 0 to 2 and 1 to 3, the overlap is 1 to 2, and 0 to 1 and 2 to 3
            // remain.
            const QPainterPath overlap = acc.intersected(p);
            acc.addPath(p);
            acc = acc.subtracted(overlap);
            break;
        }
        default:
            break;
        }
    }
    return acc;
}

void ZShapeGroupCommand::redo()
{
    if (!ZCommandMerge::alive(m_page))
        return;
    m_done = true;
    ZDesignSelection::current().unselectAll();
    if (m_applied)
        return;
    const QList<ZSymbol *> shapes = this->shapes();
    // An earlier redo already made the result, so the outline is not computed again and the same
    // symbol returns.
    if (m_result) {
        m_page->removeSymbols(shapes, false);
        m_page->appendSymbol(m_result.data());
        m_applied = true;
        selector().setIsUsing(true);
        return;
    }
    if (shapes.isEmpty())
        return;

    // An empty outline would replace the shapes by a symbol that shows nothing.
    const QPainterPath acc = combinedPath();
    // Nothing has left the page yet and m_result is still null, so a following undo has nothing to
    // put back.
    if (acc.isEmpty())
        return;
    // Made before the shapes are removed, so that a failure leaves the page as it was.
    ZStyleShape *visual = createPathShapeVisual();
    if (!visual)
        return;
    const QRectF bounds = acc.boundingRect();
    // Named while the shapes are still on the page: a name of theirs given to the result would
    // clash when undo puts them back beside it.
    const QStringList taken = m_page->symbolChildrenName();
    const QString name = ZDefaultNames::nextName(ZDefaultNames::word(ZDefaultNames::Kind::Shape),
                                                 QSet<QString>(taken.cbegin(), taken.cend()));
    m_page->removeSymbols(shapes, false);
    // Not null here: createPathShapeVisual returns a visual only when its geometry is a
    // ZShapePath.
    auto *geometry = qobject_cast<ZShapePath *>(visual->geometry());
    geometry->setPath(acc);
    geometry->setRect(bounds);
    visual->copyStyleFrom(qobject_cast<ZStyleShape *>(shapes.first()->visual()));

    ZSymbol *result = ZSymbol::createSymbol();
    result->setName(name);
    result->setVisual(visual, false);
    result->setZ(m_zValues.last());
    result->adjustEditorRectOnSelf(bounds, false);
    m_result = result;
    m_page->appendSymbol(result);
    m_applied = true;
    selector().setIsUsing(true);
    result->setSelected(true, true);
}

void ZShapeGroupCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_result))
        return;
    m_done = false;
    // If the shapes are already on the page, they must not be appended a second time.
    if (!m_applied || !qobject_cast<ZStyleShape *>(m_result->visual()))
        return;
    ZDesignSelection::current().unselectAll();
    const QList<QPointer<ZSymbol>> held = m_shapes;
    m_page->setUseRefresh(false);
    const QPointF offset = m_result->position();
    // Walks the full list, deleted entries included, so that index i still finds the right z
    // value.
    for (int i = 0; i < held.size(); ++i) {
        ZSymbol *shape = held.at(i).data();
        if (!shape)
            continue;
        // Where the result has been moved to, the shapes go along; each takes back the z it
        // had, so the page's stacking is as before the combination.
        shape->setPosition(shape->position() + offset);
        shape->setZ(m_zValues.at(i));
    }
    m_page->setUseRefresh(true);
    m_page->appendSymbols(shapes());
    m_page->removeSymbol(m_result.data(), false);
    // From here the command owns the detached result and no longer the shapes; the next redo
    // reuses it.
    m_applied = false;
    selector().setIsUsing(true);
}
