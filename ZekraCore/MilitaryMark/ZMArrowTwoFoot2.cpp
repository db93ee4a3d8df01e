/*
 * Draws an arrow whose tail corners are points of its own instead of being derived from a width
 * factor. computeMark first completes and orders the inner points and stores them back, then
 * builds a separate axis for the outline, so a helper point added there does not become an inner
 * point.
 */
#include "MilitaryMark/ZMArrowTwoFoot2.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZMArrowTwoFoot2",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowTwoFoot2>);

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}
} // namespace

ZMArrowTwoFoot2::ZMArrowTwoFoot2() = default;

QList<double> ZMArrowTwoFoot2::factors() const
{
    return { m_f1, m_f2, m_f3, m_f4, m_f6 };
}

QPainterPath ZMArrowTwoFoot2::editRefPath() const
{
    if (m_innerCps.size() < 3)
        return QPainterPath();
    QList<QPointF> axis = m_innerCps.mid(2);
    axis.prepend(midpoint(m_innerCps.at(0), m_innerCps.at(1)));
    return ZMilitaryMath::curvePoints(axis, 1, 0);
}

// Two corners become one start point on the reference curve: five inner points give a curve
// through four.
int ZMArrowTwoFoot2::editRefCpReduceCount() const
{
    return 1;
}

QList<ZMSingleArrowBase::Handle> ZMArrowTwoFoot2::handles() const
{
    return { EarLeft, EarMid, NeckRight };
}

QPainterPath ZMArrowTwoFoot2::computeMark(bool creating)
{
    m_outerCps.clear();
    if (m_innerCps.size() < 2)
        return QPainterPath();
    // The derived third point and the clockwise order become the mark's own points.
    m_innerCps = attachInnerCps(m_innerCps, false);
    QList<QPointF> axis = m_innerCps;
    // A lone tip gets a point halfway to it: corners (0,0) and (10,0) with tip (5,20) insert
    // (5,10).
    if (axis.size() == 3) {
        const QPointF middle = midpoint(axis.at(0), axis.at(1));
        axis.insert(
            2,
            zMath().getDirectionPoint(middle, axis.at(2), ZMath::distance(middle, axis.at(2)) / 2));
    }
    // This has to precede markAlong, which reads the f1 and f6 set here.
    if (creating)
        growHead(axis);
    return markAlong(axis);
}

void ZMArrowTwoFoot2::parseFactors(const QList<double> &factors)
{
    if (factors.size() < 5)
        return;
    m_f1 = factors.at(0);
    m_f2 = factors.at(1);
    m_f3 = factors.at(2);
    m_f4 = factors.at(3);
    // The fifth value is f6, as in factors(); f5 is not part of this list.
    m_f6 = factors.at(4);
}

QList<QPointF> ZMArrowTwoFoot2::attachInnerCps(const QList<QPointF> &points, bool)
{
    QList<QPointF> attached = points;
    if (attached.size() == 2) {
        const QPointF middle = midpoint(attached.at(0), attached.at(1));
        attached.append(zMath().getThirdPoint(middle, attached.at(1), true,
                                              2 * ZMath::distance(attached.at(0), attached.at(1))));
    }
    // Swapping the corners reverses the turn without moving the axis.
    if (!ZMilitaryMath::isClockWise(attached))
        attached.swapItemsAt(0, 1);
    return attached;
}
