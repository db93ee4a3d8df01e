/*
 * Registers head type 4 and builds it as one six-point area. Length and barbs both follow the
 * virtual headAngle, so a subclass reshapes the head by overriding that alone.
 */
#include "visuals/LineArrow/ZLAOperator4.h"

#include "visuals/ZClassRegistry.h"

#include <QtMath>

#include <cmath>

namespace {
const ZClassRegistrar registrar("ZLAOperator4", &zCreateClassAs<ZLAOperatorBase, ZLAOperator4>);
} // namespace

bool ZLAOperator4::isOutlineHead() const
{
    return false;
}

double ZLAOperator4::computeLength(double width, double penWidth) const
{
    Q_UNUSED(penWidth)
    return width / (2 * std::tan(headAngle()));
}

double ZLAOperator4::headAngle() const
{
    return qDegreesToRadians(26.5);
}

void ZLAOperator4::buildHead()
{
    const double pw = m_penWidth;
    const double halfWidth = m_width / 2;
    // The barbs' inner point lies s behind the tip; the line ends a third of the pen's
    // width short of it, inside the head.
    const double s = pw / std::sin(headAngle());
    const double t = pw / 3;
    const QPointF q = pointFromTip(s);
    m_cutPercent = percentFromTip(s - t);

    // The barbs' centre lines meet halfway between q and the tip, which puts both edges half a
    // pen's width from them. With pen 3, s is 6.72 and m lies 3.36 behind the tip.
    const QPointF m = midPoint(q, m_tipPoint);
    const QPointF c = dirPoint(m, q, m_length);
    const QPointF barbLeft = leftPoint(c, m_tipPoint, halfWidth);
    const QPointF barbRight = rightPoint(c, m_tipPoint, halfWidth);
    const QPointF a1 = leftPoint(barbLeft, m, pw / 2);
    const QPointF a2 = rightPoint(barbLeft, m, pw / 2);
    const QPointF a3 = leftPoint(barbRight, m, pw / 2);
    const QPointF a4 = rightPoint(barbRight, m, pw / 2);

    QPainterPath head;
    // Here a1 and a4 are the outer barb corners, a2 and a3 the inner ones; this order keeps the
    // outline from crossing itself.
    addClosedPolygon(head, { q, a2, a1, m_tipPoint, a4, a3 });
    m_headPath = head;
    m_hideLine = s >= m_linePath.length();
}
