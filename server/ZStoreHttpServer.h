#pragma once

#include "ZStoreConfig.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class ZStoreOpenFile;

// The HTTP layer's server with every per-connection resource bounded. One connection thread
// does all the waiting on peers: it reads a request's head (within the head caps; a larger
// head is refused with 431), decides from the head alone whether the body is wanted and how
// large it may be, reads the body through its cap (chunk framing included) at a minimum rate
// and within the request's deadline, and writes replies as the peer takes them, within a
// deadline scaled by the reply's size. A worker runs only for a whole request: it parses and
// routes it from memory and hands the reply back, a file reply as the open file. Workers have
// a bounded queue; a request beyond it is answered 503 at once. A connection that is kept
// open after its reply goes back to the connection thread, which waits for its next request
// within the keep-alive time; every cap and deadline then starts again for that request.
class ZStoreHttpServer : public httplib::Server
{
public:
    // What the connection thread does with a request's body, decided from its head.
    struct BodyPlan
    {
        enum class Kind {
            // Read the body, up to cap bytes.
            Read,
            // Hand the request to a worker without its body, which is never read: the route
            // answers as it does for a request without one.
            Skip,
            // Answer with the status at once.
            Refuse,
        };
        Kind kind = Kind::Skip;
        size_t cap = 0;
        int status = 0;
        // A request whose handling takes much memory or time (an upload): such requests are
        // handled one at a time, beside the others.
        bool heavy = false;
    };
    // The head's method, target and headers (the body is empty).
    using Planner = std::function<BodyPlan(const httplib::Request &head)>;
    // Logs a request the connection thread answered itself.
    using RefusalLogger = std::function<void(const httplib::Request &head, int status)>;

    explicit ZStoreHttpServer(const ZStoreLimits &limits);
    ~ZStoreHttpServer() override;

    const ZStoreLimits &limits() const { return m_limits; }
    void setPlanner(Planner planner) { m_planner = std::move(planner); }
    void setRefusalLogger(RefusalLogger logger) { m_refusalLogger = std::move(logger); }
    // Bodies larger than the in-memory bound wait in unnamed files of this folder until their
    // request has been handled.
    void setSpoolFolder(const std::string &folder) { m_spoolFolder = folder; }

    // Binds as the library does, then deepens the listen queue. The port, or -1.
    int bindPort(const std::string &host, int port);

    // Called by a handler's content provider: the reply's body is the file's bytes from
    // offset, which the connection thread sends as the peer takes them. Always false, which
    // ends the library's own writing of the body.
    static bool sendFile(const std::shared_ptr<ZStoreOpenFile> &file, size_t offset, size_t length);

    // Set before listening: may take a whole request (its head first in head, from the client
    // address the per-address shares count it against) to serve it on workers of its own by
    // calling serve there (true); else it goes to the server's workers.
    std::function<bool(const std::string &head, const std::string &client,
                       std::function<void()> serve)>
        divert;
    // Set before listening: a kept reply's bytes for a request without a body whose headers
    // cannot change its reply (a GET on HTTP/1.1 kept alive, with none of the headers that
    // ask for a part, a body or a session), given its head and its Accept-Encoding (variant);
    // asked on the connection thread, which sends them itself: nothing may wait. Null: the
    // request goes to a worker.
    std::function<std::shared_ptr<const std::string>(const httplib::Request &head,
                                                     const std::string &variant)>
        keptReply;
    // Set before listening: given, on the worker that wrote it, the whole reply to such a
    // request, which keptReply may give for the next ones.
    std::function<void(const std::string &target, const std::string &variant,
                       const std::string &bytes)>
        keepReply;
    // Set before listening: runs on each worker thread when it starts, before its first
    // request (to open what the worker keeps for all its requests).
    std::function<void()> onWorkerStart;
    // Set before listening: the address a request counts against for the shares per address
    // (a head with remote_addr set); unset: its peer's address.
    std::function<std::string(const httplib::Request &head)> clientOf;
    // Set before listening: whether connections from the peer address are not counted per
    // address (the trusted proxy's, which it holds for all its clients).
    std::function<bool(const std::string &peer)> isProxy;

