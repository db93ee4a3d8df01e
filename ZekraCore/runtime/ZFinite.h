#pragma once

#include <QPointF>
#include <QRectF>

#include <cmath>

// True when every coordinate is a finite number (neither NaN nor infinite). Points and boxes
// that arrive from scripts, saved files or arithmetic on them are checked with these before
// they are stored or drawn.
inline bool zIsFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

inline bool zIsFinite(const QRectF &rect)
{
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
        std::isfinite(rect.height());
}
