// The tracing of bitmaps into outlines, with potrace.
#include "canvas/VisionModule/ZVisionModule.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QVector>

#include <potracelib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

ZVisionHost s_host;

// The bitmap's words, in memory of the core's large buffers.
class Words
{
public:
    explicit Words(size_t size) : m_size(size), m_data(s_host.allocate(size)) { }
    ~Words() { s_host.release(m_data, m_size); }
    Words(const Words &) = delete;
    Words &operator=(const Words &) = delete;
    void *data() const { return m_data; }

private:
    size_t m_size;
    void *m_data;
};

constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);

struct ParamDeleter
{
    void operator()(potrace_param_t *param) const { potrace_param_free(param); }
};
struct StateDeleter
{
    void operator()(potrace_state_t *state) const { potrace_state_free(state); }
};

QPointF toPoint(const potrace_dpoint_t &point)
{
    return QPointF(point.x, point.y);
}

// potrace's paths as one painter path: each path starts at the end of its last segment;
// a path is closed before a positive (outer) path and at the end, while a hole that follows
// its outer path starts with its own move.
QPainterPath pathFromPotrace(const potrace_path_t *first)
{
    QPainterPath path;
    for (const potrace_path_t *traced = first; traced; traced = traced->next) {
        const potrace_curve_t &curve = traced->curve;
        if (curve.n <= 0)
            continue;
        path.moveTo(toPoint(curve.c[curve.n - 1][2]));
        for (int i = 0; i < curve.n; ++i) {
            if (curve.tag[i] == POTRACE_CURVETO) {
                path.cubicTo(toPoint(curve.c[i][0]), toPoint(curve.c[i][1]),
                             toPoint(curve.c[i][2]));
            } else {
                path.lineTo(toPoint(curve.c[i][1]));
                path.lineTo(toPoint(curve.c[i][2]));
            }
        }
        if (!traced->next || traced->next->sign == '+')
            path.closeSubpath();
    }
    return path;
}

using TracedState = std::unique_ptr<potrace_state_t, StateDeleter>;

// potrace's tracing of a width x height bitmap whose row y has a pixel set where the byte
// row(y) gives is not 0; alphaMax replaces potrace's default corner threshold when set. Null
// when potrace fails.
TracedState traceBitmap(int width, int height, int turdSize, std::optional<double> alphaMax,
                        const std::function<const uchar *(int y)> &row)
{
    const int wordsPerLine = (width + kWordBits - 1) / kWordBits;
    Words wordBytes(size_t(wordsPerLine) * size_t(height) * sizeof(potrace_word));
    auto *words = static_cast<potrace_word *>(wordBytes.data());
    if (!words)
        return nullptr;
    for (int y = 0; y < height; ++y) {
        const uchar *bytes = row(y);
        potrace_word *line = words + size_t(y) * size_t(wordsPerLine);
        for (int x = 0; x < width; ++x) {
            if (bytes[x])
                line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
        }
    }
    potrace_bitmap_t bitmap;
    bitmap.w = width;
    bitmap.h = height;
    bitmap.dy = wordsPerLine;
    bitmap.map = words;

    std::unique_ptr<potrace_param_t, ParamDeleter> param(potrace_param_default());
    if (!param)
        return nullptr;
    param->turdsize = turdSize;
    if (alphaMax)
        param->alphamax = *alphaMax;
    TracedState state(potrace_trace(param.get(), &bitmap));
    if (!state || state->status != POTRACE_STATUS_OK)
        return nullptr;
    return state;
}

// The tracing of traceBitRows.
QPainterPath traceRows(int width, int height, int turdSize, std::optional<double> alphaMax,
                       const std::function<void(int y, uchar *bits)> &rowBits)
{
    if (width <= 0 || height <= 0)
        return QPainterPath();
    std::vector<uchar> bytes(size_t(width), 0);
    const TracedState state =
        traceBitmap(width, height, turdSize, alphaMax, [&bytes, &rowBits](int y) {
            std::fill(bytes.begin(), bytes.end(), uchar(0));
            rowBits(y, bytes.data());
            return bytes.data();
        });
    return state ? pathFromPotrace(state->plist).simplified() : QPainterPath();
}

