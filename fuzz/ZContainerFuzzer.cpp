// libFuzzer entry point for the container readers. Each input is read as a container through
// an in-memory device (entry list and preview list) and its entry list is unpacked into a
// scratch folder; then, as a file, its entries are listed by the entry catalogue that a
// document open reads them through and its first ones expanded into the same folder. A
// preview record pointing outside the input, or anything appearing beside the scratch folder,
// stops the run as a crash.
#include "document/storage/ZContainer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

QString g_parent;
QString g_input; // the input as a file, beside the parent folder
QString g_scratch;

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) { }

void fail(const char *why)
{
    std::fprintf(stderr, "ZContainerFuzzer: %s\n", why);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The readers warn about every refused entry; printing them would slow the run down.
    qInstallMessageHandler(dropMessage);
    static QTemporaryDir work;
    if (!work.isValid())
        fail("no temporary folder");
    g_parent = work.path() + QStringLiteral("/parent");
    g_input = work.path() + QStringLiteral("/input.zis");
    g_scratch = g_parent + QStringLiteral("/scratch");
    if (!QDir().mkpath(g_scratch))
        fail("can't create the scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > size_t(std::numeric_limits<int>::max()))
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);

    const QByteArray body = zss::readPackageBody(&device);
    for (const zss::PreviewItem &item : zss::readPreviewList(&device)) {
        if (item.offset < 0 || item.size < 0 || item.offset + item.size > qint64(size))
            fail("a preview record points outside the container");
    }
    zss::unpackPackage(body, QDir(g_scratch), -1, -1);

    // The catalogue that a document open reads entries through, one at a time.
    {
        QFile input(g_input);
        if (!input.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            input.write(bytes) != qint64(size))
            fail("can't write the input file");
    }
    zss::EntryCatalogue catalogue;
    if (catalogue.open(g_input)) {
        const QStringList paths = catalogue.paths();
        for (int i = 0; i < paths.size() && i < 16; ++i)
            catalogue.extract(paths.at(i), QDir(g_scratch));
    }

    const QStringList beside = QDir(g_parent).entryList(QDir::AllEntries | QDir::Hidden |
                                                        QDir::System | QDir::NoDotAndDotDot);
    if (beside != QStringList({ QStringLiteral("scratch") }))
        fail("something was written outside the scratch folder");
    QDir(g_scratch).removeRecursively();
    QDir().mkpath(g_scratch);
    return 0;
}
