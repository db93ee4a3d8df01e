#pragma once

#include "ZStoreConfig.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// The HTTP layer's server with every per-connection resource bounded: a connection gets a
// worker only once its request line and headers have arrived whole (within the head caps; a
// larger head is refused with 431), the whole request must arrive within its deadline, body
// reads stop at the body cap, writes to a peer that stops reading time out, and the listen
// queue is deeper than the library's.
class ZStoreHttpServer : public httplib::Server
{
public:
    explicit ZStoreHttpServer(const ZStoreLimits &limits);
    ~ZStoreHttpServer() override;

    const ZStoreLimits &limits() const { return m_limits; }

    // Binds as the library does, then deepens the listen queue. The port, or -1.
    int bindPort(const std::string &host, int port);

    // Whether the request this thread serves ran out of its deadline while its body was read.
    static bool deadlinePassed();

    // Set before listening: may take a request with a whole head to serve it on workers of
    // its own (true), else it is served on the worker that has it.
    std::function<bool(const std::string &head, std::function<void()> serve)> divert;

private:
    using Clock = std::chrono::steady_clock;
    struct Waiting
    {
        int fd;
        Clock::time_point deadline;
        std::string head;
        bool diverted = false;
    };
    enum class Head { Complete, Incomplete, TooLarge, Closed };

    bool process_and_close_socket(socket_t sock) override;

    // Reads what has arrived of the head without waiting.
    Head readHead(Waiting &waiting) const;
    void serve(Waiting waiting);
    void park(Waiting waiting);
    void refuse(int fd, int status) const;
    void waitingRoom();
    void stopWaitingRoom();

    ZStoreLimits m_limits;
    httplib::TaskQueue *m_queue = nullptr;

    std::mutex m_mutex;
    std::vector<Waiting> m_incoming;
    bool m_stopping = false;
    int m_wake[2] = { -1, -1 };
    std::thread m_waitingThread;

    friend class ZStoreWorkers;
};
