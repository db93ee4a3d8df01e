/*
 * Supplies copy, type and validity for a ring; the three points needed include the closing one.
 */
#include "geo/GeoReader/ZGRRing.h"

ZGRRing::ZGRRing() = default;

ZGRRing::ZGRRing(const QList<QPointF> &points) : ZGRGeometry(points) { }

ZGRRing::~ZGRRing() = default;

ZGRRing *ZGRRing::clone() const
{
    return new ZGRRing(points());
}

int ZGRRing::type() const
{
    return 3;
}

bool ZGRRing::isValid() const
{
    return count() >= 3;
}
