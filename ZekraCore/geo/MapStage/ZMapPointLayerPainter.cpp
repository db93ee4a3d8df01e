#include "geo/MapStage/ZMapPointLayerPainter.h"

#include "geo/MapStage/ZMapPointLayer.h"
#include "view/ZExplorer.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

ZMapPointLayerPainter::ZMapPointLayerPainter(ZMapPointLayer *layer)
    : QQuickPaintedItem(layer), m_layer(layer)
{
    setTransformOrigin(QQuickItem::TopLeft);
    setAntialiasing(true);
    setContentsSize(QSize(1, 1));
    setSize(QSizeF(1, 1));
}

void ZMapPointLayerPainter::paint(QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    // The painter is in layer units (scaled by the contents scale); the item covers the part
    // of the layer from its own position on.
    painter->translate(-x(), -y());
    const QRectF clip(x(), y(), width() / m_scale, height() / m_scale);
    m_layer->draw(painter, clip);
    painter->restore();
}

void ZMapPointLayerPainter::beginFullRender()
{
    m_whole = false;
    fit();
}

void ZMapPointLayerPainter::endFullRender()
{
    m_whole = true;
    fit();
}

void ZMapPointLayerPainter::fit()
{
    const double w = m_layer->width();
    const double h = m_layer->height();
    QRectF box(0, 0, std::max(1.0, w), std::max(1.0, h));
    double scale = 1.0;
    ZExplorer *view = existingExplorer();
    if (!m_whole && w > 0 && h > 0 && view && window() && view->window() == window()) {
        const QPointF corners[4] = { m_layer->mapToItem(view, QPointF(0, 0)),
                                     m_layer->mapToItem(view, QPointF(w, 0)),
                                     m_layer->mapToItem(view, QPointF(w, h)),
                                     m_layer->mapToItem(view, QPointF(0, h)) };
        const double s = std::max(QLineF(corners[0], corners[1]).length() / w,
                                  QLineF(corners[1], corners[2]).length() / h);
        QPolygonF quad;
        for (const QPointF &corner : corners)
            quad << corner;
        const QPolygonF visible =
            quad.intersected(QPolygonF(QRectF(0, 0, view->width(), view->height())));
        if (std::isfinite(s) && s > 0 && !visible.boundingRect().isEmpty()) {
            QPolygonF local;
            for (const QPointF &point : visible)
                local << view->mapToItem(m_layer, point);
            const QRectF bounds = local.boundingRect();
            // Whole units, so neighbouring frames meet without seams.
            const double left = std::max(0.0, std::floor(bounds.left()));
            const double top = std::max(0.0, std::floor(bounds.top()));
            const double right = std::min(w, std::ceil(bounds.right()));
            const double bottom = std::min(h, std::ceil(bounds.bottom()));
            if (right > left && bottom > top) {
                box = QRectF(left, top, right - left, bottom - top);
                scale = s;
            }
        }
    }
    // The item's size is the texture's: the box at the scale, drawn back at 1 / scale.
    m_scale = scale;
    setPosition(box.topLeft());
    setSize(box.size() * scale);
    setContentsScale(scale);
    setScale(1.0 / scale);
    update();
}
