// Prints how long the canvas selections take on large rasters:
//  - the magic wand's fill and the outline of its mask on 4000 x 4000 pixels, for a large
//    smooth region and for a noisy raster (a region full of holes), beside OpenCV's
//    cv::floodFill (4-connectivity, fixed range 24, the wand's acceptance) and
//    cv::findContours on the same raster and mask;
//  - one press of the colour-region brush (magic eraser) on 2000 x 2000 pixels, through an
//    editor, for the same two kinds of raster;
//  - pathToPixelRegion of selections of many pieces.
// Usage: zekra_bench_selection [runs]   (3 runs by default; the best run is printed)
#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZSelectRegion.h"
#include "canvas/ZTracingRegion.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The best of runs calls of work, in milliseconds.
double bestMs(int runs, const std::function<void()> &work)
{
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = timer.nsecsElapsed() / 1e6;
        best = best < 0 ? ms : qMin(best, ms);
    }
    return best;
}

// A dark ground with a large disc whose colour drifts slowly across it (a difference of at
// most 20 from its middle): the wand from the middle takes the whole disc.
QImage smoothRaster(int side)
{
    QImage raster(side, side, QImage::Format_ARGB32_Premultiplied);
    raster.fill(QColor(20, 30, 40));
    QPainter painter(&raster);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, QColor(120, 150, 180));
    gradient.setColorAt(1, QColor(150, 180, 210));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(side * 0.05, side * 0.05, side * 0.9, side * 0.9));
    return raster;
}

// Each channel 128 +- 26 at random, the middle pixel exactly 128: from there the wand takes
// about four fifths of the pixels, a region riddled with holes.
QImage noisyRaster(int side)
{
    QRandomGenerator random(side);
    QImage raster(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(raster.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const auto channel = [&random] { return 102 + int(random.bounded(53)); };
            line[x] = qRgb(channel(), channel(), channel());
        }
    }
    raster.setPixel(side / 2, side / 2, qRgb(128, 128, 128));
    return raster;
}

qint64 opaqueCount(const QImage &mask)
{
    qint64 count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        for (int x = 0; x < mask.width(); ++x)
            count += qAlpha(line[x]) ? 1 : 0;
    }
    return count;
}

