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
    // The open smooth curve through points, with the arc length of the path up to every point
    // appended to lengths and the tangent direction at every point appended to angles (as the
    // open form of curvePoints fills them).
    static QPainterPath curvePoints(const QList<QPointF> &points, QList<double> &lengths,
                                    QList<double> &angles, double tension);
    // A Catmull-Rom style curve through points: each inner handle lies 0.167 of the chord of its
    // neighbours away from its point; the first and the last handle sit on their end points.
    // lengths receives the path length at every point. The last argument is not used. Needs at
    // least one point (a lone point gives a lone move).
    static QPainterPath catrullRomPath(const QList<QPointF> &points, QList<double> &lengths,
                                       double unused);
    // count + 1 samples (t = k / count, in single precision) of the Bezier curve whose control
    // polygon is controls; the last control point is appended when the last sample misses it
    // by more than 1e-12. Fewer than three controls, or a count below 1, give the controls as they
    // are.
    static QList<QPointF> getBezierPoints(const QList<QPointF> &controls, int count);
    // Whether the first three points turn clockwise with the y axis pointing up, that is
    // anticlockwise on screen (y down); true for fewer than three points. Later points are not
    // looked at.
    static bool isClockWise(const QList<QPointF> &points);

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
