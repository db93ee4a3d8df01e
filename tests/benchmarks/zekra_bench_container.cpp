// Compares packing and unpacking a document folder with the container codec against zip and
// unzip on the same files, in one run on the same machine.
//
// It generates three document folders: a workday document of about 49 MB in about 400 files
// (sixteen 1600x1200 JPEG photos, four PNG pictures, a 4 MB JSON index, and for each of 190
// symbols a small JSON description and a PNG thumbnail, in folders of their own); an everyday
// one of about 40 MB (the photos, the pictures and the index alone) and one of about 62 MB
// (four 5.7 MB noisy PNG pictures, the sixteen photos and a 5 MB index). For each, after one
// warm-up round it times pack, "zip -6 -r", unpack and "unzip -o" the given number of times,
// interleaved so that each pack and its zip, each unpack and its unzip, see the same load (and
// a pack with one worker, to show what the workers gain), and prints the medians of the times, of
// the processes' CPU time and of the ratios of each pair (pack / zip and unpack / unzip as whole
// processes) against their targets, whether the container equals one packed by a single worker, and
// the peak memory of each operation against the codec's stated bound.
//
// Each pack and unpack runs in a fresh process of the container program (zekra_container,
// beside this one), timed from its start to its end as zip and unzip are; the program also
// reports the operation's own time and its memory before it. GNU time gives the peak memory
// of every process, ours and zip's alike. First of all the benchmark times the container
// program doing nothing ("--help"), against the start-up target of 50 ms.
//
// --load N runs N busy processes (one endless loop each) beside the timed rounds, started
// before the warm-up and ended after the last round, so that the machine is busy: they are
// children of this program and so share its scheduling group with the programs it times.
// --before PROGRAM times an earlier build of the container program in the same rounds (its
// libraries are looked up in its own folder first), for a before-and-after comparison in one
// run. --only NAME times only the folder NAME (workday, document or large-pictures).
//
// Usage: zekra_bench_container [--load N] [--before PROGRAM] [--only NAME] [runs] [work folder]
//        (7 runs; a temporary folder by default)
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
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

// The description of one symbol as a document keeps it beside its thumbnail: geometry, style,
// a few attributes and a short path, about 5-12 KB of JSON.
QByteArray symbolDescription(int number)
{
    QRandomGenerator random(quint32(1000 + number));
    QJsonObject symbol;
    symbol.insert(QStringLiteral("type"), QStringLiteral("ZShapeSymbol"));
    symbol.insert(QStringLiteral("name"), QStringLiteral("Symbol %1").arg(number));
    symbol.insert(QStringLiteral("thumbnail"),
                  QStringLiteral("thumbnails/symbol-%1.png").arg(number, 3, 10, QLatin1Char('0')));
    QJsonArray path;
    const int points = 60 + random.bounded(140);
    for (int p = 0; p < points; ++p) {
        path.append(
            QJsonObject { { QStringLiteral("x"), random.bounded(500.0) },
                          { QStringLiteral("y"), random.bounded(500.0) },
                          { QStringLiteral("kind"),
                            p % 3 == 0 ? QStringLiteral("curve") : QStringLiteral("line") } });
    }
    symbol.insert(QStringLiteral("path"), path);
    symbol.insert(QStringLiteral("strokeWidth"), 1 + random.bounded(8));
    symbol.insert(QStringLiteral("strokeColor"),
                  QStringLiteral("#%1").arg(random.generate() & 0xffffff, 6, 16, QLatin1Char('0')));
    return QJsonDocument(symbol).toJson(QJsonDocument::Indented);
}

// The workday document: the everyday one (photos, pictures, index) and for each of 190 symbols
// a description in symbols/group-N/ and a 120x120 thumbnail in thumbnails/, about 49 MB in
// about 400 files.
bool generateWorkday(const QString &folder)
{
    if (!generateDocument(folder) || !QDir().mkpath(folder + QStringLiteral("/thumbnails")))
        return false;
    for (int i = 0; i < 190; ++i) {
        const QString group = QStringLiteral("%1/symbols/group-%2").arg(folder).arg(i / 20);
        if (!QDir().mkpath(group) ||
            !writeFile(
                QStringLiteral("%1/symbol-%2.json").arg(group).arg(i, 3, 10, QLatin1Char('0')),
                symbolDescription(i)))
            return false;
        QImage thumbnail = photo(120, 120, quint32(500 + i));
        QPainter painter(&thumbnail);
        painter.fillRect(10 + i % 40, 20, 50, 40, QColor(40 + i % 200, 120, 200 - i % 150));
        painter.end();
        if (!thumbnail.save(QStringLiteral("%1/thumbnails/symbol-%2.png")
                                .arg(folder)
                                .arg(i, 3, 10, QLatin1Char('0')),
                            "PNG"))
            return false;
    }
    return true;
}

