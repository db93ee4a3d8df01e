#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZRectRefGeometry.h"

// The ellipse inscribed in the reference rectangle. Control points 0-3 are the corners; the
// anchor points lie on the ellipse.
class ZEKRACORE_EXPORT ZShapeCircle : public ZRectRefGeometry
{
    Q_OBJECT

public:
    explicit ZShapeCircle(QObject *parent = nullptr);
    ~ZShapeCircle() override;

    int controlPointCount() const override;
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // The centre and eight points around the ellipse.
    int getAnchorPointCount() override;
    QPointF getAnchorPointByIndex(int index) override;
};
