#pragma once

#include "ZBindingRoutes.h"
#include "ZCreditHistoryRoutes.h"
#include "ZRechargeRoutes.h"
#include "ZReviewRoutes.h"
#include "ZStoreCatalogueRoutes.h"
#include "ZStoreConfig.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequestLog.h"
#include "ZStoreRouter.h"
#include "ZUsageRoutes.h"
#include "ZUserRoutes.h"
#include "ZWithdrawRoutes.h"

#include <memory>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// The HTTP side of the store: binds the loopback port, reads each request through the wire
// rules (bounded bodies, the raw target split before decoding), routes it, writes the
// reply and the request log line.
class ZStoreServer
{
public:
    // Largest request body: a publish carries a package of up to 100 MiB and its description.
    static constexpr size_t kMaxPayload = 128u * 1024u * 1024u;
    // More workers than the clients open parallel connections, so no request waits behind
    // another client's connection that has not sent its request yet.
    static constexpr size_t kWorkerThreads = 48;
    // How long a new connection may stay silent before its request comes; each connection
    // carries one request.
    static constexpr int kKeepAliveSeconds = 2;
    // Longest request target (path and query) taken.
    static constexpr size_t kMaxTarget = 4096;

    explicit ZStoreServer(const ZStoreConfig &config);
    ~ZStoreServer();

    // Opens the database, the mail folder and the request log, and binds the port. Returns
    // the bound port, or -1 with an error text.
    int start(QString *error);
    // Serves until stop(); true when it ended through stop().
    bool run();
    bool isRunning() const;
    void stop();

private:
    void handle(const httplib::Request &raw, httplib::Response &response);
    void log(const httplib::Request &raw, const httplib::Response &response);

    ZStoreConfig m_config;
    std::unique_ptr<httplib::Server> m_http;
    ZStoreOutbox m_outbox;
    ZStoreRequestLog m_requestLog;
    ZStoreRouter m_router;
    std::unique_ptr<ZUserRoutes> m_userRoutes;
    ZBindingRoutes m_bindingRoutes;
    ZStoreCatalogueRoutes m_catalogueRoutes;
    ZUsageRoutes m_usageRoutes;
    ZReviewRoutes m_reviewRoutes;
    ZWithdrawRoutes m_withdrawRoutes;
    std::unique_ptr<ZRechargeRoutes> m_rechargeRoutes;
    std::unique_ptr<ZCreditHistoryRoutes> m_creditHistoryRoutes;
};
