#include "document/storage/ZContainer.h"
#include "document/storage/ZContainerInternals.h"
#include "runtime/ZSafeFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace zss::detail;

namespace {

// Content is compressed in segments of kSegmentBytes, each judged on its own: a segment that
// deflate would shrink by less than 1/kStoreShare (a photo, an already compressed picture, a
// video) goes into the stream as stored deflate blocks, which cost a copy instead of a search
// for matches and expand as fast; the others are deflated at the default level. A segment is
// judged by the entropy of its bytes (what coding each byte by its frequency would save) and,
// when that saves too little, by deflating kProbeBytes from its middle at the fastest level
// (which finds repeats that the byte frequencies do not show). Contents below kProbeFrom
// bytes, and contents whose every segment shrinks, are deflated in one call, exactly as
// qCompress does. Every block stays one zlib stream behind its 4-byte size, which any reader
// expands; the decision depends on the bytes alone, so the container is the same whatever the
// number of workers.
constexpr int kProbeBytes = 8 * 1024;
constexpr qint64 kProbeFrom = 64 * 1024;
constexpr int kStoreShare = 64;

// The bits that coding each of the size bytes at data by its frequency in them takes (their
// order-0 entropy); Huffman coding, deflate's last step, comes close to it.
double entropyBits(const unsigned char *data, qint64 size)
{
    // Four tables, so that runs of one byte value do not wait on one counter.
    quint32 counts[4][256] = {};
    qint64 i = 0;
    for (; i + 4 <= size; i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < size; ++i)
        ++counts[0][data[i]];
    double bits = 0;
    for (int value = 0; value < 256; ++value) {
        const quint32 count =
            counts[0][value] + counts[1][value] + counts[2][value] + counts[3][value];
        if (count > 0)
            bits += count * std::log2(double(size) / count);
    }
    return bits;
}

// A zlib deflate state kept from block to block, since setting one up costs more than
// compressing a small file.
class DeflateStream
{
public:
    DeflateStream() = default;
    DeflateStream(const DeflateStream &) = delete;
    DeflateStream &operator=(const DeflateStream &) = delete;
    ~DeflateStream() { drop(); }

    // The state, ready for a new stream at level, or null when zlib fails. A state used before
    // is reset, which gives the output of a fresh one at the same level.
    z_stream *start(int level)
    {
        if (m_ready && deflateReset(&m_stream) == Z_OK && setLevel(level))
            return &m_stream;
        drop();
        if (deflateInit(&m_stream, level) != Z_OK)
            return nullptr;
        m_ready = true;
        m_level = level;
        return &m_stream;
    }

    // Changes the level in the middle of a stream: what came before is deflated at the old one.
    bool setLevel(int level)
    {
        if (level == m_level)
            return true;
        m_level = level;
        return deflateParams(&m_stream, level, Z_DEFAULT_STRATEGY) == Z_OK;
    }

    // Lets go of the state (after a failure it may be in the middle of a stream).
    void drop()
    {
        if (m_ready)
            deflateEnd(&m_stream);
        m_stream = {};
        m_ready = false;
    }

private:
    z_stream m_stream = {};
    int m_level = Z_DEFAULT_COMPRESSION;
    bool m_ready = false;
};

// Compresses blocks the way qCompress does at the default level: a 4-byte big-endian size,
// then one zlib stream. A block with stored segments has a state of its own, which changes its
// level from segment to segment, so that the state of whole blocks stays at the default level;
// one Deflater per thread (threadDeflater()).
class Deflater
{
public:
    Deflater() = default;
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
    ~Deflater()
    {
        if (m_probeReady)
            deflateEnd(&m_probe);
    }

    // The most bytes appendBlock() adds for size bytes of content.
    static qint64 blockRoom(qint64 size)
    {
        return 4 + qint64(compressBound(uLong(size))) + segmentSlack(size);
    }

