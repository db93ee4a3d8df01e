// The cost of a large page: writes documents of COUNT styled shapes (rectangles, ellipses and
// lines of the shipped library's templates, in turn, with fills, outlines and colours as a
// user gives them) on the main stage through the core, then opens each in a shown window on
// the page view and prints, as the median of RUNS runs (each in a process of its own):
//   open      wall time from Document.open until the first frame after the load is drawn
//             (and until the window is idle), with the CPU time of the whole open;
//   memory    resident memory of the empty document, of the loaded page before its first
//             frame and of the drawn page, and the growth per symbol;
//   CPU time, each including the frames it triggers until the window is idle, of a zoom step
//             (x 1.25) at the fitted view and at zoom 4, a pan step of 100 pixels at zoom 4, a
//             selection drag of one symbol at zoom 4, saving the document, and undoing the
//             drag's move; for the view steps also the CPU time until the step's own frame
//             (on a large page the view renders sharp once the gesture settles); and the CPU
//             time of five zoom steps in a row from the fitted view, each until idle; and the
//             number of frames the drag drew.
// Then the per-symbol costs beyond the smallest page and the ratios of the largest page to the
// smallest. The symbols keep their size and spacing, so a larger page covers a larger stage:
// at the fitted view every symbol is in view, at zoom 4 about the same number in each page.
// Last, the same figures for a page as users fill one: as many filled, outlined rectangles as
// the largest count, of 40 to 200 pixels a side, spread at random over an A3 page (1123 x 1587
// at 96 dpi), overlapping one another many times over; there the drag moves the topmost
// rectangle under the page's centre.
// Usage: zekra_bench_large_page [RUNS] [COUNT...]   (5 runs, counts 1000 and 10000 by default)
// Needs a display with OpenGL (xvfb-run); the shipped template library is read from
// Template beside the program, else from ../library/Template of ZEKRA_TEST_SOURCE_DIR.
// ZEKRA_BENCH_QUIET_MS sets how long the window must draw nothing to count as idle (400).
// ZEKRA_BENCH_DETAIL_SIZE sets the size on the screen, in pixels, below which settled shapes
// keep their pictures (ZStylePainterRefit::detailSize; 0 renders every shape in view anew).
// For profiling one page: zekra_bench_large_page --write COUNT FILE writes a page (--write-spread
// COUNT FILE the A3 page of spread rectangles), and zekra_bench_large_page --measure COUNT FILE
// measures it once and prints a RESULT line (--measure-spread COUNT FILE for a spread page);
// with ZEKRA_BENCH_EXIT_AFTER=load or drawn that run ends right after the load or the
// first frame (for a heap profiler's view of what the page holds there); with
// ZEKRA_BENCH_PROFILE=drag or save and perf's control FIFOs (see ProfiledStep) perf records only
// that step.
// For the memory of many large shapes: zekra_bench_large_page --write-copies COUNT SIZE FILE
// writes a page of COUNT copies of one filled SIZE x SIZE rectangle, all at one place on a
// stage of that size (every copy in view at once); measure it with --measure COUNT FILE.
// For comparing builds' files: with ZEKRA_BENCH_KEEP_SAVE=FILE a measuring run keeps a copy of
// the document it saved, its previews included, as FILE.
// For comparing builds' pictures: zekra_bench_large_page --grab FILE OUT SIZE opens a page in
// the window, steps the view in to zoom 4 and out to the fitted view, and writes the stage
// grabbed at SIZE pixels to OUT.
#include "Store/ZUserOperation.h"
#include "ZBenchInterrupt.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZGrabImage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZStylePainterRefit.h"
#include "visuals/ZStyleShape.h"

#include <QApplication>
#include <QBrush>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineF>
#include <QPen>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickView>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <vector>

// Delivers mouse input through the window system layer, as QTest does, so that the
// application's button state follows it.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button,
                                      QEvent::Type type, Qt::KeyboardModifiers mods, int timestamp);

namespace {

const QString kRectangleGuid = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kEllipseGuid = QStringLiteral("246A12E6-8991-4342-B7EE-1A5284EA97EF");
const QString kLineGuid = QStringLiteral("8323E3AF-9370-4267-9DC1-1AEF9AAF4762");

const int kViewWidth = 1000;
const int kViewHeight = 800;
// Each symbol takes a cell of the stage's grid.
const double kCell = 40;
const double kShapeWidth = 30;
const double kShapeHeight = 24;
// The A3 page of spread rectangles, at 96 dpi, and the rectangles' sides.
const QSizeF kSpreadPage(1123, 1587);
const double kSpreadSmallest = 40;
const double kSpreadLargest = 200;

double cpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

int gridColumns(int count)
{
    return std::max(1, int(std::ceil(std::sqrt(count * 1.6))));
}

QSizeF stageSize(int count)
{
    const int columns = gridColumns(count);
    const int rows = (count + columns - 1) / columns;
    return QSizeF(columns * kCell, rows * kCell);
}

QString shippedLibrary()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/Template");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString tests = qEnvironmentVariable("ZEKRA_TEST_SOURCE_DIR");
    return QDir(tests.isEmpty() ? QStringLiteral(".") : tests)
        .absoluteFilePath(QStringLiteral("../library/Template"));
}

