/*
 * Implements the plain point list and the point arithmetic offered to derived geometries. The
 * virtual methods pass their own points to static helpers for the rectangle, the mean and the
 * turning direction, which work on any list. setOrientation() builds on orientation() and reverses
 * the list in place.
 */
#include "geo/GeoReader/ZGRGeometry.h"

#include <algorithm>

ZGRGeometry::ZGRGeometry() = default;

ZGRGeometry::ZGRGeometry(const QList<QPointF> &points) : QList<QPointF>(points) { }

ZGRGeometry::~ZGRGeometry() = default;

ZGRGeometry *ZGRGeometry::clone() const
{
    // A derived class has to override this, or its copy would be a plain point list.
    return new ZGRGeometry(points());
}

QRectF ZGRGeometry::boundingRect() const
{
    return pointsRect(points());
}

int ZGRGeometry::pointCount() const
{
    return count();
}

int ZGRGeometry::partCount() const
{
    return 1;
}

int ZGRGeometry::ringCount() const
{
    return 1;
}

void ZGRGeometry::setOrientation(int wanted)
{
    const int current = orientation();
    if (wanted != 2 && current != 2 && current != wanted)
        std::reverse(begin(), end());
}

QPointF ZGRGeometry::center() const
{
    return pointsCenter(points());
}

int ZGRGeometry::type() const
{
    return 0;
}

int ZGRGeometry::basicType() const
{
    return type();
}

bool ZGRGeometry::isValid() const
{
    return !isEmpty();
}

int ZGRGeometry::orientation() const
{
    return orientation(points());
}

int ZGRGeometry::orientation(const QList<QPointF> &points)
{
    const int n = points.count();
    if (n < 4)
        return 2;
    // The turn at an extreme point is a convex corner, so its sign holds for the whole ring, even
    // a concave one. The last point is not tried, since in a closed ring it repeats the first.
    int best = 0;
    for (int i = 1; i <= n - 2; ++i) {
        const QPointF &p = points.at(i);
        const QPointF &b = points.at(best);
        if (p.y() < b.y() || (p.y() == b.y() && p.x() >= b.x()))
            best = i;
    }
    const QPointF &b = points.at(best);
    // The neighbours are the nearest points on either side that differ from the lowest one,
    // so the closing point of a ring (equal to its first) does not make the turn vanish.
    int prev = best;
    for (int step = 1; step < n; ++step) {
        const int i = (best - step + n) % n;
        if (points.at(i) != b) {
            prev = i;
            break;
        }
    }
    int next = best;
    for (int step = 1; step < n; ++step) {
        const int i = (best + step) % n;
        if (points.at(i) != b) {
            next = i;
            break;
        }
    }
    const QPointF d1 = b - points.at(prev);
    const QPointF d2 = points.at(next) - b;
    // For the closed ring (0,0), (0,1), (1,1), (1,0), (0,0) the lowest right point is (1,0), d1 is
    // (0,-1) and d2 is (-1,0); the cross product is -1, so the result is 1, clockwise. A product
    // of zero, as when all points are equal, gives 0.
    const double cross = d1.x() * d2.y() - d2.x() * d1.y();
    return cross < 0 ? 1 : 0;
}

QRectF ZGRGeometry::pointsRect(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return QRectF(0, 0, 0, 0);
    double minX = points.first().x();
    double maxX = minX;
    double minY = points.first().y();
    double maxY = minY;
    for (const QPointF &p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

QPointF ZGRGeometry::pointsCenter(const QList<QPointF> &points)
{
    if (points.isEmpty())
        return QPointF(0, 0);
    double x = 0;
    double y = 0;
    for (const QPointF &p : points) {
        x += p.x();
        y += p.y();
    }
    return QPointF(x / points.count(), y / points.count());
}
