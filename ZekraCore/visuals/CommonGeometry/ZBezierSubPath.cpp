/*
 * Edits, draws and hit-tests a chain held in one vector of nodes. Control point indexes are split
 * by division and remainder into a node and one of its three points. Operations that change node 0
 * finish with syncDuplicate, so a closed chain still ends where it starts. Refitting instead
 * gathers the points of several chains, maps them together and writes them back.
 */
#include "visuals/CommonGeometry/ZBezierSubPath.h"

#include "visuals/CommonGeometry/ZShapeLine.h"

#include <QLineF>
#include <QPainterPathStroker>
#include <QRectF>

#include <algorithm>

ZBezierSubPath::ZBezierSubPath(const QVector<ZBezierNode> &nodes, bool endToEnd_)
    : beziers(nodes), endToEnd(endToEnd_)
{ }

int ZBezierSubPath::ownNodeCount() const
{
    // The lower bound matters for an empty end-to-end chain, which would otherwise count -1.
    return std::max(0, beziers.size() - (endToEnd ? 1 : 0));
}

QPointF ZBezierSubPath::point(int index) const
{
    // The sign needs its own test, since -1 / 3 is 0 and would pass as node 0.
    if (index < 0 || index / 3 >= beziers.size())
        return QPointF();
    return beziers.at(index / 3).point(index % 3);
}

void ZBezierSubPath::moveControlPoint(int index, const QPointF &pos, bool keepOpposite)
{
    if (index < 0 || index / 3 >= beziers.size())
        return;
    const int k = index / 3;
    ZBezierNode &node = beziers[k];
    switch (index % 3) {
    case 0: {
        // Taken before the anchor is overwritten, since both handles shift by this same amount.
        const QPointF offset = pos - node.anchor;
        node.anchor = pos;
        node.inHandle += offset;
        node.outHandle += offset;
        break;
    }
    case 1:
    case 2: {
        QPointF &moved = index % 3 == 1 ? node.inHandle : node.outHandle;
        QPointF &opposite = index % 3 == 1 ? node.outHandle : node.inHandle;
        moved = pos;
        if (!keepOpposite) {
            // The opposite handle keeps its length and turns to point away from the moved
            // one, in double precision: a handle computed in float would come back from an
            // undo a little off. A handle on the anchor has no direction, so the opposite
            // handle then falls onto the anchor.
            const double length = QLineF(node.anchor, opposite).length();
            // The moved handle mirrored through the anchor. With the anchor at (10, 0) and pos at
            // (13, 4) this ends at (7, -4); an opposite handle of length 10 then lands on (4, -8).
            const QLineF away(node.anchor, 2 * node.anchor - pos);
            if (away.length() > 0) {
                QLineF turned = away;
                turned.setLength(length);
                opposite = turned.p2();
            } else {
                opposite = node.anchor;
            }
        }
        break;
    }
    }
    if (k == 0)
        syncDuplicate();
}

void ZBezierSubPath::addTo(QPainterPath &path) const
{
    if (beziers.isEmpty())
        return;
    path.moveTo(beziers.first().anchor);
    for (int k = 1; k < beziers.size(); ++k) {
        const ZBezierNode &previous = beziers.at(k - 1);
        const ZBezierNode &node = beziers.at(k);
        path.cubicTo(previous.outHandle, node.inHandle, node.anchor);
    }
}

QPainterPath ZBezierSubPath::segment(int k) const
{
    QPainterPath path;
    if (k < 1 || k >= beziers.size())
        return path;
    const ZBezierNode &previous = beziers.at(k - 1);
    const ZBezierNode &node = beziers.at(k);
    path.moveTo(previous.anchor);
    path.cubicTo(previous.outHandle, node.inHandle, node.anchor);
    return path;
}

int ZBezierSubPath::hitSegment(const QPainterPathStroker &stroker, const QRectF &square) const
{
    // Segments are numbered by the node they end at, so counting starts at 1.
    for (int k = 1; k < beziers.size(); ++k) {
        if (stroker.createStroke(segment(k)).intersects(square))
            return k;
    }
    return -1;
}

bool ZBezierSubPath::isNearActive(int index, int activeAnchor)
{
    // For active anchor 3 the range is 2 to 7: the previous outgoing handle, the node's own three
    // points, then the next anchor and its incoming handle.
    return activeAnchor - 1 <= index && index <= activeAnchor + 4;
}

QPainterPath ZBezierSubPath::editRefPath(int activeAnchor) const
{
    QPainterPath guide;
    if (activeAnchor < 0)
        return guide;
    const int m = ownNodeCount();
    const int k = activeAnchor / 3;
    if (k < m) {
        const ZBezierNode &node = beziers.at(k);
        guide.moveTo(node.inHandle);
        guide.lineTo(node.anchor);
        guide.lineTo(node.outHandle);
    }
    // Unlike the test above, this admits k == m, the position just past the last own node, so the
    // handle leading towards it is still drawn.
    if (k > 0 && k <= m) {
        const ZBezierNode &previous = beziers.at(k - 1);
        guide.moveTo(previous.anchor);
        guide.lineTo(previous.outHandle);
    }
    if (k + 1 < m) {
        const ZBezierNode &next = beziers.at(k + 1);
        guide.moveTo(next.anchor);
        guide.lineTo(next.inHandle);
    }
    return guide;
}

bool ZBezierSubPath::insertNode(int k, const ZBezierNode &node)
{
    // After the closing duplicate of an end-to-end chain would leave the duplicate inside it.
    const int last = endToEnd ? std::max(0, beziers.size() - 1) : beziers.size();
    if (k < 0 || k > last)
        return false;
    // With four stored nodes in an end-to-end chain, k = 3 is the highest accepted and pushes the
    // duplicate to index 4.
    beziers.insert(k, node);
    if (k == 0)
        syncDuplicate();
    return true;
}

bool ZBezierSubPath::canRemoveNode(int k) const
{
    // The size includes the duplicate, so an end-to-end chain with two own nodes can still lose
    // one.
    return beziers.size() > 2 && k >= 0 && k < ownNodeCount();
}

bool ZBezierSubPath::removeNode(int k, ZBezierNode *removed)
{
    if (!canRemoveNode(k))
        return false;
    if (removed)
        *removed = beziers.at(k);
    beziers.remove(k);
    if (k == 0)
        syncDuplicate();
    return true;
}

void ZBezierSubPath::syncDuplicate()
{
    // With one node, first and last are the same element and there is nothing to copy.
    if (endToEnd && beziers.size() > 1)
        beziers.last() = beziers.first();
}

bool ZBezierSubPath::refit(ZBezierSubPath *first, int count, const QRectF &box, const QRectF &rect)
{
    QList<QPointF> points;
    for (int s = 0; s < count; ++s) {
        // The write-back loop below must read in this same order: anchor, outgoing, incoming.
        for (const ZBezierNode &node : qAsConst(first[s].beziers))
            points << node.anchor << node.outHandle << node.inHandle;
    }
    // Nodes are written only after the map succeeds, so a refusal leaves them untouched.
    if (!ZShapeLine::refitPoints(points, box, rect))
        return false;
    int i = 0;
    for (int s = 0; s < count; ++s) {
        for (ZBezierNode &node : first[s].beziers) {
            node.anchor = points.at(i++);
            node.outHandle = points.at(i++);
            node.inHandle = points.at(i++);
        }
    }
    return true;
}
