// Closed-loop HTTP/1.1 load generator for the store server benchmark: CONNECTIONS threads each
// open a connection, send one GET of the next path (the server closes every connection after
// its reply), read the reply to its end and start again, for SECONDS seconds. Prints requests
// per second, the latency percentiles of the answered requests, and the requests that failed
// or took longer than the timeout.
// Usage: bench-store-load PORT CONNECTIONS SECONDS PATH...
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
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kTimeoutMs = 30000;

enum class Outcome { Ok, Failed, TimedOut };

// One request on a new connection; the reply ends when the server closes the connection.
Outcome exchange(int port, const std::string &request, Clock::time_point deadline)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Outcome::Failed;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Outcome outcome = Outcome::Failed;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[65536];
        bool sawStatus = false;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                    .count();
            if (left <= 0) {
                outcome = Outcome::TimedOut;
                break;
            }
            pollfd waiting { fd, POLLIN, 0 };
            if (::poll(&waiting, 1, int(left)) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n < 0)
                break;
            if (n == 0) {
                outcome = sawStatus ? Outcome::Ok : Outcome::Failed;
                break;
            }
            if (!sawStatus) {
                sawStatus = n >= 12 && std::memcmp(buffer, "HTTP/1.1 200", 12) == 0;
                if (!sawStatus)
                    break;
            }
        }
    }
    ::close(fd);
    return outcome;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s PORT CONNECTIONS SECONDS PATH...\n", argv[0]);
        return 2;
    }
    const int port = std::atoi(argv[1]);
    const int connections = std::atoi(argv[2]);
    const int seconds = std::atoi(argv[3]);
    std::vector<std::string> requests;
    for (int i = 4; i < argc; ++i)
        requests.push_back(std::string("GET ") + argv[i] +
                           " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");

    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<long> failed { 0 };
    std::atomic<long> timedOut { 0 };
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            size_t next = size_t(c);
            while (Clock::now() < end) {
                const Clock::time_point sent = Clock::now();
                const Outcome outcome = exchange(port, requests[next++ % requests.size()],
                                                 sent + std::chrono::milliseconds(kTimeoutMs));
                if (outcome == Outcome::Ok)
                    mine.push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                else if (outcome == Outcome::TimedOut)
                    ++timedOut;
                else
                    ++failed;
            }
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
    std::printf("%4d connections: %8.0f requests/s  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms"
                "  answered %zu  failed %ld  timed out %ld\n",
                connections, double(latencies.size()) / elapsed, percentile(0.50), percentile(0.99),
                latencies.empty() ? 0.0 : latencies.back(), latencies.size(), failed.load(),
                timedOut.load());
    return 0;
}
