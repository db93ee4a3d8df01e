/*
 * Locates the parts of a container and rewrites it with one more preview, without expanding an
 * entry. The first number field decides the layout: entryListRange() finds the entry list from it,
 * and readPreviewList() goes on to the directory when it is 1. Adding a preview combines both
 * readers, works out the new offsets and writes a new container through ZSafeFile, with the old
 * one as source until the commit. The helpers beside them set worker counts and memory budgets and
 * judge entry paths. Test hooks act through globals defined here, which the helpers consult at
 * each call.
 */
#include "document/storage/ZContainer.h"
#include "document/storage/ZContainerInternals.h"
#include "runtime/ZSafeFile.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace zss::detail;

namespace zss::detail {

// The zss_test functions at the end set or return these globals. They are plain variables without
// a lock, so change them while no other thread is using a container.
bool g_failBeforeCommit = false;
std::function<void(const char *)> g_writePoint;
int g_testThreads = 0;
qint64 g_testPipelineBytes = 0;
QString g_failPacking;
qint64 g_testPhysicalMemory = 0;
zss_test::PackPipeline g_lastPackPipeline;

void writePoint(const char *point)
{
    if (g_writePoint)
        g_writePoint(point);
}

int workerCount()
{
    // One per core this process may run on (its CPU affinity, which a machine's other work or a
    // service manager may narrow). Measured on a machine whose cores were busy, fewer workers
    // than cores lost to all of them: the scheduler shares a busy core among threads, so each
    // worker still gains its share, while one worker alone is at most as fast as zip.
    return g_testThreads > 0 ? g_testThreads : usableCores();
}

// Counts the CPUs in the affinity mask. When the mask cannot be read, as on a machine with more
// CPUs than cpu_set_t holds, Qt's count is used, and the floor of 1 keeps the result usable as a
// number of workers.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return qMax(1, QThread::idealThreadCount());
}

// A positive test limit replaces whatever default the caller passes; 0 leaves that default in
// force.
qint64 pipelineBytes(qint64 defaultBytes)
{
    return g_testPipelineBytes > 0 ? g_testPipelineBytes : defaultBytes;
}

// Reads exactly kFieldSize bytes, so data needs no terminating null but must have that many bytes
// left. Text that is not a hexadecimal number gives 0, the same as a field of zeros.
quint64 fieldValue(const char *data)
{
    return QByteArray(data, kFieldSize).toULongLong(nullptr, 16);
}

// A short write counts as failure just like an error (-1), so a true result means all the bytes
// were accepted.
bool writeAll(QIODevice *device, const QByteArray &bytes)
{
    return device->write(bytes) == bytes.size();
}

// Reserves the room and, for large arrays, has the kernel map the pages at once. The contents stay
// as they are, and a failed madvise() changes nothing but speed.
void reserveExactly(QByteArray *bytes, qint64 size)
{
    const char *before = bytes->constData();
    bytes->reserve(int(size));
    // Fresh memory of a large array is mapped in one call rather than a page fault at a time:
    // on a machine whose cores are busy the faults of several workers cost more than the work
    // on the bytes. An older kernel refuses the advice, and the pages then come as they are
    // touched.
    constexpr qint64 kPopulateFrom = qint64(1) << 20;
    // An unchanged address means reserve() kept the old block, which is not fresh memory, so there
    // is nothing to map ahead.
    if (size < kPopulateFrom || bytes->constData() == before)
        return;
    // madvise() needs a page-aligned start, and the neighbouring heap data is not to be touched,
    // so the start rounds up and the end rounds down. With 4096-byte pages, data at 0x1010 and a
    // size of 0x300000 give the range 0x2000 to 0x301000.
    const quintptr page = quintptr(sysconf(_SC_PAGESIZE));
    const quintptr first = (quintptr(bytes->constData()) + page - 1) & ~(page - 1);
    const quintptr end = (quintptr(bytes->constData()) + quintptr(size)) & ~(page - 1);
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
}

// Returns the reason a path is refused, or an empty string for an acceptable one. The length limit
// counts UTF-8 bytes, not characters.
QString entryPathProblem(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("empty path");
    if (path.toUtf8().size() > zss::kMaxPathBytes)
        return QStringLiteral("path too long");
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("absolute path");
    if (path.contains(QLatin1Char('\\')))
        return QStringLiteral("backslash in path");
    if (path.contains(QChar(0)))
        return QStringLiteral("null character in path");
    // Refuses "C:x" as well as "C:/x". Letters outside ASCII are no drive letters, so they pass
    // here.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 128 &&
        path.at(0).isLetter())
        return QStringLiteral("drive letter in path");
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() > zss::kMaxPathLevels)
        return QStringLiteral("path too deep");
    for (const QString &segment : segments) {
        // A doubled or trailing slash ends here: "a//b" and "a/" both split into a list with an
        // empty segment.
        if (segment.isEmpty())
            return QStringLiteral("empty path segment");
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QStringLiteral("relative path segment");
    }
    return QString();
}