bool copyFolder(const QString &source, const QString &target)
{
    const QDir from(source);
    if (!from.exists())
        return false;
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString to = QDir(target).filePath(from.relativeFilePath(file));
        if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !QFile::copy(file, to))
            return false;
    }
    return true;
}

// The core started on a copy of the shipped library, in folders of its own.
class Core
{
public:
    bool start()
    {
        zbench::removeOnInterrupt(m_folders.path());
        const QString templates = m_folders.path() + QStringLiteral("/Template/");
        const QString resources = m_folders.path() + QStringLiteral("/Resource/");
        QDir().mkpath(resources);
        if (!copyFolder(shippedLibrary(), templates)) {
            std::fprintf(stderr, "bench: cannot copy the template library %s\n",
                         qPrintable(shippedLibrary()));
            return false;
        }
        qputenv("ZEKRA_TEMPLATE_PATH", QFile::encodeName(templates));
        qputenv("ZEKRA_RESOURCE_PATH", QFile::encodeName(resources));
        m_engine.reset(new QQmlEngine());
        m_started = zekraInitialize(m_engine.get(), QUrl(), true, false);
        if (ZUserOperation *usage = m_started ? userOperationPtr() : nullptr) {
            QElapsedTimer waited;
            waited.start();
            while (usage->isSending() && waited.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return m_started;
    }
    void stop()
    {
        if (m_started)
            zekraUninitialize();
        m_started = false;
        m_engine.reset();
    }
    ~Core() { stop(); }
    QQmlEngine *engine() const { return m_engine.get(); }

private:
    QTemporaryDir m_folders;
    std::unique_ptr<QQmlEngine> m_engine;
    bool m_started = false;
};

// --- Writing the documents ---

ZSymbol *styledShape(int index)
{
    const int kind = index % 3;
    const QColor fill = QColor::fromHsv((index * 37) % 360, 160 + index % 90, 200);
    const QColor outline = QColor::fromHsv((index * 53 + 180) % 360, 200, 120);
    ZGrabObject *visual = nullptr;
    if (kind == 0) {
        visual =
            resource().createVisualByGuid(kRectangleGuid, QRectF(0, 0, kShapeWidth, kShapeHeight));
    } else if (kind == 1) {
        visual =
            resource().createVisualByGuid(kEllipseGuid, QRectF(0, 0, kShapeWidth, kShapeHeight));
    } else {
        visual = resource().createVisualByGuid(
            kLineGuid,
            QVariantMap { { QStringLiteral("start"), QPointF(0, 0) },
                          { QStringLiteral("end"), QPointF(kShapeWidth, kShapeHeight) } });
    }
    auto *shape = qobject_cast<ZStyleShape *>(visual);
    if (!shape) {
        delete visual;
        return nullptr;
    }
    shape->setPen(QPen(QBrush(outline), 1 + index % 3));
    if (kind != 2)
        shape->setBrush(QBrush(fill));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    return symbol;
}

// A filled rectangle of size x size with an outline.
ZSymbol *largeRectangle(double size)
{
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(kRectangleGuid, QRectF(0, 0, size, size)));
    if (!shape)
        return nullptr;
    shape->setPen(QPen(QBrush(QColor(40, 60, 120)), 3));
    shape->setBrush(QBrush(QColor(200, 120, 60)));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    return symbol;
}

// The i-th rectangle of the spread page: its box on the page and its colours, from a fixed
// sequence so that every run writes the same page.
struct SpreadRectangle
{
    QRectF box;
    QColor fill;
    QColor outline;
    double penWidth;
};

std::vector<SpreadRectangle> spreadRectangles(int count)
{
    std::vector<SpreadRectangle> list;
    list.reserve(size_t(count));
    quint32 state = 2463534242u;
    const auto next = [&state]() {
        // xorshift32: a fixed sequence, the same on every machine.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (state & 0xffffff) / double(0x1000000);
    };
    for (int i = 0; i < count; ++i) {
        const double width = kSpreadSmallest + next() * (kSpreadLargest - kSpreadSmallest);
        const double height = kSpreadSmallest + next() * (kSpreadLargest - kSpreadSmallest);
        const double x = next() * (kSpreadPage.width() - width);
        const double y = next() * (kSpreadPage.height() - height);
        const QColor fill = QColor::fromHsv(int(next() * 360), 120 + int(next() * 120), 210);
        const QColor outline = QColor::fromHsv(int(next() * 360), 200, 110);
        list.push_back({ QRectF(x, y, width, height), fill, outline, 1 + double(i % 3) });
    }
    return list;
}

ZSymbol *spreadShape(const SpreadRectangle &spread)
{
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(kRectangleGuid, QRectF(QPointF(0, 0), spread.box.size())));
    if (!shape)
        return nullptr;
    shape->setPen(QPen(QBrush(spread.outline), spread.penWidth));
    shape->setBrush(QBrush(spread.fill));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    return symbol;
}

