/*
 * Turns each list or decision on an uploaded package into one HTTP request to the package service
 * and reports its outcome through answered(). The public calls build a path and pass it to
 * request(), which sends it or puts it in m_waiting while m_reply runs. slotFinished() collects
 * the body, lets parseResponse() take over a package list, emits answered() and then calls
 * sendNext(), so the queue moves on only when a reply ends. m_operation, m_md5, m_buffer and
 * m_cancelled describe the running request alone and are set anew by send().
 */
#include "Store/ZPackagesReviewer.h"

#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
const QString kReviewsPath = QStringLiteral("/api/v1/store/reviews");
const QString kReviewPackages = QStringLiteral("s000014");
const QString kNoReply = QStringLiteral("{\"statusCode\":\"s100001\"}");
} // namespace

ZPackagesReviewer::ZPackagesReviewer(QObject *parent) : QObject(parent) { }

ZPackagesReviewer::~ZPackagesReviewer()
{
    qDebug() << "ZPackagesReviewer::~ZPackagesReviewer()";
    // Emptied before the running reply is given up, so that nothing is left to send should the end
    // of that reply lead to sendNext().
    m_waiting.clear();
    abandonRunningReply(m_reply, this);
    // The packages are children and go with the reviewer.
    m_packages.clear();
}

bool ZPackagesReviewer::initialize()
{
    requestPackages(QStringLiteral("reviewing"));
    return true;
}

QList<QObject *> ZPackagesReviewer::packagesObj() const
{
    QList<QObject *> objects;
    objects.reserve(m_packages.size());
    for (ZPackage *package : m_packages)
        objects.append(package);
    return objects;
}

bool ZPackagesReviewer::requesting() const
{
    return !m_reply.isNull();
}

// The type serves twice: it selects the query and travels along as the operation that answered()
// reports, so "reviewed" asks for status=1 and is answered as "reviewed".
void ZPackagesReviewer::requestPackages(const QString &type)
{
    qDebug() << "requestPackages type" << type;
    QString path;
    if (type == QLatin1String("reviewing"))
        path = kReviewsPath + QStringLiteral("/reviewings?status=0");
    else if (type == QLatin1String("reviewed"))
        path = kReviewsPath + QStringLiteral("/reviewings?status=1");
    else if (type == QLatin1String("unreviewed"))
        path = kReviewsPath + QStringLiteral("/reviewings?status=-1");
    else if (type == QLatin1String("mine"))
        path = kReviewsPath + QStringLiteral("/mine");
    request(netHelper().packageServiceHost(), path, RT_GET, QString(), type, QString());
}

void ZPackagesReviewer::passReview(const QString &packageMd5)
{
    // arg() binds to the literal before the parts are joined, so the path becomes
    // /api/v1/store/reviews/, the encoded MD5 and ?status=1.
    request(netHelper().packageServiceHost(),
            kReviewsPath + QStringLiteral("/%1?status=1").arg(ZNetHelper::encoded(packageMd5)),
            RT_PUT, QString(), QStringLiteral("pass"), packageMd5);
}

void ZPackagesReviewer::nopassReview(const QString &packageMd5, const QString &reason)
{
    QString path =
        kReviewsPath + QStringLiteral("/%1?status=-1").arg(ZNetHelper::encoded(packageMd5));
    // A reason of blanks counts as none and leaves the parameter out; otherwise the trimmed text
    // is encoded, so that a character such as & in it cannot start another parameter.
    if (!reason.trimmed().isEmpty())
        path += QStringLiteral("&reason=") + ZNetHelper::encoded(reason.trimmed());
    request(netHelper().packageServiceHost(), path, RT_PUT, QString(), QStringLiteral("nopass"),
            packageMd5);
}

void ZPackagesReviewer::onlineReview(const QString &packageMd5)
{
    request(netHelper().packageServiceHost(),
            kReviewsPath + QStringLiteral("/%1?action=online").arg(ZNetHelper::encoded(packageMd5)),
            RT_DELETE, QString(), QStringLiteral("online"), packageMd5);
}

