// Prints how long a single arrow takes to recompute its outline, and how long 100 handle drags
// take (each drag recomputes the outline), for the curved arrow and the two-footed arrow with
// 2, 10, 50 and 100 points. The axis curves measure their length once per segment over the
// growing path, so the cost rises with the square of the point count; a drag should stay well
// inside one frame (16 ms). Then the same for the pincer (four points; a head handle and the
// joint dragged) and the multi-head arrows with 60 points, twenty heads (the first head handle
// and the first joint dragged).
// Usage: zekra_bench_marks [runs]   (15 runs by default; the median is printed)
#include "MilitaryMark/ZMilitaryMarkBase.h"
#include "ZBenchInterrupt.h"
#include "visuals/ZClassRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// A wavy axis from left to right; the two-footed arrow takes the first two points as its
// feet, so they are set apart across the axis.
QList<QPointF> axis(int count, bool feet)
{
    QList<QPointF> points;
    for (int i = 0; i < count; ++i)
        points << QPointF(20 * i, 60 * std::sin(i * 0.7));
    if (feet && count >= 2) {
        points[0] = QPointF(0, -40);
        points[1] = QPointF(0, 40);
    }
    return points;
}

// count / 3 heads side by side along the base y = 300, tips up.
QList<QPointF> heads(int count)
{
    QList<QPointF> points;
    for (int k = 0; k < count / 3; ++k)
        points << QPointF(40 * k, 300) << QPointF(40 * k + 5, 200) << QPointF(40 * k, 100);
    return points;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(
            argc, argv,
            "Usage: zekra_bench_marks [runs]   (15 runs by default; the median is printed)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    std::printf("%-22s %7s %16s %20s %16s\n", "mark", "points", "recompute (ms)", "100 drags (ms)",
                "one drag (ms)");
    for (const char *name : { "ZMArrowCurve", "ZMArrowTwoFoot2" }) {
        for (int count : { 2, 10, 50, 100 }) {
            const QList<QPointF> points = axis(count, QByteArray(name) == "ZMArrowTwoFoot2");
            std::vector<double> recompute;
            std::vector<double> drags;
            for (int run = 0; run < runs; ++run) {
                std::unique_ptr<ZMilitaryMarkBase> mark(
                    static_cast<ZMilitaryMarkBase *>(createObjectByClassName(name)));
                QElapsedTimer timer;
                timer.start();
                mark->setInnerCps(points, false);
                recompute.push_back(timer.nsecsElapsed() / 1e6);

                // Drag the barb base to and fro along the axis, then the barb out and in.
                const int inner = mark->innerCps().size();
                const QPointF earMid = mark->cp(inner + 1);
                const QPointF tip = mark->innerCps().last();
                const QPointF step = (earMid - tip) * 0.01;
                timer.restart();
                for (int i = 0; i < 100; ++i) {
                    const int handle = inner + (i % 2);
                    const QPointF base = mark->cp(handle);
                    mark->setCp(handle, base + (i % 4 < 2 ? step : -step));
                }
                drags.push_back(timer.nsecsElapsed() / 1e6);
                if (mark->markPath().isEmpty()) {
                    std::fprintf(stderr, "%s with %d points has no outline\n", name, count);
                    return 1;
                }
            }
            const double drag100 = median(drags);
            std::printf("%-22s %7d %16.3f %20.3f %16.3f\n", name, count, median(recompute), drag100,
                        drag100 / 100);
        }
    }

    // handles: the two handles dragged in turn (indexes after the inner points); step: the
    // distance of each drag.
    struct Case
    {
        const char *name;
        QList<QPointF> points;
        int handles[2];
        QPointF step;
    };
    const QList<QPointF> pincer { { 0, 100 }, { 100, 100 }, { 80, 0 } };
    const Case cases[] = {
        { "ZMTwoArrow", pincer, { 0, 2 }, QPointF(0.3, -0.3) },
        { "ZMArrowMultiHead", heads(60), { 0, 20 }, QPointF(0.3, -0.3) },
        { "ZMArrowMultiHeadClosed", heads(60), { 0, 20 }, QPointF(0.3, -0.3) },
    };
    for (const Case &c : cases) {
        std::vector<double> recompute;
        std::vector<double> drags;
        int count = 0;
        for (int run = 0; run < runs; ++run) {
            std::unique_ptr<ZMilitaryMarkBase> mark(
                static_cast<ZMilitaryMarkBase *>(createObjectByClassName(c.name)));
            QElapsedTimer timer;
            timer.start();
            mark->setInnerCps(c.points, false);
            recompute.push_back(timer.nsecsElapsed() / 1e6);

            count = mark->innerCps().size();
            timer.restart();
            for (int i = 0; i < 100; ++i) {
                const int handle = count + c.handles[i % 2];
                const QPointF at = mark->cp(handle);
                mark->setCp(handle, at + (i % 4 < 2 ? c.step : -c.step));
            }
            drags.push_back(timer.nsecsElapsed() / 1e6);
            if (mark->markPath().isEmpty()) {
                std::fprintf(stderr, "%s with %d points has no outline\n", c.name, count);
                return 1;
            }
        }
        const double drag100 = median(drags);
        std::printf("%-22s %7d %16.3f %20.3f %16.3f\n", c.name, count, median(recompute), drag100,
                    drag100 / 100);
    }
    return 0;
}