// Finds the entry list and, on success, leaves the device positioned at its start, so the caller
// can read on directly. An empty list counts as failure.
bool entryListRange(QIODevice *device, qint64 *start, qint64 *length)
{
    if (!device || !device->isReadable() || device->isSequential())
        return false;
    const qint64 size = device->size();
    if (size < kFieldSize || !device->seek(0))
        return false;
    char first[kFieldSize];
    if (device->read(first, kFieldSize) != kFieldSize)
        return false;
    const quint64 version = fieldValue(first);
    *start = 0;
    *length = size;
    // With 1 the list runs from the header to the directory, or to the end of a file cut before
    // it: a directory offset of 1048 in a file of 900 bytes gives 900 - 48 = 852 bytes. With 0 it
    // follows the single field. For other values the list starts at byte 0, as that field is then
    // already the first entry's path length.
    if (version == 1) {
        char second[kFieldSize];
        if (device->read(second, kFieldSize) != kFieldSize)
            return false;
        const quint64 directory = fieldValue(second);
        if (directory < quint64(kHeaderSize) || size < kHeaderSize)
            return false;
        *start = kHeaderSize;
        *length = qint64(qMin(directory, quint64(size))) - kHeaderSize;
    } else if (version == 0) {
        *start = kFieldSize;
        *length = size - kFieldSize;
    }
    if (*length > zss::kMaxEntrySize) {
        qWarning() << "the container's entry list is too large to read:" << *length << "bytes";
        return false;
    }
    return *length > 0 && device->seek(*start);
}

} // namespace zss::detail

namespace {

// Copies size bytes at offset of source to target in bounded steps.
bool copyRange(QIODevice *source, qint64 offset, qint64 size, QIODevice *target)
{
    if (!source->seek(offset))
        return false;
    while (size > 0) {
        const QByteArray chunk = source->read(qMin<qint64>(size, 1024 * 1024));
        if (chunk.isEmpty() || !writeAll(target, chunk))
            return false;
        size -= chunk.size();
    }
    return true;
}

} // namespace

namespace zss {

// 255 becomes "00000000000000ff". A negative value takes all 16 digits through the unsigned cast,
// so the field keeps its width.
QByteArray hexField(qint64 value)
{
    return QByteArray::number(quint64(value), 16).rightJustified(kFieldSize, '0');
}

qint64 packEntryBytes(qint64 size)
{
    const qint64 bytes = qBound<qint64>(0, size, kMaxEntrySize);
    return bytes + qint64(compressBound(uLong(bytes))) + segmentSlack(bytes) + kEntryOverhead;
}

qint64 packPipelineBytes(int workers, qint64 largestFile, qint64 physicalMemory)
{
    if (physicalMemory <= 0)
        return kPackPipelineBytes;
    // Four workers with 10 MB of room each ask for 40 MB. With 256 MB of physical memory the cap
    // is 32 MB, which is the result; with 64 MB the cap would be 8 MB, and the 16 MB minimum wins.
    const qint64 room = qint64(qMax(1, workers)) * packEntryBytes(largestFile);
    return qMax(kPackPipelineBytes, qMin(room, physicalMemory / 8));
}

qint64 physicalMemory()
{
    static const qint64 bytes = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? qint64(pages) * qint64(pageSize) : qint64(0);
    }();
    return bytes;
}

QByteArray readPackageBody(const QString &containerPath)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return readPackageBody(&file);
}

QByteArray readPackageBody(QIODevice *device)
{
    qint64 start = 0;
    qint64 length = 0;
    if (!entryListRange(device, &start, &length))
        return QByteArray();
    // A short read gives an empty array rather than part of the list, so callers need to test for
    // emptiness alone.
    const QByteArray body = device->read(length);
    return body.size() == length ? body : QByteArray();
}

QList<PreviewItem> readPreviewList(const QString &containerPath)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPreviewList(&file);
}

QList<PreviewItem> readPreviewList(QIODevice *device)
{
    QList<PreviewItem> items;
    if (!device || !device->isReadable() || device->isSequential())
        return items;
    const qint64 size = device->size();
    if (size < kHeaderSize || !device->seek(0))
        return items;
    const QByteArray header = device->read(kHeaderSize);
    if (header.size() != kHeaderSize || fieldValue(header.constData()) != 1)
        return items;
    const quint64 offset = fieldValue(header.constData() + kFieldSize);
    const quint64 declared = fieldValue(header.constData() + 2 * kFieldSize);
    if (offset < quint64(kHeaderSize) || offset > quint64(size))
        return items;
    // The declared size is clipped to the bytes behind the offset, so a cut directory still yields
    // its complete records. The check above keeps the unsigned subtraction from wrapping.
    const qint64 length = qint64(qMin(declared, quint64(size) - offset));
    if (length > kMaxEntrySize || !device->seek(qint64(offset)))
        return items;
    const QByteArray directory = device->read(length);
    if (directory.size() != length)
        return items;

    const char *data = directory.constData();
    qint64 pos = 0;
    while (length - pos >= kFieldSize) {
        if (items.size() >= kMaxEntries) {
            qWarning() << "the preview directory holds more than" << kMaxEntries << "records";
            break;
        }
        const quint64 nameLength = fieldValue(data + pos);
        pos += kFieldSize;
        // The name and the two fields after it must fit. With 40 bytes left, a name of 10 leaves
        // 30, less than the 32 of two fields, so reading stops and the records so far are kept.
        if (nameLength > quint64(length - pos) ||
            length - pos - qint64(nameLength) < 2 * kFieldSize) {
            qWarning() << "the preview directory is truncated";
            break;
        }
        PreviewItem item;
        item.name = QString::fromUtf8(data + pos, int(nameLength));
        pos += qint64(nameLength);
        const quint64 dataOffset = fieldValue(data + pos);
        const quint64 dataSize = fieldValue(data + pos + kFieldSize);
        pos += 2 * kFieldSize;
        // Comparing with size - dataOffset avoids the overflow that adding offset and size could
        // cause. The position is already past the record, so skipping it leaves the next one
        // aligned.
        if (dataOffset > quint64(size) || dataSize > quint64(size) - dataOffset) {
            qWarning() << "preview" << item.name << "lies outside the container; left out";
            continue;
        }
        item.offset = qint64(dataOffset);
        item.size = qint64(dataSize);
        items.append(item);
    }
    return items;
}

