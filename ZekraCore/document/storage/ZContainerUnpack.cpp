#include "document/storage/ZContainer.h"
#include "document/storage/ZContainerInternals.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace zss::detail;

namespace {

enum class Expand { Ok, Damaged, TooLarge };

// The size a compressed block declares for its expanded bytes (0 for a block too short to
// hold one).
quint32 declaredSize(const char *block, qint64 size)
{
    return size >= 4 ? qFromBigEndian<quint32>(block) : 0;
}

// The room to reserve for expanding a block of size bytes that declares declared bytes: all
// of them, unless that is more than four times the block (which a damaged or hostile block
// may claim); the output then grows as it comes.
qint64 expectedSize(qint64 size, quint32 declared)
{
    return qMin<qint64>(qint64(declared) + 1, 4 * qMax<qint64>(0, size - 4) + kChunkSize);
}

// Expands a compressed block (4-byte big-endian size, then a zlib stream) in bounded steps.
// The declared size is only an upper bound: a block declaring more than limit is refused
// before anything is expanded, and a stream producing more than it declares is damaged.
Expand expandBlock(const char *block, qint64 size, qint64 limit, QByteArray *out)
{
    out->resize(0); // keeps the room of a reused array
    if (size < 4)
        return Expand::Damaged;
    const quint32 declared = declaredSize(block, size);
    if (size == 4)
        return declared == 0 ? Expand::Ok : Expand::Damaged;
    if (declared > limit)
        return Expand::TooLarge;
    if (size - 4 > qint64(std::numeric_limits<uInt>::max()))
        return Expand::Damaged;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return Expand::Damaged;
    reserveExactly(out, expectedSize(size, declared));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block + 4));
    stream.avail_in = uInt(size - 4);
    // The output grows by at most one step at a time, never past one byte more than declared
    // (that byte reveals a stream longer than its prefix says).
    qint64 used = 0;
    Expand result = Expand::Damaged;
    for (;;) {
        const qint64 room = qMin<qint64>(kChunkSize, qint64(declared) + 1 - used);
        out->resize(int(used + room));
        stream.next_out = reinterpret_cast<Bytef *>(out->data() + used);
        stream.avail_out = uInt(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR here means the input ended before the stream did.
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        used += room - qint64(stream.avail_out);
        if (used > qint64(declared))
            break;
        if (status == Z_STREAM_END) {
            out->resize(int(used));
            result = Expand::Ok;
            break;
        }
    }
    inflateEnd(&stream);
    if (result != Expand::Ok)
        out->clear();
    return result;
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    if (canonicalPath.isEmpty())
        return false;
    if (canonicalPath == canonicalRoot)
        return true;
    const QString prefix =
        canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

// Creates the files of an unpack below root. Each folder is checked once, when the first file
// goes into it: the deepest part of it that exists already must lie inside the root (existing
// folders on the way may be symbolic links only when they resolve inside it), and what mkpath
// adds below that is new and so holds no links. Files are then created with O_EXCL and
// O_NOFOLLOW: an existing file or link at the target is replaced, never written through.
class EntryFileWriter
{
public:
    explicit EntryFileWriter(const QString &root)
        : m_root(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))
    { }

    bool write(const QString &relativePath, const QByteArray &content)
    {
        const int fd = open(relativePath);
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, content.constData(), content.size());
        return finish(fd, relativePath, written);
    }

    // Creates the file of relativePath for writing in parts: a file descriptor, or -1 when it
    // cannot be made. finish() closes it.
    int open(const QString &relativePath)
    {
        m_error = 0;
        if (m_canonicalRoot.isEmpty()) {
            if (!QDir().mkpath(m_root)) {
                m_error = errno != 0 ? errno : EACCES;
                qWarning() << "can't create the unpack folder" << m_root;
                return -1;
            }
            m_canonicalRoot = QFileInfo(m_root).canonicalFilePath();
        }
        const int slash = relativePath.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0 ? QString() : relativePath.left(slash);
        if (!m_checkedFolders.contains(folder)) {
            if (!prepareFolder(relativePath, folder))
                return -1;
            m_checkedFolders.insert(folder);
        }

        const QString target = m_root + relativePath;
        const QByteArray nativeTarget = QFile::encodeName(target);
        int fd = create(nativeTarget);
        if (fd < 0 && errno == EEXIST) {
            struct stat info;
            if (lstat(nativeTarget.constData(), &info) != 0 || S_ISDIR(info.st_mode) ||
                unlink(nativeTarget.constData()) != 0) {
                qWarning() << "can't replace" << target;
                return -1;
            }
            // A link that was a folder on the way of later entries is gone now.
            if (S_ISLNK(info.st_mode))
                m_checkedFolders.clear();
            fd = create(nativeTarget);
        }
        if (fd < 0) {
            m_error = errno;
            qWarning() << "can't create" << target;
        }
        return fd;
    }

    // Writes size bytes of data to fd; false when not all could be written (error() then
    // gives the system's reason).
    bool writeAll(int fd, const char *data, qint64 size)
    {
        while (size > 0) {
            const ssize_t done = ::write(fd, data, size_t(qMin<qint64>(size, 1 << 30)));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                m_error = done < 0 ? errno : EIO;
                return false;
            }
            data += done;
            size -= done;
        }
        return true;
    }

    // Closes fd of relativePath; when written is false or the close fails, the file is removed.
    bool finish(int fd, const QString &relativePath, bool written)
    {
        if (::close(fd) != 0 && m_error == 0)
            m_error = errno;
        const bool ok = written && m_error == 0;
        if (!ok) {
            const QString target = m_root + relativePath;
            qWarning() << "can't write" << target;
            unlink(QFile::encodeName(target).constData());
        }
        return ok;
    }

