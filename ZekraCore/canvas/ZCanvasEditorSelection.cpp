#include "canvas/ZCanvasEditor.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZPixelSelection.h"
#include "canvas/ZSelectRegion.h"

#include <QPainter>
#include <QPolygonF>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

QPainterPath ZCanvasEditor::selection() const
{
    if (m_pixelSelection && !m_selectionTraced) {
        m_selection = m_pixelSelection->region(m_pixelOrigin);
        m_selectionTraced = true;
    }
    return m_selection;
}

QRectF ZCanvasEditor::selectionBounds() const
{
    if (m_pixelSelection) {
        // The bounds of the region: the pixels' squares grown by 0.1.
        return QRectF(m_pixelSelection->box())
            .translated(m_pixelOrigin)
            .adjusted(-0.1, -0.1, 0.1, 0.1);
    }
    return m_selection.boundingRect();
}

bool ZCanvasEditor::selectionContains(const QPointF &point) const
{
    if (m_pixelSelection) {
        const QPointF local = point - m_pixelOrigin;
        return m_pixelSelection->contains(
            QPoint(int(std::floor(local.x())), int(std::floor(local.y()))));
    }
    return m_selection.contains(point);
}

void ZCanvasEditor::setPixelSelection(std::shared_ptr<const ZPixelSelection> selection,
                                      const QPointF &origin)
{
    if (!selection || selection->isEmpty()) {
        setSelection(QPainterPath(), false);
        return;
    }
    m_selection = QPainterPath();
    m_selectionTraced = false;
    m_pixelSelection = std::move(selection);
    m_pixelOrigin = origin;
    // A region still being computed belongs to an outline that is no longer the selection.
    m_awaitingRegion = false;
    wakeCrawl();
    update();
}

QPoint ZCanvasEditor::moveSelection(const QPoint &offset)
{
    ZCanvas *c = canvas();
    if (!c || !hasSelection() || offset.isNull())
        return QPoint();
    // The pixel-aligned region reaches 0.1 beyond its pixels: half a pixel of slack.
    const QRectF box = c->bbxOnSelf().adjusted(-0.5, -0.5, 0.5, 0.5);
    const QRectF bounds = selectionBounds();
    // The whole offsets along one axis that keep the selection inside [low, high], widened
    // to 0 so a selection already reaching out may stay or move back in.
    const auto clampAxis = [](int d, double low, double high, double from, double to) {
        const int least = std::min(0, int(std::ceil(low - from)));
        const int most = std::max(0, int(std::floor(high - to)));
        return std::clamp(d, least, most);
    };
    const QPoint applied(
        clampAxis(offset.x(), box.left(), box.right(), bounds.left(), bounds.right()),
        clampAxis(offset.y(), box.top(), box.bottom(), bounds.top(), bounds.bottom()));
    if (applied.isNull())
        return applied;
    if (m_pixelSelection) {
        // The pixels stay as they are; only where they lie moves.
        m_pixelOrigin += applied;
        if (m_selectionTraced)
            m_selection.translate(applied);
        wakeCrawl();
        update();
    } else {
        setSelection(m_selection.translated(applied), false);
    }
    return applied;
}

QRect ZCanvasEditor::selectionStrip() const
{
    if (!hasSelection() || !canvas())
        return QRect();
    const QRectF bounds = selectionBounds();
    const QPolygonF corners({ mapFromCanvas(bounds.topLeft()), mapFromCanvas(bounds.topRight()),
                              mapFromCanvas(bounds.bottomRight()),
                              mapFromCanvas(bounds.bottomLeft()) });
    // The outline is one cosmetic pixel wide; the margin covers its antialiased edge.
    return corners.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
}

void ZCanvasEditor::setRubberBand(const QPainterPath &path)
{
    m_rubberBand = path;
    update();
}

bool ZCanvasEditor::isRegionTaskRunning() const
{
    return m_regionWatcher.isRunning();
}

void ZCanvasEditor::onFutureFinished()
{
    if (!m_awaitingRegion)
        return;
    m_awaitingRegion = false;
    const QFuture<QPainterPath> future = m_regionWatcher.future();
    if (future.isCanceled() || future.resultCount() < 1)
        return;
    m_selection = future.result();
    m_pixelSelection.reset();
    update();
}

bool ZCanvasEditor::mayCrawl() const
{
    if (!hasSelection())
        return false;
    const QQuickWindow *w = window();
    return !w || w->isActive();
}

void ZCanvasEditor::wakeCrawl()
{
    m_sinceInput.start();
    if (mayCrawl() && !m_timer.isActive())
        m_timer.start();
}

void ZCanvasEditor::onTimer()
{
    // An idle editor costs no frames: with no input for a while, or in a window that is not
    // active, the outline holds still as last drawn.
    if (!mayCrawl() || !m_sinceInput.isValid() || m_sinceInput.elapsed() >= CrawlHold) {
        m_timer.stop();
        return;
    }
    // Only the outline crawls: the rest of the overlay and its texture stay as they are.
    const QRect strip = selectionStrip();
    if (!strip.isEmpty())
        update(strip);
}

void ZCanvasEditor::update(const QRect &rect)
{
    // The painted item unites every rect asked for before the next frame, and a null rect
    // counts only when it comes alone: a rect after it would shrink the whole repaint and
    // leave what the whole one was for (an abandoned edge, say) on screen. So while a whole
    // repaint is pending, a rect asks for the whole again.
    if (rect.isNull() || m_wholeUpdatePending) {
        m_wholeUpdatePending = true;
        ZEditor::update(QRect());
        return;
    }
    ZEditor::update(rect);
}

void ZCanvasEditor::onDeleteContent()
{
    if (!m_brush)
        return;
    settleBrushes();
    m_brush->onDeleteSelection();
    flushDirty();
    closeStroke();
}

bool ZCanvasEditor::enableDelete() const
{
    return hasSelection();
}

void ZCanvasEditor::dropSelection()
{
    for (ZAbstractBrush *brush : qAsConst(m_brushes)) {
        if (auto *region = qobject_cast<ZSelectRegion *>(brush))
            region->dropGesture();
    }
    if (!m_rubberBand.isEmpty())
        setRubberBand(QPainterPath());
    if (hasSelection())
        setSelection(QPainterPath(), false);
}
