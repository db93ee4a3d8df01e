#include "ZStoreHashing.h"

#include "ZStoreRequest.h"

#include <QThread>

#include <future>

namespace {
// Lane workers wait for the hashing pool most of the time; a few more than the pool's threads
// keep it busy while others read their request or write to the database.
int laneWorkers()
{
    return std::max(8, 2 * ZStoreHashPool::threadCount());
}

QStringList decodedSegments(const QByteArray &target)
{
    const int query = target.indexOf('?');
    QList<QByteArray> raw;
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
    return std::max(1, QThread::idealThreadCount() - 1);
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

bool ZStoreWorkQueue::post(std::function<void()> job, size_t maxQueued)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping || m_threads.empty() || m_jobs.size() >= maxQueued)
            return false;
        m_jobs.push_back(std::move(job));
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
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

ZStoreHashPool::ZStoreHashPool() : m_workers(threadCount()) { }

QByteArray ZStoreHashPool::run(const std::function<QByteArray()> &work)
{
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
    m_routes.add(method, pattern, ZStoreRouter::Handler());
}

bool ZStoreHashLane::takes(const std::string &head) const
{
    const size_t methodEnd = head.find(' ');
    if (methodEnd == std::string::npos)
        return false;
    const size_t targetEnd = head.find_first_of(" \r\n", methodEnd + 1);
    if (targetEnd == std::string::npos)
        return false;
    const QString method = QString::fromLatin1(head.data(), int(methodEnd));
    const QByteArray target(head.data() + methodEnd + 1, int(targetEnd - methodEnd - 1));
    const QStringList segments = decodedSegments(target);
    QStringList arguments;
    return !segments.isEmpty() && m_routes.find(method, segments, &arguments);
}

bool ZStoreHashLane::divert(const std::string &head, std::function<void()> serve)
{
    return takes(head) && m_workers.post(std::move(serve), kMaxQueued);
}

void ZStoreHashLane::shutdown()
{
    m_workers.shutdown();
}