void benchWand(const char *name, const QImage &raster, int runs)
{
    const QPoint seed(raster.width() / 2, raster.height() / 2);
    QImage mask;
    const double fillMs = bestMs(runs, [&] { mask = magicWandMask(raster, seed); });
    QList<ZMaskPolygon> contours;
    const double contoursMs = bestMs(runs, [&] { contours = maskOutlinePolygons(mask); });
    QPainterPath outline;
    const double outlineMs = bestMs(runs, [&] { outline = maskOutline(mask); });

    // The same raster as OpenCV reads it: blue, green, red bytes (the raster is opaque).
    cv::Mat bgr(raster.height(), raster.width(), CV_8UC3);
    for (int y = 0; y < raster.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(raster.constScanLine(y));
        auto *row = bgr.ptr<uchar>(y);
        for (int x = 0; x < raster.width(); ++x) {
            row[3 * x] = uchar(qBlue(line[x]));
            row[3 * x + 1] = uchar(qGreen(line[x]));
            row[3 * x + 2] = uchar(qRed(line[x]));
        }
    }
    cv::Mat cvMask;
    int cvArea = 0;
    const double cvFillMs = bestMs(runs, [&] {
        cvMask = cv::Mat::zeros(raster.height() + 2, raster.width() + 2, CV_8UC1);
        cvArea =
            cv::floodFill(bgr, cvMask, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr,
                          cv::Scalar(24, 24, 24), cv::Scalar(24, 24, 24),
                          4 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    });
    cv::Mat inner = cvMask(cv::Rect(1, 1, raster.width(), raster.height())).clone();
    std::vector<std::vector<cv::Point>> cvContours;
    std::vector<cv::Vec4i> hierarchy;
    const double cvContoursMs = bestMs(runs, [&] {
        cv::Mat work = inner.clone();
        cvContours.clear();
        cv::findContours(work, cvContours, hierarchy, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    });

    std::printf("%s %d x %d: wand selects %lld pixels (OpenCV %d)\n", name, raster.width(),
                raster.height(), static_cast<long long>(opaqueCount(mask)), cvArea);
    std::printf("  fill      %9.1f ms   cv::floodFill    %9.1f ms   (x %.2f)\n", fillMs, cvFillMs,
                fillMs / cvFillMs);
    std::printf("  contours  %9.1f ms   cv::findContours %9.1f ms   (x %.2f)   %d contours "
                "(OpenCV %zu)\n",
                contoursMs, cvContoursMs, contoursMs / cvContoursMs, contours.size(),
                cvContours.size());
    std::printf("  outline   %9.1f ms   (contours and path, %d path elements)\n", outlineMs,
                outline.elementCount());
    std::fflush(stdout);
}

// The editor's input handlers, as the page view calls them.
class BenchEditor : public ZCanvasEditor
{
public:
    using ZCanvasEditor::mousePressEvent;
    using ZCanvasEditor::mouseReleaseEvent;
};

void benchTracingPress(const char *name, const QImage &raster, int runs)
{
    auto *canvas = new ZCanvas();
    canvas->setImage(raster);
    BenchEditor editor;
    editor.setTarget(canvas);
    // An editor that is not installed leaves the raster in its file.
    canvas->loadRaster();
    editor.setMode(ZCanvasEditor::MattingPixel);
    if (!editor.raster()) {
        std::printf("tracing region %s: the canvas has no raster\n", name);
        delete canvas;
        return;
    }
    const QPointF at =
        editor.mapFromCanvas(canvas->bbxOnSelf().topLeft() +
                             QPointF(raster.width() / 2 + 0.5, raster.height() / 2 + 0.5));
    auto *brush = qobject_cast<ZTracingRegion *>(editor.brush());
    QPainterPath region;
    const double pressMs = bestMs(runs, [&] {
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        editor.mousePressEvent(&press);
        if (brush)
            region = brush->region();
        // A right press drops the region, so the release changes no pixel.
        QMouseEvent cancel(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton,
                           Qt::NoModifier);
        editor.mousePressEvent(&cancel);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton,
                            Qt::NoModifier);
        editor.mouseReleaseEvent(&release);
    });
    std::printf("tracing region press %s %d x %d: %9.1f ms   (outline of %d path elements)\n", name,
                raster.width(), raster.height(), pressMs, region.elementCount());
    std::fflush(stdout);
    editor.setTarget(nullptr);
    delete canvas;
}

void benchPixelRegion(const char *name, const QPainterPath &path, int side, int runs)
{
    QPainterPath region;
    const double ms = bestMs(runs, [&] { region = pathToPixelRegion(path, side, side); });
    std::printf("pathToPixelRegion %s on %d x %d: %9.1f ms   (%d path elements in, %d out)\n", name,
                side, side, ms, path.elementCount(), region.elementCount());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    std::printf("best of %d runs\n", runs);

    benchWand("smooth", smoothRaster(4000), runs);
    benchWand("noisy", noisyRaster(4000), runs);

    benchTracingPress("smooth", smoothRaster(2000), runs);
    benchTracingPress("noisy", noisyRaster(2000), runs);

    // A 50 x 50 grid of discs, and the wand outline of a noisy region.
    QPainterPath discs;
    for (int row = 0; row < 50; ++row) {
        for (int column = 0; column < 50; ++column)
            discs.addEllipse(QRectF(column * 40 + 5, row * 40 + 5, 30, 30));
    }
    benchPixelRegion("2500 discs", discs, 2000, runs);
    const QImage noisy = noisyRaster(1000);
    const QPainterPath holes = maskOutline(magicWandMask(noisy, QPoint(500, 500)));
    benchPixelRegion("noisy wand outline", holes, 1000, runs);
    return 0;
}
