/*
 * Runs jobs on threads that serve their keys in turn, and builds a pool for key derivations and a
 * lane for the requests that need them on that queue. divert() matches a request's head against
 * the lane's routes and posts it under the client's address; a lane worker can then block in
 * ZStoreHashPool::run() until a pool thread has the result. Each queue's mutex guards its jobs,
 * turns, count and stop flag.
 */
#include "ZStoreHashing.h"

#include "ZStoreRequest.h"

#include <QThread>

#include <future>
#include <sched.h>

namespace {
// Lane workers wait for the hashing pool most of the time; a few more than the pool's threads
// keep it busy while others read their request or write to the database.
int laneWorkers()
{
    // With 7 pool threads this gives 14 workers; up to 4 pool threads give the minimum of 8.
    return std::max(8, 2 * ZStoreHashPool::threadCount());
}

QStringList decodedSegments(const QByteArray &target)
{
    const int query = target.indexOf('?');
    QList<QByteArray> raw;
    // The path is split before its segments are decoded, so an encoded slash cannot start a new
    // segment. An empty list tells takes() that the path could not be read.
    if (!ZStoreRequest::splitPath(query < 0 ? target : target.left(query), &raw))
        return {};
    QStringList segments;
    for (const QByteArray &segment : qAsConst(raw)) {
        QString decoded;
        if (!ZStoreRequest::decode(segment, false, &decoded))
            return {};
        segments.append(decoded);
    }
    return segments;
}
} // namespace

ZStoreHashPool &ZStoreHashPool::instance()
{
    static ZStoreHashPool pool;
    return pool;
}

int ZStoreHashPool::threadCount()
{
    // The cores this process may run on, which are fewer than the machine's when it is pinned.
    int cores = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        cores = CPU_COUNT(&set);
    if (cores <= 0)
        cores = QThread::idealThreadCount();
    // Of 8 cores 7 hash; a single core still gets one thread.
    return std::max(1, cores - 1);
}

ZStoreWorkQueue::ZStoreWorkQueue(int threads)
{
    start(threads);
}

void ZStoreWorkQueue::start(int threads, std::function<void()> onStart)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int i = 0; i < threads; ++i) {
        m_threads.emplace_back([this, onStart] {
            if (onStart)
                onStart();
            loop();
        });
    }
}

ZStoreWorkQueue::~ZStoreWorkQueue()
{
    shutdown();
}

bool ZStoreWorkQueue::post(std::function<void()> job, size_t maxQueued, const std::string &key)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_threads.empty() || m_queued >= maxQueued)
            return false;
        // A key is in m_jobs only while it has waiting jobs, and then exactly once in m_turns;
        // loop() relies on this when it takes the front of both.
        std::deque<std::function<void()>> &jobs = m_jobs[key];
        // A key without waiting jobs takes the last turn.
        if (jobs.empty())
            m_turns.push_back(key);
        jobs.push_back(std::move(job));
        ++m_queued;
    }
    m_wake.notify_one();
    return true;
}

void ZStoreWorkQueue::shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread &thread : m_threads) {
        // The destructor calls this again after an explicit shutdown, when the threads are already
        // joined.
        if (thread.joinable())
            thread.join();
    }
}

void ZStoreWorkQueue::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_queued > 0; });
            // Woken with nothing queued means stopping; while jobs remain, they are still run
            // after the stop.
            if (m_queued == 0)
                return;
            // With a1, a2 and a3 waiting under A and b1 under B, the order is a1, b1, a2, a3.
            const std::string key = std::move(m_turns.front());
            m_turns.pop_front();
            const auto waiting = m_jobs.find(key);
            job = std::move(waiting->second.front());
            waiting->second.pop_front();
            --m_queued;
            // A key with more jobs waits for its next turn behind the others.
            if (waiting->second.empty())
                m_jobs.erase(waiting);
            else
                m_turns.push_back(key);
        }
        // Run without the lock, so other threads can post and take jobs meanwhile.
        job();
    }
}

ZStoreHashPool::ZStoreHashPool() : m_workers(threadCount()) { }

QByteArray ZStoreHashPool::run(const std::function<QByteArray()> &work)
{
    // The task keeps an exception thrown by work, and result.get() throws it again in the caller.
    // Work must not call run() itself: a lone pool thread would wait for itself forever.
    std::packaged_task<QByteArray()> task(work);
    std::future<QByteArray> result = task.get_future();
    if (!m_workers.post([&task] { task(); }))
        return work();
    return result.get();
}

void ZStoreHashLane::start(std::function<void()> onStart)
{
    m_workers.start(laneWorkers(), std::move(onStart));
}

void ZStoreHashLane::addRoute(const QString &method, const QString &pattern)
{
    // m_routes has no lock, so routes must be added before other threads call takes().
    m_routes.add(method, pattern, ZStoreRouter::Handler());
}

bool ZStoreHashLane::takes(const std::string &head) const
{
    const size_t methodEnd = head.find(' ');
    if (methodEnd == std::string::npos)
        return false;
    // For "POST /login?x=1 HTTP/1.1" the spaces are at 4 and 15, so the target is the 10
    // characters between them.
    const size_t targetEnd = head.find_first_of(" \r\n", methodEnd + 1);
    if (targetEnd == std::string::npos)
        return false;
    const QString method = QString::fromLatin1(head.data(), int(methodEnd));
    const QByteArray target(head.data() + methodEnd + 1, int(targetEnd - methodEnd - 1));
    const QStringList segments = decodedSegments(target);
    QStringList arguments;
    return !segments.isEmpty() && m_routes.find(method, segments, &arguments);
}

bool ZStoreHashLane::divert(const std::string &head, const std::string &client,
                            std::function<void()> serve)
{
    return takes(head) && m_workers.post(std::move(serve), kMaxQueued, client);
}

void ZStoreHashLane::shutdown()
{
    m_workers.shutdown();
}
