// The vector half of zekra_bench_geodata.
//
// For each size it writes a shapefile in EPSG:4326 of that many twelve-vertex polygons (a grid
// over longitude 14..16, latitude 45..47, each with a unique "name" and "label" text) and, in a
// child process of its own with the core started on the offscreen platform, imports it onto a
// UTM zone 33N map sheet that is being edited, through ZHistory::addShapeFile, as a user does:
//   shapes  the polygons as shapes, no merge field, no labels;
//   merged  the polygons as shapes named by the merge field "name" (all values differ);
//   labels  the labels alone (text field "label").
// With --points it writes point files in place of the polygons (places on a jittered grid over
// the same area, each with a Chinese "label" of five to nine characters) and imports them:
//   points   the points as point symbols, no labels;
//   plabels  the points as point symbols with their labels.
// It prints the whole import's time (conversion on the worker, reading, symbols, the undo step),
// the time per feature, the CPU time of the process over the import (all threads; steadier than
// the time on a loaded machine), the resident memory after the import and the peak of the
// process, and, for the shapes, the conversion alone (ZGeoUtil::translateGeoVector) against
// gdal-bin's ogr2ogr with the same options on the same file (medians of three; ogr2ogr's time
// includes its process start). Last comes the growth of the time per feature from size to size,
// which is 1.0 for an import whose time is linear in the number of features, and the largest
// label import against its goal (50,000 labels within 10 s and 1 GB); for points, the goals of
// 50,000 points within 3 s without labels and 10 s with them, within 1 GB.
#include "ZBenchVectorImport.h"

#include "ZBenchCleanup.h"
#include "ZTestGeo.h"
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

#include <ogr_srs_api.h>

namespace ZBenchVectorImport {

namespace {

    const QString kMapGuid = QStringLiteral("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");
    constexpr int kVertices = 12;
    // A child that takes longer than this is stopped and its size reported as not finished.
    constexpr int kChildTimeoutMs = 10 * 60 * 1000;
    // The goal of a label-only import.
    constexpr int kLabelGoalCount = 50000;
    constexpr double kLabelGoalSeconds = 10;
    constexpr double kLabelGoalMb = 1024;
    // The goals of a point import: without and with labels.
    constexpr double kPointGoalSeconds = 3;
    constexpr double kPointLabelGoalSeconds = 10;

    double median(std::vector<double> values)
    {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values.at(values.size() / 2);
    }

    // CPU time of the whole process (every thread) in milliseconds.
    double cpuMs()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }

