#pragma once

#include "editing/Commands/CommonEditCommands/ZUndoCommand.h"
#include "editing/ZHistorySteps.h"
#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUndoCommand>
#include <QVariant>

// Base of the commands that set one named property of an object, either on the object's
// attribute object (when that object has the property) or on the object itself. It reads the
// old value when made, names the step after the property and tells whether the edit changes
// anything; each command keeps how the value is put in and what its merge carries over.
class ZEKRACORE_EXPORT ZAttributeEditCommand : public QUndoCommand
{
public:
    // The edit would set the value the property has already; the history drops it unpushed.
    bool isUnchanged() const { return m_old == m_new; }

    // Whether the property lives on the target's attribute object.
    bool usesContainer() const { return m_useContainer; }

protected:
    // attributes is the target's attribute object, or null when it has none.
    ZAttributeEditCommand(QObject *target, QObject *attributes, const QString &key,
                          const QString &property, const QVariant &value, QUndoCommand *parent)
        : QUndoCommand(parent), m_target(target), m_property(property.toUtf8()), m_mergeKey(key),
          m_new(value)
    {
        setText(ZStepText::forProperty(property));
        if (!target)
            return;
        m_useContainer = attributes && attributes->property(m_property.constData()).isValid();
        m_old = (m_useContainer ? attributes : target)->property(m_property.constData());
    }

    ZCommandMerge::AttributeEdit edit() const
    {
        return { m_target.data(), m_mergeKey, QString::fromUtf8(m_property), m_new };
    }

    // The newer command when it is of the same class and edits the same target and property
    // under the same non-empty merge key with a new value of the same variant type; else null.
    template <typename Command> const Command *mergeable(const QUndoCommand *other) const
    {
        const auto *newer = ZCommandMerge::as<Command>(other);
        if (!newer || !ZCommandMerge::canMergeAttributeEdits(edit(), newer->edit()))
            return nullptr;
        return newer;
    }

    QPointer<QObject> m_target;
    QByteArray m_property;
    QString m_mergeKey;
    QVariant m_old;
    QVariant m_new;
    bool m_useContainer = false;
};
