/*
 * Draws the arc between the two angles kept by the base class as an open outline whose ends are
 * the angle handles.
 */
#include "visuals/CommonGeometry/ZShapeArc.h"

#include <cmath>

ZShapeArc::ZShapeArc(QObject *parent) : ZAngleSpanGeometry(Reported::AsStored, 4, parent) { }

ZShapeArc::~ZShapeArc() = default;

QPainterPath ZShapeArc::path()
{
    // Brought up to a positive sweep only; a sweep beyond a full turn draws the whole ellipse.
    double sweep = m_endAngle - m_startAngle;
    // Keeps the loop below short: -3700 becomes -100 here and then 260.
    if (sweep < -3600)
        sweep = std::fmod(sweep, 360.0);
    while (sweep < 0)
        sweep += 360;
    QPainterPath path;
    // Without this move, arcTo would first draw a line from (0, 0).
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
