/*
 * Base undo and redo that touch no document object, a flat memory estimate, and the test by which
 * attribute edits join into one step.
 */
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"

ZUndoCommand::ZUndoCommand(QUndoCommand *parent) : QUndoCommand(parent) { }

ZUndoCommand::~ZUndoCommand() = default;

void ZUndoCommand::undo()
{
    m_done = false;
}

void ZUndoCommand::redo()
{
    m_done = true;
}

qint64 ZUndoCommand::heldBytes() const
{
    return 256;
}

namespace ZCommandMerge {

bool canMergeAttributeEdits(const AttributeEdit &own, const AttributeEdit &other)
{
    // An int value followed by a double gives false, even with equal target, key and property.
    return sameTarget(own.target, other.target) && sameKey(own.mergeKey, other.mergeKey) &&
        own.property == other.property && own.newValue.userType() == other.newValue.userType();
}

} // namespace ZCommandMerge
