#include "canvas/ZDrawMagic.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasHost.h"
#include "canvas/ZLargeBytes.h"
#include "canvas/ZPixelPlane.h"
#include "canvas/ZPixelSelection.h"

#include <QMouseEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// The sides of the pixels, as directed edges between the corners of the pixel grid; the
// opaque pixel lies on the right of its edge (y points down), so outer contours run clockwise
// on screen and hole contours anticlockwise.
enum Direction : uchar { East = 1, South = 2, West = 4, North = 8 };

Direction turnRight(Direction d)
{
    return d == North ? East : Direction(d << 1);
}

Direction turnLeft(Direction d)
{
    return d == East ? North : Direction(d >> 1);
}

// True when each of the four bytes of a and b differ by at most limit.
bool withinLimit(QRgb a, QRgb b, int limit)
{
    for (const int shift : { 0, 8, 16, 24 }) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > limit || -d > limit)
            return false;
    }
    return true;
}

// out[x] becomes 1 where the four bytes of line[x] each differ from seed's by at most limit
// (0..255), 0 elsewhere.
void markWithinLimit(const QRgb *line, int width, QRgb seed, int limit, uchar *out)
{
    int x = 0;
#ifdef __SSE2__
    const __m128i seeds = _mm_set1_epi32(int(seed));
    const __m128i limits = _mm_set1_epi8(char(limit));
    const __m128i zero = _mm_setzero_si128();
    const __m128i allSet = _mm_set1_epi32(-1);
    const __m128i one = _mm_set1_epi8(1);
    for (; x + 16 <= width; x += 16) {
        __m128i pixels[4];
        for (int k = 0; k < 4; ++k) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i *>(line + x + 4 * k));
            // |p - seed| per byte, then 0xFF per byte within the limit, then per pixel.
            const __m128i d = _mm_or_si128(_mm_subs_epu8(p, seeds), _mm_subs_epu8(seeds, p));
            const __m128i within = _mm_cmpeq_epi8(_mm_subs_epu8(d, limits), zero);
            pixels[k] = _mm_cmpeq_epi32(within, allSet);
        }
        const __m128i packed = _mm_packs_epi16(_mm_packs_epi32(pixels[0], pixels[1]),
                                               _mm_packs_epi32(pixels[2], pixels[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + x), _mm_and_si128(packed, one));
    }
#endif
    for (; x < width; ++x)
        out[x] = withinLimit(line[x], seed, limit) ? 1 : 0;
}

// The value of a pixel of the wand's plane once the fill has taken it.
constexpr uchar kTaken = 2;

// The wand's fill on a premultiplied raster: every pixel of plane is first 1 when its colour
// is within tolerance of the seed's (0 otherwise), then the pixels joined to the seed over the
// four neighbours become kTaken. False when cancelled.
bool wandFill(const QImage &raster, const QPoint &seed, int tolerance, ZPixelPlane &plane,
              const std::atomic<bool> *cancelled)
{
    // "Less than tolerance" in whole steps; a tolerance of 0 accepts nothing, not even the
    // seed.
    if (tolerance <= 0)
        return true;
    const int limit = std::min(tolerance - 1, 255);
    const int width = raster.width();
    const int height = raster.height();
    const QRgb seedColour =
        reinterpret_cast<const QRgb *>(raster.constScanLine(seed.y()))[seed.x()];
    for (int y = 0; y < height; ++y) {
        if ((y & 255) == 0 && isPlaneWorkCancelled(cancelled))
            return false;
        markWithinLimit(reinterpret_cast<const QRgb *>(raster.constScanLine(y)), width, seedColour,
                        limit, plane.row(y));
    }

    return fillPlaneSpans(plane, seed, 1, kTaken, false, cancelled);
}

