/*
 * Builds a speech bubble from the tip and a stored tail span, with angles measured in the unit
 * square and therefore independent of the rectangle's size and mirroring. The handle and the path
 * both read the span through effectiveTailSpan(), so a tip that allows less narrows the drawn tail
 * without changing the stored span.
 */
#include "visuals/CommonGeometry/ZCircleTail.h"

#include <QLineF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {
const QPointF kCentre(0.5, 0.5);
const double kDegreesPerRadian = 57.29577951308232;
} // namespace

ZCircleTail::ZCircleTail(QObject *parent) : ZTailGeometry(1.1, 1.2, parent) { }

ZCircleTail::~ZCircleTail() = default;

void ZCircleTail::setTailHandle(const QPointF &unit)
{
    const QLineF tipLine(kCentre, QPointF(m_tipX, m_tipY));
    double angle = tipLine.angleTo(QLineF(kCentre, unit));
    // angleTo() measures counter-clockwise, so more than 180 means the handle is on the clockwise
    // side.
    if (angle > 180)
        angle = 0;
    m_tailSpan = std::max(1.0, std::min(2 * angle, largestSpan()));
}

QPointF ZCircleTail::tailHandle() const
{
    return ellipsePointAt(tipAngle() + effectiveTailSpan() / 2);
}

QPainterPath ZCircleTail::path()
{
    QPainterPath path;
    if (tipDistance() <= 0.5) {
        path.addEllipse(m_rect);
        return path;
    }
    const double span = effectiveTailSpan();
    const double tipDirection = tipAngle();
    // The direction of the span's counter-clockwise end, as QLineF reports it (0..360).
    const double start = QLineF::fromPolar(1, tipDirection + span / 2).angle();
    // The arc covers everything but the tail: a span of 50 sweeps 310 degrees and ends at the
    // clockwise end, where the two tail edges begin.
    path.arcMoveTo(m_rect, start);
    path.arcTo(m_rect, start, 360 - span);
    path.lineTo(tip());
    path.closeSubpath();
    return path;
}

double ZCircleTail::effectiveTailSpan() const
{
    return std::max(1.0, std::min(m_tailSpan, largestSpan()));
}

double ZCircleTail::tipDistance() const
{
    return QLineF(kCentre, QPointF(m_tipX, m_tipY)).length();
}

double ZCircleTail::largestSpan() const
{
    const double d = tipDistance();
    // The radius to a tangent point is perpendicular to the tangent, so a tip at distance 1 gives
    // 2 * acos(0.5) = 120 degrees.
    if (d > 0.5)
        return 2 * std::acos(0.5 / d) * kDegreesPerRadian;
    return 180;
}

double ZCircleTail::tipAngle() const
{
    return QLineF(kCentre, QPointF(m_tipX, m_tipY)).angle();
}

QPointF ZCircleTail::ellipsePointAt(double angle) const
{
    const QPointF unit = QLineF::fromPolar(0.5, angle).translated(kCentre).p2();
    return QPointF(m_rect.x() + unit.x() * m_rect.width(), m_rect.y() + unit.y() * m_rect.height());
}
