// Prints how long the canvas selections take on large rasters, each beside what it is held to:
//  - a magic wand click (its fill and the selected pixels, as its worker computes them) on
//    4000 x 4000 pixels, for a large smooth region and for a noisy raster (a region full of
//    holes), beside OpenCV's cv::floodFill (4-connectivity, fixed range 24, the wand's
//    acceptance) and cv::findContours on the same raster and mask, in total and step by step,
//    with the outline the editor draws of the selection (a 1000 x 800 view at 1:1 and the whole
//    raster at a quarter) and the whole outline as a path;
//  - the colour-region computation of one press (magic eraser) on 2000 x 2000 pixels, for the
//    same two kinds of raster, beside OpenCV's cv::floodFill (8-connectivity) on the channel
//    plane with cv::findContours of its mask;
//  - the longest stall of the GUI thread (the lateness of a 5 ms timer) during a wand click
//    through an editor on the noisy 4000 x 4000 raster and the paints of its outline after, and
//    during a colour-region press, a drag over 60 pixels (one move per 16 ms frame) and the release
//    on the noisy 2000 x 2000 raster, with how many regions that drag computed; for the drag also
//    its longest input handler and overlay paint, and the longest event the GUI thread handled with
//    the CPU time it took itself (on a loaded machine a stall can be time given to other work),
//    and each region computed during the drag with its compute time, page faults and outline size;
//  - pathToPixelRegion of selections of many pieces.
// Usage: zekra_bench_selection [runs [part]]   (3 runs by default; the best run is printed;
// part is wand, region, stall or pixels to run only that part, all parts by default)
#include "ZBenchInterrupt.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZPixelSelection.h"
#include "canvas/ZSelectRegion.h"
#include "canvas/ZTracingRegion.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimer>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <ctime>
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

// The same raster as OpenCV reads it: blue, green, red bytes (the rasters are opaque).
cv::Mat bgrOf(const QImage &raster)
{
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
    return bgr;
}

void benchWand(const char *name, const QImage &raster, int runs)
{
    const QPoint seed(raster.width() / 2, raster.height() / 2);
    ZPixelSelection clicked;
    const double clickMs = bestMs(runs, [&] { clicked = magicWandSelection(raster, seed); });
    // What the editor draws: the outline of a 1000 x 800 view at 1:1 round the click, and of
    // the whole raster shown at a quarter of its size (cells of 4 x 4 pixels).
    const QRect view(seed - QPoint(500, 400), QSize(1000, 800));
    QPainterPath viewOutline;
    const double viewMs = bestMs(runs, [&] { viewOutline = clicked.outline(view, 1); });
    QPainterPath quarterOutline;
    const double quarterMs =
        bestMs(runs, [&] { quarterOutline = clicked.outline(raster.rect(), 4); });
    QImage mask;
    const double fillMs = bestMs(runs, [&] { mask = magicWandMask(raster, seed); });
    QList<ZMaskPolygon> contours;
    const double contoursMs = bestMs(runs, [&] { contours = maskOutlinePolygons(mask); });
    QPainterPath outline;
    const double outlineMs = bestMs(runs, [&] { outline = maskOutline(mask); });

    const cv::Mat bgr = bgrOf(raster);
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
    const double cvClickMs = cvFillMs + cvContoursMs;

    std::printf("wand %s %d x %d: selects %lld pixels (OpenCV %d)\n", name, raster.width(),
                raster.height(), static_cast<long long>(opaqueCount(mask)), cvArea);
    std::printf("  click     %9.1f ms   cv::floodFill + cv::findContours %9.1f ms   (x %.2f)   "
                "(fill and selected pixels)\n",
                clickMs, cvClickMs, clickMs / cvClickMs);
    std::printf("  drawn     %9.1f ms   1000 x 800 at 1:1 (%d path elements);   %9.1f ms   whole "
                "at 1:4 (%d path elements)\n",
                viewMs, viewOutline.elementCount(), quarterMs, quarterOutline.elementCount());
    std::printf("  fill      %9.1f ms   cv::floodFill    %9.1f ms   (x %.2f)   (with an ARGB32 "
                "mask)\n",
                fillMs, cvFillMs, fillMs / cvFillMs);
    std::printf("  contours  %9.1f ms   cv::findContours %9.1f ms   (x %.2f)   %d contours "
                "(OpenCV %zu)\n",
                contoursMs, cvContoursMs, contoursMs / cvContoursMs, contours.size(),
                cvContours.size());
    std::printf("  outline   %9.1f ms   (the whole outline as one path, %d path elements, from "
                "an ARGB32 mask)\n",
                outlineMs, outline.elementCount());
    std::fflush(stdout);
}

