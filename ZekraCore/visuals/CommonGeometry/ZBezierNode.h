#pragma once

#include <QPointF>

// One node of a Bezier chain: the anchor the chain passes through, the incoming handle (the
// control point of the segment that arrives at the anchor) and the outgoing handle (that of
// the segment that leaves it). Point j of a node (0 anchor, 1 incoming, 2 outgoing) is control
// point 3k + j of node k.
struct ZBezierNode
{
    QPointF anchor;
    QPointF inHandle;
    QPointF outHandle;

    ZBezierNode() = default;
    ZBezierNode(const QPointF &anchor_, const QPointF &in, const QPointF &out)
        : anchor(anchor_), inHandle(in), outHandle(out)
    { }

    // Point j (0 anchor, 1 incoming, 2 outgoing); (0, 0) for any other j.
    QPointF point(int j) const
    {
        switch (j) {
        case 0:
            return anchor;
        case 1:
            return inHandle;
        case 2:
            return outHandle;
        default:
            return QPointF();
        }
    }

    bool operator==(const ZBezierNode &other) const
    {
        return anchor == other.anchor && inHandle == other.inHandle && outHandle == other.outHandle;
    }
    bool operator!=(const ZBezierNode &other) const { return !(*this == other); }
};
