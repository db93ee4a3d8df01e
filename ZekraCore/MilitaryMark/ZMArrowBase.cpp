/*
 * Builds arrow outlines from two tail corners and an axis. getArrowPoints() computes the head
 * first, because the body needs the head's neck width, length and neck middle, and then joins both
 * into one list that runs around the outline. The head and body code reverses the axis so that
 * curve lengths count from the tip or the neck, while getTailPoints() keeps it running from the
 * tail. Points set off from the axis come from the shared zMath() object.
 */
#include "MilitaryMark/ZMArrowBase.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <algorithm>

namespace {
QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}

QList<QPointF> reversed(QList<QPointF> points)
{
    std::reverse(points.begin(), points.end());
    return points;
}

// The arrow's axis from the list [tail corner, tail corner, axis points...]: it starts in the
// middle of the tail line.
QList<QPointF> axisFromTail(const QList<QPointF> &points)
{
    // Callers pass at least three points, so the axis has two or more.
    QList<QPointF> axis = points.mid(2);
    axis.prepend(midpoint(points.at(0), points.at(1)));
    return axis;
}

// The point at the share t of the path's length, t kept within the path.
QPointF pointAtShare(const QPainterPath &path, double t)
{
    return path.pointAtPercent(qBound(0.0, t, 1.0));
}

// The smooth curve through the axis points, with the length along it and its direction at each
// of them.
struct AxisCurve
{
    explicit AxisCurve(const QList<QPointF> &axis)
        : path(ZMilitaryMath::curvePoints(axis, lengths, angles, 1))
    { }

    // lengths and angles must stay declared before path: members are initialised in declaration
    // order, and path's initialiser hands both lists to curvePoints().
    QList<double> lengths;
    QList<double> angles;
    QPainterPath path;
};
} // namespace

QList<QPointF> ZMArrowBase::getArrowPoints(QList<QPointF> points, double headLength,
                                           double headWidth, double neckLength, double neckWidth,
                                           bool addBodyMid)
{
    if (points.size() < 3)
        return points;
    const QPointF t0 = points.at(0);
    const QPointF t1 = points.at(1);
    const QList<QPointF> axis = axisFromTail(points);

    const QList<QPointF> head = getHeadPoints(axis, headLength, headWidth, neckLength, neckWidth);
    if (head.size() != 5)
        return {};
    const double neckWidthLength = ZMath::distance(head.at(0), head.at(4));
    const double headLengthLength = ZMath::distance(midpoint(head.at(1), head.at(3)), head.at(2));

    QList<QPointF> bodyAxis = axis;
    // The neck middle goes in just before the tip, as getBodyPoints() expects; for a single axis
    // point this gives [tail middle, neck middle, tip].
    bodyAxis.insert(bodyAxis.size() - 1, midpoint(head.at(0), head.at(4)));
    const QList<QPointF> body =
        getBodyPoints(bodyAxis, neckWidthLength, headLengthLength, t0, t1, addBodyMid);
    // The body holds as many left points as right ones, so the head fits in exactly at the middle.
    const int half = body.size() / 2;

    QList<QPointF> outline;
    outline.reserve(body.size() + 7);
    outline << t0 << body.mid(0, half) << head << body.mid(half) << t1;
    return outline;
}