// The colour-region computation of one press, beside OpenCV on the channel plane it compares
// (the mean of red, green and blue; the rasters are opaque, so alpha takes no part).
void benchColourRegion(const char *name, const QImage &raster, int runs)
{
    const QPoint seed(raster.width() / 2, raster.height() / 2);
    constexpr int channel = 2;
    constexpr int tolerance = 15;
    ZColourRegion region;
    const double oursMs =
        bestMs(runs, [&] { region = colourRegion(raster, seed, channel, tolerance, 80); });
    QImage mask;
    const double maskMs =
        bestMs(runs, [&] { mask = colourRegionMask(raster, seed, channel, tolerance); });

    cv::Mat plane(raster.height(), raster.width(), CV_8UC1);
    for (int y = 0; y < raster.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(raster.constScanLine(y));
        auto *row = plane.ptr<uchar>(y);
        for (int x = 0; x < raster.width(); ++x)
            row[x] = uchar(colourRegionChannelValue(line[x], channel));
    }
    cv::Mat cvMask;
    const double cvFillMs = bestMs(runs, [&] {
        cvMask = cv::Mat::zeros(raster.height() + 2, raster.width() + 2, CV_8UC1);
        cv::floodFill(plane, cvMask, cv::Point(seed.x(), seed.y()), cv::Scalar(), nullptr,
                      cv::Scalar(tolerance), cv::Scalar(tolerance),
                      8 | cv::FLOODFILL_FIXED_RANGE | cv::FLOODFILL_MASK_ONLY | (255 << 8));
    });
    std::vector<std::vector<cv::Point>> cvContours;
    const double cvContoursMs = bestMs(runs, [&] {
        cv::Mat work = cvMask(cv::Rect(1, 1, raster.width(), raster.height())).clone();
        cvContours.clear();
        cv::findContours(work, cvContours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    });
    std::printf("colour region %s %d x %d: press computes %9.1f ms (mask %.1f ms; traced outline "
                "of %d path elements)   cv::floodFill + cv::findContours %9.1f ms\n",
                name, raster.width(), raster.height(), oursMs, maskMs,
                region.outline.elementCount(), cvFillMs + cvContoursMs);
    std::fflush(stdout);
}

// The lateness of a timer of 5 ms on the GUI thread: the longest gap between its ticks, less
// the interval.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_worst = 0;
        m_timer.start();
    }
    // The longest stall so far since start(), in milliseconds.
    double worst() const { return qMax(0.0, m_worst / 1e6 - 5.0); }
    // The longest stall since start(), in milliseconds.
    double stop()
    {
        tick();
        m_timer.stop();
        return qMax(0.0, m_worst / 1e6 - 5.0);
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_worst = qMax(m_worst, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// The CPU time of the calling thread, in milliseconds: beside a wall-clock stall it tells the
// GUI thread's own work from time the machine gave to other threads.
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The application, timing every event it delivers on the GUI thread while measuring: the
// longest by wall clock, with its own thread CPU time and its kind.
class TimedApplication : public QGuiApplication
{
public:
    using QGuiApplication::QGuiApplication;
    void startMeasuring()
    {
        m_measuring = true;
        m_worstWall = 0;
        m_worstCpu = 0;
        m_worstCpuOfAny = 0;
        m_worstType = 0;
    }
    void stopMeasuring() { m_measuring = false; }
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_measuring || m_depth > 0)
            return QGuiApplication::notify(receiver, event);
        ++m_depth;
        const int type = event->type();
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const bool result = QGuiApplication::notify(receiver, event);
        const double wallMs = wall.nsecsElapsed() / 1e6;
        const double cpuMs = threadCpuMs() - cpu;
        --m_depth;
        if (wallMs > m_worstWall) {
            m_worstWall = wallMs;
            m_worstCpu = cpuMs;
            m_worstType = type;
        }
        m_worstCpuOfAny = qMax(m_worstCpuOfAny, cpuMs);
        return result;
    }
    // The longest event by wall clock with its own CPU time and type, and the most CPU time
    // one event took.
    QString worst() const
    {
        return QString::asprintf("longest GUI-thread event %.1f ms (%.1f ms of its own CPU, event "
                                 "type %d), most CPU of one event %.1f ms",
                                 m_worstWall, m_worstCpu, m_worstType, m_worstCpuOfAny);
    }

private:
    bool m_measuring = false;
    int m_depth = 0;
    double m_worstWall = 0;
    double m_worstCpu = 0;
    double m_worstCpuOfAny = 0;
    int m_worstType = 0;
};

