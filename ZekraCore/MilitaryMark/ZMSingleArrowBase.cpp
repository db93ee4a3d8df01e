/*
 * Builds a single-headed arrow from an axis and six factors, and turns handle drags back into
 * factors. computeMark adds the tail corners, markAlong obtains the outline, and composeMark draws
 * it while recording the handle points and the neck's middle. setOuterCp depends on those records:
 * it sets the dragged position against the last computed handle, adjusts the factors and asks for
 * an update. The order of handles() decides what each index means, both when points are stored and
 * when they are dragged.
 */
#include "MilitaryMark/ZMSingleArrowBase.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <cmath>

namespace {
QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}
} // namespace

ZMSingleArrowBase::ZMSingleArrowBase() = default;

void ZMSingleArrowBase::setOuterCp(int index, const QPointF &point)
{
    const QList<Handle> kinds = handles();
    // A computation that yields no outline leaves m_outerCps empty, so drags are then ignored. A
    // non-finite point must not reach the factors.
    if (index < 0 || index >= kinds.size() || index >= m_outerCps.size() || m_innerCps.isEmpty() ||
        !isFinite(point))
        return;
    const QPointF handle = m_outerCps.at(index);
    switch (kinds.at(index)) {
    case EarLeft:
        moveEarLeft(point, handle, handlePoint(EarMid, handle));
        break;
    case EarMid:
        moveEarMid(point, handle);
        break;
    case NeckRight:
        moveNeckRight(point, handle, m_neckMid);
        break;
    case TailRight:
        moveTailRight(point, handle, m_innerCps.first());
        break;
    case TailMid: {
        const QList<QPointF> corners = notchCorners();
        moveTailMid(point, handle, corners.value(0), corners.value(1));
        break;
    }
    }
    update(false);
}

QList<double> ZMSingleArrowBase::factors() const
{
    return { m_f1, m_f2, m_f3, m_f4, m_f5, m_f6 };
}

QPainterPath ZMSingleArrowBase::editRefPath() const
{
    return ZMilitaryMath::curvePoints(m_innerCps, 1, 0);
}

int ZMSingleArrowBase::maxCpCount() const
{
    return 100;
}

// Splits the drag in two: distance from the tip along the axis changes f1, distance off the axis
// changes f2. Dragging beyond the tip or across the axis leaves the matching factor alone.
void ZMSingleArrowBase::moveEarLeft(const QPointF &pos, const QPointF &ear, const QPointF &earMid)
{
    const QPointF tip = m_innerCps.last();
    const double d = along(pos, tip, earMid);
    const double e = zMath().distanceToLine(pos, tip, earMid, true);
    if (d > 0)
        scaleFactor(m_f1, d, ZMath::distance(earMid, tip));
    if (e > 0)
        scaleFactor(m_f2, e, ZMath::distance(earMid, ear));
    // The barbs stay at least as wide as the neck.
    if (m_f3 != 0 && m_f4 / m_f3 >= m_f2)
        m_f2 = m_f4 / m_f3;
}

void ZMSingleArrowBase::moveEarMid(const QPointF &pos, const QPointF &earMid)
{
    m_f1 = headFactorFromHandle(m_f1, pos, earMid, m_innerCps.last());
}

void ZMSingleArrowBase::moveNeckRight(const QPointF &pos, const QPointF &neck,
                                      const QPointF &neckMid)
{
    const QPointF tip = m_innerCps.last();
    const double d = along(pos, tip, neckMid);
    // The line runs towards the tip, opposite to the one in moveEarLeft, because this handle lies
    // on the other side of the axis and its distance must come out positive.
    const double e = zMath().distanceToLine(pos, neckMid, tip, true);
    if (d > 0)
        scaleFactor(m_f3, d, ZMath::distance(neckMid, tip));
    // The cap comes before the width check, which divides by f3: with f3 at 1 and f2 at 0.8, f4
    // can reach 0.8.
    if (m_f3 > 1)
        m_f3 = 1;
    if (e > 0)
        scaleFactor(m_f4, e, ZMath::distance(neckMid, neck));
    // The neck stays no wider than the barbs.
    if (m_f3 != 0 && m_f2 <= m_f4 / m_f3)
        m_f4 = m_f2 * m_f3;
}

void ZMSingleArrowBase::moveTailRight(const QPointF &pos, const QPointF &tail,
                                      const QPointF &tailCentre)
{
    // Only the part of the drag along the tail line counts; at or beyond the centre the width
    // stays.
    const double b = along(pos, tailCentre, tail);
    if (b > 0)
        scaleFactor(m_f5, b, ZMath::distance(tailCentre, tail));
}

void ZMSingleArrowBase::moveTailMid(const QPointF &pos, const QPointF &notch,
                                    const QPointF &cornerA, const QPointF &cornerB)
{
    ZMath &math = zMath();
    const double a = math.distanceToLine(notch, cornerA, cornerB, false);
    // The sign depends on the order of the corners: the notch lies on the negative side, so the
    // absolute value is its new depth and a its old one.
    const double b = math.distanceToLine(pos, cornerA, cornerB, true);
    // Behind the tail line (positive side) the notch stays.
    if (b <= 0)
        scaleFactor(m_f6, std::abs(b), a);
}

bool ZMSingleArrowBase::closeTail() const
{
    return true;
}

