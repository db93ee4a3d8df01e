#include "canvas/ZTracingRegion.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZCanvasRasterHistory.h"
#include "canvas/ZImageTracing.h"
#include "canvas/ZLargeBytes.h"
#include "canvas/ZPendingRasterStep.h"
#include "canvas/ZPixelPlane.h"
#include "canvas/ZRasterStroke.h"
#include "document/ZPage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZPathShapeSymbol.h"
#include "runtime/ZekraCore.h"

#include <QBrush>
#include <QColor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// potrace's default speckle size: regions of up to this many pixels leave no outline.
constexpr int kTurdSize = 2;
// The step of the Up and Down keys on the current channel's tolerance.
constexpr int kToleranceStep = 2;
// The side of the squares drawn on the outline's points in the cut-out mode.
constexpr double kVertexSide = 5.0;
// How much nicer than the GUI thread the region thread runs.
constexpr int kRegionNiceness = 5;

int toleranceOf(const ZCanvasHost *editor, int channel)
{
    switch (channel) {
    case 0:
        return editor->mattingHueTol();
    case 1:
        return editor->mattingSatTol();
    case 2:
        return editor->mattingValTol();
    case 3:
        return editor->mattingRedTol();
    case 4:
        return editor->mattingGreenTol();
    case 5:
        return editor->mattingBlueTol();
    default:
        return 0;
    }
}

// Through the editor's clamped writes (0..100).
void setToleranceOf(ZCanvasHost *editor, int channel, int value)
{
    switch (channel) {
    case 0:
        editor->setMattingHueTol(value);
        break;
    case 1:
        editor->setMattingSatTol(value);
        break;
    case 2:
        editor->setMattingValTol(value);
        break;
    case 3:
        editor->setMattingRedTol(value);
        break;
    case 4:
        editor->setMattingGreenTol(value);
        break;
    case 5:
        editor->setMattingBlueTol(value);
        break;
    default:
        break;
    }
}

// path with every element moved by map.
template <typename Map> QPainterPath mappedPath(const QPainterPath &path, Map map)
{
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPointF p = map(QPointF(mapped.elementAt(i)));
        mapped.setElementPositionAt(i, p.x(), p.y());
    }
    return mapped;
}

// The thread that computes the regions of every colour-region brush: one at a time, on a
// thread that stays. The trace makes and frees hundreds of thousands of small blocks for a
// noisy region; on a thread of its own their heap stays in memory from press to press, where
// a fresh pool thread would fault it all in again, and a region called off while it still
// traces no longer competes with its successor for the two cores and the heap.
// At exit the pool waits for a region still being computed (which stops at its next check of
// being called off), as the global pool does, instead of leaving it running past the end.
QThreadPool *regionThread()
{
    static QThreadPool pool;
    static const bool made = [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        return true;
    }();
    Q_UNUSED(made)
    return &pool;
}

// Heap memory of the region thread written in advance and kept. The trace makes hundreds of
// thousands of small blocks for a noisy region; a thread's heap grows a page at a time, each
// page faulted in on its first write (tens of microseconds on a virtual machine), so the first
// region of a large raster spends most of its time there. Blocks made and written here, then
// freed below the last one, which stays, remain in the heap, where the trace's blocks are
// carved from them; freeing the last one gives it all back. Used on the region thread only.
class KeptHeap
{
public:
    // Grows what is kept to bytes (no more than it is already), stopping early when stop is set.
    void keep(size_t bytes, const std::atomic<bool> *stop)
    {
        if (bytes <= m_kept)
            return;
        give();
        std::vector<void *> blocks;
        blocks.reserve(bytes / kBlock + 1);
        size_t made = 0;
        while (made < bytes && !(stop && stop->load(std::memory_order_relaxed))) {
            auto *block = static_cast<char *>(std::malloc(kBlock));
            if (!block)
                break;
            for (size_t at = 0; at < kBlock; at += kPage)
                block[at] = 0;
            blocks.push_back(block);
            made += kBlock;
        }
        if (blocks.empty())
            return;
        // The last block made lies at the top of the heap: held, it keeps the heap from being
        // trimmed below it.
        m_last = blocks.back();
        blocks.pop_back();
        for (void *block : blocks)
            std::free(block);
        m_kept = made;
    }
    void give()
    {
        std::free(m_last);
        m_last = nullptr;
        m_kept = 0;
    }

private:
    // Below the smallest size the heap hands to a mapping of its own.
    static constexpr size_t kBlock = 96 * 1024;
    static constexpr size_t kPage = 4096;
    void *m_last = nullptr;
    size_t m_kept = 0;
};

