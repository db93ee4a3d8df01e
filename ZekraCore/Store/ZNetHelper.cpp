/*
 * Decides which store server may be contacted and builds and sends the requests to it. The
 * configured text is reduced to an origin, and a host name must be found by a look-up before
 * packageServiceHost gives that origin out. Callers that come during a look-up wait in
 * whenAddressKnown until an answer, a changed setting or a time limit releases them. A generation
 * counter ties each look-up to the setting it was started for. Sending copies the cookies of the
 * logged-in account into the manager first; the managers of the QML engine get their session
 * through a mutex instead, since they run on other threads.
 */
#include "Store/ZNetHelper.h"

#include "Store/StoreExport.h"
#include "Store/ZNetworkCookieJar.h"
#include "Store/ZUser.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZSettings.h"

#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QUuid>

#include <atomic>

namespace {
const char *const kDefaultUrl = "http://127.0.0.1:51018";

// While empty, look-ups go to the system resolver; a test can put its own function here.
ZHostLookup s_lookup;
// Read on the threads of the QML engine's managers too.
std::atomic<int> s_transferTimeout { 0 };
// The machine id of this run when the settings could not keep it.
QString s_runHardId;

void systemLookup(const QString &host, QObject *context,
                  std::function<void(const QStringList &addresses)> done)
{
    QHostInfo::lookupHost(host, context, [done](const QHostInfo &info) {
        QStringList addresses;
        for (const QHostAddress &address : info.addresses())
            addresses.append(address.toString());
        done(addresses);
    });
}
} // namespace

// Gives out the reply only when the signal came from the one now running, so a late signal of a
// replaced reply is ignored. Clearing running first lets the caller start the next request at
// once. Deletion is deferred, so the caller can still read the reply until control returns to the
// event loop.
QNetworkReply *takeFinishedReply(QPointer<QNetworkReply> &running, const QObject *sender,
                                 QObject *receiver)
{
    QNetworkReply *reply = running.data();
    if (!reply || sender != reply)
        return nullptr;
    running = nullptr;
    reply->disconnect(receiver);
    reply->deleteLater();
    return reply;
}

void logReplyErrors(QNetworkReply *reply, QObject *receiver)
{
    QObject::connect(
        reply, &QNetworkReply::errorOccurred, receiver,
        [](QNetworkReply::NetworkError error) { qDebug() << "QNetworkReply::slotError" << error; });
}

void abandonRunningReply(QPointer<QNetworkReply> &running, QObject *receiver)
{
    if (!running)
        return;
    // abort() emits finished() within the call, so the receiver has to be disconnected first or it
    // would handle the abandoned reply as a completed one. running turns null by itself once the
    // reply is deleted.
    running->disconnect(receiver);
    running->abort();
    running->deleteLater();
}

namespace zekra_test {
void setHostLookup(ZHostLookup lookup)
{
    s_lookup = std::move(lookup);
}

void setStoreTransferTimeout(int milliseconds)
{
    // 0, and any negative value, brings back the normal limit in transferTimeout().
    s_transferTimeout = qMax(0, milliseconds);
}
} // namespace zekra_test

ZNetHelper::ZNetHelper(QObject *parent)
    : QObject(parent), m_lastLookup(QDateTime::currentDateTimeUtc().addDays(-1))
{ }

ZNetHelper::~ZNetHelper() = default;

bool ZNetHelper::initialize()
{
    m_hardId = readHardId();
    m_hostName = QHostInfo::localHostName();
    refreshOrigin();
    parseServerHost();
    // A second initialize without uninitialize keeps the timer that already runs.
    if (!m_checkTimer)
        m_checkTimer = startTimer(CheckIntervalMs, Qt::CoarseTimer);
    m_initialized = true;
    return true;
}

void ZNetHelper::uninitialize()
{
    if (m_checkTimer) {
        killTimer(m_checkTimer);
        m_checkTimer = 0;
    }
    m_initialized = false;
}

