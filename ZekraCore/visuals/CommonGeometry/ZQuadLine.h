#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>

// The quadratic curve from p0 over the control point p1 to p2. Whether it is closed is the
// base property (true unless a template or a document clears it).
//
// No meta-object of its own: it reports the class name "ZNativeGeometry".
class ZEKRACORE_EXPORT ZQuadLine : public ZNativeGeometry
{
public:
    explicit ZQuadLine(QObject *parent = nullptr);
    ~ZQuadLine() override;

    // Stores point 0, 1 or 2 and emits the base signals; any other index is ignored without a
    // signal.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    // p0 to p2; (0, 0) for any other index.
    QPointF controlPoint(int index) override;
    // ZP_BEGIN, ZP_OUTER, ZP_END for 0 to 2, ZP_UNKNOW otherwise.
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // The control polygon p0, p1, p2.
    QPainterPath editRefPath() override;
    bool enableTransformEditor() const override;
    // p0 and p2; (-1, -1) for any other index.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
    // Maps all three points from the outline's bounding box into rect, so that the curve keeps
    // its shape (ZShapeLine::refitPoints), then emits the base signals.
    void resetEditorRect(const QRectF &rect, bool editing) override;

private:
    static constexpr int kCount = 3;
    QPointF m_points[kCount] = { QPointF(0, 0), QPointF(10, 0), QPointF(20, 0) };
};
