/*
 * Notches the tail of the curved arrow and makes the notch draggable. m_innerCps holds only axis
 * points, so composeMark stores the attached corners, and notchCorners hands them to the base
 * class as the line a notch drag is measured from.
 */
#include "MilitaryMark/ZMArrowCurveSwallow.h"

#include "pathmath/ZMilitaryMath.h"
#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZMArrowCurveSwallow",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowCurveSwallow>);
} // namespace

ZMArrowCurveSwallow::ZMArrowCurveSwallow() = default;

QList<ZMSingleArrowBase::Handle> ZMArrowCurveSwallow::handles() const
{
    return { EarLeft, EarMid, NeckRight, TailRight, TailMid };
}

QPainterPath ZMArrowCurveSwallow::editRefPath() const
{
    QList<QPointF> axis = m_innerCps;
    // Until a mark has been computed there is no notch handle, and the axis keeps its first point.
    if (!axis.isEmpty())
        axis[0] = handlePoint(TailMid, axis.first());
    return ZMilitaryMath::curvePoints(axis, 1, 0);
}

QPainterPath ZMArrowCurveSwallow::composeMark(const QList<QPointF> &outline,
                                              const QList<QPointF> &attached)
{
    const QPainterPath path = composeNotchedBody(outline, attached, attached.at(1));
    m_cornerA = attached.at(0);
    m_cornerB = attached.at(1);
    return path;
}

QList<QPointF> ZMArrowCurveSwallow::notchCorners() const
{
    return { m_cornerA, m_cornerB };
}
