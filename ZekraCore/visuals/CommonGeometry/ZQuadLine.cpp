#include "visuals/CommonGeometry/ZQuadLine.h"

#include "visuals/CommonGeometry/ZShapeLine.h"

#include <QList>

#include <cmath>
#include <iterator>

ZQuadLine::ZQuadLine(QObject *parent) : ZNativeGeometry(true, true, parent) { }

ZQuadLine::~ZQuadLine() = default;

void ZQuadLine::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index < 0 || index >= kCount)
        return;
    // A position that is not a number (from a damaged document, say) is never stored.
    if (std::isfinite(pos.x()) && std::isfinite(pos.y()))
        m_points[index] = pos;
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZQuadLine::controlPointCount() const
{
    return kCount;
}

QPointF ZQuadLine::controlPoint(int index)
{
    return index >= 0 && index < kCount ? m_points[index] : QPointF();
}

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

bool ZQuadLine::enableTransformEditor() const
{
    return false;
}

int ZQuadLine::getAnchorPointCount()
{
    return 2;
}

QPointF ZQuadLine::getAnchorPointByIndex(int index)
{
    switch (index) {
    case 0:
        return m_points[0];
    case 1:
        return m_points[2];
    default:
        return QPointF(-1, -1);
    }
}

void ZQuadLine::resetEditorRect(const QRectF &rect, bool)
{
    QList<QPointF> points(std::begin(m_points), std::end(m_points));
    if (!ZShapeLine::refitPoints(points, path().boundingRect(), rect))
        return;
    for (int i = 0; i < kCount; ++i)
        m_points[i] = points.at(i);
    ZNativeGeometry::setControlPoint(0, m_points[0], 0, false);
}
