/*
 * Builds a pie outline from the inherited rectangle and two angles, and adds four edge handles to
 * those of the base. Setting handle 4 to 7 changes m_rect through moveEdge and then goes straight
 * to ZNativeGeometry, while other indexes take the route of the base class. path() and
 * controlPoint() work from that same rectangle, so both follow a drag at once.
 */
#include "visuals/CommonGeometry/ZShapeCircleSector.h"

#include <cmath>

ZShapeCircleSector::ZShapeCircleSector(QObject *parent)
    : ZAngleSpanGeometry(Reported::Within360, 8, parent)
{ }

ZShapeCircleSector::~ZShapeCircleSector() = default;

void ZShapeCircleSector::setControlPoint(int index, const QPointF &pos, int modifiers,
                                         bool creating)
{
    if (index < 4 || index > 7) {
        ZAngleSpanGeometry::setControlPoint(index, pos, modifiers, creating);
        return;
    }
    moveEdge(index, pos);
    // Runs even when moveEdge ignored the position.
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
        // With y 10 and height 40, bottom is 50: a drag to 30 leaves height 20, and one to 60
        // leaves -10, an inverted rectangle that is kept.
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
    // Two finite numbers can differ by more than a double holds, so an overflowing side restores
    // the whole rectangle.
    if (!std::isfinite(m_rect.width()) || !std::isfinite(m_rect.height()))
        m_rect = before;
}

QPointF ZShapeCircleSector::controlPoint(int index)
{
    // The middles of the top, right, bottom and left edges; the base has the others.
    switch (index) {
    case 4:
        return unitPoint(0.5, 0);
    case 5:
        return unitPoint(1, 0.5);
    case 6:
        return unitPoint(0.5, 1);
    case 7:
        return unitPoint(0, 0.5);
    default:
        return ZAngleSpanGeometry::controlPoint(index);
    }
}

QPainterPath ZShapeCircleSector::path()
{
    // Wrapping lets the sweep pass the zero angle: start 350 and end 10 differ by -340, which
    // becomes 20 degrees counter-clockwise.
    const double sweep = wrap360(m_endAngle - m_startAngle);
    QPainterPath path;
    path.moveTo(m_rect.center());
    path.arcTo(m_rect, m_startAngle, sweep);
    path.closeSubpath();
    return path;
}
