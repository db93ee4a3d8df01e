#include "ZStoreHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Set when a read of the request this thread serves failed because its deadline passed.
thread_local bool t_deadlinePassed = false;

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(0, std::min<long long>(left, 60 * 60 * 1000)));
}

bool waitFor(int fd, short events, int milliseconds)
{
    pollfd entry { fd, events, 0 };
    for (;;) {
        const int n = ::poll(&entry, 1, milliseconds);
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

std::string addressText(const sockaddr_storage &address, int *port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(&address);
        ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        *port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        *port = ntohs(v6->sin6_port);
    }
    return text;
}

// A connection's stream for one request: the head bytes already read come first, then the
// socket; reads end at the request's deadline or once the read budget is spent, writes when
// the peer has not taken any bytes for the write timeout.
class BoundedStream : public httplib::Stream
{
public:
    BoundedStream(int fd, std::string head, Clock::time_point deadline, size_t budget,
                  int writeSeconds)
        : m_fd(fd), m_head(std::move(head)), m_deadline(deadline), m_budget(budget),
          m_writeMilliseconds(writeSeconds * 1000)
    { }

    bool is_readable() const override
    {
        return m_offset < m_head.size() || waitFor(m_fd, POLLIN, millisecondsUntil(m_deadline));
    }
    bool is_writable() const override { return waitFor(m_fd, POLLOUT, m_writeMilliseconds); }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset < m_head.size()) {
            const size_t n = std::min(size, m_head.size() - m_offset);
            std::memcpy(ptr, m_head.data() + m_offset, n);
            m_offset += n;
            return ssize_t(n);
        }
        if (m_read >= m_budget)
            return -1;
        // The deadline holds for a sender that keeps the socket full too: without this check a
        // read would only stop at the deadline while it had to wait for bytes, and a fast
        // sender's body would be read on past it up to the body cap.
        if (Clock::now() >= m_deadline) {
            t_deadlinePassed = true;
            return -1;
        }
        if (!is_readable()) {
            t_deadlinePassed = Clock::now() >= m_deadline;
            return -1;
        }
        for (;;) {
            const ssize_t n = ::recv(m_fd, ptr, std::min(size, m_budget - m_read), MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                m_read += size_t(n);
            return n;
        }
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        if (!is_writable())
            return -1;
        for (;;) {
            const ssize_t n = ::send(m_fd, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        port = 0;
        ip.clear();
        if (::getpeername(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            ip = addressText(address, &port);
    }
    void get_local_ip_and_port(std::string &ip, int &port) const override
    {
        sockaddr_storage address {};
        socklen_t length = sizeof address;
        port = 0;
        ip.clear();
        if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            ip = addressText(address, &port);
    }
    socket_t socket() const override { return m_fd; }

private:
    int m_fd;
    std::string m_head;
    size_t m_offset = 0;
    Clock::time_point m_deadline;
    size_t m_budget;
    size_t m_read = 0;
    int m_writeMilliseconds;
};

void closeConnection(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}
} // namespace

// The library's worker pool, with the waiting room's thread beside it: the pool is made when
// the server starts listening and shut down when it stops, and the waiting room stops first,
// so it never hands a connection to a pool that is gone.
class ZStoreWorkers : public httplib::TaskQueue
{
public:
    explicit ZStoreWorkers(ZStoreHttpServer &server)
        : m_server(server), m_pool(server.m_limits.workers)
    { }
    void enqueue(std::function<void()> fn) override { m_pool.enqueue(std::move(fn)); }
    void shutdown() override
    {
        m_server.stopWaitingRoom();
        m_pool.shutdown();
    }

private:
    ZStoreHttpServer &m_server;
    httplib::ThreadPool m_pool;
};

ZStoreHttpServer::ZStoreHttpServer(const ZStoreLimits &limits) : m_limits(limits)
{
    new_task_queue = [this] {
        auto *workers = new ZStoreWorkers(*this);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue = workers;
        m_stopping = false;
        if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) == 0)
            m_waitingThread = std::thread([this] { waitingRoom(); });
        return workers;
    };
    // Each connection carries one request; the library's own keep-alive wait is unused.
    set_keep_alive_max_count(1);
    set_read_timeout(limits.requestSeconds);
    set_write_timeout(limits.writeSeconds);
    set_payload_max_length(limits.maxBodyBytes);
}

ZStoreHttpServer::~ZStoreHttpServer()
{
    stopWaitingRoom();
}

int ZStoreHttpServer::bindPort(const std::string &host, int port)
{
    if (port == 0)
        port = bind_to_any_port(host);
    else if (!bind_to_port(host, port))
        port = -1;
    // The library listens with a queue of five; calling listen again on the bound socket
    // deepens it, so bursts of connections wait for a worker instead of being dropped.
    if (port > 0 && ::listen(svr_sock_, m_limits.backlog) != 0)
        return -1;
    return port;
}

bool ZStoreHttpServer::deadlinePassed()
{
    return t_deadlinePassed;
}

bool ZStoreHttpServer::process_and_close_socket(socket_t sock)
{
    Waiting waiting { sock, Clock::now() + std::chrono::seconds(m_limits.requestSeconds), {} };
    const int flags = ::fcntl(sock, F_GETFL);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    switch (readHead(waiting)) {
    case Head::Complete:
        serve(std::move(waiting));
        break;
    case Head::Incomplete:
        park(std::move(waiting));
        break;
    case Head::TooLarge:
        refuse(sock, 431);
        break;
    case Head::Closed:
        closeConnection(sock);
        break;
    }
    return true;
}

ZStoreHttpServer::Head ZStoreHttpServer::readHead(Waiting &waiting) const
{
    char buffer[16384];
    for (;;) {
        // One byte past the cap tells a head that is too long from one that just fits.
        const size_t room =
            m_limits.maxHeadBytes + 1 - std::min(waiting.head.size(), m_limits.maxHeadBytes + 1);
        if (room == 0)
            return Head::TooLarge;
        const ssize_t n = ::recv(waiting.fd, buffer, std::min(room, sizeof buffer), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? Head::Incomplete : Head::Closed;
        if (n == 0)
            return Head::Closed;
        const size_t searchFrom = waiting.head.size() < 3 ? 0 : waiting.head.size() - 3;
        waiting.head.append(buffer, size_t(n));
        const size_t end = waiting.head.find("\r\n\r\n", searchFrom);
        const size_t headEnd = end == std::string::npos ? waiting.head.size() : end;
        if (headEnd > m_limits.maxHeadBytes)
            return Head::TooLarge;
        // The request line and one line per header.
        const auto lines =
            std::count(waiting.head.begin(), waiting.head.begin() + std::ptrdiff_t(headEnd), '\n');
        if (lines > m_limits.maxHeaderLines + 1)
            return Head::TooLarge;
        if (end != std::string::npos)
            return Head::Complete;
    }
}

void ZStoreHttpServer::serve(Waiting waiting)
{
    if (divert && !waiting.diverted) {
        waiting.diverted = true;
        if (divert(waiting.head, [this, waiting] { serve(waiting); }))
            return;
    }
    // The body's bytes plus as much again for chunk framing: a body over the cap is refused
    // by the handler, which reads it through the cap; this only ends a connection that
    // keeps sending framing without data.
    const size_t budget = 2 * m_limits.maxBodyBytes + m_limits.maxHeadBytes;
    BoundedStream stream(waiting.fd, std::move(waiting.head), waiting.deadline, budget,
                         m_limits.writeSeconds);
    bool closed = true;
    t_deadlinePassed = false;
    process_request(stream, true, closed, [](httplib::Request &) {});
    closeConnection(waiting.fd);
}

void ZStoreHttpServer::park(Waiting waiting)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stopping || m_wake[1] < 0 || m_incoming.size() >= m_limits.maxWaiting) {
        lock.unlock();
        closeConnection(waiting.fd);
        return;
    }
    m_incoming.push_back(std::move(waiting));
    const char byte = 0;
    (void)!::write(m_wake[1], &byte, 1);
}

