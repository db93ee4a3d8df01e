#include "document/storage/ZContainer.h"
#include "runtime/ZErrorReason.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QtEndian>

#include <condition_variable>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kFieldSize = 16;
constexpr int kHeaderSize = 3 * kFieldSize;
// Output step of the inflater.
constexpr int kChunkSize = 64 * 1024;
// What the entries between reading and writing may hold together (their raw and compressed
// bytes); an entry larger than that is worked on alone. The arrays they used are kept for the
// next entries up to the same amount. So packing and unpacking need a bounded amount of memory
// (about twice this, or twice the largest entry, and an unpack one more entry read ahead)
// whatever the size of the folder. Packing needs more room to keep the workers busy:
// compressing is the slow part; expanding is fast. The pack budget grows from its least value
// with the workers and the largest file (see zss::packPipelineBytes), so that large files too
// are compressed side by side.
constexpr qint64 kPackPipelineBytes = qint64(16) << 20;
constexpr qint64 kUnpackPipelineBytes = qint64(8) << 20;
// Room for the path of a packed file (up to about 300 characters) and its two length fields.
constexpr qint64 kEntryOverhead = 1024;
// Small entries travel to the workers in batches of up to this many bytes or entries, so that
// handing them over costs little against the work; batches in flight per worker.
constexpr qint64 kBatchBytes = 256 * 1024;
constexpr size_t kBatchEntries = 64;
constexpr int kBatchesPerWorker = 4;

bool g_failBeforeCommit = false;
std::function<void(const char *)> g_writePoint;
int g_testThreads = 0;
qint64 g_testPipelineBytes = 0;
QString g_failPacking;
qint64 g_testPhysicalMemory = 0;
zss_test::PackPipeline g_lastPackPipeline;

// Tells the test hook that a container write reached point.
void writePoint(const char *point)
{
    if (g_writePoint)
        g_writePoint(point);
}

int workerCount()
{
    return g_testThreads > 0 ? g_testThreads : qMax(1, QThread::idealThreadCount());
}

qint64 pipelineBytes(qint64 defaultBytes)
{
    return g_testPipelineBytes > 0 ? g_testPipelineBytes : defaultBytes;
}

quint64 fieldValue(const char *data)
{
    return QByteArray(data, kFieldSize).toULongLong(nullptr, 16);
}

bool writeAll(QIODevice *device, const QByteArray &bytes)
{
    return device->write(bytes) == bytes.size();
}

enum class Expand { Ok, Damaged, TooLarge };

// The size a compressed block declares for its expanded bytes (0 for a block too short to
// hold one).
quint32 declaredSize(const char *block, qint64 size)
{
    return size >= 4 ? qFromBigEndian<quint32>(block) : 0;
}

// Gives bytes room for size bytes, exactly: a plain resize of a reused array would leave
// slack.
void reserveExactly(QByteArray *bytes, qint64 size)
{
    bytes->reserve(int(size));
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

// Compresses blocks the way qCompress does at the default level: a 4-byte big-endian size,
// then one zlib stream made in a single deflate call. Its state is kept from block to block
// (deflateReset gives the same output as a fresh deflateInit), since setting it up costs more
// than compressing a small file.
class Deflater
{
public:
    Deflater() = default;
    Deflater(const Deflater &) = delete;
    Deflater &operator=(const Deflater &) = delete;
    ~Deflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }

    // Appends data as one compressed block to out. False when the block would not fit into one
    // byte array.
    bool appendBlock(const QByteArray &data, QByteArray *out)
    {
        const int start = out->size();
        if (data.isEmpty()) {
            out->append(QByteArray(4, '\0'));
            return true;
        }
        const uLong bound = compressBound(uLong(data.size()));
        if (bound > uLong(zss::kMaxEntrySize) - 4 - uLong(start))
            return false;
        if (m_ready) {
            if (deflateReset(&m_stream) != Z_OK)
                return false;
        } else {
            if (deflateInit(&m_stream, Z_DEFAULT_COMPRESSION) != Z_OK)
                return false;
            m_ready = true;
        }
        out->resize(start + int(bound) + 4);
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        m_stream.avail_in = uInt(data.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(out->data() + start + 4);
        m_stream.avail_out = uInt(bound);
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) {
            out->resize(start);
            return false;
        }
        qToBigEndian(quint32(data.size()), out->data() + start);
        out->resize(start + 4 + int(m_stream.total_out));
        return true;
    }

private:
    z_stream m_stream = {};
    bool m_ready = false;
};

