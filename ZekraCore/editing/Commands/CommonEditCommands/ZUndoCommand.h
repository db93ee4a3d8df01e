#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

// Command ids (QUndoCommand::id()) of the mergeable command classes. The undo stack offers a
// new command to the one below it only when both report the same id, and every mergeWith()
// first checks that the other command is of its own class, since several classes share an id.
// Commands of every other class report NoMerge and never merge.
namespace ZCommandId {
constexpr int NoMerge = -1;
// Item attribute, gradient stop position and symbol editor rectangle edits.
constexpr int Attribute = 0;
constexpr int GeometryAttribute = 1;
constexpr int ShapeControlPoint = 1000;
constexpr int ShapeLineLengthAndAngle = 1001;
constexpr int BackgroundGradient = 1002;
} // namespace ZCommandId

// The merge id of an edit: every command of one continuous edit (a drag, a slider) carries the
// same id, chosen by the caller; a one-off edit carries kNoMergeId. Always 64 bits wide: ids
// made from time stamps or pointers must not be cut down to an int, or two unrelated edits
// could merge.
using ZMergeId = qint64;
constexpr ZMergeId kNoMergeId = -1;

// Base of the document's undo commands: remembers whether the command's change is applied.
//
// Conventions of the classes derived from it (and of the commands derived from QUndoCommand
// directly):
// - Document objects are held through QPointer. When a target is gone, redo() and undo()
//   change nothing, the done flag included (ZCommandMerge::alive): the change was not made,
//   so the command keeps owning what it owned. No body reports an error.
// - A command owns the document objects that are out of the document in its current state and
//   deletes them in its destructor; redo() and undo() only detach, they never delete.
// - redo() and undo() set the done flag themselves and do not call the bodies of this class.
class ZEKRACORE_EXPORT ZUndoCommand : public QUndoCommand
{
public:
    // A command counts as done from its construction on: the stack executes it by pushing it.
    explicit ZUndoCommand(QUndoCommand *parent = nullptr);
    ~ZUndoCommand() override;

    // Only set the done flag.
    void undo() override;
    void redo() override;

    // True while the command's change is applied to the document.
    bool done() const { return m_done; }

    // What the command keeps in memory, estimated in bytes, for the history's memory budget:
    // the pictures and the document objects it holds, done or undone. Its children count
    // separately. The default is a small share for the command and its values.
    virtual qint64 heldBytes() const;
    // Whether heldBytes() stays as it is from now on; false while what the command will hold
    // is still on its way, so the history measures it again at its next change.
    virtual bool heldBytesSettled() const { return true; }

protected:
    bool m_done = true;
};

// The merge rules that several command classes share. In each, "own" is the command on top of
// the stack and "other" the newer one just pushed.
namespace ZCommandMerge {

// The other command as the receiver's class, or null when it is of another class.
template <typename Command> const Command *as(const QUndoCommand *other)
{
    return dynamic_cast<const Command *>(other);
}

// True when every pointer still holds its object.
template <typename... T> bool alive(const QPointer<T> &...targets)
{
    return (!targets.isNull() && ...);
}

// Both commands act on the one object, which still exists.
inline bool sameTarget(const QObject *own, const QObject *other)
{
    return own && own == other;
}

// One continuous edit: own id is not kNoMergeId and the ids are equal.
inline bool sameEdit(ZMergeId own, ZMergeId other)
{
    return own != kNoMergeId && own == other;
}

// The same for the classes whose ids only count above 0 (0 and below never merge).
inline bool samePositiveEdit(ZMergeId own, ZMergeId other)
{
    return own > 0 && own == other;
}

// One continuous edit named by a text key: own key is not empty and the keys are equal.
inline bool sameKey(const QString &own, const QString &other)
{
    return !own.isEmpty() && own == other;
}

// What an attribute-style edit (a named property of one object set to a new value) merges by.
struct AttributeEdit
{
    const QObject *target;
    QString mergeKey;
    QString property;
    QVariant newValue;
};

// The rule of the attribute-style commands: same target, own key not empty and equal to the
// other's, same property, and new values of the same variant type. On a merge the receiver
// takes the other's new value and keeps its own old one.
ZEKRACORE_EXPORT bool canMergeAttributeEdits(const AttributeEdit &own, const AttributeEdit &other);

} // namespace ZCommandMerge
