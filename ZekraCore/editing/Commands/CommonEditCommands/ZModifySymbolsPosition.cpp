/*
 * Moves a batch of symbols by writing a list of positions, the new ones for redo and the recorded
 * ones for undo, both through apply(). Symbols and positions are paired by index.
 */
#include "editing/Commands/CommonEditCommands/ZModifySymbolsPosition.h"

#include "document/ZItemPlacement.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/ZFinite.h"

#include <cmath>

ZModifySymbolsPosition::ZModifySymbolsPosition(const QList<ZSymbol *> &symbols,
                                               const QList<QPointF> &positions)
    : m_new(positions)
{
    setText(QStringLiteral("移动"));
    for (ZSymbol *symbol : symbols) {
        m_symbols.append(symbol);
        // A null symbol still gets an entry, so that m_old keeps the same indexes as m_symbols.
        m_old.append(symbol ? symbol->position() : QPointF());
    }
}

ZModifySymbolsPosition::~ZModifySymbolsPosition() = default;

void ZModifySymbolsPosition::apply(const QList<QPointF> &positions)
{
    // first() needs a non-empty list, which undo() and redo() check before they call.
    ZPage *page = m_symbols.first()->page();
    if (!page)
        return;
    page->setUseRefresh(false);
    // The caller's lists may differ in length: with three symbols and two new positions, redo
    // moves the first two.
    const int count = qMin(m_symbols.size(), positions.size());
    for (int i = 0; i < count; ++i) {
        ZSymbol *symbol = m_symbols.at(i).data();
        const QPointF &position = positions.at(i);
        if (symbol && zIsFinite(position))
            ZItemPlacement::setPositionExactly(symbol, position);
    }
    page->setUseRefresh(true);
    page->bbxOnSelfUpdated();
}

void ZModifySymbolsPosition::undo()
{
    if (m_symbols.isEmpty() || !ZCommandMerge::alive(m_symbols.first()))
        return;
    m_done = false;
    apply(m_old);
}

void ZModifySymbolsPosition::redo()
{
    if (m_symbols.isEmpty() || !ZCommandMerge::alive(m_symbols.first()))
        return;
    m_done = true;
    apply(m_new);
}
