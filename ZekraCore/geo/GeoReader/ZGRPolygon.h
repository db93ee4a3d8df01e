#pragma once

#include "geo/GeoReader/ZGRRing.h"

// A polygon (type 4): its own points are the outer ring; it owns its holes. Bounds, centre
// and orientation are those of the outer ring; the point and ring counts include the holes.
class ZEKRACORE_EXPORT ZGRPolygon : public ZGRRing
{
public:
    ZGRPolygon();
    explicit ZGRPolygon(const QList<QPointF> &outer);
    ~ZGRPolygon() override;

    ZGRPolygon *clone() const override;
    int pointCount() const override;
    int ringCount() const override;
    int type() const override;

    const QList<ZGRRing *> &holes() const { return m_holes; }
    // The polygon takes the ring and deletes it with itself.
    void addHole(ZGRRing *hole);

private:
    QList<ZGRRing *> m_holes;
};
