#include "MilitaryMark/ZMArrowMultiHead.h"

#include "pathmath/ZMilitaryMath.h"
#include "runtime/ZMath.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZClassRegistry.h"

#include <algorithm>

namespace {
const ZClassRegistrar registrar("ZMArrowMultiHead",
                                &zCreateClassAs<ZMilitaryMarkBase, ZMArrowMultiHead>);

constexpr double kDefaultHeadFactor = 0.16666667;
constexpr double kDefaultJointFactor = 0.0;
constexpr double kHeadWidth = 0.531;
constexpr double kNeckLength = 0.75;
constexpr double kNeckWidth = 0.263;
// The tail width of a mark with a single head, as a share of that head's axis length.
constexpr double kSingleHeadTail = 0.25;
// Below this a distance gives no direction to measure a joint offset along.
constexpr double kTiny = 1e-9;

QPointF midpoint(const QPointF &a, const QPointF &b)
{
    return (a + b) / 2;
}

// The open smooth curve through points.
QPainterPath hermite(const QList<QPointF> &points)
{
    return ZMilitaryMath::curvePoints(points, 1, 0);
}
} // namespace

ZMArrowMultiHead::ZMArrowMultiHead() = default;

void ZMArrowMultiHead::setOuterCp(int index, const QPointF &point)
{
    if (index < 0 || index >= m_outerCps.size() || !isFinite(point))
        return;
    const int heads = m_outlineHeads.size();
    if (index < heads) {
        const int head = m_outlineHeads.at(index);
        if (head < m_headFactors.size() && 3 * head + 2 < m_innerCps.size()) {
            m_headFactors[head] = headFactorFromHandle(
                m_headFactors.at(head), point, m_outerCps.at(index), m_innerCps.at(3 * head + 2));
        }
    } else {
        // The offset along the direction from the middle of the two anchors towards the middle
        // of the two middle points; no direction, no offset.
        const int joint = m_handleJoints.value(index - heads, -1);
        if (joint >= 0 && joint < m_jointFactors.size() && 3 * joint + 4 < m_innerCps.size()) {
            const QPointF from = midpoint(m_innerCps.at(3 * joint), m_innerCps.at(3 * joint + 3));
            const QPointF towards =
                midpoint(m_innerCps.at(3 * joint + 1), m_innerCps.at(3 * joint + 4));
            if (ZMath::distance(from, towards) > kTiny)
                m_jointFactors[joint] = along(point, from, towards);
        }
    }
    update(false);
}

QList<double> ZMArrowMultiHead::factors() const
{
    return m_headFactors + m_jointFactors;
}

int ZMArrowMultiHead::maxCpCount() const
{
    return 60;
}

QList<QPointF> ZMArrowMultiHead::attachInnerCps(const QList<QPointF> &points, bool)
{
    QList<QPointF> attached = points;
    const int n = attached.size();
    ZMath &math = zMath();
    bool flip = false;
    if (n > 3)
        flip = !ZMilitaryMath::isClockWise({ attached.at(0), attached.at(3), attached.at(2) });

    if (n > 3 && n % 3 == 1) {
        // A lone anchor: a head beside it as long as the previous one, square to the base.
        const QPointF anchor = attached.at(n - 1);
        const QPointF previous = attached.at(n - 4);
        const double d = ZMath::distance(previous, attached.at(n - 2));
        attached << math.getThirdPoint(anchor, previous, flip, d / 2)
                 << math.getThirdPoint(anchor, previous, flip, d);
    } else if (n % 3 == 2) {
        // An anchor and its middle point: the tip as far again beyond the middle point.
        const QPointF anchor = attached.at(n - 2);
        const QPointF middle = attached.at(n - 1);
        attached << math.getDirectionPoint(anchor, middle, 2 * ZMath::distance(anchor, middle));
    }

    // The groups run the other way round when the first two anchors and the first tip do not
    // turn clockwise, unless the reversed order would not turn clockwise either (tips on both
    // sides of the base, or on it): then every computation would reverse them again and the
    // point under a drag would change its index.
    const int groups = attached.size() / 3;
    if (flip &&
        ZMilitaryMath::isClockWise({ attached.at(3 * groups - 3), attached.at(3 * groups - 6),
                                     attached.at(3 * groups - 1) })) {
        QList<QPointF> reordered;
        reordered.reserve(attached.size());
        for (int group = groups - 1; group >= 0; --group)
            reordered << attached.mid(3 * group, 3);
        reordered << attached.mid(groups * 3);
        attached = reordered;
    }
    return attached;
}

