#include "editing/Commands/CommonEditCommands/ZMoveEffectCommand.h"

#include "document/ZSymbolEffectGroup.h"

#include <QtGlobal>

ZMoveEffectCommand::ZMoveEffectCommand(ZSymbolEffectGroup *group, int from, int to)
    : m_group(group), m_from(from), m_to(to)
{
    setText(QStringLiteral("调整效果顺序"));
}

ZMoveEffectCommand::~ZMoveEffectCommand() = default;

void ZMoveEffectCommand::undo()
{
    if (!m_group || m_landed < 0)
        return;
    m_group->moveEffect(m_landed, m_from);
    m_landed = -1;
}

void ZMoveEffectCommand::redo()
{
    m_landed = -1;
    if (!m_group)
        return;
    const int count = m_group->count();
    // The positions moveEffect() ignores.
    if (m_from == m_to || m_from < 0 || m_from >= count || m_to < 0 || m_to > count)
        return;
    m_group->moveEffect(m_from, m_to);
    // Taken out first, the effect lands at to, or last when to is past the shortened list.
    m_landed = qMin(m_to, count - 1);
}
