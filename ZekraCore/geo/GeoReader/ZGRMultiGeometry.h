#pragma once

#include "geo/GeoReader/ZGRGeometry.h"

// A geometry of several parts (type 5), which it owns; parts may be multi-part geometries
// themselves. Its own point list stays empty unless a caller fills it.
class ZEKRACORE_EXPORT ZGRMultiGeometry : public ZGRGeometry
{
public:
    ZGRMultiGeometry();
    ~ZGRMultiGeometry() override;

    ZGRMultiGeometry *clone() const override;
    // The union of the parts' bounds; parts whose bounds have neither width nor height count
    // as none. (0, 0, 0, 0) without parts.
    QRectF boundingRect() const override;
    // The own points only; the parts' points are not counted.
    int pointCount() const override;
    int partCount() const override;
    int ringCount() const override;
    void setOrientation(int wanted) override;
    // The first part's centre, then for every further part in order the midpoint of the
    // running centre and that part's centre; (0, 0) without parts.
    QPointF center() const override;
    int type() const override;
    int basicType() const override;
    // At least one own point.
    bool isValid() const override;

    const QList<ZGRGeometry *> &parts() const { return m_parts; }
    // Appends the part, which the geometry then owns.
    void addPart(ZGRGeometry *part);

private:
    QList<ZGRGeometry *> m_parts;
};
