/*
 * Rescales the coordinates of a path's elements to fractions of its bounding box, and from such
 * fractions to a target rectangle.
 */
#include "visuals/CommonGeometry/ZUnitRectPath.h"

#include <QPainterPath>
#include <QRectF>

#include <cmath>

namespace {
// (value - start) / extent, 0 on an axis without extent.
double unitCoordinate(double value, double start, double extent)
{
    if (extent == 0)
        return 0;
    // With start 10 and extent 20, value 15 gives 0.25. A tiny extent can overflow the division to
    // infinity, which becomes 0.
    const double unit = (value - start) / extent;
    return std::isfinite(unit) ? unit : 0;
}
} // namespace

void normalizePathToUnitRect(QPainterPath &path)
{
    // Taken once before the loop, because moving elements changes the bounding box.
    const QRectF box = path.boundingRect();
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        path.setElementPositionAt(i, unitCoordinate(element.x, box.x(), box.width()),
                                  unitCoordinate(element.y, box.y(), box.height()));
    }
}

bool mapPathFromUnitRect(const QRectF &rect, QPainterPath &path)
{
    // Works on a copy so that a bad element midway leaves no half-mapped path.
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element element = mapped.elementAt(i);
        const double x = rect.x() + rect.width() * element.x;
        const double y = rect.y() + rect.height() * element.y;
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
        mapped.setElementPositionAt(i, x, y);
    }
    path = mapped;
    return true;
}