KeptHeap &keptHeap()
{
    static KeptHeap heap;
    return heap;
}

// What the region thread's heap keeps for a raster of pixels: about what the regions of a
// noisy raster take, up to a bound.
size_t heapKeptFor(qint64 pixels)
{
    constexpr qint64 kPerPixel = 32;
    constexpr qint64 kMost = qint64(160) << 20;
    return size_t(std::clamp<qint64>(pixels * kPerPixel, 0, kMost));
}

// The page faults of the calling thread so far (0 where they cannot be read).
qint64 threadPageFaults()
{
#ifdef __linux__
    rusage usage {};
    if (getrusage(RUSAGE_THREAD, &usage) == 0)
        return qint64(usage.ru_minflt) + qint64(usage.ru_majflt);
#endif
    return 0;
}

// Gives the calling thread (the region thread) a lower priority than the GUI thread, once:
// on a machine with few cores the GUI thread then runs when both want a core, and the drag's
// input and paints are not held up by the region's work.
void lowerRegionThreadPriority()
{
#ifdef __linux__
    static thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // On Linux the niceness is a thread's own; raising it needs no privilege.
    const auto thread = id_t(syscall(SYS_gettid));
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(nice + kRegionNiceness, 19));
#endif
}

} // namespace

int colourRegionChannelValue(QRgb rgb, int channel)
{
    const int r = qRed(rgb);
    const int g = qGreen(rgb);
    const int b = qBlue(rgb);
    switch (channel) {
    case 0:
        // An achromatic colour has no hue (-1): it counts as 0.
        return std::max(0, QColor(r, g, b).hsvHue()) * 255 / 360;
    case 1: {
        const int high = std::max({ r, g, b });
        const int low = std::min({ r, g, b });
        return high == 0 ? 0 : (high - low) * 255 / high;
    }
    case 2:
        return (r + g + b) / 3;
    case 3:
        return r;
    case 4:
        return g;
    case 5:
        return b;
    default:
        return 0;
    }
}