struct Measure
{
    double ms = 0; // the whole process, from its start to its end
    double cpuMs = 0; // its CPU time, user and system, of all its threads
    double ownMs = 0; // the operation alone, as the container program reports it
    qint64 peakKiB = 0; // peak resident memory of the process that ran the operation
    qint64 baseKiB = 0; // its resident memory just before the operation (our own runs)
    zss_test::PackPipeline pipeline; // what a pack held in flight (our own packs)
    bool ok = false;
};

// An earlier build of the container program (--before), timed beside this one's.
QString g_beforeProgram;

// The environment of a program: this one's, and for the earlier container program its own
// folder first on the library path, so that it loads the container library it was built with.
std::vector<QByteArray> environmentFor(const QString &program)
{
    std::vector<QByteArray> variables;
    const bool before = !g_beforeProgram.isEmpty() && program == g_beforeProgram;
    for (char **variable = environ; *variable; ++variable) {
        if (before && std::strncmp(*variable, "LD_LIBRARY_PATH=", 16) == 0)
            continue;
        variables.emplace_back(*variable);
    }
    if (before) {
        variables.push_back("LD_LIBRARY_PATH=" +
                            QFile::encodeName(QFileInfo(program).absolutePath()));
    }
    return variables;
}

// Runs a program in folder and returns its standard output; its peak memory comes from
// GNU time (a process started from this one directly would report this one's peak: Linux
// keeps the peak across exec), its CPU time from the resources of the process waited for
// (GNU time's own are a small part of it). Without withPeak the program runs on its own, for
// a start-up time without GNU time's.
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
    std::vector<QByteArray> variables = environmentFor(arguments.first());
    std::vector<char *> envp;
    for (QByteArray &v : variables)
        envp.push_back(v.data());
    envp.push_back(nullptr);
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
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return m;
    int status = 0;
    struct rusage usage = {};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    m.ms = timer.nsecsElapsed() / 1e6;
    m.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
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
Measure runOwn(const QString &program, const QString &mode, const QString &source,
               const QString &target)
{
    QByteArray output;
    Measure m = runProgram(QDir::currentPath(), { program, mode, source, target }, &output);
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

// True when the two folders hold the same files with the same bytes.
bool sameFolders(const QString &a, const QString &b)
{
    const QDir::Filters filter = QDir::AllEntries | QDir::NoDotAndDotDot;
    const QFileInfoList left = QDir(a).entryInfoList(filter, QDir::Name);
    const QStringList right = QDir(b).entryList(filter, QDir::Name);
    if (left.size() != right.size())
        return false;
    for (int i = 0; i < left.size(); ++i) {
        const QFileInfo &entry = left.at(i);
        if (entry.fileName() != right.at(i))
            return false;
        const QString other = b + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !sameFolders(entry.absoluteFilePath(), other)
                          : !sameFiles(entry.absoluteFilePath(), other))
            return false;
    }
    return true;
}

