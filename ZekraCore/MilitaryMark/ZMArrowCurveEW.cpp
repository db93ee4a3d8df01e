/*
 * Gives the curved arrow a tail that follows its neck, so the neck handle drives both widths.
 * attachInnerCps recomputes f5 before it places the corners, so a loaded f5 lasts only while no
 * finite width can be derived. composeMark then closes the body across those corners.
 */
#include "MilitaryMark/ZMArrowCurveEW.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZClassRegistry.h"

#include <algorithm>
#include <cmath>

namespace {
const ZClassRegistrar registrar("ZMArrowCurveEW",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowCurveEW>);
} // namespace

ZMArrowCurveEW::ZMArrowCurveEW()
{
    m_f1 = 0.15;
    m_f2 = 0.8;
    m_f3 = 1.0;
}

QList<ZMSingleArrowBase::Handle> ZMArrowCurveEW::handles() const
{
    return { EarLeft, EarMid, NeckRight };
}

void ZMArrowCurveEW::moveNeckRight(const QPointF &pos, const QPointF &neck, const QPointF &neckMid)
{
    const double e = zMath().distanceToLine(pos, neckMid, m_innerCps.last(), true);
    // The signed distance from the axis is positive on the handle's own side; a drag across the
    // axis leaves the width alone.
    if (e > 0)
        scaleFactor(m_f4, e, ZMath::distance(neckMid, neck));
    if (m_f3 != 0 && m_f2 <= m_f4 / m_f3)
        m_f4 = m_f2 * m_f3;
}

QList<QPointF> ZMArrowCurveEW::attachInnerCps(const QList<QPointF> &points, bool)
{
    if (points.size() < 2)
        return points;
    QList<QPointF> reversedPoints = points;
    std::reverse(reversedPoints.begin(), reversedPoints.end());
    QList<double> lengths;
    QList<double> angles;
    const QPainterPath curve = ZMilitaryMath::curvePoints(reversedPoints, lengths, angles, 1);
    const double length = curve.length();

    // The neck width of getHeadPoints on the same curve.
    QPointF direction = points.at(1);
    if (length > 0) {
        // The curve runs from tip to tail, and f1 is capped at lengths.at(1)'s share of it. With
        // f4 0.2, f3 1 and an uncapped f1 of 0.15, f5 is 0.03.
        const double tailWidth = m_f4 * m_f3 * std::min(m_f1, lengths.at(1) / length);
        if (std::isfinite(tailWidth))
            m_f5 = tailWidth;
        // A point just short of the curve's end gives the tangent at the first point; the end
        // itself would give no direction.
        if (points.size() > 2)
            direction = curve.pointAtPercent(0.99999999999);
    }
    const double half = m_f5 * length / 2;
    ZMath &math = zMath();
    QList<QPointF> attached = points.mid(1);
    attached.prepend(math.getThirdPoint(points.at(0), direction, false, half));
    attached.prepend(math.getThirdPoint(points.at(0), direction, true, half));
    return attached;
}

QPainterPath ZMArrowCurveEW::composeMark(const QList<QPointF> &outline,
                                         const QList<QPointF> &attached)
{
    QPainterPath path = ZMSingleArrowBase::composeMark(outline, attached);
    path.lineTo(attached.at(1));
    path.lineTo(attached.at(0));
    return path;
}
