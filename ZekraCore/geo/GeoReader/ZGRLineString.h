#pragma once

#include "geo/GeoReader/ZGRGeometry.h"

// An open line through its points (type 2).
class ZEKRACORE_EXPORT ZGRLineString : public ZGRGeometry
{
public:
    ZGRLineString();
    explicit ZGRLineString(const QList<QPointF> &points);
    ~ZGRLineString() override;

    ZGRLineString *clone() const override;
    int type() const override;
    bool isValid() const override;
};