double mb(qint64 bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// The times of one program's runs of one operation, and those of its reference in the same
// rounds.
struct Series
{
    std::vector<double> ms, cpuMs, ownMs, ratio;
    qint64 peakKiB = 0, growthKiB = 0;

    void add(const Measure &m, const Measure &reference)
    {
        ms.push_back(m.ms);
        cpuMs.push_back(m.cpuMs);
        ownMs.push_back(m.ownMs);
        ratio.push_back(m.ms / reference.ms);
        peakKiB = qMax(peakKiB, m.peakKiB);
        growthKiB = qMax(growthKiB, m.peakKiB - m.baseKiB);
    }
};

void printRow(const char *label, const Series &own, const Series &reference,
              const char *referenceName, double target, const char *verdictNote)
{
    const double ratio = median(own.ratio);
    std::printf("  %-13s %8.1f ms (CPU %7.1f)   %-9s %8.1f ms (CPU %7.1f)   ratio %.2f "
                "(of medians %.2f)   CPU ratio %.2f   (target at most %.2f: %s)\n",
                label, median(own.ms), median(own.cpuMs), referenceName, median(reference.ms),
                median(reference.cpuMs), ratio, median(own.ms) / median(reference.ms),
                median(own.cpuMs) / median(reference.cpuMs), target,
                verdictNote ? verdictNote : (ratio <= target ? "met" : "MISSED"));
}

// Times one document: runs rounds after a warm-up of pack, zip, unpack and unzip (and the
// earlier program's pack and unpack), checks the round trip and the pack against a
// single-worker pack, and prints the ratios and the peak memory against the stated bounds.
// False when a run failed or the bytes differ.
bool benchmark(const QString &work, const QString &name, bool (*generate)(const QString &),
               int runs)
{
    const QString folder = work + QLatin1Char('/') + name;
    const QString container = folder + QStringLiteral(".zis");
    const QString single = folder + QStringLiteral("-1.zis");
    const QString zipFile = folder + QStringLiteral(".zip");
    const QString unpacked = folder + QStringLiteral("-unpacked");
    const QString unzipped = folder + QStringLiteral("-unzipped");
    const QString beforeContainer = folder + QStringLiteral("-before.zis");
    const QString beforeUnpacked = folder + QStringLiteral("-before-unpacked");
    const bool withBefore = !g_beforeProgram.isEmpty();

    removePath(folder);
    if (!generate(folder)) {
        std::fprintf(stderr, "can't generate the folder %s\n", qPrintable(folder));
        return false;
    }
    qint64 largest = 0;
    int files = 0;
    const qint64 total = folderSize(folder, &largest, &files);
    std::printf("\n%s: %.1f MB in %d files, largest file %.1f MB; load average %s\n",
                qPrintable(name), total / 1e6, files, largest / 1e6, loadAverage().constData());

    Series packs, singlePacks, zips, unpacks, unzips, beforePacks, beforeUnpacks;
    zss_test::PackPipeline pipeline;
    bool roundTrip = true;
    bool equal = true;
    for (int round = 0; round <= runs; ++round) {
        Measure beforePack, beforeUnpack;
        beforePack.ok = beforeUnpack.ok = true;
        if (withBefore) {
            removePath(beforeContainer);
            beforePack = runOwn(g_beforeProgram, QStringLiteral("--pack"), folder, beforeContainer);
        }
        removePath(container);
        const Measure pack =
            runOwn(containerProgram(), QStringLiteral("--pack"), folder, container);
        removePath(zipFile);
        const Measure zip =
            runProgram(folder, { "/usr/bin/zip", "-6", "-r", "-q", zipFile, "." }, nullptr);
        removePath(single);
        const Measure singlePack =
            runOwn(containerProgram(), QStringLiteral("--pack1"), folder, single);
        if (withBefore) {
            removePath(beforeUnpacked);
            beforeUnpack = runOwn(g_beforeProgram, QStringLiteral("--unpack"), beforeContainer,
                                  beforeUnpacked);
        }
        removePath(unpacked);
        const Measure unpack =
            runOwn(containerProgram(), QStringLiteral("--unpack"), container, unpacked);
        removePath(unzipped);
        const Measure unzip =
            runProgram(work, { "/usr/bin/unzip", "-o", "-q", zipFile, "-d", unzipped }, nullptr);
        if (!pack.ok || !singlePack.ok || !zip.ok || !unpack.ok || !unzip.ok || !beforePack.ok ||
            !beforeUnpack.ok) {
            std::fprintf(stderr,
                         "a run failed (pack %d, single-worker pack %d, zip %d, unpack %d, "
                         "unzip %d, earlier pack %d, earlier unpack %d)\n",
                         pack.ok, singlePack.ok, zip.ok, unpack.ok, unzip.ok, beforePack.ok,
                         beforeUnpack.ok);
            return false;
        }
        if (round == 0) {
            roundTrip = sameFolders(folder, unpacked);
            equal = sameFiles(container, single);
            continue; // warm-up
        }
        packs.add(pack, zip);
        singlePacks.add(singlePack, zip);
        zips.add(zip, zip);
        unpacks.add(unpack, unzip);
        unzips.add(unzip, unzip);
        if (withBefore) {
            beforePacks.add(beforePack, zip);
            beforeUnpacks.add(beforeUnpack, unzip);
        }
        pipeline = pack.pipeline;
    }

    std::printf("container %.1f MB, zip %.1f MB; equal bytes to a single-worker pack: %s; "
                "unpacked files equal to the folder's: %s\n",
                QFileInfo(container).size() / 1e6, QFileInfo(zipFile).size() / 1e6,
                equal ? "yes" : "NO", roundTrip ? "yes" : "NO");
    if (withBefore) {
        std::printf("the earlier program's container %.1f MB\n",
                    QFileInfo(beforeContainer).size() / 1e6);
    }
    removePath(single);
    removePath(beforeContainer);
    removePath(beforeUnpacked);

    const int cores = QThread::idealThreadCount();
    std::printf("medians of %d rounds after a warm-up, whole processes, %d pack workers "
                "(ratio: the median of the pairs' ratios in the same round):\n",
                runs, pipeline.workers);
    const char *packNote = cores < 6 ? "not applicable on this machine" : nullptr;
    if (withBefore)
        printRow("pack before", beforePacks, zips, "zip -6 -r", 0.5, packNote);
    printRow(withBefore ? "pack after" : "pack", packs, zips, "zip -6 -r", 0.5, packNote);
    printRow("pack, 1 worker", singlePacks, zips, "zip -6 -r", 0.5, packNote);
    if (withBefore)
        printRow("unpack before", beforeUnpacks, unzips, "unzip -o", 1.0, nullptr);
    printRow(withBefore ? "unpack after" : "unpack", unpacks, unzips, "unzip -o", 1.0, nullptr);
    std::printf("  the operations alone: pack %.1f ms, unpack %.1f ms\n", median(packs.ownMs),
                median(unpacks.ownMs));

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
                packs.peakKiB / 1024.0, packs.growthKiB / 1024.0, mb(packBound),
                packs.growthKiB * 1024 <= packBound ? "within" : "ABOVE", zips.peakKiB / 1024.0);
    std::printf("  unpack %.1f, %.1f above the process before it; stated bound %.1f (%s)   "
                "unzip %.1f\n",
                unpacks.peakKiB / 1024.0, unpacks.growthKiB / 1024.0, mb(unpackBound),
                unpacks.growthKiB * 1024 <= unpackBound ? "within" : "ABOVE",
                unzips.peakKiB / 1024.0);
    removePath(unpacked);
    removePath(unzipped);
    return equal && roundTrip;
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

// Busy processes that keep the cores occupied while the rounds run: each one an endless loop
// in a child of this program, which ends when this program does.
class Load
{
public:
    explicit Load(int processes)
    {
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                // Ends with this program, and at once on the signals that interrupt it
                // (its handler, inherited, would keep the loop alive).
                signal(SIGINT, SIG_DFL);
                signal(SIGTERM, SIG_DFL);
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                volatile unsigned long spin = 0;
                for (;;)
                    spin = spin + 1;
            }
            if (pid > 0)
                m_children.push_back(pid);
        }
    }
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;
    ~Load()
    {
        for (const pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) { }
    }

