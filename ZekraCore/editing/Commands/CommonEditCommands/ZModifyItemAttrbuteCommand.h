#pragma once

#include "document/ZPageMemberStates.h"
#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

class ZArgument;

// Sets one named property of a scene object. When the object is an attribute container whose
// attribute object has a property of that name, the attribute object's property is set, not
// the object's own. A property that holds a page argument is changed through the argument
// (ZArgument::setValue), so that the argument object and its binding survive the change.
//
// Undo puts the old value back; for a style shape's "roundPen" it puts back the pen's cap and
// join as they were (false alone would not say which square or bevel they had). A "name" is
// made unique among the object's siblings when it is set; redo after undo sets the name that
// came out the first time, so undo and redo do not count the name up. A symbol's "rotationZ"
// turns the symbol about its centre, which moves its position: undo puts back the position it
// had before, and a redo after an undo the position the first redo gave, instead of turning
// it back and forth about a centre computed again (which rounds in the last digits, more with
// every round trip). The angle itself is set as given: 360 stays 360. A map sheet's
// "mapMargin" may make the sheet fit its extent again (inside the world, at another scale) and
// re-place its members; setting the old margin does not compute that back, so undo also puts
// back the extent and the members' places the sheet had when the command was made. For an
// argument: when the new value went through to the argument's binding target (the argument
// stayed bound), the old value is written back the same way; when setting the value unbound the
// argument, undo binds it again as it was.
//
// Merges (ZCommandId::Attribute) with a newer edit of the same object and property that
// carries the same non-empty merge key and a new value of the same variant type.
class ZEKRACORE_EXPORT ZModifyItemAttrbuteCommand : public QUndoCommand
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

    // The edit would set the value the property has already; the history drops it unpushed.
    bool isUnchanged() const { return m_old == m_new; }

    // Whether the property lives on the target's attribute object.
    bool usesContainer() const { return m_useContainer; }

private:
    // The object whose property is set: the attribute object or the target; null when gone.
    QObject *holder() const;
    // Puts value into the property; undoing restores the binding where redo removed it.
    void apply(const QVariant &value, bool undoing);
    ZCommandMerge::AttributeEdit edit() const;

    QPointer<QObject> m_target;
    QByteArray m_property;
    QString m_mergeKey;
    QVariant m_old;
    QVariant m_new;
    bool m_useContainer = false;
    // The holder's pen before the command, when it is a style shape and the property is
    // "roundPen".
    QPen m_oldPen;
    bool m_restoresPen = false;
    // For a symbol's "rotationZ": its position before the command and after the first redo.
    bool m_keepsPosition = false;
    bool m_newPositionKnown = false;
    QPointF m_oldPosition;
    QPointF m_newPosition;
    // For a map sheet's margin: the sheet's extent and its members' places before the command.
    ZPageMemberStates m_sheetState;
    // The name the first redo gave, reused by later redos.
    bool m_nameResolved = false;
    // What the argument in the property was bound to before redo set its value, and whether
    // it was still bound afterwards (the value went through to the target).
    QPointer<ZArgument> m_previousBindingTarget;
    int m_previousBindingIndex = 0;
    bool m_wroteThrough = false;
};
