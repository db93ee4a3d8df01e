/*
 * Registers ZMArrowCurve by name during static initialisation and turns a plain point list into
 * one that starts with two tail corners.
 */
#include "MilitaryMark/ZMArrowCurve.h"

#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZMArrowCurve", &zCreateClassAs<ZMilitaryMarkBase, ZMArrowCurve>);
} // namespace

ZMArrowCurve::ZMArrowCurve() = default;

int ZMArrowCurve::simpleMaxCpCount() const
{
    return 2;
}

QList<ZMSingleArrowBase::Handle> ZMArrowCurve::handles() const
{
    return { EarLeft, EarMid, NeckRight, TailRight };
}

QList<QPointF> ZMArrowCurve::attachInnerCps(const QList<QPointF> &points, bool creating)
{
    if (points.size() < 2)
        return points;
    // The tail width follows the drawn length: 100 long with an m_f5 of 0.2 gives a half of 10.
    const double half = ZMath::polylineLength(points) * m_f5 / 2;
    ZMath &math = zMath();
    QList<QPointF> attached = points.mid(1);
    attached.prepend(math.getThirdPoint(points.at(0), points.at(1), false, half));
    // Prepended last, so this corner comes first in the list, ahead of the one above.
    attached.prepend(math.getThirdPoint(points.at(0), points.at(1), true, half));
    if (creating)
        growHead(attached);
    return attached;
}
