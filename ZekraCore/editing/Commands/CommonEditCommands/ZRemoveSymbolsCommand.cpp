/*
 * Takes a group of symbols off one page as a single step and restores them together. m_symbols is
 * the fixed request; each redo rebuilds m_taken from it with the symbols then on the page, and
 * undo and the destructor work from m_taken alone. Symbols deleted in the meantime drop out
 * through alive().
 */
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolsCommand.h"

#include "document/ZDesignSelection.h"
#include "editing/Commands/CommonEditCommands/ZStoredOrder.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/ZHistorySteps.h"
#include "runtime/ZekraCore.h"

ZRemoveSymbolsCommand::ZRemoveSymbolsCommand(ZPage *page, const QList<ZSymbol *> &symbols)
    : m_page(page)
{
    setText(QStringLiteral("删除"));
    for (ZSymbol *symbol : symbols)
        m_symbols.append(symbol);
}

qint64 ZRemoveSymbolsCommand::heldBytes() const
{
    qint64 bytes = ZUndoCommand::heldBytes();
    for (const QPointer<ZSymbol> &symbol : m_symbols)
        bytes += ZStepSize::ofObjectTree(symbol);
    return bytes;
}

ZRemoveSymbolsCommand::~ZRemoveSymbolsCommand()
{
    // After an undo the symbols are back with the page, so nothing is owned.
    if (!m_done)
        return;
    const QList<ZSymbol *> owned = alive(m_taken);
    for (ZSymbol *symbol : owned) {
        if (!symbol->page())
            delete symbol;
    }
}

QList<ZSymbol *> ZRemoveSymbolsCommand::alive(const QList<QPointer<ZSymbol>> &list)
{
    QList<ZSymbol *> symbols;
    for (const QPointer<ZSymbol> &symbol : list) {
        // A deleted symbol reads as null. For example, A, null, B, A gives A, B, so no symbol is
        // removed, inserted or deleted twice.
        if (symbol && !symbols.contains(symbol.data()))
            symbols.append(symbol.data());
    }
    return symbols;
}

void ZRemoveSymbolsCommand::undo()
{
    if (!ZCommandMerge::alive(m_page))
        return;
    m_done = false;
    // Copied before m_taken is cleared, because the append and the selection below still need the
    // list.
    const QList<ZSymbol *> symbols = alive(m_taken);
    m_taken.clear();
    m_page->appendSymbols(symbols);
    // Back to their places in the page's list, not to its end.
    restoreStoredOrder(m_page, m_pageOrder);
    selector().setIsUsing(true);
    ZDesignSelection::current().select(symbols, true);
}

void ZRemoveSymbolsCommand::redo()
{
    if (!ZCommandMerge::alive(m_page))
        return;
    m_done = true;
    // The selection model drops the symbols as they leave the page.
    m_taken.clear();
    m_pageOrder = storedOrderOf(m_page);
    QList<ZSymbol *> onPage;
    const QList<ZSymbol *> symbols = alive(m_symbols);
    for (ZSymbol *symbol : symbols) {
        // Tested at every redo, not once at construction, since a symbol may have changed page in
        // between.
        if (symbol->page() == m_page) {
            onPage.append(symbol);
            m_taken.append(symbol);
        }
    }
    m_page->removeSymbols(onPage, false);
    selector().setIsUsing(true);
}