QList<QPointF> ZMArrowBase::getHeadPoints(QList<QPointF> axis, double headLength, double headWidth,
                                          double neckLength, double neckWidth)
{
    if (axis.size() < 2)
        return {};
    axis = reversed(axis);
    const AxisCurve curve(axis);
    const double length = curve.path.length();
    if (!(length > 0))
        return {};

    // The head never reaches past the axis point next to the tip.
    const double share = curve.lengths.at(1) / length;
    // On a curve 100 long with the nearest axis point 20 from the tip, a headLength of 0.3 is cut
    // to 0.2, so h is 20 instead of 30.
    headLength = std::min(headLength, share);
    const double h = length * headLength;
    const double w = h * headWidth;

    const QPointF tip = axis.at(0);
    // On a longer axis the neck is measured along the curve, so it stays on a bend.
    const QPointF neck = axis.size() == 2
        ? zMath().getDirectionPoint(tip, axis.at(1), h * neckLength)
        : pointAtShare(curve.path, headLength * neckLength);
    const double angle = ZMath::getAngleByLine(tip, neck);

    // The direction runs from the tip towards the tail, so the left side turns by -90.
    ZMath &math = zMath();
    const double neckHalf = h * neckLength * neckWidth / 2;
    const QPointF neckLeft = math.getThirdPoint(neck, angle, false, neckHalf);
    const QPointF neckRight = math.getThirdPoint(neck, angle, true, neckHalf);
    // The barbs stand on the straight line from tip to neck, not on the curve, which keeps the
    // head symmetrical about that line.
    const QPointF barbBase = math.getDirectionPoint(tip, neck, h);
    const QPointF barbLeft = math.getThirdPoint(barbBase, angle, false, w / 2);
    const QPointF barbRight = math.getThirdPoint(barbBase, angle, true, w / 2);
    return { neckLeft, barbLeft, tip, barbRight, neckRight };
}

QList<QPointF> ZMArrowBase::getBodyPoints(QList<QPointF> axis, double neckWidth, double headLength,
                                          const QPointF &t0, const QPointF &t1, bool addBodyMid)
{
    if (axis.size() < 2)
        return {};
    axis = reversed(axis);
    {
        const AxisCurve curve(axis);
        // Index 2 is the first axis point behind the neck. If it lies 100 from the tip and the
        // head is 30 long, 100 > 60 adds a point 50 from the tip; at a distance of 50 none is
        // added.
        if (addBodyMid && axis.size() > 2 && curve.lengths.at(2) > 2 * headLength) {
            const double g = curve.lengths.at(2);
            axis.insert(2, pointAtShare(curve.path, g / 2 / curve.path.length()));
        }
    }
    // Without the tip the axis starts at the neck, so the curve is built again to make its lengths
    // and angles match the new indices.
    axis.removeFirst();

    const AxisCurve curve(axis);
    const double bodyLength = curve.path.length();
    const double tailWidth = ZMath::distance(t0, t1);

    ZMath &math = zMath();
    QList<QPointF> left;
    QList<QPointF> right;
    // Both ends are left out: the neck points come from the head and the tail corners from t0 and
    // t1. With a neck 10 wide and a tail 40 wide, a point halfway along gets half = (30 * 0.25 +
    // 10) / 2 = 8.75.
    for (int i = 1; i + 1 < axis.size(); ++i) {
        const QPointF p = axis.at(i);
        const double s = bodyLength > 0 ? curve.lengths.at(i) / bodyLength : 0;
        const double half = ((tailWidth - neckWidth) * s * s + neckWidth) / 2;
        // The axis runs from the neck to the tail here: left turns by -90.
        QPointF l = math.getThirdPoint(p, curve.angles.at(i), false, half);
        QPointF r = math.getThirdPoint(p, curve.angles.at(i), true, half);
        if (ZMath::isSegmentsIntersect(l, r, t0, t1)) {
            const double towardsTail =
                ZMath::getAngleByLine(p, math.pointToLineVerticalPoint(p, t0, t1));
            l = math.getThirdPoint(p, towardsTail, false, half);
            r = math.getThirdPoint(p, towardsTail, true, half);
        }
        left.append(l);
        right.append(r);
    }
    // Both lists were filled from neck to tail; only the left one is turned round so that the
    // outline runs on without a jump.
    return reversed(left) + right;
}

QList<QPointF> ZMArrowBase::getTailPoints(QList<QPointF> points, double notch)
{
    if (points.size() < 3)
        return points;
    const QPointF t0 = points.at(0);
    const QPointF t1 = points.at(1);
    const QList<QPointF> axis = axisFromTail(points);

    const AxisCurve curve(axis);
    const double length = curve.path.length();
    // With length 100 and notch 0.1, an a1 at 25 puts the notch at 10 along the curve, while an a1
    // at 6 becomes the notch itself.
    const QPointF notchPoint = length > 0 && curve.lengths.at(1) >= notch * length
        ? pointAtShare(curve.path, notch)
        : axis.at(1);
    return { t0, notchPoint, t1 };
}