enum class Layout { Grid, Copies, Spread };

// Grid: styled shapes in the cells of a grid; Copies: copies of one rectangle of copySize at
// one place; Spread: the A3 page of spread rectangles.
int writeDocument(int count, const QString &path, Layout layout, double copySize = 0)
{
    Core core;
    if (!core.start()) {
        std::fprintf(stderr, "bench: the core did not start\n");
        return 1;
    }
    bool saved = false;
    if (document().create()) {
        ZStage *stage = document().mainStage();
        stage->setSize(layout == Layout::Copies       ? QSizeF(copySize, copySize)
                           : layout == Layout::Spread ? kSpreadPage
                                                      : stageSize(count));
        const int columns = gridColumns(count);
        const std::vector<SpreadRectangle> spread =
            layout == Layout::Spread ? spreadRectangles(count) : std::vector<SpreadRectangle>();
        bool added = true;
        for (int i = 0; i < count && added; ++i) {
            ZSymbol *symbol = layout == Layout::Copies ? largeRectangle(copySize)
                : layout == Layout::Spread             ? spreadShape(spread[size_t(i)])
                                                       : styledShape(i);
            added = symbol != nullptr;
            if (!added)
                break;
            const double margin = (kCell - kShapeWidth) / 2;
            symbol->setPosition(layout == Layout::Copies ? QPointF(0, 0)
                                    : layout == Layout::Spread
                                    ? spread[size_t(i)].box.topLeft()
                                    : QPointF((i % columns) * kCell + margin,
                                              (i / columns) * kCell + (kCell - kShapeHeight) / 2));
            symbol->setZ(i + 1);
            stage->appendSymbol(symbol);
        }
        saved = added && document().save(QUrl::fromLocalFile(path), false);
        // The previews are grabbed after save() returns.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        document().close();
    }
    core.stop();
    if (!saved)
        std::fprintf(stderr, "bench: the document of %d symbols was not saved\n", count);
    return saved ? 0 : 1;
}

// --- Measuring in a shown window ---

class Window
{
public:
    explicit Window(QQmlEngine *engine) : m_view(engine, nullptr)
    {
        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.setColor(QColor(230, 230, 230));
        m_view.resize(kViewWidth, kViewHeight);
        m_explorer = new ZExplorer(m_view.contentItem());
        m_explorer->setSize(QSizeF(kViewWidth, kViewHeight));
        // Counted on the main thread, whichever thread swaps the frames.
        QObject::connect(&m_view, &QQuickWindow::frameSwapped, &m_view, [this]() {
            ++m_frames;
            m_lastFrame.restart();
        });
        m_lastFrame.start();
    }
    ~Window() { delete m_explorer; }

    bool show()
    {
        m_view.show();
        m_view.requestActivate();
        return waitFor([this]() { return m_view.isExposed() && m_frames > 0; }, 10000);
    }