namespace {

constexpr uchar kJoinable = 1;
constexpr uchar kJoined = 2;

// The hue channel value by colour, remembered: QColor's conversion is slow, and a picture
// repeats its colours.
class HueValues
{
public:
    HueValues() : m_entries(size_t(1) << 16) { }
    int value(QRgb rgb)
    {
        const quint32 key = (rgb & 0xFFFFFFu) | 0x1000000u;
        Entry &entry = m_entries[((key * 2654435761u) >> 16) & 0xFFFFu];
        if (entry.key != key) {
            entry.key = key;
            entry.value = colourRegionChannelValue(rgb, 0);
        }
        return entry.value;
    }

private:
    struct Entry
    {
        quint32 key = 0;
        int value = 0;
    };
    std::vector<Entry> m_entries;
};

// Marks the pixels of a premultiplied raster that may join the region of seed with
// kJoinable, then those joined to the seed over the eight neighbours with kJoined. False when
// cancelled.
bool fillRegion(const QImage &raster, const QPoint &seed, int channel, int tolerance,
                ZPixelPlane &plane, const std::atomic<bool> *cancelled)
{
    const int width = raster.width();
    const int height = raster.height();
    const int limit = std::max(0, tolerance);
    const QRgb seedPixel = reinterpret_cast<const QRgb *>(raster.constScanLine(seed.y()))[seed.x()];
    const int seedAlpha = qAlpha(seedPixel);
    HueValues hues;
    const auto valueOf = [channel, &hues](QRgb pixel) {
        return channel == 0 ? hues.value(pixel) : colourRegionChannelValue(pixel, channel);
    };
    const int seedValue = valueOf(seedPixel);
    for (int y = 0; y < height; ++y) {
        if ((y & 127) == 0 && isPlaneWorkCancelled(cancelled))
            return false;
        const auto *line = reinterpret_cast<const QRgb *>(raster.constScanLine(y));
        uchar *out = plane.row(y);
        if (seedAlpha == 0) {
            // From a fully transparent seed the region is the transparent area around it.
            for (int x = 0; x < width; ++x) {
                const int alpha = qAlpha(line[x]);
                out[x] = alpha != 255 && alpha <= limit ? kJoinable : 0;
            }
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            out[x] = alpha != 0 && std::abs(alpha - seedAlpha) <= limit &&
                    std::abs(valueOf(pixel) - seedValue) <= limit
                ? kJoinable
                : 0;
        }
    }

    return fillPlaneSpans(plane, seed, kJoinable, kJoined, true, cancelled);
}

// The joined pixels of plane as a Grayscale8 mask, and their bounds.
QImage maskOfPlane(ZPixelPlane &plane, int width, int height, QRect *bounds)
{
    QImage mask = largeImage(QSize(width, height), QImage::Format_Grayscale8);
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; ++y) {
        const uchar *line = plane.row(y);
        uchar *out = mask.scanLine(y);
        bool any = false;
        for (int x = 0; x < width; ++x) {
            const bool joined = line[x] == kJoined;
            out[x] = joined ? 255 : 0;
            if (joined) {
                any = true;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        if (any) {
            top = std::min(top, y);
            bottom = y;
        }
    }
    if (bounds)
        *bounds = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    return mask;
}

// Changes, inside rect (raster pixels), the pixels whose mask pixel is set: cleared, or with
// source (premultiplied) laid over them; target holds the raster's pixels from origin on. True
// when a pixel's value changed.
bool changeRegionPixels(QImage &target, const QPoint &origin, const QRect &rect, const QImage &mask,
                        bool clear, QRgb source)
{
    const uint keep = 255u - qAlpha(source);
    const auto over = [clear, source, keep](QRgb under) {
        if (clear || keep == 0)
            return source;
        QRgb out = 0;
        for (const int shift : { 0, 8, 16, 24 }) {
            const uint mixed =
                ((source >> shift) & 0xFFu) + (((under >> shift) & 0xFFu) * keep + 127u) / 255u;
            out |= std::min(mixed, 255u) << shift;
        }
        return out;
    };
    bool changed = false;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const uchar *inside = mask.constScanLine(y);
        auto *line = reinterpret_cast<QRgb *>(target.scanLine(y - origin.y())) - origin.x();
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (!inside[x])
                continue;
            const QRgb next = over(line[x]);
            changed = changed || next != line[x];
            line[x] = next;
        }
    }
    return changed;
}

// The tiles of the stroke's grid that changeRegionPixels() changes in raster (premultiplied)
// for mask inside bounds, with their pixels before and after; empty when cancelled.
QVector<ZModifyCanvasRasterCommand::Patch> regionPatches(const QImage &raster, const QImage &mask,
                                                         const QRect &bounds, bool clear,
                                                         QRgb source,
                                                         const std::atomic<bool> *cancelled)
{
    QVector<ZModifyCanvasRasterCommand::Patch> patches;
    const QRect area = bounds & raster.rect();
    if (area.isEmpty() || mask.size() != raster.size())
        return patches;
    const int s = ZRasterStroke::TileSize;
    for (int row = area.top() / s; row <= area.bottom() / s; ++row) {
        if (isPlaneWorkCancelled(cancelled))
            return {};
        for (int column = area.left() / s; column <= area.right() / s; ++column) {
            const QRect tile = QRect(column * s, row * s, s, s) & raster.rect();
            const QRect part = tile & area;
            bool any = false;
            for (int y = part.top(); y <= part.bottom() && !any; ++y) {
                const uchar *inside = mask.constScanLine(y);
                any = std::any_of(inside + part.left(), inside + part.right() + 1,
                                  [](uchar value) { return value != 0; });
            }
            if (!any)
                continue;
            const QImage before = raster.copy(tile);
            QImage after = before.copy();
            if (changeRegionPixels(after, tile.topLeft(), part, mask, clear, source))
                patches.append({ tile, before, after });
        }
    }
    return patches;
}

} // namespace

