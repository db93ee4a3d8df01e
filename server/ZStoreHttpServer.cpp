#include "ZStoreHttpServer.h"

#include "ZStoreFiles.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Longest chunk-size line (with its extensions) and trailer section of a chunked body.
constexpr size_t kMaxChunkLine = 4096;
constexpr size_t kMaxTrailerBytes = 8192;
// What a connection thread reads of one peer before it turns to the others.
constexpr size_t kReadsPerTurn = 16;
constexpr size_t kSendFilePiece = 1024u * 1024u;
// After a reply to a request whose body was not read, what is still coming is read and
// dropped for a short while, so the peer receives the reply instead of a reset.
constexpr auto kLingerTime = std::chrono::seconds(2);
constexpr size_t kMaxLingerBytes = 1024u * 1024u;
constexpr auto kCheckInterval = std::chrono::milliseconds(100);
// Connections accepted beyond the table while the connection thread makes room for them by
// closing connections that wait for a further request.
constexpr size_t kOverAdmit = 64;
// The header that carries a request's Range to its worker: the library would otherwise cut the
// reply to the range itself, which fileReply does for files, with the checks that go with it.
constexpr const char *kRangeCarrier = "Zekra-Range";

// A header name: one or more token characters.
bool isToken(const std::string &name)
{
    if (name.empty())
        return false;
    for (const unsigned char c : name) {
        if (!std::isalnum(c) && !std::strchr("!#$%&'*+-.^_`|~", c))
            return false;
    }
    return true;
}

// The reply a file's content provider asked for on this worker.
struct DeferredFile
{
    std::shared_ptr<ZStoreOpenFile> file;
    size_t offset = 0;
    size_t length = 0;
};
thread_local DeferredFile t_deferredFile;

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

void peerAddress(int fd, std::string &ip, int &port)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    port = 0;
    ip.clear();
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        ip = addressText(address, &port);
}

