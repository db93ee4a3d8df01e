#pragma once

#include "canvas/ZAbstractDrawTool.h"
#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPoint>
#include <QPolygonF>

#include <atomic>
#include <functional>
#include <memory>

class ZPixelSelection;

// The seed tolerance of the magic wand: a channel is accepted when it differs from the
// seed's by less than this.
constexpr int MagicWandTolerance = 25;

// The area of similar colour around seed on raster: the pixels joined to seed through the four
// neighbours of each, accepting a pixel whose premultiplied red, green, blue and alpha each
// differ from the seed's by less than tolerance. Transparent and opaque black therefore differ
// by the full range, and the anti-aliased edge of a stroke joins the stroke or the ground it
// fades into as far as the tolerance reaches. The result is an ARGB32 mask of the raster's
// size, opaque white (0xFFFFFFFF) where accepted and transparent elsewhere; a seed outside the
// raster accepts nothing.
ZEKRACORE_EXPORT QImage magicWandMask(const QImage &raster, const QPoint &seed,
                                      int tolerance = MagicWandTolerance);

// maskOutline() of magicWandMask(), computed without the ARGB32 mask and moved by origin.
// Empty for a seed outside the raster. cancelled,
// when given, is read between the steps and inside the long loops; a cancelled call returns
// an empty path.
ZEKRACORE_EXPORT QPainterPath magicWandOutline(const QImage &raster, const QPoint &seed,
                                               int tolerance = MagicWandTolerance,
                                               const std::atomic<bool> *cancelled = nullptr,
                                               const QPointF &origin = QPointF());

// The pixels of magicWandMask() as a pixel selection whose box is the smallest that holds them
// (raster pixels): what a wand click computes on its worker thread. Empty for a seed outside
// the raster or when cancelled (read between the steps and inside the long loops).
ZEKRACORE_EXPORT ZPixelSelection magicWandSelection(const QImage &raster, const QPoint &seed,
                                                    int tolerance = MagicWandTolerance,
                                                    const std::atomic<bool> *cancelled = nullptr);

// The outline of the selected pixels along their borders, as maskOutline() gives it for the same
// pixels, moved by origin.
ZEKRACORE_EXPORT QPainterPath pixelSelectionOutline(const ZPixelSelection &selection,
                                                    const QPointF &origin = QPointF());

// One contour of a mask outline, along the pixel borders: an outer contour bounds opaque
// pixels (clockwise on screen, y pointing down), a hole contour bounds transparent pixels
// inside them (anticlockwise).
struct ZMaskPolygon
{
    QPolygonF polygon;
    bool hole = false;
};

// The contours of the opaque pixels of mask (any alpha but 0 counts as opaque; in a
// Grayscale8 mask any grey but 0), with a corner only where the contour turns. Pixels that
// touch only at a corner are not joined: the contours of the four-neighbourhood. Linear in the
// mask's size and the contours' length.
ZEKRACORE_EXPORT QList<ZMaskPolygon> maskOutlinePolygons(const QImage &mask);

// The outline of the opaque pixels of mask in its pixel coordinates: the contours of
// maskOutlinePolygons() in one path filled odd-even, so that it holds the centre of every
// opaque pixel and of no other. Empty for a mask without opaque pixels.
ZEKRACORE_EXPORT QPainterPath maskOutline(const QImage &mask);

// The magic wand of the canvas selection. A press selects the area of similar colour around
// the pressed pixel of the edited canvas: magicWandSelection() runs on a worker thread with a
// shared copy of the raster, and its pixels are placed at the canvas's box in canvas item
// coordinates. The release makes them the result: the pixel selection, and as the tool's path
// their outline, traced only when asked for. A selection that arrives after the release goes
// to the handler set by setResultHandler(), through which the selection brush applies it;
// while it is being computed the editor shows the selection it had. A new press or abandon()
// drops a selection still being computed.
class ZEKRACORE_EXPORT ZDrawMagic : public ZAbstractDrawTool
{
public:
    explicit ZDrawMagic(ZCanvasHost *editor);
    ~ZDrawMagic() override;

    // The colour of the last pressed pixel (straight ARGB); invalid before the first press.
    QColor seedColor() const { return m_seedColor; }
    int tolerance() const { return m_tolerance; }
    // The pixels of the last press (raster pixels); null until they have arrived.
    std::shared_ptr<const ZPixelSelection> wandSelection() const { return m_selection; }
    // Where raster pixel (0, 0) of the last press lies in canvas item coordinates.
    QPointF origin() const { return m_origin; }
    // The outline of the last press, in canvas item coordinates; empty until it has arrived.
    QPainterPath wandPath() const;
    // The result: the pixels of the last press once it is released and they have arrived;
    // null otherwise.
    std::shared_ptr<const ZPixelSelection> resultSelection() const
    {
        return m_result ? m_selection : nullptr;
    }
    // The outline of resultSelection(), traced on the first call after it changed.
    QPainterPath path() const override;
    // True from a press until its pixels have arrived (or were dropped).
    bool isBusy() const { return m_busy; }
    // Called on the GUI thread when a selection arrives after its release has passed.
    void setResultHandler(std::function<void()> handler) { m_resultHandler = std::move(handler); }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void abandon() override;

private:
    // Stops awaiting the selection under way; its worker ends early and its result is dropped.
    void dropPending();
    void onSelectionReady();

    QColor m_seedColor;
    int m_tolerance = MagicWandTolerance;
    std::shared_ptr<const ZPixelSelection> m_selection;
    // The outline of m_selection, once traced.
    mutable QPainterPath m_outline;
    mutable bool m_outlineTraced = false;
    bool m_result = false;
    bool m_busy = false;
    bool m_released = false;
    QPointF m_origin;
    std::shared_ptr<std::atomic<bool>> m_cancelled;
    std::unique_ptr<QFutureWatcher<std::shared_ptr<const ZPixelSelection>>> m_watcher;
    std::function<void()> m_resultHandler;
};