namespace {

// colourRegion() without its outline.
ZColourRegion regionPixels(const QImage &image, const QPoint &seed, int channel, int tolerance,
                           const std::atomic<bool> *cancelled)
{
    ZColourRegion region;
    if (!image.rect().contains(seed))
        return region;
    const QImage raster = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ZPixelPlane plane(raster.width(), raster.height());
    if (!fillRegion(raster, seed, channel, tolerance, plane, cancelled))
        return region;
    region.mask = maskOfPlane(plane, raster.width(), raster.height(), &region.bounds);
    if (isPlaneWorkCancelled(cancelled))
        return ZColourRegion();
    return region;
}

// Traces region's outline from its mask (kept empty when cancelled).
void traceRegion(ZColourRegion &region, int tracingTol, const std::atomic<bool> *cancelled)
{
    if (region.mask.isNull() || isPlaneWorkCancelled(cancelled))
        return;
    const double alphaMax = std::clamp(tracingTol, 0, 100) / 100.0;
    region.outline = traceMaskFlattened(region.mask, kTurdSize, alphaMax);
}

} // namespace

ZColourRegion colourRegion(const QImage &image, const QPoint &seed, int channel, int tolerance,
                           int tracingTol, const std::atomic<bool> *cancelled)
{
    ZColourRegion region = regionPixels(image, seed, channel, tolerance, cancelled);
    traceRegion(region, tracingTol, cancelled);
    return region;
}

QImage colourRegionMask(const QImage &image, const QPoint &seed, int channel, int tolerance)
{
    if (!image.rect().contains(seed))
        return QImage();
    const QImage raster = image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ZPixelPlane plane(raster.width(), raster.height());
    fillRegion(raster, seed, channel, tolerance, plane, nullptr);
    return maskOfPlane(plane, raster.width(), raster.height(), nullptr);
}

QPainterPath traceColourRegion(const QImage &raster, const QPoint &seed, int channel, int tolerance,
                               int tracingTol)
{
    return colourRegion(raster, seed, channel, tolerance, tracingTol).outline;
}

ZTracingRegion::ZTracingRegion(ZCanvasHost *editor) : ZAbstractBrush(editor) { }

ZTracingRegion::~ZTracingRegion()
{
    cancelComputing();
    setHeapKept(false);
}

void ZTracingRegion::setHeapKept(bool kept)
{
    const ZCanvasHost *owner = kept ? editor() : nullptr;
    const QImage *raster = owner ? owner->raster() : nullptr;
    if (!raster || raster->isNull())
        kept = false;
    if (m_heapStop)
        m_heapStop->store(true);
    m_heapStop.reset();
    if (!kept) {
        if (m_heapKept)
            QtConcurrent::run(regionThread(), [] { keptHeap().give(); });
        m_heapKept = false;
        return;
    }
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_heapStop = stop;
    m_heapKept = true;
    const size_t bytes = heapKeptFor(qint64(raster->width()) * raster->height());
    QtConcurrent::run(regionThread(), [stop, bytes] {
        lowerRegionThreadPriority();
        keptHeap().keep(bytes, stop.get());
    });
}

void ZTracingRegion::setSeed(const QMouseEvent *event)
{
    const QPointF position = rasterPosition(event);
    m_seed = QPoint(int(std::floor(position.x())), int(std::floor(position.y())));
}

void ZTracingRegion::mousePressEvent(QMouseEvent *event, qreal)
{
    ZCanvasHost *owner = editor();
    // The editor's brush preview presses on a canvas of its own: no region comes of it.
    if (!owner || canvas() != qobject_cast<ZCanvas *>(owner->target()))
        return;
    setSeed(event);
    if (event->button() == Qt::LeftButton) {
        m_active = true;
    } else if (event->button() == Qt::RightButton) {
        m_active = false;
    }
    computeRegion();
}

