#include "MilitaryMark/MilitaryMath/ZMilitaryMath.h"

#include "runtime/ZMath.h"

#include <QLineF>
#include <QPair>
#include <QVector2D>
#include <QVector>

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

// Draws the cubics through points with the given tangent pairs; lengths, when given, gets the
// path length at every point.
QPainterPath drawSegments(const QList<QPointF> &points, const QVector<TangentPair> &tangents,
                          double k, QList<double> *lengths)
{
    QPainterPath path;
    path.moveTo(points.first());
    if (lengths)
        lengths->append(0);
    for (int i = 1; i < points.size(); ++i) {
        path.cubicTo(points.at(i - 1) + k * tangents.at(i).first,
                     points.at(i) - k * tangents.at(i).second, points.at(i));
        if (lengths)
            lengths->append(path.length());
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