QList<QPointF> ZMSingleArrowBase::getOuterPoints(const QPointF &earLeft, const QPointF &earMid,
                                                 const QPointF &neckRight, const QPointF &tailRight,
                                                 const QPointF &tailMid) const
{
    QList<QPointF> points;
    for (Handle handle : handles()) {
        switch (handle) {
        case EarLeft:
            points << earLeft;
            break;
        case EarMid:
            points << earMid;
            break;
        case NeckRight:
            points << neckRight;
            break;
        case TailRight:
            points << tailRight;
            break;
        case TailMid:
            points << tailMid;
            break;
        }
    }
    return points;
}

QPainterPath ZMSingleArrowBase::computeMark(bool creating)
{
    m_outerCps.clear();
    if (m_innerCps.size() < 2)
        return QPainterPath();
    return markAlong(attachInnerCps(m_innerCps, creating));
}

QPainterPath ZMSingleArrowBase::markAlong(const QList<QPointF> &axis)
{
    const QList<QPointF> outline = getArrowPoints(axis, m_f1, m_f2, m_f3, m_f4, false);
    // Seven points are the fewest composeBody can slice. On failure the handles stay empty, as
    // computeMark cleared them.
    if (outline.size() < 7 || !isFinite(outline))
        return QPainterPath();
    return composeMark(outline, axis);
}

void ZMSingleArrowBase::parseFactors(const QList<double> &factors)
{
    // A short list is ignored whole, so the factors never mix old and new values.
    if (factors.size() < 6)
        return;
    m_f1 = factors.at(0);
    m_f2 = factors.at(1);
    m_f3 = factors.at(2);
    m_f4 = factors.at(3);
    m_f5 = factors.at(4);
    m_f6 = factors.at(5);
}

QPainterPath ZMSingleArrowBase::composeMark(const QList<QPointF> &outline, const QList<QPointF> &)
{
    const QPainterPath path = composeBody(outline);
    // The null point fills the notch's place. A class that lists TailMid has to use
    // composeNotchedBody, or its notch handle would sit at the origin.
    setHandles(outline, outline.last(), QPointF());
    return path;
}

QPainterPath ZMSingleArrowBase::composeNotchedBody(const QList<QPointF> &outline,
                                                   const QList<QPointF> &attached,
                                                   const QPointF &tailRight)
{
    QPainterPath path = composeBody(outline);
    const QList<QPointF> tail = getTailPoints(attached, m_f6);
    // The body ends on the right edge, so the tail is walked from the right corner through the
    // notch to the left.
    path.lineTo(tail.at(2));
    path.lineTo(tail.at(1));
    path.lineTo(tail.at(0));
    setHandles(outline, tailRight, tail.at(1));
    return path;
}

QPainterPath ZMSingleArrowBase::composeBody(const QList<QPointF> &outline)
{
    // [T0, left edge, NL | NL, BL, tip, BR, NR | NR, right edge, T1]
    const int h = outline.size() / 2;
    // With seven points h is 3: left takes indexes 0 to 1, head 1 to 5 and right 5 to 6, so the
    // neck corners are shared.
    const QList<QPointF> left = outline.mid(0, h - 1);
    const QList<QPointF> head = outline.mid(h - 2, 5);
    const QList<QPointF> right = outline.mid(h + 2, left.size());

    QPainterPath path;
    path.moveTo(left.first());
    appendCubics(path, ZMilitaryMath::curvePoints(left, 1, 0), 0);
    // Starts at 1 because the left edge already ended at head.at(0), the left neck corner.
    for (int i = 1; i < 5; ++i)
        path.lineTo(head.at(i));
    path.lineTo(right.first());
    appendCubics(path, ZMilitaryMath::curvePoints(right, 1, 0), 1);

    // Kept because no handle holds this point and moveNeckRight measures from it.
    m_neckMid = midpoint(head.at(0), head.at(4));
    return path;
}

void ZMSingleArrowBase::setHandles(const QList<QPointF> &outline, const QPointF &tailRight,
                                   const QPointF &tailMid)
{
    const int h = outline.size() / 2;
    const QPointF barbLeft = outline.at(h - 1);
    const QPointF barbRight = outline.at(h + 1);
    const QPointF neckRight = outline.at(h + 2);
    m_outerCps =
        getOuterPoints(barbLeft, midpoint(barbLeft, barbRight), neckRight, tailRight, tailMid);
}

// Fits classes whose first two inner points are the tail corners; a notched class that derives its
// corners has to override this.
QList<QPointF> ZMSingleArrowBase::notchCorners() const
{
    return m_innerCps.mid(0, 2);
}

QPointF ZMSingleArrowBase::handlePoint(Handle handle, const QPointF &fallback) const
{
    // The fallback covers both a kind missing from handles() and a mark without computed handles.
    const int index = handles().indexOf(handle);
    return index >= 0 ? m_outerCps.value(index, fallback) : fallback;
}

void ZMSingleArrowBase::growHead(const QList<QPointF> &attached)
{
    const double length = ZMath::polylineLength(attached);
    if (!(length > 0))
        return;
    // Corners 10 apart on a polyline of length 100 with f2 at 0.8 give a share of 0.08; a longer
    // arrow gets a smaller share.
    const double share = ZMath::distance(attached.at(0), attached.at(1)) / length * m_f2;
    if (std::isfinite(share)) {
        m_f1 = share;
        m_f6 = share;
    }
}

void ZMSingleArrowBase::scaleFactor(double &factor, double value, double reference)
{
    factor = scaledFactor(factor, value, reference);
}
