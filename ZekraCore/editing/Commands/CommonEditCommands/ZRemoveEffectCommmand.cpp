/*
 * Takes an effect out of a symbol's group and returns it to its original index. m_takenOut carries
 * ownership between redo, undo and the destructor.
 */
#include "editing/Commands/CommonEditCommands/ZRemoveEffectCommmand.h"

#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"

ZRemoveEffectCommmand::ZRemoveEffectCommmand(ZSymbol *symbol, ZSymbolEffect *effect)
    : m_effect(effect), m_symbol(symbol),
      m_index(symbol && symbol->effect() ? symbol->effect()->indexOfEffect(effect) : -1)
{
    setText(QStringLiteral("删除效果"));
}

ZRemoveEffectCommmand::~ZRemoveEffectCommmand()
{
    // If the effect was already destroyed elsewhere, the QPointer is null and the delete does
    // nothing.
    if (m_takenOut)
        delete m_effect.data();
}

void ZRemoveEffectCommmand::undo()
{
    if (m_index < 0 || !ZCommandMerge::alive(m_symbol, m_effect))
        return;
    m_done = false;
    ZSymbolEffectGroup *group = m_symbol->effect();
    // The flag is cleared only when the insertion succeeds; otherwise the command still owns the
    // effect and deletes it in the end.
    if (m_takenOut && group && group->insertEffect(m_index, m_effect.data()))
        m_takenOut = false;
}

void ZRemoveEffectCommmand::redo()
{
    if (m_index < 0 || !ZCommandMerge::alive(m_symbol, m_effect))
        return;
    m_done = true;
    // Only an effect still in the group is taken (and so owned).
    ZSymbolEffectGroup *group = m_symbol->effect();
    if (group && group->containsEffect(m_effect.data())) {
        m_symbol->removeElement(m_effect.data(), false);
        m_takenOut = true;
    }
}
