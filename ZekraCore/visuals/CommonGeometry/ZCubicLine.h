#pragma once

#include "document/geometry/ZNativeGeometry.h"
#include "runtime/ZekraCoreExport.h"

#include <QPointF>

// The cubic curve from p0 over the control points p1 and p2 to p3. Whether it is closed is
// the base property (true unless a template or a document clears it).
//
// No meta-object of its own: it reports the class name "ZNativeGeometry".
class ZEKRACORE_EXPORT ZCubicLine : public ZNativeGeometry
{
public:
    explicit ZCubicLine(QObject *parent = nullptr);
    ~ZCubicLine() override;

    // Stores point 0 to 3 and emits the base signals; any other index is ignored without a
    // signal.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    int controlPointCount() const override;
    // p0 to p3; (0, 0) for any other index.
    QPointF controlPoint(int index) override;
    // ZP_BEGIN for 0, ZP_END for 3, ZP_OUTER for every other index.
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // The two handle segments p0-p1 and p2-p3.
    QPainterPath editRefPath() override;
    bool enableTransformEditor() const override;
    // p0 and p3; (-1, -1) for any other index.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
    // Maps all four points from the outline's bounding box into rect, so that the curve keeps
    // its shape (ZShapeLine::refitPoints), then emits the base signals.
    void resetEditorRect(const QRectF &rect, bool editing) override;

private:
    static constexpr int kCount = 4;
    QPointF m_points[kCount] = { QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0) };
};
