#include "ZStoreServer.h"

#include "ZCreditRoutes.h"
#include "ZStoreAccounts.h"
#include "ZStoreAdmin.h"
#include "ZStoreDatabase.h"
#include "ZStoreFiles.h"
#include "ZStoreRequest.h"
#include "ZStoreSearchRoutes.h"
#include "ZStoreSecrets.h"
#include "ZStoreStatus.h"
#include "ZStoreThrottle.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <httplib.h>
#include <sys/stat.h>

namespace {
// The routes that take a multipart body: their largest body (0: the limits' body cap),
// whether only a client with a login session may send one, and whether its handling is
// heavy (unpacking and decoding an upload), so such requests are handled one at a time.
struct MultipartRoute
{
    const char *method;
    const char *path;
    size_t cap;
    bool needsSession;
    bool heavy;
};
const MultipartRoute kMultipartRoutes[] = {
    { "POST", "/api/v1/store/reviews", 0, true, true },
    { "POST", "/user-operation", ZStoreServer::kMaxOtherBody, false, false },
};

// Set by the handler of a request once it has written the request's log line; the HTTP
// layer's logger, which runs on the same thread after the reply went out, then writes none.
thread_local bool t_logged = false;
// Set by the handler of a request whose reply is a kept catalogue list (or was just kept): the
// stamp it is kept under, for the reply's bytes to be kept beside it.
thread_local QByteArray t_keptStamp;

// The answer while the database cannot be reached: the server-error reply the client knows,
// with a status line that tells a proxy in front to try another process and a client when to
// ask again.
ZStoreReply databaseAway()
{
    ZStoreReply reply = ZStoreReply::api(ZStoreStatus::kDbError);
    reply.httpStatus = 503;
    reply.headers.append({ QByteArrayLiteral("Retry-After"), QByteArrayLiteral("2") });
    return reply;
}

// Every X-Forwarded-For header of the request, in order, as one list.
QByteArray forwardedFor(const httplib::Request &raw)
{
    QByteArray list;
    const size_t count = raw.get_header_value_count("X-Forwarded-For");
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += ',';
        list += QByteArray::fromStdString(raw.get_header_value("X-Forwarded-For", i));
    }
    return list;
}
} // namespace