// Writes the number field of the size of the block that starts behind it at offset.
void fillLengthField(QByteArray *bytes, int offset)
{
    const QByteArray field = zss::hexField(bytes->size() - offset - kFieldSize);
    memcpy(bytes->data() + offset, field.constData(), kFieldSize);
}

// Why path cannot be an entry path (relative, "/"-separated, every segment a plain name),
// or an empty string when it can.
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
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 128 &&
        path.at(0).isLetter())
        return QStringLiteral("drive letter in path");
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() > zss::kMaxPathLevels)
        return QStringLiteral("path too deep");
    for (const QString &segment : segments) {
        if (segment.isEmpty())
            return QStringLiteral("empty path segment");
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QStringLiteral("relative path segment");
    }
    return QString();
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

// Byte arrays handed back after use, so that the next entries reuse their memory: fresh
// memory costs a page fault per page, which for a large document is more than the copying.
// Holds at most maxBytes of free arrays; shared by the writer and the workers.
class BufferPool
{
public:
    explicit BufferPool(qint64 maxBytes) : m_maxBytes(maxBytes) { }

    // An empty array for about need bytes: the smallest free one with that much room, else
    // the largest free one (grown by its user), else a new one.
    QByteArray take(qint64 need)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.empty())
            return QByteArray();
        auto found = m_free.lower_bound(need);
        if (found == m_free.end())
            --found;
        QByteArray bytes = std::move(found->second);
        m_free.erase(found);
        m_bytes -= bytes.capacity();
        return bytes;
    }

    // Lets the pool keep at least maxBytes.
    void raiseLimit(qint64 maxBytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_maxBytes = qMax(m_maxBytes, maxBytes);
    }

    void give(QByteArray &bytes)
    {
        QByteArray kept = std::move(bytes);
        bytes = QByteArray();
        if (!kept.isDetached() || kept.capacity() == 0)
            return;
        kept.reserve(kept.capacity()); // keeps the room through resize(0)
        kept.resize(0);
        const qint64 capacity = kept.capacity();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_bytes + capacity > m_maxBytes)
            return;
        m_bytes += capacity;
        m_free.emplace(capacity, std::move(kept));
    }

private:
    qint64 m_maxBytes;
    std::mutex m_mutex;
    std::multimap<qint64, QByteArray> m_free; // by capacity
    qint64 m_bytes = 0;
};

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

PackedEntry buildEntry(Deflater &deflater, BufferPool &pool, const QString &absolutePath,
                       const QString &relativePath, const QString &failPacking)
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
    QByteArray &bytes = result.bytes;
    const qint64 room = qMin<qint64>(zss::kMaxEntrySize,
                                     2 * kFieldSize + 64 + relativePath.size() * 3 +
                                         qint64(compressBound(uLong(content.size()))));
    bytes = pool.take(room);
    reserveExactly(&bytes, room);
    bytes.resize(kFieldSize);
    bool ok = deflater.appendBlock(relativePath.toUtf8(), &bytes);
    if (ok) {
        fillLengthField(&bytes, 0);
        const int contentField = bytes.size();
        bytes.append(QByteArray(kFieldSize, '0'));
        ok = deflater.appendBlock(content, &bytes);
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

// Runs jobs on up to a given number of worker threads and hands their results back in the
// order the jobs were submitted. Workers are started as jobs arrive, so a small container uses
// few of them. Only the thread that submits takes results; it decides how many jobs it keeps
// in flight.
template <typename Result> class OrderedWorkers
{
public:
    explicit OrderedWorkers(int maxWorkers) : m_maxWorkers(qMax(1, maxWorkers)) { }
    OrderedWorkers(const OrderedWorkers &) = delete;
    OrderedWorkers &operator=(const OrderedWorkers &) = delete;

    ~OrderedWorkers()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_queue.clear();
        }
        m_workAvailable.notify_all();
        for (std::thread &worker : m_workers)
            worker.join();
    }

    // Hands job to the workers; here runs it at once on the calling thread instead, which is
    // allowed when no job is in flight (a small container needs no thread).
    void submit(std::function<Result()> job, bool here = false)
    {
        if (here && inFlight() == 0) {
            Result result = job();
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_submitted;
            m_slots.emplace_back();
            m_slots.back().result = std::move(result);
            m_slots.back().done = true;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_queue.push_back({ m_submitted++, std::move(job) });
            m_slots.emplace_back();
            if (int(m_queue.size()) > m_idle && int(m_workers.size()) < m_maxWorkers)
                m_workers.emplace_back([this] { work(); });
        }
        m_workAvailable.notify_one();
    }

    // The result of the oldest job not taken yet; waits for it.
    Result take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_resultReady.wait(lock, [this] { return m_slots.front().done; });
        Result result = std::move(m_slots.front().result);
        m_slots.pop_front();
        ++m_taken;
        return result;
    }

    int inFlight() const { return int(m_submitted - m_taken); }