QString ZNetHelper::readHardId()
{
    ZSettings settings;
    QString id = settings.value(QStringLiteral("registered")).toString();
    if (id.isEmpty()) {
        // The new id is kept in a static before it is saved, so when saving fails, later calls and
        // other instances still get the same id in this run.
        if (s_runHardId.isEmpty())
            s_runHardId = QUuid::createUuid().toString(QUuid::WithBraces);
        id = s_runHardId;
        // A settings file that cannot be written keeps the id for this run alone.
        if (!settings.setValue(QStringLiteral("registered"), id))
            qDebug() << "the machine id is kept for this run only:" << settings.reason();
    }
    m_hardId = id;
    return id;
}

// The environment variable wins over the setting, and the setting over the built-in address. Text
// of blanks alone counts as not set.
QString ZNetHelper::configuredUrl()
{
    const QString environment = qEnvironmentVariable("ZEKRA_STORE_URL").trimmed();
    if (!environment.isEmpty())
        return environment;
    const ZSettings settings;
    const QString setting = settings.value(QStringLiteral("store/url")).toString().trimmed();
    if (!setting.isEmpty())
        return setting;
    return QString::fromLatin1(kDefaultUrl);
}

bool ZNetHelper::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    // setAddress fails for a name, so a name other than localhost is not loopback even if it would
    // resolve to this computer. The whole 127 range and the IPv6 loopback address pass.
    return address.setAddress(host) && address.isLoopback();
}

QString ZNetHelper::allowedOrigin(const QString &text, QString *lookupHost)
{
    if (lookupHost)
        lookupHost->clear();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const QString host = url.host();
    // Only an origin: a path, a query, a fragment or a user name would be dropped silently.
    if (!url.isValid() || host.isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !(url.path().isEmpty() || url.path() == QLatin1String("/")))
        return QString();
    const bool loopback = isLoopbackHost(host);
    if (scheme == QLatin1String("http")) {
        // Logins and password digests never cross a network in plain text.
        if (!loopback)
            return QString();
    } else if (scheme != QLatin1String("https")) {
        return QString();
    }
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(host);
    origin.setPort(url.port());
    // A name, "localhost" too, is used once a look-up found it; an address literal at once.
    if (lookupHost && QHostAddress(host).isNull())
        *lookupHost = host;
    return origin.toString(QUrl::FullyEncoded);
}

void ZNetHelper::refreshOrigin()
{
    const QString configured = configuredUrl();
    // Called before most uses of the origin, so a changed setting takes effect without a restart;
    // an unchanged one costs only this comparison.
    if (m_configuredRead && configured == m_configured)
        return;
    m_configuredRead = true;
    m_configured = configured;
    // Makes the answer of any look-up still under way stale, so it can't set the address of the
    // new host.
    ++m_generation;
    m_origin = allowedOrigin(configured, &m_lookupHost);
    m_lastLookup = QDateTime::currentDateTimeUtc().addDays(-1);
    m_address.clear();
    // Requests waiting for the old address go on with the new one.
    if (m_lookupRunning) {
        m_lookupRunning = false;
        // The stale answer will return early and release nobody, so the waiters are released from
        // here. Queuing the call lets this method finish setting the origin and address before a
        // waiter asks for them.
        QMetaObject::invokeMethod(this, &ZNetHelper::releaseWaiters, Qt::QueuedConnection);
    }
    if (m_origin.isEmpty())
        qWarning() << "store server address refused (plain http goes only to this computer):"
                   << configured;
    else if (m_lookupHost.isEmpty())
        m_address = QUrl(m_origin).host();
}

