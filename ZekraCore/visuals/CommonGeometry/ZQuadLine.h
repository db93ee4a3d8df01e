#pragma once

#include "runtime/ZekraCoreExport.h"
#include "visuals/CommonGeometry/ZPointCurve.h"

// The quadratic curve from p0 over the control point p1 to p2.
//
// No meta-object of its own: it reports the class name "ZNativeGeometry".
class ZEKRACORE_EXPORT ZQuadLine : public ZPointCurve<3>
{
public:
    explicit ZQuadLine(QObject *parent = nullptr);
    ~ZQuadLine() override;

    // ZP_BEGIN, ZP_OUTER, ZP_END for 0 to 2, ZP_UNKNOW otherwise.
    ZControlPointType controlPointType(int index) override;
    QPainterPath path() override;
    // The control polygon p0, p1, p2.
    QPainterPath editRefPath() override;
};
