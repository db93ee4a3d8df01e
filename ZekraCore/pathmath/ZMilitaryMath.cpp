#include "pathmath/ZMilitaryMath.h"

#include "runtime/ZMath.h"

#include <QLineF>
#include <QPair>
#include <QVector2D>
#include <QVector>

#include <cmath>

namespace {
// The tangent leaving the start of a segment and the tangent arriving at its end, both
// scaled by the segment's chord.
using TangentPair = QPair<QPointF, QPointF>;

// The direction of v as QLineF counts it; 0 for a zero vector.
double directionAngle(const QPointF &v)
{
    return ZMath::getAngleByLine(QPointF(0, 0), v);
}

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}

// The unit vector along v, normalised in single precision; zero for a (nearly) zero vector.
// A vector beyond the range of float (the crossing of nearly parallel lines) is scaled down
// first, so that it keeps its direction instead of turning into infinities.
QPointF unitVector(QPointF v)
{
    const double largest = qMax(qAbs(v.x()), qAbs(v.y()));
    if (largest > 1e30)
        v /= largest;
    return QVector2D(float(v.x()), float(v.y())).normalized().toPointF();
}

// The length of the cubic from `from`, as QPainterPath::length() counts it inside a path (0
// for a cubic the path would drop because all its points coincide).
double cubicLength(const QPointF &from, const QPointF &c1, const QPointF &c2, const QPointF &to)
{
    QPainterPath segment;
    segment.moveTo(from);
    segment.cubicTo(c1, c2, to);
    return segment.length();
}

// Draws the cubics through points with the given tangent pairs; lengths, when given, gets the
// path length at every point. The length of the path so far is summed segment by segment in
// the order QPainterPath::length() adds them, so it equals that length without measuring the
// whole growing path again at every point.
QPainterPath drawSegments(const QList<QPointF> &points, const QVector<TangentPair> &tangents,
                          double k, QList<double> *lengths)
{
    QPainterPath path;
    path.moveTo(points.first());
    double length = 0;
    if (lengths)
        lengths->append(length);
    for (int i = 1; i < points.size(); ++i) {
        const QPointF c1 = points.at(i - 1) + k * tangents.at(i).first;
        const QPointF c2 = points.at(i) - k * tangents.at(i).second;
        path.cubicTo(c1, c2, points.at(i));
        if (lengths) {
            length += cubicLength(points.at(i - 1), c1, c2, points.at(i));
            lengths->append(length);
        }
    }
    return path;
}
} // namespace

QPainterPath ZMilitaryMath::curvePoints(const QList<QPointF> &points, double tension, double closed)
{
    QList<double> lengths;
    QList<double> angles;
    if (closed == 0)
        return hermitePath(points, lengths, angles, tension);
    return hermitePathClose(points, lengths, angles, tension);
}

QPainterPath ZMilitaryMath::curvePoints(const QList<QPointF> &points, QList<double> &lengths,
                                        QList<double> &angles, double tension)
{
    return hermitePath(points, lengths, angles, tension);
}

QPainterPath ZMilitaryMath::catrullRomPath(const QList<QPointF> &points, QList<double> &lengths,
                                           double)
{
    QPainterPath path;
    const int n = points.size();
    if (n == 0)
        return path;
    // Neighbours before the first and after the last point are the end points themselves.
    auto at = [&](int i) { return points.at(qBound(0, i, n - 1)); };
    constexpr double k = 0.167;
    path.moveTo(points.first());
    lengths.append(0);
    for (int i = 1; i < n; ++i) {
        const QPointF c1 = i == 1 ? at(0) : at(i - 1) + k * (at(i) - at(i - 2));
        const QPointF c2 = i == n - 1 ? at(i) : at(i) - k * (at(i + 1) - at(i - 1));
        path.cubicTo(c1, c2, at(i));
        lengths.append(path.length());
    }
    return path;
}

QList<QPointF> ZMilitaryMath::getBezierPoints(const QList<QPointF> &controls, int count)
{
    if (controls.size() < 3 || count < 1)
        return controls;
    const int m = controls.size() - 1;
    // Binomial coefficients of degree m, exact in double for any polygon the marks build.
    QVector<double> binomial(m + 1, 1.0);
    for (int i = 1; i < m; ++i)
        binomial[i] = binomial.at(i - 1) * (m - i + 1) / i;

    QList<QPointF> samples;
    samples.reserve(count + 2);
    for (int k = 0; k <= count; ++k) {
        const double t = double(k) / count;
        const double u = float(t);
        const double v = float(1 - t);
        QPointF sample(0, 0);
        for (int i = 0; i <= m; ++i)
            sample += binomial.at(i) * std::pow(u, i) * std::pow(v, m - i) * controls.at(i);
        samples.append(sample);
    }
    const QPointF last = controls.last();
    if (qAbs(samples.last().x() - last.x()) > 1e-12 || qAbs(samples.last().y() - last.y()) > 1e-12)
        samples.append(last);
    return samples;
}

