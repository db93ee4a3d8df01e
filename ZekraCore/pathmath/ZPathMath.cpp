/*
 * Cuts a painter path at a fraction of its length by rewriting it as a list of cubic elements,
 * splitting one cubic and building paths from the pieces again. cutSinglePath and insertPoint both
 * go through splitAt, which forces lines to cubics, lets findBezierLeftIndex pick the segment and
 * has divideBezier halve it. They differ only in whether the split point starts a second path.
 * Each step reports failure by its return value, and no state is kept between calls.
 */
#include "pathmath/ZPathMath.h"

#include "runtime/ZMath.h"

#include <QDebug>
#include <QLineF>
#include <QtGlobal>

namespace {
using Element = ZPathMath::ZBezierElementEx;
using Segment = ZPathMath::ZBezierSegment;

Element pointElement(const QPointF &point)
{
    return Element { point, point, point };
}

// The point at fraction t of the way from `from` to `to`, measured as a length along the
// line; the start point itself when the two points coincide.
QPointF pointAlong(const QPointF &from, const QPointF &to, double t)
{
    QLineF line(from, to);
    const double length = line.length();
    if (length == 0)
        return from;
    line.setLength(length * t);
    return line.p2();
}

// Equality to 12 significant digits; 0 equals only 0.
bool fuzzyEqual(double t, double v)
{
    return qAbs(t - v) * 1000000000000. <= qMin(qAbs(t), qAbs(v));
}
} // namespace

// The local static is built by the first call, which C++11 makes thread-safe. The static owns the
// object, so callers must not delete the pointer.
ZPathMath *ZPathMath::getInstance()
{
    static ZPathMath instance;
    return &instance;
}

QPointF ZPathMath::element2Point(const QPainterPath::Element &element)
{
    return QPointF(element.x, element.y);
}

QPainterPath ZPathMath::beziersToPath(const QList<ZBezierElementEx> &elements) const
{
    QPainterPath path;
    if (elements.isEmpty())
        return path;
    // The controls of the first element are not read, so a list may begin at any element. A single
    // element gives a lone move.
    path.moveTo(elements.first().point);
    for (int i = 1; i < elements.size(); ++i) {
        const ZBezierElementEx &e = elements.at(i);
        path.cubicTo(e.control1, e.control2, e.point);
    }
    return path;
}

QList<ZPathMath::ZBezierElementEx> ZPathMath::pathToBeziers(const QPainterPath &path) const
{
    QList<ZBezierElementEx> elements;
    QList<QPointF> curve;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            elements.append(pointElement(element2Point(e)));
            break;
        case QPainterPath::LineToElement:
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            // Qt stores a cubic as three consecutive elements: first control, second control, end
            // point. They are gathered here until the third arrives.
            curve.append(element2Point(e));
            if (curve.size() == 3) {
                // The element type puts the end point first, hence the order 2, 0, 1.
                elements.append(ZBezierElementEx { curve.at(2), curve.at(0), curve.at(1) });
                curve.clear();
            }
            break;
        }
    }
    return elements;
}

QPainterPath ZPathMath::forcePathToCurve(const QPainterPath &path) const
{
    QPainterPath result;
    QList<QPointF> curve;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QPointF point = element2Point(e);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            result.moveTo(point);
            break;
        case QPainterPath::LineToElement:
            result.cubicTo(last, point, point);
            break;
        case QPainterPath::CurveToElement:
        case QPainterPath::CurveToDataElement:
            curve.append(point);
            if (curve.size() > 3)
                qDebug() << "error force to curve length" << curve.size();
            if (curve.size() == 3) {
                result.cubicTo(curve.at(0), curve.at(1), curve.at(2));
                curve.clear();
            }
            break;
        }
        // After a cubic this holds its end point, since that is the last of its three elements, so
        // a following line starts in the right place.
        last = point;
    }
    return result;
}

bool ZPathMath::splitAt(double fraction, const QPainterPath &path, QList<ZBezierElementEx> &before,
                        ZBezierElementEx &splitPoint, QList<ZBezierElementEx> &after) const
{
    // With a second subpath, its start element would sit in the middle of the list and the gap
    // before it would be measured and divided as if it were a cubic.
    if (ZMath::splitSubpaths(path).size() != 1)
        return false;

    const QPainterPath curves = forcePathToCurve(path);
    const QList<ZBezierElementEx> elements = pathToBeziers(curves);
    double t = -1;
    const int index = findBezierLeftIndex(fraction, elements, curves.length(), t);
    // A valid index alone is not enough: a fraction below 0 still finds the first segment, but
    // with a negative t.
    if (index < 0 || t < 0)
        return false;
    QList<ZBezierSegment> halves;
    if (!divideBezier(t, ZBezierSegment { elements.at(index), elements.at(index + 1) }, halves))
        return false;
    // With elements E0 to E3 and index 1, before becomes E0, E1 and the end of the first half. The
    // end of the second half replaces E2, so after becomes that element and E3.
    before = elements.mid(0, index);
    before << halves.at(0).start << halves.at(0).end;
    splitPoint = halves.at(1).start;
    after = QList<ZBezierElementEx> { halves.at(1).end } + elements.mid(index + 2);
    return true;
}

