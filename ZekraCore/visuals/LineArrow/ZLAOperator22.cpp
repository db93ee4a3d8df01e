/*
 * Registers head type 22 and builds two closed areas in one path. The distances to notch, cut and
 * base each include the pen's width that the bar takes up at the tip.
 */
#include "visuals/LineArrow/ZLAOperator22.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator22", &zCreateClassAs<ZLAOperatorBase, ZLAOperator22>);
} // namespace

bool ZLAOperator22::isOutlineHead() const
{
    return false;
}

double ZLAOperator22::computeLength(double width, double penWidth) const
{
    Q_UNUSED(penWidth)
    return width / (2 * std::tan(headAngle()));
}

double ZLAOperator22::headAngle() const
{
    return qDegreesToRadians(18.5);
}

void ZLAOperator22::buildHead()
{
    const double pw = m_penWidth;
    const double halfWidth = m_width / 2;
    // At 45 degrees the notch lies half the width ahead of the wings: width 12 and pen 2 give
    // length 17.93, e 11.93 and a cut 13.93 behind the tip.
    const double e = m_length - halfWidth / std::tan(qDegreesToRadians(45.0));
    const QPointF q = dirPoint(m_basePoint, m_tipPoint, m_length - pw);
    const QPointF v = pointFromTip(e + pw);
    m_cutPercent = percentFromTip(e + pw);
    m_basePoint = dirPoint(m_tipPoint, v, m_length + pw);

    QPainterPath head;
    addClosedPolygon(head,
                     { v, leftPoint(m_basePoint, m_tipPoint, halfWidth), q,
                       rightPoint(m_basePoint, m_tipPoint, halfWidth) });
    const double barHalf = halfWidth + pw;
    // Looking back from the tip swaps left and right, so these corners run round the bar without
    // crossing.
    addClosedPolygon(head,
                     { leftPoint(q, m_tipPoint, barHalf), rightPoint(q, m_tipPoint, barHalf),
                       leftPoint(m_tipPoint, q, barHalf), rightPoint(m_tipPoint, q, barHalf) });
    m_headPath = head;
    m_hideLine = e + pw >= m_linePath.length();
}