QImage premultiplied(const QImage &raster)
{
    return raster.format() == QImage::Format_ARGB32_Premultiplied
        ? raster
        : raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The contours of the pixels of plane for which inside(byte) holds, along the pixel borders,
// with a corner only where a contour turns; where two pixels meet only at a corner the contour
// turns right, round its own pixel. Each contour goes to sink as begin(start), corner(point)
// for each further corner and end(hole). False when cancelled.
template <typename Inside, typename Sink>
bool traceContours(const ZPixelPlane &plane, Inside inside, Sink &sink,
                   const std::atomic<bool> *cancelled)
{
    const int width = plane.width();
    const int height = plane.height();
    // The edges leaving each grid corner, one byte of Direction bits per corner, and the
    // corners to come, for a sink to make room at once. Both follow from the four pixels round
    // the corner (a b over c d): East leaves it along the top of d when b is outside, South
    // along the right of c when d is outside, West along the bottom of a when c is outside,
    // North along the left of b when a is outside; one contour turns there when one or three
    // of the four are inside, two when two diagonal ones are.
    static const auto patterns = [] {
        std::array<uchar, 16> bits {};
        std::array<uchar, 16> turnCounts {};
        for (int pattern = 0; pattern < 16; ++pattern) {
            const bool a = pattern & 1;
            const bool b = pattern & 2;
            const bool c = pattern & 4;
            const bool d = pattern & 8;
            bits[size_t(pattern)] = uchar((d && !b ? East : 0) | (c && !d ? South : 0) |
                                          (a && !c ? West : 0) | (b && !a ? North : 0));
            const int count = int(a) + int(b) + int(c) + int(d);
            turnCounts[size_t(pattern)] = uchar((count & 1) ? 1 : (count == 2 && a == d) ? 2 : 0);
        }
        return std::make_pair(bits, turnCounts);
    }();
    const ptrdiff_t stride = ptrdiff_t(width) + 1;
    ZLargeBytes edges(size_t(stride) * (size_t(height) + 1));
    uchar *const edgeBytes = edges.data();
    size_t turns = 0;
    for (int y = 0; y <= height; ++y) {
        if ((y & 255) == 0 && isPlaneWorkCancelled(cancelled))
            return false;
        const uchar *above = plane.row(y - 1);
        const uchar *below = plane.row(y);
        uchar *out = edges.data() + ptrdiff_t(y) * stride;
        unsigned previous = (inside(above[-1]) ? 1u : 0u) | (inside(below[-1]) ? 4u : 0u);
        for (int x = 0; x <= width; ++x) {
            const unsigned right = (inside(above[x]) ? 2u : 0u) | (inside(below[x]) ? 8u : 0u);
            const unsigned pattern = previous | right;
            out[x] = patterns.first[pattern];
            turns += patterns.second[pattern];
            previous = right >> 1;
        }
    }
    sink.reserve(turns);
    const auto offset = [stride](Direction d) -> ptrdiff_t {
        switch (d) {
        case East:
            return 1;
        case South:
            return stride;
        case West:
            return -1;
        default:
            return -stride;
        }
    };
    const auto stepX = [](Direction d) { return d == East ? 1 : d == West ? -1 : 0; };
    const auto stepY = [](Direction d) { return d == South ? 1 : d == North ? -1 : 0; };
    for (int y = 0; y <= height; ++y) {
        if ((y & 255) == 0 && isPlaneWorkCancelled(cancelled))
            return false;
        uchar *row = edges.data() + ptrdiff_t(y) * stride;
        for (int x = 0; x <= width; ++x) {
            while (row[x]) {
                const ptrdiff_t startIndex = ptrdiff_t(y) * stride + x;
                uchar &startBits = row[x];
                const Direction first = (startBits & East) ? East
                    : (startBits & South)                  ? South
                    : (startBits & West)                   ? West
                                                           : North;
                startBits &= uchar(~first);
                sink.begin(QPoint(x, y));
                qint64 twiceArea = 0;
                int cx = x;
                int cy = y;
                ptrdiff_t index = startIndex;
                Direction heading = first;
                for (;;) {
                    const int nx = cx + stepX(heading);
                    const int ny = cy + stepY(heading);
                    twiceArea += qint64(cx) * ny - qint64(nx) * cy;
                    cx = nx;
                    cy = ny;
                    index += offset(heading);
                    Direction turn = heading;
                    bool closed = false;
                    for (const Direction candidate :
                         { turnRight(heading), heading, turnLeft(heading) }) {
                        if (index == startIndex && candidate == first) {
                            closed = true;
                            break;
                        }
                        if (edgeBytes[index] & candidate) {
                            turn = candidate;
                            break;
                        }
                    }
                    if (closed)
                        break;
                    edgeBytes[index] &= uchar(~turn);
                    if (turn != heading)
                        sink.corner(QPoint(cx, cy));
                    heading = turn;
                }
                sink.end(twiceArea < 0);
            }
        }
    }
    return true;
}

struct PolygonSink
{
    QList<ZMaskPolygon> polygons;
    QPolygonF current;
    void begin(const QPoint &start)
    {
        // A new polygon each time: clearing one that the list shares would copy it.
        current = QPolygonF();
        current.append(QPointF(start));
    }
    void corner(const QPoint &point) { current.append(QPointF(point)); }
    void end(bool hole) { polygons.append({ current, hole }); }
    void reserve(size_t) { }
};

// Straight into one odd-even path, as maskOutline() describes, each corner moved by origin
// (a large outline is not translated by another pass over its points).
struct PathSink
{
    QPainterPath path;
    QPointF origin;
    explicit PathSink(const QPointF &at = QPointF()) : origin(at)
    {
        path.setFillRule(Qt::OddEvenFill);
    }
    // A contour has a corner at its start and at least four in all, and its closing adds one
    // element; a path of millions of elements is not grown and copied piecewise.
    void reserve(size_t corners)
    {
        path.reserve(int(std::min<size_t>(corners + corners / 4 + 1, size_t(INT_MAX / 2))));
    }
    void begin(const QPoint &start) { path.moveTo(origin + QPointF(start)); }
    void corner(const QPoint &point) { path.lineTo(origin + QPointF(point)); }
    void end(bool) { path.closeSubpath(); }
};

// The opaque pixels of a mask picture as 1 in a padded plane: non-zero alpha, or for a grey or
// alpha picture a non-zero byte; a picture without alpha is opaque throughout.
ZPixelPlane planeOfMask(const QImage &image)
{
    ZPixelPlane plane(image.width(), image.height());
    const int width = image.width();
    if (image.format() == QImage::Format_Grayscale8 || image.format() == QImage::Format_Alpha8) {
        for (int y = 0; y < image.height(); ++y) {
            const uchar *line = image.constScanLine(y);
            uchar *out = plane.row(y);
            for (int x = 0; x < width; ++x)
                out[x] = line[x] ? 1 : 0;
        }
        return plane;
    }
    const QImage mask = image.format() == QImage::Format_ARGB32 ||
            image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < mask.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        uchar *out = plane.row(y);
        for (int x = 0; x < width; ++x)
            out[x] = qAlpha(line[x]) ? 1 : 0;
    }
    return plane;
}

} // namespace

