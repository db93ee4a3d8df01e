#pragma once

#include "editing/Commands/CommonEditCommands/ZAttributeEditCommand.h"
#include "runtime/ZekraCoreExport.h"

// Sets one named property of a shape geometry: on the geometry's attribute object when that
// object has the property, else on the target itself. Undo puts the old value back.
//
// Merges (ZCommandId::GeometryAttribute) by the rule of the item attribute command: same
// target and property, same non-empty merge key, new values of the same variant type.
class ZEKRACORE_EXPORT ZModifyGeometryAttrbuteCommand : public ZAttributeEditCommand
{
public:
    ZModifyGeometryAttrbuteCommand(QObject *target, const QString &key, const QString &property,
                                   const QVariant &value, QUndoCommand *parent = nullptr);
    ~ZModifyGeometryAttrbuteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::GeometryAttribute; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QVariant &value);
};