    template <typename Condition> static bool waitFor(Condition condition, int timeout)
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (waited.elapsed() > timeout)
                return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        }
        return true;
    }

    // Waits for a frame drawn after this call.
    bool nextFrame(int timeout = 60000)
    {
        const int before = m_frames;
        m_view.update();
        return waitFor([this, before]() { return m_frames > before; }, timeout);
    }

    // How long the window must draw nothing to count as idle.
    static int quietTime()
    {
        static const int quiet = qEnvironmentVariableIsSet("ZEKRA_BENCH_QUIET_MS")
            ? qEnvironmentVariableIntValue("ZEKRA_BENCH_QUIET_MS")
            : 400;
        return quiet;
    }

    // Waits, sleeping in the event loop, until the window has drawn nothing for the quiet
    // time since this call or its last frame; false after 60 s.
    bool idle()
    {
        QElapsedTimer waited;
        waited.start();
        m_lastFrame.restart();
        while (m_lastFrame.elapsed() < quietTime()) {
            if (waited.elapsed() > 60000)
                return false;
            QEventLoop loop;
            QTimer quiet;
            quiet.setSingleShot(true);
            QObject::connect(&quiet, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&m_view, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
            quiet.start(std::max<qint64>(1, quietTime() - m_lastFrame.elapsed()));
            loop.exec();
        }
        return true;
    }

    int frames() const { return m_frames; }
    QQuickView &view() { return m_view; }
    ZExplorer *explorer() const { return m_explorer; }

    void mouse(QEvent::Type type, const QPointF &at, Qt::MouseButtons state, Qt::MouseButton button)
    {
        qt_handleMouseEvent(&m_view, at, m_view.mapToGlobal(at.toPoint()), state, button, type,
                            Qt::NoModifier, int(++m_timestamp));
        QCoreApplication::processEvents();
    }

private:
    QQuickView m_view;
    ZExplorer *m_explorer = nullptr;
    int m_frames = 0;
    QElapsedTimer m_lastFrame;
    ulong m_timestamp = 1000;
};

using Results = std::map<QString, double>;

