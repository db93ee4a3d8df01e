#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>

// Point lists in test messages, and finiteness checks of computed geometry.
namespace ZTestPoints {

// "(x,y) (x,y) ...", each coordinate with up to 9 significant digits.
inline QString describePoints(const QList<QPointF> &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts << QStringLiteral("(%1,%2)").arg(p.x(), 0, 'g', 9).arg(p.y(), 0, 'g', 9);
    return parts.join(QLatin1Char(' '));
}

inline QString describePoint(const QPointF &point)
{
    return describePoints({ point });
}

inline bool isFinite(const QPointF &point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

inline bool allFinite(const QList<QPointF> &points)
{
    for (const QPointF &p : points) {
        if (!isFinite(p))
            return false;
    }
    return true;
}

inline bool allFinite(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!isFinite(path.elementAt(i)))
            return false;
    }
    return true;
}

inline bool allFinite(const QList<double> &values)
{
    for (double v : values) {
        if (!std::isfinite(v))
            return false;
    }
    return true;
}

} // namespace ZTestPoints
