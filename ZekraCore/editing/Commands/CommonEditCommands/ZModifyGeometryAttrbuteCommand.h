#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

// Sets one named property of a shape geometry: on the geometry's attribute object when that
// object has the property, else on the target itself. Undo puts the old value back.
//
// Merges (ZCommandId::GeometryAttribute) by the rule of the item attribute command: same
// target and property, same non-empty merge key, new values of the same variant type.
class ZEKRACORE_EXPORT ZModifyGeometryAttrbuteCommand : public QUndoCommand
{
public:
    ZModifyGeometryAttrbuteCommand(QObject *target, const QString &key, const QString &property,
                                   const QVariant &value, QUndoCommand *parent = nullptr);
    ~ZModifyGeometryAttrbuteCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return ZCommandId::GeometryAttribute; }
    bool mergeWith(const QUndoCommand *other) override;

    // The edit would set the value the property has already; the history drops it unpushed.
    bool isUnchanged() const { return m_old == m_new; }

    // Whether the property lives on the geometry's attribute object.
    bool usesContainer() const { return m_useContainer; }

private:
    void apply(const QVariant &value);
    ZCommandMerge::AttributeEdit edit() const;

    QPointer<QObject> m_target;
    QByteArray m_property;
    QString m_mergeKey;
    QVariant m_old;
    QVariant m_new;
    bool m_useContainer = false;
};
