#include "MilitaryMark/ZMTwoArrow.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZClassRegistry.h"

#include <QLineF>

#include <cmath>
#include <utility>

namespace {
const ZClassRegistrar registrar("ZMTwoArrow", &zCreateClassAs<ZMilitaryMarkBase, ZMTwoArrow>);

constexpr double kPi = 3.1415926535898;
constexpr double kTwoPi = 6.2831853071796;
constexpr double kThreeHalfPi = 4.7123889803847;
constexpr double kDegreesToRadians = 0.017453292519943295;
// Below this a sine is taken for 0: nothing can be divided by it. (The arm's shape does not
// depend on its size, so its sines are far from 0 unless its points coincide.)
constexpr double kTinySine = 1e-12;

// The points of an arm outline: [P2, S1, S2, S3, NA, BA, T, BC, NC, F3, F2, F1, P1].
constexpr int kArmPoints = 13;
constexpr int kEdgePoints = (kArmPoints - 3) / 2;

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}

// The direction from p to q in radians, growing towards +y (clockwise on screen), in
// [0, 2 pi); 0 for points that (nearly) coincide.
double direction(const QPointF &p, const QPointF &q)
{
    if (std::abs(q.x() - p.x()) <= 1e-12 && std::abs(q.y() - p.y()) <= 1e-12)
        return 0;
    const double a = (360 - QLineF(p, q).angle()) * kDegreesToRadians;
    return a >= kTwoPi ? a - kTwoPi : a;
}

// angle normalised into [0, 2 pi).
double normalised(double angle)
{
    angle = std::fmod(angle, kTwoPi);
    return angle < 0 ? angle + kTwoPi : angle;
}

// The point at distance d from p in the direction angle (radians, as direction() counts them).
QPointF pointAt(const QPointF &p, double angle, double d)
{
    return p + d * QPointF(std::cos(angle), std::sin(angle));
}

// The smooth curve through the Bezier samples of the control polygon points.
QPainterPath smoothCurve(const QList<QPointF> &points)
{
    return ZMilitaryMath::curvePoints(ZMilitaryMath::getBezierPoints(points, 10), 1, 0);
}

// One arm of the pincer from the base segment p1-p2 to tip, bent to the left of the direction
// from the base middle to the tip on screen when left is set, to the right otherwise; the
// head is headFactor of the arm's length long. Empty when the tip lies on the base middle or
// a cross-section cannot be placed (a sine of 0).
QList<QPointF> pincerArm(const QPointF &p1, const QPointF &p2, const QPointF &tip, bool left,
                         double headFactor)
{
    const QPointF middle = midpoint(p1, p2);
    const double length = ZMath::distance(middle, tip);
    if (!(length > 0))
        return {};

    // The axis bends out sideways by a quarter of its length.
    const double a = direction(middle, tip);
    QList<QPointF> axis { middle };
    for (double share : { 0.3, 0.5, 0.7 }) {
        const QPointF q = pointAt(middle, a, share * length);
        const double back = direction(q, middle);
        axis << pointAt(q, left ? back - kThreeHalfPi : back + kThreeHalfPi, 0.25 * length);
    }
    axis << tip;

    // The head, tilted by a quarter of the axis' last bend.
    const double axisLength = ZMath::polylineLength(axis);
    double head = axisLength * headFactor;
    const double lastSegment = ZMath::distance(axis.at(3), tip);
    if (lastSegment < head && lastSegment > 0)
        head = lastSegment;
    double tilt = (QLineF(axis.at(2), axis.at(3)).angle() - QLineF(axis.at(3), tip).angle()) *
        kDegreesToRadians * 0.25;
    if (std::abs(tilt) > 0.5)
        tilt = 0;
    const double b = direction(tip, axis.at(3)) + tilt;
    const QPointF barbBase = pointAt(tip, b, head);
    const QPointF neck = pointAt(tip, b, 0.75 * head);
    const double f = direction(barbBase, tip);
    const double g = direction(neck, tip);
    const QPointF barbA = pointAt(barbBase, f + kThreeHalfPi, 0.4 * head);
    const QPointF barbC = pointAt(barbBase, f - kThreeHalfPi, 0.4 * head);
    const QPointF neckA = pointAt(neck, g + kThreeHalfPi, 0.15 * head);
    const QPointF neckC = pointAt(neck, g - kThreeHalfPi, 0.15 * head);

    // The body narrows from half the base to half the neck; the edge on the bend's inside
    // hugs the axis. Cross-sections lie on the bisectors of the axis' corners.
    const double baseHalf = ZMath::distance(p1, p2) / 2;
    const double neckHalf = ZMath::distance(neckA, neckC) / 2;
    const double k1 = left ? 0.01 : 1;
    const double k2 = left ? 1 : 0.01;
    QList<QPointF> first;
    QList<QPointF> second;
    double run = 0;
    for (int i = 1; i <= 3; ++i) {
        const QPointF p = axis.at(i);
        const double back = direction(p, axis.at(i - 1));
        const double half = normalised(back - direction(p, axis.at(i + 1))) / 2;
        run = std::trunc(run + ZMath::distance(axis.at(i - 1), p));
        const double width = baseHalf - (run / axisLength) * (baseHalf - neckHalf);
        const double sine = std::sin(half);
        if (!(std::abs(sine) > kTinySine))
            return {};
        const double m = width / sine;
        first << pointAt(p, back - half, k1 * m);
        second << pointAt(p, back + kPi - half, k2 * m);
    }

    return QList<QPointF> { p2 } << second << neckA << barbA << tip << barbC << neckC << first.at(2)
                                 << first.at(1) << first.at(0) << p1;
}
} // namespace

