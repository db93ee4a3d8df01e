#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QVariant>

// A polyline or polygon through a list of points, smoothed by the curve builder (curve ratio
// 0 gives straight edges). Open after construction; a closed polygon stores its first point a
// second time at the end of the list, and that duplicate is no control point of its own.
//
// Control points are the stored points (less the duplicate): all ZP_INNER when closed, else
// the first ZP_BEGIN and the last ZP_END. Points can be inserted and removed (the undo
// commands of the shape editor rely on a removal followed by an insertion with what it
// returned giving back the same outline).
class ZEKRACORE_EXPORT ZShapePolygon : public ZNativeGeometry
{
    Q_OBJECT
    Q_PROPERTY(double curveRatio READ curveRatio WRITE setCurveRatio NOTIFY curveRatioChanged)

public:
    Q_INVOKABLE explicit ZShapePolygon(QObject *parent = nullptr);
    ~ZShapePolygon() override;

    // Not creating: moves stored point i (index 0 of a closed polygon moves the duplicate
    // too) and emits the base signals; other indexes, the duplicate among them, are ignored.
    // Creating (a creator, a document being loaded): inserts the point at i without a signal;
    // the first point of a closed polygon is stored twice, as the point and its duplicate.
    // An index beyond the stored points (or after the duplicate) and a position that is not
    // a finite number are ignored.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    // Stored point i; (0, 0) outside the control points.
    QPointF controlPoint(int index) override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // One anchor per control point, at it; (-1, -1) for any other index.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
    // Maps every stored point from the outline's bounding box into rect (as the straight
    // line does; a negative width or height mirrors), then emits the base signals. A result
    // that is not finite leaves the points as they were.
    void resetEditorRect(const QRectF &rect, bool editing) override;

    // ZStrokeHit::insertionTest. Its segment search is always true; index is the list
    // position a new point on the first segment hit would take, -1 when no segment is hit.
    bool insertControlPointTest(const QPointF &pos, bool wholePath, int &index,
                                int &subIndex) override;
    // Inserts anchor at list position index (0 .. stored points, before the duplicate of a
    // closed polygon) and emits the base signals; in a closed polygon an insertion at 0 also
    // becomes the duplicate. in, out and subIndex are not used.
    void insertControlPoint(int index, int subIndex, const QPointF &anchor, const QPointF &in,
                            const QPointF &out) override;
    // Allowed with at least 5 stored points for a control point index; testOnly answers
    // without a change. Otherwise the point is taken out and returned in anchor (in index 0 of
    // a closed polygon the duplicate first moves to the new first point) and the base signals
    // follow.
    bool removeControlPoint(int index, int &subIndex, bool testOnly, QPointF &anchor, QPointF &in,
                            QPointF &out) override;

    // Loading empties the list first and rebuilds it from "control_point"; "curveRatio" is
    // read when it is a number. Saving adds "curveRatio" to the base keys.
    bool onSerialize(QJsonObject &json, bool load) override;

    double curveRatio() const { return m_curveRatio; }
    // A changed value (exact comparison) is stored and announced with curveRatioChanged(),
    // needUpdateBBX() and controlPointChanged(); a value that is not finite is ignored.
    void setCurveRatio(double ratio);

    // The stored points, the duplicate of a closed polygon included.
    QList<QPointF> points() const { return m_points; }
    // Replaces the stored points (a list holding a point that is not finite is refused).
    // Unless isInCreate, a list of two or more points whose ends lie less than 5 apart is
    // closed: its last point becomes the first and the polygon becomes closed. No further
    // signal.
    void setPointList(const QList<QPointF> &points, bool isInCreate);
    // setPointList with every element of a list-like pts converted to a point.
    Q_INVOKABLE void setPoints(const QVariant &pts, bool isInCreate);

signals:
    void curveRatioChanged();

private:
    QList<QPointF> m_points;
    double m_curveRatio = 0;
};
