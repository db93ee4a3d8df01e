#pragma once

#include "ZBindingRoutes.h"
#include "ZCreditHistoryRoutes.h"
#include "ZRechargeRoutes.h"
#include "ZReviewRoutes.h"
#include "ZStoreCatalogueCache.h"
#include "ZStoreCatalogueRoutes.h"
#include "ZStoreConfig.h"
#include "ZStoreHashing.h"
#include "ZStoreHttpServer.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequest.h"
#include "ZStoreRequestLog.h"
#include "ZStoreRouter.h"
#include "ZUsageRoutes.h"
#include "ZUserRoutes.h"
#include "ZWithdrawRoutes.h"

#include <memory>

// The HTTP side of the store: binds the loopback port, reads each request through the wire
// rules (bounded heads and bodies, a deadline per request, the raw target split before
// decoding), routes it (the anonymous catalogue lists kept while the database is unchanged),
// writes the reply (files streamed from the disk) and the request log line.
class ZStoreServer
{
public:
    // Largest form body (fields of a page), and largest body of another kind that is not
    // multipart. A multipart body (a publish: a package of up to 100 MiB and its description)
    // may take the limits' body cap.
    static constexpr size_t kMaxFormBody = 8192;
    static constexpr size_t kMaxOtherBody = 1024u * 1024u;
    // The cap for a request's body by its content type.
    size_t bodyCap(const httplib::Request &raw) const;
    // The path a proxy or service manager asks whether the process is ready: 200 while the
    // database answers, 503 otherwise.
    static inline const QString kHealthPath = QStringLiteral("healthz");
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
    void respond(const httplib::Request &raw, const ZStoreRequest &request,
                 ZStoreRequest::Parse parse, httplib::Response &response);
    // Reads a body through its cap, then handles the request; 413 past the cap.
    void handleWithBody(const httplib::Request &raw, httplib::Response &response,
                        const httplib::ContentReader &reader);
    // Runs the route (or finds its kept catalogue list) with a connection of the pool.
    ZStoreReply answer(const httplib::Request &raw, const ZStoreRequest &request,
                       const ZStoreRouter::Handler &route, const QStringList &arguments);
    ZStoreReply health() const;
    void log(const httplib::Request &raw, const httplib::Response &response);
    // What the connection thread does with a request's body, from its head alone: no body
    // is read for a request without a route, a multipart body only for a route that takes
    // one, from a client with the session it needs.
    ZStoreHttpServer::BodyPlan planBody(const httplib::Request &head) const;

    ZStoreConfig m_config;
    std::unique_ptr<ZStoreHttpServer> m_http;
    // After the HTTP server: its workers end before the server they serve for.
    ZStoreHashLane m_hashLane;
    ZStoreOutbox m_outbox;
    ZStoreCatalogueCache m_catalogueCache;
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