ZMTwoArrow::ZMTwoArrow() = default;

void ZMTwoArrow::setOuterCp(int index, const QPointF &point)
{
    if (index < 0 || index >= m_outerCps.size() || !isFinite(point))
        return;
    switch (index) {
    case 0:
        m_h2 = moveEarMid(m_h2, point, m_outerCps.at(0), m_tipSecond);
        break;
    case 1:
        m_h1 = moveEarMid(m_h1, point, m_outerCps.at(1), m_tipFirst);
        break;
    default:
        // Positive on the side the joint point moves to for a positive offset.
        m_j = moveTailMid(point, m_baseSecond, m_baseFirst);
        break;
    }
    update(false);
}

QList<double> ZMTwoArrow::factors() const
{
    return { m_h2, m_h1, m_j };
}

int ZMTwoArrow::maxCpCount() const
{
    return 4;
}

int ZMTwoArrow::simpleMaxCpCount() const
{
    return 2;
}

bool ZMTwoArrow::needCreatorInterplate() const
{
    return false;
}

QPainterPath ZMTwoArrow::computeMark(bool)
{
    m_outerCps.clear();
    if (m_innerCps.size() < 2)
        return QPainterPath();
    ZMath &math = zMath();
    if (m_innerCps.size() == 2) {
        const double length = ZMath::polylineLength(m_innerCps);
        m_innerCps.append(math.getThirdPoint(m_innerCps.at(1), m_innerCps.at(0), false, length));
    }

    // The base runs so that the first tip lies on its right on screen (or on it).
    QList<QPointF> points = m_innerCps.mid(0, 4);
    const bool swapped = ZMilitaryMath::isClockWise(points);
    if (swapped)
        points.swapItemsAt(0, 1);
    const QPointF a = points.at(0);
    const QPointF b = points.at(1);
    const double baseLength = ZMath::distance(a, b);
    if (!(baseLength > 0))
        return QPainterPath();
    QPointF c = points.at(2);
    QPointF d;
    if (points.size() == 3) {
        // The first tip mirrored across the base's perpendicular bisector.
        const QPointF along = (b - a) / baseLength;
        const QPointF middle = midpoint(a, b);
        d = c - 2 * QPointF::dotProduct(c - middle, along) * along;
        const double ahead =
            std::abs(QPointF::dotProduct(c - middle, QPointF(-along.y(), along.x())));
        if (ZMath::distance(c, d) < baseLength / 2 && ahead > baseLength * 1e-6) {
            // A third point near the bisector (and off the base) is where the pincer points,
            // not one tip: its mirror would fall on it and put both tips (and both head
            // handles) in one place. The tips go apart, each in front of the middle of its own half
            // of the base, so that each arm can be reshaped on its own.
            const QPointF firstTip = c + (a - middle) / 2;
            const QPointF secondTip = c + (b - middle) / 2;
            c = swapped ? firstTip : secondTip;
            d = swapped ? secondTip : firstTip;
            m_innerCps[2] = c;
        }
        m_innerCps.append(d);
    } else {
        d = points.at(3);
    }
    if (swapped)
        std::swap(c, d);

    const QPointF middle = midpoint(a, b);
    const QList<QPointF> firstArm = pincerArm(a, middle, d, false, m_h1);
    const QList<QPointF> secondArm = pincerArm(middle, b, c, true, m_h2);
    if (firstArm.size() != kArmPoints || secondArm.size() != kArmPoints)
        return QPainterPath();

    const int k = kEdgePoints;
    const QList<QPointF> firstEdgeA = firstArm.mid(0, k);
    const QList<QPointF> firstHead = firstArm.mid(k - 1, 5);
    const QList<QPointF> firstEdgeB = firstArm.mid(k + 3, 5);
    const QList<QPointF> secondEdgeA = secondArm.mid(0, k);
    const QList<QPointF> secondHead = secondArm.mid(k - 1, 5);
    const QList<QPointF> secondEdgeB = secondArm.mid(k + 3, 5);

    m_joint = math.getThirdPoint(middle, b, true, m_j);
    const QList<QPointF> joint = secondEdgeB.mid(0, secondEdgeB.size() - 1)
        << m_joint << firstEdgeA.mid(1);

    QPainterPath path;
    path.moveTo(secondEdgeA.first());
    appendCubics(path, smoothCurve(secondEdgeA), 0);
    for (const QPointF &p : secondHead)
        path.lineTo(p);
    appendCubics(path, smoothCurve(joint), 0);
    for (const QPointF &p : firstHead)
        path.lineTo(p);
    appendCubics(path, smoothCurve(firstEdgeB), 0);

    m_baseFirst = a;
    m_baseSecond = b;
    m_tipSecond = c;
    m_tipFirst = d;
    m_outerCps = { midpoint(secondHead.at(1), secondHead.at(3)),
                   midpoint(firstHead.at(1), firstHead.at(3)), m_joint };
    return path;
}

void ZMTwoArrow::parseFactors(const QList<double> &factors)
{
    if (factors.size() < 3)
        return;
    m_h2 = factors.at(0);
    m_h1 = factors.at(1);
    m_j = factors.at(2);
}

double ZMTwoArrow::moveEarMid(double factor, const QPointF &pos, const QPointF &handle,
                              const QPointF &tip) const
{
    return headFactorFromHandle(factor, pos, handle, tip);
}

double ZMTwoArrow::moveTailMid(const QPointF &pos, const QPointF &p1, const QPointF &p2) const
{
    return zMath().distanceToLine(pos, p1, p2, true);
}
