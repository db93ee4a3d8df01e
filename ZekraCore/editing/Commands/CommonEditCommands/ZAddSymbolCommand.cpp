#include "editing/Commands/CommonEditCommands/ZAddSymbolCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "runtime/ZekraCore.h"

ZAddSymbolCommand::ZAddSymbolCommand(ZPage *page, ZSymbol *symbol) : m_page(page), m_symbol(symbol)
{
    setText(QStringLiteral("添加"));
    if (!page || !symbol)
        return;
    // The page refreshes once for the command, not for the z change.
    const bool refresh = page->useRefresh();
    page->setUseRefresh(false);
    symbol->setZ(page->topLayerZ());
    page->setUseRefresh(refresh);
}

ZAddSymbolCommand::~ZAddSymbolCommand()
{
    // Out of the document while undone: the symbol is the command's. One that some page
    // holds again is that page's.
    if (!m_done && m_symbol && !m_symbol->page())
        delete m_symbol.data();
}

void ZAddSymbolCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    m_done = false;
    ZDesignSelection::current().unselectAll();
    m_page->removeSymbol(m_symbol, false);
}

void ZAddSymbolCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_symbol))
        return;
    m_done = true;
    m_page->appendSymbol(m_symbol);
}