void ZTracingRegion::mouseMoveEvent(QMouseEvent *event, qreal)
{
    ZCanvasHost *owner = editor();
    if (!owner || !m_active || !canvas() || canvas() != qobject_cast<ZCanvas *>(owner->target()))
        return;
    const QPoint before = m_seed;
    setSeed(event);
    // Within the same pixel nothing changes.
    if (m_seed != before)
        computeRegion();
}

void ZTracingRegion::mouseReleaseEvent(QMouseEvent *, qreal)
{
    ZCanvasHost *owner = editor();
    if (!m_active || !owner)
        return;
    m_active = false;
    // The region of the last pixel is the one released: when it is still waiting behind an
    // older computation, that one is called off and the last one started now.
    if (m_wanted) {
        const Request wanted = *m_wanted;
        m_wanted.reset();
        cancelComputing();
        if (!regionServes(wanted))
            startComputing(wanted);
    }
    if (m_running) {
        m_applyPending = true;
        m_applyMode = owner->mode();
        m_applyFill = owner->fillColor();
        if (m_applyMode == ZCanvasHost::MattingShape) {
            // The shape's step and the switch to the selector come before anything else.
            settle();
            return;
        }
        const bool changesPixels =
            m_applyMode == ZCanvasHost::MattingPixel || m_applyMode == ZCanvasHost::MattingFill;
        if (changesPixels && zekraValid() && canvas() &&
            canvas() == qobject_cast<ZCanvas *>(owner->target())) {
            // The step takes its place in the history now; the change follows with the region.
            const QPointer<ZTracingRegion> self(this);
            m_pendingStep = new ZPendingRasterStep(
                owner->rasterHistory().stepText(),
                [self] {
                    if (self)
                        self->settle();
                },
                [self] {
                    if (self)
                        self->m_pendingStep = nullptr;
                });
            history().push(m_pendingStep);
        }
        return;
    }
    applyRegion(owner->mode(), owner->fillColor(), false);
}

void ZTracingRegion::settle()
{
    if (!m_applyPending || !m_running || !m_watcher)
        return;
    m_watcher->waitForFinished();
    onRegionReady();
}

void ZTracingRegion::keyPressEvent(QKeyEvent *event)
{
    ZCanvasHost *owner = editor();
    if (!owner)
        return;
    int step = 0;
    if (event->key() == Qt::Key_Up)
        step = kToleranceStep;
    else if (event->key() == Qt::Key_Down)
        step = -kToleranceStep;
    else
        return;
    const int channel = owner->mattingChanel();
    setToleranceOf(owner, channel, toleranceOf(owner, channel) + step);
    if (m_active)
        computeRegion();
}

void ZTracingRegion::computeRegion()
{
    ZCanvasHost *owner = editor();
    const QImage *raster = owner ? owner->raster() : nullptr;
    if (!m_active || !raster || !raster->rect().contains(m_seed)) {
        if (m_applyPending) {
            // A release still waits for the region under way: only the newer wish goes.
            m_wanted.reset();
        } else {
            cancelComputing();
            dropRegion();
        }
        repaint();
        return;
    }
    Request request;
    request.seed = m_seed;
    request.colour = reinterpret_cast<const QRgb *>(raster->constScanLine(m_seed.y()))[m_seed.x()];
    request.channel = owner->mattingChanel();
    request.tolerance = toleranceOf(owner, request.channel);
    request.tracingTol = owner->tracingTol();
    request.rasterKey = raster->cacheKey();
    request.view = currentView();
    // The outline is drawn in advance for an editor of a sensible size only.
    const QSize viewSize(int(std::ceil(owner->width())), int(std::ceil(owner->height())));
    if (!viewSize.isEmpty() && qint64(viewSize.width()) * viewSize.height() <= 4096 * 4096)
        request.viewSize = viewSize;
    request.markCorners = owner->mode() == ZCanvasHost::MattingShape;
    request.changesPixels =
        owner->mode() == ZCanvasHost::MattingPixel || owner->mode() == ZCanvasHost::MattingFill;
    request.clear = owner->mode() == ZCanvasHost::MattingPixel;
    request.source = request.clear ? 0u : qPremultiply(owner->fillColor().rgba());
    if (m_running) {
        // One computation at a time: the newest request waits for the one under way.
        m_wanted = request;
        return;
    }
    if (regionServes(request)) {
        m_regionRequest.seed = request.seed;
        return;
    }
    startComputing(request);
}

