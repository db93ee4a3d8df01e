/*
 * Registers head type 21 and builds it as two open strokes set out by distances behind the tip.
 * buildHead replaces the base point, cut and hide flag that setup placed, so it must run after
 * setup.
 */
#include "visuals/LineArrow/ZLAOperator21.h"

#include "visuals/ZClassRegistry.h"

#include <QLineF>
#include <QtMath>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator21", &zCreateClassAs<ZLAOperatorBase, ZLAOperator21>);
} // namespace

double ZLAOperator21::computeLength(double width, double penWidth) const
{
    Q_UNUSED(penWidth)
    return width / (2 * std::tan(headAngle()));
}

double ZLAOperator21::headAngle() const
{
    return qDegreesToRadians(26.5);
}

void ZLAOperator21::buildHead()
{
    const double pw = m_penWidth;
    const double halfWidth = m_width / 2;
    // Depth along the line of a mitered stroke at the chevron's corner. With pen 3 it is 6.72, so
    // v lies 9.72 and the cut 8.72 behind the tip.
    const double s = pw / std::sin(headAngle());
    const double t = pw / 3;
    // The bar's centre line lies half the pen's width behind the tip, the chevron's point
    // behind the bar.
    const QPointF bar =
        dirPoint(m_basePoint, m_tipPoint, QLineF(m_basePoint, m_tipPoint).length() - pw / 2);
    const QPointF v = pointFromTip(pw + s);
    m_cutPercent = percentFromTip(pw + s - t);
    const QPointF m = midPoint(bar, v);
    // Moves the base onto the line from m through v, so the arms stay symmetric on a curved line.
    m_basePoint = dirPoint(m, v, m_length);

    QPainterPath head;
    head.moveTo(leftPoint(m_basePoint, m_tipPoint, halfWidth));
    head.lineTo(m);
    head.lineTo(rightPoint(m_basePoint, m_tipPoint, halfWidth));
    head.moveTo(leftPoint(bar, m_basePoint, halfWidth + pw));
    head.lineTo(rightPoint(bar, m_basePoint, halfWidth + pw));
    m_headPath = head;
    m_hideLine = pw + s >= m_linePath.length();
}
