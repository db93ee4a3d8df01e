/*
 * Places a group of symbols on a page as one undoable step. The constructor alone sets their z
 * values, so the selection matters only at that moment; redo and undo append and remove whichever
 * symbols still exist. The destructor frees those on no page when the command is not done.
 */
#include "editing/Commands/CommonEditCommands/ZAddSymbolsCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"

#include <cmath>

ZAddSymbolsCommand::ZAddSymbolsCommand(ZPage *page, const QList<ZSymbol *> &symbols) : m_page(page)
{
    setText(QStringLiteral("添加"));
    for (ZSymbol *symbol : symbols)
        m_symbols.append(symbol);
    if (!page)
        return;

    // The page refreshes once for the command, not once per symbol.
    const bool refresh = page->useRefresh();
    page->setUseRefresh(false);
    // Null entries count too: they are skipped below but leave a gap in the z values.
    const int n = symbols.size();
    const QList<ZSymbol *> selection = page == ZDesignSelection::current().designPage()
        ? ZDesignSelection::current().symbolSelection()
        : QList<ZSymbol *>();
    if (!selection.isEmpty()) {
        ZSymbol *top = ZPage::getSortedSymbolsByZ(selection, true).last();
        const double zTop = top->z();
        const double zCeil = ZPage::zCeil(page->symbolChildren(), top);
        // Between the selection's top and the next symbol above, all strictly below that
        // symbol; one apart when nothing is above.
        const double step = std::isinf(zCeil) ? 1.0 : (zCeil - zTop) / (n + 3);
        // With zTop 4, zCeil 9 and two symbols, step is 5 / 5 = 1 and they get 5 and 6, leaving
        // three steps free below the ceiling.
        for (int i = 0; i < n; ++i) {
            if (ZSymbol *symbol = symbols.at(i))
                symbol->setZ(std::isinf(zCeil) ? zTop + 1 + i : zTop + (i + 1) * step);
        }
    } else {
        const double base = page->topLayerZ();
        for (int i = 0; i < n; ++i) {
            if (ZSymbol *symbol = symbols.at(i))
                symbol->setZ(base + i);
        }
    }
    // Puts back the earlier setting rather than true, so a page whose refresh was already off
    // stays that way.
    page->setUseRefresh(refresh);
}

ZAddSymbolsCommand::~ZAddSymbolsCommand()
{
    if (m_done)
        return;
    // Out of the document while undone: the symbols are the command's.
    const QList<ZSymbol *> owned = symbols();
    for (ZSymbol *symbol : owned) {
        if (!symbol->page())
            delete symbol;
    }
}

QList<ZSymbol *> ZAddSymbolsCommand::symbols() const
{
    QList<ZSymbol *> alive;
    // A symbol listed twice is returned once, or the destructor would delete it twice.
    for (const QPointer<ZSymbol> &symbol : m_symbols) {
        if (symbol && !alive.contains(symbol.data()))
            alive.append(symbol.data());
    }
    return alive;
}

void ZAddSymbolsCommand::undo()
{
    if (!ZCommandMerge::alive(m_page))
        return;
    m_done = false;
    ZDesignSelection::current().unselectAll();
    m_page->removeSymbols(symbols(), false);
}

void ZAddSymbolsCommand::redo()
{
    if (!ZCommandMerge::alive(m_page))
        return;
    m_done = true;
    m_page->appendSymbols(symbols());
}
