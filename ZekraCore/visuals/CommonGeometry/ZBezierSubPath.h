#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZBezierNode.h"

#include <QPainterPath>
#include <QVector>

class QPainterPathStroker;
class QRectF;

// A chain of Bezier nodes: n nodes make n - 1 cubic segments, the segment from node k to node
// k + 1 using node k's outgoing and node k + 1's incoming handle. In an end-to-end (closed)
// chain the last node duplicates the first: it ends the closing segment but is no control
// point of its own, and every operation here keeps it equal to the first node.
//
// Local control point i is point i % 3 of node i / 3 (see ZBezierNode). The Bezier chain
// geometry keeps one sub-path, the path geometry several.
class ZEKRACORE_EXPORT ZBezierSubPath
{
public:
    ZBezierSubPath() = default;
    ZBezierSubPath(const QVector<ZBezierNode> &nodes, bool endToEnd);

    // Nodes that are control points: all of them, less the closing duplicate.
    int ownNodeCount() const;
    int controlPointCount() const { return 3 * ownNodeCount(); }
    // Local control point i; (0, 0) outside the stored nodes.
    QPointF point(int index) const;

    // Moves local control point i (of a stored node; nothing otherwise). An anchor takes its
    // handles along. A handle is set; unless keepOpposite is set, the node's other handle
    // turns to the opposite side of the anchor on the same line, keeping its length. A change
    // of node 0 of an end-to-end chain is copied into the closing duplicate.
    void moveControlPoint(int index, const QPointF &pos, bool keepOpposite);

    // Adds the chain to path: a move to node 0's anchor, then one cubic per further node. The
    // chain is not closed explicitly (an end-to-end chain ends on the duplicate).
    void addTo(QPainterPath &path) const;
    // The segment that ends at node k (1 <= k < nodes), alone.
    QPainterPath segment(int k) const;
    // The first segment whose stroke meets square, as the number of the node it ends at;
    // -1 when none does.
    int hitSegment(const QPainterPathStroker &stroker, const QRectF &square) const;

    // Whether local control point i of a handle type is shown while the node of local anchor
    // activeAnchor is active: the previous node's outgoing handle, the active node's handles
    // and the next node's incoming handle.
    static bool isNearActive(int index, int activeAnchor);
    // The handle guide of the node of local anchor activeAnchor: its handles through its
    // anchor, the previous node's outgoing and the next node's incoming handle, each joined to
    // its own anchor.
    QPainterPath editRefPath(int activeAnchor) const;

    // Inserts node before node k (0 <= k <= nodes; in an end-to-end chain only before the
    // duplicate). An insertion at node 0 of an end-to-end chain is copied into the duplicate.
    // False, with nothing changed, for any other k.
    bool insertNode(int k, const ZBezierNode &node);
    // Whether node k (a control point) may be removed: only while more than two nodes exist.
    bool canRemoveNode(int k) const;
    // Removes node k when canRemoveNode allows it and returns it in removed; the new first
    // node of an end-to-end chain is copied into the duplicate.
    bool removeNode(int k, ZBezierNode *removed);

    // Maps every point of every node of the count sub-paths from first on (duplicates included)
    // from box into rect with one map (ZShapeLine::refitPoints). False, with every node
    // unchanged, when that map refuses.
    static bool refit(ZBezierSubPath *first, int count, const QRectF &box, const QRectF &rect);

    QVector<ZBezierNode> beziers;
    bool endToEnd = false;

private:
    // Copies node 0 into the closing duplicate of an end-to-end chain.
    void syncDuplicate();
};
