// Times a store package download on this machine: the built store server on a loopback port
// serves a 50 MiB package (one symbol item holding incompressible bytes), and the downloader
// fetches it, checks its size and MD5 against the catalogue and imports it into a resource
// library of its own. Beside it, the time `md5sum` takes to read the same file, as a measure of
// the machine's hashing and disk speed. Each run uses a new package, so every import is a
// first one; the best and the median of the runs are printed.
//
// Usage: zekra_bench_download [runs]   (3 by default)
#include "ZBenchInterrupt.h"
#include "ZStoreServerFixture.h"
#include "ZTestPackageBuilder.h"
#include "ZTestResourceLibrary.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"

#include "Store/StoreExport.h"
#include "Store/ZPackagesDownloader.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 kPackageBytes = qint64(50) << 20;

// A ".zpk" of about 50 MiB: one symbol item whose picture file holds random bytes.
QByteArray bigPackage(const QString &guid)
{
    ZTestResourceLibrary source;
    const QString item = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!ZTestTemplateLibrary::addPackage(source.resources(), guid, QStringLiteral("Big"),
                                          QStringLiteral("PT_Symbol")) ||
        !ZTestPackageBuilder::addFavorite(source.package(guid) + QStringLiteral("/Symbol"),
                                          QStringLiteral("Symbol"), QStringLiteral("big"), item,
                                          ZFavorite::FT_SYMBOL, QStringLiteral("IMAGE")))
        return QByteArray();
    QFile noise(source.package(guid) + QStringLiteral("/Symbol/") + item +
                QStringLiteral("/noise.bin"));
    if (!noise.open(QIODevice::WriteOnly))
        return QByteArray();
    QRandomGenerator random(7);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < kPackageBytes; written += block.size()) {
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        if (noise.write(block) != block.size())
            return QByteArray();
    }
    noise.close();
    if (!source.start())
        return QByteArray();
    const QString file = source.dir.filePath(QStringLiteral("big.zpk"));
    if (!source.library->exportPackage(QUrl::fromLocalFile(file), guid))
        return QByteArray();
    QFile packed(file);
    return packed.open(QIODevice::ReadOnly) ? packed.readAll() : QByteArray();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (zbench::wantsHelp(argc, argv, "Usage: zekra_bench_download [runs]   (3 by default)\n"))
        return 0;
    zbench::cleanUpOnInterrupt();
    // The core writes settings and user folders: a scratch home keeps the real one untouched.
    QTemporaryDir home;
    zbench::removeOnInterrupt(home.path());
    for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(name, home.path().toUtf8());
    QGuiApplication app(argc, argv);
    // The downloader and the library log each step at debug level; printing them would be timed.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 3;

    ZStoreServerFixture server;
    if (!server.start()) {
        std::fprintf(stderr, "the store server did not start (%s)\n",
                     qPrintable(ZStoreServerFixture::programPath()));
        return 1;
    }
    ZekraCoreFixture core;
    if (!core.start()) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }

    std::vector<double> downloads;
    std::vector<double> md5sums;
    int failures = 0;
    QObject::connect(&downloader(), &ZPackagesDownloader::downloadFailed,
                     [&failures](qlonglong) { ++failures; });
    for (int run = 0; run < runs; ++run) {
        ZStoreServerFixture::PackageRow row;
        row.localGuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        row.name = QStringLiteral("big %1").arg(run);
        row.cateTitle = QStringLiteral("bench");
        row.cateSubTitle = QStringLiteral("bench");
        row.description = QStringLiteral("bench");
        const QByteArray bytes = bigPackage(row.localGuid);
        if (bytes.isEmpty()) {
            std::fprintf(stderr, "the package could not be made\n");
            return 1;
        }
        const qint64 id = server.addPackage(row, bytes);
        const QString md5 =
            QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
        const QString served = server.dataDir() + QStringLiteral("/packages/") +
            server.rows(QStringLiteral("SELECT file_name FROM packages WHERE id = ?"), { id })
                .value(0)
                .value(QStringLiteral("file_name"))
                .toString();
        if (id < 0 || !QFile::exists(served)) {
            std::fprintf(stderr, "the package could not be added to the catalogue\n");
            return 1;
        }

        QElapsedTimer timer;
        timer.start();
        downloader().addDownload1(id, md5, 1, double(bytes.size()));
        if (!QTest::qWaitFor([] { return downloader().downloadList().isEmpty(); }, 600000)) {
            std::fprintf(stderr, "the download did not end\n");
            return 1;
        }
        const double downloadMs = timer.nsecsElapsed() / 1e6;
        if (failures || !resource().findPackageByLocalGuid(row.localGuid)) {
            std::fprintf(stderr, "the package was not installed\n");
            return 1;
        }

        QProcess md5sum;
        timer.restart();
        md5sum.start(QStringLiteral("md5sum"), { served });
        if (!md5sum.waitForFinished(600000) || md5sum.exitCode() != 0) {
            std::fprintf(stderr, "md5sum failed\n");
            return 1;
        }
        const double md5sumMs = timer.nsecsElapsed() / 1e6;
        if (!md5sum.readAllStandardOutput().startsWith(md5.toLatin1())) {
            std::fprintf(stderr, "md5sum disagrees with the catalogue\n");
            return 1;
        }
        downloads.push_back(downloadMs);
        md5sums.push_back(md5sumMs);
        std::printf("run %d: %.1f MiB; download, check and import %.0f ms; md5sum %.0f ms\n",
                    run + 1, bytes.size() / 1048576.0, downloadMs, md5sumMs);
    }
    std::printf("download, check and import: best %.0f ms, median %.0f ms\n",
                *std::min_element(downloads.begin(), downloads.end()), median(downloads));
    std::printf("md5sum of the same file:    best %.0f ms, median %.0f ms\n",
                *std::min_element(md5sums.begin(), md5sums.end()), median(md5sums));
    core.stop();
    server.stop();
    return 0;
}