void ZPackagesReviewer::offlineReview(const QString &packageMd5)
{
    request(netHelper().packageServiceHost(),
            kReviewsPath +
                QStringLiteral("/%1?action=offline").arg(ZNetHelper::encoded(packageMd5)),
            RT_DELETE, QString(), QStringLiteral("offline"), packageMd5);
}

void ZPackagesReviewer::deleteReview(const QString &packageMd5)
{
    request(netHelper().packageServiceHost(),
            kReviewsPath + QStringLiteral("/%1?action=delete").arg(ZNetHelper::encoded(packageMd5)),
            RT_DELETE, QString(), QStringLiteral("delete"), packageMd5);
}

void ZPackagesReviewer::downloadReview(const QString &packageMd5)
{
    Q_UNUSED(packageMd5)
    qDebug() << "no implement";
}

void ZPackagesReviewer::request(const QString &host, const QString &path, int rt,
                                const QString &content)
{
    // Requests made through this overload are answered with an empty operation and MD5, so a
    // handler cannot tell two of them apart by these.
    request(host, path, rt, content, QString(), QString());
}

void ZPackagesReviewer::request(const QString &host, const QString &path, int rt,
                                const QString &content, const QString &operation,
                                const QString &packageMd5)
{
    // The address is checked when the request is made, not when it is sent: a request without a
    // host never enters the queue, even while a reply runs.
    if (host.isEmpty()) {
        qDebug() << "server can't connect";
        // Said from the event loop, as a reply would be.
        QMetaObject::invokeMethod(
            this, [this, operation, packageMd5] { emit answered(operation, packageMd5, kNoReply); },
            Qt::QueuedConnection);
        return;
    }
    Request next { host, path, rt, content, operation, packageMd5 };
    if (m_reply) {
        qDebug() << "One request is running";
        // Equality covers host, path, method and content, not the operation. Only the waiting
        // requests are compared: passing the same MD5 three times in a row sends the first, queues
        // the second and drops the third.
        if (!m_waiting.contains(next))
            m_waiting.append(next);
        setBusy();
        return;
    }
    send(next);
}

void ZPackagesReviewer::setBusy()
{
    // busy() is computed and m_busy holds the value last announced. Comparing them gives one
    // signal for a whole run of queued requests: between two replies the value is true again
    // before this is called.
    if (busy() == m_busy)
        return;
    m_busy = busy();
    emit busyChanged();
}

void ZPackagesReviewer::cancelRequest()
{
    if (!m_reply)
        return;
    // Set before abort(), which emits finished() during the call: slotFinished() must already see
    // the flag to keep quiet about this request.
    m_cancelled = true;
    m_reply->abort();
}

void ZPackagesReviewer::send(const Request &request)
{
    qDebug() << "request" << request.host << ZNetHelper::loggedPath(request.path);
    m_buffer.clear();
    m_cancelled = false;
    m_operation = request.operation;
    m_md5 = request.md5;
    if (!m_manager)
        m_manager = ZNetHelper::createManager(this);
    QNetworkReply *reply =
        ZNetHelper::send(m_manager, request.host, request.path, request.rt, request.content);
    // Stored before the slots are connected, because both of them compare the sender with m_reply.
    m_reply = reply;
    followReply(reply, this, &ZPackagesReviewer::slotReadyRead, &ZPackagesReviewer::slotFinished);
    setBusy();
}

void ZPackagesReviewer::sendNext()
{
    // A handler of answered() may already have started a request of its own; the waiting ones then
    // stay until that reply ends.
    if (m_reply || m_waiting.isEmpty()) {
        setBusy();
        return;
    }
    send(m_waiting.takeFirst());
}

void ZPackagesReviewer::slotReadyRead()
{
    if (m_reply && sender() == m_reply)
        m_buffer.append(m_reply->readAll());
}