    // A field of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 when it does not read.
    long statusKb(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray prefix = QByteArray(field) + ':';
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
        }
        return 0;
    }

    // count twelve-vertex polygons on a grid over longitude 14..16, latitude 45..47.
    bool writePolygons(const QString &path, int count)
    {
        QList<ZTestGeo::Feature> rows;
        rows.reserve(count);
        const int side = int(std::ceil(std::sqrt(double(count))));
        const double cell = 2.0 / side;
        for (int i = 0; i < count; ++i) {
            const double cx = 14 + (i % side + 0.5) * cell;
            const double cy = 47 - (i / side + 0.5) * cell;
            QByteArray wkt("POLYGON ((");
            for (int k = 0; k <= kVertices; ++k) {
                const double angle = 2 * M_PI * (k % kVertices) / kVertices;
                // Every other vertex drawn in, so no two polygons share a simple outline.
                const double radius = cell * (k % 2 ? 0.3 : 0.42);
                if (k > 0)
                    wkt += ',';
                wkt += QByteArray::number(cx + radius * std::cos(angle), 'g', 17) + ' ' +
                    QByteArray::number(cy + radius * std::sin(angle), 'g', 17);
            }
            wkt += "))";
            rows.append({ wkt, QByteArray("P") + QByteArray::number(i),
                          QByteArray("L") + QByteArray::number(i) });
        }
        return ZTestGeo::writeVector(path, "ESRI Shapefile", 4326, wkbPolygon, rows);
    }

    // count places on a jittered grid over longitude 14..16, latitude 45..47, named like
    // villages: a place word and a number, five to nine characters.
    bool writePoints(const QString &path, int count)
    {
        static const char *const kWords[] = { "王家庄", "东山村", "河口镇", "新城区",
                                              "柳树沟", "石桥",   "北营子", "南关街道" };
        QList<ZTestGeo::Feature> rows;
        rows.reserve(count);
        const int side = int(std::ceil(std::sqrt(double(count))));
        const double cell = 2.0 / side;
        quint32 seed = 12345;
        auto jitter = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return double(seed >> 8) / double(1u << 24) - 0.5;
        };
        for (int i = 0; i < count; ++i) {
            const double x = 14 + (i % side + 0.5 + 0.8 * jitter()) * cell;
            const double y = 47 - (i / side + 0.5 + 0.8 * jitter()) * cell;
            const QByteArray wkt = "POINT (" + QByteArray::number(x, 'g', 17) + ' ' +
                QByteArray::number(y, 'g', 17) + ')';
            rows.append({ wkt, QByteArray("P") + QByteArray::number(i),
                          QByteArray(kWords[i % 8]) + QByteArray::number(i % 9973) });
        }
        return ZTestGeo::writeVector(path, "ESRI Shapefile", 4326, wkbPoint, rows);
    }

    bool isPointKind(const QString &kind)
    {
        return kind == QLatin1String("points") || kind == QLatin1String("plabels");
    }

    // The conversion alone, as the import runs it on its worker; milliseconds, negative on failure.
    double convertOnce(const QString &source, const QString &wkt)
    {
        QEventLoop loop;
        bool succeeded = false;
        QElapsedTimer timer;
        timer.start();
        ZGeoUtil::translateGeoVector(source, wkt, [&](bool ok, const QString &, const QRectF &) {
            succeeded = ok;
            loop.quit();
        });
        loop.exec();
        const double ms = timer.nsecsElapsed() / 1e6;
        return succeeded ? ms : -1;
    }

    // ogr2ogr with the options of the conversion (GeoPackage, the target reference).
    double ogr2ogrOnce(const QString &ogr2ogr, const QString &source, const QString &wkt,
                       const QString &target)
    {
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        const int code = ZBenchCleanup::execute(ogr2ogr,
                                                { QStringLiteral("-f"), QStringLiteral("GPKG"),
                                                  QStringLiteral("-t_srs"), wkt, target, source });
        const double ms = timer.nsecsElapsed() / 1e6;
        return code == 0 ? ms : -1;
    }

    // Imports the file onto the map being edited and waits for its end; milliseconds,
    // negative when the import reported a failure or did not end.
    double importOnce(const QString &source, const QString &kind)
    {
        QUndoStack *stack = history().undoStack();
        const int before = stack->count();
        QEventLoop loop;
        bool failed = false;
        // The import ends once its step is on the stack and its progress has gone (in either
        // order).
        auto ended = [&] {
            if (stack->count() > before && !history().geoImporting())
                loop.quit();
        };
        const auto done = QObject::connect(&history(), &ZHistory::geoImportChanged, &loop, ended);
        const auto step = QObject::connect(stack, &QUndoStack::indexChanged, &loop, ended);
        const auto tip =
            QObject::connect(&logger(), &ZLogger::infoChanged, &loop, [&](const QString &info) {
                if (info.contains(QStringLiteral("地理数据"))) {
                    std::fprintf(stderr, "%s\n", qPrintable(info));
                    failed = true;
                    loop.quit();
                }
            });
        QTimer::singleShot(kChildTimeoutMs, &loop, [&] {
            failed = true;
            loop.quit();
        });
        QElapsedTimer timer;
        timer.start();
        const bool shapes = kind != QLatin1String("labels");
        const bool labels = kind == QLatin1String("labels") || kind == QLatin1String("plabels");
        history().addShapeFile(QUrl::fromLocalFile(source), shapes,
                               kind == QLatin1String("merged") ? QStringLiteral("name") : QString(),
                               labels ? QStringLiteral("label") : QString());
        if ((stack->count() == before || history().geoImporting()) && !failed)
            loop.exec();
        const double ms = timer.nsecsElapsed() / 1e6;
        QObject::disconnect(done);
        QObject::disconnect(step);
        QObject::disconnect(tip);
        return failed ? -1 : ms;
    }

    struct Result
    {
        QString kind;
        int count = 0;
        double importMs = -1;
        double cpuMs = -1;
        long rssKb = 0;
        long peakKb = 0;
        double convertMs = -1;
        double ogr2ogrMs = -1;
    };

    // A result whose figures are the medians of runs (of one kind and count).
    Result medianOf(const QList<Result> &runs)
    {
        Result m = runs.constFirst();
        auto of = [&](auto field) {
            std::vector<double> values;
            for (const Result &r : runs)
                values.push_back(double(r.*field));
            return median(values);
        };
        m.importMs = of(&Result::importMs);
        m.cpuMs = of(&Result::cpuMs);
        m.rssKb = long(of(&Result::rssKb));
        m.peakKb = long(of(&Result::peakKb));
        m.convertMs = of(&Result::convertMs);
        m.ogr2ogrMs = of(&Result::ogr2ogrMs);
        return m;
    }

    void printRow(const Result &r)
    {
        std::printf("%-7s %8d %11.1f %10.1f %11.1f %9.1f %9.1f", qPrintable(r.kind), r.count,
                    r.importMs, 1000.0 * r.importMs / r.count, r.cpuMs, r.rssKb / 1024.0,
                    r.peakKb / 1024.0);
        if (r.ogr2ogrMs > 0)
            std::printf(" %11.1f %11.1f %7.2f", r.convertMs, r.ogr2ogrMs,
                        r.convertMs / r.ogr2ogrMs);
        std::printf("\n");
        std::fflush(stdout);
    }

    QList<Result> parse(const QByteArray &output)
    {
        QList<Result> results;
        for (const QByteArray &line : output.split('\n')) {
            const QList<QByteArray> words = line.simplified().split(' ');
            if (words.size() != 9 || words.at(0) != "RESULT")
                continue;
            Result result;
            result.kind = QString::fromLatin1(words.at(1));
            result.count = words.at(2).toInt();
            result.importMs = words.at(3).toDouble();
            result.cpuMs = words.at(4).toDouble();
            result.rssKb = words.at(5).toLong();
            result.peakKb = words.at(6).toLong();
            result.convertMs = words.at(7).toDouble();
            result.ogr2ogrMs = words.at(8).toDouble();
            results.append(result);
        }
        return results;
    }

} // namespace

