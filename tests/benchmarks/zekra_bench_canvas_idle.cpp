// What a raster canvas costs while nobody touches it. A 4000 x 4000 canvas (a noisy picture)
// on the page view of a shown window, the whole canvas in view, and for each state the CPU
// time of the whole process (GUI, render and driver threads) over SECONDS of idle event loop,
// as a share of one core, with the frames drawn in that time:
//   outside edit mode   the selection tool is the page view's tool;
//   edit, no selection  the canvas editor is installed in the pen mode;
//   edit, crawling      the editor in the select mode with a selection of 3000 x 3000
//                       pixels, whose outline crawls after a pointer move over the canvas
//                       (measured for the time the crawl lasts, less a margin);
//   edit, selection     the same once the crawl holds still, with no input;
// and, outside edit mode, the CPU time of one repaint of the canvas (median of 5).
// Usage: zekra_bench_canvas_idle [SECONDS]   (10 by default)
// Needs a display with OpenGL (xvfb-run).
#include "ZBenchInterrupt.h"
#include "ZCanvasPageFixture.h"
#include "ZPageViewFixture.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "document/ZStage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainterPath>
#include <QQuickView>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kSide = 4000;

// Process CPU time (all threads) in milliseconds.
double cpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

QImage noisyPicture()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(11);
    for (int y = 0; y < kSide; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < kSide; ++x)
            line[x] = 0xff000000u | (random.generate() & 0x00ffffffu);
    }
    return image;
}

// Lets the window settle (its frames for the last change drawn) unless told not to, then runs
// the event loop for seconds and prints the CPU share and the frames drawn.
void measureIdle(ZPageViewFixture &page, const char *what, double seconds, bool settle = true)
{
    if (settle) {
        page.renderFrame();
        // A second of quiet lets late frames and timers of the last change run out.
        QTest::qWait(1000);
    }
    // On standard error, for a profiler to start on.
    std::fprintf(stderr, "measuring: %s\n", what);
    QSignalSpy frames(page.window(), &QQuickWindow::frameSwapped);
    QElapsedTimer wall;
    const double cpu0 = cpuMs();
    wall.start();
    // The measurement itself: the idle event loop runs for the whole time.
    QTest::qWait(int(seconds * 1000));
    const double cpu = cpuMs() - cpu0;
    const double elapsed = double(wall.elapsed());
    std::printf("  %-20s CPU %7.1f ms in %5.1f s = %5.2f %% of a core, %d frames\n", what, cpu,
                elapsed / 1000.0, 100.0 * cpu / elapsed, int(frames.count()));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv,
                          "Usage: zekra_bench_canvas_idle [SECONDS]   (10 by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;

    ZPageViewFixture page;
    if (!page.start() || !page.setUpPage()) {
        std::fprintf(stderr, "the page view did not start\n");
        return 1;
    }
    ZCanvasPageFixture canvases(page);
    ZCanvas *canvas = canvases.addCanvas(QPointF(0, 0), noisyPicture(), 10);
    canvas->releaseRaster();
    // The whole canvas in the 1000 x 800 view.
    page.showPage(0.18, QPointF(140, 40));
    std::printf("canvas %d x %d, view %d x %d, %d s per state\n", kSide, kSide,
                ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight, seconds);

    measureIdle(page, "outside edit mode", seconds);
    std::vector<double> repaints;
    for (int i = 0; i < 5; ++i) {
        QSignalSpy frames(page.window(), &QQuickWindow::frameSwapped);
        const double cpu0 = cpuMs();
        canvas->canvas()->update();
        frames.wait(10000);
        repaints.push_back(cpuMs() - cpu0);
        // A pause between repaints, so one repaint's work does not run into the next.
        QTest::qWait(200);
    }
    std::sort(repaints.begin(), repaints.end());
    std::printf("  %-20s CPU %7.1f ms (median of 5)\n", "one canvas repaint", repaints[2]);

    auto editor = std::make_unique<ZCanvasEditor>();
    canvases.install(*editor, canvas, ZCanvasEditor::Normal);
    measureIdle(page, "edit, no selection", seconds);

    editor->setMode(ZCanvasEditor::Select);
    QPainterPath selection;
    selection.addRect(QRectF(500, 500, 3000, 3000));
    editor->setSelection(selection, true);
    QElapsedTimer regionWait;
    regionWait.start();
    while (editor->canvasSelection().isRegionTaskRunning() && regionWait.elapsed() < 20000)
        QTest::qWait(20);
    // The crawl: a pointer move over the canvas starts it for CrawlHold.
    QTest::mouseMove(page.window(), page.stageToWindow(QPointF(2000, 2000)));
    QTest::qWait(100); // the move is delivered and the crawl has started
    std::printf("  crawling after the move: %s\n",
                editor->canvasSelection().crawling() ? "yes" : "no");
    measureIdle(page, "edit, crawling", (ZCanvasSelection::CrawlHold - 400) / 1000.0, false);
    QElapsedTimer holdWait;
    holdWait.start();
    while (editor->canvasSelection().crawling() && holdWait.elapsed() < 20000)
        QTest::qWait(20);
    std::printf("  crawl held still %.1f s after the move\n",
                (holdWait.elapsed() + 100 + ZCanvasSelection::CrawlHold - 400) / 1000.0);
    measureIdle(page, "edit, selection", seconds);
    const QSize texture = canvas->canvas()->textureSize();
    std::printf("  canvas texture %d x %d (empty: the item's own size)\n", texture.width(),
                texture.height());

    canvases.removeEditor(editor);
    page.tearDownPage();
    page.stop();
    return 0;
}
