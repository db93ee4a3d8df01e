// Prints how many dabs per second the canvas brushes stamp on a 4000 x 4000 raster: the paint
// brush at sizes 10, 30, 100 and 200, the eraser and the smear at 30, each beside the cost of
// the stroke's history step (the 64 x 64 tiles it touches copied before and copied and
// compared after, as a stroke records them) and beside the reference, a bare
// QPainter::drawImage of the same dab (premultiplied, as the raster) at the same places on the
// same raster.
// Usage: zekra_bench_canvas [runs]   (3 runs by default; the best run is printed)
#include "ZBenchInterrupt.h"
#include "canvas/ZDabImage.h"
#include "canvas/ZEraserBrush.h"
#include "canvas/ZNormalBrush.h"
#include "canvas/ZRasterStroke.h"
#include "canvas/ZSmearBrush.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

constexpr int Side = 4000;

// A soft round tip: opaque in the middle, fading to nothing at the rim.
QImage roundTip(int side)
{
    QImage tip(side, side, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    QPainter painter(&tip);
    QRadialGradient gradient(side / 2.0, side / 2.0, side / 2.0);
    gradient.setColorAt(0, QColor(255, 255, 255, 255));
    gradient.setColorAt(0.6, QColor(255, 255, 255, 200));
    gradient.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(0, 0, side, side);
    return tip;
}

// A raster of light grey with darker stripes, so the smear and eraser have colour to move.
QImage startRaster()
{
    QImage raster(Side, Side, QImage::Format_ARGB32_Premultiplied);
    raster.fill(QColor(220, 220, 220));
    QPainter painter(&raster);
    for (int x = 0; x < Side; x += 80)
        painter.fillRect(x, 0, 40, Side, QColor(60, 90, 160));
    return raster;
}

// A brush that notes where each dab went.
template <typename Brush> class Counting : public Brush
{
public:
    using Brush::Brush;
    QVector<QRect> rects;
    void drawDab(QImage &raster, const QImage &dab, const QPointF &centre) override
    {
        rects.append(ZAbstractBrush::dabRect(dab.size(), centre) & raster.rect());
        Brush::drawDab(raster, dab, centre);
    }
};

// The milliseconds of the history step of a stroke that changed before into after inside
// rects: the touched tiles copied before, then copied and compared after. tilesChanged
// receives the number of tiles the step would keep.
double historyStepMs(const QImage &before, const QImage &after, const QVector<QRect> &rects,
                     int &tilesChanged)
{
    QElapsedTimer timer;
    timer.start();
    const int s = ZRasterStroke::TileSize;
    QHash<quint64, QImage> tiles;
    for (const QRect &rect : rects) {
        if (rect.isEmpty())
            continue;
        for (int row = rect.top() / s; row <= rect.bottom() / s; ++row) {
            for (int column = rect.left() / s; column <= rect.right() / s; ++column) {
                const quint64 key = (quint64(row) << 32) | quint32(column);
                if (!tiles.contains(key))
                    tiles.insert(key, before.copy(column * s, row * s, s, s));
            }
        }
    }
    int changed = 0;
    for (auto it = tiles.cbegin(); it != tiles.cend(); ++it) {
        const int row = int(it.key() >> 32);
        const int column = int(it.key() & 0xffffffffu);
        if (after.copy(column * s, row * s, s, s) != it.value())
            ++changed;
    }
    tilesChanged = changed;
    return timer.nsecsElapsed() / 1e6;
}

// A zigzag of count segments across the raster, each length pixels wide and 10 pixels down.
QVector<QPointF> zigzag(int count, double length)
{
    QVector<QPointF> points;
    for (int i = 0; i <= count; ++i) {
        const double x = 200 + (i % 2) * length;
        const double y = 200 + i * 10.0;
        points.append(QPointF(x, y));
    }
    return points;
}

struct Result
{
    double dabsPerSecond = 0;
    double referencePerSecond = 0;
    double historyMs = 0;
    int dabs = 0;
    int tiles = 0;
};

template <typename Brush>
Result runStamping(const QUrl &tip, int size, int runs, const QImage &start)
{
    Result best;
    for (int run = 0; run < runs; ++run) {
        Counting<Brush> brush(nullptr);
        brush.setSource(tip);
        brush.setBrushSize(size);
        brush.setSpan(qMax(1, size / 4));
        brush.setFlow(80);
        QImage raster = start;
        raster.detach();
        const QVector<QPointF> points = zigzag(300, 3000);
        QElapsedTimer timer;
        timer.start();
        brush.beginStroke();
        brush.stamp(raster, points.first());
        for (int i = 1; i < points.size(); ++i)
            brush.strokeTo(raster, points.at(i - 1), points.at(i));
        const double seconds = timer.nsecsElapsed() / 1e9;
        const int dabs = brush.rects.size();

        // The reference: the same dab at the same places through one painter.
        const QImage dab = makeDabImage(&brush, Qt::black, true, false)
                               .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage reference = start;
        reference.detach();
        timer.restart();
        {
            QPainter painter(&reference);
            for (const QRect &rect : brush.rects)
                painter.drawImage(rect.topLeft(), dab);
        }
        const double referenceSeconds = timer.nsecsElapsed() / 1e9;

        int tiles = 0;
        const double history = historyStepMs(start, raster, brush.rects, tiles);
        if (dabs / seconds > best.dabsPerSecond) {
            best.dabsPerSecond = dabs / seconds;
            best.referencePerSecond = dabs / referenceSeconds;
            best.historyMs = history;
            best.dabs = dabs;
            best.tiles = tiles;
        }
    }
    return best;
}

Result runSmear(const QUrl &tip, int size, int runs, const QImage &start)
{
    Result best;
    for (int run = 0; run < runs; ++run) {
        ZSmearBrush brush(nullptr);
        brush.setSource(tip);
        brush.setBrushSize(size);
        brush.setFlow(80);
        QImage raster = start;
        raster.detach();
        const QVector<QPointF> points = zigzag(40, 3000);
        QVector<QRect> rects;
        QElapsedTimer timer;
        timer.start();
        brush.takeSample(raster, points.first());
        int steps = 0;
        for (int i = 1; i < points.size(); ++i) {
            brush.smear(raster, points.at(i - 1), points.at(i));
            steps += int(qMax(qAbs(points.at(i).x() - points.at(i - 1).x()),
                              qAbs(points.at(i).y() - points.at(i - 1).y())));
        }
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Each step covers the dab's footprint around a point of the segment.
        for (int i = 1; i < points.size(); ++i) {
            const QPointF from = points.at(i - 1);
            const QPointF to = points.at(i);
            const double n = qMax(qAbs(to.x() - from.x()), qAbs(to.y() - from.y()));
            for (int k = 1; k <= n; ++k)
                rects.append(
                    ZAbstractBrush::dabRect(brush.mask().size(), from + (to - from) * (k / n)) &
                    raster.rect());
        }

        const QImage dab = brush.mask().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage reference = start;
        reference.detach();
        timer.restart();
        {
            QPainter painter(&reference);
            for (const QRect &rect : rects)
                painter.drawImage(rect.topLeft(), dab);
        }
        const double referenceSeconds = timer.nsecsElapsed() / 1e9;
        int tiles = 0;
        const double history = historyStepMs(start, raster, rects, tiles);
        if (steps / seconds > best.dabsPerSecond) {
            best.dabsPerSecond = steps / seconds;
            best.referencePerSecond = steps / referenceSeconds;
            best.historyMs = history;
            best.dabs = steps;
            best.tiles = tiles;
        }
    }
    return best;
}

void print(const char *name, int size, const Result &result)
{
    std::printf("%-7s size %3d: %9.0f dabs/s (%6d dabs), history step %8.2f ms (%5d tiles); "
                "drawImage %9.0f dabs/s, ratio %.2f\n",
                name, size, result.dabsPerSecond, result.dabs, result.historyMs, result.tiles,
                result.referencePerSecond, result.dabsPerSecond / result.referencePerSecond);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(
            argc, argv,
            "Usage: zekra_bench_canvas [runs]   (3 runs by default; the best run is printed)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir dir;
    zbench::removeOnInterrupt(dir.path());
    const QString tipPath = dir.filePath(QStringLiteral("tip.png"));
    if (!roundTip(200).save(tipPath)) {
        std::fprintf(stderr, "cannot write the brush tip\n");
        return 1;
    }
    const QUrl tip = QUrl::fromLocalFile(tipPath);
    const QImage start = startRaster();
    std::printf("raster %d x %d, best of %d runs\n", Side, Side, runs);
    for (const int size : { 10, 30, 100, 200 })
        print("normal", size, runStamping<ZNormalBrush>(tip, size, runs, start));
    print("eraser", 30, runStamping<ZEraserBrush>(tip, 30, runs, start));
    print("smear", 30, runSmear(tip, 30, runs, start));
    return 0;
}
