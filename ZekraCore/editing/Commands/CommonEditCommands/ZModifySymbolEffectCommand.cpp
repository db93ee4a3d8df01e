#include "editing/Commands/CommonEditCommands/ZModifySymbolEffectCommand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"

ZModifySymbolEffectCommand::ZModifySymbolEffectCommand(ZSymbol *symbol, ZSymbolEffectGroup *group)
    : m_newGroup(group), m_oldGroup(symbol ? symbol->effect() : nullptr), m_symbol(symbol)
{
    setText(QStringLiteral("修改效果"));
    updateOwnership();
}

ZModifySymbolEffectCommand::~ZModifySymbolEffectCommand()
{
    if (m_ownsNew)
        delete m_newGroup.data();
    if (m_ownsOld)
        delete m_oldGroup.data();
}

void ZModifySymbolEffectCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = false;
    m_symbol->restoreEffect(m_oldGroup.data());
    updateOwnership();
}

void ZModifySymbolEffectCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol))
        return;
    m_done = true;
    // A refusal leaves the old group on the symbol; updateOwnership() sees it there.
    m_symbol->setEffect(m_newGroup.data(), false);
    updateOwnership();
}

void ZModifySymbolEffectCommand::updateOwnership()
{
    const ZSymbolEffectGroup *current = m_symbol ? m_symbol->effect() : nullptr;
    m_ownsNew = m_newGroup && m_newGroup.data() != current;
    m_ownsOld = m_oldGroup && m_oldGroup.data() != current;
}
