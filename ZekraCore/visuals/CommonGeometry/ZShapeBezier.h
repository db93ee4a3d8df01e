#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZBezierSubPath.h"

#include <QVariant>

// A free chain of cubic Bezier segments through nodes (anchor, incoming handle, outgoing
// handle); control point 3k + j is point j of node k. An end-to-end chain is closed: its last
// node duplicates the first and is no control point of its own.
//
// Control points of an open chain: index 0 ZP_BEGIN, the last node's anchor ZP_END, other
// anchors ZP_INNER, handles ZP_OUTER; of an end-to-end chain anchors ZP_INNER and handles
// ZP_OUTER. Only the handles next to the active node are offered for editing. Nodes can be
// inserted and removed (a removal followed by an insertion with what it returned gives back
// the same outline).
class ZEKRACORE_EXPORT ZShapeBezier : public ZNativeGeometry
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit ZShapeBezier(QObject *parent = nullptr);
    ~ZShapeBezier() override;

    // Moves point index % 3 of node index / 3, adding all-zero nodes up to it when the chain
    // is shorter. An anchor takes its handles along; a handle turns the node's other handle
    // to the opposite side (same length) unless modifiers hold Qt::ControlModifier. A change
    // of node 0 of an end-to-end chain is copied into the duplicate. Then the base signals.
    // A negative index or a position that is not finite moves nothing.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    // (0, 0) outside the control points.
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    // A move to node 0's anchor and one cubic per further node; empty for fewer than two
    // nodes.
    QPainterPath path() override;
    // The handle guide of the active node.
    QPainterPath editRefPath() override;
    // The end-to-end flag.
    bool isClosed() const override;
    bool canEqualRadioModify() const override;
    bool isCurve() const override;
    // ZP_INNER points always; the others only next to the active node
    // (getActivityControlPoint(), an anchor index; any other index counts as its node's
    // anchor).
    bool isControlPointEnable(int index) const override;
    // One anchor point per node that is a control point, at its anchor; (-1, -1) otherwise.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
    // Maps every point of every node from the outline's bounding box into rect (as the
    // straight line does), then emits the base signals.
    void resetEditorRect(const QRectF &rect, bool editing) override;

    // ZStrokeHit::insertionTest. Its segment search: the first segment k (ending at node k)
    // whose stroke meets the square gives index 3k and true.
    bool insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                int &subIndex) override;
    // Inserts the node (anchor, in, out) before node index / 3 for an index that is a multiple
    // of 3 from 0 to 3 * nodes (before the duplicate of an end-to-end chain) and emits the
    // base signals; an insertion at node 0 of an end-to-end chain is also the duplicate.
    void insertControlPoint(int index, int subIndex, const QPointF &anchor, const QPointF &in,
                            const QPointF &out) override;
    // Only the anchor of a node that is a control point, while more than two nodes exist;
    // testOnly answers without a change. Otherwise returns the node's points and removes it
    // (the new first node of an end-to-end chain becomes the duplicate), base signals.
    bool removeControlPoint(int index, int &subIndex, bool testOnly, QPointF &anchor, QPointF &in,
                            QPointF &out) override;

    // The base keys hold every node, the duplicate included; then "bezier_end_to_end"
    // (missing reads as false). Loading a "control_point" array replaces the nodes.
    bool onSerialize(QJsonObject &json, bool load) override;

    // The nodes, the duplicate of an end-to-end chain included.
    QVector<ZBezierNode> beziers() const { return m_chain.beziers; }

protected:
    // Replaces the nodes by the elements of pts that are lists of exactly three points
    // (anchor, incoming, outgoing). Unless isInCreate, a chain of two or more nodes whose end
    // anchors lie less than 5 pixels apart in the page view is closed: the last node becomes
    // a copy of the first and the chain end-to-end. Then the base signals.
    Q_INVOKABLE void setPoints(const QVariant &pts, bool isInCreate);

private:
    // The distance of two points of the shape as the page view shows them; in the
    // geometry's own coordinates while it has no shape item.
    double viewDistance(const QPointF &a, const QPointF &b) const;

    ZBezierSubPath m_chain;
};
