/*
 * Registers and draws a head that is a single stroke across the line, as thick as the pen.
 */
#include "visuals/LineArrow/ZLAOperator18.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZLAOperator18", &zCreateClassAs<ZLAOperatorBase, ZLAOperator18>);
} // namespace

double ZLAOperator18::computeLength(double width, double penWidth) const
{
    Q_UNUSED(width)
    return penWidth;
}

void ZLAOperator18::buildHead()
{
    const double halfWidth = m_width / 2;
    // Half a pen short of m_length: with pen and length both 4, the bar is centred 2 from the
    // base.
    const QPointF centre = dirPoint(m_basePoint, m_tipPoint, m_length - m_penWidth / 2);
    QPainterPath head;
    head.moveTo(leftPoint(centre, m_basePoint, halfWidth));
    head.lineTo(rightPoint(centre, m_basePoint, halfWidth));
    m_headPath = head;
}
