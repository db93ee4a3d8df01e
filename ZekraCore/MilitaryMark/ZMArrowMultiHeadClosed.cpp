#include "MilitaryMark/ZMArrowMultiHeadClosed.h"

#include "pathmath/ZMilitaryMath.h"
#include "visuals/ZClassRegistry.h"

#include <algorithm>

namespace {
const ZClassRegistrar registrar("ZMArrowMultiHeadClosed",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowMultiHeadClosed>);
} // namespace

ZMArrowMultiHeadClosed::ZMArrowMultiHeadClosed() = default;

QPainterPath ZMArrowMultiHeadClosed::assembleOutlines(const QList<QList<QPointF>> &outlines)
{
    QPainterPath path = ZMArrowMultiHead::assembleOutlines(outlines);
    if (outlines.isEmpty())
        return path;
    // Back from the last head's right tail corner through the middle of every head's tail to
    // the first head's left tail corner.
    QList<QPointF> tail { outlines.first().first() };
    for (const QList<QPointF> &outline : outlines)
        tail << (rightSide(outline).last() + leftSide(outline).first()) / 2;
    tail << rightSide(outlines.last()).last();
    std::reverse(tail.begin(), tail.end());
    appendCubics(path, ZMilitaryMath::curvePoints(tail, 1, 0), 1);
    return path;
}
