/*
 * Takes one symbol off a page and later puts the same object back. Redo saves the page's stored
 * order and detaches the symbol; undo appends it and then reapplies that order. m_taken keeps undo
 * and the destructor away from a symbol that redo did not find on the page.
 */
#include "editing/Commands/CommonEditCommands/ZRemoveSymbolCommand.h"

#include "editing/Commands/CommonEditCommands/ZStoredOrder.h"

#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistorySteps.h"
#include "runtime/ZekraCore.h"

ZRemoveSymbolCommand::ZRemoveSymbolCommand(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_symbol(symbol)
{
    setText(QStringLiteral("删除"));
}

qint64 ZRemoveSymbolCommand::heldBytes() const
{
    return ZUndoCommand::heldBytes() + ZStepSize::ofObjectTree(m_symbol);
}

ZRemoveSymbolCommand::~ZRemoveSymbolCommand()
{
    // A symbol that has a page again belongs there, so only a detached one is deleted.
    if (m_done && m_taken && m_symbol && !m_symbol->page())
        delete m_symbol.data();
}

void ZRemoveSymbolCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    m_done = false;
    if (m_taken) {
        m_page->appendSymbol(m_symbol);
        // Back to its place in the page's list, not to its end.
        restoreStoredOrder(m_page, m_pageOrder);
    }
    m_taken = false;
}

void ZRemoveSymbolCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    m_done = true;
    // The selection model drops the symbol as it leaves the page.
    m_taken = m_symbol->page() == m_page;
    // Must be read before the removal, while the symbol still has its place.
    m_pageOrder = storedOrderOf(m_page);
    m_page->removeSymbol(m_symbol, false);
}
