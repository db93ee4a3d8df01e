#include "view/ZCreator.h"

#include "document/ZEditable.h"

ZCreator::ZCreator(QQuickItem *parent) : ZTool(parent) { }
ZCreator::~ZCreator() = default;

void ZCreator::setParameter(const QVariant &parameter)
{
    m_parameter = parameter;
}

ZEditable *ZCreator::editable() const
{
    return m_editable.data();
}

void ZCreator::setEditable(ZEditable *editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    emit editableChanged();
}
