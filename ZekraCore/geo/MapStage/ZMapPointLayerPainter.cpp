#include "geo/MapStage/ZMapPointLayerPainter.h"

#include "geo/MapStage/ZMapDecoration.h"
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

namespace {
// Rows of pixels a band of the stepwise drawing covers.
constexpr int kBandRows = 48;
} // namespace

void ZMapPointLayerPainter::paint(QPainter *painter)
{
    if (m_inSteps) {
        // Runs while the GUI thread waits: the picture is not drawn into meanwhile.
        if (!m_steps.isNull()) {
            painter->save();
            painter->resetTransform();
            painter->drawImage(QPointF(0, 0), m_steps);
            painter->restore();
        }
        return;
    }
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
    if (!m_whole && w > 0 && h > 0 && view && window() && view->window() == window())
        zVisiblePaintBox(m_layer, view, box, scale);
    // The item's size is the texture's: the box at the scale, drawn back at 1 / scale.
    const bool moved =
        scale != m_scale || box.topLeft() != position() || box.size() * scale != size();
    m_scale = scale;
    setPosition(box.topLeft());
    setSize(box.size() * scale);
    setContentsScale(scale);
    setScale(1.0 / scale);
    if (moved)
        restartSteps();
    update();
}

void ZMapPointLayerPainter::changed()
{
    restartSteps();
    update();
}

void ZMapPointLayerPainter::beginSteps()
{
    m_inSteps = true;
    restartSteps();
}

void ZMapPointLayerPainter::restartSteps()
{
    if (!m_inSteps)
        return;
    m_nextRow = 0;
    m_steps = QImage();
}

bool ZMapPointLayerPainter::drawStep()
{
    if (!m_inSteps)
        return true;
    const QSize pixels(int(std::ceil(width())), int(std::ceil(height())));
    if (pixels.isEmpty())
        return true;
    if (m_steps.size() != pixels) {
        m_steps = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_steps.fill(Qt::transparent);
        m_nextRow = 0;
    }
    if (m_nextRow >= pixels.height())
        return true;
    const QRect band(0, m_nextRow, pixels.width(),
                     std::min(kBandRows, pixels.height() - m_nextRow));
    {
        // As paint() draws, limited to the band's pixels: each pixel is drawn once, as a frame
        // of the whole would draw it.
        QPainter painter(&m_steps);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setClipRect(band);
        painter.scale(m_scale, m_scale);
        painter.translate(-x(), -y());
        const QRectF clip(x() + band.x() / m_scale, y() + band.y() / m_scale,
                          band.width() / m_scale, band.height() / m_scale);
        m_layer->draw(&painter, clip);
    }
    m_nextRow = band.bottom() + 1;
    if (m_nextRow < pixels.height())
        return false;
    // Every band drawn: the next frame shows the whole.
    update();
    return true;
}

double ZMapPointLayerPainter::stepsDone() const
{
    if (!m_inSteps || m_steps.isNull() || m_steps.height() <= 0)
        return m_inSteps ? 0.0 : 1.0;
    return std::min(1.0, double(m_nextRow) / m_steps.height());
}

void ZMapPointLayerPainter::endSteps()
{
    if (!m_inSteps)
        return;
    // Ended before every band was drawn: the whole is drawn directly at the next frame.
    const bool whole = !m_steps.isNull() && m_nextRow >= m_steps.height();
    m_inSteps = false;
    m_steps = QImage();
    m_nextRow = 0;
    if (!whole)
        update();
}