std::string trimmed(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

bool sameName(const std::string &a, const char *b)
{
    return ::strcasecmp(a.c_str(), b) == 0;
}

// Whether a reply's head says the connection closes after it.
bool replyCloses(const std::string &reply)
{
    const size_t end = reply.find("\r\n\r\n");
    std::string head = reply.substr(0, end == std::string::npos ? reply.size() : end + 2);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return head.find("\r\nconnection: close\r\n") != std::string::npos;
}

const char *reason(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 431:
        return "Request Header Fields Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

// A whole request for a worker: the head and the body in memory, the rest of the body in a
// file; what the library writes is kept for the connection thread.
class RequestStream : public httplib::Stream
{
public:
    RequestStream(int fd, const std::string &input, int spoolFd, const std::string &peer,
                  int peerPort)
        : m_fd(fd), m_input(input), m_spoolFd(spoolFd), m_peer(peer), m_peerPort(peerPort)
    { }

    bool is_readable() const override { return true; }
    bool is_writable() const override { return true; }

    ssize_t read(char *ptr, size_t size) override
    {
        if (m_offset < m_input.size()) {
            const size_t n = std::min(size, m_input.size() - m_offset);
            std::memcpy(ptr, m_input.data() + m_offset, n);
            m_offset += n;
            return ssize_t(n);
        }
        if (m_spoolFd < 0)
            return 0;
        for (;;) {
            const ssize_t n = ::read(m_spoolFd, ptr, size);
            if (n < 0 && errno == EINTR)
                continue;
            return n;
        }
    }

    ssize_t write(const char *ptr, size_t size) override
    {
        m_output.append(ptr, size);
        return ssize_t(size);
    }

    void get_remote_ip_and_port(std::string &ip, int &port) const override
    {
        ip = m_peer;
        port = m_peerPort;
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

    std::string &output() { return m_output; }

private:
    int m_fd;
    const std::string &m_input;
    size_t m_offset = 0;
    int m_spoolFd;
    const std::string &m_peer;
    int m_peerPort;
    std::string m_output;
};
} // namespace

struct ZStoreHttpServer::Connection
{
    enum class Phase { Head, Body, Write, Linger, HandedOn, Closed };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    int fd = -1;
    Phase phase = Phase::Head;
    Clock::time_point deadline;
    // True while the accepting thread holds the connection; such connections are closed first
    // when the table is over full.
    bool fresh = false;
    // The address this request counts against for the shares per address.
    std::string client;
    // The peer's address and port, read once when the connection was accepted: they stay the
    // same for all its requests.
    std::string peer;
    int peerPort = 0;

    // The head as read, and the body bytes that came with it.
    std::string head;
    httplib::Request request;
    // The request line and the headers the worker sees: the framing headers are left out and
    // replaced by the length of the body as read.
    std::string forwardHead;
    std::string typeLine;

    BodyPlan plan;
    bool chunked = false;
    Chunk chunk = Chunk::Size;
    std::string line;
    size_t remaining = 0;
    size_t trailerBytes = 0;
    size_t bodyBytes = 0;
    size_t wireBytes = 0;
    Clock::time_point bodyStarted;
    std::string body;
    int spoolFd = -1;
    bool skipped = false;

    std::string out;
    size_t outOffset = 0;
    std::shared_ptr<ZStoreOpenFile> file;
    off_t fileOffset = 0;
    off_t fileEnd = 0;
    Clock::time_point lastProgress;
    bool lingerAfter = false;
    size_t discarded = 0;

    // Whether the connection stays open for a further request after this one's reply; an
    // HTTP/1.0 peer keeps it only when the reply says so.
    bool keepAlive = false;
    bool announceKeepAlive = false;
    // Requests handed to workers on this connection so far.
    size_t served = 0;
    // Bytes that came after this request: the start of the next one.
    std::string leftover;
    // Waiting for a further request of which nothing has arrived yet.
    bool idle = false;

    // Starts over for the connection's next request with what arrived of it: its head gets
    // the whole request time from now, and nothing yet the keep-alive time.
    void startNext(const ZStoreLimits &limits)
    {
        const int keptFd = fd;
        const size_t keptServed = served;
        std::string pending = std::move(leftover);
        std::string keptPeer = std::move(peer);
        const int keptPeerPort = peerPort;
        *this = Connection();
        fd = keptFd;
        served = keptServed;
        peer = std::move(keptPeer);
        peerPort = keptPeerPort;
        head = std::move(pending);
        idle = head.empty();
        deadline = Clock::now() +
            std::chrono::seconds(idle ? limits.keepAliveSeconds : limits.requestSeconds);
    }
};

struct ZStoreHttpServer::Job
{
    int fd = -1;
    std::string client;
    std::string peer;
    int peerPort = 0;
    std::string input;
    int spoolFd = -1;
    size_t memoryBytes = 0;
    bool skipped = false;
    bool keepAlive = false;
    bool announceKeepAlive = false;
    size_t served = 0;
    std::string leftover;
    // The target and the variant under which the reply's bytes are offered to keepReply;
    // the target is empty for a request whose headers may change its reply.
    std::string keptTarget;
    std::string keptVariant;
};

// The library's task queue. The library hands it each accepted connection, which goes to
// the connection thread at once; the workers and that thread start with the server's
// listening and stop with it.
class ZStoreWorkers : public httplib::TaskQueue
{
public:
    explicit ZStoreWorkers(ZStoreHttpServer &server) : m_server(server) { }
    void enqueue(std::function<void()> fn) override { fn(); }
    void shutdown() override { m_server.stopThreads(); }

private:
    ZStoreHttpServer &m_server;
};

ZStoreHttpServer::ZStoreHttpServer(const ZStoreLimits &limits) : m_limits(limits)
{
    new_task_queue = [this] {
        startThreads();
        return new ZStoreWorkers(*this);
    };
    // The connection thread keeps connections open between requests; the library's own
    // keep-alive loop is unused, its settings only name the limits in the replies'
    // Keep-Alive header.
    set_keep_alive_max_count(limits.maxRequestsPerConnection);
    set_keep_alive_timeout(limits.keepAliveSeconds);
    set_read_timeout(limits.requestSeconds);
    set_write_timeout(limits.writeSeconds);
    set_payload_max_length(limits.maxBodyBytes);
}

ZStoreHttpServer::~ZStoreHttpServer()
{
    stopThreads();
}

int ZStoreHttpServer::bindPort(const std::string &host, int port)
{
    if (port == 0)
        port = bind_to_any_port(host);
    else if (!bind_to_port(host, port))
        port = -1;
    // The library listens with a queue of five; calling listen again on the bound socket
    // deepens it, so bursts of connections wait for acceptance instead of being dropped.
    if (port > 0 && ::listen(svr_sock_, m_limits.backlog) != 0)
        return -1;
    return port;
}

bool ZStoreHttpServer::sendFile(const std::shared_ptr<ZStoreOpenFile> &file, size_t offset,
                                size_t length)
{
    t_deferredFile = DeferredFile { file, offset, length };
    return false;
}

namespace {
std::string httpDate(time_t seconds)
{
    struct tm parts
    {
    };
    ::gmtime_r(&seconds, &parts);
    char text[64];
    const size_t n = ::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &parts);
    return std::string(text, n);
}

// An HTTP date (the form httpDate writes), or -1.
time_t readHttpDate(const std::string &text)
{
    struct tm parts
    {
    };
    const char *end = ::strptime(text.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parts);
    if (!end || *end != '\0')
        return -1;
    return ::timegm(&parts);
}

// Whether the list of entity tags (If-None-Match's) holds the tag, weak ones compared weakly.
bool listHoldsTag(const std::string &list, const std::string &tag)
{
    size_t from = 0;
    while (from <= list.size()) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        std::string entry = trimmed(list.substr(from, comma - from));
        if (entry == "*")
            return true;
        if (entry.rfind("W/", 0) == 0)
            entry.erase(0, 2);
        if (entry == tag)
            return true;
        from = comma + 1;
    }
    return false;
}

// Reads "bytes=A-B", "bytes=A-" or "bytes=-N" against a size: false when the text is not of
// that form (the range is then ignored); an empty range (offset == size) when it starts past
// the end.
bool readRange(const std::string &text, unsigned long long size, unsigned long long *offset,
               unsigned long long *length)
{
    static const char kUnit[] = "bytes=";
    if (text.compare(0, sizeof kUnit - 1, kUnit) != 0)
        return false;
    const std::string bounds = trimmed(text.substr(sizeof kUnit - 1));
    const size_t dash = bounds.find('-');
    if (dash == std::string::npos)
        return false;
    const std::string first = bounds.substr(0, dash);
    const std::string last = bounds.substr(dash + 1);
    const auto number = [](const std::string &digits, unsigned long long *value) {
        if (digits.empty() || digits.size() > 19 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        *value = std::strtoull(digits.c_str(), nullptr, 10);
        return true;
    };
    unsigned long long a = 0;
    unsigned long long b = 0;
    if (first.empty()) {
        // The last N bytes.
        if (!number(last, &b) || b == 0)
            return false;
        *length = std::min(b, size);
        *offset = size - *length;
        return true;
    }
    if (!number(first, &a))
        return false;
    if (last.empty()) {
        b = size == 0 ? 0 : size - 1;
    } else if (!number(last, &b) || b < a) {
        return false;
    }
    if (a >= size) {
        *offset = size;
        *length = 0;
        return true;
    }
    *offset = a;
    *length = std::min(b, size - 1) - a + 1;
    return true;
}
} // namespace

void ZStoreHttpServer::fileReply(const httplib::Request &request, httplib::Response &response,
                                 const std::shared_ptr<ZStoreOpenFile> &file,
                                 const std::string &contentType)
{
    const unsigned long long size = static_cast<unsigned long long>(file->size());
    const time_t modified = time_t(file->modifiedNs() / 1000000000);
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", size,
                  static_cast<unsigned long long>(file->modifiedNs()));
    const std::string etag = tag;
    const std::string lastModified = httpDate(modified);
    response.set_header("ETag", etag);
    response.set_header("Last-Modified", lastModified);
    response.set_header("Accept-Ranges", "bytes");

    // A copy the client holds that is still the file's is not sent again.
    bool unchanged = false;
    if (request.has_header("If-None-Match")) {
        unchanged = listHoldsTag(request.get_header_value("If-None-Match"), etag);
    } else if (request.has_header("If-Modified-Since")) {
        const time_t since = readHttpDate(request.get_header_value("If-Modified-Since"));
        unchanged = since >= 0 && modified <= since;
    }
    if (unchanged && response.status == 200) {
        response.status = 304;
        return;
    }

    unsigned long long offset = 0;
    unsigned long long length = size;
    const std::string range = request.get_header_value(kRangeCarrier);
    // If-Range: the range only while the file is the one the client has a part of.
    bool rangeApplies = !range.empty() && response.status == 200;
    if (rangeApplies && request.has_header("If-Range")) {
        const std::string ifRange = request.get_header_value("If-Range");
        rangeApplies = ifRange == etag || ifRange == lastModified;
    }
    if (rangeApplies && readRange(range, size, &offset, &length)) {
        if (length == 0) {
            response.status = 416;
            response.set_header("Content-Range", "bytes */" + std::to_string(size));
            return;
        }
        response.status = 206;
        response.set_header("Content-Range",
                            "bytes " + std::to_string(offset) + '-' +
                                std::to_string(offset + length - 1) + '/' + std::to_string(size));
    }
    response.set_content_provider(size_t(length), contentType,
                                  [file, offset](size_t from, size_t count, httplib::DataSink &) {
                                      return sendFile(file, size_t(offset) + from, count);
                                  });
}