    // Answers a file reply for the request: the whole file, or the one range of bytes asked
    // for ("Range: bytes=A-B", "bytes=A-", "bytes=-N") with 206 and its Content-Range, 416
    // for a range beyond the file; with an ETag and Last-Modified from the file's size and
    // time, 304 for a request whose If-None-Match or If-Modified-Since they match, and
    // If-Range honoured. The bytes go out from the disk as the peer takes them.
    static void fileReply(const httplib::Request &request, httplib::Response &response,
                          const std::shared_ptr<ZStoreOpenFile> &file,
                          const std::string &contentType);

private:
    using Clock = std::chrono::steady_clock;
    struct Connection;
    struct Job;
    struct Reply;

    bool process_and_close_socket(socket_t sock) override;

    // The connection thread.
    void connectionLoop();
    void adopt(std::unique_ptr<Connection> connection);
    void onReadable(Connection &connection);
    void onWritable(Connection &connection);
    // Checks the head read so far against the caps and handles it once whole; false when the
    // connection was answered or handed on.
    bool headArrived(Connection &connection, size_t searchFrom);
    // Reads the request line and headers of a whole head: the request's method, target and
    // headers, the head the worker sees and the body's framing. A status to refuse with, or 0.
    int parseHead(Connection &connection, std::string *rest, unsigned long long *declaredLength,
                  bool *expectContinue);
    void headComplete(Connection &connection);
    // Feeds body bytes; false once the request is answered or handed on.
    bool feedBody(Connection &connection, const char *data, size_t size);
    void bodyComplete(Connection &connection);
    // Whether the request's headers leave its reply to its target alone (see keptReply); its
    // Accept-Encoding goes to variant.
    static bool mayKeepReply(const Connection &connection, std::string *variant);
    // Sends a kept reply on the connection thread and waits for the connection's next request.
    void sendKept(Connection &connection, const std::string &bytes);
    void refuse(Connection &connection, int status, bool log = true);
    void releaseBody(Connection &connection);
    void startWriting(Connection &connection, std::string bytes);
    void finishWriting(Connection &connection);
    // Makes a connection whose reply went out wait for its next request, whose first bytes
    // may have come with the last one.
    void awaitNextRequest(Connection &connection);
    void checkTimes(Connection &connection, Clock::time_point now);
    void closeConnection(int fd);
    // Closes connections waiting for a further request, then the newest of those just
    // accepted, while more are open than the table holds.
    void makeRoom(const std::vector<int> &accepted);
    // Gives back the connection's spool file and its place; under m_mutex.
    void releaseSpoolLocked(int &spoolFd, const std::string &client);
    void releaseQueuedLocked(const std::string &client);
    // Closes the connection and marks it closed.
    void drop(Connection &connection);
    void wake();

    // The workers.
    Job makeJob(Connection &connection);
    // False when the queue is full or the server stops.
    bool enqueue(Job &job, bool heavy);
    void workerLoop();
    void serve(Job &job);

    void startThreads();
    void stopThreads();

    ZStoreLimits m_limits;
    Planner m_planner;
    RefusalLogger m_refusalLogger;
    std::string m_spoolFolder;

    // Shared between the threads.
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    bool m_stopping = false;
    std::vector<std::unique_ptr<Connection>> m_incoming;
    std::deque<Job> m_jobs;
    std::deque<Job> m_heavyJobs;
    bool m_heavyRunning = false;
    size_t m_spooled = 0;
    size_t m_connections = 0;
    // What each client address holds; an address goes once it holds nothing.
    struct AddressShare
    {
        size_t connections = 0;
        size_t spooled = 0;
        size_t queued = 0;
    };
    std::unordered_map<std::string, AddressShare> m_shares;
    // The address each open connection is counted against (absent: not counted).
    std::unordered_map<int, std::string> m_connectionAddress;
    void forgetShareLocked(const std::string &address);
    // Bytes of bodies held in memory: being read, waiting for a worker or in one.
    std::atomic<size_t> m_bodyMemory { 0 };

    // The connection thread's own.
    int m_epoll = -1;
    int m_wake[2] = { -1, -1 };
    std::unordered_map<int, std::unique_ptr<Connection>> m_open;

    std::thread m_connectionThread;
    std::vector<std::thread> m_workers;

    friend class ZStoreWorkers;
};
