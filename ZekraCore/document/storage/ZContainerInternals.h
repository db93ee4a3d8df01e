#pragma once

#include "document/storage/ZContainer.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

class QIODevice;

// The parts of the container codec that packing, unpacking and the container frame share:
// limits, test hooks, the worker pool and the buffer pool.
namespace zss::detail {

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

// Packing judges and compresses contents in segments of this many bytes (stored or deflated);
// a change of level between segments may add up to kSegmentSlack bytes to the stream (the
// block it ends and the header of the next one).
constexpr qint64 kSegmentBytes = 256 * 1024;
constexpr qint64 kSegmentSlack = 512;

// What the changes of level may add to the compressed stream of size bytes.
inline qint64 segmentSlack(qint64 size)
{
    return (size + kSegmentBytes - 1) / kSegmentBytes * kSegmentSlack;
}

// Small entries travel to the workers in batches of up to this many bytes or entries, so that
// handing them over costs little against the work; batches in flight per worker.
constexpr qint64 kBatchBytes = 256 * 1024;

constexpr size_t kBatchEntries = 64;

constexpr int kBatchesPerWorker = 4;

// Test hooks (zss_test).
extern bool g_failBeforeCommit;
extern std::function<void(const char *)> g_writePoint;
extern int g_testThreads;
extern qint64 g_testPipelineBytes;
extern QString g_failPacking;
extern qint64 g_testPhysicalMemory;
extern zss_test::PackPipeline g_lastPackPipeline;

// Tells the test hook that a container write reached point.
void writePoint(const char *point);
// The workers a pack or an unpack uses: one per core this process may run on (the test hook's
// count when it is set).
int workerCount();
// The cores this process may run on (its CPU affinity), at least one.
int usableCores();
qint64 pipelineBytes(qint64 defaultBytes);
quint64 fieldValue(const char *data);
bool writeAll(QIODevice *device, const QByteArray &bytes);
// Gives bytes room for size bytes, exactly: a plain resize of a reused array would leave
// slack.
void reserveExactly(QByteArray *bytes, qint64 size);
// Why path cannot be an entry path (relative, "/"-separated, every segment a plain name),
// or an empty string when it can.
QString entryPathProblem(const QString &path);
// Where the entry list of a container lies: false when the device holds none.
bool entryListRange(QIODevice *device, qint64 *start, qint64 *length);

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

// Runs jobs on up to a given number of worker threads and hands their results back in the
// order the jobs were submitted. Workers are started as jobs arrive, so a small container uses
// few of them. Only the thread that submits takes results; it decides how many jobs it keeps
// in flight, and runs the jobs not started yet itself while it waits (take()).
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

    // The result of the oldest job not taken yet. While it is not done, the calling thread runs
    // the jobs no worker has started yet itself, and only waits when every job left is
    // running: on a machine whose cores are busy a worker may be woken only a scheduler slice
    // later, and the thread that is already running loses nothing by doing the work then.
    Result take()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_slots.front().done) {
            if (m_queue.empty())
                m_resultReady.wait(lock);
            else
                runQueued(lock);
        }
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
            runQueued(lock);
            m_resultReady.notify_one();
        }
    }

    // Takes the oldest job not started yet off the queue and runs it with the mutex released
    // (lock holds it before and after).
    void runQueued(std::unique_lock<std::mutex> &lock)
    {
        Job job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        Result result = job.run();
        job.run = nullptr;
        lock.lock();
        finish(job.index, std::move(result));
    }

    // Keeps the result of the job index (with the mutex held).
    void finish(qint64 index, Result result)
    {
        Slot &slot = m_slots[size_t(index - m_taken)];
        slot.result = std::move(result);
        slot.done = true;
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

} // namespace zss::detail
