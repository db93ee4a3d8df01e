#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZPointCurve.h"

// The cubic curve from p0 over the control points p1 and p2 to p3.
//
// No meta-object of its own: it reports the class name "ZNativeGeometry".
class ZEKRACORE_EXPORT ZCubicLine : public ZPointCurve<4>
{
public:
    explicit ZCubicLine(QObject *parent = nullptr);
    ~ZCubicLine() override;

    // ZP_BEGIN for 0, ZP_END for 3, ZP_OUTER for every other index.
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // The two handle segments p0-p1 and p2-p3.
    QPainterPath editRefPath() override;
};