QImage magicWandMask(const QImage &raster, const QPoint &seed, int tolerance)
{
    // Zero-filled, so transparent throughout.
    QImage mask = largeImage(raster.size(), QImage::Format_ARGB32);
    if (raster.isNull() || !raster.rect().contains(seed))
        return mask;
    ZPixelPlane plane(raster.width(), raster.height());
    wandFill(premultiplied(raster), seed, tolerance, plane, nullptr);
    for (int y = 0; y < raster.height(); ++y) {
        const uchar *line = plane.row(y);
        auto *out = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < raster.width(); ++x)
            out[x] = line[x] == kTaken ? 0xFFFFFFFFu : 0u;
    }
    return mask;
}

ZPixelSelection magicWandSelection(const QImage &raster, const QPoint &seed, int tolerance,
                                   const std::atomic<bool> *cancelled)
{
    if (raster.isNull() || !raster.rect().contains(seed))
        return ZPixelSelection();
    ZPixelPlane plane(raster.width(), raster.height());
    if (!wandFill(premultiplied(raster), seed, tolerance, plane, cancelled))
        return ZPixelSelection();
    // The box of the taken pixels, then their bytes inside it.
    int top = -1;
    int bottom = -1;
    int left = raster.width();
    int right = -1;
    for (int y = 0; y < raster.height(); ++y) {
        if ((y & 255) == 0 && isPlaneWorkCancelled(cancelled))
            return ZPixelSelection();
        const uchar *line = plane.row(y);
        const uchar *first = std::find(line, line + raster.width(), kTaken);
        if (first == line + raster.width())
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, int(first - line));
        for (int x = raster.width() - 1; x > right; --x) {
            if (line[x] == kTaken) {
                right = x;
                break;
            }
        }
    }
    if (top < 0)
        return ZPixelSelection();
    const QRect box(QPoint(left, top), QPoint(right, bottom));
    // The box's bytes are packed row by row into the front of the plane's own memory: each
    // row lands at or before where it is read, and rows go in order, so no byte is
    // overwritten before it has been read; a fresh buffer of the raster's size would cost as
    // much again in first writes.
    const size_t stride = plane.stride();
    const size_t boxWidth = size_t(box.width());
    ZLargeBytes bytes = plane.takeBytes();
    uchar *memory = bytes.data();
    for (int y = top; y <= bottom; ++y) {
        const uchar *line = memory + size_t(y + 1) * stride + 1 + size_t(left);
        quint8 *out = memory + size_t(y - top) * boxWidth;
        for (size_t x = 0; x < boxWidth; ++x)
            out[x] = line[x] == kTaken ? 1 : 0;
    }
    bytes.truncate(boxWidth * size_t(box.height()));
    return ZPixelSelection(box, std::move(bytes));
}

QPainterPath pixelSelectionOutline(const ZPixelSelection &selection, const QPointF &origin)
{
    if (selection.isEmpty())
        return QPainterPath();
    const QRect box = selection.box();
    ZPixelPlane plane(box.width(), box.height());
    for (int y = 0; y < box.height(); ++y)
        std::copy_n(selection.row(box.top() + y), box.width(), plane.row(y));
    PathSink sink(origin + QPointF(box.topLeft()));
    traceContours(
        plane, [](uchar v) { return v != 0; }, sink, nullptr);
    return sink.path;
}

