/*
 * Sets a gradient stop's position and has the stop re-sort its model, except on the first redo,
 * which only records that it ran.
 */
#include "editing/Commands/CommonEditCommands/ZModifyGradientPositionCommand.h"

#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"

#include <cmath>

ZModifyGradientPositionCommand::ZModifyGradientPositionCommand(QObject *target, const QString &key,
                                                               double position,
                                                               QUndoCommand *parent)
    : QUndoCommand(parent), m_stop(qobject_cast<ZGradient *>(target)), m_mergeKey(key)
{
    setText(QStringLiteral("移动渐变色标"));
    if (m_stop)
        m_old = m_stop->position();
    // m_old must be read before this line, since it stands in for a position that is NaN or
    // infinite.
    m_new = std::isfinite(position) ? position : m_old;
}

ZModifyGradientPositionCommand::~ZModifyGradientPositionCommand() = default;

void ZModifyGradientPositionCommand::undo()
{
    if (!ZCommandMerge::alive(m_stop))
        return;
    m_stop->setPosition(m_old);
    // Sorting comes after the position is set, so that it orders the stop by the restored
    // position.
    m_stop->updateSort();
}

void ZModifyGradientPositionCommand::redo()
{
    if (!ZCommandMerge::alive(m_stop))
        return;
    m_stop->setPosition(m_new);
    if (m_executedOnce)
        m_stop->updateSort();
    else
        m_executedOnce = true;
}

bool ZModifyGradientPositionCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZModifyGradientPositionCommand>(other);
    if (!newer || !ZCommandMerge::sameTarget(m_stop, newer->m_stop) ||
        !ZCommandMerge::sameKey(m_mergeKey, newer->m_mergeKey))
        return false;
    // The undo stack has already run the newer command's redo when it asks for a merge, so only
    // the end position is taken: 0.2 to 0.3 and 0.3 to 0.6 become one move that undoes to 0.2.
    m_new = newer->m_new;
    return true;
}
