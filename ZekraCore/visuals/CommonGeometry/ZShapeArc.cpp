#include "visuals/CommonGeometry/ZShapeArc.h"

#include <cmath>

ZShapeArc::ZShapeArc(QObject *parent) : ZAngleSpanGeometry(Reported::AsStored, parent) { }

ZShapeArc::~ZShapeArc() = default;

void ZShapeArc::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    switch (index) {
    case 4:
        takeStartHandle(pos);
        break;
    case 5:
        takeEndHandle(pos);
        break;
    default:
        moveCorner(index, pos);
        break;
    }
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZShapeArc::controlPointCount() const
{
    return 6;
}

QPointF ZShapeArc::controlPoint(int index)
{
    switch (index) {
    case 4:
        return startHandle();
    case 5:
        return endHandle();
    default:
        return corner(index);
    }
}

ZControlPointType ZShapeArc::controlPointType(int index)
{
    return index < 4 ? ZP_INNER : ZP_OUTER;
}

QPainterPath ZShapeArc::path()
{
    // Brought up to a positive sweep only; a sweep beyond a full turn draws the whole ellipse.
    double sweep = m_endAngle - m_startAngle;
    if (sweep < -3600)
        sweep = std::fmod(sweep, 360.0);
    while (sweep < 0)
        sweep += 360;
    QPainterPath path;
    path.arcMoveTo(m_rect, m_startAngle);
    path.arcTo(m_rect, m_startAngle, sweep);
    return path;
}

QPainterPath ZShapeArc::editRefPath()
{
    return QPainterPath();
}

bool ZShapeArc::isClosed() const
{
    return false;
}

int ZShapeArc::getAnchorPointCount()
{
    return 2;
}

QPointF ZShapeArc::getAnchorPointByIndex(int index)
{
    switch (index) {
    case 0:
        return controlPoint(4);
    case 1:
        return controlPoint(5);
    default:
        return QPointF();
    }
}
