#include "view/ZSelectOperator.h"

ZSelectOperator::ZSelectOperator(QQuickItem *parent) : ZTool(parent) { }
ZSelectOperator::~ZSelectOperator() = default;

void ZSelectOperator::setMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}
