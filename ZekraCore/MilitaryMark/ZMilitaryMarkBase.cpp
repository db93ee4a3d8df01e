/*
 * Holds the points a user places for a mark and turns them into an outline through the subclass's
 * computeMark(). Edits of the inner points end in update(), which lets recompute() run only with
 * two points or more. computeMark() returns the path and fills m_outerCps on the way, and
 * recompute() then keeps both or drops both. markPath() hands out the stored path. Control point
 * indexes run through m_innerCps first and continue into m_outerCps.
 */
#include "MilitaryMark/ZMilitaryMarkBase.h"

#include "pathmath/ZPathMath.h"
#include "runtime/ZFinite.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"

#include <cmath>

namespace {
// Below this a distance gives no ratio to scale a factor by.
constexpr double kMinReference = 1e-9;
} // namespace

ZMilitaryMarkBase::ZMilitaryMarkBase() = default;
ZMilitaryMarkBase::~ZMilitaryMarkBase() = default;

void ZMilitaryMarkBase::setInnerCp(int index, const QPointF &point)
{
    if (index < 0 || index >= m_innerCps.size() || !isFinite(point))
        return;
    m_innerCps[index] = point;
    update(false);
}

void ZMilitaryMarkBase::setInnerCps(const QList<QPointF> &points, bool creating)
{
    // The argument must not be m_innerCps itself, which is emptied here before the points are
    // read.
    m_innerCps.clear();
    for (const QPointF &point : points) {
        if (isFinite(point))
            m_innerCps.append(point);
    }
    update(creating);
}

void ZMilitaryMarkBase::insertInnerCps(int index, const QPointF &point)
{
    // A copy is edited because setInnerCps() clears the member first. Going through that method
    // also filters out a point that is not finite.
    QList<QPointF> points = m_innerCps;
    // The index is clamped: with 3 points, 7 appends and -2 puts the point first.
    points.insert(qBound(0, index, points.size()), point);
    setInnerCps(points, false);
}

void ZMilitaryMarkBase::removeInnerCps(int index)
{
    if (index < 0 || index >= m_innerCps.size())
        return;
    QList<QPointF> points = m_innerCps;
    points.removeAt(index);
    setInnerCps(points, false);
}

void ZMilitaryMarkBase::setOuterCp(int, const QPointF &) { }

QList<double> ZMilitaryMarkBase::factors() const
{
    return {};
}

void ZMilitaryMarkBase::load(const QList<QPointF> &points, const QList<double> &factors)
{
    m_innerCps.clear();
    // The old handles go too, so fewer than two usable points leave none behind; otherwise
    // computeMark() sets them anew.
    m_outerCps.clear();
    for (const QPointF &point : points) {
        if (isFinite(point))
            m_innerCps.append(point);
    }
    // One bad value rejects the whole list and the mark keeps the factors it has. This has to come
    // before update(), which builds the outline from them.
    if (isFinite(factors))
        parseFactors(factors);
    update(false);
}

QPainterPath ZMilitaryMarkBase::editRefPath() const
{
    return QPainterPath();
}

int ZMilitaryMarkBase::editRefCpReduceCount() const
{
    return 0;
}

int ZMilitaryMarkBase::simpleMaxCpCount() const
{
    return maxCpCount();
}

bool ZMilitaryMarkBase::needCreatorInterplate() const
{
    return true;
}

QPointF ZMilitaryMarkBase::cp(int index) const
{
    if (index >= 0 && index < m_innerCps.size())
        return m_innerCps.at(index);
    // With 3 inner and 2 outer points, index 4 gives outer point 1. Index 5 becomes 2 and -1
    // becomes -4, both outside the list, so value() returns (0, 0).
    return getOuterCp(index - m_innerCps.size());
}

void ZMilitaryMarkBase::setCp(int index, const QPointF &point)
{
    if (index < 0)
        return;
    // An outer index is passed on only while that handle exists, so a drag arriving here reaches
    // setOuterCp() with an index inside m_outerCps.
    if (index < m_innerCps.size())
        setInnerCp(index, point);
    else if (index < m_innerCps.size() + m_outerCps.size())
        setOuterCp(index - m_innerCps.size(), point);
}

QList<QPointF> ZMilitaryMarkBase::innerCps() const
{
    return m_innerCps;
}

QPointF ZMilitaryMarkBase::getInnerCp(int index) const
{
    return m_innerCps.value(index, QPointF(0, 0));
}

QPointF ZMilitaryMarkBase::getOuterCp(int index) const
{
    return m_outerCps.value(index, QPointF(0, 0));
}

