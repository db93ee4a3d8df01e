#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPointF>
#include <QRectF>

// The straight line from p0 to p1, an open outline that is stroked but never filled. Its two
// control points are the line's begin and end terminals.
//
// No meta-object of its own: it reports the class name "ZNativeGeometry".
class ZEKRACORE_EXPORT ZShapeLine : public ZNativeGeometry
{
public:
    explicit ZShapeLine(QObject *parent = nullptr);
    ~ZShapeLine() override;

    // Index 0 moves p0 and 1 moves p1; every index then emits the base signals.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    // p0 and p1; (0, 0) for any other index.
    QPointF controlPoint(int index) override;
    // ZP_BEGIN for 0, ZP_END for 1, ZP_UNKNOW otherwise.
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    bool isClosed() const override;
    bool enableTransformEditor() const override;
    // p0, the midpoint and p1; (-1, -1) for any other index.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
    // Maps both points from the outline's bounding box into rect (refitPoints), then emits
    // the base signals.
    void resetEditorRect(const QRectF &rect, bool editing) override;

    // Each point p mapped from box into rect: the fraction ((p.x - box.x) / box.width,
    // (p.y - box.y) / box.height), 0 on an axis where box has no extent, placed in the
    // normalised rect, counted from its far edge on an axis where rect has a negative size
    // (a mirror). Every point is moved by the same affine map, so curves keep their shape.
    // False, with points unchanged, when rect or a result is not finite.
    static bool refitPoints(QList<QPointF> &points, const QRectF &box, const QRectF &rect);

private:
    QPointF m_p0 = QPointF(0, 0);
    QPointF m_p1 = QPointF(100, 100);
};