bool ZTracingRegion::regionServes(const Request &request) const
{
    // The region joined to a pixel of the seed's colour that lies inside it is the same
    // region: the pixels that may join depend only on that colour.
    const Request &held = m_regionRequest;
    return m_haveRegion && held.colour == request.colour && held.channel == request.channel &&
        held.tolerance == request.tolerance && held.tracingTol == request.tracingTol &&
        held.rasterKey == request.rasterKey && m_mask.rect().contains(request.seed) &&
        m_mask.constScanLine(request.seed.y())[request.seed.x()] != 0;
}

void ZTracingRegion::startComputing(const Request &request)
{
    ZCanvasHost *owner = editor();
    const QImage *raster = owner ? owner->raster() : nullptr;
    if (!raster)
        return;
    // The heap written in advance stops where it is: the region goes first.
    if (m_heapStop)
        m_heapStop->store(true);
    // A shared copy: should the raster change meanwhile, it detaches from the worker's. Not
    // const, so that the worker can move it out of its capture and let go of it.
    QImage image = *raster;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_running = true;
    m_runningRequest = request;
    m_runningCanvas = canvas();
    ++m_computeCount;
    m_watcher = std::make_unique<QFutureWatcher<Computed>>();
    connect(m_watcher.get(), &QFutureWatcherBase::finished, this, &ZTracingRegion::onRegionReady);
    m_watcher->setFuture(QtConcurrent::run(regionThread(), [image, request, cancelled]() mutable {
        // Held only while the worker reads it: the release writes into the raster, which must
        // not share its pixels then, or the write would copy them all.
        lowerRegionThreadPriority();
        QElapsedTimer clock;
        clock.start();
        const qint64 faultsBefore = threadPageFaults();
        QImage raster = std::move(image);
        Computed computed;
        computed.region =
            regionPixels(raster, request.seed, request.channel, request.tolerance, cancelled.get());
        if (request.changesPixels && !computed.region.mask.isNull() &&
            raster.format() == QImage::Format_ARGB32_Premultiplied) {
            computed.patches = regionPatches(raster, computed.region.mask, computed.region.bounds,
                                             request.clear, request.source, cancelled.get());
        }
        // The trace needs only the mask: a release while it runs finds the raster unshared.
        raster = QImage();
        traceRegion(computed.region, request.tracingTol, cancelled.get());
        if (isPlaneWorkCancelled(cancelled.get()))
            return Computed();
        // Stroking a large outline takes long: drawn here, the overlay only copies it.
        if (!computed.region.outline.isEmpty() && !request.viewSize.isEmpty() &&
            !isPlaneWorkCancelled(cancelled.get())) {
            // Zero-filled: transparent.
            computed.drawn = largeImage(request.viewSize, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&computed.drawn);
            drawOutline(&painter, computed.region.outline, request.view, request.markCorners);
            // Only what the outline covers is copied at each paint.
            computed.drawnBox =
                outlineBox(computed.region.outline, request.view) & computed.drawn.rect();
        }
        computed.figures.seed = request.seed;
        computed.figures.milliseconds = clock.nsecsElapsed() / 1e6;
        computed.figures.pageFaults = threadPageFaults() - faultsBefore;
        computed.figures.outlineElements = computed.region.outline.elementCount();
        return computed;
    }));
}

void ZTracingRegion::cancelComputing()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    // The worker keeps its own copy of the raster and ends by itself; its result goes nowhere.
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher.reset();
    }
    m_running = false;
    m_wanted.reset();
}