void ZPackagesReviewer::slotFinished()
{
    QNetworkReply *reply = takeFinishedReply(m_reply, sender(), this);
    if (!reply)
        return;
    QByteArray buffer = m_buffer;
    m_buffer.clear();
    // Copied before answered() is emitted: a handler that makes a new request reaches send(),
    // which overwrites both members.
    const QString operation = m_operation;
    const QString md5 = m_md5;
    QPointer<ZPackagesReviewer> alive(this);
    if (m_cancelled) {
        m_cancelled = false;
    } else {
        // Takes the bytes that arrived after the last readyRead(), without which the JSON could be
        // cut short.
        buffer.append(reply->readAll());
        const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        // The failure text stands unless the reply has no error, is no redirection and parses as a
        // JSON object. A refusal by the store is such an object, so its own text reaches the page.
        QString answer = kNoReply;
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << "Request failed:" << reply->error()
                     << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        } else if (redirect.isValid()) {
            qDebug() << "redirection url" << redirect.toUrl().toString(QUrl::RemoveQuery);
        } else if (parseResponse(buffer)) {
            answer = QString::fromUtf8(buffer);
        }
        emit answered(operation, md5, answer);
    }
    // A page may have deleted the reviewer on its answer.
    if (alive)
        sendNext();
}

bool ZPackagesReviewer::parseResponse(const QByteArray &buffer)
{
    if (buffer.isEmpty())
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(buffer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject reply = document.object();
    m_lastStatusCode = ZJsonHelper::statusCodeOf(reply);
    qDebug() << "packagesReviewer res" << m_lastStatusCode;
    const QJsonValue message = reply.value(QLatin1String("message"));
    // Only an explicit null ends here. A missing message is undefined, not null, and goes on to
    // parsePackages(), which rejects it and still emits packagesChanged().
    if (message.isNull())
        return true;
    if (m_lastStatusCode == kReviewPackages)
        parsePackages(message);
    return true;
}

bool ZPackagesReviewer::parsePackages(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue count = object.value(QLatin1String("count"));
    if (!value.isObject() || !count.isDouble() || !object.contains(QLatin1String("packages"))) {
        emit packagesChanged();
        return false;
    }
    // The count as a whole number; a negative one announces no page.
    const double whole = std::floor(count.toDouble());
    // Rounds up to whole pages of 50: a count of 101 gives 2.02 and so 3 pages, 50 gives 1 and 0
    // gives 0. The cap keeps the conversion to int defined for a huge count.
    m_pageCount = whole > 0 ? int(std::min(std::ceil(whole / PageSize), double(INT_MAX))) : 0;

    QList<ZPackage *> packages =
        objectListFromJson<ZPackage>(object.value(QLatin1String("packages")));
    for (ZPackage *package : packages) {
        package->setParent(this);
        // The reviewer decides when they go, never a QML engine's collector.
        QQmlEngine::setObjectOwnership(package, QQmlEngine::CppOwnership);
    }
    // The tables describe the current list only. They are refilled before packagesChanged(), so a
    // handler that asks for a reason or status gets the one of the new list.
    m_reasons.clear();
    m_statuses.clear();
    m_online.clear();
    for (const QJsonValue entry : object.value(QLatin1String("packages")).toArray()) {
        const QJsonObject package = entry.toObject();
        const QString md5 = package.value(QLatin1String("md5")).toString();
        const QString reason = package.value(QLatin1String("reviewReason")).toString();
        if (!reason.isEmpty())
            m_reasons.insert(md5, reason);
        // A missing or non-numeric status reads as 0, the same as waiting for review. If two
        // entries share an MD5, the later status wins.
        m_statuses.insert(md5, package.value(QLatin1String("reviewStatus")).toInt());
        if (package.value(QLatin1String("state")).toInt() == 1)
            m_online.insert(md5);
    }
    m_notices = object.value(QLatin1String("notices")).toArray().toVariantList();
    // The old packages are held in a local list while the signal runs, so a handler that calls
    // clearPackages() deletes the new ones and not these a second time.
    const QList<ZPackage *> old = m_packages;
    m_packages = packages;
    emit packagesChanged();
    qDeleteAll(old);
    qDebug() << "searches" << m_packages.size();
    return true;
}

void ZPackagesReviewer::clearPackages()
{
    // Notices count too: an account's own list may bring notices without a single package, and
    // these have to be cleared and announced as well.
    if (m_packages.isEmpty() && m_notices.isEmpty())
        return;
    const QList<ZPackage *> old = m_packages;
    m_packages.clear();
    m_reasons.clear();
    m_statuses.clear();
    m_online.clear();
    m_notices.clear();
    emit packagesChanged();
    qDeleteAll(old);
}
