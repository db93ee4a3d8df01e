/*
 * Draws an open three-segment elbow whose two turns share one x, read from bendX() each time the
 * path is built.
 */
#include "visuals/CommonGeometry/ZBrokenLine.h"

ZBrokenLine::ZBrokenLine(QObject *parent) : ZBezierArc(parent) { }

ZBrokenLine::~ZBrokenLine() = default;

QPainterPath ZBrokenLine::path()
{
    const double y = m_rect.y();
    const double bx = bendX();
    QPainterPath path;
    path.moveTo(corner(0));
    path.lineTo(bx, y);
    path.lineTo(bx, y + m_rect.height());
    path.lineTo(corner(2));
    return path;
}
