// Prints how long grab-cut matting takes for a small and a large region: the work picture is
// scaled to about 65536 pixels, so both should take roughly the same time.
// Usage: zekra_bench_matting [runs]   (3 runs by default)
#include "ZBenchInterrupt.h"
#include "mobile/ZMatting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>

namespace {

// A dark disc (three fifths of the side) in the middle of a light noisy square.
QImage picture(int side)
{
    QRandomGenerator random(side);
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < side; ++x) {
            const int noise = random.bounded(-20, 21);
            line[x] = qRgba(215 + noise, 215 + noise, 215 + noise, 255);
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawEllipse(QRectF(side * 0.2, side * 0.2, side * 0.6, side * 0.6));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv, "Usage: zekra_bench_matting [runs]   (3 runs by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    // Silence the functions' own debug lines.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    for (const int regionSide : { 300, 2000 }) {
        // The picture leaves room for the work area's margin around the region.
        const int side = regionSide * 5 / 4;
        const QImage source = picture(side);
        const double margin = (side - regionSide) / 2.0;
        QPainterPath region;
        region.addEllipse(QRectF(margin, margin, regionSide, regionSide));
        qint64 best = -1;
        qint64 total = 0;
        bool ok = true;
        for (int run = 0; run < runs; ++run) {
            QImage image = source;
            QPainterPath path = region;
            QElapsedTimer timer;
            timer.start();
            ok = mattingImageByGrabcut(image, path, false, false, 1) && ok;
            const qint64 ms = timer.elapsed();
            total += ms;
            best = best < 0 ? ms : qMin(best, ms);
        }
        std::printf("mattingImageByGrabcut %d x %d region: best %lld ms, mean %lld ms over %d "
                    "runs%s\n",
                    regionSide, regionSide, static_cast<long long>(best),
                    static_cast<long long>(total / runs), runs, ok ? "" : " (FAILED)");
    }
    return 0;
}
