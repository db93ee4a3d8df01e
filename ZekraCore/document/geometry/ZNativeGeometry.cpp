/*
 * Gives neutral answers in place of the base's script calls, so a subclass overrides just what it
 * computes.
 */
#include "document/geometry/ZNativeGeometry.h"

ZNativeGeometry::ZNativeGeometry(bool enableFill, bool enableStroke, QObject *parent)
    : ZGeometry(enableFill, enableStroke, parent)
{ }

ZNativeGeometry::~ZNativeGeometry() = default;

QPainterPath ZNativeGeometry::editRefPath()
{
    return QPainterPath();
}

void ZNativeGeometry::setControlPoint(int, const QPointF &, int, bool)
{
    // The counter is shared by all geometries, so a load running in another geometry mutes these
    // signals too.
    if (_loading)
        return;
    emit needUpdateBBX();
    emit controlPointChanged();
}

int ZNativeGeometry::controlPointCount() const
{
    return 0;
}

QPointF ZNativeGeometry::controlPoint(int)
{
    return QPointF();
}

ZControlPointType ZNativeGeometry::controlPointType(int)
{
    return ZP_UNKNOW;
}

QPainterPath ZNativeGeometry::path()
{
    return QPainterPath();
}