QPainterPath magicWandOutline(const QImage &raster, const QPoint &seed, int tolerance,
                              const std::atomic<bool> *cancelled, const QPointF &origin)
{
    if (raster.isNull() || !raster.rect().contains(seed))
        return QPainterPath();
    ZPixelPlane plane(raster.width(), raster.height());
    if (!wandFill(premultiplied(raster), seed, tolerance, plane, cancelled))
        return QPainterPath();
    PathSink sink(origin);
    if (!traceContours(
            plane, [](uchar v) { return v == kTaken; }, sink, cancelled))
        return QPainterPath();
    return sink.path;
}

QList<ZMaskPolygon> maskOutlinePolygons(const QImage &image)
{
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    PolygonSink sink;
    traceContours(
        planeOfMask(image), [](uchar v) { return v != 0; }, sink, nullptr);
    return sink.polygons;
}

QPainterPath maskOutline(const QImage &mask)
{
    PathSink sink;
    if (mask.width() <= 0 || mask.height() <= 0)
        return sink.path;
    traceContours(
        planeOfMask(mask), [](uchar v) { return v != 0; }, sink, nullptr);
    return sink.path;
}

ZDrawMagic::ZDrawMagic(ZCanvasHost *editor) : ZAbstractDrawTool(editor) { }

ZDrawMagic::~ZDrawMagic()
{
    dropPending();
}

void ZDrawMagic::dropPending()
{
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    // The worker keeps its own copies and ends by itself; its result goes nowhere.
    m_watcher.reset();
    m_busy = false;
}

QPainterPath ZDrawMagic::wandPath() const
{
    if (!m_outlineTraced) {
        // Traced once per selection; a large one takes a while.
        m_outline = m_selection ? pixelSelectionOutline(*m_selection, m_origin) : QPainterPath();
        m_outlineTraced = true;
    }
    return m_outline;
}

QPainterPath ZDrawMagic::path() const
{
    return m_result ? wandPath() : QPainterPath();
}

void ZDrawMagic::mousePressEvent(QMouseEvent *event)
{
    dropPending();
    m_selection.reset();
    m_outline = QPainterPath();
    m_outlineTraced = false;
    m_result = false;
    m_released = false;
    ZCanvasHost *e = editor();
    ZCanvas *canvas = e ? e->canvas() : nullptr;
    const QImage *raster = e ? e->raster() : nullptr;
    if (!canvas || !raster || raster->isNull())
        return;
    const QPointF local = e->mapToCanvasLocal(QPointF(event->pos()));
    const QPoint seed(int(std::floor(local.x())), int(std::floor(local.y())));
    m_tolerance = MagicWandTolerance;
    const bool inside = raster->rect().contains(seed);
    m_seedColor = inside ? QColor::fromRgba(qUnpremultiply(raster->pixel(seed))) : QColor();
    if (!inside)
        return;
    // A shared copy: a brush that paints meanwhile detaches the canvas's raster from it, so
    // the worker reads the pixels as they were at the press.
    const QImage image = *raster;
    m_origin = canvas->bbxOnSelf().topLeft();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    m_busy = true;
    m_watcher = std::make_unique<QFutureWatcher<std::shared_ptr<const ZPixelSelection>>>();
    QObject::connect(m_watcher.get(), &QFutureWatcherBase::finished, m_watcher.get(),
                     [this] { onSelectionReady(); });
    m_watcher->setFuture(QtConcurrent::run([image, seed, tolerance = m_tolerance,
                                            cancelled]() -> std::shared_ptr<const ZPixelSelection> {
        auto selection = std::make_shared<const ZPixelSelection>(
            magicWandSelection(image, seed, tolerance, cancelled.get()));
        return selection->isEmpty() ? nullptr : selection;
    }));
}

void ZDrawMagic::onSelectionReady()
{
    if (!m_watcher || !m_busy)
        return;
    const QFuture<std::shared_ptr<const ZPixelSelection>> future = m_watcher->future();
    m_busy = false;
    m_selection = future.resultCount() > 0 ? future.result() : nullptr;
    m_outline = QPainterPath();
    m_outlineTraced = false;
    if (!m_released)
        return;
    m_result = true;
    if (m_resultHandler)
        m_resultHandler();
    if (ZCanvasHost *e = editor())
        e->update();
}

void ZDrawMagic::mouseReleaseEvent(QMouseEvent *)
{
    m_released = true;
    // A selection still under way becomes the result when it arrives.
    if (m_busy)
        return;
    m_result = true;
    if (ZCanvasHost *e = editor())
        e->update();
}

void ZDrawMagic::abandon()
{
    dropPending();
}
