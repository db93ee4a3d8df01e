/*
 * Closes the two-footed arrow with a notch at f6 and lets that notch be dragged. The first two
 * inner points are the corners, so the base class's notchCorners serves unchanged.
 */
#include "MilitaryMark/ZMArrowTwoFoot2Close.h"

#include "pathmath/ZMilitaryMath.h"
#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZMArrowTwoFoot2Close",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowTwoFoot2Close>);
} // namespace

ZMArrowTwoFoot2Close::ZMArrowTwoFoot2Close() = default;

QPainterPath ZMArrowTwoFoot2Close::editRefPath() const
{
    if (m_innerCps.size() < 3)
        return QPainterPath();
    QList<QPointF> axis = m_innerCps.mid(2);
    // The corners' middle stands in while no handles have been computed.
    axis.prepend(handlePoint(TailMid, (m_innerCps.at(0) + m_innerCps.at(1)) / 2));
    return ZMilitaryMath::curvePoints(axis, 1, 0);
}

QList<ZMSingleArrowBase::Handle> ZMArrowTwoFoot2Close::handles() const
{
    return { EarLeft, EarMid, NeckRight, TailMid };
}

QPainterPath ZMArrowTwoFoot2Close::composeMark(const QList<QPointF> &outline,
                                               const QList<QPointF> &attached)
{
    // The right tail point passed here is dropped, because handles() does not list TailRight.
    return composeNotchedBody(outline, attached, outline.last());
}
