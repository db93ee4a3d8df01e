/*
 * Extends the ring with owned holes, which clone duplicates and the counts add to the outer ring.
 */
#include "geo/GeoReader/ZGRPolygon.h"

ZGRPolygon::ZGRPolygon() = default;

ZGRPolygon::ZGRPolygon(const QList<QPointF> &outer) : ZGRRing(outer) { }

ZGRPolygon::~ZGRPolygon()
{
    qDeleteAll(m_holes);
}

ZGRPolygon *ZGRPolygon::clone() const
{
    auto *copy = new ZGRPolygon(points());
    // Each hole is copied, as both polygons delete their own.
    for (const ZGRRing *hole : m_holes)
        copy->addHole(new ZGRRing(hole->points()));
    return copy;
}

int ZGRPolygon::pointCount() const
{
    int n = count();
    for (const ZGRRing *hole : m_holes)
        n += hole->pointCount();
    return n;
}

int ZGRPolygon::ringCount() const
{
    // The outer ring counts even without points.
    return m_holes.count() + 1;
}

int ZGRPolygon::type() const
{
    return 4;
}

void ZGRPolygon::addHole(ZGRRing *hole)
{
    if (hole)
        m_holes.append(hole);
}