void ZStoreHttpServer::startThreads()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = false;
    m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (m_epoll < 0 || ::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = m_wake[0];
    ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake[0], &event);
    m_connectionThread = std::thread([this] { connectionLoop(); });
    for (size_t i = 0; i < m_limits.workers; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

void ZStoreHttpServer::stopThreads()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    wake();
    m_workAvailable.notify_all();
    if (m_connectionThread.joinable())
        m_connectionThread.join();
    for (std::thread &worker : m_workers)
        worker.join();
    m_workers.clear();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto &entry : m_open) {
        if (entry.second->spoolFd >= 0)
            ::close(entry.second->spoolFd);
        ::close(entry.first);
    }
    m_open.clear();
    for (const auto &connection : m_incoming)
        ::close(connection->fd);
    m_incoming.clear();
    for (std::deque<Job> *jobs : { &m_jobs, &m_heavyJobs }) {
        for (const Job &job : *jobs) {
            ::close(job.fd);
            if (job.spoolFd >= 0)
                ::close(job.spoolFd);
        }
        jobs->clear();
    }
    m_connections = 0;
    m_spooled = 0;
    m_shares.clear();
    m_connectionAddress.clear();
    for (int &fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (m_epoll >= 0)
        ::close(m_epoll);
    m_epoll = -1;
}

void ZStoreHttpServer::wake()
{
    if (m_wake[1] >= 0) {
        const char byte = 0;
        (void)!::write(m_wake[1], &byte, 1);
    }
}

// Runs on the library's accepting thread: the connection waits in the connection thread.
bool ZStoreHttpServer::process_and_close_socket(socket_t sock)
{
    const int flags = ::fcntl(sock, F_GETFL);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
    auto connection = std::make_unique<Connection>();
    connection->fd = sock;
    connection->fresh = true;
    connection->deadline = Clock::now() + std::chrono::seconds(m_limits.requestSeconds);
    peerAddress(sock, connection->peer, connection->peerPort);
    const std::string &peer = connection->peer;
    const bool counted = !(isProxy && isProxy(peer));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A few more than the table holds are taken while the connection thread closes idle
        // connections for them.
        if (m_stopping || m_wake[1] < 0 || m_connections >= m_limits.maxWaiting + kOverAdmit ||
            (counted && m_shares[peer].connections >= m_limits.maxConnectionsPerAddress)) {
            if (counted)
                forgetShareLocked(peer);
            ::close(sock);
            return true;
        }
        ++m_connections;
        if (counted) {
            ++m_shares[peer].connections;
            m_connectionAddress[sock] = peer;
        }
    }
    // Most requests arrive whole with their connection: one without a body goes to a worker
    // at once; any other waits in the connection thread with what has arrived.
    char buffer[16384];
    const ssize_t n =
        ::recv(sock, buffer, std::min(sizeof buffer, m_limits.maxHeadBytes + 1), MSG_DONTWAIT);
    if (n > 0)
        connection->head.assign(buffer, size_t(n));
    const size_t end = connection->head.find("\r\n\r\n");
    if (end != std::string::npos && end <= m_limits.maxHeadBytes &&
        std::count(connection->head.begin(), connection->head.begin() + std::ptrdiff_t(end),
                   '\n') <= m_limits.maxHeaderLines + 1) {
        Connection probe;
        probe.fd = sock;
        probe.peer = connection->peer;
        probe.peerPort = connection->peerPort;
        probe.head = connection->head;
        std::string rest;
        unsigned long long declaredLength = 0;
        bool expectContinue = false;
        if (parseHead(probe, &rest, &declaredLength, &expectContinue) == 0 && !probe.chunked &&
            declaredLength == 0) {
            probe.leftover = std::move(rest);
            Job job = makeJob(probe);
            if (enqueue(job, false))
                return true;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_incoming.push_back(std::move(connection));
    }
    wake();
    return true;
}

void ZStoreHttpServer::closeConnection(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Forgotten before the descriptor is closed: its number may come back at once.
    const auto counted = m_connectionAddress.find(fd);
    if (counted != m_connectionAddress.end()) {
        AddressShare &share = m_shares[counted->second];
        if (share.connections > 0)
            --share.connections;
        forgetShareLocked(counted->second);
        m_connectionAddress.erase(counted);
    }
    ::close(fd);
    if (m_connections > 0)
        --m_connections;
}

void ZStoreHttpServer::forgetShareLocked(const std::string &address)
{
    const auto it = m_shares.find(address);
    if (it != m_shares.end() && it->second.connections == 0 && it->second.spooled == 0 &&
        it->second.queued == 0)
        m_shares.erase(it);
}

void ZStoreHttpServer::releaseSpoolLocked(int &spoolFd, const std::string &client)
{
    if (spoolFd < 0)
        return;
    ::close(spoolFd);
    spoolFd = -1;
    if (m_spooled > 0)
        --m_spooled;
    const auto it = m_shares.find(client);
    if (it != m_shares.end() && it->second.spooled > 0) {
        --it->second.spooled;
        forgetShareLocked(client);
    }
}

void ZStoreHttpServer::releaseQueuedLocked(const std::string &client)
{
    const auto it = m_shares.find(client);
    if (it != m_shares.end() && it->second.queued > 0) {
        --it->second.queued;
        forgetShareLocked(client);
    }
}

