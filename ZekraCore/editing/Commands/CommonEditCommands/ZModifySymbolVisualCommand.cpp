/*
 * Switches a symbol between two visuals through setVisual(), the same call in both directions.
 * Each step ends in updateOwnership(), as does the constructor, so ownership is already settled
 * for a command that is never redone.
 */
#include "editing/Commands/CommonEditCommands/ZModifySymbolVisualCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"

ZModifySymbolVisualCommand::ZModifySymbolVisualCommand(ZSymbol *symbol, ZSymbolVisual *visual,
                                                       QUndoCommand *parent)
    : ZUndoCommand(parent), m_symbol(symbol), m_visuals(visual, symbol ? symbol->visual() : nullptr)
{
    setText(QStringLiteral("替换图形"));
    updateOwnership();
}

ZModifySymbolVisualCommand::~ZModifySymbolVisualCommand() = default;

void ZModifySymbolVisualCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = false;
    m_symbol->setVisual(m_visuals.replaced(), false);
    updateOwnership();
}

void ZModifySymbolVisualCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    m_symbol->setVisual(m_visuals.replacement(), false);
    updateOwnership();
}

void ZModifySymbolVisualCommand::updateOwnership()
{
    // Once the symbol is destroyed its QPointer reads null, and neither visual counts as held by
    // it.
    m_visuals.follow(m_symbol ? m_symbol->visual() : nullptr);
}
