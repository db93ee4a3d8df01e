#pragma once

#include "geo/GeoReader/ZGRGeometry.h"

// A closed ring (type 3): its last point repeats the first.
class ZEKRACORE_EXPORT ZGRRing : public ZGRGeometry
{
public:
    ZGRRing();
    explicit ZGRRing(const QList<QPointF> &points);
    ~ZGRRing() override;

    ZGRRing *clone() const override;
    int type() const override;
    bool isValid() const override;
};
