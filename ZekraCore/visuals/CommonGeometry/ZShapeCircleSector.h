#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZAngleSpanGeometry.h"

// A pie: the part of the ellipse inscribed in the reference rectangle between the start and
// the end angle, swept counter-clockwise, closed through the centre. The angles are reported
// brought into 0..360.
//
// Control points: 0-3 the corners, 4-7 the midpoints of the top, right, bottom and left
// edges (each moves its edge alone), 8 the start-angle and 9 the end-angle handle.
class ZEKRACORE_EXPORT ZShapeCircleSector : public ZAngleSpanGeometry
{
    Q_OBJECT

public:
    explicit ZShapeCircleSector(QObject *parent = nullptr);
    ~ZShapeCircleSector() override;

    // 4-7 move one edge to pos (the opposite edge stays); the others as the base.
    void setControlPoint(int index, const QPointF &pos, int modifiers = 0,
                         bool creating = false) override;
    QPointF controlPoint(int index) override;
    QPainterPath path() override;

private:
    // Moves the edge of handle 4 to 7 to pos; a position or a side that is not finite is
    // ignored.
    void moveEdge(int index, const QPointF &pos);
};