void ZStoreHttpServer::makeRoom(const std::vector<int> &accepted)
{
    size_t over = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_connections <= m_limits.maxWaiting)
            return;
        over = m_connections - m_limits.maxWaiting;
    }
    // Connections kept open for a further request of which nothing has come yet go first,
    // those waiting longest first.
    std::vector<Connection *> idle;
    for (auto &entry : m_open) {
        Connection &connection = *entry.second;
        if (connection.phase == Connection::Phase::Head && connection.idle)
            idle.push_back(&connection);
    }
    std::sort(idle.begin(), idle.end(),
              [](const Connection *a, const Connection *b) { return a->deadline < b->deadline; });
    for (Connection *connection : idle) {
        if (over == 0)
            break;
        drop(*connection);
        --over;
    }
    // Then the newest just accepted that have not been answered.
    for (auto it = accepted.rbegin(); it != accepted.rend() && over > 0; ++it) {
        const auto found = m_open.find(*it);
        if (found == m_open.end() || found->second->phase != Connection::Phase::Head)
            continue;
        drop(*found->second);
        --over;
    }
}

void ZStoreHttpServer::drop(Connection &connection)
{
    // A peer gone while its body was read leaves the body's spool file and place behind.
    if (connection.spoolFd >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        releaseSpoolLocked(connection.spoolFd, connection.client);
    }
    closeConnection(connection.fd);
    connection.phase = Connection::Phase::Closed;
}

void ZStoreHttpServer::adopt(std::unique_ptr<Connection> connection)
{
    epoll_event event {};
    event.events = connection->phase == Connection::Phase::Write ? EPOLLOUT : EPOLLIN;
    event.data.fd = connection->fd;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, connection->fd, &event) != 0) {
        closeConnection(connection->fd);
        return;
    }
    Connection &added = *connection;
    m_open[connection->fd] = std::move(connection);
    if (added.phase == Connection::Phase::Write) {
        std::string bytes = std::move(added.out);
        added.out.clear();
        startWriting(added, std::move(bytes));
    } else if (!added.head.empty()) {
        headArrived(added, 0);
    }
}

void ZStoreHttpServer::connectionLoop()
{
    std::vector<epoll_event> events(256);
    Clock::time_point lastCheck = Clock::now();
    std::vector<int> settled;
    const auto settle = [&](int fd) {
        auto it = m_open.find(fd);
        if (it == m_open.end())
            return;
        const Connection::Phase phase = it->second->phase;
        if (phase == Connection::Phase::Closed || phase == Connection::Phase::HandedOn) {
            releaseBody(*it->second);
            m_open.erase(it);
        }
    };
    for (;;) {
        std::vector<std::unique_ptr<Connection>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                break;
            incoming.swap(m_incoming);
        }
        std::vector<int> accepted;
        for (auto &connection : incoming) {
            const int fd = connection->fd;
            if (connection->fresh)
                accepted.push_back(fd);
            connection->fresh = false;
            adopt(std::move(connection));
            settle(fd);
        }
        if (!incoming.empty()) {
            makeRoom(accepted);
            for (const int fd : accepted)
                settle(fd);
            settled.clear();
            for (auto &entry : m_open) {
                if (entry.second->phase == Connection::Phase::Closed)
                    settled.push_back(entry.first);
            }
            for (const int fd : settled)
                settle(fd);
        }
        const int n =
            ::epoll_wait(m_epoll, events.data(), int(events.size()), int(kCheckInterval.count()));
        if (n < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n; ++i) {
            const int fd = events[size_t(i)].data.fd;
            if (fd == m_wake[0]) {
                char drain[256];
                while (::read(m_wake[0], drain, sizeof drain) > 0) { }
                continue;
            }
            auto it = m_open.find(fd);
            if (it == m_open.end())
                continue;
            Connection &connection = *it->second;
            if (connection.phase == Connection::Phase::Write)
                onWritable(connection);
            else
                onReadable(connection);
            settle(fd);
        }
        const Clock::time_point now = Clock::now();
        if (now - lastCheck >= kCheckInterval) {
            lastCheck = now;
            settled.clear();
            for (auto &entry : m_open) {
                checkTimes(*entry.second, now);
                settled.push_back(entry.first);
            }
            for (const int fd : settled)
                settle(fd);
        }
    }
}

void ZStoreHttpServer::checkTimes(Connection &connection, Clock::time_point now)
{
    switch (connection.phase) {
    case Connection::Phase::Head:
        // A kept connection on which no further request began is closed without a word.
        if (now >= connection.deadline && connection.idle)
            drop(connection);
        else if (now >= connection.deadline)
            refuse(connection, 408, false);
        break;
    case Connection::Phase::Body: {
        // A body that comes slower than the minimum rate, after its first seconds, holds the
        // connection as long as a stalled one: both are answered 408.
        const double seconds = std::chrono::duration<double>(now - connection.bodyStarted).count() -
            m_limits.bodyGraceSeconds;
        if (now >= connection.deadline ||
            (seconds > 0 &&
             double(connection.wireBytes) < seconds * double(m_limits.minBodyBytesPerSecond)))
            refuse(connection, 408);
        break;
    }
    case Connection::Phase::Write:
        if (now >= connection.deadline ||
            now - connection.lastProgress >= std::chrono::seconds(m_limits.writeSeconds)) {
            drop(connection);
        }
        break;
    case Connection::Phase::Linger:
        if (now >= connection.deadline)
            drop(connection);
        break;
    case Connection::Phase::HandedOn:
    case Connection::Phase::Closed:
        break;
    }
}

void ZStoreHttpServer::onReadable(Connection &connection)
{
    char buffer[65536];
    for (size_t turn = 0; turn < kReadsPerTurn; ++turn) {
        size_t room = sizeof buffer;
        if (connection.phase == Connection::Phase::Head) {
            // One byte past the cap tells a head that is too long from one that just fits.
            room = std::min(room,
                            m_limits.maxHeadBytes + 1 -
                                std::min(connection.head.size(), m_limits.maxHeadBytes + 1));
            if (room == 0) {
                refuse(connection, 431, false);
                return;
            }
        }
        const ssize_t n = ::recv(connection.fd, buffer, room, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            drop(connection);
            return;
        }
        switch (connection.phase) {
        case Connection::Phase::Head: {
            if (connection.idle) {
                connection.idle = false;
                connection.deadline = Clock::now() + std::chrono::seconds(m_limits.requestSeconds);
            }
            const size_t searchFrom = connection.head.size() < 3 ? 0 : connection.head.size() - 3;
            connection.head.append(buffer, size_t(n));
            if (!headArrived(connection, searchFrom))
                return;
            break;
        }
        case Connection::Phase::Body:
            connection.wireBytes += size_t(n);
            if (!feedBody(connection, buffer, size_t(n)))
                return;
            break;
        case Connection::Phase::Linger:
            connection.discarded += size_t(n);
            if (connection.discarded > kMaxLingerBytes) {
                drop(connection);
                return;
            }
            break;
        default:
            return;
        }
    }
}