bool ZPathMath::cutSinglePath(double fraction, const QPainterPath &path,
                              QList<QPainterPath> &parts) const
{
    // Cleared before the attempt, so a failed cut leaves no earlier pieces in the list.
    parts.clear();
    QList<ZBezierElementEx> first;
    ZBezierElementEx splitPoint;
    QList<ZBezierElementEx> rest;
    if (!splitAt(fraction, path, first, splitPoint, rest))
        return false;
    parts << beziersToPath(first) << beziersToPath(QList<ZBezierElementEx> { splitPoint } + rest);
    return true;
}

QPainterPath ZPathMath::insertPoint(double fraction, const QPainterPath &path) const
{
    // The split point joins the halves without an element of its own.
    QList<ZBezierElementEx> before;
    ZBezierElementEx splitPoint;
    QList<ZBezierElementEx> after;
    if (!splitAt(fraction, path, before, splitPoint, after))
        return path;
    return beziersToPath(before + after);
}

bool ZPathMath::divideBezier(double t, const ZBezierSegment &segment,
                             QList<ZBezierSegment> &halves) const
{
    if (t < 0 || t > 1) {
        qDebug() << "divideBezier t" << t;
        return false;
    }
    // Zero can be tested exactly because a relative comparison with 0 accepts nothing else. A t
    // such as 1 - 1e-13 counts as 1.
    if (t == 0 || fuzzyEqual(t, 1))
        return divideEPBezier(t, segment, halves);

    // de Casteljau: each level interpolates between the points of the level above.
    const QPointF p0 = segment.start.point;
    const QPointF c1 = segment.end.control1;
    const QPointF c2 = segment.end.control2;
    const QPointF p3 = segment.end.point;
    // For t 0.5 and the points (0,0), (0,8), (8,8), (8,0), the first level gives a (0,4), b (4,8),
    // c (8,4), the second d (2,6), e (6,6), and the cut f is (4,6). c and e are measured from the
    // far end, hence 1 - t.
    const QPointF a = pointAlong(p0, c1, t);
    const QPointF b = pointAlong(c1, c2, t);
    const QPointF c = pointAlong(p3, c2, 1 - t);
    const QPointF d = pointAlong(a, b, t);
    const QPointF e = pointAlong(c, b, 1 - t);
    const QPointF f = pointAlong(d, e, t);

    // The start element goes back whole because its controls shape the cubic before this one.
    halves.append(ZBezierSegment { segment.start, ZBezierElementEx { f, a, d } });
    halves.append(ZBezierSegment { pointElement(f), ZBezierElementEx { p3, e, c } });
    return true;
}

bool ZPathMath::divideEPBezier(double t, const ZBezierSegment &segment,
                               QList<ZBezierSegment> &halves) const
{
    // The half without length is a segment whose points all coincide, so callers still find
    // exactly two halves.
    if (t == 0) {
        const ZBezierElementEx start = pointElement(segment.start.point);
        halves.append(ZBezierSegment { segment.start, start });
        halves.append(ZBezierSegment { start, segment.end });
        return true;
    }
    if (fuzzyEqual(t, 1)) {
        const ZBezierElementEx end = pointElement(segment.end.point);
        halves.append(segment);
        halves.append(ZBezierSegment { end, end });
        return true;
    }
    return false;
}

int ZPathMath::findBezierLeftIndex(double fraction, QList<ZBezierElementEx> elements, double total,
                                   double &t) const
{
    // Written as a negation so that a NaN total is rejected along with zero and negative ones,
    // before anything is divided by it.
    if (!(total > 0))
        return -1;
    t = -1;
    if (elements.isEmpty())
        return -1;

    QPainterPath grown;
    grown.moveTo(elements.first().point);
    double previous = 0;
    for (int i = 1; i < elements.size(); ++i) {
        const ZBezierElementEx &e = elements.at(i);
        grown.cubicTo(e.control1, e.control2, e.point);
        // The path is measured again after each added cubic. For segment lengths 10 and 30,
        // reached is 0.25 and then 1, so a fraction of 0.5 gives index 1 and t = 0.25 / 0.75,
        // about 0.33.
        const double reached = grown.length() / total;
        // A fraction exactly on a boundary belongs to the segment that ends there, with t 1.
        if (fraction <= reached) {
            // A segment without length has no share to divide: the cut falls on its start
            // when the fraction lies there, and a fraction below 0 stays negative.
            if (reached > previous)
                t = (fraction - previous) / (reached - previous);
            else
                t = fraction < reached ? -1 : 0;
            return i - 1;
        }
        previous = reached;
    }
    // The fraction lies beyond the end, as 1.2 does, or is NaN; t is still -1.
    return -1;
}