int child(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 5)
        return 2;
    const QString kind = arguments.at(2);
    const int count = arguments.at(3).toInt();
    const QString ogr2ogr = arguments.at(4);
    QTemporaryDir work;
    if (count <= 0 || !work.isValid())
        return 2;
    ZBenchCleanup::removeOnSignal(work.path());

    ZekraCoreFixture core;
    if (!core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()) || !core.start()) {
        std::fprintf(stderr, "vector import: the core does not start\n");
        return 1;
    }
    const bool points = isPointKind(kind);
    const QString source =
        work.filePath(points ? QStringLiteral("places.shp") : QStringLiteral("polygons.shp"));
    if (!(points ? writePoints(source, count) : writePolygons(source, count))) {
        std::fprintf(stderr, "vector import: cannot write the features\n");
        return 1;
    }
    const QString utm = ZTestGeo::epsgWkt(32633);

    double convertMs = 0;
    double ogr2ogrMs = 0;
    if (kind == QLatin1String("shapes") || kind == QLatin1String("points")) {
        std::vector<double> converts, references;
        const QString target = work.filePath(QStringLiteral("ogr2ogr.gpkg"));
        // Three interleaved runs after a warm-up of each.
        for (int run = 0; run <= 3; ++run) {
            const double convert = convertOnce(source, utm);
            const double reference = ogr2ogrOnce(ogr2ogr, source, utm, target);
            if (convert < 0 || reference < 0) {
                std::fprintf(stderr, "vector import: a conversion failed (%.0f, %.0f)\n", convert,
                             reference);
                return 1;
            }
            if (run > 0) {
                converts.push_back(convert);
                references.push_back(reference);
            }
        }
        convertMs = median(converts);
        ogr2ogrMs = median(references);
    }

    // A UTM zone 33N sheet covering the polygons, entered for editing, as a user imports
    // onto a sheet.
    if (!document().create())
        return 1;
    ZStage *stage = document().mainStage();
    designer().setDesignPage(nullptr);
    stage->setSize(QSizeF(800, 1000));
    const QVariantMap args { { "spatialReference", utm },
                             { "spatialPosition", QRectF(400000, 5250000, 200000, -300000) },
                             { "content", QRectF(0, 0, 500, 750) } };
    auto *map = qobject_cast<ZMapStage *>(resource().createVisualByGuid(kMapGuid, args));
    if (!map)
        return 1;
    ZSymbol *sheet = ZSymbol::createSymbol();
    sheet->setVisual(map, true);
    stage->appendSymbol(sheet);
    designer().setDesignPage(map);

    const double cpuBefore = cpuMs();
    const double importMs = importOnce(source, kind);
    const double importCpuMs = cpuMs() - cpuBefore;
    const long rss = statusKb("VmRSS");
    const long peak = statusKb("VmHWM");
    if (importMs < 0)
        return 1;
    // What the import made: one group holding a symbol per polygon or label, or for a large
    // point file one point layer drawing every point.
    const QList<ZSymbol *> children = map->symbolChildren();
    QObject *visual = children.isEmpty() ? nullptr : children.last()->visual();
    auto *group = qobject_cast<ZPage *>(visual);
    auto *layer = qobject_cast<ZMapPointLayer *>(visual);
    const int made = group ? group->symbolChildrenCount() : layer ? layer->pointCount() : 0;
    if (points ? made == 0 : made != count) {
        std::fprintf(stderr, "vector import: %d symbols for %d features\n", made, count);
        return 1;
    }
    std::printf("RESULT %s %d %.1f %.1f %ld %ld %.1f %.1f\n", qPrintable(kind), count, importMs,
                importCpuMs, rss, peak, convertMs, ogr2ogrMs);
    std::fflush(stdout);
    // The document's tens of thousands of symbols are not torn down one by one: the figures
    // are printed, and the process ends here.
    std::_Exit(0);
}