int ZStoreHttpServer::parseHead(Connection &connection, std::string *rest,
                                unsigned long long *declaredLength, bool *expectContinue)
{
    const size_t end = connection.head.find("\r\n\r\n");
    *rest = connection.head.substr(end + 4);
    std::string head = connection.head.substr(0, end + 2);
    connection.head.clear();
    connection.head.shrink_to_fit();

    httplib::Request &request = connection.request;
    request.remote_addr = connection.peer;
    request.remote_port = connection.peerPort;
    std::vector<std::string> lengths;
    std::vector<std::string> encodings;
    bool closeAsked = false;
    bool keepAsked = false;
    bool first = true;
    size_t start = 0;
    while (start < head.size()) {
        size_t lineEnd = head.find('\n', start);
        if (lineEnd == std::string::npos)
            lineEnd = head.size();
        std::string line = head.substr(start, lineEnd - start);
        start = lineEnd + 1;
        // Every line ends with CR LF: a bare LF is read differently by different parsers, so a
        // proxy in front and this server could disagree on where a header ends.
        if (line.empty() || line.back() != '\r')
            return 400;
        line.pop_back();
        if (first) {
            first = false;
            const size_t space = line.find(' ');
            const size_t second = space == std::string::npos ? space : line.find(' ', space + 1);
            if (second == std::string::npos)
                return 400;
            request.method = line.substr(0, space);
            request.target = line.substr(space + 1, second - space - 1);
            request.version = line.substr(second + 1);
            connection.forwardHead = line + "\r\n";
            continue;
        }
        // "Name: value", the name a token right before the colon: no space before it (which
        // some parsers strip and others keep, "Transfer-Encoding : chunked" for one), no line
        // folded onto the one before.
        const size_t colon = line.find(':');
        if (colon == std::string::npos || !isToken(line.substr(0, colon)))
            return 400;
        {
            const std::string name = line.substr(0, colon);
            const std::string value = trimmed(line.substr(colon + 1));
            // The carrier of a range is this server's own: a client's is dropped.
            if (sameName(name, kRangeCarrier))
                continue;
            if (sameName(name, "Connection")) {
                size_t from = 0;
                while (from <= value.size()) {
                    size_t comma = value.find(',', from);
                    if (comma == std::string::npos)
                        comma = value.size();
                    const std::string option = trimmed(value.substr(from, comma - from));
                    closeAsked = closeAsked || sameName(option, "close");
                    keepAsked = keepAsked || sameName(option, "keep-alive");
                    from = comma + 1;
                }
            }
            if (sameName(name, "Content-Length")) {
                lengths.push_back(value);
                continue;
            }
            if (sameName(name, "Transfer-Encoding")) {
                encodings.push_back(value);
                continue;
            }
            if (sameName(name, "Expect")) {
                *expectContinue = ::strcasecmp(value.c_str(), "100-continue") == 0;
                continue;
            }
            // The worker reads the range under its own name (fileReply); several ranges would
            // need the body written in parts, and the whole file is sent for them.
            if (sameName(name, "Range")) {
                if (value.find(',') == std::string::npos)
                    connection.forwardHead += std::string(kRangeCarrier) + ": " + value + "\r\n";
                continue;
            }
            request.headers.emplace(name, value);
            // A body that is not read has no type either.
            if (sameName(name, "Content-Type")) {
                connection.typeLine += line + "\r\n";
                continue;
            }
        }
        connection.forwardHead += line + "\r\n";
    }

    // The body's framing: one length, or chunks, or none.
    bool declared = false;
    if (!encodings.empty()) {
        if (encodings.size() != 1 || !lengths.empty() ||
            ::strcasecmp(encodings.front().c_str(), "chunked") != 0)
            return 400;
        connection.chunked = true;
    }
    for (const std::string &length : lengths) {
        if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos ||
            (declared && length != lengths.front()))
            return 400;
        errno = 0;
        *declaredLength = std::strtoull(length.c_str(), nullptr, 10);
        if (errno != 0)
            *declaredLength = ~0ull;
        declared = true;
    }
    if (declared)
        request.set_header("Content-Length", std::to_string(*declaredLength));
    // HTTP/1.1 keeps the connection unless the peer asks to close it, HTTP/1.0 only when the
    // peer asks to keep it; the last request a connection may carry closes it.
    const bool http10 = request.version == "HTTP/1.0";
    connection.keepAlive = m_limits.keepAliveSeconds > 0 && !closeAsked &&
        (request.version == "HTTP/1.1" || (http10 && keepAsked)) &&
        connection.served + 1 < m_limits.maxRequestsPerConnection;
    connection.announceKeepAlive = connection.keepAlive && http10;
    connection.client = clientOf ? clientOf(request) : request.remote_addr;
    return 0;
}

bool ZStoreHttpServer::headArrived(Connection &connection, size_t searchFrom)
{
    const size_t end = connection.head.find("\r\n\r\n", searchFrom);
    // A line of the head ended by a bare LF is refused as soon as it arrives, the head's end
    // included (which would otherwise never be found); what follows the head is the body's.
    const size_t scanEnd = end == std::string::npos ? connection.head.size() : end;
    for (size_t at = connection.head.find('\n', searchFrom); at < scanEnd;
         at = connection.head.find('\n', at + 1)) {
        if (at == 0 || connection.head[at - 1] != '\r') {
            refuse(connection, 400, false);
            return false;
        }
    }
    const size_t headEnd = end == std::string::npos ? connection.head.size() : end;
    // The request line and one line per header.
    const auto lines = std::count(connection.head.begin(),
                                  connection.head.begin() + std::ptrdiff_t(headEnd), '\n');
    if (headEnd > m_limits.maxHeadBytes || lines > m_limits.maxHeaderLines + 1) {
        refuse(connection, 431, false);
        return false;
    }
    if (end == std::string::npos)
        return true;
    headComplete(connection);
    return connection.phase == Connection::Phase::Body;
}