private:
    std::vector<pid_t> m_children;
};

const char kUsage[] =
    "Usage: zekra_bench_container [--load N] [--before PROGRAM] [--only NAME] [runs] "
    "[work folder]\n"
    "  (7 runs; a temporary folder by default; NAME: workday, document or large-pictures)\n";

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv, kUsage))
        return 0;
    zbench::cleanUpOnInterrupt();
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    int loadProcesses = 0;
    QString only;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--load") && hasValue) {
            loadProcesses = qMax(0, args.at(++i).toInt());
        } else if (arg == QLatin1String("--before") && hasValue) {
            g_beforeProgram = QFileInfo(args.at(++i)).absoluteFilePath();
        } else if (arg == QLatin1String("--only") && hasValue) {
            only = args.at(++i);
        } else if (arg.startsWith(QLatin1String("--"))) {
            std::fputs(kUsage, stderr);
            return 2;
        } else {
            positional.append(arg);
        }
    }
    if (!g_beforeProgram.isEmpty() && !QFileInfo(g_beforeProgram).isExecutable()) {
        std::fprintf(stderr, "the earlier container program %s is not there\n",
                     qPrintable(g_beforeProgram));
        return 2;
    }
    const int runs = !positional.isEmpty() ? qMax(1, positional.at(0).toInt()) : 7;
    QTemporaryDir temporary;
    zbench::removeOnInterrupt(temporary.path());
    const QString work = positional.size() > 1 ? positional.at(1) : temporary.path();
    if (work.isEmpty() || !QDir().mkpath(work)) {
        std::fprintf(stderr, "no work folder\n");
        return 1;
    }

    std::printf("cores: %d (idealThreadCount %d), load average at start: %s\n",
                int(sysconf(_SC_NPROCESSORS_ONLN)), QThread::idealThreadCount(),
                loadAverage().constData());
    std::printf("own load: %d busy processes beside the timed rounds%s\n", loadProcesses,
                loadProcesses > 0 ? "" : " (none: the machine as it is)");
    if (!g_beforeProgram.isEmpty())
        std::printf("earlier container program: %s\n", qPrintable(g_beforeProgram));
    Load load(loadProcesses);
    if (!startupTime(runs))
        return 1;
    struct Folder
    {
        const char *name;
        bool (*generate)(const QString &);
    };
    const Folder folders[] = { { "workday", generateWorkday },
                               { "document", generateDocument },
                               { "large-pictures", generateLargePictures } };
    bool ok = true;
    bool any = false;
    for (const Folder &folder : folders) {
        if (!only.isEmpty() && only != QLatin1String(folder.name))
            continue;
        any = true;
        ok = benchmark(work, QString::fromLatin1(folder.name), folder.generate, runs) && ok;
    }
    if (!any) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::printf("\nload average at end: %s\n", loadAverage().constData());
    return ok ? 0 : 1;
}