int run(const QString &program, const QString &ogr2ogr, const Options &options)
{
    if (ogr2ogr.isEmpty()) {
        std::fprintf(stderr, "zekra_bench_geodata: ogr2ogr is needed (gdal-bin)\n");
        return 1;
    }
    const QStringList counts = !options.sizes.isEmpty() ? options.sizes
        : options.points
        ? QStringList { QStringLiteral("50000") }
        : QStringList { QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("50000") };
    const QStringList kinds = options.points
        ? QStringList { QStringLiteral("points"), QStringLiteral("plabels") }
        : QStringList { QStringLiteral("shapes"), QStringLiteral("merged"),
                        QStringLiteral("labels") };
    // Every child's files lie in one folder, which an interrupted run removes.
    QTemporaryDir top;
    if (!top.isValid())
        return 1;
    ZBenchCleanup::removeOnSignal(top.path());
    if (options.points)
        std::printf("\nvector import: points with Chinese place names in EPSG:4326 onto a UTM "
                    "zone 33N sheet (each import in a process of its own)\n");
    else
        std::printf("\nvector import: twelve-vertex polygons in EPSG:4326 onto a UTM zone 33N "
                    "sheet (each size in a process of its own)\n");
    std::printf("%-7s %8s %11s %10s %11s %9s %9s %11s %11s %7s\n", "kind", "features", "import ms",
                "us/feature", "CPU ms", "RSS MB", "peak MB", "convert ms", "ogr2ogr ms", "ratio");
    std::fflush(stdout);
    int failures = 0;
    // Per kind, per count: the runs.
    QMap<QString, QList<QList<Result>>> byKind;
    for (const QString &kind : kinds) {
        for (const QString &count : counts) {
            QList<Result> runs;
            for (int repeat = 0; repeat < options.repeats; ++repeat) {
                QTemporaryDir temp(top.filePath(QStringLiteral("run-XXXXXX")));
                QProcess process;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
                environment.insert(QStringLiteral("TMPDIR"), temp.path());
                environment.insert(QStringLiteral("ZEKRA_TEST_SOURCE_DIR"),
                                   QStringLiteral(ZEKRA_BENCH_TESTS_DIR));
                process.setProcessEnvironment(environment);
                process.start(program, { QString::fromLatin1(kChildSwitch), kind, count, ogr2ogr });
                if (process.waitForStarted(-1))
                    ZBenchCleanup::setChild(process.processId());
                const bool finished = process.waitForFinished(kChildTimeoutMs + 60000);
                if (!finished) {
                    process.kill();
                    process.waitForFinished(10000);
                }
                ZBenchCleanup::setChild(0);
                const QList<Result> results = parse(process.readAllStandardOutput());
                if (!finished || process.exitCode() != 0 || results.isEmpty()) {
                    ++failures;
                    std::printf("%-7s %8s %s\n", qPrintable(kind), qPrintable(count),
                                finished ? "failed" : "not finished in time");
                    // The core's start-up notes are left out; the child's last lines say why.
                    const QList<QByteArray> lines = process.readAllStandardError().split('\n');
                    for (const QByteArray &line : lines.mid(std::max(0, lines.size() - 8)))
                        std::printf("    %s\n", line.constData());
                    std::fflush(stdout);
                    continue;
                }
                const Result &r = results.constFirst();
                runs.append(r);
                printRow(r);
            }
            if (runs.isEmpty())
                continue;
            byKind[kind].append(runs);
            if (runs.size() > 1) {
                Result m = medianOf(runs);
                m.kind = QStringLiteral("median");
                printRow(m);
            }
        }
    }
    std::printf("growth of the time per feature (1.0 is linear):\n");
    for (const QString &kind : kinds) {
        const QList<QList<Result>> &sizes = byKind.value(kind);
        if (sizes.size() < 2)
            continue;
        std::printf("  %-7s", qPrintable(kind));
        for (int i = 1; i < sizes.size(); ++i) {
            const Result a = medianOf(sizes.at(i - 1));
            const Result b = medianOf(sizes.at(i));
            std::printf("  %d -> %d: %.2f (CPU %.2f)", a.count, b.count,
                        (b.importMs / b.count) / (a.importMs / a.count),
                        (b.cpuMs / b.count) / (a.cpuMs / a.count));
        }
        std::printf("\n");
    }
    // The goals, printed for the largest import of each kind that has one (the median of its
    // runs): time and the peak of its process.
    auto goal = [&](const QString &kind, const char *what, double seconds, double mb) {
        const QList<QList<Result>> &sizes = byKind.value(kind);
        if (sizes.isEmpty())
            return;
        const Result r = medianOf(sizes.constLast());
        const double took = r.importMs / 1000;
        const double peakMb = r.peakKb / 1024.0;
        std::printf("%s goal: %d in %.1f s (goal <= %.0f s for %d), peak %.0f MB (goal <= %.0f "
                    "MB): %s\n",
                    what, r.count, took, seconds, kLabelGoalCount, peakMb, mb,
                    took <= seconds && peakMb <= mb ? "met" : "not met");
    };
    goal(QStringLiteral("labels"), "labels", kLabelGoalSeconds, kLabelGoalMb);
    goal(QStringLiteral("points"), "points", kPointGoalSeconds, kLabelGoalMb);
    goal(QStringLiteral("plabels"), "points with labels", kPointLabelGoalSeconds, kLabelGoalMb);
    return failures == 0 ? 0 : 1;
}

} // namespace ZBenchVectorImport