void ZTracingRegion::onRegionReady()
{
    if (!m_watcher || !m_running)
        return;
    const QFuture<Computed> future = m_watcher->future();
    m_running = false;
    m_cancelled.reset();
    const ZCanvasHost *owner = editor();
    const QImage *raster = owner ? owner->raster() : nullptr;
    // A region of a canvas that is no longer edited, or of a raster of another size, is
    // dropped.
    const Computed computed = future.resultCount() > 0 ? future.result() : Computed();
    const ZColourRegion &result = computed.region;
    if (!result.mask.isNull() && raster && canvas() == m_runningCanvas &&
        raster->size() == result.mask.size()) {
        m_region = result.outline;
        m_mask = result.mask;
        m_maskBounds = result.bounds;
        m_drawn = computed.drawn;
        m_drawnBox = computed.drawnBox;
        m_patches = computed.patches;
        m_regionRequest = m_runningRequest;
        m_haveRegion = true;
        m_lastFigures = computed.figures;
    } else {
        dropRegion();
    }
    if (m_applyPending) {
        m_applyPending = false;
        applyRegion(m_applyMode, m_applyFill, true);
    }
    if (m_wanted) {
        const Request wanted = *m_wanted;
        m_wanted.reset();
        if (regionServes(wanted))
            m_regionRequest.seed = wanted.seed;
        else
            startComputing(wanted);
    }
    repaint();
}

void ZTracingRegion::applyRegion(int mode, const QColor &fill, bool deferred)
{
    switch (mode) {
    case ZCanvasHost::MattingPixel:
        paintRegion(true, QColor(Qt::transparent));
        break;
    case ZCanvasHost::MattingFill:
        paintRegion(false, fill);
        break;
    case ZCanvasHost::MattingShape:
        addShapeSymbol();
        break;
    default:
        break;
    }
    dropRegion();
    if (deferred) {
        ZCanvasHost *owner = editor();
        if (owner)
            owner->rasterHistory().flushDirty();
        if (ZPendingRasterStep *step = m_pendingStep) {
            // The step pushed at the release takes the change; it is pushed already.
            m_pendingStep = nullptr;
            step->setChange(owner ? owner->rasterHistory().takeStroke() : nullptr);
        } else if (owner) {
            owner->rasterHistory().closeStroke();
        }
    }
    repaint();
}

void ZTracingRegion::dropRegion()
{
    m_region = QPainterPath();
    m_mask = QImage();
    m_maskBounds = QRect();
    m_drawn = QImage();
    m_drawnBox = QRect();
    m_patches.clear();
    m_haveRegion = false;
}