void ZStoreHttpServer::headComplete(Connection &connection)
{
    std::string rest;
    unsigned long long declaredLength = 0;
    bool expectContinue = false;
    if (const int status = parseHead(connection, &rest, &declaredLength, &expectContinue)) {
        refuse(connection, status);
        return;
    }
    // Without a body there is nothing to decide; what came after the head is the next request.
    if (!connection.chunked && declaredLength == 0) {
        connection.leftover = std::move(rest);
        bodyComplete(connection);
        return;
    }
    connection.plan = m_planner ? m_planner(connection.request) : BodyPlan {};
    switch (connection.plan.kind) {
    case BodyPlan::Kind::Refuse:
        refuse(connection, connection.plan.status);
        return;
    case BodyPlan::Kind::Skip:
        connection.skipped = connection.chunked || declaredLength > 0;
        bodyComplete(connection);
        return;
    case BodyPlan::Kind::Read:
        break;
    }
    if (declaredLength > connection.plan.cap) {
        refuse(connection, 413);
        return;
    }
    bool queueFull = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::deque<Job> &jobs = connection.plan.heavy ? m_heavyJobs : m_jobs;
        const auto share = m_shares.find(connection.client);
        queueFull = jobs.size() >= m_limits.maxQueued ||
            (share != m_shares.end() && share->second.queued >= m_limits.maxQueuedPerAddress);
    }
    // Answered before the body is read: the workers have more than they can take, or the
    // bodies waiting in memory would pass their bound.
    if (queueFull ||
        m_bodyMemory + std::min<size_t>(size_t(declaredLength), m_limits.memoryBodyBytes) >
            m_limits.maxBodyMemory) {
        refuse(connection, 503);
        return;
    }
    const bool spool = connection.plan.cap > m_limits.memoryBodyBytes &&
        (connection.chunked || declaredLength > m_limits.memoryBodyBytes);
    if (spool) {
        bool room = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            AddressShare &share = m_shares[connection.client];
            room = m_spooled < m_limits.maxSpooled && share.spooled < m_limits.maxSpooledPerAddress;
            if (room) {
                ++m_spooled;
                ++share.spooled;
            } else {
                forgetShareLocked(connection.client);
            }
        }
        if (!room) {
            refuse(connection, 503);
            return;
        }
        connection.spoolFd = ::open(m_spoolFolder.empty() ? "/tmp" : m_spoolFolder.c_str(),
                                    O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (connection.spoolFd < 0) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                --m_spooled;
                --m_shares[connection.client].spooled;
                forgetShareLocked(connection.client);
            }
            refuse(connection, 500);
            return;
        }
    }
    if (expectContinue) {
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        ::send(connection.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    connection.phase = Connection::Phase::Body;
    connection.bodyStarted = Clock::now();
    connection.remaining = connection.chunked ? 0 : size_t(declaredLength);
    if (!connection.chunked && declaredLength == 0) {
        bodyComplete(connection);
        return;
    }
    if (!rest.empty()) {
        connection.wireBytes += rest.size();
        feedBody(connection, rest.data(), rest.size());
    }
}

bool ZStoreHttpServer::feedBody(Connection &connection, const char *data, size_t size)
{
    const auto take = [&](const char *bytes, size_t length) {
        connection.bodyBytes += length;
        if (connection.bodyBytes > connection.plan.cap) {
            refuse(connection, 413);
            return false;
        }
        if (connection.spoolFd < 0) {
            if (m_bodyMemory + length > m_limits.maxBodyMemory) {
                refuse(connection, 503);
                return false;
            }
            connection.body.append(bytes, length);
            m_bodyMemory += length;
            return true;
        }
        while (length > 0) {
            const ssize_t n = ::write(connection.spoolFd, bytes, length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                refuse(connection, 500);
                return false;
            }
            bytes += n;
            length -= size_t(n);
        }
        return true;
    };

    if (!connection.chunked) {
        // Bytes past the declared length are not part of the request.
        const size_t n = std::min(size, connection.remaining);
        if (!take(data, n))
            return false;
        connection.remaining -= n;
        if (connection.remaining == 0) {
            connection.leftover.assign(data + n, size - n);
            bodyComplete(connection);
            return false;
        }
        return true;
    }

    // Framing counts too: a peer that sends framing without data is cut off at the cap.
    if (connection.wireBytes > 2 * connection.plan.cap + m_limits.maxHeadBytes) {
        refuse(connection, 413);
        return false;
    }
    size_t i = 0;
    while (i < size) {
        switch (connection.chunk) {
        case Connection::Chunk::Size:
        case Connection::Chunk::Trailer: {
            const char *newline = static_cast<const char *>(std::memchr(data + i, '\n', size - i));
            const size_t piece = newline ? size_t(newline - (data + i)) : size - i;
            connection.line.append(data + i, piece);
            if (connection.chunk == Connection::Chunk::Trailer)
                connection.trailerBytes += piece + 1;
            i += piece;
            if (connection.line.size() > kMaxChunkLine ||
                connection.trailerBytes > kMaxTrailerBytes) {
                refuse(connection, connection.chunk == Connection::Chunk::Size ? 400 : 431);
                return false;
            }
            if (!newline)
                return true;
            ++i;
            std::string line = std::move(connection.line);
            connection.line.clear();
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (connection.chunk == Connection::Chunk::Trailer) {
                if (line.empty()) {
                    connection.leftover.assign(data + i, size - i);
                    bodyComplete(connection);
                    return false;
                }
                break;
            }
            // The size in hexadecimal, then extensions after ";", which are ignored.
            const std::string digits = trimmed(line.substr(0, line.find(';')));
            if (digits.empty() || digits.size() > 15 ||
                digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
                refuse(connection, 400);
                return false;
            }
            connection.remaining = size_t(std::strtoull(digits.c_str(), nullptr, 16));
            if (connection.remaining == 0) {
                connection.chunk = Connection::Chunk::Trailer;
            } else if (connection.bodyBytes + connection.remaining > connection.plan.cap) {
                refuse(connection, 413);
                return false;
            } else {
                connection.chunk = Connection::Chunk::Data;
            }
            break;
        }
        case Connection::Chunk::Data: {
            const size_t n = std::min(size - i, connection.remaining);
            if (!take(data + i, n))
                return false;
            i += n;
            connection.remaining -= n;
            if (connection.remaining == 0)
                connection.chunk = Connection::Chunk::DataEnd;
            break;
        }
        case Connection::Chunk::DataEnd:
            // The line break after a chunk's data.
            connection.line.push_back(data[i++]);
            if (connection.line == "\r")
                break;
            if (connection.line != "\r\n" && connection.line != "\n") {
                refuse(connection, 400);
                return false;
            }
            connection.line.clear();
            connection.chunk = Connection::Chunk::Size;
            break;
        }
    }
    return true;
}

ZStoreHttpServer::Job ZStoreHttpServer::makeJob(Connection &connection)
{
    Job job;
    job.fd = connection.fd;
    job.client = connection.client;
    job.peer = connection.peer;
    job.peerPort = connection.peerPort;
    job.skipped = connection.skipped;
    // A body that was not read leaves no telling where the next request would begin.
    job.keepAlive = connection.keepAlive && !connection.skipped;
    job.announceKeepAlive = connection.announceKeepAlive;
    job.served = connection.served + 1;
    job.leftover = std::move(connection.leftover);
    job.input = connection.forwardHead + (connection.skipped ? "" : connection.typeLine) +
        "Content-Length: " + std::to_string(connection.skipped ? 0 : connection.bodyBytes) +
        "\r\n\r\n";
    job.input += connection.body;
    job.memoryBytes = connection.body.size();
    job.spoolFd = connection.spoolFd;
    if (job.spoolFd >= 0)
        ::lseek(job.spoolFd, 0, SEEK_SET);
    return job;
}

bool ZStoreHttpServer::enqueue(Job &job, bool heavy)
{
    // A request the divert hook takes (one that waits for password hashing) is served on
    // workers of its own, so the others never wait behind it.
    if (divert && !heavy) {
        // Its place counts in the address's share until a worker of the hook takes it.
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            AddressShare &share = m_shares[job.client];
            if (share.queued >= m_limits.maxQueuedPerAddress) {
                forgetShareLocked(job.client);
                return false;
            }
            ++share.queued;
        }
        const std::string client = job.client;
        auto held = std::make_shared<Job>(std::move(job));
        if (divert(held->input, client, [this, held] {
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    releaseQueuedLocked(held->client);
                }
                serve(*held);
            }))
            return true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            releaseQueuedLocked(client);
        }
        job = std::move(*held);
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::deque<Job> &jobs = heavy ? m_heavyJobs : m_jobs;
        if (m_stopping || jobs.size() >= m_limits.maxQueued)
            return false;
        // One address takes at most its share of the places, so others still find one.
        AddressShare &share = m_shares[job.client];
        if (share.queued >= m_limits.maxQueuedPerAddress) {
            forgetShareLocked(job.client);
            return false;
        }
        ++share.queued;
        jobs.push_back(std::move(job));
    }
    m_workAvailable.notify_one();
    return true;
}

