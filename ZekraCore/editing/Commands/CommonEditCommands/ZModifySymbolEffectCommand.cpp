/*
 * Switches a symbol between its former effect group and a new one. Undo and redo both set the
 * flag, hand over a group, then let updateOwnership() compare against what the symbol really
 * holds.
 */
#include "editing/Commands/CommonEditCommands/ZModifySymbolEffectCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"

ZModifySymbolEffectCommand::ZModifySymbolEffectCommand(ZSymbol *symbol, ZSymbolEffectGroup *group)
    : m_groups(group, symbol ? symbol->effect() : nullptr), m_symbol(symbol)
{
    setText(QStringLiteral("修改效果"));
    updateOwnership();
}

ZModifySymbolEffectCommand::~ZModifySymbolEffectCommand() = default;

void ZModifySymbolEffectCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = false;
    m_symbol->restoreEffect(m_groups.replaced());
    updateOwnership();
}

void ZModifySymbolEffectCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    // A refusal leaves the old group on the symbol; updateOwnership() sees it there.
    m_symbol->setEffect(m_groups.replacement(), false);
    // With old group A and new group B, an accepted change leaves the command owning A, a refused
    // one B.
    updateOwnership();
}

void ZModifySymbolEffectCommand::updateOwnership()
{
    m_groups.follow(m_symbol ? m_symbol->effect() : nullptr);
}