    // Appends size bytes at data as one compressed block to out. False when the block would not
    // fit into one byte array or zlib fails.
    bool appendBlock(const char *data, qint64 size, QByteArray *out)
    {
        const int start = out->size();
        if (size == 0) {
            out->append(QByteArray(4, '\0'));
            return true;
        }
        const qint64 room = blockRoom(size);
        if (size > zss::kMaxEntrySize || room > zss::kMaxEntrySize - start)
            return false;
        std::vector<bool> stored;
        bool anyStored = false;
        if (size >= kProbeFrom) {
            for (qint64 at = 0; at < size; at += kSegmentBytes) {
                stored.push_back(!shrinks(data + at, qMin<qint64>(kSegmentBytes, size - at)));
                anyStored = anyStored || stored.back();
            }
        }
        out->resize(start + int(room));
        char *target = out->data() + start + 4;
        // Should the mixed stream not fit its room, the block is deflated whole instead.
        qint64 written = anyStored ? deflateMixed(data, size, stored, target, room - 4) : -1;
        if (written < 0)
            written = deflateWhole(data, size, target, room - 4);
        if (written < 0) {
            out->resize(start);
            return false;
        }
        qToBigEndian(quint32(size), out->data() + start);
        out->resize(start + 4 + int(written));
        return true;
    }

private:
    // The size bytes at data as one zlib stream at the default level, in one call: the bytes
    // written at target, or -1.
    qint64 deflateWhole(const char *data, qint64 size, char *target, qint64 room)
    {
        z_stream *stream = m_whole.start(Z_DEFAULT_COMPRESSION);
        if (!stream)
            return -1;
        stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        stream->avail_in = uInt(size);
        stream->next_out = reinterpret_cast<Bytef *>(target);
        stream->avail_out = uInt(room);
        if (deflate(stream, Z_FINISH) == Z_STREAM_END)
            return qint64(stream->total_out);
        m_whole.drop();
        return -1;
    }

    // The size bytes at data as one zlib stream whose segments marked in stored are stored and
    // the others deflated at the default level: the bytes written at target, or -1.
    qint64 deflateMixed(const char *data, qint64 size, const std::vector<bool> &stored,
                        char *target, qint64 room)
    {
        z_stream *stream = m_mixed.start(Z_DEFAULT_COMPRESSION);
        if (!stream)
            return -1;
        stream->avail_in = 0;
        stream->next_out = reinterpret_cast<Bytef *>(target);
        stream->avail_out = uInt(room);
        bool ok = true;
        qint64 at = 0;
        size_t segment = 0;
        while (ok && at < size) {
            // A run of segments of the same kind, at its level (a change of level ends the
            // block before it).
            const bool store = stored[segment];
            qint64 end = at;
            while (segment < stored.size() && stored[segment] == store) {
                end = qMin(size, end + kSegmentBytes);
                ++segment;
            }
            ok = m_mixed.setLevel(store ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION);
            stream->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + at));
            stream->avail_in = uInt(end - at);
            const bool last = end == size;
            const int status = ok ? deflate(stream, last ? Z_FINISH : Z_NO_FLUSH) : Z_OK;
            ok = ok && stream->avail_in == 0 && (last ? status == Z_STREAM_END : status == Z_OK);
            at = end;
        }
        if (ok)
            return qint64(stream->total_out);
        m_mixed.drop();
        return -1;
    }

    // True when deflate would make the size bytes at data smaller by at least 1/kStoreShare:
    // their entropy says so, or deflating kProbeBytes from their middle at the fastest level
    // does.
    bool shrinks(const char *data, qint64 size)
    {
        const double bits = entropyBits(reinterpret_cast<const unsigned char *>(data), size);
        if (bits * kStoreShare < 8.0 * size * (kStoreShare - 1))
            return true;
        if (!m_probeReady) {
            // A window of the probe's size is all it can use.
            if (deflateInit2(&m_probe, Z_BEST_SPEED, Z_DEFLATED, 13, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return true;
            m_probeReady = true;
        } else if (deflateReset(&m_probe) != Z_OK) {
            return true;
        }
        const qint64 probe = qMin<qint64>(kProbeBytes, size);
        unsigned char output[kProbeBytes + kProbeBytes / 8 + 64];
        m_probe.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data + (size - probe) / 2));
        m_probe.avail_in = uInt(probe);
        m_probe.next_out = output;
        m_probe.avail_out = sizeof output;
        if (deflate(&m_probe, Z_FINISH) != Z_STREAM_END)
            return true;
        return qint64(m_probe.total_out) * kStoreShare < probe * (kStoreShare - 1);
    }

    DeflateStream m_whole;
    DeflateStream m_mixed;
    z_stream m_probe = {};
    bool m_probeReady = false;
};

thread_local std::unique_ptr<Deflater> t_deflater;

// The calling thread's Deflater.
Deflater &threadDeflater()
{
    if (!t_deflater)
        t_deflater = std::make_unique<Deflater>();
    return *t_deflater;
}

