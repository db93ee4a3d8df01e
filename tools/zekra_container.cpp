// Packs a document folder into a ".zis" container or unpacks one into a folder, as a process of
// its own: the container benchmark times it against zip and unzip. It links the container
// library alone (Qt Core and zlib), so it starts without loading the core's other libraries.
//
// Usage: zekra_container --pack FOLDER CONTAINER     (with the workers the machine offers)
//        zekra_container --pack1 FOLDER CONTAINER    (with one worker)
//        zekra_container --unpack CONTAINER FOLDER
//        zekra_container --help                      (prints this and does nothing else)
// After an operation it prints one line: the operation's own time in ms, the resident memory
// before it in KiB and, for a pack, its pipeline (workers, budget, most bytes and entries held
// at once). The exit status is 0 when the operation succeeded, 1 when it failed, 2 for a wrong
// command line.
#include "document/storage/ZContainer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "Usage: zekra_container --pack FOLDER CONTAINER | --pack1 FOLDER CONTAINER\n"
                      "                     | --unpack CONTAINER FOLDER | --help\n";

// A field of /proc/self/status in KiB (VmRSS), -1 when it can't be read.
long long statusKiB(const char *field)
{
    FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long long value = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, field, length) == 0) {
            value = std::atoll(line + length);
            break;
        }
    }
    std::fclose(status);
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const bool pack =
        argc == 4 && (std::strcmp(argv[1], "--pack") == 0 || std::strcmp(argv[1], "--pack1") == 0);
    const bool unpack = argc == 4 && std::strcmp(argv[1], "--unpack") == 0;
    if (!pack && !unpack) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString source = QFile::decodeName(argv[2]);
    const QString target = QFile::decodeName(argv[3]);
    if (std::strcmp(argv[1], "--pack1") == 0)
        zss_test::setPipelineLimits(1, 0);

    const long long base = statusKiB("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    QString error;
    zss::UnpackDamage damage;
    const bool ok = pack ? zss::packFolder(target, QDir(source), -1, -1, nullptr, &error)
                         : zss::unpackPackageFile(source, QDir(target), -1, -1, nullptr, &damage);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!ok) {
        std::fprintf(stderr, "zekra_container: %s %s failed%s%s\n", pack ? "packing" : "unpacking",
                     argv[2], error.isEmpty() ? "" : ": ", error.toLocal8Bit().constData());
    }
    if (!damage.isEmpty()) {
        std::fprintf(stderr, "zekra_container: %d damaged entries left out\n",
                     int(damage.entries.size()) + damage.unlisted + damage.unnamed);
    }
    const zss_test::PackPipeline pipeline = zss_test::lastPackPipeline();
    std::printf("%.3f %lld %d %lld %lld %d\n", ms, base, pipeline.workers,
                static_cast<long long>(pipeline.budget), static_cast<long long>(pipeline.peakBytes),
                pipeline.peakEntries);
    return ok ? 0 : 1;
}
