// Compares packing and unpacking a document folder with the container codec against zip and
// unzip on the same files, in one run on the same machine.
//
// It generates two document folders: one of about 40 MB (sixteen 1600x1200 JPEG photos, four
// PNG pictures and a 4 MB JSON index of 10,000 symbols) and one of about 62 MB (four 5.7 MB
// noisy PNG pictures, the sixteen photos and a 5 MB index). For each, after one warm-up round
// it times each of the four operations (pack, "zip -6 -r", unpack, "unzip -o") the given
// number of times, interleaved so that all four see the same load, and prints the medians,
// the ratios pack / zip and unpack / unzip of whole processes against their targets, whether
// the container equals one packed by a single worker, and the peak memory of each operation
// against the codec's stated bound.
//
// Each pack and unpack runs in a fresh process of the container program (zekra_container,
// beside this one), timed from its start to its end as zip and unzip are; the program also
// reports the operation's own time and its memory before it. GNU time gives the peak memory
// of every process, ours and zip's alike. First of all the benchmark times the container
// program doing nothing ("--help"), against the start-up target of 50 ms.
//
// Usage: zekra_bench_container [runs] [work folder]   (5 runs; a temporary folder by default)
#include "ZBenchInterrupt.h"
#include "document/storage/ZContainer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A photo-like picture: smooth colour fields with fine noise, which JPEG cannot squeeze much.
QImage photo(int width, int height, quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(width, height, QImage::Format_RGB32);
    const int cx = random.bounded(width);
    const int cy = random.bounded(height);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int d = (qAbs(x - cx) + qAbs(y - cy)) / 8;
            const int noise = int(random.bounded(96u));
            line[x] = qRgb((d + noise) & 0xff, (x / 7 + noise) & 0xff, (y / 5 + noise) & 0xff);
        }
    }
    return image;
}

// The index: a JSON document of symbols, each with geometry, style and a few attributes.
QByteArray index(int symbols)
{
    QRandomGenerator random(42);
    QJsonArray list;
    for (int i = 0; i < symbols; ++i) {
        QJsonObject symbol;
        symbol.insert(QStringLiteral("type"), QStringLiteral("ZShapeSymbol"));
        symbol.insert(QStringLiteral("guid"),
                      QStringLiteral("{%1-4a1b-9c2d-%2}")
                          .arg(random.generate(), 8, 16, QLatin1Char('0'))
                          .arg(random.generate64() & 0xffffffffffffull, 12, 16, QLatin1Char('0')));
        symbol.insert(QStringLiteral("name"), QStringLiteral("Symbol %1").arg(i));
        symbol.insert(QStringLiteral("x"), random.bounded(4000.0));
        symbol.insert(QStringLiteral("y"), random.bounded(3000.0));
        symbol.insert(QStringLiteral("width"), 20 + random.bounded(400.0));
        symbol.insert(QStringLiteral("height"), 20 + random.bounded(300.0));
        symbol.insert(QStringLiteral("rotation"), random.bounded(360.0));
        symbol.insert(
            QStringLiteral("fillColor"),
            QStringLiteral("#%1").arg(random.generate() & 0xffffff, 6, 16, QLatin1Char('0')));
        QJsonArray points;
        for (int p = 0; p < 4; ++p)
            points.append(QJsonArray { random.bounded(1.0), random.bounded(1.0) });
        symbol.insert(QStringLiteral("points"), points);
        symbol.insert(QStringLiteral("image"),
                      QStringLiteral("image/photo-%1.jpg").arg(i % 16, 2, 10, QLatin1Char('0')));
        list.append(symbol);
    }
    QJsonObject root;
    root.insert(QStringLiteral("version"), 3);
    root.insert(QStringLiteral("symbols"), list);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

qint64 folderSize(const QString &path, qint64 *largest, int *files)
{
    qint64 total = 0;
    const QFileInfoList entries =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir()) {
            total += folderSize(entry.absoluteFilePath(), largest, files);
        } else {
            total += entry.size();
            *largest = qMax(*largest, entry.size());
            ++*files;
        }
    }
    return total;
}