QPainterPath ZMArrowMultiHead::computeMark(bool)
{
    m_outerCps.clear();
    m_outlineHeads.clear();
    m_handleJoints.clear();
    if (m_innerCps.size() < 2)
        return QPainterPath();
    m_innerCps = attachInnerCps(m_innerCps, false);
    const QList<QPointF> &p = m_innerCps;
    const int heads = p.size() / 3;
    while (m_headFactors.size() < heads)
        m_headFactors.append(kDefaultHeadFactor);
    while (m_jointFactors.size() < heads - 1)
        m_jointFactors.append(kDefaultJointFactor);

    ZMath &math = zMath();
    QList<QList<QPointF>> outlines;
    for (int k = 0; k < heads; ++k) {
        const QPointF anchor = p.at(3 * k);
        const QPointF middle = p.at(3 * k + 1);
        const QPointF tip = p.at(3 * k + 2);
        const double length = ZMath::polylineLength({ anchor, middle, tip });

        QPointF left;
        QPointF right;
        if (heads == 1) {
            left = math.getThirdPoint(anchor, middle, true, length * kSingleHeadTail / 2);
            right = math.getThirdPoint(anchor, middle, false, length * kSingleHeadTail / 2);
        } else {
            // The corners lie halfway to the neighbouring anchors; the outer corner of the first
            // and the last head mirrors its inner one through the anchor.
            if (k > 0)
                left = midpoint(p.at(3 * k - 3), anchor);
            if (k + 1 < heads)
                right = midpoint(p.at(3 * k + 3), anchor);
            if (k == 0)
                left = 2 * anchor - right;
            if (k + 1 == heads)
                right = 2 * anchor - left;
            // A tail much wider than its head is narrowed to half the head's length.
            if (ZMath::distance(left, right) > length * 0.5) {
                left = math.getDirectionPoint(anchor, left, length * 0.25);
                right = math.getDirectionPoint(anchor, right, length * 0.25);
            }
        }
        const QList<QPointF> outline =
            getArrowPoints({ left, right, middle, tip }, m_headFactors.at(k), kHeadWidth,
                           kNeckLength, kNeckWidth, true);
        if (outline.size() >= 7) {
            outlines << outline;
            m_outlineHeads << k;
        }
    }
    return assembleOutlines(outlines);
}

void ZMArrowMultiHead::parseFactors(const QList<double> &factors)
{
    const int n = factors.size();
    if (n == 0)
        return;
    m_headFactors = factors.mid(0, n / 2 + 1);
    m_jointFactors = factors.mid(n / 2 + 1, n / 2);
}

QPainterPath ZMArrowMultiHead::assembleOutlines(const QList<QList<QPointF>> &outlines)
{
    m_outerCps.clear();
    m_handleJoints.clear();
    QPainterPath path;
    if (outlines.isEmpty())
        return path;

    QList<QPointF> headHandles;
    QList<QPointF> jointHandles;
    path.moveTo(outlines.first().first());
    for (int k = 0; k < outlines.size(); ++k) {
        const QList<QPointF> left = leftSide(outlines.at(k));
        const QList<QPointF> head = headPart(outlines.at(k));
        QList<QPointF> edge;
        if (k == 0) {
            edge = left;
        } else {
            // The joint point lies the joint's offset from the middle of the two tails towards
            // the middle of the edges' next points.
            const QList<QPointF> previous = rightSide(outlines.at(k - 1));
            const int joint = m_outlineHeads.value(k) - 1;
            const QPointF from = midpoint(previous.last(), left.first());
            const QPointF towards = midpoint(previous.at(previous.size() - 2), left.at(1));
            const QPointF jointPoint = zMath().getDirectionPoint(
                from, towards, m_jointFactors.value(joint, kDefaultJointFactor));
            QList<QPointF> controls = previous.mid(0, previous.size() - 1);
            controls << jointPoint << left.mid(1);
            edge = ZMilitaryMath::getBezierPoints(controls, 10);
            jointHandles << jointPoint;
            m_handleJoints << joint;
        }
        appendCubics(path, hermite(edge), 1);
        for (const QPointF &point : head)
            path.lineTo(point);
        headHandles << midpoint(head.at(1), head.at(3));
    }
    appendCubics(path, hermite(rightSide(outlines.last())), 1);
    m_outerCps = headHandles + jointHandles;
    return path;
}

QList<QPointF> ZMArrowMultiHead::leftSide(const QList<QPointF> &outline)
{
    return outline.mid(0, outline.size() / 2 - 1);
}

QList<QPointF> ZMArrowMultiHead::headPart(const QList<QPointF> &outline)
{
    return outline.mid(outline.size() / 2 - 2, 5);
}

QList<QPointF> ZMArrowMultiHead::rightSide(const QList<QPointF> &outline)
{
    return outline.mid(outline.size() / 2 + 2, leftSide(outline).size());
}