private:
    struct Job
    {
        qint64 index;
        std::function<Result()> run;
    };
    struct Slot
    {
        bool done = false;
        Result result {};
    };

    void work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_workAvailable.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            --m_idle;
            if (m_stopping)
                return;
            Job job = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            Result result = job.run();
            job.run = nullptr;
            lock.lock();
            Slot &slot = m_slots[size_t(job.index - m_taken)];
            slot.result = std::move(result);
            slot.done = true;
            m_resultReady.notify_one();
        }
    }

    const int m_maxWorkers;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_resultReady;
    std::deque<Job> m_queue;
    std::deque<Slot> m_slots; // from the oldest job not taken yet, in submission order
    std::vector<std::thread> m_workers;
    qint64 m_submitted = 0;
    qint64 m_taken = 0;
    int m_idle = 0;
    bool m_stopping = false;
};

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
        if (m_canonicalRoot.isEmpty()) {
            if (!QDir().mkpath(m_root)) {
                qWarning() << "can't create the unpack folder" << m_root;
                return false;
            }
            m_canonicalRoot = QFileInfo(m_root).canonicalFilePath();
        }
        const int slash = relativePath.lastIndexOf(QLatin1Char('/'));
        const QString folder = slash < 0 ? QString() : relativePath.left(slash);
        if (!m_checkedFolders.contains(folder)) {
            if (!prepareFolder(relativePath, folder))
                return false;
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
                return false;
            }
            // A link that was a folder on the way of later entries is gone now.
            if (S_ISLNK(info.st_mode))
                m_checkedFolders.clear();
            fd = create(nativeTarget);
        }
        if (fd < 0) {
            qWarning() << "can't create" << target;
            return false;
        }
        const char *data = content.constData();
        qint64 left = content.size();
        while (left > 0) {
            const ssize_t done = ::write(fd, data, size_t(qMin<qint64>(left, 1 << 30)));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                break;
            data += done;
            left -= done;
        }
        const bool ok = ::close(fd) == 0 && left == 0;
        if (!ok) {
            qWarning() << "can't write" << target;
            unlink(nativeTarget.constData());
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
        if (!QDir().mkpath(parent) ||
            !isInside(m_canonicalRoot, QFileInfo(parent).canonicalFilePath())) {
            qWarning() << "can't create the folder of entry" << relativePath;
            return false;
        }
        return true;
    }

    const QString m_root; // with a trailing separator
    QString m_canonicalRoot;
    QSet<QString> m_checkedFolders; // relative to the root, "" for the root itself
};

// The progress of one pack or unpack: the step covers [from, to] of the whole operation.
struct Progress
{
    int from = -1;
    int to = -1;
    zss::ProgressReport report = nullptr;

