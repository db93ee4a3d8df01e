/*
 * Supplies the line's own answers over the inherited point list: clone copies the points, and
 * validity needs at least two.
 */
#include "geo/GeoReader/ZGRLineString.h"

ZGRLineString::ZGRLineString() = default;

ZGRLineString::ZGRLineString(const QList<QPointF> &points) : ZGRGeometry(points) { }

ZGRLineString::~ZGRLineString() = default;

ZGRLineString *ZGRLineString::clone() const
{
    return new ZGRLineString(points());
}

int ZGRLineString::type() const
{
    return 2;
}

bool ZGRLineString::isValid() const
{
    return count() >= 2;
}
