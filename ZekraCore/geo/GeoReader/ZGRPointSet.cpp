/*
 * Supplies copy, type and validity for a set of points; a single point is enough to be valid.
 */
#include "geo/GeoReader/ZGRPointSet.h"

ZGRPointSet::ZGRPointSet() = default;

ZGRPointSet::ZGRPointSet(const QList<QPointF> &points) : ZGRGeometry(points) { }

ZGRPointSet::~ZGRPointSet() = default;

ZGRPointSet *ZGRPointSet::clone() const
{
    return new ZGRPointSet(points());
}

int ZGRPointSet::type() const
{
    return 1;
}

bool ZGRPointSet::isValid() const
{
    return !isEmpty();
}
