/*
 * Draws the cubic from four stored points and, separately, its two handle segments, while
 * ZPointCurve stores the points and refits them.
 */
#include "visuals/CommonGeometry/ZCubicLine.h"

ZCubicLine::ZCubicLine(QObject *parent) : ZPointCurve<4>(parent) { }

ZCubicLine::~ZCubicLine() = default;

ZControlPointType ZCubicLine::controlPointType(int index)
{
    if (index == 0)
        return ZP_BEGIN;
    if (index == 3)
        return ZP_END;
    return ZP_OUTER;
}

QPainterPath ZCubicLine::path()
{
    QPainterPath path;
    path.moveTo(m_points[0]);
    path.cubicTo(m_points[1], m_points[2], m_points[3]);
    return path;
}

QPainterPath ZCubicLine::editRefPath()
{
    QPainterPath path;
    path.moveTo(m_points[0]);
    path.lineTo(m_points[1]);
    // The second moveTo starts a new subpath, so p1 and p2 stay unjoined.
    path.moveTo(m_points[2]);
    path.lineTo(m_points[3]);
    return path;
}
