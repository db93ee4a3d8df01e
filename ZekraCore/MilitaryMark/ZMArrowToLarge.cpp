/*
 * Reuses the equal-width arrow's handles and defaults but gives the tail no width. Doubling the
 * first point supplies the two corners getArrowPoints expects.
 */
#include "MilitaryMark/ZMArrowToLarge.h"

#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZMArrowToLarge",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowToLarge>);
} // namespace

ZMArrowToLarge::ZMArrowToLarge() = default;

void ZMArrowToLarge::moveNeckRight(const QPointF &pos, const QPointF &neck, const QPointF &neckMid)
{
    // Position and width, as on the arrows with a tail of their own.
    ZMSingleArrowBase::moveNeckRight(pos, neck, neckMid);
}

QList<QPointF> ZMArrowToLarge::attachInnerCps(const QList<QPointF> &points, bool)
{
    if (points.isEmpty())
        return points;
    QList<QPointF> attached = points;
    attached.prepend(points.first());
    return attached;
}

QPainterPath ZMArrowToLarge::composeMark(const QList<QPointF> &outline,
                                         const QList<QPointF> &attached)
{
    // Passes over the closing edge of ZMArrowCurveEW, which would have no length between two equal
    // corners.
    return ZMSingleArrowBase::composeMark(outline, attached);
}
