#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QTimer>

#include <memory>

class QQuickItem;
class ZPixelSelection;

// The selection of the canvas editor and the outline being drawn (the rubber band), in the
// canvas item's coordinates, with the worker task that aligns an outline to whole pixels and
// the crawl of the outline. The selection is held either as an outline or as pixels (a wand's
// result) with the place of their raster pixel (0, 0); a pixel selection's outline is traced
// only when asked for.
//
// It knows nothing of the canvas or the view: the editor gives it the canvas box where one
// is needed and repaints when it signals. changed() asks for the whole overlay, crawlStep()
// for the strip the outline covers.
class ZEKRACORE_EXPORT ZCanvasSelection : public QObject
{
    Q_OBJECT

public:
    // The interval of the outline's crawl, in milliseconds.
    static constexpr int CrawlInterval = 100;
    // How long the outline crawls after the last input or change of the selection, in
    // milliseconds; then it holds still until the next one.
    static constexpr int CrawlHold = 3000;

    // item is the editor: the outline crawls only while its window (if it has one) is active.
    explicit ZCanvasSelection(const QQuickItem *item, QObject *parent = nullptr);
    // Waits for a running region task.
    ~ZCanvasSelection() override;

    // The outline. A pixel selection's region is traced on the first call after it changed:
    // the editor itself asks for it only where an outline must be combined with another.
    QPainterPath outline() const;
    bool isEmpty() const { return !m_pixels && m_outline.isEmpty(); }
    // The bounding rectangle; empty without selection.
    QRectF bounds() const;
    // Whether point lies in the selection: in a pixel selection, whether its pixel is selected.
    bool contains(const QPointF &point) const;
    // The pixels selected, when the selection is held as pixels, and where their raster pixel
    // (0, 0) lies; null otherwise.
    std::shared_ptr<const ZPixelSelection> pixels() const { return m_pixels; }
    QPointF pixelOrigin() const { return m_pixelOrigin; }

    // path becomes the selection. A region task given (any future but a default one, which is
    // cancelled) replaces the selection with its result when it arrives; a task started
    // earlier is no longer awaited. A selection that is not empty starts the crawl.
    void setOutline(const QPainterPath &path, const QFuture<QPainterPath> &region = {});
    // The pixels of selection become the selection, raster pixel (0, 0) at origin: the same
    // pixels as an outline of their region, without a region task and without tracing. A null
    // or empty selection clears it.
    void setPixels(std::shared_ptr<const ZPixelSelection> selection, const QPointF &origin);
    // Moves the selection by whole pixels, as far as it stays inside canvasBox (an axis along
    // which it already reaches out of the box may move only back inwards); gives the offset
    // applied.
    QPoint move(const QPoint &offset, const QRectF &canvasBox);

    // The live outline of a shape being drawn.
    QPainterPath rubberBand() const { return m_rubberBand; }
    void setRubberBand(const QPainterPath &path);
    // Clears the selection and the rubber band.
    void clear();

    // True while a region task runs.
    bool isRegionTaskRunning() const;
    // True while the outline crawls: the selection is not empty, the editor's window (if it has
    // one) is active, and input reached the editor or the selection changed less than
    // CrawlHold ago. Held still, the outline stays as last drawn and costs no frames; the next
    // input over the editor starts it again.
    bool crawling() const { return m_timer.isActive(); }
    // Input arrived or the selection changed: the outline crawls (again) for CrawlHold.
    void wakeCrawl();
    // One tick of the crawl timer: stops the crawl when it may no longer crawl or held still
    // for CrawlHold, else asks for the outline's strip.
    void crawlTick();
    // The region task finished: its result becomes the selection while it is awaited.
    void takeRegion();

signals:
    // The selection or the rubber band changed: the overlay is drawn again.
    void changed();
    // One step of the crawl: the outline's strip is drawn again.
    void crawlStep();

private:
    // Whether the outline may crawl now: a selection, and an active window when shown.
    bool mayCrawl() const;

    const QQuickItem *m_item = nullptr;
    // The outline; for a pixel selection, its region once traced.
    mutable QPainterPath m_outline;
    mutable bool m_traced = false;
    std::shared_ptr<const ZPixelSelection> m_pixels;
    QPointF m_pixelOrigin;
    QPainterPath m_rubberBand;
    QFutureWatcher<QPainterPath> m_regionWatcher;
    // Set while the watched region task's result is to become the selection.
    bool m_awaitingRegion = false;
    QTimer m_timer;
    // Since the last input or selection change, for the crawl's hold.
    QElapsedTimer m_sinceInput;
};
