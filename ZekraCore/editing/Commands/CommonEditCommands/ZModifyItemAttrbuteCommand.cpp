/*
 * Writes a property of an object or of its attribute object, choosing the route by what the
 * property holds at that moment: an argument is changed in place, an item's position has its own
 * exact setter, and the rest goes through setProperty. Redo and undo share apply(), and redo
 * leaves behind the binding facts that undo reads. The owner's edit state, when there is one, is
 * called after the value is written, and redo may then replace the new value by what the owner
 * stored.
 */
#include "editing/Commands/CommonEditCommands/ZModifyItemAttrbuteCommand.h"

#include "document/ZAttributeContainer.h"
#include "document/ZItemPlacement.h"
#include "document/ZNamable.h"
#include "document/ZPropertyEditState.h"
#include "document/arguments/ZArgument.h"

#include <QMetaType>
#include <QQuickItem>

namespace {

// The argument a property value holds, or null.
ZArgument *argumentIn(const QVariant &value)
{
    if (!(QMetaType::typeFlags(value.userType()) & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<ZArgument *>(value.value<QObject *>());
}

QObject *attributeObjectOf(QObject *target)
{
    auto *container = dynamic_cast<ZAttributeContainer *>(target);
    return container ? container->attribute() : nullptr;
}

} // namespace

ZModifyItemAttrbuteCommand::ZModifyItemAttrbuteCommand(QObject *target, const QString &key,
                                                       const QString &property,
                                                       const QVariant &value, QUndoCommand *parent)
    : ZAttributeEditCommand(target, attributeObjectOf(target), key, property, value, parent)
{
    if (!target)
        return;
    // The argument's value is kept in place of its pointer, because undo passes m_old to setValue
    // on that same argument.
    if (ZArgument *argument = argumentIn(m_old))
        m_old = argument->effectiveValue(0);
    // JavaScript's null arrives as an invalid or std::nullptr_t value, which a property of a
    // QObject pointer type does not take: it becomes a null pointer of the property's type.
    const bool nullValue = !m_new.isValid() || m_new.userType() == QMetaType::Nullptr;
    // The type comes from m_old, which was read from the property, as a bare null carries no
    // pointer type of its own.
    if (nullValue && (QMetaType::typeFlags(m_old.userType()) & QMetaType::PointerToQObject))
        m_new = QVariant(m_old.userType(), nullptr);
    // What the object that owns the property keeps beyond the values.
    if (auto *owner = dynamic_cast<ZNamable *>(holder()))
        m_state = owner->propertyEditState(m_property);
}

ZModifyItemAttrbuteCommand::~ZModifyItemAttrbuteCommand() = default;

QObject *ZModifyItemAttrbuteCommand::holder() const
{
    QObject *target = m_target.data();
    if (!target || !m_useContainer)
        return target;
    return attributeObjectOf(target);
}

void ZModifyItemAttrbuteCommand::apply(const QVariant &value, bool undoing)
{
    if (QObject *object = holder()) {
        // Read again on each call, because the property may hold an argument at one time and a
        // plain value at another.
        ZArgument *argument = argumentIn(object->property(m_property.constData()));
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!argument && item && m_property == "position" &&
            value.userType() == QMetaType::QPointF) {
            // Put back to the last digit, which setPosition's fuzzy compare would skip.
            ZItemPlacement::setPositionExactly(item, value.toPointF());
        } else if (!argument) {
            object->setProperty(m_property.constData(), value);
        } else if (!undoing) {
            // The binding is read on each redo and before setValue, which may remove it; read
            // afterwards, the target would be lost and undo could not bind again.
            m_previousBindingIndex = argument->bindingTargetIndex();
            m_previousBindingTarget = argument->bindingTarget();
            argument->setValue(value);
            m_wroteThrough = m_previousBindingTarget && argument->bindingTarget();
        } else if (m_previousBindingTarget && !m_wroteThrough) {
            argument->setBindingTarget(m_previousBindingTarget, m_previousBindingIndex);
        } else {
            argument->setValue(value);
        }
    }
}

void ZModifyItemAttrbuteCommand::undo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    // The value goes back first and the state follows, so that what the setter changes on the side
    // does not overwrite what the state puts back.
    apply(m_old, true);
    if (m_state)
        m_state->undone();
}

void ZModifyItemAttrbuteCommand::redo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    apply(m_new, false);
    if (!m_state)
        return;
    // The argument is true on the first redo and false on later ones, as m_redone is never reset.
    m_state->redone(!m_redone);
    m_redone = true;
    if (m_state->keepsValueSet() && !m_valueResolved) {
        // The owner may have stored another value than the one given: keep what it became.
        if (QObject *object = holder()) {
            const QVariant given = object->property(m_property.constData());
            // If "Box" was given and the owner stored "Box1", later redos set "Box1". A value read
            // back in another type is not taken, which keeps the type that merging compares.
            if (given.userType() == m_new.userType())
                m_new = given;
            m_valueResolved = true;
        }
    }
}

bool ZModifyItemAttrbuteCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = mergeable<ZModifyItemAttrbuteCommand>(other);
    if (!newer)
        return false;
    m_new = newer->m_new;
    // The flag goes with the value: m_new is now the newer command's, so whether it was already
    // read back is the newer command's answer too.
    m_valueResolved = newer->m_valueResolved;
    if (m_state && newer->m_state)
        m_state->merged(*newer->m_state);
    return true;
}
