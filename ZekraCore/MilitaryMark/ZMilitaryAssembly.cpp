/*
 * Registers the mark under its class name and works out the outline afresh from the inner points
 * at each computation, without changing them.
 */
#include "MilitaryMark/ZMilitaryAssembly.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZClassRegistry.h"

namespace {
const ZClassRegistrar registrar("ZMilitaryAssembly",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMilitaryAssembly>);
} // namespace

ZMilitaryAssembly::ZMilitaryAssembly() = default;

int ZMilitaryAssembly::maxCpCount() const
{
    return 3;
}

QPainterPath ZMilitaryAssembly::computeMark(bool)
{
    if (m_innerCps.size() < 2)
        return QPainterPath();
    const QPointF p0 = m_innerCps.at(0);
    const QPointF p1 = m_innerCps.at(1);
    const QPointF middle = (p0 + p1) / 2;
    // For a base from (0, 0) to (6, 0) this third point lies 2 away from (3, 0).
    const QPointF p2 = m_innerCps.size() > 2
        ? m_innerCps.at(2)
        : zMath().getThirdPoint(middle, p1, false, ZMath::distance(p0, p1) / 3);
    // p0 is listed again at the end so that the loop returns to its start.
    return ZMilitaryMath::curvePoints({ p0, middle, p1, p2, p0 }, 1, 1);
}
