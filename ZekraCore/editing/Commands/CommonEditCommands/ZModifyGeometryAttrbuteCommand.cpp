/*
 * Writes a value to a geometry's attribute object or to the target itself, as m_useContainer says,
 * with redo passing the new value and undo the old one to the same apply().
 */
#include "editing/Commands/CommonEditCommands/ZModifyGeometryAttrbuteCommand.h"

#include "document/geometry/ZGeometry.h"

namespace {

// A target that is no ZGeometry gives null, as does a null target.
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
    : ZAttributeEditCommand(target, attributeObjectOf(target), key, property, value, parent)
{ }

ZModifyGeometryAttrbuteCommand::~ZModifyGeometryAttrbuteCommand() = default;

void ZModifyGeometryAttrbuteCommand::apply(const QVariant &value)
{
    // The attribute object is looked up on each call and not stored, so the value goes to the one
    // the geometry has now, and nothing is written when it has none.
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

bool ZModifyGeometryAttrbuteCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = mergeable<ZModifyGeometryAttrbuteCommand>(other);
    if (!newer)
        return false;
    // Only the new value is taken over: 10 to 20 merged with 20 to 30 becomes 10 to 30, and one
    // undo returns to 10.
    m_new = newer->m_new;
    return true;
}