void ZStoreHttpServer::refuse(int fd, int status) const
{
    const std::string reply = "HTTP/1.1 " + std::to_string(status) +
        (status == 431 ? " Request Header Fields Too Large" : " Request Timeout") +
        "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
    ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    closeConnection(fd);
}

// One thread watches every connection whose head has not arrived whole: it reads what comes,
// hands a connection with a whole head to a worker, refuses one whose head grows past the
// caps and drops one whose deadline passed.
void ZStoreHttpServer::waitingRoom()
{
    std::vector<Waiting> waiting;
    std::vector<pollfd> entries;
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                break;
            for (Waiting &incoming : m_incoming)
                waiting.push_back(std::move(incoming));
            m_incoming.clear();
        }
        Clock::time_point next = Clock::now() + std::chrono::seconds(1);
        entries.clear();
        entries.push_back({ m_wake[0], POLLIN, 0 });
        for (const Waiting &connection : waiting) {
            entries.push_back({ connection.fd, POLLIN, 0 });
            next = std::min(next, connection.deadline);
        }
        const int n = ::poll(entries.data(), entries.size(), millisecondsUntil(next));
        if (n < 0 && errno != EINTR)
            break;
        if (entries[0].revents & POLLIN) {
            char drain[256];
            while (::read(m_wake[0], drain, sizeof drain) > 0) { }
        }
        const Clock::time_point now = Clock::now();
        std::vector<Waiting> still;
        still.reserve(waiting.size());
        for (size_t i = 0; i < waiting.size(); ++i) {
            Waiting &connection = waiting[i];
            if (entries[i + 1].revents != 0) {
                switch (readHead(connection)) {
                case Head::Complete: {
                    Waiting ready = std::move(connection);
                    m_queue->enqueue([this, ready]() mutable { serve(std::move(ready)); });
                    continue;
                }
                case Head::TooLarge:
                    refuse(connection.fd, 431);
                    continue;
                case Head::Closed:
                    closeConnection(connection.fd);
                    continue;
                case Head::Incomplete:
                    break;
                }
            }
            if (now >= connection.deadline) {
                refuse(connection.fd, 408);
                continue;
            }
            still.push_back(std::move(connection));
        }
        waiting.swap(still);
    }
    for (const Waiting &connection : waiting)
        closeConnection(connection.fd);
}

void ZStoreHttpServer::stopWaitingRoom()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        if (m_wake[1] >= 0) {
            const char byte = 0;
            (void)!::write(m_wake[1], &byte, 1);
        }
    }
    if (m_waitingThread.joinable())
        m_waitingThread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Waiting &connection : m_incoming)
        closeConnection(connection.fd);
    m_incoming.clear();
    for (int &fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}