// Lets go of the calling thread's Deflater at the end of its scope: the thread that packs (a
// program's main thread) keeps no deflate states between packs, as the workers, which end with
// the pack, do not either.
struct ThreadDeflaterRelease
{
    ThreadDeflaterRelease() = default;
    ThreadDeflaterRelease(const ThreadDeflaterRelease &) = delete;
    ThreadDeflaterRelease &operator=(const ThreadDeflaterRelease &) = delete;
    ~ThreadDeflaterRelease() { t_deflater.reset(); }
};

// Writes the number field of the size of the block that starts behind it at offset.
void fillLengthField(QByteArray *bytes, int offset)
{
    const QByteArray field = zss::hexField(bytes->size() - offset - kFieldSize);
    memcpy(bytes->data() + offset, field.constData(), kFieldSize);
}

// Reads the whole file into bytes (a reused array), as QIODevice::readAll would.
bool readWholeFile(QFile &file, QByteArray *bytes)
{
    const qint64 size = file.size();
    reserveExactly(bytes, size);
    bytes->resize(int(size));
    qint64 got = 0;
    while (got < size) {
        const qint64 step = file.read(bytes->data() + got, size - got);
        if (step <= 0)
            break;
        got += step;
    }
    bytes->resize(int(got));
    if (got == size && file.bytesAvailable() > 0) // the file grew since it was listed
        bytes->append(file.readAll());
    return file.error() == QFileDevice::NoError;
}

// One complete entry (both length fields and blocks) for the file at absolutePath stored under
// relativePath, or why it cannot be packed. Safe to run on any thread.
struct PackedEntry
{
    QByteArray bytes;
    QString error;
};

PackedEntry buildEntry(BufferPool &pool, const QString &absolutePath, const QString &relativePath,
                       const QString &failPacking)
{
    PackedEntry result;
    const QString problem = entryPathProblem(relativePath);
    if (!problem.isEmpty()) {
        result.error =
            QStringLiteral("can't pack %1 as %2: %3").arg(absolutePath, relativePath, problem);
        return result;
    }
    QFile file(absolutePath);
    if (relativePath == failPacking || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        result.error = QStringLiteral("can't read %1").arg(absolutePath);
        return result;
    }
    if (file.size() > zss::kMaxEntrySize) {
        result.error = QStringLiteral("can't pack %1: the file is too large").arg(absolutePath);
        return result;
    }
    QByteArray content = pool.take(file.size());
    if (!readWholeFile(file, &content) || content.size() > zss::kMaxEntrySize) {
        result.error = QStringLiteral("can't read %1: %2").arg(absolutePath, file.errorString());
        pool.give(content);
        return result;
    }
    file.close();
    // [path length][path block][content length][content block], built in place.
    Deflater &deflater = threadDeflater();
    const QByteArray path = relativePath.toUtf8();
    QByteArray &bytes = result.bytes;
    const qint64 room = qMin<qint64>(zss::kMaxEntrySize,
                                     2 * kFieldSize + Deflater::blockRoom(path.size()) +
                                         Deflater::blockRoom(content.size()));
    bytes = pool.take(room);
    reserveExactly(&bytes, room);
    bytes.resize(kFieldSize);
    bool ok = deflater.appendBlock(path.constData(), path.size(), &bytes);
    if (ok) {
        fillLengthField(&bytes, 0);
        const int contentField = bytes.size();
        bytes.append(QByteArray(kFieldSize, '0'));
        ok = deflater.appendBlock(content.constData(), content.size(), &bytes);
        if (ok)
            fillLengthField(&bytes, contentField);
    }
    pool.give(content);
    if (!ok) {
        pool.give(bytes);
        result.error = QStringLiteral("can't compress %1").arg(absolutePath);
    }
    return result;
}

// One step of a pack, in the order of the entry list: a file to store, or a progress report.
struct PackItem
{
    QString absolutePath; // empty for a progress report
    qint64 size = 0;
    int percent = 0;
    bool submitted = false; // its entry is being built by a worker
};

// Lists what packing folder writes: files first, then folders, each sorted by name, folders
// walked recursively. Only the top folder reports progress (1 at the start, then a step after
// each of its entries). False when a folder is nested too deeply (the rest is still listed).
bool listPackItems(const QDir &folder, int depth, bool top, std::vector<PackItem> &items)
{
    if (top)
        items.push_back({ QString(), 0, 1 });
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsLast | QDir::Name);
    if (entries.isEmpty())
        return true;
    const int step = 99 / entries.size();
    int percent = 1;
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        const QString absolutePath = entry.absoluteFilePath();
        if (entry.isSymLink()) {
            // Following it could pull in files from outside the folder.
            qWarning() << "not packing the symbolic link" << absolutePath;
        } else if (entry.isDir()) {
            if (depth + 1 >= zss::kMaxPathLevels) {
                qWarning() << "folder nested too deeply to pack:" << absolutePath;
                ok = false;
            } else if (!listPackItems(QDir(absolutePath), depth + 1, false, items)) {
                ok = false;
            }
        } else {
            items.push_back({ absolutePath, entry.size(), 0 });
        }
        percent += step;
        if (top)
            items.push_back({ QString(), 0, percent });
    }
    return ok;
}

