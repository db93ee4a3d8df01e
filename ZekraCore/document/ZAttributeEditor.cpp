/*
 * Holds the element whose attribute object a panel edits: setTarget lets ZEditable::retargetTool
 * change m_target, and a true answer emits targetChanged, which also refreshes bindings on
 * currentValue.
 */
#include "document/ZAttributeEditor.h"

#include "document/ZEditable.h"

ZAttributeEditor::ZAttributeEditor() : QQuickItem(nullptr) { }

ZAttributeEditor::~ZAttributeEditor() = default;

ZEditable *ZAttributeEditor::target() const
{
    return m_target.data();
}

void ZAttributeEditor::setTarget(ZEditable *element)
{
    if (ZEditable::retargetTool(m_target, element, m_guidTemplate))
        emit targetChanged();
}

QObject *ZAttributeEditor::currentValue() const
{
    return m_target ? m_target->attribute() : nullptr;
}

#include "moc_ZAttributeEditor.cpp"