ZStoreServer::ZStoreServer(const ZStoreConfig &config)
    : m_config(config), m_http(std::make_unique<ZStoreHttpServer>(config.limits)),
      m_outbox(config.mailDir, config.relay, config.feedbackTo),
      m_catalogueCache(QDir(config.dataDir).filePath(QStringLiteral("store.sqlite")),
                       config.sharedChangeMs),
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
    ZStoreDatabase::Postgres postgres;
    if (!m_config.databaseUrl.isEmpty() &&
        !ZStoreDatabase::readUrl(m_config.databaseUrl, &postgres, error))
        return -1;
    const bool opened = m_config.databaseUrl.isEmpty()
        ? ZStoreDatabase::open(QDir(m_config.dataDir).filePath(QStringLiteral("store.sqlite")),
                               error)
        : ZStoreDatabase::open(postgres, error);
    if (!ZStoreSecrets::load(m_config.dataDir, error) || !opened || !m_outbox.prepare(error) ||
        !m_requestLog.open(error))
        return -1;
    // The accounts of an SQLite store left in the data folder would be silently out of reach.
    if (!m_config.databaseUrl.isEmpty() && !ZStoreAdmin::sqliteStoreMoved(m_config.dataDir, error))
        return -1;
    // Every connection is open before the port is: a process without them is not ready.
    if (!ZStoreDatabase::openPool(m_config.dbConnections, error))
        return -1;
    // Review rights go to an account by its id, kept once recorded; the names' looks of
    // accounts stored before they were kept are filled in.
    {
        ZStoreDatabase::Lease lease;
        if (!lease.ready() || !ZStoreDatabase::transaction([this](QSqlDatabase &tx) {
                return ZStoreAccounts::fillNameLooks(tx) &&
                    ZStoreAccounts::recordReviewer(tx, m_config.reviewer);
            })) {
            *error = QStringLiteral("cannot record the reviewer %1").arg(m_config.reviewer);
            return -1;
        }
    }

    // Every method goes through one handler, which applies the wire rules itself; the
    // pattern also matches paths with line breaks. Bodies are read by the handler, through
    // their cap whatever their framing.
    const auto handler = [this](const httplib::Request &raw, httplib::Response &response) {
        handle(raw, response);
    };
    const auto bodyHandler = [this](const httplib::Request &raw, httplib::Response &response,
                                    const httplib::ContentReader &reader) {
        handleWithBody(raw, response, reader);
    };
    const std::string anyPath = "[\\s\\S]*";
    m_http->Get(anyPath, handler);
    m_http->Post(anyPath, bodyHandler);
    m_http->Put(anyPath, bodyHandler);
    m_http->Delete(anyPath, bodyHandler);
    // A DELETE without a body goes to the handler without a reader.
    m_http->Delete(anyPath, handler);
    m_http->set_pre_routing_handler(
        [this](const httplib::Request &raw, httplib::Response &response) {
            t_logged = false;
            t_keptStamp.clear();
            // The handlers' path pattern is matched by a recursive regular expression engine,
            // whose depth grows with the path: long targets stop here.
            if (raw.target.size() > kMaxTarget) {
                response.status = 414;
                return httplib::Server::HandlerResponse::Handled;
            }
            // A declared length over the cap is refused before any of the body is read.
            const std::string declared = raw.get_header_value("Content-Length");
            if (!declared.empty()) {
                const size_t cap = bodyCap(raw);
                errno = 0;
                char *end = nullptr;
                const unsigned long long length = std::strtoull(declared.c_str(), &end, 10);
                if (errno != 0 || *end != '\0' || length > cap) {
                    response.status = 413;
                    return httplib::Server::HandlerResponse::Handled;
                }
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
    m_http->set_logger([this](const httplib::Request &raw, const httplib::Response &response) {
        log(raw, response);
    });
    m_http->setPlanner([this](const httplib::Request &head) { return planBody(head); });
    // The shares per address go by the address the limits per address use.
    m_http->clientOf = [this](const httplib::Request &head) {
        return clientAddress(QString::fromStdString(head.remote_addr), forwardedFor(head),
                             m_config.trustedProxy)
            .toStdString();
    };
    m_http->isProxy = [this](const std::string &peer) {
        return !m_config.trustedProxy.isEmpty() &&
            QHostAddress(QString::fromStdString(peer)).isEqual(QHostAddress(m_config.trustedProxy));
    };
    m_http->setRefusalLogger([this](const httplib::Request &head, int status) {
        httplib::Response response;
        response.status = status;
        t_logged = false;
        log(head, response);
    });
    m_http->setSpoolFolder(QFile::encodeName(m_config.dataDir).toStdString());

    const int port = m_http->bindPort(m_config.host.toStdString(), m_config.port);
    if (port <= 0) {
        *error = QStringLiteral("cannot listen on %1:%2").arg(m_config.host).arg(m_config.port);
        return -1;
    }
    const QString baseUrl = m_config.publicUrl.isEmpty()
        ? QStringLiteral("http://%1:%2").arg(m_config.host).arg(port)
        : m_config.publicUrl;
    m_userRoutes = std::make_unique<ZUserRoutes>(m_outbox, baseUrl, m_config);
    m_userRoutes->addTo(m_router);
    ZUserRoutes::addHashingRoutes(m_hashLane);
    // Workers borrow the pool's connections for each request.
    m_hashLane.start(nullptr);
    // Kept catalogue lists go out from the connection thread as they were written the first
    // time, without a worker, while the database is unchanged; their log line is written there.
    m_http->keptReply = [this](const httplib::Request &head, const std::string &variant) {
        QString statusCode;
        std::shared_ptr<const std::string> bytes =
            m_catalogueCache.wire(head.target, variant, &statusCode);
        if (bytes && m_requestLog.enabled()) {
            ZStoreRequest request;
            const ZStoreRequest::Parse parse = ZStoreRequest::parse(head, &request);
            request.remoteAddress =
                clientAddress(request.remoteAddress, forwardedFor(head), m_config.trustedProxy);
            m_requestLog.write(request, parse != ZStoreRequest::Parse::BadPath, 200, statusCode);
        }
        return bytes;
    };
    m_http->keepReply = [this](const std::string &target, const std::string &variant,
                               const std::string &bytes) {
        if (!t_keptStamp.isEmpty())
            m_catalogueCache.keepWire(target, variant, t_keptStamp, bytes);
    };
    m_http->divert = [this](const std::string &head, const std::string &client,
                            std::function<void()> serve) {
        return m_hashLane.divert(head, client, std::move(serve));
    };
    // After the account routes, whose ".../email/signUpEmailActiveLink" the e-mail change's
    // ".../email/{}" would take.
    m_bindingRoutes.addTo(m_router);
    // Before the catalogue: its download route "/api/v1/store/packages/{}" would otherwise
    // take ".../packages/attentions" and ".../packages/installs".
    ZStoreSearchRoutes::addTo(m_router);
    m_catalogueRoutes.setFolders(m_config.dataDir, baseUrl);
    m_catalogueRoutes.setAccelRedirect(m_config.accelRedirect);
    m_catalogueRoutes.setChangeStamp([this] { return m_catalogueCache.stamp(); });
    m_catalogueRoutes.addTo(m_router);
    ZCreditRoutes::addTo(m_router);
    // Before the recharge routes, whose ".../credits/pay/{}" would take ".../pay/account".
    m_withdrawRoutes.addTo(m_router);
    m_rechargeRoutes = std::make_unique<ZRechargeRoutes>(baseUrl);
    m_rechargeRoutes->addTo(m_router);
    m_creditHistoryRoutes = std::make_unique<ZCreditHistoryRoutes>(baseUrl);
    m_creditHistoryRoutes->addTo(m_router);
    m_usageRoutes.addTo(m_router);
    m_reviewRoutes.setOutbox(&m_outbox);
    m_reviewRoutes.setup(m_config.dataDir, m_config.reviewer, m_config.pictureDecodeSeconds);
    m_reviewRoutes.addTo(m_router);
    // Mail stored by an earlier run, or by other processes, goes out from now on.
    m_outbox.startSending();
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
    m_outbox.stop();
}

void ZStoreServer::handle(const httplib::Request &raw, httplib::Response &response)
{
    ZStoreRequest request;
    const ZStoreRequest::Parse parse = ZStoreRequest::parse(raw, &request);
    request.remoteAddress =
        clientAddress(request.remoteAddress, forwardedFor(raw), m_config.trustedProxy);
    respond(raw, request, parse, response);
}

void ZStoreServer::respond(const httplib::Request &raw, const ZStoreRequest &request,
                           ZStoreRequest::Parse parse, httplib::Response &response)
{
    ZStoreReply reply;
    if (parse == ZStoreRequest::Parse::BadPath) {
        reply = ZStoreReply::httpError(400);
    } else {
        // HEAD is answered as GET without its body.
        const QString method =
            request.method == QLatin1String("HEAD") ? QStringLiteral("GET") : request.method;
        QStringList arguments;
        const ZStoreRouter::Handler *route = m_router.find(method, request.segments, &arguments);
        if (method == QLatin1String("GET") && request.segments == QStringList { kHealthPath })
            reply = health();
        else if (!route)
            reply = ZStoreReply::httpError(404);
        else if (parse == ZStoreRequest::Parse::BadFields)
            reply = ZStoreReply::api(QStringLiteral("s110000"));
        else
            reply = answer(raw, request, *route, arguments);
    }
    // The line is written before the reply goes out, so a client that has the reply finds it.
    m_requestLog.write(request, parse != ZStoreRequest::Parse::BadPath, reply.httpStatus,
                       reply.statusCode);
    t_logged = true;
    response.status = reply.httpStatus;
    for (const auto &header : qAsConst(reply.headers))
        response.set_header(header.first.toStdString(), header.second.toStdString());
    if (!reply.file) {
        response.set_content(reply.body.toStdString(), reply.contentType.toStdString());
        return;
    }
    // A file goes out from the disk as the peer takes it, without a worker; a peer that
    // stops reading, or reads too slowly for the file's size, is dropped.
    ZStoreHttpServer::fileReply(raw, response, reply.file, reply.contentType.toStdString());
}

ZStoreReply ZStoreServer::answer(const httplib::Request &raw, const ZStoreRequest &request,
                                 const ZStoreRouter::Handler &route, const QStringList &arguments)
{
    // A kept catalogue list needs no connection (the change stamp borrows one when it asks).
    ZStoreReply reply;
    QByteArray stamp;
    if (m_catalogueCache.find(request, raw.target, &reply, &stamp)) {
        t_keptStamp = stamp;
        return reply;
    }
    ZStoreDatabase::Lease lease;
    if (!lease.ready())
        return databaseAway();
    // A connection the database ended while the request ran (a restart of the database) is
    // opened again and the request runs once more: its failed queries may have read as "not
    // found". A request that cannot have the database is told so (503: nothing was done, a
    // proxy may try another process), never answered from what it could not read. One that
    // committed its change before the connection went is neither run again nor called
    // undone: its own answer goes out.
    const quint64 commits = ZStoreDatabase::threadCommits();
    for (int attempt = 0;; ++attempt) {
        reply = route(request, arguments);
        if (!ZStoreDatabase::lost()) {
            if (m_catalogueCache.keep(request, raw.target, stamp, reply))
                t_keptStamp = stamp;
            return reply;
        }
        if (ZStoreDatabase::threadCommits() != commits)
            return reply;
        if (attempt > 0 || !ZStoreDatabase::reopen())
            return databaseAway();
    }
}

ZStoreReply ZStoreServer::health() const
{
    // Ready while the database answers, for a proxy or a service manager that asks.
    ZStoreDatabase::Lease lease;
    if (!lease.ready() || !ZStoreDatabase::answers())
        return databaseAway();
    return ZStoreReply::api(ZStoreStatus::kSuccess);
}

size_t ZStoreServer::bodyCap(const httplib::Request &raw) const
{
    if (raw.is_multipart_form_data())
        return m_config.limits.maxBodyBytes;
    const std::string type = raw.get_header_value("Content-Type");
    return type.rfind("application/x-www-form-urlencoded", 0) == 0 ? kMaxFormBody : kMaxOtherBody;
}

void ZStoreServer::handleWithBody(const httplib::Request &raw, httplib::Response &response,
                                  const httplib::ContentReader &reader)
{
    httplib::Request full = raw;
    const bool multipart = raw.is_multipart_form_data();
    const size_t cap = bodyCap(raw);
    size_t received = 0;
    bool tooLarge = false;
    const auto within = [&](size_t length) {
        received += length;
        tooLarge = received > cap;
        return !tooLarge;
    };
    bool read = false;
    // A multipart body's parts are collected as the routes take them, so a large part is held
    // once; each part may take the whole body, which is reserved once its length is known
    // (memory that is reserved and not written is not used).
    QList<ZStoreMultipartField> parts;
    bool badPart = false;
    const size_t declared =
        size_t(std::strtoull(raw.get_header_value("Content-Length").c_str(), nullptr, 10));
    if (multipart) {
        read = reader(
            [&](const httplib::MultipartFormData &part) {
                // Parts beyond the field limit are refused below; one more than that is
                // enough to tell.
                if (parts.size() > ZStoreRequest::kMaxFields)
                    return within(0);
                ZStoreMultipartField field;
                // Multipart names arrive unescaped.
                badPart = badPart ||
                    !ZStoreRequest::utf8(QByteArray::fromStdString(part.name), &field.name) ||
                    !ZStoreRequest::utf8(QByteArray::fromStdString(part.filename), &field.fileName);
                field.contentType = QString::fromStdString(part.content_type);
                parts.append(field);
                return within(part.name.size() + part.filename.size());
            },
            [&](const char *data, size_t length) {
                if (!within(length))
                    return false;
                if (parts.isEmpty() || parts.size() > ZStoreRequest::kMaxFields)
                    return true;
                QByteArray &content = parts.last().content;
                if (content.isEmpty() && declared > length)
                    content.reserve(int(std::min<size_t>(declared, cap)));
                content.append(data, int(length));
                return true;
            });
    } else {
        read = reader([&](const char *data, size_t length) {
            if (!within(length))
                return false;
            full.body.append(data, length);
            return true;
        });
    }
    if (tooLarge) {
        response.status = 413;
        return;
    }
    // The body is whole in memory or in its file: a read fails only for a malformed body.
    if (!read) {
        response.status = 400;
        return;
    }
    ZStoreRequest request;
    ZStoreRequest::Parse parse = ZStoreRequest::parse(full, &request);
    if (parse == ZStoreRequest::Parse::Ok && (badPart || parts.size() > ZStoreRequest::kMaxFields))
        parse = ZStoreRequest::Parse::BadFields;
    for (ZStoreMultipartField &part : parts) {
        part.content.squeeze();
        request.receivedLength += part.content.size();
    }
    request.multipart = std::move(parts);
    request.remoteAddress =
        clientAddress(request.remoteAddress, forwardedFor(full), m_config.trustedProxy);
    respond(full, request, parse, response);
}

ZStoreHttpServer::BodyPlan ZStoreServer::planBody(const httplib::Request &head) const
{
    using Plan = ZStoreHttpServer::BodyPlan;
    Plan plan;
    // Anything the handler refuses without a body (a long target, a path that cannot be
    // routed, a method or route without a handler) goes to it without one.
    if (head.target.size() > kMaxTarget)
        return plan;
    ZStoreRequest request;
    if (ZStoreRequest::parse(head, &request) == ZStoreRequest::Parse::BadPath)
        return plan;
    const QString method =
        request.method == QLatin1String("HEAD") ? QStringLiteral("GET") : request.method;
    QStringList arguments;
    // A GET (or HEAD) takes no body, whatever the head announces.
    if (method == QLatin1String("GET") || !m_router.find(method, request.segments, &arguments))
        return plan;
    const std::string declared = head.get_header_value("Content-Length");
    const bool hasBody = head.has_header("Transfer-Encoding") ||
        (!declared.empty() && declared.find_first_not_of('0') != std::string::npos);
    plan.kind = Plan::Kind::Read;
    plan.cap = bodyCap(head);
    if (!head.is_multipart_form_data())
        return plan;
    // Multipart bodies go only to the routes that take them, with their own caps; an upload
    // is read only from a client with a session, and uploads are handled one at a time.
    const MultipartRoute *route = nullptr;
    for (const MultipartRoute &candidate : kMultipartRoutes) {
        if (method == QLatin1String(candidate.method) &&
            request.segments ==
                QString::fromLatin1(candidate.path).split(QLatin1Char('/'), Qt::SkipEmptyParts))
            route = &candidate;
    }
    if (!route) {
        if (hasBody) {
            plan.kind = Plan::Kind::Refuse;
            plan.status = 413;
        }
        return plan;
    }
    if (route->needsSession) {
        // The connection thread waits for a connection only briefly; without the database
        // the session cannot be judged, and the request is refused as unavailable.
        ZStoreDatabase::Lease lease(1000);
        qint64 account = -1;
        if (lease.ready()) {
            QSqlDatabase db = ZStoreDatabase::connection();
            account = ZStoreAccounts::requestAccount(db, request);
            if (account < 0 && ZStoreDatabase::lost() && ZStoreDatabase::reopen())
                account = ZStoreAccounts::requestAccount(db, request);
        }
        if (!lease.ready() || ZStoreDatabase::lost()) {
            plan.kind = Plan::Kind::Refuse;
            plan.status = 503;
            return plan;
        }
        if (account < 0) {
            plan.kind = Plan::Kind::Skip;
            return plan;
        }
    }
    plan.cap = std::min(plan.cap, route->cap == 0 ? m_config.limits.maxBodyBytes : route->cap);
    plan.heavy = route->heavy;
    return plan;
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
