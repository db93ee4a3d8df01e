/*
 * Sets an argument's value on redo and notes whether its binding outlived that; undo uses the note
 * to choose between binding again and writing the old value.
 */
#include "editing/Commands/CommonEditCommands/ZModifyArgumentCommand.h"

#include "document/arguments/ZArgument.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"

ZModifyArgumentCommand::ZModifyArgumentCommand(ZArgument *argument, const QVariant &value,
                                               QUndoCommand *parent)
    : QUndoCommand(parent), m_argument(argument), m_new(value)
{
    setText(QStringLiteral("修改参数"));
    if (!argument)
        return;
    // The binding is read before the first redo, because setValue may remove it and undo would
    // then not know what to bind to.
    m_previousBindingTarget = argument->bindingTarget();
    m_previousBindingIndex = argument->bindingTargetIndex();
    m_old = argument->effectiveValue(0);
}

ZModifyArgumentCommand::~ZModifyArgumentCommand() = default;

void ZModifyArgumentCommand::undo()
{
    if (!ZCommandMerge::alive(m_argument))
        return;
    // A previous target destroyed in the meantime reads as null here, so undo then writes the old
    // value.
    if (m_previousBindingTarget && !m_wroteThrough)
        m_argument->setBindingTarget(m_previousBindingTarget, m_previousBindingIndex);
    else
        m_argument->setValue(m_old);
}

void ZModifyArgumentCommand::redo()
{
    if (!ZCommandMerge::alive(m_argument))
        return;
    m_argument->setValue(m_new);
    m_wroteThrough = m_previousBindingTarget && m_argument->bindingTarget();
}
