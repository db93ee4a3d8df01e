#include "ZStoreServer.h"

#include "ZCreditRoutes.h"
#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreSearchRoutes.h"

#include <QDir>
#include <QFile>

#include <httplib.h>
#include <sys/stat.h>

namespace {
// Set by the handler of a request once it has written the request's log line; the HTTP
// layer's logger, which runs on the same thread after the reply went out, then writes none.
thread_local bool t_logged = false;
} // namespace

ZStoreServer::ZStoreServer(const ZStoreConfig &config)
    : m_config(config), m_http(std::make_unique<httplib::Server>()), m_outbox(config.mailDir),
      m_requestLog(config.requestLogPath), m_bindingRoutes(m_outbox), m_withdrawRoutes(m_outbox)
{ }

ZStoreServer::~ZStoreServer() = default;

int ZStoreServer::start(QString *error)
{
    if (!QDir().mkpath(m_config.dataDir) ||
        ::chmod(QFile::encodeName(m_config.dataDir).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make the data folder %1").arg(m_config.dataDir);
        return -1;
    }
    if (!ZStoreDatabase::open(QDir(m_config.dataDir).filePath(QStringLiteral("store.sqlite")),
                              error) ||
        !m_outbox.prepare(error) || !m_requestLog.open(error))
        return -1;

    m_http->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // One request per connection: the HTTP layer reads ahead into a buffer that lives for one
    // request only, so a request pipelined behind another on a kept-alive connection would be
    // dropped unanswered. Every reply says "Connection: close", and clients (Qt Quick's picture
    // loader pipelines) then send each request on a connection of its own.
    m_http->set_keep_alive_max_count(1);
    m_http->set_keep_alive_timeout(kKeepAliveSeconds);
    m_http->set_payload_max_length(kMaxPayload);
    // Every method goes through one handler, which applies the wire rules itself; the
    // pattern also matches paths with line breaks.
    const auto handler = [this](const httplib::Request &raw, httplib::Response &response) {
        handle(raw, response);
    };
    const std::string anyPath = "[\\s\\S]*";
    m_http->Get(anyPath, handler);
    m_http->Post(anyPath, handler);
    m_http->Put(anyPath, handler);
    m_http->Delete(anyPath, handler);
    m_http->set_pre_routing_handler([](const httplib::Request &raw, httplib::Response &response) {
        t_logged = false;
        // The handlers' path pattern is matched by a recursive regular expression engine,
        // whose depth grows with the path: long targets stop here.
        if (raw.target.size() > kMaxTarget) {
            response.status = 414;
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    m_http->set_logger([this](const httplib::Request &raw, const httplib::Response &response) {
        log(raw, response);
    });

    const std::string host = m_config.host.toStdString();
    int port = m_config.port;
    if (port == 0)
        port = m_http->bind_to_any_port(host);
    else if (!m_http->bind_to_port(host, port))
        port = -1;
    if (port <= 0) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(m_config.host).arg(m_config.port);
        return -1;
    }
    const QString baseUrl = QStringLiteral("http://%1:%2").arg(m_config.host).arg(port);
    m_userRoutes = std::make_unique<ZUserRoutes>(m_outbox, baseUrl, m_config.kdfIterations);
    m_userRoutes->addTo(m_router);
    // After the account routes, whose ".../email/signUpEmailActiveLink" the e-mail change's
    // ".../email/{}" would take.
    m_bindingRoutes.addTo(m_router);
    // Before the catalogue: its download route "/api/v1/store/packages/{}" would otherwise
    // take ".../packages/attentions" and ".../packages/installs".
    ZStoreSearchRoutes::addTo(m_router);
    m_catalogueRoutes.setFolders(m_config.dataDir, baseUrl);
    m_catalogueRoutes.addTo(m_router);
    ZCreditRoutes::addTo(m_router);
    // Before the recharge routes, whose ".../credits/pay/{}" would take ".../pay/account".
    m_withdrawRoutes.addTo(m_router);
    m_rechargeRoutes = std::make_unique<ZRechargeRoutes>(baseUrl);
    m_rechargeRoutes->addTo(m_router);
    m_creditHistoryRoutes = std::make_unique<ZCreditHistoryRoutes>(baseUrl);
    m_creditHistoryRoutes->addTo(m_router);
    m_usageRoutes.addTo(m_router);
    m_reviewRoutes.setup(m_config.dataDir, m_config.reviewer);
    m_reviewRoutes.addTo(m_router);
    return port;
}

bool ZStoreServer::run()
{
    return m_http->listen_after_bind();
}

bool ZStoreServer::isRunning() const
{
    return m_http->is_running();
}

void ZStoreServer::stop()
{
    m_http->stop();
}

void ZStoreServer::handle(const httplib::Request &raw, httplib::Response &response)
{
    ZStoreRequest request;
    const ZStoreRequest::Parse parse = ZStoreRequest::parse(raw, &request);
    ZStoreReply reply;
    if (parse == ZStoreRequest::Parse::BadPath) {
        reply = ZStoreReply::httpError(400);
    } else {
        // HEAD is answered as GET without its body.
        const QString method =
            request.method == QLatin1String("HEAD") ? QStringLiteral("GET") : request.method;
        QStringList arguments;
        const ZStoreRouter::Handler *route = m_router.find(method, request.segments, &arguments);
        if (!route)
            reply = ZStoreReply::httpError(404);
        else if (parse == ZStoreRequest::Parse::BadFields)
            reply = ZStoreReply::api(QStringLiteral("s110000"));
        else
            reply = (*route)(request, arguments);
    }
    // The line is written before the reply goes out, so a client that has the reply finds it.
    m_requestLog.write(request, parse != ZStoreRequest::Parse::BadPath, reply.httpStatus,
                       reply.statusCode);
    t_logged = true;
    response.status = reply.httpStatus;
    for (const auto &header : qAsConst(reply.headers))
        response.set_header(header.first.toStdString(), header.second.toStdString());
    response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
}

void ZStoreServer::log(const httplib::Request &raw, const httplib::Response &response)
{
    // Only requests the HTTP layer refused before any handler ran (a body over the limit, a
    // malformed multipart body or request line) are left to log here.
    if (t_logged) {
        t_logged = false;
        return;
    }
    ZStoreRequest request;
    const bool parsed = ZStoreRequest::parse(raw, &request) != ZStoreRequest::Parse::BadPath;
    m_requestLog.write(request, parsed, response.status, QString());
}