// Incompressible-ish picture of about 5.7 MB as PNG: noise in every channel with one plain
// rectangle, so that neither PNG nor deflate gains much on it.
QImage noisyPicture(quint32 seed)
{
    QRandomGenerator random(seed);
    QImage image(1600, 1225, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QPainter painter(&image);
    painter.fillRect(40, 40, 300, 200, QColor(20 + 40 * int(seed % 5), 90, 160));
    return image;
}

bool savePhotos(const QString &folder)
{
    for (int i = 0; i < 16; ++i) {
        if (!photo(1600, 1200, quint32(i + 1))
                 .save(QStringLiteral("%1/image/photo-%2.jpg")
                           .arg(folder)
                           .arg(i, 2, 10, QLatin1Char('0')),
                       "JPEG", 97))
            return false;
    }
    return true;
}

// The document of everyday use: sixteen 1600x1200 JPEG photos, four 640x480 PNG pictures and
// a 4 MB index.
bool generateDocument(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/image")) || !savePhotos(folder))
        return false;
    for (int i = 0; i < 4; ++i) {
        QImage picture = photo(640, 480, quint32(100 + i));
        QPainter painter(&picture);
        painter.fillRect(40, 40, 300, 200, QColor(20 + 40 * i, 90, 160));
        painter.end();
        if (!picture.save(QStringLiteral("%1/image/picture-%2.png").arg(folder).arg(i), "PNG"))
            return false;
    }
    return writeFile(folder + QStringLiteral("/index.zis"), index(10000));
}

// The document of large pictures: four 5.7 MB pictures, the sixteen photos and a 5 MB index.
// Packing it one entry at a time leaves the workers idle while each large picture is
// compressed.
bool generateLargePictures(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/image")) || !savePhotos(folder))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!noisyPicture(quint32(200 + i))
                 .save(QStringLiteral("%1/image/picture-%2.png").arg(folder).arg(i), "PNG"))
            return false;
    }
    return writeFile(folder + QStringLiteral("/index.zis"), index(12500));
}

struct Measure
{
    double ms = 0; // the whole process, from its start to its end
    double ownMs = 0; // the operation alone, as the container program reports it
    qint64 peakKiB = 0; // peak resident memory of the process that ran the operation
    qint64 baseKiB = 0; // its resident memory just before the operation (our own runs)
    zss_test::PackPipeline pipeline; // what a pack held in flight (our own packs)
    bool ok = false;
};

// Runs a program in folder and returns its standard output; its peak memory comes from
// GNU time (a process started from this one directly would report this one's peak: Linux
// keeps the peak across exec). Without withPeak the program runs on its own, for a start-up time
// without GNU time's.
Measure runProgram(const QString &folder, const QStringList &arguments, QByteArray *output,
                   bool withPeak = true)
{
    Measure m;
    QTemporaryDir scratch;
    zbench::removeOnInterrupt(scratch.path());
    const QString peakFile = scratch.path() + QStringLiteral("/peak");
    const QString outFile = scratch.path() + QStringLiteral("/out");
    QStringList command;
    if (withPeak) {
        command = QStringList { QStringLiteral("/usr/bin/time"), QStringLiteral("-f"),
                                QStringLiteral("%M"), QStringLiteral("-o"), peakFile };
    }
    command += arguments;
    std::vector<QByteArray> bytes;
    for (const QString &argument : command)
        bytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);
    const QByteArray out = QFile::encodeName(outFile);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return m;
    int status = 0;
    waitpid(pid, &status, 0);
    m.ms = timer.nsecsElapsed() / 1e6;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    QFile peak(peakFile);
    if (peak.open(QIODevice::ReadOnly))
        m.peakKiB = peak.readAll().trimmed().split('\n').last().toLongLong();
    QFile result(outFile);
    if (output && result.open(QIODevice::ReadOnly))
        *output = result.readAll();
    return m;
}

// The container program beside this one.
QString containerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zekra_container");
}

// Runs pack or unpack in a fresh process of the container program, which reports the
// operation's own time, its memory before it and, for a pack, its pipeline.
Measure runOwn(const QString &mode, const QString &source, const QString &target)
{
    QByteArray output;
    Measure m =
        runProgram(QDir::currentPath(), { containerProgram(), mode, source, target }, &output);
    const QList<QByteArray> fields = output.trimmed().split(' ');
    if (fields.size() != 6) {
        m.ok = false;
        return m;
    }
    m.ownMs = fields.at(0).toDouble();
    m.baseKiB = fields.at(1).toLongLong();
    m.pipeline.workers = fields.at(2).toInt();
    m.pipeline.budget = fields.at(3).toLongLong();
    m.pipeline.peakBytes = fields.at(4).toLongLong();
    m.pipeline.peakEntries = fields.at(5).toInt();
    return m;
}

