#include "visuals/CommonGeometry/ZShapeCircleSector.h"

#include <cmath>

ZShapeCircleSector::ZShapeCircleSector(QObject *parent)
    : ZAngleSpanGeometry(Reported::Within360, parent)
{ }

ZShapeCircleSector::~ZShapeCircleSector() = default;

void ZShapeCircleSector::setControlPoint(int index, const QPointF &pos, int modifiers,
                                         bool creating)
{
    switch (index) {
    case 4:
    case 5:
    case 6:
    case 7:
        moveEdge(index, pos);
        break;
    case 8:
        takeStartHandle(pos);
        break;
    case 9:
        takeEndHandle(pos);
        break;
    default:
        moveCorner(index, pos);
        break;
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

void ZShapeCircleSector::moveEdge(int index, const QPointF &pos)
{
    const QRectF before = m_rect;
    switch (index) {
    case 4: {
        // Top: the bottom edge stays.
        if (!std::isfinite(pos.y()))
            return;
        const double bottom = m_rect.y() + m_rect.height();
        m_rect.setY(pos.y());
        m_rect.setHeight(bottom - pos.y());
        break;
    }
    case 5:
        if (!std::isfinite(pos.x()))
            return;
        m_rect.setWidth(pos.x() - m_rect.x());
        break;
    case 6:
        if (!std::isfinite(pos.y()))
            return;
        m_rect.setHeight(pos.y() - m_rect.y());
        break;
    case 7: {
        // Left: the right edge stays.
        if (!std::isfinite(pos.x()))
            return;
        const double right = m_rect.x() + m_rect.width();
        m_rect.setX(pos.x());
        m_rect.setWidth(right - pos.x());
        break;
    }
    default:
        return;
    }
    if (!std::isfinite(m_rect.width()) || !std::isfinite(m_rect.height()))
        m_rect = before;
}

int ZShapeCircleSector::controlPointCount() const
{
    return 10;
}

QPointF ZShapeCircleSector::controlPoint(int index)
{
    const double x = m_rect.x();
    const double y = m_rect.y();
    const double w = m_rect.width();
    const double h = m_rect.height();
    switch (index) {
    case 4:
        return QPointF(x + w / 2, y);
    case 5:
        return QPointF(x + w, y + h / 2);
    case 6:
        return QPointF(x + w / 2, y + h);
    case 7:
        return QPointF(x, y + h / 2);
    case 8:
        return startHandle();
    case 9:
        return endHandle();
    default:
        return corner(index);
    }
}

ZControlPointType ZShapeCircleSector::controlPointType(int index)
{
    return index < 8 ? ZP_INNER : ZP_OUTER;
}

QPainterPath ZShapeCircleSector::path()
{
    const double sweep = wrap360(m_endAngle - m_startAngle);
    QPainterPath path;
    path.moveTo(m_rect.center());
    path.arcTo(m_rect, m_startAngle, sweep);
    path.closeSubpath();
    return path;
}