// Flattens the cubic from a through b and c to d into lines appended to path, as the path
// simplification does: points at even steps of the curve parameter, their count growing with
// the size of the control points' bounds (at least 2 lines, at most 63).
void appendFlattenedCubic(QPainterPath &path, const QPointF &a, const QPointF &b, const QPointF &c,
                          const QPointF &d)
{
    const double left = std::min({ a.x(), b.x(), c.x(), d.x() });
    const double right = std::max({ a.x(), b.x(), c.x(), d.x() });
    const double top = std::min({ a.y(), b.y(), c.y(), d.y() });
    const double bottom = std::max({ a.y(), b.y(), c.y(), d.y() });
    const int points = std::max(
        3, int(std::min(64.0f, float(std::max(right - left, bottom - top) * (2 * 3.14 / 6)))));
    const double step = 1.0 / (points - 1);
    for (int i = 1; i < points - 1; ++i) {
        const double t = i * step;
        const double u = 1 - t;
        const double wa = u * u * u;
        const double wb = 3 * u * u * t;
        const double wc = 3 * u * t * t;
        const double wd = t * t * t;
        path.lineTo(QPointF(wa * a.x() + wb * b.x() + wc * c.x() + wd * d.x(),
                            wa * a.y() + wb * b.y() + wc * c.y() + wd * d.y()));
    }
    path.lineTo(d);
}

} // namespace

namespace zvision {

void setHost(const ZVisionHost &host)
{
    s_host = host;
}

QPainterPath traceMaskFlattened(const QImage &mask, int turdSize, double alphaMax)
{
    if (mask.width() <= 0 || mask.height() <= 0 ||
        (mask.format() != QImage::Format_Grayscale8 && mask.format() != QImage::Format_Alpha8))
        return QPainterPath();
    const TracedState state = traceBitmap(mask.width(), mask.height(), std::max(0, turdSize),
                                          std::isfinite(alphaMax) ? std::max(0.0, alphaMax) : 0.0,
                                          [&mask](int y) { return mask.constScanLine(y); });
    if (!state)
        return QPainterPath();

    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    int elements = 0;
    for (const potrace_path_t *traced = state->plist; traced; traced = traced->next)
        elements += 2 + 8 * std::max(0, traced->curve.n);
    path.reserve(elements);
    for (const potrace_path_t *traced = state->plist; traced; traced = traced->next) {
        const potrace_curve_t &curve = traced->curve;
        if (curve.n <= 0)
            continue;
        QPointF at = toPoint(curve.c[curve.n - 1][2]);
        path.moveTo(at);
        for (int i = 0; i < curve.n; ++i) {
            if (curve.tag[i] == POTRACE_CURVETO) {
                appendFlattenedCubic(path, at, toPoint(curve.c[i][0]), toPoint(curve.c[i][1]),
                                     toPoint(curve.c[i][2]));
            } else {
                path.lineTo(toPoint(curve.c[i][1]));
                path.lineTo(toPoint(curve.c[i][2]));
            }
            at = toPoint(curve.c[i][2]);
        }
        path.closeSubpath();
    }
    return path;
}

QPainterPath traceBitRows(int width, int height, int turdSize, std::optional<double> alphaMax,
                          const std::function<void(int y, uchar *bits)> &rowBits)
{
    return traceRows(width, height, turdSize, alphaMax, rowBits);
}

QPainterPath traceImageToPath(const QImage &image, int threshold)
{
    if (image.width() <= 0 || image.height() <= 0)
        return QPainterPath();
    const QImage pixels =
        image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = pixels.width();
    // No speckle is dropped: a single pixel is an outline of its own.
    return traceRows(width, pixels.height(), 0, std::nullopt, [&](int y, uchar *bits) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < width; ++x)
            bits[x] = qAlpha(line[x]) > threshold ? 1 : 0;
    });
}

} // namespace zvision