// Starts the writing back of a container file to the disk every kWritebackBytes while it is
// written, without waiting for it, so that the sync before the new file replaces the old one
// finds little left to write. Only for a file of our own (a ZSafeFile): other devices are left
// alone.
class Writeback
{
public:
    static constexpr qint64 kWritebackBytes = qint64(8) << 20;

    explicit Writeback(QIODevice *device)
    {
        if (auto *file = dynamic_cast<ZSafeFile *>(device))
            m_fd = file->handle();
    }

    // The file now holds end bytes.
    void reached(qint64 end)
    {
        if (m_fd < 0 || end - m_from < kWritebackBytes)
            return;
        // A failure here costs only the head start: the sync still writes everything.
        sync_file_range(m_fd, m_from, end - m_from, SYNC_FILE_RANGE_WRITE);
        m_from = end;
    }

private:
    int m_fd = -1;
    qint64 m_from = 0;
};

// Writes the entries of the listed files to device in list order. The entries are built
// (read and compressed) on worker threads ahead of the writer, as far as the pipeline's byte
// budget allows: it has room for one of the largest files per worker (within its cap), so
// large files are compressed side by side too. An entry counts against the budget from the
// moment it is handed to a worker until it is written. The limits on the number of files and
// their total size count in list order, as if the files were packed one by one, so the bytes
// written are the same.
bool writePackItems(QIODevice *device, std::vector<PackItem> &items, int rootLength,
                    const Progress &progress)
{
    using Batch = std::vector<PackedEntry>;
    const ThreadDeflaterRelease release; // after the workers have ended
    const int workers = workerCount();
    qint64 largest = 0;
    for (const PackItem &item : items)
        largest = qMax(largest, item.size);
    const qint64 physical = g_testPhysicalMemory > 0 ? g_testPhysicalMemory : zss::physicalMemory();
    const qint64 budget = pipelineBytes(zss::packPipelineBytes(workers, largest, physical));
    g_lastPackPipeline = { workers, budget, 0, 0 };
    const QString failPacking = g_failPacking;
    BufferPool pool(budget); // outlives the workers
    OrderedWorkers<Batch> builders(workers);
    int batches = 0; // in flight: submitted and not taken
    qint64 inFlightBytes = 0; // of the entries submitted and not written
    int inFlightFiles = 0;
    qint64 inFlightSize = 0;
    std::deque<PackedEntry> ready; // of the oldest batch taken
    Writeback writeback(device);
    int files = 0;
    qint64 total = 0;
    bool ok = true;
    size_t next = 0; // the next item that may be handed to a worker
    for (size_t i = 0; i < items.size(); ++i) {
        QStringList batch; // absolute paths
        qint64 batchCost = 0;
        auto submitBatch = [&](bool here) {
            builders.submit(
                [paths = std::move(batch), rootLength, failPacking, &pool] {
                    Batch built;
                    for (const QString &absolutePath : paths) {
                        try {
                            built.push_back(buildEntry(pool, absolutePath,
                                                       absolutePath.mid(rootLength), failPacking));
                        } catch (const std::bad_alloc &) {
                            built.push_back({ QByteArray(),
                                              QStringLiteral("can't pack %1: out of memory")
                                                  .arg(absolutePath) });
                        }
                    }
                    return built;
                },
                here);
            batch.clear();
            ++batches;
            inFlightBytes += batchCost;
            batchCost = 0;
        };
        for (; next < items.size(); ++next) {
            PackItem &ahead = items[next];
            if (ahead.absolutePath.isEmpty())
                continue;
            // Left to the writer (which tells exactly) when the limits may refuse it.
            if (files + inFlightFiles >= zss::kMaxEntries ||
                ahead.size > zss::kMaxTotalSize - total - inFlightSize)
                continue;
            const qint64 cost = zss::packEntryBytes(ahead.size);
            const bool pipelineEmpty = batches == 0 && ready.empty() && batch.isEmpty();
            if (!pipelineEmpty &&
                (inFlightBytes + batchCost + cost > budget ||
                 builders.inFlight() >= workers * kBatchesPerWorker))
                break;
            batch.append(ahead.absolutePath);
            ahead.submitted = true;
            batchCost += cost;
            ++inFlightFiles;
            inFlightSize += ahead.size;
            g_lastPackPipeline.peakBytes =
                qMax(g_lastPackPipeline.peakBytes, inFlightBytes + batchCost);
            g_lastPackPipeline.peakEntries = qMax(g_lastPackPipeline.peakEntries, inFlightFiles);
            if (batchCost >= kBatchBytes || size_t(batch.size()) >= kBatchEntries)
                submitBatch(false);
        }
        if (!batch.isEmpty())
            submitBatch(next == items.size() && batches == 0 && ready.empty());

        const PackItem &item = items[i];
        if (item.absolutePath.isEmpty()) {
            progress(item.percent);
            continue;
        }
        PackedEntry entry;
        if (item.submitted) {
            if (ready.empty()) {
                for (PackedEntry &built : builders.take())
                    ready.push_back(std::move(built));
                --batches;
            }
            entry = std::move(ready.front());
            ready.pop_front();
            inFlightBytes -= zss::packEntryBytes(item.size);
            --inFlightFiles;
            inFlightSize -= item.size;
        }
        if (files >= zss::kMaxEntries) {
            qWarning() << "too many files to pack; not packing" << item.absolutePath;
            ok = false;
            continue;
        }
        if (item.size > zss::kMaxTotalSize - total) {
            qWarning() << "the files are too large to pack together; not packing"
                       << item.absolutePath;
            ok = false;
            continue;
        }
        if (!item.submitted) {
            entry =
                buildEntry(pool, item.absolutePath, item.absolutePath.mid(rootLength), failPacking);
        }
        if (!entry.error.isEmpty()) {
            qWarning().noquote() << entry.error;
            ok = false;
            continue;
        }
        if (!device || !device->isOpen() || !device->isWritable() ||
            !writeAll(device, entry.bytes)) {
            qWarning() << "can't write the container"
                       << (device ? device->errorString() : QString());
            return false; // the workers still busy are stopped with them
        }
        pool.give(entry.bytes);
        writeback.reached(device->pos());
        ++files;
        total += item.size;
        writePoint("entry");
    }
    return ok;
}

} // namespace