// The CPU time of step and of the frames it triggers until the window is idle, minus the
// CPU time the process spends over the same quiet wait when nothing happens.
// The CPU time of a step until the window is idle again; with untilFrame, also until the first
// frame after the step (what the step itself costs when the page view renders sharp later).
template <typename Step>
double cpuOf(Window &window, Step step, double idleCost, double *untilFrame = nullptr)
{
    window.idle();
    const int frames = window.frames();
    const double start = cpuSeconds();
    step();
    if (untilFrame) {
        Window::waitFor([&]() { return window.frames() > frames; }, 60000);
        *untilFrame = cpuSeconds() - start;
    }
    window.idle();
    return std::max(0.0, cpuSeconds() - start - idleCost);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void printResults(const Results &results)
{
    QString line = QStringLiteral("RESULT");
    for (const auto &entry : results)
        line += QStringLiteral(" %1=%2").arg(entry.first).arg(entry.second, 0, 'g', 8);
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// For a sampling profiler: with ZEKRA_BENCH_PROFILE naming a step ("drag" or "save") and
// ZEKRA_BENCH_PERF_CONTROL and ZEKRA_BENCH_PERF_ACK the control and answer FIFOs of
// `perf record --control fifo:CONTROL,ACK -D -1`, the profiler records only while that step
// and the frames it triggers run.
class ProfiledStep
{
public:
    explicit ProfiledStep(const char *step) : m_on(qgetenv("ZEKRA_BENCH_PROFILE") == step)
    {
        if (m_on)
            send("enable");
    }
    // Whether the profiler records this step (it then waits for its frames itself).
    bool on() const { return m_on; }
    ~ProfiledStep()
    {
        if (m_on)
            send("disable");
    }

private:
    static void send(const char *command)
    {
        QFile control(qEnvironmentVariable("ZEKRA_BENCH_PERF_CONTROL"));
        if (control.fileName().isEmpty() || !control.open(QIODevice::WriteOnly))
            return;
        control.write(command);
        control.write("\n");
        control.close();
        // perf answers once it has switched.
        QFile ack(qEnvironmentVariable("ZEKRA_BENCH_PERF_ACK"));
        if (!ack.fileName().isEmpty() && ack.open(QIODevice::ReadOnly))
            ack.readLine();
    }

    bool m_on;
};

// For a heap profiler: with ZEKRA_BENCH_EXIT_AFTER naming this point ("load" or "drawn"),
// prints the results so far and ends the process at once, so that what it still holds is
// what the page holds at this point.
void exitWhenAsked(const char *point, const Results &results)
{
    if (qgetenv("ZEKRA_BENCH_EXIT_AFTER") != point)
        return;
    printResults(results);
    std::_Exit(0);
}

int measure(int count, const QString &path, bool spread)
{
    Core core;
    if (!core.start()) {
        std::fprintf(stderr, "bench: the core did not start\n");
        return 1;
    }
    if (qEnvironmentVariableIsSet("ZEKRA_BENCH_DETAIL_SIZE"))
        ZStylePainterRefit::setDetailSize(qEnvironmentVariableIntValue("ZEKRA_BENCH_DETAIL_SIZE"));
    Results results;
    int status = 0;
    {
        Window window(core.engine());
        if (!document().create() || !window.show() || !window.nextFrame() || !window.idle()) {
            std::fprintf(stderr, "bench: the window with an empty document was not drawn\n");
            return 1;
        }
        // The CPU time of waiting for the window to be idle while nothing changes.
        window.nextFrame();
        window.idle();
        const double idleStart = cpuSeconds();
        {
            QEventLoop loop;
            QTimer::singleShot(Window::quietTime(), &loop, &QEventLoop::quit);
            loop.exec();
        }
        const double idleCost = cpuSeconds() - idleStart;
        results[QStringLiteral("idle_cpu_s")] = idleCost;
        results[QStringLiteral("rss_empty_mb")] = residentMegabytes();

        // --- Open ---
        QElapsedTimer wall;
        const double cpuStart = cpuSeconds();
        wall.start();
        const int framesBefore = window.frames();
        if (!document().open(QUrl::fromLocalFile(path))) {
            std::fprintf(stderr, "bench: %s did not open\n", qPrintable(path));
            return 1;
        }
        results[QStringLiteral("load_s")] = wall.nsecsElapsed() / 1e9;
        // The document's objects, before anything of the page is drawn.
        results[QStringLiteral("rss_loaded_mb")] = residentMegabytes();
        exitWhenAsked("load", results);
        ZStage *stage = document().mainStage();
        const bool drawn = Window::waitFor(
            [&]() {
                return stage && window.explorer()->page() == stage &&
                    window.frames() > framesBefore;
            },
            600000);
        results[QStringLiteral("open_s")] = wall.nsecsElapsed() / 1e9;
        window.idle();
        results[QStringLiteral("open_idle_s")] =
            (wall.nsecsElapsed() / 1e6 - Window::quietTime()) / 1e3;
        results[QStringLiteral("open_cpu_s")] = cpuSeconds() - cpuStart - idleCost;
        if (!drawn || stage->symbolChildren().size() != count) {
            std::fprintf(stderr, "bench: the page of %d symbols was not drawn (%d symbols)\n",
                         count, stage ? int(stage->symbolChildren().size()) : -1);
            return 1;
        }
        results[QStringLiteral("rss_page_mb")] = residentMegabytes();
        exitWhenAsked("drawn", results);

        ZExplorer *explorer = window.explorer();
        const QPointF centre(stage->width() / 2, stage->height() / 2);
        const auto fit = [&]() {
            explorer->setPageZoomRatio(explorer->fittnessPageZoomRatio(), true);
        };
        const auto zoomStep = [&]() {
            explorer->setPageZoomRatio(explorer->pageZoomRatio() * 1.25);
        };

        // --- Zoom steps at the fitted view and at zoom 4 ---
        std::vector<double> fitted, zoomed, pans, fittedFrame, zoomedFrame, pansFrame;
        double frameCpu = 0;
        for (int i = 0; i < 3; ++i) {
            fit();
            fitted.push_back(cpuOf(window, zoomStep, idleCost, &frameCpu));
            fittedFrame.push_back(frameCpu);
        }
        for (int i = 0; i < 3; ++i) {
            explorer->setPagePosition(4.0, centre);
            zoomed.push_back(cpuOf(window, zoomStep, idleCost, &frameCpu));
            zoomedFrame.push_back(frameCpu);
        }
        explorer->setPagePosition(4.0, centre);
        for (int i = 0; i < 3; ++i) {
            pans.push_back(cpuOf(
                window,
                [&]() {
                    const QPointF offset = explorer->pageOffset();
                    explorer->setPagePosition(explorer->pageZoomRatio(), offset.x() - 100,
                                              offset.y(), false);
                },
                idleCost, &frameCpu));
            pansFrame.push_back(frameCpu);
        }
        // Five steps in a row from the fitted view.
        fit();
        double fiveSteps = 0;
        for (int i = 0; i < 5; ++i)
            fiveSteps += cpuOf(window, zoomStep, idleCost);
        results[QStringLiteral("zoom_fit_five_cpu_s")] = fiveSteps;
        results[QStringLiteral("zoom_fit_frame_cpu_s")] = median(fittedFrame);
        results[QStringLiteral("zoom_4_frame_cpu_s")] = median(zoomedFrame);
        results[QStringLiteral("pan_frame_cpu_s")] = median(pansFrame);
        results[QStringLiteral("zoom_fit_cpu_s")] = median(fitted);
        results[QStringLiteral("zoom_4_cpu_s")] = median(zoomed);
        results[QStringLiteral("pan_cpu_s")] = median(pans);

        // --- A selection drag at zoom 4: on the grid of the rectangle nearest the stage's
        // centre, on the spread page of the topmost rectangle under the centre ---
        explorer->setPagePosition(4.0, centre);
        window.idle();
        QPointF pressOnStage = centre;
        QPointF topLeft;
        if (spread) {
            // The last rectangle written under the centre is the topmost there.
            for (const SpreadRectangle &rectangle : spreadRectangles(count)) {
                if (rectangle.box.contains(centre))
                    topLeft = rectangle.box.topLeft();
            }
        } else {
            const int columns = gridColumns(count);
            int cell = int(centre.y() / kCell) * columns + int(centre.x() / kCell);
            cell -= cell % 3; // a rectangle
            pressOnStage = QPointF((cell % columns + 0.5) * kCell, (cell / columns + 0.5) * kCell);
            topLeft = pressOnStage - QPointF(kShapeWidth / 2, kShapeHeight / 2);
        }
        const QPointF press = stage->mapToScene(pressOnStage);
        ZSymbol *dragged = nullptr;
        for (ZSymbol *symbol : stage->symbolChildren()) {
            if (QLineF(symbol->position(), topLeft).length() < 0.01)
                dragged = symbol;
        }
        const QPointF before = dragged ? dragged->position() : QPointF();
        const int dragFramesBefore = window.frames();
        results[QStringLiteral("drag_cpu_s")] = cpuOf(
            window,
            [&]() {
                ProfiledStep profiled("drag");
                window.mouse(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
                for (int step = 1; step <= 6; ++step) {
                    window.mouse(QEvent::MouseMove, press + QPointF(10 * step, 6 * step),
                                 Qt::LeftButton, Qt::NoButton);
                    window.nextFrame();
                }
                window.mouse(QEvent::MouseButtonRelease, press + QPointF(60, 36), Qt::NoButton,
                             Qt::LeftButton);
                if (profiled.on())
                    window.idle();
            },
            idleCost);
        results[QStringLiteral("drag_frames")] = window.frames() - dragFramesBefore;
        if (!dragged || dragged->position() == before) {
            std::fprintf(stderr, "bench: the drag did not move a symbol\n");
            status = 1;
        }

        // --- Save ---
        const QString copy = QFileInfo(path).absolutePath() +
            QStringLiteral("/saved-%1.zis").arg(QCoreApplication::applicationPid());
        QElapsedTimer saveWall;
        saveWall.start();
        bool saved = false;
        results[QStringLiteral("save_cpu_s")] = cpuOf(
            window,
            [&]() {
                ProfiledStep profiled("save");
                saved = document().save(QUrl::fromLocalFile(copy), false);
                // The save ends when its previews are in the file: they are grabbed after
                // save() returns, and a grab frame that renders for longer than the quiet
                // time would otherwise look idle and leave the grab out of the figure.
                if (saved &&
                    !Window::waitFor(
                        [&]() {
                            return ZDocument::getStageCountByUrl(QUrl::fromLocalFile(copy)) > 0;
                        },
                        120000)) {
                    std::fprintf(stderr, "bench: the saved document got no preview\n");
                    status = 1;
                }
                if (profiled.on())
                    window.idle();
            },
            idleCost);
        if (qEnvironmentVariableIsSet("ZEKRA_BENCH_KEEP_SAVE")) {
            QFile::remove(qEnvironmentVariable("ZEKRA_BENCH_KEEP_SAVE"));
            QFile::copy(copy, qEnvironmentVariable("ZEKRA_BENCH_KEEP_SAVE"));
        }
        QFile::remove(copy);
        if (!saved) {
            std::fprintf(stderr, "bench: the document was not saved\n");
            status = 1;
        }

        // --- Undo of the drag's move ---
        results[QStringLiteral("undo_cpu_s")] = cpuOf(
            window, [&]() { history().undo(); }, idleCost);
        if (dragged && dragged->position() != before) {
            std::fprintf(stderr, "bench: the undo did not move the symbol back\n");
            status = 1;
        }
        document().close();
        window.idle();
    }
    core.stop();

    printResults(results);
    return status;
}

// --- The driver ---

bool runChild(const QStringList &arguments, Results *results)
{
    QProcess child;
    // The child's own messages start with "bench:"; the core's log is shown only when
    // ZEKRA_BENCH_VERBOSE is set.
    child.setProcessChannelMode(qEnvironmentVariableIsSet("ZEKRA_BENCH_VERBOSE")
                                    ? QProcess::ForwardedErrorChannel
                                    : QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(30 * 60 * 1000))
        return false;
    for (const QByteArray &line : child.readAllStandardError().split('\n')) {
        if (line.startsWith("bench:"))
            std::fprintf(stderr, "%s\n", line.constData());
    }
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (results) {
        for (const QString &line : out.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QStringLiteral("RESULT ")))
                continue;
            for (const QString &pair : line.mid(7).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const int eq = pair.indexOf(QLatin1Char('='));
                (*results)[pair.left(eq)] = pair.mid(eq + 1).toDouble();
            }
        }
    }
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

struct Row
{
    const char *key;
    const char *label;
    double scale; // to the printed unit
    const char *unit;
    const char *perSymbolUnit;
    double perSymbolScale;
};

// Writes and measures each page: the grid pages of counts, then the spread page of the largest
// count (its results under the key -count).
int drive(int runs, const std::vector<int> &counts)
{
    QTemporaryDir folder;
    zbench::removeOnInterrupt(folder.path());
    std::map<int, Results> medians;
    std::vector<int> pages = counts;
    pages.push_back(-counts.back());
    for (int page : pages) {
        const bool spread = page < 0;
        const int count = std::abs(page);
        const QString kind = spread ? QStringLiteral("spread") : QStringLiteral("grid");
        const QString path = folder.filePath(QStringLiteral("%1-%2.zis").arg(kind).arg(count));
        if (!runChild({ spread ? QStringLiteral("--write-spread") : QStringLiteral("--write"),
                        QString::number(count), path },
                      nullptr)) {
            std::fprintf(stderr, "bench: writing the %s page of %d symbols failed\n",
                         qPrintable(kind), count);
            return 1;
        }
        std::map<QString, std::vector<double>> samples;
        for (int run = 0; run < runs; ++run) {
            Results results;
            if (!runChild(
                    { spread ? QStringLiteral("--measure-spread") : QStringLiteral("--measure"),
                      QString::number(count), path },
                    &results))
                std::fprintf(stderr,
                             "bench: run %d of the %s page of %d symbols reported a fault\n",
                             run + 1, qPrintable(kind), count);
            for (const auto &entry : results)
                samples[entry.first].push_back(entry.second);
            std::fprintf(stderr, "bench: %s page of %d symbols: run %d of %d done\n",
                         qPrintable(kind), count, run + 1, runs);
        }
        for (const auto &entry : samples)
            medians[page][entry.first] = median(entry.second);
        Results &m = medians[page];
        m[QStringLiteral("rss_growth_mb")] =
            m[QStringLiteral("rss_page_mb")] - m[QStringLiteral("rss_empty_mb")];
    }

    const Row rows[] = {
        { "load_s", "open: load (Document.open returns)", 1e3, "ms", "ms", 1e3 },
        { "open_s", "open: page drawn (first frame)", 1e3, "ms", "ms", 1e3 },
        { "open_idle_s", "open: window idle", 1e3, "ms", "ms", 1e3 },
        { "open_cpu_s", "open: CPU until idle", 1e3, "ms", "ms", 1e3 },
        { "rss_empty_mb", "resident, empty document", 1, "MB", "", 0 },
        { "rss_loaded_mb", "resident, page loaded (not drawn)", 1, "MB", "", 0 },
        { "rss_page_mb", "resident, page open", 1, "MB", "", 0 },
        { "rss_growth_mb", "resident beyond empty document", 1, "MB", "KB", 1024 },
        { "zoom_fit_frame_cpu_s", "zoom step at fitted view, its frame", 1e3, "ms", "ms", 1e3 },
        { "zoom_fit_cpu_s", "zoom step at fitted view, CPU", 1e3, "ms", "ms", 1e3 },
        { "zoom_fit_five_cpu_s", "five zoom steps from fitted view, CPU", 1e3, "ms", "ms", 1e3 },
        { "zoom_4_frame_cpu_s", "zoom step at zoom 4, its frame", 1e3, "ms", "ms", 1e3 },
        { "zoom_4_cpu_s", "zoom step at zoom 4, CPU", 1e3, "ms", "ms", 1e3 },
        { "pan_frame_cpu_s", "pan step at zoom 4, its frame", 1e3, "ms", "ms", 1e3 },
        { "pan_cpu_s", "pan step at zoom 4, CPU", 1e3, "ms", "ms", 1e3 },
        { "drag_cpu_s", "selection drag of one symbol, CPU", 1e3, "ms", "ms", 1e3 },
        { "drag_frames", "selection drag of one symbol, frames", 1, "", "", 0 },
        { "save_cpu_s", "save, CPU", 1e3, "ms", "ms", 1e3 },
        { "undo_cpu_s", "undo of a move, CPU", 1e3, "ms", "ms", 1e3 },
    };

    std::printf("large page: median of %d runs; %d x %d view; symbol cells %.0f x %.0f\n", runs,
                kViewWidth, kViewHeight, kCell, kCell);
    std::printf("grid pages: cells of the grid; spread: rectangles of %.0f-%.0f px on an A3 page "
                "(%.0f x %.0f)\n",
                kSpreadSmallest, kSpreadLargest, kSpreadPage.width(), kSpreadPage.height());
    std::printf("%-36s", "");
    for (int count : counts)
        std::printf(" %10d", count);
    std::printf(" %10s", qPrintable(QStringLiteral("spread %1").arg(counts.back())));
    std::printf("   grid per symbol beyond %d    ratio %d/%d\n", counts.front(), counts.back(),
                counts.front());
    for (const Row &row : rows) {
        std::printf("%-36s", row.label);
        for (int count : counts)
            std::printf(" %7.1f %-2s", medians[count][QLatin1String(row.key)] * row.scale,
                        row.unit);
        std::printf(" %7.1f %-2s", medians[-counts.back()][QLatin1String(row.key)] * row.scale,
                    row.unit);
        const double first = medians[counts.front()][QLatin1String(row.key)];
        const double last = medians[counts.back()][QLatin1String(row.key)];
        if (row.perSymbolScale > 0 && counts.size() > 1 && counts.back() != counts.front()) {
            const double per = (last - first) / (counts.back() - counts.front());
            std::printf("   %12.4f %-2s", per * row.perSymbolScale, row.perSymbolUnit);
        } else {
            std::printf("   %15s", "");
        }
        if (counts.size() > 1 && first > 0)
            std::printf("   %8.2f", last / first);
        std::printf("\n");
    }
    // Memory per symbol of each page on its own, beyond the empty document.
    std::printf("%-36s", "resident per symbol (own page)");
    for (int count : counts)
        std::printf(" %7.1f KB", medians[count][QStringLiteral("rss_growth_mb")] * 1024 / count);
    std::printf(" %7.1f KB",
                medians[-counts.back()][QStringLiteral("rss_growth_mb")] * 1024 / counts.back());
    std::printf("\n");
    return 0;
}

} // namespace

// Opens path in the window, steps the view in to zoom 4 and back to the fitted view (so that
// the grab starts from painters fitted to a view), and writes the stage grabbed at size.
int grab(const QString &path, const QString &out, double size)
{
    Core core;
    if (!core.start()) {
        std::fprintf(stderr, "bench: the core did not start\n");
        return 1;
    }
    Window window(core.engine());
    if (!document().create() || !window.show() || !window.nextFrame() || !window.idle() ||
        !document().open(QUrl::fromLocalFile(path))) {
        std::fprintf(stderr, "bench: %s did not open\n", qPrintable(path));
        return 1;
    }
    ZStage *stage = document().mainStage();
    ZExplorer *explorer = window.explorer();
    if (!stage || !Window::waitFor([&]() { return explorer->page() == stage; }, 120000)) {
        std::fprintf(stderr, "bench: %s was not shown\n", qPrintable(path));
        return 1;
    }
    window.idle();
    explorer->setPagePosition(4.0, QPointF(stage->width() / 2, stage->height() / 2));
    window.idle();
    explorer->setPageZoomRatio(explorer->fittnessPageZoomRatio(), true);
    window.idle();
    QImage picture;
    bool answered = false;
    if (!ZGrabImage::instance().grabStage(stage, size,
                                          [&](QImage image) {
                                              picture = image;
                                              answered = true;
                                          }) ||
        !Window::waitFor([&]() { return answered; }, 120000) || picture.isNull() ||
        !picture.save(out)) {
        std::fprintf(stderr, "bench: the stage was not grabbed\n");
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv,
                          "Usage: zekra_bench_large_page [RUNS] [COUNT...]   (5 runs, counts 1000 "
                          "and 10000 by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QStringLiteral("--write"))
        return writeDocument(args[1].toInt(), args[2], Layout::Grid);
    if (args.size() == 3 && args[0] == QStringLiteral("--write-spread"))
        return writeDocument(args[1].toInt(), args[2], Layout::Spread);
    if (args.size() == 4 && args[0] == QStringLiteral("--write-copies"))
        return writeDocument(args[1].toInt(), args[3], Layout::Copies,
                             std::max(1.0, args[2].toDouble()));
    if (args.size() == 3 && args[0] == QStringLiteral("--measure"))
        return measure(args[1].toInt(), args[2], false);
    if (args.size() == 3 && args[0] == QStringLiteral("--measure-spread"))
        return measure(args[1].toInt(), args[2], true);
    if (args.size() == 4 && args[0] == QStringLiteral("--grab"))
        return grab(args[1], args[2], args[3].toDouble());

    const int runs = args.isEmpty() ? 5 : std::max(1, args[0].toInt());
    std::vector<int> counts;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i].toInt() > 0)
            counts.push_back(args[i].toInt());
    }
    if (counts.empty())
        counts = { 1000, 10000 };
    std::sort(counts.begin(), counts.end());
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return drive(runs, counts);
}
