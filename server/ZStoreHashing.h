#pragma once

#include "ZStoreRouter.h"

#include <QByteArray>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A fixed number of threads that run queued jobs. Jobs are queued under a key (a client's
// address): the threads take the keys in turn, one job of each, and each key's jobs in the
// order they came, so a key with many jobs waiting delays another key's next job by at most one
// job per key. Jobs posted without a key share one.
class ZStoreWorkQueue
{
public:
    // Starts threads at once, or none until start.
    explicit ZStoreWorkQueue(int threads = 0);
    ~ZStoreWorkQueue();

    // Starts threads, each of which runs onStart (when set) before its first job. Called once,
    // on a queue made without threads.
    void start(int threads, std::function<void()> onStart = {});

    // Queues job under key; false, with job not queued, before the threads start, once the
    // queue stops or when maxQueued jobs wait already.
    bool post(std::function<void()> job, size_t maxQueued = SIZE_MAX,
              const std::string &key = std::string());
    // Runs what is queued and ends the threads.
    void shutdown();

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    // The waiting jobs of each key that has some, and the keys in the order of their turns.
    std::unordered_map<std::string, std::deque<std::function<void()>>> m_jobs;
    std::deque<std::string> m_turns;
    size_t m_queued = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// Password key derivations take tens to hundreds of milliseconds of one core each. They run on
// a pool of their own with one thread fewer than the cores the process may run on (its CPU
// affinity, which taskset or a service's CPUAffinity narrows; at least one), so a burst of
// logins or registrations never takes every core and more threads than cores do not share
// them; the caller waits for its result.
class ZStoreHashPool
{
public:
    static ZStoreHashPool &instance();
    static int threadCount();

    // Runs work on one of the pool's threads and returns its result.
    QByteArray run(const std::function<QByteArray()> &work);

private:
    ZStoreHashPool();

    ZStoreWorkQueue m_workers;
};

// The workers of requests whose route derives a password key (login, registration, password
// change and reset, and the routes that ask for the password again). Such a request waits for
// the hashing pool; on these workers of its own it holds none of the workers that answer the
// catalogue and the other routes, which therefore never wait for a burst of logins.
class ZStoreHashLane
{
public:
    // Requests waiting for a worker of the lane at most; more are served where they are.
    static constexpr size_t kMaxQueued = 1024;

    ZStoreHashLane() = default;

    // Starts the lane's workers; each runs onStart before it serves a request. A lane not
    // started diverts no request.
    void start(std::function<void()> onStart);
    // The routes that hash, as the router takes them (handlers are not needed).
    void addRoute(const QString &method, const QString &pattern);
    // Whether the request line of head names one of the routes.
    bool takes(const std::string &head) const;
    // Runs serve on one of the lane's workers when head names one of its routes and the lane's
    // queue has room; false, with serve not run, otherwise. Requests wait in turns by client
    // (the address the per-address shares count against), so one address's burst of logins
    // does not keep another's waiting behind all of it.
    bool divert(const std::string &head, const std::string &client, std::function<void()> serve);
    // Serves what is queued and ends the workers.
    void shutdown();

private:
    ZStoreRouter m_routes;
    ZStoreWorkQueue m_workers;
};
