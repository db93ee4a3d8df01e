// Compares the raster import of the geodata service with gdal-bin's gdalwarp on the same input,
// in one run on the same machine.
//
// It writes a 4000 x 4000 RGB GeoTIFF in EPSG:4326 (longitude 14..16, latitude 45..47) and
// reprojects it into UTM zone 33N (EPSG:32633) in three ways, interleaved in each run so that
// all three see the same load: the whole ZGeoUtil::translateGeoImage (warp into memory, PNG),
// the GeoTIFF warp alone (warpImg), and the program gdalwarp with the same options ("-overwrite
// -of GTiff -t_srs <wkt> -r bilinear -wo NUM_THREADS=ALL_CPUS"; its time includes its process
// start). It prints the medians and the ratios to gdalwarp and the PNG's size, then compares
// the import's PNG with gdalwarp's output: the largest RGB difference and the number of pixels
// differing by more than 1 DN, both over the PNG's opaque pixels, and whether the
// georeferenced rectangles agree.
//
// Then the vector import of generated polygon and point files against ogr2ogr, each size in a
// child process of its own (see geodata/ZBenchVectorImport.cpp). The usage text below lists
// the ways to run it. An interrupted run removes its temporary folder.
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/GeoReader/ZGeoWarp.h"
#include "geodata/ZBenchCleanup.h"
#include "geodata/ZBenchVectorImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRectF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

namespace {

// Goes to stdout with status 0 for a help request, and to stderr with status 2 after arguments
// that were rejected.
const char kUsage[] =
    "Usage: zekra_bench_geodata [RUNS [GDALWARP]]\n"
    "       zekra_bench_geodata --vector [COUNT...]\n"
    "       zekra_bench_geodata --points [--repeat N] [COUNT...]\n"
    "       zekra_bench_geodata --help\n"
    "\n"
    "Without an option: the raster import of a 4000 x 4000 GeoTIFF against gdalwarp (RUNS runs,\n"
    "5 by default; GDALWARP from PATH by default), then the vector half.\n"
    "--vector  the vector half alone: polygon files of COUNT features (1000 10000 50000 by\n"
    "          default) imported as shapes, as named shapes and as labels, beside ogr2ogr.\n"
    "--points  point files of COUNT places (50000 by default) imported as point symbols, then\n"
    "          as point symbols with labels, N times each (1 by default), beside ogr2ogr's time\n"
    "          on the same file; with the medians when N > 1.\n"
    "Each import runs in a process of its own and prints its time, CPU time and memory.\n";

// A whole positive number from text, or 0.
int positive(const char *text)
{
    // Zero doubles as the rejection value, so callers need a single test: "12" gives 12, while
    // "0", "-3", "12x", an empty string and a number too large for int all give 0.
    bool ok = false;
    const int value = QByteArray(text).toInt(&ok);
    return ok && value > 0 ? value : 0;
}

// Used for both width and height, so the raster, its band buffer and the printed title stay in
// step.
const int kSize = 4000;
// The pixel size is derived from a fixed extent of 2 degrees: 2.0 / 4000 = 0.0005 degrees.
// Changing kSize therefore changes the resolution, not the area covered.
const double kWest = 14, kNorth = 47, kPixel = 2.0 / kSize;

// Takes a copy, so sorting leaves the caller's run order alone. An even count gives the upper of
// the two middle values: of four, the one at index 2. The list must not be empty, which holds here
// because at least one run is counted.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Returns the definition as WKT text, or an empty string when GDAL cannot look up the code or
// export it. Both the text and the reference belong to this function and are released on either
// outcome.
QString epsgWkt(int code)
{
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    char *text = nullptr;
    QString wkt;
    if (OSRImportFromEPSG(reference, code) == OGRERR_NONE &&
        OSRExportToWkt(reference, &text) == OGRERR_NONE)
        wkt = QString::fromUtf8(text);
    // The text is still null if the lookup failed and the export was skipped; CPLFree accepts
    // that.
    CPLFree(text);
    OSRDestroySpatialReference(reference);
    return wkt;
}

// A photo-like RGB raster: smooth fields with noise, no pixel black.
bool writeSource(const QString &path)
{
    // The driver lookup by name needs GDALAllRegister to have run, which main does before calling
    // this.
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName("GTiff"), path.toUtf8().constData(),
                                      kSize, kSize, 3, GDT_Byte, nullptr);
    if (!dataset)
        return false;
    // GDAL's order: west edge, pixel width, rotation, north edge, rotation, pixel height. The
    // height is negative because rows run southwards: the bottom edge is 47 - 4000 * 0.0005 = 45.
    double transform[6] = { kWest, kPixel, 0, kNorth, 0, -kPixel };
    GDALSetGeoTransform(dataset, transform);
    const QByteArray wkt = epsgWkt(4326).toUtf8();
    GDALSetProjection(dataset, wkt.constData());
    // A fixed seed gives the same pixels in each run of the program, so timings and PNG sizes can
    // be compared between runs.
    QRandomGenerator random(7);
    // One buffer serves the three bands in turn; each is written out before the next overwrites
    // it.
    std::vector<quint8> band(size_t(kSize) * kSize);
    bool ok = true;
    for (int b = 0; ok && b < 3; ++b) {
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // Integer division makes steps 16 pixels wide and 24 high, with slopes that differ
                // by band. For b = 0, x = 160, y = 48 it gives 10 * 1 + 2 * 3 = 16, so the stored
                // value lies between 36 and 67.
                const int smooth = (x / 16 * (b + 1) + y / 24 * (3 - b)) % 200;
                // The largest sum is 20 + 199 + 31 = 250, which fits a byte without wrapping; the
                // smallest is 20, which keeps every pixel off black.
                band[size_t(y) * kSize + x] = quint8(20 + smooth + int(random.bounded(32u)));
            }
        }
        // GDAL counts bands from 1. The two closing zeros mean tightly packed samples, matching
        // the layout of the buffer.
        ok = GDALRasterIO(GDALGetRasterBand(dataset, b + 1), GF_Write, 0, 0, kSize, kSize,
                          band.data(), kSize, kSize, GDT_Byte, 0, 0) == CE_None;
    }
    // Closing flushes the file to disk, which must happen before the import and gdalwarp open it
    // by path.
    GDALClose(dataset);
    return ok;
}

