/*
 * Runs the redo and undo cycle shared by the splitting commands, leaving the making and placing of
 * pieces to subclasses. A flag records which side is on the page, and it steers both the swaps and
 * what the destructor frees.
 */
#include "editing/Commands/CommonEditCommands/ZSplitSymbolCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "runtime/ZekraCore.h"

ZSplitSymbolCommand::ZSplitSymbolCommand(ZPage *page, ZSymbol *symbol)
    : m_page(page), m_source(symbol), m_sourceZ(symbol ? symbol->z() : 0)
{ }

ZSplitSymbolCommand::~ZSplitSymbolCommand()
{
    if (m_applied) {
        // A symbol that lies on a page belongs to that page, so only one without a page is deleted
        // here.
        if (m_source && !m_source->page())
            delete m_source.data();
        return;
    }
    for (const QPointer<ZSymbol> &piece : qAsConst(m_pieces)) {
        if (piece && !piece->page())
            delete piece.data();
    }
}

QList<ZSymbol *> ZSplitSymbolCommand::pieces() const
{
    QList<ZSymbol *> symbols;
    for (const QPointer<ZSymbol> &piece : m_pieces) {
        if (piece)
            symbols.append(piece.data());
    }
    return symbols;
}

void ZSplitSymbolCommand::redo()
{
    if (!ZCommandMerge::alive(m_page, m_source))
        return;
    ZDesignSelection::current().unselectAll();
    m_done = true;
    if (m_applied)
        return;
    // Pieces kept from an earlier redo skip the building, so a later redo brings back the same
    // symbols.
    if (m_pieces.isEmpty() && !buildPieces())
        return;
    // Without pieces the source stays: taking it off would lose what it shows.
    const QList<ZSymbol *> pieces = this->pieces();
    if (pieces.isEmpty())
        return;
    swapIn(pieces);
    m_applied = true;
}

void ZSplitSymbolCommand::undo()
{
    if (!ZCommandMerge::alive(m_page, m_source))
        return;
    const QList<ZSymbol *> pieces = this->pieces();
    if (pieces.isEmpty())
        return;
    ZDesignSelection::current().unselectAll();
    m_done = false;
    if (!m_applied)
        return;
    m_page->removeSymbols(pieces, false);
    m_page->appendSymbol(m_source.data());
    // The z is set after the append, so the recorded value is the one that stays.
    m_source->setZ(m_sourceZ);
    m_applied = false;
    selector().setIsUsing(true);
}