bool ZStoreHttpServer::mayKeepReply(const Connection &connection, std::string *variant)
{
    // Headers a kept reply does not depend on: the catalogue's lists are the same whoever
    // asks, and the library writes them alike for any of these.
    static const char *const kIgnored[] = { "Host",
                                            "User-Agent",
                                            "Accept",
                                            "Accept-Language",
                                            "Connection",
                                            "X-Forwarded-For",
                                            "X-Forwarded-Proto",
                                            "X-Real-IP",
                                            "Referer",
                                            "Cache-Control",
                                            "Pragma" };
    const httplib::Request &request = connection.request;
    if (connection.skipped || connection.chunked || connection.bodyBytes > 0 ||
        connection.spoolFd >= 0 || connection.plan.heavy || !connection.keepAlive ||
        connection.announceKeepAlive || request.method != "GET" || request.version != "HTTP/1.1" ||
        !connection.typeLine.empty() ||
        connection.forwardHead.find(kRangeCarrier) != std::string::npos)
        return false;
    variant->clear();
    for (const auto &header : request.headers) {
        if (sameName(header.first, "Accept-Encoding")) {
            *variant += header.second + '\n';
            continue;
        }
        bool ignored = false;
        for (const char *name : kIgnored)
            ignored = ignored || sameName(header.first, name);
        if (!ignored)
            return false;
    }
    return true;
}

void ZStoreHttpServer::sendKept(Connection &connection, const std::string &bytes)
{
    ++connection.served;
    ssize_t n = ::send(connection.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        drop(connection);
        return;
    }
    if (size_t(std::max<ssize_t>(n, 0)) < bytes.size()) {
        startWriting(connection, bytes.substr(size_t(std::max<ssize_t>(n, 0))));
        return;
    }
    // Sent whole: the connection, still waiting for input, waits for its next request.
    connection.startNext(m_limits);
    if (!connection.head.empty())
        headArrived(connection, 0);
}

void ZStoreHttpServer::bodyComplete(Connection &connection)
{
    // A reply kept for the request goes out from here, without a worker.
    std::string variant;
    const bool mayKeep = (keptReply || keepReply) && mayKeepReply(connection, &variant);
    if (mayKeep && keptReply) {
        if (const std::shared_ptr<const std::string> kept =
                keptReply(connection.request, variant)) {
            sendKept(connection, *kept);
            return;
        }
    }
    Job job = makeJob(connection);
    if (mayKeep) {
        job.keptTarget = connection.request.target;
        job.keptVariant = std::move(variant);
    }
    if (!enqueue(job, connection.plan.heavy)) {
        refuse(connection, 503);
        return;
    }
    ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.fd, nullptr);
    connection.spoolFd = -1;
    // The job's input holds the body now; its bytes count until the job is done.
    connection.body.clear();
    connection.body.shrink_to_fit();
    connection.phase = Connection::Phase::HandedOn;
}

void ZStoreHttpServer::releaseBody(Connection &connection)
{
    m_bodyMemory -= connection.body.size();
    connection.body.clear();
    connection.body.shrink_to_fit();
}