// What the import's callback delivered. The rectangle is in target coordinates and is later
// compared with one built from gdalwarp's geotransform.
struct Import
{
    bool ok = false;
    QString png;
    QRectF rect;
};

// Makes the callback-based import synchronous, so that it can be timed like the other two. The
// callback writes to locals of this function, which stay alive because the nested loop returns
// only after quit(). This counts on the callback arriving through the event loop: a quit() before
// exec() would have no effect.
Import runImport(const QString &source, const QString &wkt)
{
    Import result;
    QEventLoop loop;
    ZGeoUtil::translateGeoImage(source, wkt, [&](bool ok, const QString &path, const QRectF &rect) {
        result.ok = ok;
        result.png = path;
        result.rect = rect;
        loop.quit();
    });
    loop.exec();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    // Tested first, so that a child process leaves before the argument check and the application
    // object meant for the parent.
    if (argc > 1 && std::strcmp(argv[1], ZBenchVectorImport::kChildSwitch) == 0)
        return ZBenchVectorImport::child(argc, argv);
    const char *first = argc > 1 ? argv[1] : "";
    if (std::strcmp(first, "--help") == 0 || std::strcmp(first, "-h") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool vector = std::strcmp(first, "--vector") == 0;
    const bool points = std::strcmp(first, "--points") == 0;
    // The raster mode takes at most a run count and a program path, and the count must be a
    // positive number: "10" passes, "0" and an unknown option do not.
    if (argc > 1 && !vector && !points && (argc > 3 || !positive(first))) {
        std::fprintf(stderr, "zekra_bench_geodata: unknown arguments\n%s", kUsage);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (vector || points) {
        ZBenchVectorImport::Options options;
        options.points = points;
        // Drops the program name and the mode switch, leaving the counts and perhaps --repeat.
        QStringList rest = QCoreApplication::arguments().mid(2);
        // The switch is recognised only directly after --points. From "--points --repeat 3 1000"
        // this takes 3 as the repeats and leaves 1000 as a size. A missing number reads as an
        // empty string, becomes 0 and is rejected below.
        if (points && rest.value(0) == QLatin1String("--repeat")) {
            options.repeats = positive(rest.value(1).toUtf8().constData());
            rest = rest.mid(2);
        }
        options.sizes = rest;
        // One bad size sets the repeats to 0, and later good sizes keep that 0, so the single test
        // below covers the sizes and the repeat count together.
        for (const QString &size : qAsConst(rest))
            options.repeats = positive(size.toUtf8().constData()) ? options.repeats : 0;
        if (options.repeats <= 0) {
            std::fprintf(stderr, "zekra_bench_geodata: unknown arguments\n%s", kUsage);
            return 2;
        }
        return ZBenchVectorImport::run(QCoreApplication::applicationFilePath(), ogr2ogr, options);
    }
    const int runs = argc > 1 ? positive(first) : 5;
    const QString gdalwarp = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                      : QStandardPaths::findExecutable(QStringLiteral("gdalwarp"));
    if (gdalwarp.isEmpty()) {
        std::fprintf(stderr, "zekra_bench_geodata: gdalwarp is needed (gdal-bin)\n");
        return 1;
    }
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    // The destructor of the temporary folder does not run when a signal ends the process, so the
    // path is registered for removal separately.
    ZBenchCleanup::removeOnSignal(work.path());
    // The service's temporary files go to the work folder too.
    qputenv("TMPDIR", QFile::encodeName(work.path()));
    GDALAllRegister();

    const QString source = work.filePath(QStringLiteral("source.tif"));
    if (!writeSource(source)) {
        std::fprintf(stderr, "zekra_bench_geodata: cannot write the source\n");
        return 1;
    }
    const QString wkt = epsgWkt(32633);
    const QString reference = work.filePath(QStringLiteral("gdalwarp.tif"));
    const QString warped = work.filePath(QStringLiteral("warpimg.tif"));
    // The -overwrite option matters because each round writes to the same output: without it
    // gdalwarp would warp into the file left by the round before.
    const QStringList arguments { QStringLiteral("-q"),
                                  QStringLiteral("-overwrite"),
                                  QStringLiteral("-of"),
                                  QStringLiteral("GTiff"),
                                  QStringLiteral("-t_srs"),
                                  wkt,
                                  QStringLiteral("-r"),
                                  QStringLiteral("bilinear"),
                                  QStringLiteral("-wo"),
                                  QStringLiteral("NUM_THREADS=ALL_CPUS"),
                                  source,
                                  reference };

    std::vector<double> imports, warps, references;
    Import last;
    // The bound is inclusive because round 0 is extra: 5 runs make six rounds, five of them
    // counted.
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Import import = runImport(source, wkt);
        const double importMs = timer.nsecsElapsed() / 1e6;
        if (!import.ok) {
            std::fprintf(stderr, "zekra_bench_geodata: the import failed\n");
            return 1;
        }
        // Only the newest picture is kept, for the comparison after the loop. The removal falls
        // between two timings and is in neither. It relies on each import writing to a path of its
        // own.
        if (!last.png.isEmpty())
            QFile::remove(last.png);
        last = import;

        timer.restart();
        if (!warpImg(source, warped, wkt)) {
            std::fprintf(stderr, "zekra_bench_geodata: warpImg failed\n");
            return 1;
        }
        const double warpMs = timer.nsecsElapsed() / 1e6;

        timer.restart();
        if (ZBenchCleanup::execute(gdalwarp, arguments) != 0) {
            std::fprintf(stderr, "zekra_bench_geodata: gdalwarp failed\n");
            return 1;
        }
        const double referenceMs = timer.nsecsElapsed() / 1e6;
        // The first round warms the caches and is not counted.
        if (run == 0)
            continue;
        imports.push_back(importMs);
        warps.push_back(warpMs);
        references.push_back(referenceMs);
    }

    const double importMedian = median(imports);
    const double warpMedian = median(warps);
    const double referenceMedian = median(references);
    std::printf("%d x %d RGB, EPSG:4326 -> UTM zone 33N, median of %d runs\n", kSize, kSize, runs);
    std::printf("translateGeoImage  %9.1f ms   ratio to gdalwarp %.2f\n", importMedian,
                importMedian / referenceMedian);
    std::printf("warpImg            %9.1f ms   ratio to gdalwarp %.2f\n", warpMedian,
                warpMedian / referenceMedian);
    std::printf("gdalwarp           %9.1f ms\n", referenceMedian);
    std::printf("PNG                %9.1f MB\n", QFileInfo(last.png).size() / 1048576.0);

    // The import's picture against gdalwarp's output.
    const QImage picture = QImage(last.png).convertToFormat(QImage::Format_ARGB32);
    GDALDatasetH dataset = GDALOpen(reference.toUtf8().constData(), GA_ReadOnly);
    if (!dataset || picture.isNull()) {
        std::fprintf(stderr, "zekra_bench_geodata: the outputs do not read\n");
        return 1;
    }
    const int width = GDALGetRasterXSize(dataset);
    const int height = GDALGetRasterYSize(dataset);
    double transform[6] = { 0, 1, 0, 0, 0, 1 };
    GDALGetGeoTransform(dataset, transform);
    std::printf("sizes: import %d x %d, gdalwarp %d x %d\n", picture.width(), picture.height(),
                width, height);
    // The comparison below uses one index for both images, so it needs equal sizes. A mismatch is
    // reported and the program goes on.
    if (picture.width() != width || picture.height() != height) {
        std::printf("pixels: not compared, the sizes differ\n");
    } else {
        std::vector<quint8> bands[3];
        for (int b = 0; b < 3; ++b) {
            bands[b].resize(size_t(width) * height);
            if (GDALRasterIO(GDALGetRasterBand(dataset, b + 1), GF_Read, 0, 0, width, height,
                             bands[b].data(), width, height, GDT_Byte, 0, 0) != CE_None) {
                std::fprintf(stderr, "zekra_bench_geodata: gdalwarp's output does not read\n");
                return 1;
            }
        }
        int largest = 0;
        qint64 differing = 0, opaque = 0;
        for (int y = 0; y < height; ++y) {
            // Reading the row as QRgb is valid because the picture was converted to ARGB32 above.
            const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            for (int x = 0; x < width; ++x) {
                if (qAlpha(line[x]) != 255)
                    continue;
                ++opaque;
                const size_t i = size_t(y) * width + x;
                // The largest of the three channel differences stands for the pixel, so it counts
                // once at most: (100, 50, 30) against (101, 50, 27) gives 3.
                const int difference = std::max({ std::abs(qRed(line[x]) - bands[0][i]),
                                                  std::abs(qGreen(line[x]) - bands[1][i]),
                                                  std::abs(qBlue(line[x]) - bands[2][i]) });
                largest = std::max(largest, difference);
                if (difference > 1)
                    ++differing;
            }
        }
        std::printf("pixels: %lld opaque, largest RGB difference %d, %lld differ by more than "
                    "1 DN\n",
                    static_cast<long long>(opaque), largest, static_cast<long long>(differing));
    }
    // The pixel height is negative, so this rectangle has its top at the north edge and a negative
    // height. The import's rectangle must follow the same convention to agree.
    const QRectF expected(transform[0], transform[3], width * transform[1], height * transform[5]);
    // A millionth of a pixel, but at least 1e-6 units. The width and height are allowed that much
    // per pixel: with 50 m pixels and 4000 columns, 0.00005 m at the edges and 0.2 m over the
    // width.
    const double tolerance = 1e-6 * std::max(1.0, std::abs(transform[1]));
    const bool agree = std::abs(last.rect.left() - expected.left()) <= tolerance &&
        std::abs(last.rect.top() - expected.top()) <= tolerance &&
        std::abs(last.rect.width() - expected.width()) <= tolerance * width &&
        std::abs(last.rect.height() - expected.height()) <= tolerance * height;
    std::printf("geotransforms agree: %s (import %.3f %.3f %.3f %.3f, gdalwarp %.3f %.3f %.3f "
                "%.3f)\n",
                agree ? "yes" : "no", last.rect.left(), last.rect.top(), last.rect.width(),
                last.rect.height(), expected.left(), expected.top(), expected.width(),
                expected.height());
    GDALClose(dataset);
    // The exit status comes from the vector half; differences found in the raster comparison are
    // printed but do not change it.
    return ZBenchVectorImport::run(QCoreApplication::applicationFilePath(), ogr2ogr,
                                   ZBenchVectorImport::Options());
}