int ZMilitaryMarkBase::cpCount() const
{
    return m_innerCps.size() + m_outerCps.size();
}

ZGeometry::ZControlPointType ZMilitaryMarkBase::cpType(int index) const
{
    if (index >= 0 && index < m_innerCps.size())
        return ZGeometry::ZP_INNER;
    if (index >= m_innerCps.size() && index < cpCount())
        return ZGeometry::ZP_OUTER;
    return ZGeometry::ZP_UNKNOW;
}

QPainterPath ZMilitaryMarkBase::markPath()
{
    // An empty path also results from a dropped outline, so each call then tries again until the
    // points give a finite one.
    if (m_markPath.isEmpty())
        update(false);
    return m_markPath;
}

void ZMilitaryMarkBase::update(bool creating)
{
    // computeMark() relies on this check for its two points; recompute() is called from nowhere
    // else.
    if (m_innerCps.size() >= 2)
        recompute(creating);
}

bool ZMilitaryMarkBase::connectTail() const
{
    return m_connectTail;
}

void ZMilitaryMarkBase::setConnectTail(bool connect)
{
    // Only the flag changes; an outline already held stays until the next update().
    m_connectTail = connect;
}

void ZMilitaryMarkBase::parseFactors(const QList<double> &) { }

QList<QPointF> ZMilitaryMarkBase::attachInnerCps(const QList<QPointF> &points, bool)
{
    return points;
}

double ZMilitaryMarkBase::scaledFactor(double factor, double value, double reference)
{
    // Written as a negated comparison so that a reference that is NaN also returns the factor
    // unchanged. Otherwise a factor of 0.3 with value 50 and reference 40 becomes 0.375.
    if (!(reference > kMinReference))
        return factor;
    const double scaled = factor * (value / reference);
    return std::isfinite(scaled) ? scaled : factor;
}

double ZMilitaryMarkBase::along(const QPointF &pos, const QPointF &tip, const QPointF &reference)
{
    ZMath &math = zMath();
    // The line through the tip square to the direction tip -> reference; its positive side is
    // the reference's.
    const QPointF across = math.getThirdPoint(tip, reference, true, 100);
    return math.distanceToLine(pos, tip, across, true);
}

double ZMilitaryMarkBase::headFactorFromHandle(double factor, const QPointF &pos,
                                               const QPointF &handle, const QPointF &tip)
{
    // The handle itself sets the direction, so dropping it where it was keeps the factor. With
    // factor 0.5 and the handle 20 from the tip, a drop 30 behind the tip gives 0.75; one 50
    // behind gives 1.25, which is cut to 0.9999.
    const double c = along(pos, tip, handle);
    if (c > 0)
        factor = scaledFactor(factor, c, ZMath::distance(handle, tip));
    return factor >= 1 ? 0.9999 : factor;
}

void ZMilitaryMarkBase::appendCubics(QPainterPath &target, const QPainterPath &curve, int from)
{
    const ZPathMath *math = ZPathMath::getInstance();
    const QList<ZPathMath::ZBezierElementEx> elements = math->pathToBeziers(curve);
    // Pass 1 for from when target already ends at the curve's start point; a value past the last
    // element appends nothing.
    for (int i = from; i < elements.size(); ++i) {
        const ZPathMath::ZBezierElementEx &e = elements.at(i);
        target.cubicTo(e.control1, e.control2, e.point);
    }
}

bool ZMilitaryMarkBase::isFinite(const QPointF &point)
{
    return zIsFinite(point);
}

bool ZMilitaryMarkBase::isFinite(const QList<QPointF> &points)
{
    for (const QPointF &point : points) {
        if (!isFinite(point))
            return false;
    }
    return true;
}

bool ZMilitaryMarkBase::isFinite(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return false;
    }
    return true;
}

bool ZMilitaryMarkBase::isFinite(const QList<double> &values)
{
    // An empty list counts as finite, so load() still hands it to parseFactors().
    for (double value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

void ZMilitaryMarkBase::recompute(bool creating)
{
    // An outline that is not finite (the axis has no length) is no outline at all: nothing
    // that is not finite may reach the path, the handles or a saved document.
    const QPainterPath path = computeMark(creating);
    if (isFinite(path) && isFinite(m_outerCps)) {
        m_markPath = path;
    } else {
        m_markPath = QPainterPath();
        // computeMark() has already written the handles by now, so they must be cleared along with
        // the path. The inner points stay, and moving one starts a new attempt.
        m_outerCps.clear();
    }
}
