#include "canvas/ZImageTracing.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSaveFile>
#include <QVector>

#include <potracelib.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kWordBits = int(sizeof(potrace_word) * CHAR_BIT);
// The centre counts as a hole below this alpha; the hole grows over pixels below the other.
constexpr int kMaskCentreAlpha = 128;
constexpr int kMaskGrowAlpha = 200;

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

// The tracing of traceBitRows; alphaMax replaces potrace's default corner threshold when set.
QPainterPath traceRows(int width, int height, int turdSize, std::optional<double> alphaMax,
                       const std::function<void(int y, uchar *bits)> &rowBits)
{
    if (width <= 0 || height <= 0)
        return QPainterPath();
    const int wordsPerLine = (width + kWordBits - 1) / kWordBits;
    std::vector<potrace_word> words(size_t(wordsPerLine) * size_t(height), 0);
    std::vector<uchar> row(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), uchar(0));
        rowBits(y, row.data());
        potrace_word *line = words.data() + size_t(y) * size_t(wordsPerLine);
        for (int x = 0; x < width; ++x) {
            if (row[size_t(x)])
                line[x / kWordBits] |= potrace_word(1) << (kWordBits - 1 - x % kWordBits);
        }
    }
    potrace_bitmap_t bitmap;
    bitmap.w = width;
    bitmap.h = height;
    bitmap.dy = wordsPerLine;
    bitmap.map = words.data();

    std::unique_ptr<potrace_param_t, ParamDeleter> param(potrace_param_default());
    if (!param)
        return QPainterPath();
    param->turdsize = turdSize;
    if (alphaMax)
        param->alphamax = *alphaMax;
    std::unique_ptr<potrace_state_t, StateDeleter> state(potrace_trace(param.get(), &bitmap));
    if (!state || state->status != POTRACE_STATUS_OK)
        return QPainterPath();
    return pathFromPotrace(state->plist).simplified();
}

} // namespace

QPainterPath traceBitRows(int width, int height,
                          const std::function<void(int y, uchar *bits)> &rowBits)
{
    // No speckle is dropped: a single pixel is an outline of its own.
    return traceRows(width, height, 0, std::nullopt, rowBits);
}

QPainterPath traceBitRows(int width, int height, int turdSize, double alphaMax,
                          const std::function<void(int y, uchar *bits)> &rowBits)
{
    return traceRows(width, height, std::max(0, turdSize),
                     std::isfinite(alphaMax) ? std::max(0.0, alphaMax) : 0.0, rowBits);
}

QPainterPath traceImageToPath(const QImage &image, int threshold)
{
    if (image.width() <= 0 || image.height() <= 0)
        return QPainterPath();
    const QImage pixels =
        image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32);
    const int width = pixels.width();
    return traceBitRows(width, pixels.height(), [&](int y, uchar *bits) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < width; ++x)
            bits[x] = qAlpha(line[x]) > threshold ? 1 : 0;
    });
}

bool makeMaskImage(const QString &source, const QString &target)
{
    const QImage loaded(source);
    if (loaded.width() <= 0 || loaded.height() <= 0)
        return false;
    const int width = loaded.width();
    const int height = loaded.height();
    QImage mask(width, height, QImage::Format_ARGB32);
    mask.fill(QColor(255, 255, 255, 0));
    {
        QPainter painter(&mask);
        painter.drawImage(0, 0, loaded);
    }

    const QPoint centre(width / 2, height / 2);
    if (qAlpha(mask.pixel(centre)) < kMaskCentreAlpha) {
        // The transparent area joined to the centre becomes the opaque part of the mask.
        QVector<uchar> marked(width * height, 0);
        QVector<QPoint> queue;
        queue.append(centre);
        marked[centre.y() * width + centre.x()] = 1;
        for (int next = 0; next < queue.size(); ++next) {
            const QPoint p = queue.at(next);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p.x() + dx;
                    const int y = p.y() + dy;
                    if (x < 0 || y < 0 || x >= width || y >= height || marked[y * width + x])
                        continue;
                    if (qAlpha(mask.pixel(x, y)) >= kMaskGrowAlpha)
                        continue;
                    marked[y * width + x] = 1;
                    queue.append(QPoint(x, y));
                }
            }
        }
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] =
                    marked[y * width + x] ? qRgba(255, 255, 255, 255) : qRgba(255, 255, 255, 0);
        }
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = qRgba(alpha, alpha, alpha, 255);
        }
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !mask.save(&file, "PNG") || !file.commit()) {
        qWarning() << "cannot write the mask image" << target;
        return false;
    }
    return true;
}
