/*
 * Draws the quadratic from three stored points and, as its guide, the polyline through them.
 * ZPointCurve stores the points and calls path() to measure the old box when it refits them.
 */
#include "visuals/CommonGeometry/ZQuadLine.h"

ZQuadLine::ZQuadLine(QObject *parent) : ZPointCurve<3>(parent) { }

ZQuadLine::~ZQuadLine() = default;

ZControlPointType ZQuadLine::controlPointType(int index)
{
    switch (index) {
    case 0:
        return ZP_BEGIN;
    case 1:
        return ZP_OUTER;
    case 2:
        return ZP_END;
    default:
        return ZP_UNKNOW;
    }
}

QPainterPath ZQuadLine::path()
{
    QPainterPath path;
    path.moveTo(m_points[0]);
    path.quadTo(m_points[1], m_points[2]);
    return path;
}

QPainterPath ZQuadLine::editRefPath()
{
    QPainterPath path;
    path.moveTo(m_points[0]);
    path.lineTo(m_points[1]);
    path.lineTo(m_points[2]);
    return path;
}
