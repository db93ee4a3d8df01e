#include "editing/Commands/CommonEditCommands/ZAddEffectCommand.h"

#include "document/ZDesignSelection.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "runtime/ZekraCore.h"

ZAddEffectCommand::ZAddEffectCommand(ZSymbol *symbol, ZSymbolEffect *effect,
                                     ZSymbolEffect *reference)
    : m_symbol(symbol), m_effect(effect), m_reference(reference)
{
    setText(QStringLiteral("添加效果"));
    updateOwnership();
}

ZAddEffectCommand::~ZAddEffectCommand()
{
    // The effect first: deleting the group would take an effect still in it along.
    if (m_ownsEffect)
        delete m_effect.data();
    if (m_ownsGroup)
        delete m_group.data();
}

void ZAddEffectCommand::undo()
{
    if (!ZCommandMerge::alive(m_symbol, m_effect))
        return;
    m_done = false;
    // An editor open on the effect is closed before the effect goes.
    ZDesignSelection::current().resetTool(nullptr, m_effect.data());
    m_symbol->removeElement(m_effect.data(), false);
    updateOwnership();
}

void ZAddEffectCommand::redo()
{
    if (!ZCommandMerge::alive(m_symbol, m_effect))
        return;
    m_done = true;
    if (ZSymbolEffectGroup *group = m_symbol->effect()) {
        int index = group->indexOfEffect(m_reference.data());
        if (index < 0)
            index = group->count() - 1;
        group->insertEffect(index + 1, m_effect.data());
    } else {
        // A group this command made earlier and the symbol refused is used again.
        if (!m_group || !m_ownsGroup)
            m_group = new ZSymbolEffectGroup(nullptr);
        m_group->appendEffect(m_effect.data());
        if (!m_symbol->setEffect(m_group.data(), false)) {
            // Refused by the size limit: the effect stays with the command, out of any group.
            m_group->removeEffect(m_effect.data(), false);
        }
    }
    updateOwnership();
}

void ZAddEffectCommand::updateOwnership()
{
    ZSymbolEffectGroup *current = m_symbol ? m_symbol->effect() : nullptr;
    m_ownsEffect = m_effect && !(current && current->containsEffect(m_effect.data()));
    m_ownsGroup = m_group && m_group.data() != current;
}
