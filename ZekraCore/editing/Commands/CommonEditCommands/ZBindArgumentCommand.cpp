/*
 * Switches an argument between the binding read at construction and a new one; both directions go
 * through setBindingTarget, and neither records whether it has run.
 */
#include "editing/Commands/CommonEditCommands/ZBindArgumentCommand.h"

#include "document/arguments/ZArgument.h"

ZBindArgumentCommand::ZBindArgumentCommand(ZArgument *argument, ZArgument *target, int index,
                                           QUndoCommand *parent)
    : ZUndoCommand(parent), m_argument(argument), m_target(target),
      m_previousTarget(argument ? argument->bindingTarget() : nullptr), m_index(index),
      m_previousIndex(argument ? argument->bindingTargetIndex() : -1),
      m_hasTarget(target != nullptr)
{
    setText(QStringLiteral("绑定参数"));
    // A QPointer turns null when its object is deleted, so this flag is what tells a vanished
    // previous target from no binding at all.
    m_hasPreviousTarget = m_previousTarget != nullptr;
}

ZBindArgumentCommand::~ZBindArgumentCommand() = default;

void ZBindArgumentCommand::undo()
{
    // A binding to an argument that no longer exists cannot be restored.
    if (!ZCommandMerge::alive(m_argument) || (m_hasPreviousTarget && !m_previousTarget))
        return;
    m_argument->setBindingTarget(m_previousTarget, m_previousIndex);
}

void ZBindArgumentCommand::redo()
{
    if (!ZCommandMerge::alive(m_argument) || (m_hasTarget && !m_target))
        return;
    m_argument->setBindingTarget(m_target, m_index);
}