void ZNetHelper::parseServerHost()
{
    refreshOrigin();
    if (m_lookupHost.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The absolute difference keeps a clock that was set back from blocking look-ups until it
    // catches up.
    if (qAbs(m_lastLookup.secsTo(now)) <= LookupThrottleSeconds)
        return;
    qDebug() << "parseServerHost" << m_lookupHost;
    // Noted at the start, so a look-up that fails is throttled like one that succeeds.
    m_lastLookup = now;
    startLookup(false);
}

// With check false, an answer sets the address and requests wait for it. With check true, the
// look-up only tests a name in the background: an empty answer clears the address, and a later
// packageServiceHost then starts a real look-up.
void ZNetHelper::startLookup(bool check)
{
    const int generation = m_generation;
    // Set before the look-up starts, so an answer delivered within the call can still clear it.
    if (!check)
        m_lookupRunning = true;
    auto done = [this, generation, check](const QStringList &addresses) {
        // An answer for an address configured before is of no use.
        if (generation != m_generation)
            return;
        if (check) {
            if (addresses.isEmpty())
                m_address.clear();
            return;
        }
        if (!addresses.isEmpty())
            m_address = addresses.first();
        m_lookupRunning = false;
        releaseWaiters();
    };
    if (s_lookup)
        s_lookup(m_lookupHost, this, done);
    else
        systemLookup(m_lookupHost, this, done);
}

void ZNetHelper::whenAddressKnown(QObject *context, std::function<void()> done)
{
    // Runs done within this call when no look-up is under way. That doesn't promise an address:
    // the look-up may have failed, so done has to ask packageServiceHost again and cope with empty
    // text.
    if (!m_lookupRunning) {
        done();
        return;
    }
    m_waiters.append({ QPointer<QObject>(context), std::move(done) });
    if (!m_waitLimit) {
        m_waitLimit = new QTimer(this);
        m_waitLimit->setSingleShot(true);
        // A look-up that never answers holds no request longer than its transfer would take.
        connect(m_waitLimit, &QTimer::timeout, this, [this] {
            qDebug() << "server look-up did not answer in time";
            releaseWaiters();
        });
    }
    // The limit counts from the first waiter of a round; later ones join it without extending it.
    if (!m_waitLimit->isActive())
        m_waitLimit->start(transferTimeout());
}

void ZNetHelper::releaseWaiters()
{
    if (m_waitLimit)
        m_waitLimit->stop();
    // A waiter may ask to wait again; it joins the next round.
    const auto waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const auto &waiter : waiters) {
        // Tested just before each call, since an earlier callback may have deleted this context.
        if (waiter.first)
            waiter.second();
    }
}

QString ZNetHelper::packageServiceHost()
{
    refreshOrigin();
    if (m_origin.isEmpty())
        return QString();
    if (m_address.isEmpty())
        parseServerHost();
    // The resolved address only shows that the name was found; requests still go to the origin
    // with its name. The first call for a name can start the look-up and return empty text before
    // the answer is in.
    return m_address.isEmpty() ? QString() : m_origin;
}

void ZNetHelper::timerEvent(QTimerEvent *event)
{
    // Timers with another id belong to the base class.
    if (event->timerId() != m_checkTimer || m_checkTimer == 0) {
        QObject::timerEvent(event);
        return;
    }
    checkServer();
}

void ZNetHelper::checkServer()
{
    refreshOrigin();
    if (!m_lookupHost.isEmpty())
        startLookup(true);
}