// Removes what an earlier run left and writes back what is pending, so that no operation is
// timed while the page cache flushes the previous one's files.
void removePath(const QString &path)
{
    QDir(path).removeRecursively();
    QFile::remove(path);
    ::sync();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

bool sameFiles(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    }
    return true;
}

double mb(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Times one document: runs rounds after a warm-up of pack, zip, unpack and unzip, checks the
// pack against a single-worker pack and prints the ratios and the peak memory against the
// stated bounds. False when a run failed or the bytes differ.
bool benchmark(const QString &work, const QString &name, bool (*generate)(const QString &),
               int runs)
{
    const QString folder = work + QLatin1Char('/') + name;
    const QString container = folder + QStringLiteral(".zis");
    const QString single = folder + QStringLiteral("-1.zis");
    const QString zipFile = folder + QStringLiteral(".zip");
    const QString unpacked = folder + QStringLiteral("-unpacked");
    const QString unzipped = folder + QStringLiteral("-unzipped");

    removePath(folder);
    if (!generate(folder)) {
        std::fprintf(stderr, "can't generate the folder %s\n", qPrintable(folder));
        return false;
    }
    qint64 largest = 0;
    int files = 0;
    const qint64 total = folderSize(folder, &largest, &files);
    std::printf("\n%s: %.1f MB in %d files, largest file %.1f MB\n", qPrintable(name), total / 1e6,
                files, largest / 1e6);

    std::vector<double> packMs, zipMs, unpackMs, unzipMs, packOwnMs, unpackOwnMs;
    qint64 packPeak = 0, packGrowth = 0, zipPeak = 0, unpackPeak = 0, unpackGrowth = 0,
           unzipPeak = 0;
    zss_test::PackPipeline pipeline;
    for (int round = 0; round <= runs; ++round) {
        removePath(container);
        const Measure pack = runOwn(QStringLiteral("--pack"), folder, container);
        removePath(zipFile);
        const Measure zip =
            runProgram(folder, { "/usr/bin/zip", "-6", "-r", "-q", zipFile, "." }, nullptr);
        removePath(unpacked);
        const Measure unpack = runOwn(QStringLiteral("--unpack"), container, unpacked);
        removePath(unzipped);
        const Measure unzip =
            runProgram(work, { "/usr/bin/unzip", "-o", "-q", zipFile, "-d", unzipped }, nullptr);
        if (!pack.ok || !zip.ok || !unpack.ok || !unzip.ok) {
            std::fprintf(stderr, "a run failed (pack %d, zip %d, unpack %d, unzip %d)\n", pack.ok,
                         zip.ok, unpack.ok, unzip.ok);
            return false;
        }
        if (round == 0)
            continue; // warm-up
        packMs.push_back(pack.ms);
        packOwnMs.push_back(pack.ownMs);
        unpackOwnMs.push_back(unpack.ownMs);
        zipMs.push_back(zip.ms);
        unpackMs.push_back(unpack.ms);
        unzipMs.push_back(unzip.ms);
        packPeak = qMax(packPeak, pack.peakKiB);
        packGrowth = qMax(packGrowth, pack.peakKiB - pack.baseKiB);
        zipPeak = qMax(zipPeak, zip.peakKiB);
        unpackPeak = qMax(unpackPeak, unpack.peakKiB);
        unpackGrowth = qMax(unpackGrowth, unpack.peakKiB - unpack.baseKiB);
        unzipPeak = qMax(unzipPeak, unzip.peakKiB);
        pipeline = pack.pipeline;
    }

    removePath(single);
    const Measure one = runOwn(QStringLiteral("--pack1"), folder, single);
    const bool equal = one.ok && sameFiles(container, single);
    std::printf("container %.1f MB, zip %.1f MB; equal bytes to a single-worker pack: %s\n",
                QFileInfo(container).size() / 1e6, QFileInfo(zipFile).size() / 1e6,
                equal ? "yes" : "NO");
    removePath(single);

    const double pack = median(packMs), zip = median(zipMs);
    const double unpack = median(unpackMs), unzip = median(unzipMs);
    const int cores = QThread::idealThreadCount();
    std::printf("median of %d runs after a warm-up, whole processes, %d pack workers:\n", runs,
                pipeline.workers);
    std::printf("  pack   %8.1f ms   zip -6 -r %8.1f ms   ratio %.2f   (target at most 0.50 "
                "from 6 cores: %s)\n",
                pack, zip, pack / zip,
                cores < 6 ? "not applicable on this machine"
                          : (pack / zip <= 0.5 ? "met" : "MISSED"));
    std::printf("  unpack %8.1f ms   unzip -o  %8.1f ms   ratio %.2f   (target at most 1.00: "
                "%s)\n",
                unpack, unzip, unpack / unzip, unpack / unzip <= 1.0 ? "met" : "MISSED");
    std::printf("  the operations alone: pack %.1f ms, unpack %.1f ms\n", median(packOwnMs),
                median(unpackOwnMs));

    // The stated bounds (ZContainer.h): the entries in flight and the arrays kept for reuse
    // hold at most the budget each, or one entry larger than it; an unpack also reads the next
    // entry ahead.
    const qint64 packBound = 2 * qMax(pipeline.budget, zss::packEntryBytes(largest));
    const qint64 unpackBound = 3 * qMax(qint64(8) << 20, zss::packEntryBytes(largest));
    std::printf("pack pipeline (MiB): budget %.1f (%d workers, physical memory %.0f); held "
                "at most %.1f in %d entries at once\n",
                mb(pipeline.budget), pipeline.workers, mb(zss::physicalMemory()),
                mb(pipeline.peakBytes), pipeline.peakEntries);
    std::printf("peak memory (resident, MiB):\n");
    std::printf("  pack   %.1f, %.1f above the process before it; stated bound %.1f (%s)   "
                "zip %.1f\n",
                packPeak / 1024.0, packGrowth / 1024.0, mb(packBound),
                packGrowth * 1024 <= packBound ? "within" : "ABOVE", zipPeak / 1024.0);
    std::printf("  unpack %.1f, %.1f above the process before it; stated bound %.1f (%s)   "
                "unzip %.1f\n",
                unpackPeak / 1024.0, unpackGrowth / 1024.0, mb(unpackBound),
                unpackGrowth * 1024 <= unpackBound ? "within" : "ABOVE", unzipPeak / 1024.0);
    removePath(unpacked);
    removePath(unzipped);
    return equal;
}

// Times the container program doing nothing: the median of runs starts after a warm-up.
bool startupTime(int runs)
{
    std::vector<double> times;
    for (int round = 0; round <= runs; ++round) {
        const Measure idle = runProgram(
            QDir::currentPath(), { containerProgram(), QStringLiteral("--help") }, nullptr, false);
        if (!idle.ok) {
            std::fprintf(stderr, "the container program %s did not run\n",
                         qPrintable(containerProgram()));
            return false;
        }
        if (round > 0)
            times.push_back(idle.ms);
    }
    const double ms = median(times);
    std::printf("container program doing nothing: %.1f ms (median of %d)   (target at most "
                "50 ms: %s)\n",
                ms, runs, ms <= 50 ? "met" : "MISSED");
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv,
                          "Usage: zekra_bench_container [runs] [work folder]   (5 runs; a "
                          "temporary folder by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int runs = args.size() > 1 ? qMax(1, args.at(1).toInt()) : 5;
    QTemporaryDir temporary;
    zbench::removeOnInterrupt(temporary.path());
    const QString work = args.size() > 2 ? args.at(2) : temporary.path();
    if (work.isEmpty() || !QDir().mkpath(work)) {
        std::fprintf(stderr, "no work folder\n");
        return 1;
    }

    std::printf("cores: %d (idealThreadCount %d), load average at start: %s\n",
                int(sysconf(_SC_NPROCESSORS_ONLN)), QThread::idealThreadCount(),
                loadAverage().constData());
    if (!startupTime(runs))
        return 1;
    bool ok = benchmark(work, QStringLiteral("document"), generateDocument, runs);
    ok = benchmark(work, QStringLiteral("large-pictures"), generateLargePictures, runs) && ok;
    std::printf("\nload average at end: %s\n", loadAverage().constData());
    return ok ? 0 : 1;
}
