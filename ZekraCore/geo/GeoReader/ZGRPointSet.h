#pragma once

#include "geo/GeoReader/ZGRGeometry.h"

// A set of points (type 1); the points are the set.
class ZEKRACORE_EXPORT ZGRPointSet : public ZGRGeometry
{
public:
    ZGRPointSet();
    explicit ZGRPointSet(const QList<QPointF> &points);
    ~ZGRPointSet() override;

    ZGRPointSet *clone() const override;
    int type() const override;
    bool isValid() const override;
};