QString ZNetHelper::encoded(const QString &value)
{
    // Percent encoding works on the UTF-8 bytes and leaves plain ASCII, so Latin-1 loses nothing.
    // A space becomes %20, not a plus sign.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString ZNetHelper::formText(const QList<QPair<QString, QString>> &fields)
{
    QStringList parts;
    // Names and values are encoded before joining, so a separator inside a value can't split a
    // field: name "a" with value "x&y" gives "a=x%26y".
    for (const auto &field : fields)
        parts.append(encoded(field.first) + QLatin1Char('=') + encoded(field.second));
    return parts.join(QLatin1Char('&'));
}

QString ZNetHelper::userAgent()
{
    // Before the engine exists the desktop text is used.
    return g_engine && g_engine->isMobile() ? QStringLiteral("Kestrow Mobile 1.0")
                                            : QStringLiteral("Kestrow 1.0");
}

int ZNetHelper::transferTimeout()
{
    const int timeout = s_transferTimeout.load();
    return timeout > 0 ? timeout : TransferTimeoutMs;
}

namespace {
// The login session as the QML engine's managers send it to the store's own origin, so the
// pictures of a package only its author and the reviewer may see load on their pages. Written
// on the GUI thread, read on the picture loader's.
QMutex s_pictureSessionMutex;
QString s_pictureOrigin;
QByteArray s_pictureCookie;
} // namespace

void ZNetHelper::setPictureSession(const QString &origin, const QByteArray &cookie)
{
    // Origin and cookie change under one lock, so a loader thread never pairs a new cookie with an
    // old origin.
    QMutexLocker locker(&s_pictureSessionMutex);
    s_pictureOrigin = origin;
    s_pictureCookie = cookie;
}

namespace {
// The QML engine's manager: every request goes unpipelined and with a transfer timeout.
class QmlNetworkManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &original,
                                 QIODevice *outgoingData) override
    {
        QNetworkRequest request(original);
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, false);
        // A request that brings its own timeout keeps it.
        if (request.transferTimeout() <= 0)
            request.setTransferTimeout(ZNetHelper::transferTimeout());
        {
            QMutexLocker locker(&s_pictureSessionMutex);
            const QString origin =
                request.url()
                    .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment |
                              QUrl::RemoveUserInfo | QUrl::StripTrailingSlash)
                    .toString();
            // The cookie is added only when scheme, host and port match the store's origin as
            // text, so pictures from other servers are fetched without the session. An empty
            // cookie or origin switches this off.
            if (!s_pictureCookie.isEmpty() && !s_pictureOrigin.isEmpty() &&
                origin == s_pictureOrigin)
                request.setRawHeader("Cookie", s_pictureCookie);
        }
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    }
};
} // namespace

QNetworkAccessManager *ZQmlNetworkFactory::create(QObject *parent)
{
    return new QmlNetworkManager(parent);
}

QNetworkAccessManager *ZNetHelper::createManager(QObject *parent)
{
    auto *manager = new QNetworkAccessManager(parent);
    manager->setCookieJar(new ZNetworkCookieJar(manager));
    return manager;
}

// Called before each send, so a login or logout made since the last request counts for the next
// one. When the manager already shares the account's own jar, a login needs no copy.
void ZNetHelper::copyLoginCookies(QNetworkAccessManager *manager)
{
    auto *jar = qobject_cast<ZNetworkCookieJar *>(manager->cookieJar());
    if (!jar) {
        jar = new ZNetworkCookieJar(manager);
        manager->setCookieJar(jar);
    }
    ZUser *account = userPtr();
    if (account && account->logined() && account->cookieJar() != jar)
        jar->setCookies(account->cookieJar()->cookies());
    else if (!account || !account->logined())
        jar->setCookies({});
}

QNetworkRequest ZNetHelper::buildRequest(const QString &host, const QString &path)
{
    // The two texts are joined as they stand. An origin from allowedOrigin has no trailing slash,
    // so path has to begin with one.
    QNetworkRequest request(QUrl(host + path, QUrl::TolerantMode));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    // A redirection is not followed but ends as the reply itself, so the caller sees it and the
    // request goes to no other host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    // Qt counts silence, not the whole transfer: a long download that keeps arriving goes on.
    request.setTransferTimeout(transferTimeout());
    return request;
}

QNetworkReply *ZNetHelper::send(QNetworkAccessManager *manager, const QString &host,
                                const QString &path, int rt, const QString &content)
{
    copyLoginCookies(manager);
    return sendRequest(manager, buildRequest(host, path), rt, content.toUtf8(),
                       QStringLiteral("application/x-www-form-urlencoded"));
}

QNetworkReply *ZNetHelper::sendRequest(QNetworkAccessManager *manager, QNetworkRequest request,
                                       int rt, const QByteArray &body, const QString &contentType)
{
    // An empty body sets neither header, so a plain GET carries no content type.
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    }
    switch (rt) {
    case RT_PUT:
        return manager->put(request, body);
    case RT_POST:
        return manager->post(request, body);
    case RT_DELETE:
        return manager->deleteResource(request);
    // Any rt not named above is sent as GET.
    default:
        return manager->get(request);
    }
}

QString ZNetHelper::loggedPath(const QString &path)
{
    // Cuts the query off so that its values stay out of the text: "/user/info?id=7" becomes
    // "/user/info".
    const int query = path.indexOf(QLatin1Char('?'));
    return query < 0 ? path : path.left(query);
}
