#include "editing/Commands/CommonEditCommands/ZModifyGeometryAttrbuteCommand.h"

#include "document/geometry/ZGeometry.h"
#include "editing/ZHistorySteps.h"

namespace {

QObject *attributeObjectOf(QObject *target)
{
    auto *geometry = qobject_cast<ZGeometry *>(target);
    return geometry ? geometry->attribute() : nullptr;
}

} // namespace

ZModifyGeometryAttrbuteCommand::ZModifyGeometryAttrbuteCommand(QObject *target, const QString &key,
                                                               const QString &property,
                                                               const QVariant &value,
                                                               QUndoCommand *parent)
    : QUndoCommand(parent), m_target(target), m_property(property.toUtf8()), m_mergeKey(key),
      m_new(value)
{
    setText(ZStepText::forProperty(property));
    if (!target)
        return;
    QObject *attributes = attributeObjectOf(target);
    m_useContainer = attributes && attributes->property(m_property.constData()).isValid();
    m_old = (m_useContainer ? attributes : target)->property(m_property.constData());
}

ZModifyGeometryAttrbuteCommand::~ZModifyGeometryAttrbuteCommand() = default;

void ZModifyGeometryAttrbuteCommand::apply(const QVariant &value)
{
    QObject *object = m_useContainer ? attributeObjectOf(m_target.data()) : m_target.data();
    if (object)
        object->setProperty(m_property.constData(), value);
}

void ZModifyGeometryAttrbuteCommand::undo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    apply(m_old);
}

void ZModifyGeometryAttrbuteCommand::redo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    apply(m_new);
}

ZCommandMerge::AttributeEdit ZModifyGeometryAttrbuteCommand::edit() const
{
    return { m_target.data(), m_mergeKey, QString::fromUtf8(m_property), m_new };
}

bool ZModifyGeometryAttrbuteCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZModifyGeometryAttrbuteCommand>(other);
    if (!newer || !ZCommandMerge::canMergeAttributeEdits(edit(), newer->edit()))
        return false;
    m_new = newer->m_new;
    return true;
}