void ZTracingRegion::paintRegion(bool clear, const QColor &colour)
{
    ZCanvasHost *owner = editor();
    QImage *raster = owner ? owner->raster() : nullptr;
    if (!raster || !m_haveRegion || m_mask.size() != raster->size() ||
        raster->format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const QRect bounds = m_maskBounds & raster->rect();
    if (bounds.isEmpty())
        return;
    // Exactly the region's pixels change: its smooth outline is what is shown, but a pixel the
    // outline would cut off or take in beside the region keeps its colour, so no halo of
    // untouched or overpainted pixels follows the outline.
    const QRgb source = clear ? 0u : qPremultiply(colour.rgba());
    const Request &held = m_regionRequest;
    if (held.changesPixels && held.clear == clear && held.source == source &&
        held.rasterKey == raster->cacheKey()) {
        // Worked out on the worker for this very raster and change.
        owner->rasterHistory().applyPatches(m_patches);
        return;
    }
    aboutToPaint(bounds, *raster);
    changeRegionPixels(*raster, QPoint(0, 0), bounds, m_mask, clear, source);
    growDirty(bounds);
}

void ZTracingRegion::addShapeSymbol()
{
    ZCanvasHost *owner = editor();
    ZCanvas *c = canvas();
    const QImage *raster = owner ? owner->raster() : nullptr;
    if (!c || !raster || m_region.isEmpty() || !m_haveRegion || !zekraValid())
        return;
    ZPage *page = designer().designPage();
    if (!page)
        return;
    // The colour of the pressed pixel as the region was computed from it.
    const QColor fill = QColor::fromRgba(qUnpremultiply(m_regionRequest.colour));
    const QPointF corner = c->bbxOnSelf().topLeft();
    const QPainterPath outline = mappedPath(
        m_region, [c, page, corner](const QPointF &p) { return c->mapToItem(page, p + corner); });

    ZSymbol *symbol = makePathShapeSymbol(outline, fill);
    if (!symbol)
        return;
    history().addSymbol(page, symbol);
    selector().setIsUsing(true);
    designer().select(symbol, true);
}

void ZTracingRegion::repaint()
{
    ZCanvasHost *owner = editor();
    if (!owner)
        return;
    // Only where the outline was painted last and where it goes now: the rest of the overlay
    // and its texture stay as they are.
    const QRect now = m_region.isEmpty() ? QRect() : outlineBox(m_region, currentView());
    // Clipped to the overlay: the painted item takes a rect wholly outside it for the whole.
    const QRect overlay(0, 0, int(std::ceil(owner->width())), int(std::ceil(owner->height())));
    const QRect dirty = (now | m_shownBox) & overlay;
    if (!dirty.isEmpty())
        owner->update(dirty);
}

QRect ZTracingRegion::outlineBox(const QPainterPath &outline, const QTransform &view)
{
    // Room for the pen and the corner squares.
    const int room = int(std::ceil(kVertexSide)) + 2;
    return view.mapRect(outline.controlPointRect())
        .toAlignedRect()
        .adjusted(-room, -room, room, room);
}

QTransform ZTracingRegion::currentView() const
{
    ZCanvasHost *owner = editor();
    ZCanvas *c = canvas();
    if (!owner || !c)
        return QTransform();
    // Raster pixels into the editor: one affine map, taken from three points.
    const QPointF corner = c->bbxOnSelf().topLeft();
    const QPointF origin = owner->mapFromCanvas(corner);
    const QPointF xAxis = owner->mapFromCanvas(corner + QPointF(1, 0)) - origin;
    const QPointF yAxis = owner->mapFromCanvas(corner + QPointF(0, 1)) - origin;
    return QTransform(xAxis.x(), xAxis.y(), yAxis.x(), yAxis.y(), origin.x(), origin.y());
}

void ZTracingRegion::drawOutline(QPainter *painter, const QPainterPath &outline,
                                 const QTransform &view, bool markCorners)
{
    painter->save();
    painter->setBrush(Qt::NoBrush);
    if (markCorners) {
        QPen black(Qt::black, 0);
        black.setCosmetic(true);
        painter->setTransform(view, true);
        painter->setPen(black);
        painter->drawPath(outline);
        painter->setTransform(view.inverted(), true);
        // A square on every point of the outline but the first control point of each curve.
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPainterPath::Element element = outline.elementAt(i);
            if (element.isCurveTo())
                continue;
            const QPointF at = view.map(QPointF(element.x, element.y));
            painter->fillRect(QRectF(at.x() - kVertexSide / 2, at.y() - kVertexSide / 2,
                                     kVertexSide, kVertexSide),
                              Qt::black);
        }
        painter->restore();
        return;
    }
    QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    white.setCosmetic(true);
    QPen ants(Qt::black, 0);
    ants.setCosmetic(true);
    ants.setDashPattern({ 6, 6 });
    painter->setTransform(view, true);
    painter->setPen(white);
    painter->drawPath(outline);
    painter->setPen(ants);
    painter->drawPath(outline);
    painter->restore();
}

void ZTracingRegion::paint(QPainter *painter)
{
    ZCanvasHost *owner = editor();
    if (!owner || !canvas() || m_region.isEmpty()) {
        m_shownBox = QRect();
        return;
    }
    const QTransform view = currentView();
    const bool markCorners = owner->mode() == ZCanvasHost::MattingShape;
    // The outline drawn in advance serves while the view and the mode are the ones it was
    // drawn for.
    if (!m_drawn.isNull() && markCorners == m_regionRequest.markCorners &&
        view == m_regionRequest.view) {
        m_shownBox = m_drawnBox;
        if (!m_drawnBox.isEmpty())
            painter->drawImage(m_drawnBox.topLeft(), m_drawn, m_drawnBox);
        return;
    }
    m_shownBox = outlineBox(m_region, view);
    drawOutline(painter, m_region, view, markCorners);
}

#include "moc_ZTracingRegion.cpp"