bool addPreviewToCompressFile(const QString &imagePath, const QString &containerPath,
                              const QString &name)
{
    if (!QFile::exists(imagePath))
        return false;
    const QByteArray body = readPackageBody(containerPath);
    if (body.isEmpty()) {
        qDebug() << "compress file data is empty";
        return false;
    }
    const QList<PreviewItem> previews = readPreviewList(containerPath);
    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly)) {
        qDebug() << "can't open image file:" << imagePath;
        return false;
    }

    // Records hold absolute offsets, so the directory's full size must be known before the first
    // is written. Each takes three fields, as many bytes as the header, plus its name.
    const QByteArray newName = name.toUtf8();
    qint64 directorySize = kHeaderSize + newName.size();
    for (const PreviewItem &item : previews)
        directorySize += kHeaderSize + item.name.toUtf8().size();
    const qint64 directoryOffset = kHeaderSize + body.size();

    // The directory is built in memory; the image data is copied in bounded steps when the
    // new container is written.
    QByteArray directory;
    QBuffer directoryBuffer(&directory);
    if (!directoryBuffer.open(QIODevice::WriteOnly)) {
        qDebug() << "open buffer failed";
        return false;
    }
    QFile old(containerPath);
    if (!old.open(QIODevice::ReadOnly)) {
        qDebug() << "open compress file failed:" << containerPath;
        return false;
    }
    // With 1000 bytes of entries, an old preview "a" of 200 bytes and a new one "bc", the
    // directory starts at 1048 and takes 49 + 50 = 99 bytes, so the data lies at 1147 and 1347.
    qint64 dataOffset = directoryOffset + directorySize;
    for (const PreviewItem &item : previews) {
        const QByteArray itemName = item.name.toUtf8();
        writeAll(&directoryBuffer,
                 hexField(itemName.size()) + itemName + hexField(dataOffset) + hexField(item.size));
        dataOffset += item.size;
    }
    writeAll(&directoryBuffer,
             hexField(newName.size()) + newName + hexField(dataOffset) + hexField(image.size()));
    directoryBuffer.close();

    ZSafeFile file(containerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "open compress file for write failed:" << containerPath << file.reason();
        return false;
    }
    writePoint("begin");
    bool ok = writeAll(&file, hexField(1) + hexField(directoryOffset) + hexField(directorySize)) &&
        writeAll(&file, body) && writeAll(&file, directory);
    // The image data must follow in the order of the directory records, old previews first and the
    // new one last, or the offsets written above would point at the wrong images.
    for (int i = 0; ok && i < previews.size(); ++i)
        ok = copyRange(&old, previews.at(i).offset, previews.at(i).size, &file);
    ok = ok && copyRange(&image, 0, image.size(), &file);
    if (!ok || g_failBeforeCommit) {
        file.cancel();
        qDebug() << "write compress file failed:" << containerPath;
        return false;
    }
    writePoint("commit");
    if (!file.commit()) {
        qDebug() << "write compress file failed:" << containerPath << file.reason();
        return false;
    }
    return true;
}

} // namespace zss

namespace zss_test {
// The flag stays set until cleared. addPreviewToCompressFile() tests it after writing all the
// data, so the cancel path runs with a full new file.
void setFailBeforeCommit(bool fail)
{
    g_failBeforeCommit = fail;
}

void setWritePointHook(std::function<void(const char *point)> hook)
{
    g_writePoint = std::move(hook);
}

void setPipelineLimits(int threads, qint64 bytes)
{
    g_testThreads = threads;
    g_testPipelineBytes = bytes;
}

void setFailPacking(const QString &relativePath)
{
    g_failPacking = relativePath;
}

void setPhysicalMemory(qint64 bytes)
{
    g_testPhysicalMemory = bytes;
}

// Returns a copy, which a later pack does not change.
PackPipeline lastPackPipeline()
{
    return g_lastPackPipeline;
}
} // namespace zss_test
