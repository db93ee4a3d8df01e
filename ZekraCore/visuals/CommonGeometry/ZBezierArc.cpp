/*
 * Keeps the curve as two pieces of state, the reference rectangle and the bend ratio, and derives
 * everything else from them on demand. Edits enter through setControlPoint, which changes one of
 * the two and then passes the call to the base class. The path, handles and anchor points read
 * them back, so they cannot disagree.
 */
#include "visuals/CommonGeometry/ZBezierArc.h"

#include <cmath>

ZBezierArc::ZBezierArc(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZBezierArc::~ZBezierArc() = default;

void ZBezierArc::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    switch (index) {
    case 0:
        moveCorner(0, pos);
        break;
    case 1:
        // The end is the rectangle's bottom-right corner.
        moveCorner(2, pos);
        break;
    case 2:
        // Only the handle's x counts. With the rectangle at x 10 and width 200, a handle at x 60
        // stores 0.25.
        if (m_rect.width() != 0) {
            const double bend = (pos.x() - m_rect.x()) / m_rect.width();
            if (std::isfinite(bend))
                m_bend = bend;
        }
        break;
    default:
        break;
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZBezierArc::controlPointCount() const
{
    return 3;
}

QPointF ZBezierArc::controlPoint(int index)
{
    switch (index) {
    case 0:
        return corner(0);
    case 1:
        return corner(2);
    case 2:
        return QPointF(bendX(), m_rect.y() + m_rect.height() / 2);
    default:
        return QPointF();
    }
}

ZControlPointType ZBezierArc::controlPointType(int index)
{
    switch (index) {
    case 0:
        return ZP_BEGIN;
    case 1:
        return ZP_END;
    case 2:
        return ZP_OUTER;
    default:
        return ZP_UNKNOW;
    }
}

QPainterPath ZBezierArc::path()
{
    const double x = m_rect.x();
    const double y = m_rect.y();
    const double bx = bendX();
    QPainterPath path;
    path.moveTo(x, y);
    // Each control point shares its y with an end and its x with the bend, so the curve leaves and
    // arrives horizontally and the halves join without a kink.
    path.quadTo(QPointF(bx, y), QPointF(bx, y + m_rect.height() / 2));
    path.quadTo(QPointF(bx, y + m_rect.height()), corner(2));
    return path;
}

bool ZBezierArc::isClosed() const
{
    return false;
}

bool ZBezierArc::enableTransformEditor() const
{
    return false;
}

int ZBezierArc::getAnchorPointCount()
{
    return 3;
}

QPointF ZBezierArc::getAnchorPointByIndex(int index)
{
    if (index < 0 || index >= 3)
        return QPointF(-1, -1);
    return controlPoint(index);
}

double ZBezierArc::bendX() const
{
    return m_rect.x() + m_bend * m_rect.width();
}
