#pragma once

#include "editing/Commands/CommonEditCommands/ZAttributeEditCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointer>

#include <memory>

class ZArgument;
class ZPropertyEditState;

// Sets one named property of a scene object. When the object is an attribute container whose
// attribute object has a property of that name, the attribute object's property is set, not
// the object's own. A property that holds a page argument is changed through the argument
// (ZArgument::setValue), so that the argument object and its binding survive the change.
//
// Undo puts the old value back. What a property's setter changes beyond the value (a symbol's
// turn moves its position, a map sheet's margin re-places its members, a style shape's round
// pen sets its cap and join) and a value the setter adjusts (a name made unique) are the
// business of the object that owns the property: the command asks it for a ZPropertyEditState
// (ZNamable::propertyEditState) when it is made and calls that after each redo and undo. The
// value itself is set as given: a turn of 360 stays 360. For an argument: when the new value
// went through to the argument's binding target (the argument stayed bound), the old value is
// written back the same way; when setting the value unbound the argument, undo binds it again
// as it was.
//
// The command repaints nothing: the page view follows the objects' own change signals.
//
// Merges (ZCommandId::Attribute) with a newer edit of the same object and property that
// carries the same non-empty merge key and a new value of the same variant type.
class ZEKRACORE_EXPORT ZModifyItemAttrbuteCommand : public ZAttributeEditCommand
{
public:
    // The old value is read now: from the attribute object when it has the property, else
    // from target; for an argument, its effective value.
    ZModifyItemAttrbuteCommand(QObject *target, const QString &key, const QString &property,
                               const QVariant &value, QUndoCommand *parent = nullptr);
    ~ZModifyItemAttrbuteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::Attribute; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    // The object whose property is set: the attribute object or the target; null when gone.
    QObject *holder() const;
    // Puts value into the property; undoing restores the binding where redo removed it.
    void apply(const QVariant &value, bool undoing);

    // What the owner of the property keeps beyond the values; null when nothing.
    std::unique_ptr<ZPropertyEditState> m_state;
    bool m_redone = false;
    // The value the first redo gave (for a state that keepsValueSet()), reused by later redos.
    bool m_valueResolved = false;
    // What the argument in the property was bound to before redo set its value, and whether
    // it was still bound afterwards (the value went through to the target).
    QPointer<ZArgument> m_previousBindingTarget;
    int m_previousBindingIndex = 0;
    bool m_wroteThrough = false;
};
