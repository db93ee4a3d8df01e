#pragma once

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZModifyCanvasRasterCommand.h"
#include "runtime/ZekraCoreExport.h"

#include <QFutureWatcher>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QTransform>

#include <atomic>
#include <memory>
#include <optional>

class ZCanvas;
class ZPendingRasterStep;

// A colour region: the pixels selected (Format_Grayscale8 of the raster's size, 255 inside),
// their bounding rectangle and the traced outline in raster pixels.
struct ZColourRegion
{
    QImage mask;
    QRect bounds;
    QPainterPath outline;
};

// The colour-region brush of the canvas editor's three matting modes: a left press grows a
// region of similar colour from the pressed raster pixel, traces it into a smooth outline and
// shows it; moving with the button down grows it from the new pixel. The release erases the
// region's pixels (MattingPixel), fills them with the editor's fill colour (MattingFill), each
// as one history step of the editor's raster stroke, or adds the outline to the design page as
// a new shape symbol filled with the pressed pixel's colour (MattingShape), one history step of
// its own. The keys Up and Down raise and lower the current channel's tolerance by 2.
//
// The channel compared is the editor's mattingChanel (0 hue, 1 saturation, 2 the mean of red,
// green and blue, 3 red, 4 green, 5 blue) with that channel's tolerance; the outline's corner
// threshold is the editor's tracingTol.
//
// The region is computed on a worker thread (colourRegion() on a shared copy of the raster),
// at most one computation at a time: a move onto a pixel of the same colour inside the region
// keeps it, a move elsewhere asks for the newest pixel's region, computed when the one under way
// has arrived. The region shown stays until the new one is ready; a release that comes first
// is carried out when the region of its last pixel arrives. The worker also draws the outline
// for the editor's view and, in the two modes that change pixels, works out the changed tiles
// (their pixels before and after, for the history step) for the editor's fill colour, so a
// release only copies them into the raster: the GUI thread neither copies nor compares the
// raster. A release onto a raster that changed meanwhile, or with another fill colour, changes
// the pixels itself.
//
// A release that changes pixels and waits for its region pushes its history step at once
// (ZPendingRasterStep), so the steps keep the order of the user's actions; the change fills
// the step when the region arrives. settle() carries out a waiting release at once, waiting
// for its region: the editor asks for it before new input and before it leaves the canvas,
// and the step itself before it is undone. A release in the MattingShape mode, which adds a
// symbol and leaves the editor, is carried out before the release returns.
class ZEKRACORE_EXPORT ZTracingRegion : public ZAbstractBrush
{
    Q_OBJECT

public:
    explicit ZTracingRegion(ZCanvasHost *editor);
    ~ZTracingRegion() override;

    // Set from a left press to the release; a right press clears it.
    bool isActive() const { return m_active; }
    // The pressed pixel, canvas-local raster coordinates.
    QPoint seed() const { return m_seed; }
    // The traced region in raster pixels; empty while inactive and until the first region of a
    // press has arrived.
    QPainterPath region() const { return m_region; }
    // True while a region is being computed or a release waits for one.
    bool isBusy() const { return m_running || m_applyPending; }
    // The regions computed since this brush was made (each press, and each move or key that
    // needed a new one).
    int computeCount() const { return m_computeCount; }
    // Figures of a region's computation, for measuring: the pixel it was computed from, the
    // time its worker took, the page faults the worker met meanwhile and the path elements of
    // its outline.
    struct ComputeFigures
    {
        QPoint seed;
        double milliseconds = 0;
        qint64 pageFaults = 0;
        int outlineElements = 0;
    };
    // The figures of the region held (or held last).
    ComputeFigures lastComputeFigures() const { return m_lastFigures; }
    // Whether the region thread keeps heap memory written in advance for the regions of this
    // brush's raster (a bounded amount that grows with its size): asked for when the brush is
    // chosen on a canvas, so that the first press does not write fresh memory, and given back
    // when it no longer is, or the editor closes.
    void setHeapKept(bool kept);

    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event, qreal weight) override;
    void mouseMoveEvent(QMouseEvent *event, qreal weight) override;
    void mouseReleaseEvent(QMouseEvent *event, qreal weight) override;
    void paint(QPainter *painter) override;
    void settle() override;

