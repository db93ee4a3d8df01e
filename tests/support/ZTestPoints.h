#pragma once

#include "ZTestCompare.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <cmath>

// Point lists in test messages, finiteness checks of computed geometry, and the points and
// factor lists that shape tests read back from a mark.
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

// The handles of a mark: its control points after the inner ones.
template <typename Mark> QList<QPointF> handlePoints(Mark &mark)
{
    QList<QPointF> points;
    for (int i = mark.innerCps().size(); i < mark.cpCount(); ++i)
        points << mark.cp(i);
    return points;
}

inline QPointF lastPoint(const QPainterPath &path)
{
    return path.elementAt(path.elementCount() - 1);
}

// Factor lists of the same length whose entries agree within 1e-4.
inline bool nearFactors(const QList<double> &actual, const QList<double> &expected)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (!ZTestCompare::near(actual.at(i), expected.at(i), 1e-4))
            return false;
    }
    return true;
}

// "f f ...", each factor with up to 9 significant digits.
inline QString describeFactors(const QList<double> &factors)
{
    QStringList parts;
    for (double f : factors)
        parts << QString::number(f, 'g', 9);
    return parts.join(QLatin1Char(' '));
}

} // namespace ZTestPoints