void ZStoreHttpServer::refuse(Connection &connection, int status, bool log)
{
    if (log && m_refusalLogger)
        m_refusalLogger(connection.request, status);
    if (connection.spoolFd >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        releaseSpoolLocked(connection.spoolFd, connection.client);
    }
    releaseBody(connection);
    std::string reply = "HTTP/1.1 " + std::to_string(status) + ' ' + reason(status) +
        "\r\nConnection: close\r\nContent-Length: 0\r\n";
    if (status == 503)
        reply += "Retry-After: 1\r\n";
    reply += "\r\n";
    // Whatever the peer still sends is dropped for a while, so it reads the answer.
    connection.lingerAfter = true;
    startWriting(connection, std::move(reply));
}

void ZStoreHttpServer::startWriting(Connection &connection, std::string bytes)
{
    const Clock::time_point now = Clock::now();
    const bool wasWriting = connection.phase == Connection::Phase::Write && connection.out.empty();
    connection.phase = Connection::Phase::Write;
    connection.out = std::move(bytes);
    connection.outOffset = 0;
    connection.lastProgress = now;
    const double total =
        double(connection.out.size()) + double(connection.fileEnd - connection.fileOffset);
    connection.deadline = now + std::chrono::seconds(m_limits.writeSeconds) +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
            total / double(std::max<size_t>(1, m_limits.minReplyBytesPerSecond))));
    if (!wasWriting) {
        epoll_event event {};
        event.events = EPOLLOUT;
        event.data.fd = connection.fd;
        ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.fd, &event);
    }
    onWritable(connection);
}

void ZStoreHttpServer::onWritable(Connection &connection)
{
    while (connection.outOffset < connection.out.size()) {
        const ssize_t n =
            ::send(connection.fd, connection.out.data() + connection.outOffset,
                   connection.out.size() - connection.outOffset, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            drop(connection);
            return;
        }
        connection.outOffset += size_t(n);
        connection.lastProgress = Clock::now();
    }
    if (connection.file && connection.fileOffset < connection.fileEnd) {
        // One piece per turn, so one fast reader does not hold the others up.
        const size_t piece =
            std::min<size_t>(kSendFilePiece, size_t(connection.fileEnd - connection.fileOffset));
        const ssize_t n =
            ::sendfile(connection.fd, connection.file->fd(), &connection.fileOffset, piece);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            drop(connection);
            return;
        }
        connection.lastProgress = Clock::now();
        if (connection.fileOffset < connection.fileEnd)
            return;
    }
    finishWriting(connection);
}

void ZStoreHttpServer::finishWriting(Connection &connection)
{
    connection.file.reset();
    connection.out.clear();
    connection.out.shrink_to_fit();
    if (connection.keepAlive && !connection.lingerAfter) {
        awaitNextRequest(connection);
        return;
    }
    ::shutdown(connection.fd, SHUT_WR);
    if (!connection.lingerAfter) {
        drop(connection);
        return;
    }
    connection.phase = Connection::Phase::Linger;
    connection.deadline = Clock::now() + kLingerTime;
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = connection.fd;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.fd, &event);
}

void ZStoreHttpServer::awaitNextRequest(Connection &connection)
{
    connection.startNext(m_limits);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = connection.fd;
    ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, connection.fd, &event);
    if (!connection.head.empty())
        headArrived(connection, 0);
}

void ZStoreHttpServer::workerLoop()
{
    if (onWorkerStart)
        onWorkerStart();
    for (;;) {
        Job job;
        bool heavy = false;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_workAvailable.wait(lock, [this] {
                return m_stopping || !m_jobs.empty() || (!m_heavyRunning && !m_heavyJobs.empty());
            });
            if (m_stopping)
                return;
            if (!m_heavyRunning && !m_heavyJobs.empty()) {
                job = std::move(m_heavyJobs.front());
                m_heavyJobs.pop_front();
                m_heavyRunning = true;
                heavy = true;
            } else {
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            releaseQueuedLocked(job.client);
        }
        serve(job);
        if (heavy) {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_heavyRunning = false;
            }
            m_workAvailable.notify_all();
        }
    }
}

void ZStoreHttpServer::serve(Job &job)
{
    auto reply = std::make_unique<Connection>();
    {
        RequestStream stream(job.fd, job.input, job.spoolFd, job.peer, job.peerPort);
        t_deferredFile = DeferredFile();
        bool closed = true;
        process_request(stream, !job.keepAlive, closed, [](httplib::Request &) {});
        reply->out = std::move(stream.output());
    }
    // A reply that closes the connection is not sent again on one that stays open.
    if (!job.keptTarget.empty() && keepReply && !replyCloses(reply->out))
        keepReply(job.keptTarget, job.keptVariant, reply->out);
    reply->keepAlive = job.keepAlive && !replyCloses(reply->out);
    if (reply->keepAlive && job.announceKeepAlive) {
        const size_t statusEnd = reply->out.find("\r\n");
        if (statusEnd != std::string::npos)
            reply->out.insert(statusEnd + 2, "Connection: keep-alive\r\n");
    }
    reply->served = job.served;
    reply->peer = std::move(job.peer);
    reply->peerPort = job.peerPort;
    reply->leftover = std::move(job.leftover);
    job.input.clear();
    job.input.shrink_to_fit();
    m_bodyMemory -= job.memoryBytes;
    if (job.spoolFd >= 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        releaseSpoolLocked(job.spoolFd, job.client);
    }
    reply->fd = job.fd;
    reply->phase = Connection::Phase::Write;
    reply->lingerAfter = job.skipped;
    if (t_deferredFile.file) {
        reply->file = std::move(t_deferredFile.file);
        reply->fileOffset = off_t(t_deferredFile.offset);
        reply->fileEnd = off_t(t_deferredFile.offset + t_deferredFile.length);
    }
    t_deferredFile = DeferredFile();
    // A reply that fits the socket's buffer goes out at once; the rest, and a file, are left
    // to the connection thread.
    if (!reply->file) {
        const ssize_t n =
            ::send(job.fd, reply->out.data(), reply->out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            reply->out.erase(0, size_t(n));
        if (reply->out.empty() && !reply->lingerAfter) {
            if (!reply->keepAlive) {
                ::shutdown(job.fd, SHUT_WR);
                closeConnection(job.fd);
                return;
            }
            // The connection thread waits for the next request.
            reply->startNext(m_limits);
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            ::close(job.fd);
            return;
        }
        m_incoming.push_back(std::move(reply));
    }
    wake();
}
