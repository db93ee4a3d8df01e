/*
 * Registers head type 19 by name and builds it as two separate open strokes.
 */
#include "visuals/LineArrow/ZLAOperator19.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator19", &zCreateClassAs<ZLAOperatorBase, ZLAOperator19>);
} // namespace

double ZLAOperator19::computeLength(double width, double penWidth) const
{
    Q_UNUSED(penWidth)
    return 0.618 * width;
}

void ZLAOperator19::buildHead()
{
    // Half the pen's width is held back at either end so that, on a straight line, the stroked
    // bars stay inside the head: width 10 and pen 2 give length 6.18 and inset 5.18.
    const double inset = m_length - m_penWidth / 2;
    const QPointF front = dirPoint(m_basePoint, m_tipPoint, inset);
    const QPointF back = dirPoint(m_tipPoint, m_basePoint, inset);
    QPainterPath head;
    head.moveTo(leftPoint(front, m_basePoint, m_width / 4));
    head.lineTo(rightPoint(front, m_basePoint, m_width / 4));
    head.moveTo(leftPoint(back, m_basePoint, m_width / 2));
    head.lineTo(rightPoint(back, m_basePoint, m_width / 2));
    m_headPath = head;
}
