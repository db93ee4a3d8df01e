#pragma once

#include "document/geometry/ZGeometry.h"
#include "visuals/ZShape.h"

#include <QMouseEvent>
#include <QPainterPath>
#include <QPointF>
#include <QQuickItem>

// What the shape editors (the desktop one's content and the mobile one) share.

// path, given in the coordinates of from, in the coordinates of to: each element mapped on its
// own, so the path keeps its elements (the editors paint a shape's outline over it).
inline QPainterPath mapPathToItem(const QQuickItem *to, const QQuickItem *from,
                                  const QPainterPath &path)
{
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element e = mapped.elementAt(i);
        const QPointF p = to->mapFromItem(from, QPointF(e.x, e.y));
        mapped.setElementPositionAt(i, p.x(), p.y());
    }
    return mapped;
}

// The geometry a press edits: shape's, for a left press on a shape with a geometry (the event
// is accepted); else null, and the event is ignored.
inline ZGeometry *pressedGeometry(ZShape *shape, QMouseEvent *event)
{
    ZGeometry *g = shape ? shape->geometry() : nullptr;
    if (event->button() != Qt::LeftButton || !g) {
        event->ignore();
        return nullptr;
    }
    event->accept();
    return g;
}