private:
    // What a region is computed from.
    struct Request
    {
        QPoint seed;
        QRgb colour = 0;
        int channel = 0;
        int tolerance = 0;
        int tracingTol = 0;
        qint64 rasterKey = 0;
        // Where the outline is drawn: raster pixels into the editor, the editor's size and
        // whether the corners are marked, so the worker can draw it in advance.
        QTransform view;
        QSize viewSize;
        bool markCorners = false;
        // What a release does to the region's pixels, worked out in advance when changesPixels:
        // cleared, or covered by source (premultiplied, source over).
        bool changesPixels = false;
        bool clear = false;
        QRgb source = 0;
    };
    // A worker's result: the region and, when the editor's size allows, its outline drawn as
    // paint() draws it for the request's view.
    struct Computed
    {
        ZColourRegion region;
        QImage drawn;
        // The part of drawn the outline covers.
        QRect drawnBox;
        // The tiles the release changes, when the request changes pixels.
        QVector<ZModifyCanvasRasterCommand::Patch> patches;
        ComputeFigures figures;
    };

    void setSeed(const QMouseEvent *event);
    // Asks for the region of the seed while active (clears it otherwise, or when the seed lies
    // outside the raster) and repaints the editor.
    void computeRegion();
    // True when the region held is the region of request.
    bool regionServes(const Request &request) const;
    void startComputing(const Request &request);
    void cancelComputing();
    void onRegionReady();
    // Carries out the release in mode: changes the region's pixels or adds the shape symbol,
    // then drops the region. deferred: the release has passed, so the step is closed here.
    void applyRegion(int mode, const QColor &fill, bool deferred);
    // Changes the region's pixels as one step of the editor's stroke: cleared, or covered by
    // colour (source over).
    void paintRegion(bool clear, const QColor &colour);
    void addShapeSymbol();
    void dropRegion();
    // Repaints the part of the editor's overlay that the outline painted last and the outline
    // held now cover.
    void repaint();
    // The rectangle of the editor that outline (raster pixels) covers through view, with its
    // pen and corner squares.
    static QRect outlineBox(const QPainterPath &outline, const QTransform &view);
    // The view of the region for the editor as it is now.
    QTransform currentView() const;
    // Draws outline (raster pixels) through view as the region is shown.
    static void drawOutline(QPainter *painter, const QPainterPath &outline, const QTransform &view,
                            bool markCorners);

    QPoint m_seed;
    bool m_active = false;
    QPainterPath m_region;
    // The region's pixels (Format_Grayscale8, 255 inside) and their bounds.
    QImage m_mask;
    QRect m_maskBounds;
    // The outline drawn in advance for m_regionRequest's view; null when there is none.
    QImage m_drawn;
    QRect m_drawnBox;
    // The rectangle of the editor the last paint's outline covers; empty when it drew none.
    QRect m_shownBox;
    // The tiles m_regionRequest's change of pixels changes, worked out on the worker.
    QVector<ZModifyCanvasRasterCommand::Patch> m_patches;
    Request m_regionRequest;
    bool m_haveRegion = false;

    bool m_running = false;
    Request m_runningRequest;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::unique_ptr<QFutureWatcher<Computed>> m_watcher;
    QPointer<ZCanvas> m_runningCanvas;
    // The newest request while one is under way.
    std::optional<Request> m_wanted;
    // A release waiting for the region under way, with its mode and fill colour.
    bool m_applyPending = false;
    // The history step pushed for that release; null when it pushed none, or once the step
    // has its change or is gone.
    ZPendingRasterStep *m_pendingStep = nullptr;
    int m_applyMode = 0;
    QColor m_applyFill;
    int m_computeCount = 0;
    ComputeFigures m_lastFigures;
    // Tells the region thread's writing of its heap in advance to stop: a press waits for it.
    std::shared_ptr<std::atomic<bool>> m_heapStop;
    bool m_heapKept = false;
};

// The channel value a colour-region fill compares for a pixel's red, green and blue, as the
// editor's mattingChanel numbers the channels; 0 for any other channel. The region applies it
// to premultiplied colours.
ZEKRACORE_EXPORT int colourRegionChannelValue(QRgb rgb, int channel);

// The pixels that a press at seed selects in raster, as a Format_Grayscale8 picture of its size:
// 255 for a selected pixel, 0 for any other: the pixels joined to the seed over the eight
// neighbours of each. Colours are compared premultiplied, alpha included. When the seed pixel is
// visible (alpha above 0), a pixel joins when it is visible, its channel value differs from the
// seed's by at most tolerance and so does its alpha; so transparent and opaque black differ by
// the full range and the anti-aliased edge of a stroke joins as far as the tolerance reaches.
// When the seed is fully transparent, a pixel joins when it is not fully opaque and its alpha is
// at most tolerance. A null picture when seed lies outside the raster.
ZEKRACORE_EXPORT QImage colourRegionMask(const QImage &raster, const QPoint &seed, int channel,
                                         int tolerance);

// The outline of colourRegionMask(raster, seed, channel, tolerance) in raster pixels, traced
// with potrace's default parameters and the corner threshold tracingTol / 100 (tracingTol
// 0..100), curves flattened into lines (traceMaskFlattened()). Empty when seed lies outside the
// raster or the trace fails.
ZEKRACORE_EXPORT QPainterPath traceColourRegion(const QImage &raster, const QPoint &seed,
                                                int channel, int tolerance, int tracingTol);

// The mask, its bounds and the outline together, as the brush computes them on its worker
// thread. cancelled, when given, is read between the steps and inside the fill; a cancelled
// call returns an empty region, as does a seed outside the raster.
ZEKRACORE_EXPORT ZColourRegion colourRegion(const QImage &raster, const QPoint &seed, int channel,
                                            int tolerance, int tracingTol,
                                            const std::atomic<bool> *cancelled = nullptr);
