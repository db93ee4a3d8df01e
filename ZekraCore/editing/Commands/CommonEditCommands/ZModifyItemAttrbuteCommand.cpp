#include "editing/Commands/CommonEditCommands/ZModifyItemAttrbuteCommand.h"

#include "document/ZAttributeContainer.h"
#include "document/ZItemPlacement.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "editing/ZHistorySteps.h"
#include "view/ZExplorer.h"
#include "visuals/ZStyleShape.h"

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
    : QUndoCommand(parent), m_target(target), m_property(property.toUtf8()), m_mergeKey(key),
      m_new(value)
{
    setText(ZStepText::forProperty(property));
    if (!target)
        return;
    QObject *attributes = attributeObjectOf(target);
    m_useContainer = attributes && attributes->property(m_property.constData()).isValid();
    m_old = (m_useContainer ? attributes : target)->property(m_property.constData());
    if (ZArgument *argument = argumentIn(m_old))
        m_old = argument->effectiveValue(0);
    // JavaScript's null arrives as an invalid or std::nullptr_t value, which a property of a
    // QObject pointer type does not take: it becomes a null pointer of the property's type.
    const bool nullValue = !m_new.isValid() || m_new.userType() == QMetaType::Nullptr;
    if (nullValue && (QMetaType::typeFlags(m_old.userType()) & QMetaType::PointerToQObject))
        m_new = QVariant(m_old.userType(), nullptr);
    if (m_property == "rotationZ" && !m_useContainer) {
        if (auto *symbol = qobject_cast<ZSymbol *>(target)) {
            m_keepsPosition = true;
            m_oldPosition = symbol->position();
        }
    }
    if (m_property == "mapMargin" && !m_useContainer) {
        // A map sheet is a page visual with an extent of its own.
        auto *sheet = qobject_cast<ZSymbolVisual *>(target);
        if (sheet && sheet->isPage()) {
            m_sheetState.saveSheet(sheet, false);
            if (!m_sheetState.isEmpty())
                m_sheetState.saveMembers(qobject_cast<ZPage *>(sheet));
        }
    }
    if (m_property == "roundPen") {
        if (auto *shape = qobject_cast<ZStyleShape *>(m_useContainer ? attributes : target)) {
            m_oldPen = shape->pen();
            m_restoresPen = true;
        }
    }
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
        ZArgument *argument = argumentIn(object->property(m_property.constData()));
        auto *item = qobject_cast<QQuickItem *>(object);
        if (!argument && item && m_property == "position" &&
            value.userType() == QMetaType::QPointF) {
            // Put back to the last digit, which setPosition's fuzzy compare would skip.
            ZItemPlacement::setPositionExactly(item, value.toPointF());
        } else if (!argument) {
            object->setProperty(m_property.constData(), value);
        } else if (!undoing) {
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
    explorer()->updateView();
}

void ZModifyItemAttrbuteCommand::undo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    apply(m_old, true);
    if (m_keepsPosition) {
        if (auto *symbol = qobject_cast<ZSymbol *>(m_target.data()))
            ZItemPlacement::setPositionExactly(symbol, m_oldPosition);
    }
    m_sheetState.restore();
    if (m_restoresPen) {
        if (auto *shape = qobject_cast<ZStyleShape *>(holder())) {
            QPen pen = shape->pen();
            pen.setCapStyle(m_oldPen.capStyle());
            pen.setJoinStyle(m_oldPen.joinStyle());
            shape->setPen(pen);
        }
    }
}

void ZModifyItemAttrbuteCommand::redo()
{
    if (!ZCommandMerge::alive(m_target))
        return;
    apply(m_new, false);
    if (m_keepsPosition) {
        if (auto *symbol = qobject_cast<ZSymbol *>(m_target.data())) {
            // The first redo turns the symbol about its centre; later ones give back where
            // that put it.
            if (m_newPositionKnown)
                ZItemPlacement::setPositionExactly(symbol, m_newPosition);
            m_newPosition = symbol->position();
            m_newPositionKnown = true;
        }
    }
    if (m_property == "name" && !m_nameResolved) {
        // The name may have been made unique among siblings: keep what it became.
        if (QObject *object = holder()) {
            const QVariant given = object->property(m_property.constData());
            if (given.userType() == QMetaType::QString)
                m_new = given;
            m_nameResolved = true;
        }
    }
}

ZCommandMerge::AttributeEdit ZModifyItemAttrbuteCommand::edit() const
{
    return { m_target.data(), m_mergeKey, QString::fromUtf8(m_property), m_new };
}

bool ZModifyItemAttrbuteCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = ZCommandMerge::as<ZModifyItemAttrbuteCommand>(other);
    if (!newer || !ZCommandMerge::canMergeAttributeEdits(edit(), newer->edit()))
        return false;
    m_new = newer->m_new;
    m_nameResolved = newer->m_nameResolved;
    m_newPosition = newer->m_newPosition;
    m_newPositionKnown = newer->m_newPositionKnown;
    return true;
}
