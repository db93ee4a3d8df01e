/*
 * Draws an ellipse that fills the inherited m_rect, built afresh on each path() call, so a corner
 * moved by the base shows without any update here.
 */
#include "visuals/CommonGeometry/ZShapeCircle.h"

ZShapeCircle::ZShapeCircle(QObject *parent) : ZRectRefGeometry(true, true, parent) { }

ZShapeCircle::~ZShapeCircle() = default;

int ZShapeCircle::controlPointCount() const
{
    return 4;
}

ZControlPointType ZShapeCircle::controlPointType(int)
{
    return ZP_INNER;
}

QPainterPath ZShapeCircle::path()
{
    QPainterPath path;
    path.addEllipse(m_rect);
    return path;
}

int ZShapeCircle::getAnchorPointCount()
{
    return 9;
}

QPointF ZShapeCircle::getAnchorPointByIndex(int index)
{
    return ellipseAnchorPoint(index);
}
