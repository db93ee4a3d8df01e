/*
 * Works out which part of an item's rectangle is visible in a view, then places and sizes a
 * painter to cover just that part. Corners are mapped into view coordinates, clipped there and
 * mapped back to owner coordinates. The result is compared with the painter's present geometry and
 * the caller's stored scale, so the same painter and scale variable must be passed on each call.
 */
#include "visuals/ZViewWindow.h"

#include <QLineF>
#include <QPolygonF>
#include <QQuickItem>
#include <QQuickPaintedItem>

#include <cmath>

namespace {

// Qt's fuzzy comparison, which alone never finds 0 equal to 0.
bool fuzzyEqual(double a, double b)
{
    return a == b || qFuzzyCompare(a, b);
}

} // namespace

bool fitPainterToView(QQuickPaintedItem *painter, const QQuickItem *owner, const QRectF &rect,
                      const QQuickItem *view, double fallbackScale, double *scale, QRectF *window)
{
    QRectF target = rect;
    double newScale = fallbackScale;
    bool changed = false;

    if (view && owner && rect.width() > 0 && rect.height() > 0) {
        const QPointF p1 = owner->mapToItem(view, rect.topLeft());
        const QPointF p2 = owner->mapToItem(view, rect.topRight());
        const QPointF p3 = owner->mapToItem(view, rect.bottomRight());
        const QPointF p4 = owner->mapToItem(view, rect.bottomLeft());
        // The larger ratio wins under uneven stretching: a 100 by 50 rect mapped to edges of 200
        // and 150 gives max(2, 3) = 3.
        newScale =
            qMax(QLineF(p1, p2).length() / rect.width(), QLineF(p2, p3).length() / rect.height());
        if (!std::isfinite(newScale) || newScale <= 0)
            newScale = 1.0;

        const QRectF viewRect(0, 0, view->width(), view->height());
        const QPolygonF visible = QPolygonF({ p1, p2, p3, p4 }).intersected(QPolygonF(viewRect));
        // The bounding box test also catches a rect that only touches the view's edge, leaving no
        // area.
        if (visible.isEmpty() || visible.boundingRect().isEmpty()) {
            target = QRectF(0, 0, 1, 1);
            newScale = 1.0;
        } else {
            QPolygonF back;
            for (const QPointF &point : visible)
                back << owner->mapFromItem(view, point);
            target = back.boundingRect();
        }
        // Must run before setX and setY below, which overwrite the old position compared here.
        if (!fuzzyEqual(target.x(), painter->x()) || !fuzzyEqual(target.y(), painter->y())) {
            // A painter that covers the whole rect only moves; a partial one shows another
            // part now.
            for (const QPointF &corner : { p1, p2, p3, p4 }) {
                if (!viewRect.contains(corner))
                    changed = true;
            }
        }
    }

    const double width = target.width() * newScale;
    const double height = target.height() * newScale;
    if (!fuzzyEqual(newScale, *scale) || !fuzzyEqual(width, painter->width()) ||
        !fuzzyEqual(height, painter->height()))
        changed = true;
    // Placed exactly: a painter left up to a unit away from its part would leave a strip of
    // that part unpainted.
    if (!fuzzyEqual(target.x(), painter->x()))
        painter->setX(target.x());
    if (!fuzzyEqual(target.y(), painter->y()))
        painter->setY(target.y());
    if (changed) {
        *scale = newScale;
        // Size and item scale cancel out: a 50 by 20 window at scale 2 becomes 100 by 40, shown at
        // 0.5.
        painter->setWidth(width);
        painter->setHeight(height);
        painter->setContentsScale(newScale);
        painter->setScale(1.0 / newScale);
    }
    if (window)
        *window = target;
    return changed;
}