private:
    static int create(const QByteArray &nativeTarget)
    {
        int fd;
        do {
            fd = ::open(nativeTarget.constData(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }

    bool prepareFolder(const QString &relativePath, const QString &folder)
    {
        const QString parent = folder.isEmpty() ? m_root : m_root + folder;
        QString existing = parent;
        while (!QFileInfo::exists(existing) && existing.size() > m_root.size())
            existing = QFileInfo(existing).path();
        if (!isInside(m_canonicalRoot, QFileInfo(existing).canonicalFilePath())) {
            qWarning() << "refused entry" << relativePath << ": its folder lies outside the target";
            return false;
        }
        if (!QDir().mkpath(parent)) {
            m_error = errno != 0 ? errno : EACCES;
            qWarning() << "can't create the folder of entry" << relativePath;
            return false;
        }
        if (!isInside(m_canonicalRoot, QFileInfo(parent).canonicalFilePath())) {
            qWarning() << "can't create the folder of entry" << relativePath;
            return false;
        }
        return true;
    }

public:
    // The system's error number of the last open() or write that failed to write into the
    // folder (0 when it succeeded or refused the entry for its path).
    int error() const { return m_error; }

private:
    int m_error = 0;
    const QString m_root; // with a trailing separator
    QString m_canonicalRoot;
    QSet<QString> m_checkedFolders; // relative to the root, "" for the root itself
};

// Reads the entries of an entry list one after the other from a device: the list is the
// region [start, start + length) of it.
class EntryListReader
{
public:
    EntryListReader(QIODevice *device, qint64 length, BufferPool &pool)
        : m_device(device), m_left(length), m_pool(pool)
    { }

    bool atEnd() const { return m_left <= 0; }

    // Reads a length field and the block of that length behind it. The length is checked
    // against the bytes that remain before it is used: false when the field or the block runs
    // past the end of the list (or the device ends early).
    bool readBlock(QByteArray *block)
    {
        if (m_left < kFieldSize)
            return false;
        char field[kFieldSize];
        if (m_device->read(field, kFieldSize) != kFieldSize)
            return false;
        m_left -= kFieldSize;
        const quint64 length = fieldValue(field);
        if (length > quint64(m_left))
            return false;
        *block = m_pool.take(qint64(length));
        reserveExactly(block, qint64(length));
        block->resize(int(length));
        if (m_device->read(block->data(), qint64(length)) != qint64(length))
            return false;
        m_left -= qint64(length);
        return true;
    }

private:
    QIODevice *m_device;
    qint64 m_left;
    BufferPool &m_pool;
};

// What a worker made of one entry of an entry list.
struct ExpandedEntry
{
    enum Kind { Ok, Refused, Damaged };
    Kind kind = Refused;
    QString path;
    QByteArray content;
    quint32 declared = 0;
    qint64 blockBytes = 0; // the sizes of both compressed blocks
    QString warning;
};

ExpandedEntry expandEntry(const QByteArray &pathBlock, const QByteArray &contentBlock,
                          BufferPool &pool)
{
    ExpandedEntry entry;
    entry.blockBytes = pathBlock.size() + contentBlock.size();
    QByteArray pathBytes;
    const Expand pathState =
        expandBlock(pathBlock.constData(), pathBlock.size(), zss::kMaxPathBytes, &pathBytes);
    if (pathState != Expand::Ok || pathBytes.isEmpty()) {
        entry.warning = QStringLiteral("skipped an entry with a damaged or too long path");
        return entry;
    }
    // With its explicit length, so that a null character is kept and refused.
    entry.path = QString::fromUtf8(pathBytes.constData(), pathBytes.size());
    const QString problem = entryPathProblem(entry.path);
    if (!problem.isEmpty()) {
        entry.warning = QStringLiteral("refused entry %1: %2").arg(entry.path, problem);
        return entry;
    }
    entry.declared = declaredSize(contentBlock.constData(), contentBlock.size());
    if (entry.declared > zss::kMaxEntrySize) {
        entry.warning = QStringLiteral("refused entry %1: its size %2 is above the limit")
                            .arg(entry.path)
                            .arg(entry.declared);
        return entry;
    }
    entry.content = pool.take(expectedSize(contentBlock.size(), entry.declared));
    if (expandBlock(contentBlock.constData(), contentBlock.size(), zss::kMaxEntrySize,
                    &entry.content) != Expand::Ok) {
        entry.kind = ExpandedEntry::Damaged;
        entry.warning = QStringLiteral("skipped entry %1: its content is damaged").arg(entry.path);
        return entry;
    }
    entry.kind = ExpandedEntry::Ok;
    return entry;
}

// The path stored in a path block, or an empty string when it does not expand to one.
QString entryPathOf(const QByteArray &pathBlock)
{
    QByteArray bytes;
    if (expandBlock(pathBlock.constData(), pathBlock.size(), zss::kMaxPathBytes, &bytes) !=
        Expand::Ok)
        return QString();
    return QString::fromUtf8(bytes.constData(), bytes.size());
}

// Unpacks the entry list of length bytes that device reads from its current position. The
// entries are read in one pass, expanded on worker threads and written in their order, so
// the result is the one of unpacking them one by one: a later entry of the same path wins
// (and the path is named in damage, since one of its contents is lost), and the limits count
// in entry order.
bool unpackEntries(QIODevice *device, qint64 listSize, const QDir &folder, const Progress &progress,
                   zss::UnpackDamage *damage)
{
    zss::UnpackDamage found;
    // An entry left out, named by its path when that could be read.
    auto leftOut = [&found](const QString &path) {
        if (path.isEmpty())
            ++found.unnamed;
        else if (found.entries.size() < zss::kMaxDamageNames)
            found.entries.append(path);
        else
            ++found.unlisted;
    };
    struct RawEntry
    {
        QByteArray path;
        QByteArray content;
    };
    using Batch = std::vector<ExpandedEntry>;
    EntryFileWriter files(QDir::cleanPath(folder.absolutePath()));
    QSet<QString> writtenPaths;
    const int workers = workerCount();
    const qint64 budget = pipelineBytes(kUnpackPipelineBytes);
    BufferPool pool(budget); // outlives the workers
    EntryListReader reader(device, listSize, pool);
    OrderedWorkers<Batch> expanders(workers);
    std::deque<qint64> costs; // of the batches in flight, oldest first
    qint64 inFlightBytes = 0;
    RawEntry held; // read, waiting for room
    qint64 heldCost = 0;
    bool holding = false;
    bool listEnded = false;
    int entries = 0;
    qint64 consumed = 0;
    qint64 total = 0;
    int written = 0;
    std::deque<ExpandedEntry> ready; // of the oldest batch taken
    for (;;) {
        // Read ahead while there is room, in batches.
        std::vector<RawEntry> batch;
        qint64 batchCost = 0;
        auto submitBatch = [&](bool here) {
            expanders.submit(
                [raw = std::move(batch), &pool]() mutable {
                    Batch expanded;
                    for (RawEntry &entry : raw) {
                        try {
                            expanded.push_back(expandEntry(entry.path, entry.content, pool));
                        } catch (const std::bad_alloc &) {
                            ExpandedEntry failed;
                            failed.kind = ExpandedEntry::Damaged;
                            failed.blockBytes = entry.path.size() + entry.content.size();
                            failed.warning = QStringLiteral("skipped an entry: out of memory");
                            expanded.push_back(failed);
                        }
                        pool.give(entry.path);
                        pool.give(entry.content);
                    }
                    return expanded;
                },
                here);
            batch.clear();
            costs.push_back(batchCost);
            inFlightBytes += batchCost;
            batchCost = 0;
        };
        while (!listEnded) {
            if (!holding) {
                if (reader.atEnd()) {
                    listEnded = true;
                    break;
                }
                if (entries >= zss::kMaxEntries) {
                    qWarning() << "the container holds more than" << zss::kMaxEntries
                               << "entries; the rest is ignored";
                    leftOut(QString());
                    listEnded = true;
                    break;
                }
                ++entries;
                // A list cut inside an entry loses that entry, named when its path is whole.
                if (!reader.readBlock(&held.path)) {
                    qWarning() << "the container is truncated";
                    leftOut(QString());
                    listEnded = true;
                    break;
                }
                if (!reader.readBlock(&held.content)) {
                    const QString path = entryPathOf(held.path);
                    qWarning() << "the container is truncated inside entry" << path;
                    leftOut(path);
                    listEnded = true;
                    break;
                }
                holding = true;
                // The blocks and at most their declared expanded sizes (expanding stops there).
                heldCost = held.path.size() + held.content.size() +
                    qMin<qint64>(declaredSize(held.path.constData(), held.path.size()),
                                 zss::kMaxPathBytes + 1) +
                    qMin<qint64>(declaredSize(held.content.constData(), held.content.size()),
                                 zss::kMaxEntrySize);
            }
            const bool pipelineEmpty = costs.empty() && ready.empty() && batch.empty();
            if (!pipelineEmpty &&
                (inFlightBytes + batchCost + heldCost > budget ||
                 expanders.inFlight() >= workers * kBatchesPerWorker))
                break;
            // An entry larger than the budget goes alone; the arrays it used are kept for the
            // next large ones.
            pool.raiseLimit(heldCost);
            batch.push_back(std::move(held));
            held = RawEntry();
            holding = false;
            batchCost += heldCost;
            if (batchCost >= kBatchBytes || batch.size() >= kBatchEntries)
                submitBatch(false);
        }
        if (!batch.empty())
            submitBatch(listEnded && costs.empty() && ready.empty());
        if (ready.empty()) {
            if (costs.empty())
                break;
            for (ExpandedEntry &entry : expanders.take())
                ready.push_back(std::move(entry));
            inFlightBytes -= costs.front();
            costs.pop_front();
        }

        ExpandedEntry entry = std::move(ready.front());
        ready.pop_front();
        if (entry.kind == ExpandedEntry::Refused) {
            qWarning().noquote() << entry.warning;
            leftOut(entry.path);
        } else if (qint64(entry.declared) > zss::kMaxTotalSize - total) {
            qWarning() << "the container expands to more than" << zss::kMaxTotalSize
                       << "bytes; entry" << entry.path << "and the rest are ignored";
            leftOut(entry.path);
            if (!ready.empty() || !costs.empty() || holding || (!listEnded && !reader.atEnd()))
                leftOut(QString());
            break; // the entries still in flight are dropped with the workers
        } else if (entry.kind == ExpandedEntry::Damaged) {
            qWarning().noquote() << entry.warning;
            leftOut(entry.path);
        } else {
            total += entry.content.size();
            if (writtenPaths.contains(entry.path)) {
                qWarning() << "the container holds entry" << entry.path
                           << "more than once; the last one is kept";
                leftOut(entry.path);
            }
            if (files.write(entry.path, entry.content)) {
                ++written;
                writtenPaths.insert(entry.path);
            }
            pool.give(entry.content);
        }
        consumed += entry.blockBytes;
        progress(int(consumed * 100 / listSize));
    }
    if (damage)
        *damage = found;
    return written > 0;
}

} // namespace

namespace zss {

namespace {

    // Opens file for reading and finds where its entry list lies: false when it cannot be read or
    // holds no entry list.
    bool openEntryList(QFile *file, qint64 *start, qint64 *length)
    {
        return file->open(QIODevice::ReadOnly) && entryListRange(file, start, length);
    }

} // namespace

bool unpackPackage(const QByteArray &entryList, const QDir &folder, int from, int to,
                   ProgressReport report, UnpackDamage *damage)
{
    if (damage)
        *damage = UnpackDamage();
    QBuffer buffer;
    buffer.setData(entryList);
    if (entryList.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return false;
    return unpackEntries(&buffer, entryList.size(), folder, Progress { from, to, report }, damage);
}

bool unpackPackageFile(const QString &containerPath, const QDir &folder, int from, int to,
                       ProgressReport report, UnpackDamage *damage)
{
    if (damage)
        *damage = UnpackDamage();
    QFile file(containerPath);
    qint64 start = 0;
    qint64 length = 0;
    if (!openEntryList(&file, &start, &length))
        return false;
    return unpackEntries(&file, length, folder, Progress { from, to, report }, damage);
}

bool EntryCatalogue::open(const QString &containerPath)
{
    m_containerPath = containerPath;
    m_entries.clear();
    m_occurrences.clear();
    m_order.clear();
    m_folders.clear();
    m_duplicates.clear();
    m_damage = UnpackDamage();
    m_extracted = 0;
    QFile file(containerPath);
    qint64 start = 0;
    qint64 length = 0;
    if (!openEntryList(&file, &start, &length))
        return false;
    auto leftOut = [this](const QString &path) {
        if (path.isEmpty())
            ++m_damage.unnamed;
        else if (m_damage.entries.size() < kMaxDamageNames)
            m_damage.entries.append(path);
        else
            ++m_damage.unlisted;
    };
    // A path block larger than this cannot hold a path of kMaxPathBytes: it is not read.
    constexpr qint64 kMaxPathBlock = 64 * 1024;
    const qint64 end = start + length;
    qint64 at = start;
    int count = 0;
    auto readField = [&file, &at, end](quint64 *value) {
        char field[kFieldSize];
        if (end - at < kFieldSize || !file.seek(at) || file.read(field, kFieldSize) != kFieldSize)
            return false;
        at += kFieldSize;
        *value = fieldValue(field);
        return true;
    };
    while (at < end) {
        if (count >= kMaxEntries) {
            qWarning() << "the container holds more than" << kMaxEntries
                       << "entries; the rest is ignored";
            leftOut(QString());
            break;
        }
        ++count;
        quint64 pathLength = 0;
        if (!readField(&pathLength) || pathLength > quint64(end - at)) {
            qWarning() << "the container is truncated";
            leftOut(QString());
            break;
        }
        QString path;
        if (qint64(pathLength) <= kMaxPathBlock) {
            const QByteArray block = file.read(qint64(pathLength));
            if (block.size() != qint64(pathLength)) {
                leftOut(QString());
                break;
            }
            path = entryPathOf(block);
        }
        at += qint64(pathLength);
        quint64 contentLength = 0;
        if (!readField(&contentLength) || contentLength > quint64(end - at)) {
            qWarning() << "the container is truncated inside entry" << path;
            leftOut(path);
            break;
        }
        const qint64 contentOffset = at;
        at += qint64(contentLength);
        if (path.isEmpty()) {
            qWarning() << "skipped an entry with a damaged or too long path";
            leftOut(QString());
            continue;
        }
        const QString problem = entryPathProblem(path);
        if (!problem.isEmpty()) {
            qWarning() << "refused entry" << path << ":" << problem;
            leftOut(path);
            continue;
        }
        int &occurrences = m_occurrences[path];
        ++occurrences;
        if (occurrences > 1) {
            // The first occurrence is the one read; the others are named as left out.
            if (occurrences == 2) {
                qWarning() << "the container holds entry" << path
                           << "more than once; the first one is kept";
                m_duplicates.append(path);
            }
            leftOut(path);
            continue;
        }
        m_entries.insert(path, Record { contentOffset, qint64(contentLength) });
        m_order.append(path);
        for (int slash = path.indexOf(QLatin1Char('/')); slash > 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1))
            m_folders.insert(path.left(slash));
    }
    return !m_order.isEmpty();
}

bool EntryCatalogue::isFolder(const QString &path) const
{
    return m_folders.contains(path);
}

bool EntryCatalogue::extract(const QString &path, const QDir &folder, QString *reason)
{
    return extract(path, folder, kMaxEntrySize, QString(), reason);
}

bool EntryCatalogue::extract(const QString &path, const QDir &folder, qint64 cap,
                             const QString &capName, QString *reason)
{
    auto fail = [reason](const QString &cause) {
        if (reason)
            *reason = cause;
        return false;
    };
    cap = qBound<qint64>(0, cap, kMaxEntrySize);
    const QString capText = capName.isEmpty()
        ? QStringLiteral("单个条目的上限 %1 字节").arg(cap)
        // The kinds' names start with a Latin name ("PNG 图片"), set apart by a space.
        : QStringLiteral(" %1的上限 %2 字节").arg(capName).arg(cap);
    m_writeError = 0;
    const auto found = m_entries.constFind(path);
    if (found == m_entries.constEnd())
        return fail(QStringLiteral("文件中没有这个条目"));
    const Record record = found.value();
    QFile file(m_containerPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(record.offset))
        return fail(QStringLiteral("无法读取文件"));
    char head[4] = {};
    if (record.size >= 4 && file.read(head, 4) != 4)
        return fail(QStringLiteral("无法读取文件"));
    const quint32 declared = record.size >= 4 ? declaredSize(head, record.size) : 0;
    if (record.size < 4 || (record.size == 4 && declared != 0))
        return fail(QStringLiteral("内容已损坏"));
    if (declared > cap)
        return fail(QStringLiteral("展开后为 %1 字节，超过了%2").arg(declared).arg(capText));
    if (qint64(declared) > kMaxTotalSize - m_extracted)
        return fail(QStringLiteral("展开后为 %1 字节，超过了文档展开后总大小的上限 %2 字节")
                        .arg(declared)
                        .arg(kMaxTotalSize));

    // Expanded as it streams, in bounded steps from the file into the entry's file: nothing
    // is held whole, and the stream stops as soon as it passes its declared size (which the
    // cap bounds): one byte more reveals a damaged or hostile entry.
    EntryFileWriter files(QDir::cleanPath(folder.absolutePath()));
    const int fd = files.open(path);
    if (fd < 0) {
        m_writeError = files.error();
        return fail(QStringLiteral("无法写入临时文件夹"));
    }
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK) {
        files.finish(fd, path, false);
        return fail(QStringLiteral("内存不足"));
    }
    QByteArray input(kChunkSize * 16, Qt::Uninitialized);
    QByteArray output(kChunkSize * 16, Qt::Uninitialized);
    qint64 inputLeft = record.size - 4;
    qint64 used = 0;
    QString cause;
    bool ended = declared == 0 && inputLeft == 0;
    bool written = true;
    while (!ended && cause.isEmpty()) {
        if (stream.avail_in == 0) {
            if (inputLeft <= 0) {
                cause = QStringLiteral("内容已损坏");
                break;
            }
            const qint64 want = qMin<qint64>(inputLeft, input.size());
            if (file.read(input.data(), want) != want) {
                cause = QStringLiteral("无法读取文件");
                break;
            }
            inputLeft -= want;
            stream.next_in = reinterpret_cast<Bytef *>(input.data());
            stream.avail_in = uInt(want);
        }
        // Never more room than one byte past the declared size.
        const qint64 room = qMin<qint64>(output.size(), qint64(declared) + 1 - used);
        stream.next_out = reinterpret_cast<Bytef *>(output.data());
        stream.avail_out = uInt(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            cause = QStringLiteral("内容已损坏");
            break;
        }
        const qint64 produced = room - qint64(stream.avail_out);
        used += produced;
        if (used > qint64(declared)) {
            cause = QStringLiteral("内容已损坏");
            break;
        }
        if (produced > 0 && !files.writeAll(fd, output.constData(), produced)) {
            written = false;
            cause = QStringLiteral("无法写入临时文件夹");
            break;
        }
        if (status == Z_STREAM_END)
            ended = true;
        else if (status == Z_BUF_ERROR && produced == 0 && stream.avail_in > 0)
            cause = QStringLiteral("内容已损坏");
    }
    inflateEnd(&stream);
    if (ended && used != qint64(declared))
        cause = QStringLiteral("内容已损坏");
    if (!files.finish(fd, path, written && cause.isEmpty()) && cause.isEmpty())
        cause = QStringLiteral("无法写入临时文件夹");
    // Nonzero only when writing the entry's file failed (a damaged stream leaves it 0).
    m_writeError = files.error();
    if (!cause.isEmpty())
        return fail(cause);
    m_extracted += used;
    return true;
}

} // namespace zss
