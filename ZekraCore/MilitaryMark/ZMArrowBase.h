#pragma once

#include "MilitaryMark/ZMilitaryMarkBase.h"

// The shared arrow outline: from the two tail corners and an axis of points it builds a body
// that widens quadratically from the neck to the tail, a five-point head and an optional
// swallow-tail notch. The axis runs from the tail towards the tip; "left" is the left-hand
// side looking from the tail to the tip on screen.
class ZEKRACORE_EXPORT ZMArrowBase : public ZMilitaryMarkBase
{
public:
    // The outline of points [T0, T1, a1, ..., ak] (tail corners T0 left and T1 right, then the
    // axis to the tip ak): [T0, left edge, NL, BL, tip, BR, NR, right edge, T1], 7 + 2(k - 1)
    // points, two more when a body middle point is added. headLength, headWidth, neckLength
    // and neckWidth are the head factors of getHeadPoints. Fewer than three points come back
    // unchanged; an axis without length gives an empty list.
    static QList<QPointF> getArrowPoints(QList<QPointF> points, double headLength, double headWidth,
                                         double neckLength, double neckWidth, bool addBodyMid);
    // The head of an axis (tail end first, tip last): [neck left, barb left, tip, barb right,
    // neck right]. The head is headLength of the axis curve's length long, at most the share
    // of its last segment; the barbs are headWidth of the head length apart, the neck lies
    // neckLength of the head length from the tip and is neckWidth of that distance wide. An
    // axis without length has no head (empty list).
    static QList<QPointF> getHeadPoints(QList<QPointF> axis, double headLength, double headWidth,
                                        double neckLength, double neckWidth);
    // The body edges along an axis [tail middle, ..., neck middle, tip]: the left edge from the
    // tail to the neck followed by the right edge from the neck to the tail, one point on each
    // per inner axis point. The width grows with the square of the distance from the neck up
    // to the tail's width; a cross-section that would cross the tail line t0-t1 is laid
    // parallel to it.
    static QList<QPointF> getBodyPoints(QList<QPointF> axis, double neckWidth, double headLength,
                                        const QPointF &t0, const QPointF &t1, bool addBodyMid);
    // The swallow tail of points [T0, T1, a1, ..., ak]: [T0, notch, T1], the notch at the
    // share notch of the axis curve from the tail middle, or at a1 when that lies closer.
    static QList<QPointF> getTailPoints(QList<QPointF> points, double notch);
};
