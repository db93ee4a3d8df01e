#include "canvas/ZCanvasSelection.h"

#include "canvas/ZPixelSelection.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

ZCanvasSelection::ZCanvasSelection(const QQuickItem *item, QObject *parent)
    : QObject(parent), m_item(item)
{
    connect(&m_regionWatcher, &QFutureWatcher<QPainterPath>::finished, this,
            &ZCanvasSelection::takeRegion);
    m_timer.setInterval(CrawlInterval);
    connect(&m_timer, &QTimer::timeout, this, &ZCanvasSelection::crawlTick);
}

ZCanvasSelection::~ZCanvasSelection()
{
    m_timer.stop();
    m_regionWatcher.disconnect(this);
    m_regionWatcher.waitForFinished();
}

QPainterPath ZCanvasSelection::outline() const
{
    if (m_pixels && !m_traced) {
        m_outline = m_pixels->region(m_pixelOrigin);
        m_traced = true;
    }
    return m_outline;
}

QRectF ZCanvasSelection::bounds() const
{
    if (m_pixels) {
        // The bounds of the region: the pixels' squares grown by 0.1.
        return QRectF(m_pixels->box()).translated(m_pixelOrigin).adjusted(-0.1, -0.1, 0.1, 0.1);
    }
    return m_outline.boundingRect();
}

bool ZCanvasSelection::contains(const QPointF &point) const
{
    if (m_pixels) {
        const QPointF local = point - m_pixelOrigin;
        return m_pixels->contains(QPoint(int(std::floor(local.x())), int(std::floor(local.y()))));
    }
    return m_outline.contains(point);
}

void ZCanvasSelection::setOutline(const QPainterPath &path, const QFuture<QPainterPath> &region)
{
    m_outline = path;
    m_pixels.reset();
    m_traced = false;
    // A region still being computed belongs to an outline that is no longer the selection.
    m_awaitingRegion = false;
    // A default future is cancelled: no task was given.
    if (!region.isCanceled()) {
        m_awaitingRegion = true;
        m_regionWatcher.setFuture(region);
    }
    if (m_outline.isEmpty())
        m_timer.stop();
    else
        wakeCrawl();
    emit changed();
}

void ZCanvasSelection::setPixels(std::shared_ptr<const ZPixelSelection> selection,
                                 const QPointF &origin)
{
    if (!selection || selection->isEmpty()) {
        setOutline(QPainterPath());
        return;
    }
    m_outline = QPainterPath();
    m_traced = false;
    m_pixels = std::move(selection);
    m_pixelOrigin = origin;
    // A region still being computed belongs to an outline that is no longer the selection.
    m_awaitingRegion = false;
    wakeCrawl();
    emit changed();
}

QPoint ZCanvasSelection::move(const QPoint &offset, const QRectF &canvasBox)
{
    if (isEmpty() || offset.isNull())
        return QPoint();
    // The pixel-aligned region reaches 0.1 beyond its pixels: half a pixel of slack.
    const QRectF box = canvasBox.adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF from = bounds();
    // The whole offsets along one axis that keep the selection inside [low, high], widened
    // to 0 so a selection already reaching out may stay or move back in.
    const auto clampAxis = [](int d, double low, double high, double first, double last) {
        const int least = std::min(0, int(std::ceil(low - first)));
        const int most = std::max(0, int(std::floor(high - last)));
        return std::clamp(d, least, most);
    };
    const QPoint applied(clampAxis(offset.x(), box.left(), box.right(), from.left(), from.right()),
                         clampAxis(offset.y(), box.top(), box.bottom(), from.top(), from.bottom()));
    if (applied.isNull())
        return applied;
    if (m_pixels) {
        // The pixels stay as they are; only where they lie moves.
        m_pixelOrigin += applied;
        if (m_traced)
            m_outline.translate(applied);
        wakeCrawl();
        emit changed();
    } else {
        setOutline(m_outline.translated(applied));
    }
    return applied;
}

void ZCanvasSelection::setRubberBand(const QPainterPath &path)
{
    m_rubberBand = path;
    emit changed();
}

void ZCanvasSelection::clear()
{
    if (!m_rubberBand.isEmpty())
        setRubberBand(QPainterPath());
    if (!isEmpty())
        setOutline(QPainterPath());
}

bool ZCanvasSelection::isRegionTaskRunning() const
{
    return m_regionWatcher.isRunning();
}

void ZCanvasSelection::takeRegion()
{
    if (!m_awaitingRegion)
        return;
    m_awaitingRegion = false;
    const QFuture<QPainterPath> future = m_regionWatcher.future();
    if (future.isCanceled() || future.resultCount() < 1)
        return;
    m_outline = future.result();
    m_pixels.reset();
    emit changed();
}

bool ZCanvasSelection::mayCrawl() const
{
    if (isEmpty())
        return false;
    const QQuickWindow *w = m_item ? m_item->window() : nullptr;
    return !w || w->isActive();
}

void ZCanvasSelection::wakeCrawl()
{
    m_sinceInput.start();
    if (mayCrawl() && !m_timer.isActive())
        m_timer.start();
}

void ZCanvasSelection::crawlTick()
{
    // An idle editor costs no frames: with no input for a while, or in a window that is not
    // active, the outline holds still as last drawn.
    if (!mayCrawl() || !m_sinceInput.isValid() || m_sinceInput.elapsed() >= CrawlHold) {
        m_timer.stop();
        return;
    }
    emit crawlStep();
}
