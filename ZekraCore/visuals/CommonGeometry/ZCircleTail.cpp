#include "visuals/CommonGeometry/ZCircleTail.h"

#include <QLineF>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {
const QPointF kCentre(0.5, 0.5);
const double kDegreesPerRadian = 57.29577951308232;
} // namespace

ZCircleTail::ZCircleTail(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZCircleTail::~ZCircleTail() = default;

void ZCircleTail::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    switch (index) {
    case 4: {
        QPointF unit;
        if (unitPosition(pos, &unit)) {
            m_tipX = unit.x();
            m_tipY = unit.y();
        }
        break;
    }
    case 5: {
        QPointF unit;
        if (!unitPosition(pos, &unit))
            break;
        const QLineF tipLine(kCentre, QPointF(m_tipX, m_tipY));
        double angle = tipLine.angleTo(QLineF(kCentre, unit));
        if (angle > 180)
            angle = 0;
        m_tailSpan = std::max(1.0, std::min(2 * angle, largestSpan()));
        break;
    }
    default:
        moveCorner(index, pos);
        break;
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZCircleTail::controlPointCount() const
{
    return 6;
}

QPointF ZCircleTail::controlPoint(int index)
{
    switch (index) {
    case 4:
        return tip();
    case 5:
        return ellipsePointAt(tipAngle() + effectiveTailSpan() / 2);
    default:
        return corner(index);
    }
}

ZControlPointType ZCircleTail::controlPointType(int index)
{
    if (index >= 0 && index < 4)
        return ZP_INNER;
    if (index == 4)
        return ZP_END;
    if (index == 5)
        return ZP_OUTER;
    return ZP_UNKNOW;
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
    path.arcMoveTo(m_rect, start);
    path.arcTo(m_rect, start, 360 - span);
    path.lineTo(tip());
    path.closeSubpath();
    return path;
}

bool ZCircleTail::enableTransformEditor() const
{
    return false;
}

QPointF ZCircleTail::tip() const
{
    return QPointF(m_rect.x() + m_tipX * m_rect.width(), m_rect.y() + m_tipY * m_rect.height());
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
