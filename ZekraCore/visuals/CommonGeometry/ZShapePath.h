#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZBezierSubPath.h"

#include <QRectF>
#include <QVector>

// A closed geometry made of several Bezier sub-paths, which also takes painter paths from
// elsewhere (traced pictures, outlines of symbols, shapes combined from others): setPath takes
// an outline, setRect places it. The usual order is setPath(outline), then setRect(target).
//
// Control points are the nodes of all sub-paths in order (less the closing duplicate of each
// end-to-end sub-path), three per node: anchors ZP_INNER, handles ZP_OUTER. Only the handles
// next to the active node, within its sub-path, are offered for editing. Nodes can be inserted
// and removed (a removal followed by an insertion with what it returned gives back the same
// outline).
class ZEKRACORE_EXPORT ZShapePath : public ZNativeGeometry
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit ZShapePath(QObject *parent = nullptr);
    ~ZShapePath() override;

    // Moves a point of an existing node as the Bezier chain does (Qt::ControlModifier keeps
    // the opposite handle); an index outside every sub-path only emits the base signals.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    // (0, 0) outside the control points.
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    // Every sub-path with a node: a move to its first anchor and one cubic per further node.
    QPainterPath path() override;
    // The handle guide of the active node within its sub-path.
    QPainterPath editRefPath() override;
    bool canEqualRadioModify() const override;
    bool isCurve() const override;
    // ZP_INNER points always; the others only next to the active node and in its sub-path.
    bool isControlPointEnable(int index) const override;
    // Maps every point of every node from the outline's bounding box into rect (as the
    // straight line does), then emits the base signals. The reference rectangle stays.
    void resetEditorRect(const QRectF &rect, bool editing) override;

    // ZStrokeHit::insertionTest. Its segment search: the first segment hit, segment k of
    // sub-path s, gives index = 3 * (the control-point nodes of the sub-paths before s + k),
    // subIndex = s and true; without a hit false, with index the number of those nodes in all
    // sub-paths and subIndex the number of sub-paths.
    bool insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                int &subIndex) override;
    // Inserts the node (anchor, in, out) at flat index index (a multiple of 3) of sub-path
    // subIndex, also at its end; in an end-to-end sub-path before its duplicate, and at its
    // node 0 also as its duplicate. Base signals; nothing for an index in another sub-path.
    void insertControlPoint(int index, int subIndex, const QPointF &anchor, const QPointF &in,
                            const QPointF &out) override;
    // Only the anchor of a sub-path with more than two nodes; subIndex becomes the sub-path's
    // number. testOnly answers without a change; otherwise returns the node's points and
    // removes it (the new first node of an end-to-end sub-path becomes its duplicate), base
    // signals.
    bool removeControlPoint(int index, int &subIndex, bool testOnly, QPointF &anchor, QPointF &in,
                            QPointF &out) override;

    // "shape_path_data" {"rect", "bezier_path": [{"end_to_end", "bezier_size"}]} and the base
    // keys. Loading also takes a "path" (base64 painter path). The sizes are outside input: a
    // negative size, or more nodes than "control_point" can fill, marks the sub-path list
    // damaged: it is ignored with the stored points, and the path keeps what "path" and
    // "rect" gave it.
    bool onSerialize(QJsonObject &json, bool load) override;

    QRectF rect() const { return m_rect; }
    // The reference rectangle becomes rect and the current outline is fitted into it; then
    // needUpdateBBX(). A rectangle that is not finite, or would give a position that is not,
    // changes nothing.
    Q_INVOKABLE void setRect(const QRectF &rect);
    // Takes outline, fitted into the reference rectangle (normalizePathToUnitRect, then
    // mapPathFromUnitRect); then needUpdateBBX().
    void setPath(const QPainterPath &outline);
    // Rebuilds the sub-paths from a painter path as it stands: each move starts a sub-path,
    // lines and cubics append nodes; a sub-path that ends on its first anchor becomes
    // end-to-end, an open one gets mirrored handles at its ends. No signal.
    void updateBeziers(const QPainterPath &outline);

    QVector<ZBezierSubPath> subPaths() const { return m_subPaths; }

private:
    // The sub-path and local index of a flat control-point index; false when none holds it.
    bool resolve(int index, int *subPath, int *local) const;

    QRectF m_rect = QRectF(0, 0, 100, 100);
    QVector<ZBezierSubPath> m_subPaths;
};
