#include "visuals/CommonGeometry/ZCubicLine.h"

#include "visuals/CommonGeometry/ZShapeLine.h"

#include <QList>

#include <cmath>
#include <iterator>

ZCubicLine::ZCubicLine(QObject *parent) : ZNativeGeometry(true, true, parent) { }

ZCubicLine::~ZCubicLine() = default;

void ZCubicLine::setControlPoint(int index, const QPointF &pos, int modifiers, bool creating)
{
    if (index < 0 || index >= kCount)
        return;
    // A position that is not a number (from a damaged document, say) is never stored.
    if (std::isfinite(pos.x()) && std::isfinite(pos.y()))
        m_points[index] = pos;
    ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
}

int ZCubicLine::controlPointCount() const
{
    return kCount;
}

QPointF ZCubicLine::controlPoint(int index)
{
    return index >= 0 && index < kCount ? m_points[index] : QPointF();
}

ZControlPointType ZCubicLine::controlPointType(int index)
{
    if (index == 0)
        return ZP_BEGIN;
    if (index == kCount - 1)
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
    path.moveTo(m_points[2]);
    path.lineTo(m_points[3]);
    return path;
}

bool ZCubicLine::enableTransformEditor() const
{
    return false;
}

int ZCubicLine::getAnchorPointCount()
{
    return 2;
}

QPointF ZCubicLine::getAnchorPointByIndex(int index)
{
    switch (index) {
    case 0:
        return m_points[0];
    case 1:
        return m_points[3];
    default:
        return QPointF(-1, -1);
    }
}

void ZCubicLine::resetEditorRect(const QRectF &rect, bool)
{
    QList<QPointF> points(std::begin(m_points), std::end(m_points));
    if (!ZShapeLine::refitPoints(points, path().boundingRect(), rect))
        return;
    for (int i = 0; i < kCount; ++i)
        m_points[i] = points.at(i);
    ZNativeGeometry::setControlPoint(0, m_points[0], 0, false);
}
