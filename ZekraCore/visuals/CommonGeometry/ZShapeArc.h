#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZAngleSpanGeometry.h"

// An open arc of the ellipse inscribed in the reference rectangle, from the start angle
// counter-clockwise to the end angle. Being open, it carries the line-end arrow heads. The
// angles are reported as they are stored.
//
// Control points: 0-3 the corners, 4 the start-angle handle and 5 the end-angle handle (the
// ellipse's points at those angles); the two handles are also the anchor points.
class ZEKRACORE_EXPORT ZShapeArc : public ZAngleSpanGeometry
{
    Q_OBJECT

public:
    explicit ZShapeArc(QObject *parent = nullptr);
    ~ZShapeArc() override;

    QPainterPath path() override;
    QPainterPath editRefPath() override;
    bool isClosed() const override;
    int getAnchorPointCount() override;
    // The start-angle handle for 0, the end-angle handle for 1, (0, 0) otherwise.
    QPointF getAnchorPointByIndex(int index) override;
};