TimedApplication *timedApp()
{
    return static_cast<TimedApplication *>(QCoreApplication::instance());
}

// Runs the event loop until done holds or timeoutMs passes; false on the timeout.
bool runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// A 1000 x 800 overlay that has been painted once, as the page view's overlay has been when the
// editor was installed: the first write into freshly mapped memory faults its pages in (tens of
// milliseconds for these 3 MB on a loaded machine), which is no part of a repaint.
QImage paintedOverlay()
{
    QImage overlay(1000, 800, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    return overlay;
}

// The editor's input handlers, as the page view calls them.
class BenchEditor : public ZCanvasEditor
{
public:
    using ZCanvasEditor::mouseMoveEvent;
    using ZCanvasEditor::mousePressEvent;
    using ZCanvasEditor::mouseReleaseEvent;
};

// A canvas holding raster, bound to editor; null when the editor has no raster for it.
ZCanvas *canvasFor(BenchEditor &editor, const QImage &raster)
{
    auto *canvas = new ZCanvas();
    canvas->setImage(raster);
    editor.setTarget(canvas);
    // An editor that is not installed leaves the raster in its file.
    canvas->loadRaster();
    if (!editor.raster()) {
        editor.setTarget(nullptr);
        delete canvas;
        return nullptr;
    }
    return canvas;
}

QPointF pixelInEditor(BenchEditor &editor, ZCanvas *canvas, const QPoint &pixel)
{
    // A quarter into the pixel: the wand reads the event's whole-pixel position, rounded.
    return editor.mapFromCanvas(canvas->bbxOnSelf().topLeft() + QPointF(pixel) +
                                QPointF(0.25, 0.25));
}

void mouse(BenchEditor &editor, QEvent::Type type, const QPointF &at, Qt::MouseButton button)
{
    QMouseEvent event(type, at, button, type == QEvent::MouseButtonRelease ? Qt::NoButton : button,
                      Qt::NoModifier);
    if (type == QEvent::MouseButtonPress)
        editor.mousePressEvent(&event);
    else if (type == QEvent::MouseMove)
        editor.mouseMoveEvent(&event);
    else
        editor.mouseReleaseEvent(&event);
}

// A wand click through the editor's Select mode: the longest GUI-thread stall from the press
// until the selection has arrived, then the paints of the editor's 1000 x 800 overlay with it
// at 1:1 (the page view paints it on its render thread while the GUI thread waits, or on the
// GUI thread where it renders there): the first, how long its outline then takes to be ready
// and the longest of 12 crawl frames after that, with the longest stall including them.
void benchWandStall(const char *name, const QImage &raster)
{
    BenchEditor editor;
    ZCanvas *canvas = canvasFor(editor, raster);
    if (!canvas) {
        std::printf("wand stall %s: the canvas has no raster\n", name);
        return;
    }
    editor.setSize(QSizeF(1000, 800));
    editor.setMode(ZCanvasEditor::Select);
    editor.setDrawToolMode(ZCanvasEditor::Magic);
    const QPointF at =
        pixelInEditor(editor, canvas, QPoint(raster.width() / 2, raster.height() / 2));
    QImage overlay = paintedOverlay();
    StallMeter meter;
    QElapsedTimer clock;
    meter.start();
    clock.start();
    QTimer::singleShot(20, [&] {
        mouse(editor, QEvent::MouseButtonPress, at, Qt::LeftButton);
        mouse(editor, QEvent::MouseButtonRelease, at, Qt::LeftButton);
    });
    const bool arrived = runUntil([&] { return editor.hasSelection(); }, 120000);
    const double elapsed = clock.nsecsElapsed() / 1e6 - 20;
    // A tick now, so that the stall until the selection is read before the paint.
    QCoreApplication::processEvents();
    const double stallBefore = meter.worst();
    const auto paintOverlay = [&] {
        QElapsedTimer paintClock;
        paintClock.start();
        overlay.fill(Qt::transparent);
        QPainter painter(&overlay);
        editor.paint(&painter);
        painter.end();
        return paintClock.nsecsElapsed() / 1e6;
    };
    // The first paint after the click, then, once the outline for the view is ready (drawn on
    // a worker when it is large), the paint each frame of the crawl repeats.
    const double firstPaintMs = paintOverlay();
    QElapsedTimer outlineClock;
    outlineClock.start();
    runUntil(
        [&] {
            QCoreApplication::processEvents();
            return !editor.selectionOutline().isTaskRunning();
        },
        120000);
    const double outlineMs = outlineClock.nsecsElapsed() / 1e6;
    double paintMs = 0;
    for (int frame = 0; frame < 12; ++frame)
        paintMs = qMax(paintMs, paintOverlay());
    // A tick after the paints, so that their time counts as a stall.
    QCoreApplication::processEvents();
    const double stall = meter.stop();
    std::printf("wand click %s %d x %d through the editor: selection after %9.1f ms%s, longest "
                "GUI-thread stall %6.1f ms; first paint of the overlay %.1f ms, its outline "
                "ready %.1f ms later, one crawl frame's paint at most %.1f ms (longest stall "
                "with them %.1f ms)\n",
                name, raster.width(), raster.height(), elapsed, arrived ? "" : " (timed out)",
                stallBefore, firstPaintMs, outlineMs, paintMs, stall);
    std::fflush(stdout);
    // A region task, if the selection needed one, runs on a worker; the editor waits for it
    // when it goes.
    QElapsedTimer regionClock;
    regionClock.start();
    runUntil([&] { return !editor.canvasSelection().isRegionTaskRunning(); }, 300000);
    std::printf("  (its region task, if any, ended %.1f s later, on a worker)\n",
                regionClock.nsecsElapsed() / 1e9);
    editor.setTarget(nullptr);
    delete canvas;
}

// One colour-region press through the editor (magic eraser), best of runs, from the press to
// the region; then a press, a drag over 60 pixels and the release, with the GUI-thread stall.
void benchTracingDrag(const char *name, const QImage &raster, int runs)
{
    BenchEditor editor;
    ZCanvas *canvas = canvasFor(editor, raster);
    if (!canvas) {
        std::printf("tracing region %s: the canvas has no raster\n", name);
        return;
    }
    // The size of the overlay below, as a page view gives its editor.
    editor.setSize(QSizeF(1000, 800));
    editor.setMode(ZCanvasEditor::MattingPixel);
    auto *brush = qobject_cast<ZTracingRegion *>(editor.brush());
    if (!brush) {
        std::printf("tracing region %s: no colour-region brush\n", name);
        return;
    }
    // A press comes a moment after the brush is chosen, not within the same event.
    {
        QElapsedTimer chosen;
        chosen.start();
        while (chosen.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    const QPoint middle(raster.width() / 2, raster.height() / 2);
    const QPointF at = pixelInEditor(editor, canvas, middle);
    int elements = 0;
    double firstMs = -1;
    const double pressMs = bestMs(runs, [&] {
        QElapsedTimer first;
        first.start();
        mouse(editor, QEvent::MouseButtonPress, at, Qt::LeftButton);
        runUntil([&] { return !brush->isBusy(); }, 120000);
        if (firstMs < 0)
            firstMs = first.nsecsElapsed() / 1e6;
        elements = brush->region().elementCount();
        // A right press drops the region, so the release changes no pixel.
        mouse(editor, QEvent::MouseButtonPress, at, Qt::RightButton);
        mouse(editor, QEvent::MouseButtonRelease, at, Qt::RightButton);
    });
    // The first press of an editor is apart: its region may be the first the region thread
    // computes, whose memory is written for the first time.
    std::printf("tracing region press %s %d x %d through the editor: %9.1f ms to the region, "
                "first press %.1f ms   (outline of %d path elements)\n",
                name, raster.width(), raster.height(), pressMs, firstMs, elements);

    // The first drag after the presses, and the next, whose regions may find the memory the
    // first one's needed.
    const auto drag = [&](const char *label) {
        // The drag: a move each 16 ms, over 60 pixels to the right; each new region is painted
        // once, as the overlay paints it when the brush asks for a repaint.
        QImage overlay = paintedOverlay();
        const int computedBefore = brush->computeCount();
        const ZTracingRegion::ComputeFigures figuresBefore = brush->lastComputeFigures();
        // Each region that arrives during the drag, with its worker's figures.
        QVector<ZTracingRegion::ComputeFigures> arrived;
        const auto noteArrival = [&] {
            const ZTracingRegion::ComputeFigures figures = brush->lastComputeFigures();
            const ZTracingRegion::ComputeFigures &last =
                arrived.isEmpty() ? figuresBefore : arrived.last();
            if (last.seed != figures.seed || last.milliseconds != figures.milliseconds)
                arrived.append(figures);
        };
        StallMeter meter;
        QElapsedTimer clock;
        meter.start();
        clock.start();
        int step = 0;
        QPainterPath painted;
        // The longest input handler and the longest overlay paint, by wall clock.
        double worstInput = 0;
        double worstPaint = 0;
        QTimer frames;
        frames.setTimerType(Qt::PreciseTimer);
        frames.setInterval(16);
        QObject::connect(&frames, &QTimer::timeout, [&] {
            QElapsedTimer handler;
            handler.start();
            if (step == 0) {
                mouse(editor, QEvent::MouseButtonPress, at, Qt::LeftButton);
            } else if (step <= 60) {
                mouse(editor, QEvent::MouseMove,
                      pixelInEditor(editor, canvas, middle + QPoint(step, 0)), Qt::LeftButton);
            } else if (step == 61) {
                mouse(editor, QEvent::MouseButtonRelease,
                      pixelInEditor(editor, canvas, middle + QPoint(60, 0)), Qt::LeftButton);
                frames.stop();
            }
            ++step;
            worstInput = qMax(worstInput, handler.nsecsElapsed() / 1e6);
            noteArrival();
            const QPainterPath region = brush->region();
            if (region == painted)
                return;
            painted = region;
            QElapsedTimer paintClock;
            paintClock.start();
            overlay.fill(Qt::transparent);
            QPainter painter(&overlay);
            brush->paint(&painter);
            painter.end();
            worstPaint = qMax(worstPaint, paintClock.nsecsElapsed() / 1e6);
        });
        timedApp()->startMeasuring();
        frames.start();
        const bool done = runUntil(
            [&] {
                noteArrival();
                return step > 61 && !brush->isBusy();
            },
            300000);
        noteArrival();
        const double elapsed = clock.nsecsElapsed() / 1e6;
        const double stall = meter.stop();
        timedApp()->stopMeasuring();
        std::printf(
            "  %s press, drag over 60 pixels and release: done after %9.1f ms%s, %d regions "
            "computed, longest GUI-thread stall %6.1f ms\n",
            label, elapsed, done ? "" : " (timed out)", brush->computeCount() - computedBefore,
            stall);
        std::printf("    longest input handler %.1f ms, longest overlay paint %.1f ms; %s\n",
                    worstInput, worstPaint, qPrintable(timedApp()->worst()));
        // A region released before it is shown is applied and dropped within the same event: its
        // figures are the last ones held.
        for (const ZTracingRegion::ComputeFigures &figures : arrived) {
            std::printf("    region of pixel (%d, %d) computed in %9.1f ms with %lld page faults "
                        "(outline of %d path elements)\n",
                        figures.seed.x(), figures.seed.y(), figures.milliseconds,
                        static_cast<long long>(figures.pageFaults), figures.outlineElements);
        }
        std::fflush(stdout);
    };
    drag("first");
    drag("next");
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
    if (zbench::wantsHelp(
            argc, argv,
            "Usage: zekra_bench_selection [runs [part]]   (3 runs by default; the best run is "
            "printed;\n"
            "part is wand, region, stall or pixels to run only that part, all parts by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    TimedApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    const QString part = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto wanted = [&part](const char *name) { return part.isEmpty() || part == name; };
    std::printf("best of %d runs\n", runs);

    const QImage smooth4000 = smoothRaster(4000);
    const QImage noisy4000 = noisyRaster(4000);
    if (wanted("wand")) {
        benchWand("smooth", smooth4000, runs);
        benchWand("noisy", noisy4000, runs);
    }

    const QImage smooth2000 = smoothRaster(2000);
    const QImage noisy2000 = noisyRaster(2000);
    if (wanted("region")) {
        benchColourRegion("smooth", smooth2000, runs);
        benchColourRegion("noisy", noisy2000, runs);
    }
    if (wanted("region") || wanted("stall")) {
        benchTracingDrag("smooth", smooth2000, runs);
        benchTracingDrag("noisy", noisy2000, runs);
    }
    if (wanted("wand") || wanted("stall")) {
        benchWandStall("smooth", smooth4000);
        benchWandStall("noisy", noisy4000);
    }

    if (wanted("pixels")) {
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
    }
    return 0;
}