namespace zss {

bool packFolder(const QString &containerPath, const QDir &folder, int from, int to,
                ProgressReport report, QString *error)
{
    auto fail = [error](const QString &cause) {
        if (error)
            *error = cause;
        return false;
    };
    ZSafeFile file(containerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "can't open the container for writing:" << containerPath << file.reason();
        return fail(file.reason());
    }
    writePoint("begin");
    QString rootPath;
    if (!writeAll(&file, hexField(0)) ||
        !packFolderEntries(&file, folder, rootPath, from, to, report)) {
        // A write that failed names its cause; otherwise a file of the folder was at fault.
        const QString cause =
            file.failed() ? file.reason() : QStringLiteral("有文件无法读取或太大，未能存入");
        file.cancel();
        qWarning() << "packing" << folder.absolutePath() << "failed; the container" << containerPath
                   << "is left as it was";
        return fail(cause);
    }
    if (g_failBeforeCommit)
        file.fail(QStringLiteral("写入被取消"));
    writePoint("commit");
    if (!file.commit()) {
        qWarning() << "can't write the container:" << containerPath << file.reason();
        return fail(file.reason());
    }
    return true;
}

bool packFolderEntries(QIODevice *device, const QDir &folder, QString &rootPath, int from, int to,
                       ProgressReport report)
{
    if (rootPath.isEmpty()) {
        rootPath = folder.absolutePath();
        if (!rootPath.endsWith(QDir::separator()))
            rootPath += QDir::separator();
    }
    std::vector<PackItem> items;
    const bool listed = listPackItems(folder, 0, true, items);
    const bool written =
        writePackItems(device, items, rootPath.size(), Progress { from, to, report });
    return listed && written;
}

bool packFileEntry(QIODevice *device, const QString &absolutePath, const QString &relativePath)
{
    if (!device || !device->isOpen() || !device->isWritable())
        return false;
    const ThreadDeflaterRelease release;
    BufferPool pool(0);
    const PackedEntry entry = buildEntry(pool, absolutePath, relativePath, QString());
    if (!entry.error.isEmpty()) {
        qWarning().noquote() << entry.error;
        return false;
    }
    return writeAll(device, entry.bytes);
}

} // namespace zss
