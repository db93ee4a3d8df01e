// Prints how long a single arrow takes to recompute its outline, and how long 100 handle drags
// take (each drag recomputes the outline), for the curved arrow and the two-footed arrow with
// 2, 10, 50 and 100 points. The axis curves measure their length once per segment over the
// growing path, so the cost rises with the square of the point count; a drag should stay well
// inside one frame (16 ms).
// Usage: zekra_bench_marks [runs]   (15 runs by default; the median is printed)
#include "MilitaryMark/ZMilitaryMarkBase.h"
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

    std::printf("%-16s %7s %16s %20s %16s\n", "mark", "points", "recompute (ms)", "100 drags (ms)",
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
            std::printf("%-16s %7d %16.3f %20.3f %16.3f\n", name, count, median(recompute), drag100,
                        drag100 / 100);
        }
    }
    return 0;
}
