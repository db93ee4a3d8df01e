// Closed-loop HTTP/1.1 load generator for the store server benchmark: CONNECTIONS threads each
// keep one connection open, as a browser or a proxy does, and send one GET of the next path at
// a time, read its reply to its end (by its length or its chunks) and send the next, for
// SECONDS seconds. A connection the peer closes (or says it closes) is opened again. With
// --close every request goes on a new connection instead, which the server closes. Prints
// requests per second, the latency percentiles of the answered requests, the requests that
// failed or took longer than the timeout, and the connections opened.
// Usage: bench-store-load [--close] PORT CONNECTIONS SECONDS PATH...
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 30000;

enum class Outcome { Ok, Failed, TimedOut };

class Client
{
public:
    explicit Client(int port) : m_port(port) { }
    ~Client() { closeConnection(); }

    long opened() const { return m_opened; }

    // One request and its whole reply; the connection stays open unless the reply closes it.
    Outcome exchange(const std::string &request, Clock::time_point deadline)
    {
        if (m_fd < 0 && !openConnection())
            return Outcome::Failed;
        if (::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
            closeConnection();
            return Outcome::Failed;
        }
        const Outcome outcome = readReply(deadline);
        if (outcome != Outcome::Ok || m_closes)
            closeConnection();
        return outcome;
    }

private:
    bool openConnection()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return false;
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(m_port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            closeConnection();
            return false;
        }
        ++m_opened;
        m_buffer.clear();
        return true;
    }

    void closeConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        m_buffer.clear();
    }

    // More bytes into the buffer; false at the end of the connection, an error or the deadline.
    bool receive(Clock::time_point deadline, bool *timedOut)
    {
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                *timedOut = true;
                return false;
            }
            pollfd waiting { m_fd, POLLIN, 0 };
            if (::poll(&waiting, 1, int(left)) <= 0)
                continue;
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            m_buffer.append(chunk, size_t(n));
            return true;
        }
    }

    Outcome readReply(Clock::time_point deadline)
    {
        bool timedOut = false;
        const auto fail = [&] { return timedOut ? Outcome::TimedOut : Outcome::Failed; };
        size_t headEnd;
        while ((headEnd = m_buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!receive(deadline, &timedOut))
                return fail();
        }
        const bool ok = m_buffer.compare(0, 12, "HTTP/1.1 200") == 0;
        long long length = -1;
        bool chunked = false;
        m_closes = false;
        size_t lineStart = m_buffer.find("\r\n") + 2;
        while (lineStart < headEnd) {
            const size_t lineEnd = m_buffer.find("\r\n", lineStart);
            const std::string line = m_buffer.substr(lineStart, lineEnd - lineStart);
            lineStart = lineEnd + 2;
            const size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            const std::string name = line.substr(0, colon);
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            if (::strcasecmp(name.c_str(), "Content-Length") == 0)
                length = std::atoll(value.c_str());
            else if (::strcasecmp(name.c_str(), "Transfer-Encoding") == 0)
                chunked = ::strcasecmp(value.c_str(), "chunked") == 0;
            else if (::strcasecmp(name.c_str(), "Connection") == 0)
                m_closes = ::strcasecmp(value.c_str(), "close") == 0;
        }
        m_buffer.erase(0, headEnd + 4);
        if (chunked) {
            // The chunks' framing is skipped up to the last, empty chunk and its blank line.
            for (;;) {
                size_t lineEnd;
                while ((lineEnd = m_buffer.find("\r\n")) == std::string::npos) {
                    if (!receive(deadline, &timedOut))
                        return fail();
                }
                const size_t size = std::strtoul(m_buffer.c_str(), nullptr, 16);
                while (m_buffer.size() < lineEnd + 2 + size + 2) {
                    if (!receive(deadline, &timedOut))
                        return fail();
                }
                m_buffer.erase(0, lineEnd + 2 + size + 2);
                if (size == 0)
                    break;
            }
        } else if (length >= 0) {
            while (m_buffer.size() < size_t(length)) {
                if (!receive(deadline, &timedOut))
                    return fail();
            }
            m_buffer.erase(0, size_t(length));
        } else {
            // Without a length the reply ends with the connection.
            while (receive(deadline, &timedOut)) { }
            if (timedOut)
                return Outcome::TimedOut;
            m_closes = true;
        }
        return ok ? Outcome::Ok : Outcome::Failed;
    }

    int m_port;
    int m_fd = -1;
    std::string m_buffer;
    bool m_closes = false;
    long m_opened = 0;
};
} // namespace

int main(int argc, char **argv)
{
    bool closeEach = false;
    if (argc > 1 && std::strcmp(argv[1], "--close") == 0) {
        closeEach = true;
        --argc;
        ++argv;
    }
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s [--close] PORT CONNECTIONS SECONDS PATH...\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int connections = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    std::vector<std::string> requests;
    for (int i = 4; i < argc; ++i)
        requests.push_back(std::string("GET ") + argv[i] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                           (closeEach ? "Connection: close\r\n" : "") + "\r\n");

    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> failed { 0 };
    std::atomic<long> timedOut { 0 };
    std::atomic<long> opened { 0 };
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            Client client(port);
            size_t next = size_t(c);
            while (Clock::now() < end) {
                const Clock::time_point sent = Clock::now();
                const Outcome outcome =
                    client.exchange(requests[next++ % requests.size()],
                                    sent + std::chrono::milliseconds(kTimeoutMs));
                if (outcome == Outcome::Ok)
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                else if (outcome == Outcome::TimedOut)
                    ++timedOut;
                else
                    ++failed;
            }
            opened += client.opened();
            std::lock_guard<std::mutex> lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        if (latencies.empty())
            return 0.0;
        return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))];
    };
    std::printf("%4d connections (%s): %8.0f requests/s  p50 %7.2f ms  p99 %7.2f ms"
                "  max %7.2f ms  answered %zu  failed %ld  timed out %ld  connections opened %ld\n",
                connections, closeEach ? "one per request" : "kept open",
                double(latencies.size()) / elapsed, percentile(0.50), percentile(0.99),
                latencies.empty() ? 0.0 : latencies.back(), latencies.size(), failed.load(),
                timedOut.load(), opened.load());
    return 0;
}
