/*
 * Sizes and places a line-end head and supplies the geometry its subclasses draw with. setup
 * derives the width, then the length from it, then the tip, base point and cut as distances along
 * the stored line, asking the virtual methods for sizes and offsets. A subclass's buildHead works
 * from these fields and may replace them, so setup has to come first.
 */
#include "visuals/LineArrow/ZLAOperatorBase.h"

#include "runtime/ZMath.h"

#include <QLineF>

ZLAOperatorBase::ZLAOperatorBase() = default;

ZLAOperatorBase::~ZLAOperatorBase() = default;

void ZLAOperatorBase::setup(const QPainterPath &path, int type, int size, double penWidth,
                            bool isBegin)
{
    // The path and the side must be stored before locateHead runs, because pointFromTip and
    // percentFromTip read them.
    m_linePath = path;
    m_arrowType = type;
    m_arrowSize = size;
    m_penWidth = penWidth;
    m_isBegin = isBegin;

    m_width = computeWidth(size, penWidth);
    m_length = computeLength(m_width, penWidth);
    const double overlap = lineOverlap();
    const double offset = baseOffset();
    const double headLength = isCenteredOnTip() ? m_length / 2 : m_length;
    locateHead(isBegin, headLength, overlap, offset);
    // With the default sizing, size 4 and pen 2 give width and length 10, so a line of length 10
    // or less is hidden. buildHead may still override this.
    m_hideLine = headLength >= m_linePath.length();
}

bool ZLAOperatorBase::isOutlineHead() const
{
    return true;
}

bool ZLAOperatorBase::isCenteredOnTip() const
{
    return false;
}

double ZLAOperatorBase::lineOverlap() const
{
    return 0;
}

double ZLAOperatorBase::baseOffset() const
{
    return 0;
}

double ZLAOperatorBase::computeLength(double width, double penWidth) const
{
    Q_UNUSED(penWidth)
    return width;
}

double ZLAOperatorBase::headAngle() const
{
    return 0;
}

double ZLAOperatorBase::computeWidth(int size, double penWidth) const
{
    // Computed in double: a size near the int limit must not overflow.
    return (double(size) - 1 + 2) * penWidth;
}

void ZLAOperatorBase::locateHead(bool isBegin, double headLength, double overlap, double offset)
{
    // The tip follows the argument while the base and cut follow m_isBegin, so both must name the
    // same side, as they do from setup.
    m_tipPoint = m_linePath.pointAtPercent(isBegin ? 0 : 1);
    m_basePoint = pointFromTip(headLength + offset);
    m_cutPercent = percentFromTip(headLength - overlap);
}

QPointF ZLAOperatorBase::pointFromTip(double x) const
{
    return m_linePath.pointAtPercent(percentFromTip(x));
}

double ZLAOperatorBase::percentFromTip(double x) const
{
    // percentAtLength gives 0 at or below 0 and 1 beyond the length.
    if (m_isBegin)
        return m_linePath.percentAtLength(x);
    return m_linePath.percentAtLength(m_linePath.length() - x);
}

QPointF ZLAOperatorBase::dirPoint(const QPointF &a, const QPointF &c, double x)
{
    QLineF line(a, c);
    if (line.length() == 0)
        return c;
    // An x longer than the distance to c runs on past c, which heads use to set a base behind
    // their notch. A line of no length has no direction to extend, hence the check above.
    line.setLength(x);
    return line.p2();
}

QPointF ZLAOperatorBase::leftPoint(const QPointF &a, const QPointF &c, double x)
{
    return ZMath::getOffsetAnglePoint(a, c, 90, true, x);
}

QPointF ZLAOperatorBase::rightPoint(const QPointF &a, const QPointF &c, double x)
{
    return ZMath::getOffsetAnglePoint(a, c, 90, false, x);
}

QPointF ZLAOperatorBase::midPoint(const QPointF &a, const QPointF &c)
{
    return (a + c) / 2;
}

void ZLAOperatorBase::addClosedPolygon(QPainterPath &path, std::initializer_list<QPointF> points)
{
    // An empty list has no first point to read, so the path is left as it was.
    if (points.size() == 0)
        return;
    const QPointF first = *points.begin();
    path.moveTo(first);
    for (auto it = points.begin() + 1; it != points.end(); ++it)
        path.lineTo(*it);
    path.lineTo(first);
}

QPainterPath ZLAOperatorBase::triangle(const QPointF &baseCentre, const QPointF &apex,
                                       double halfBase)
{
    QPainterPath path;
    addClosedPolygon(
        path,
        { leftPoint(baseCentre, apex, halfBase), apex, rightPoint(baseCentre, apex, halfBase) });
    return path;
}
