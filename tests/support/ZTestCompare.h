#pragma once

#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Fuzzy compares for tests. Every compare takes its tolerance from the caller and says nothing
// when the values differ; the assertion around it reports the failure. Geometry compares take
// an absolute tolerance and are all named near(); colour compares have names of their own, so
// that a QRgb is never taken for a number.
namespace ZTestCompare {

// Whether the numbers differ by at most tolerance.
inline bool near(double actual, double expected, double tolerance)
{
    return std::abs(actual - expected) <= tolerance;
}

// Whether the numbers differ by at most tolerance times the larger of their magnitudes.
inline bool nearRelative(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance * std::max(std::abs(a), std::abs(b));
}

// Whether actual is within tolerance of expected, the tolerance scaled by expected's magnitude
// where that exceeds 1: absolute for small values, relative for large ones.
inline bool nearScaled(double actual, double expected, double tolerance)
{
    return std::abs(actual - expected) <= tolerance * std::max(1.0, std::abs(expected));
}

// Whether each coordinate of actual is within tolerance of expected's.
inline bool near(const QPointF &actual, const QPointF &expected, double tolerance)
{
    return near(actual.x(), expected.x(), tolerance) && near(actual.y(), expected.y(), tolerance);
}

// Whether both ends of the lines are near.
inline bool near(const QLineF &actual, const QLineF &expected, double tolerance)
{
    return near(actual.p1(), expected.p1(), tolerance) &&
        near(actual.p2(), expected.p2(), tolerance);
}

// Whether each edge of actual is within tolerance of expected's.
inline bool near(const QRectF &actual, const QRectF &expected, double tolerance)
{
    return near(actual.topLeft(), expected.topLeft(), tolerance) &&
        near(actual.bottomRight(), expected.bottomRight(), tolerance);
}

// Whether the lists have the same length and their points are near pairwise.
inline bool near(const QList<QPointF> &actual, const QList<QPointF> &expected, double tolerance)
{
    if (actual.size() != expected.size())
        return false;
    for (int i = 0; i < actual.size(); ++i) {
        if (!near(actual.at(i), expected.at(i), tolerance))
            return false;
    }
    return true;
}

// Element by element: the same number of elements, of the same kinds, at near positions.
inline bool near(const QPainterPath &actual, const QPainterPath &expected, double tolerance)
{
    if (actual.elementCount() != expected.elementCount())
        return false;
    for (int i = 0; i < actual.elementCount(); ++i) {
        const QPainterPath::Element a = actual.elementAt(i);
        const QPainterPath::Element e = expected.elementAt(i);
        if (a.type != e.type || !near(QPointF(a), QPointF(e), tolerance))
            return false;
    }
    return true;
}

// Whether red, green and blue of actual are each within tolerance of expected's; alpha is not
// compared. A QRgb converts to the colour of its red, green and blue.
inline bool nearRgb(const QColor &actual, const QColor &expected, int tolerance)
{
    return qAbs(actual.red() - expected.red()) <= tolerance &&
        qAbs(actual.green() - expected.green()) <= tolerance &&
        qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// Whether all four channels of actual are each within tolerance of expected's.
inline bool nearRgba(const QColor &actual, const QColor &expected, int tolerance)
{
    return nearRgb(actual, expected, tolerance) &&
        qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

// The same for a pixel value, its alpha kept.
inline bool nearRgba(QRgb actual, const QColor &expected, int tolerance)
{
    return nearRgba(QColor::fromRgba(actual), expected, tolerance);
}

// Whether actual is fully opaque and near expected in red, green and blue.
inline bool nearOpaque(const QColor &actual, const QColor &expected, int tolerance)
{
    return actual.alpha() == 255 && nearRgb(actual, expected, tolerance);
}

// The same for a pixel value, its alpha kept.
inline bool nearOpaque(QRgb actual, const QColor &expected, int tolerance)
{
    return nearOpaque(QColor::fromRgba(actual), expected, tolerance);
}

} // namespace ZTestCompare