    void operator()(int percent) const
    {
        if (report)
            report(percent, from, to);
    }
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

// Where the entry list of a container lies: false when the device holds none.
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
                    Deflater deflater;
                    for (const QString &absolutePath : paths) {
                        try {
                            built.push_back(buildEntry(deflater, pool, absolutePath,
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
            Deflater deflater;
            entry = buildEntry(deflater, pool, item.absolutePath, item.absolutePath.mid(rootLength),
                               failPacking);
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
        ++files;
        total += item.size;
        writePoint("entry");
    }
    return ok;
}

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

QByteArray hexField(qint64 value)
{
    return QByteArray::number(quint64(value), 16).rightJustified(kFieldSize, '0');
}

qint64 packEntryBytes(qint64 size)
{
    const qint64 bytes = qBound<qint64>(0, size, kMaxEntrySize);
    return bytes + qint64(compressBound(uLong(bytes))) + kEntryOverhead;
}

qint64 packPipelineBytes(int workers, qint64 largestFile, qint64 physicalMemory)
{
    if (physicalMemory <= 0)
        return kPackPipelineBytes;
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

bool packFolder(const QString &containerPath, const QDir &folder, int from, int to,
                ProgressReport report, QString *error)
{
    auto fail = [error](const QString &cause) {
        if (error)
            *error = cause;
        return false;
    };
    QSaveFile file(containerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "can't open the container for writing:" << containerPath
                   << file.errorString();
        return fail(ZErrorReason::ofFile(file, ZErrorReason::Access::Write));
    }
    writePoint("begin");
    QString rootPath;
    if (!writeAll(&file, hexField(0)) ||
        !packFolderEntries(&file, folder, rootPath, from, to, report)) {
        const QString cause = file.error() != QFileDevice::NoError
            ? ZErrorReason::ofFile(file, ZErrorReason::Access::Write)
            : QStringLiteral("有文件无法读取或太大，未能存入");
        file.cancelWriting();
        qWarning() << "packing" << folder.absolutePath() << "failed; the container" << containerPath
                   << "is left as it was";
        return fail(cause);
    }
    if (g_failBeforeCommit)
        file.cancelWriting();
    writePoint("commit");
    if (!file.commit()) {
        qWarning() << "can't write the container:" << containerPath << file.errorString();
        return fail(ZErrorReason::ofFile(file, ZErrorReason::Access::Write));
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
    Deflater deflater;
    BufferPool pool(0);
    const PackedEntry entry = buildEntry(deflater, pool, absolutePath, relativePath, QString());
    if (!entry.error.isEmpty()) {
        qWarning().noquote() << entry.error;
        return false;
    }
    return writeAll(device, entry.bytes);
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

    QSaveFile file(containerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "open compress file for write failed:" << containerPath;
        return false;
    }
    writePoint("begin");
    bool ok = writeAll(&file, hexField(1) + hexField(directoryOffset) + hexField(directorySize)) &&
        writeAll(&file, body) && writeAll(&file, directory);
    for (int i = 0; ok && i < previews.size(); ++i)
        ok = copyRange(&old, previews.at(i).offset, previews.at(i).size, &file);
    ok = ok && copyRange(&image, 0, image.size(), &file);
    if (!ok || g_failBeforeCommit) {
        file.cancelWriting();
        qDebug() << "write compress file failed:" << containerPath;
        return false;
    }
    writePoint("commit");
    if (!file.commit()) {
        qDebug() << "write compress file failed:" << containerPath << file.errorString();
        return false;
    }
    return true;
}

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
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 start = 0;
    qint64 length = 0;
    if (!entryListRange(&file, &start, &length))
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
    if (!file.open(QIODevice::ReadOnly))
        return false;
    qint64 start = 0;
    qint64 length = 0;
    if (!entryListRange(&file, &start, &length))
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
    auto fail = [reason](const QString &cause) {
        if (reason)
            *reason = cause;
        return false;
    };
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
    if (declared > kMaxEntrySize)
        return fail(QStringLiteral("展开后为 %1 字节，超过了单个条目的上限 %2 字节")
                        .arg(declared)
                        .arg(kMaxEntrySize));
    if (qint64(declared) > kMaxTotalSize - m_extracted)
        return fail(QStringLiteral("展开后为 %1 字节，超过了文档展开后总大小的上限 %2 字节")
                        .arg(declared)
                        .arg(kMaxTotalSize));
    if (!file.seek(record.offset))
        return fail(QStringLiteral("无法读取文件"));
    QByteArray block;
    QByteArray content;
    try {
        block = file.read(record.size);
        if (block.size() != record.size)
            return fail(QStringLiteral("无法读取文件"));
        const Expand state = expandBlock(block.constData(), block.size(), kMaxEntrySize, &content);
        if (state == Expand::TooLarge)
            return fail(QStringLiteral("超过了单个条目的上限 %1 字节").arg(kMaxEntrySize));
        if (state != Expand::Ok)
            return fail(QStringLiteral("内容已损坏"));
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("内存不足"));
    }
    block = QByteArray();
    EntryFileWriter files(QDir::cleanPath(folder.absolutePath()));
    if (!files.write(path, content))
        return fail(QStringLiteral("无法写入临时文件夹"));
    m_extracted += content.size();
    return true;
}

} // namespace zss

namespace zss_test {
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

PackPipeline lastPackPipeline()
{
    return g_lastPackPipeline;
}
} // namespace zss_test
