#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>

// Smooth painter paths through point lists, for the axis curves and outline edges of the
// plotting marks and for the line-end arrows of the shape visuals. Static functions only.
//
// Coordinates are item coordinates (y grows downwards); angles are degrees as QLineF::angle
// counts them (0 along +x, counter-clockwise on screen).
class ZEKRACORE_EXPORT ZMilitaryMath
{
public:
    ZMilitaryMath() = delete;

    // The smooth curve through points: the open Hermite spline when closed is exactly 0,
    // otherwise the closed one (whose list repeats its first point at the end). tension
    // scales the tangents (0 gives straight segments). Fewer than two points (four when
    // closed) give an empty path.
    static QPainterPath curvePoints(const QList<QPointF> &points, double tension, double closed);

private:
    // The open spline through all points. lengths receives the arc length of the path up to
    // every point, angles the tangent direction at every point (n entries each for n > 2,
    // two for n = 2); both are appended to and stay untouched for fewer than two points.
    static QPainterPath hermitePath(const QList<QPointF> &points, QList<double> &lengths,
                                    QList<double> &angles, double tension);
    // The closed spline through points whose last one repeats the first. Needs at least four
    // points; lengths and angles are not filled.
    static QPainterPath hermitePathClose(const QList<QPointF> &points, QList<double> &lengths,
                                         QList<double> &angles, double tension);
    // The unit tangent at vertex b of the corner a-b-c, square to the bisector of the corner
    // (normalised in single precision).
    static QPointF bisectorTangent(const QPointF &a, const QPointF &b, const QPointF &c);
    // The tangent at the end point a of the segment a-b, aimed at the point where the
    // perpendicular bisector of a-b meets the line b-guide; its length is |a b|.
    static QPointF endTangent(const QPointF &a, const QPointF &b, const QPointF &guide);
};