bool ZMilitaryMath::isClockWise(const QList<QPointF> &points)
{
    if (points.size() < 3)
        return true;
    const QPointF &p0 = points.at(0);
    const QPointF &p1 = points.at(1);
    const QPointF &p2 = points.at(2);
    return (p2.y() - p1.y()) * (p1.x() - p0.x()) - (p2.x() - p1.x()) * (p1.y() - p0.y()) < 0;
}

QPainterPath ZMilitaryMath::hermitePath(const QList<QPointF> &points, QList<double> &lengths,
                                        QList<double> &angles, double tension)
{
    const int n = points.size();
    if (n < 2)
        return QPainterPath();

    if (n == 2) {
        QPainterPath path;
        path.moveTo(points.at(0));
        path.cubicTo(points.at(0), points.at(1), points.at(1));
        lengths.append(0);
        lengths.append(path.length());
        const double angle = ZMath::getAngleByLine(points.at(0), points.at(1));
        angles.append(angle);
        angles.append(angle);
        return path;
    }

    QVector<TangentPair> tangents;
    tangents.reserve(n);
    for (int j = 0; j < n; ++j) {
        const QPointF &p = points.at(j);
        const QPointF &prev = points.at(j > 0 ? j - 1 : 0);
        const QPointF &prev2 = points.at(j > 1 ? j - 2 : 0);
        const QPointF &next = j + 1 < n ? points.at(j + 1) : p;
        const double chord = ZMath::distance(p, prev);
        tangents.append(TangentPair(bisectorTangent(prev2, prev, p) * chord,
                                    bisectorTangent(prev, p, next) * chord));
    }

    // The ends have no outer neighbour: their tangents aim at a guide point, the chord's
    // midpoint for a nearly straight spline, else a point a third of the tangent inside.
    const double k = 0.333 * tension;
    QPointF guide = tension < 0.2 ? midpoint(points.at(0), points.at(1))
                                  : points.at(1) - k * tangents.at(1).second;
    tangents[1].first = -endTangent(points.at(0), points.at(1), guide);

    guide = tension < 0.2 ? midpoint(points.at(n - 2), points.at(n - 1))
                          : points.at(n - 2) + k * tangents.at(n - 1).first;
    tangents[n - 1].second = endTangent(points.at(n - 1), points.at(n - 2), guide);

    const QPainterPath path = drawSegments(points, tangents, k, &lengths);
    angles.append(directionAngle(tangents.at(1).first));
    for (int i = 1; i < n; ++i)
        angles.append(directionAngle(tangents.at(i).second));
    return path;
}

QPainterPath ZMilitaryMath::hermitePathClose(const QList<QPointF> &points, QList<double> &,
                                             QList<double> &, double tension)
{
    const int n = points.size();
    if (n < 4)
        return QPainterPath();

    // The list repeats its first point at the end, so the neighbours wrap past it.
    QVector<TangentPair> tangents;
    tangents.reserve(n);
    for (int j = 0; j < n; ++j) {
        const QPointF &p = points.at(j);
        const QPointF &prev = points.at(j > 0 ? j - 1 : n - 2);
        const QPointF &prev2 = points.at(j > 1 ? j - 2 : (j == 1 ? n - 2 : n - 3));
        const QPointF &next = points.at(j + 1 < n ? j + 1 : 1);
        const double chord = ZMath::distance(p, prev);
        tangents.append(TangentPair(bisectorTangent(prev2, prev, p) * chord,
                                    bisectorTangent(prev, p, next) * chord));
    }
    return drawSegments(points, tangents, 0.333 * tension, nullptr);
}

QPointF ZMilitaryMath::bisectorTangent(const QPointF &a, const QPointF &b, const QPointF &c)
{
    const double a1 = ZMath::getAngleByLine(b, a);
    const double a2 = ZMath::getAngleByLine(b, c);
    double u = a1 + (a2 - a1) * 0.5;
    if (u - a1 > 0)
        u -= 90;
    else
        u += 90;
    const QLineF direction = QLineF::fromPolar(50, u);
    return -unitVector(QPointF(direction.dx(), direction.dy()));
}

QPointF ZMilitaryMath::endTangent(const QPointF &a, const QPointF &b, const QPointF &guide)
{
    const double length = ZMath::distance(a, b);
    const QPointF m = midpoint(a, b);
    const QLineF bisector = QLineF::fromPolar(100, ZMath::getAngleByLine(a, b) + 90).translated(m);
    QPointF crossing;
    if (bisector.intersects(QLineF(b, guide), &crossing) == QLineF::NoIntersection)
        crossing = m;
    return unitVector(a - crossing) * length;
}
