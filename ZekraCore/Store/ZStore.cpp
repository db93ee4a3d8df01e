/*
 * Fetches the store's catalogue over HTTP and keeps what the pages show of it: categories,
 * packages by title, search results, tags and the package directory. Each request goes through
 * enqueue(), which ties it to the page object that asked, and send() runs one at a time while the
 * others wait in m_waiting. slotFinished() hands the body to parseResponse(), which picks a parser
 * by status code; codes it does not know go as text to the account object. The parsers replace the
 * stored packages and signal the pages before the old objects are deleted. When an owner is
 * destroyed, its waiting requests are dropped and its running one is aborted.
 */
#include "Store/ZStore.h"

#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZUser.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace {
const QString kStorePath = QStringLiteral("/api/v1/store");
const QString kNetworkFailure = QStringLiteral("{\"statusCode\":\"s100001\"}");

// Status codes of the replies the catalogue consumes.
const QString kCategories = QStringLiteral("s000005");
const QString kGoods = QStringLiteral("s000006");
const QString kBoutiques = QStringLiteral("s000007");
const QString kDetail = QStringLiteral("s000009");
// This code and s0000044 have seven digits where the others have six. Codes are compared as whole
// strings, so the number of zeros matters.
const QString kInitParas = QStringLiteral("s0000010");
const QString kInitParasTopDocuments = QStringLiteral("s0000044");
// Counts as consumed but has no parser: such a reply changes nothing and is not passed on to the
// account either.
const QString kNothing = QStringLiteral("s000011");
const QString kRandomTags = QStringLiteral("s000017");
const QString kTopsSymbols = QStringLiteral("s000031");
const QString kTopDocuments = QStringLiteral("s000032");
// All five codes carry the same kind of message and end in parsePackages().
const QStringList kSearches = { QStringLiteral("s000008"), QStringLiteral("s000023"),
                                QStringLiteral("s000024"), QStringLiteral("s000029"),
                                QStringLiteral("s000030") };

void replyToAccount(const QString &text)
{
    // The account object is the channel on which pages read raw replies; while there is none, the
    // text is dropped.
    if (ZUser *account = userPtr())
        account->setReplyInfo(text);
}

void markInstalled(const QList<ZPackage *> &packages)
{
    if (!g_resource)
        return;
    for (ZPackage *package : packages) {
        // A package without a local GUID cannot be looked up and keeps its state. The mark is only
        // ever set here, never taken back.
        if (!package->localGuid().isEmpty() &&
            g_resource->findPackageByLocalGuid(package->localGuid()))
            package->setInstalled(true);
    }
}

QList<QObject *> asObjects(const QList<ZPackage *> &packages)
{
    QList<QObject *> objects;
    objects.reserve(packages.size());
    for (ZPackage *package : packages)
        objects.append(package);
    return objects;
}
} // namespace

ZStore::ZStore(QObject *parent) : QObject(parent) { }

ZStore::~ZStore()
{
    // Emptied first, so that giving up the running reply cannot lead to another request. The
    // search results need no deletion here: setSearches() made them children of the store.
    m_waiting.clear();
    abandonRunningReply(m_reply, this);
    // The maps' packages have no parent; the pages are gone with the engine, so they go now.
    for (const PackageMap *map : { &m_packagesByTitles, &m_topDocuments }) {
        for (const QList<ZPackage *> &packages : *map)
            qDeleteAll(packages);
    }
    m_packagesByTitles.clear();
    m_topDocuments.clear();
}

bool ZStore::initialize()
{
    m_initialized = true;
    return true;
}

void ZStore::uninitialize()
{
    // Changes the flag only; a running request, the waiting ones and the loaded packages stay as
    // they are.
    m_initialized = false;
}

void ZStore::setRandomTags(const QStringList &tags)
{
    if (tags == m_randomTags)
        return;
    m_randomTags = tags;
    emit randomTagsChanged();
}

QList<QObject *> ZStore::searchesObj() const
{
    return asObjects(m_searches);
}

void ZStore::setPackageDesDir(const QString &dir)
{
    if (dir == m_packageDesDir)
        return;
    m_packageDesDir = dir;
    emit packageDesDirChanged();
}

bool ZStore::requesting() const
{
    return !m_reply.isNull();
}

QList<QObject *> ZStore::getPackagesByTitles(const QString &cate) const
{
    return asObjects(m_packagesByTitles.value(cate));
}

QList<QObject *> ZStore::getPackagesByTitlesTopDocuments(const QString &cate) const
{
    // This map is filled by the initial parameters with code s0000044 alone; the reply to
    // requestTopDocuments() goes into m_packagesByTitles instead.
    return asObjects(m_topDocuments.value(cate));
}

QStringList ZStore::getSubTitlesByTitle(const QString &title) const
{
    return m_subTitles.value(title);
}

void ZStore::requestInitParas(const QString &requestFor, QObject *owner)
{
    request(netHelper().packageServiceHost(),
            kStorePath + QStringLiteral("/initParas?requestFor=") + ZNetHelper::encoded(requestFor),
            RT_GET, QJsonObject(), owner);
}

void ZStore::requestPackageInfo(ZPackage *package, QObject *owner)
{
    if (!package)
        return;
    // Built by hand instead of through request(), because the package has to travel with the
    // request: the reply's details are written into this very object.
    Request info;
    info.host = netHelper().packageServiceHost();
    info.path = kStorePath + QStringLiteral("/packages/%1/info").arg(package->id());
    info.rt = RT_GET;
    info.package = package;
    info.detail = true;
    enqueue(info, owner);
}

void ZStore::requestCategories(QObject *owner)
{
    request(netHelper().packageServiceHost(), kStorePath + QStringLiteral("/categories"), RT_GET,
            QJsonObject(), owner);
}

void ZStore::requestGoods(QObject *owner)
{
    // The server reads the count trimmed, so the space the pages have always sent stays.
    request(netHelper().packageServiceHost(), kStorePath + QStringLiteral("/goods?cateCount= 6"),
            RT_GET, QJsonObject(), owner);
    // The old titles go at once, not when the reply arrives, so the pages show an empty list
    // meanwhile, even if the request has to wait or no server is known.
    clearPackagesByTitles();
}

void ZStore::requestBoutiques(QObject *owner)
{
    request(netHelper().packageServiceHost(),
            kStorePath + QStringLiteral("/boutiques?cateCount= 6"), RT_GET, QJsonObject(), owner);
    clearPackagesByTitles();
}

void ZStore::requestTopDocuments(int count, QObject *owner)
{
    request(netHelper().packageServiceHost(),
            kStorePath + QStringLiteral("/tops/documents?count=%1").arg(count), RT_GET,
            QJsonObject(), owner);
    clearPackagesByTitles();
}

void ZStore::requestRandomTags(QObject *owner)
{
    request(netHelper().packageServiceHost(), kStorePath + QStringLiteral("/tags/random?count=6"),
            RT_GET, QJsonObject(), owner);
}

void ZStore::modifyAttention(int packageId, bool status)
{
    ZUser *account = userPtr();
    // Sends nothing without a login, since the mark belongs to an account. The request names no
    // owner, so closing the page does not take it back; package 42 with status true is sent as
    // /packages/attentions/42?status=1 below the store path.
    if (!account || !account->logined())
        return;
    request(
        netHelper().packageServiceHost(),
        kStorePath +
            QStringLiteral("/packages/attentions/%1?status=%2").arg(packageId).arg(status ? 1 : 0),
        RT_PUT);
}

void ZStore::requestTopsSymbols(int count, QObject *owner)
{
    request(netHelper().packageServiceHost(),
            kStorePath + QStringLiteral("/tops/symbols?count=%1").arg(count), RT_GET, QJsonObject(),
            owner);
}

void ZStore::requestLE(const QString &path, QObject *owner)
{
    // The path is used as given, without the store prefix or any encoding, so the caller passes it
    // complete.
    request(netHelper().packageServiceHost(), path, RT_GET, QJsonObject(), owner);
}

void ZStore::request(const QString &host, const QString &path, int rt, const QJsonObject &content,
                     QObject *owner)
{
    Request next;
    next.host = host;
    next.path = path;
    next.rt = rt;
    // An empty object gives an empty body, not the text {}.
    if (!content.isEmpty())
        next.body = QJsonDocument(content).toJson(QJsonDocument::Compact);
    enqueue(next, owner);
}

void ZStore::cancelRequest()
{
    if (!m_reply)
        return;
    // Must precede abort(), which finishes the reply during the call: slotFinished() then skips
    // the body, reports no failure and goes on to the next waiting request.
    m_cancelled = true;
    m_reply->abort();
}

void ZStore::enqueue(Request request, QObject *owner)
{
    if (owner) {
        QQmlContext *context = qmlContext(owner);
        // A page whose context has already ended is closing: its request is dropped without the
        // failure text that a missing server would give. An owner without any QML context passes
        // this test.
        if (context && !context->isValid())
            return;
        request.owner = owner;
        // Kept beside owner because owner reads null once the object is gone. The plain address
        // still identifies its requests in dropRequestsOf() and is only compared, never followed.
        request.ownerKey = owner;
        // Records what the owner had when it asked, so that ownerGone() can tell a context or
        // window that was lost from one that never existed. An item not yet in a window is
        // therefore not taken for closed later on.
        request.inQml = context != nullptr;
        const auto *item = qobject_cast<const QQuickItem *>(owner);
        request.inWindow = item && item->window();
        // The owner's end drops what it asked for; one connection per owner.
        connect(owner, &QObject::destroyed, this, &ZStore::ownerDestroyed, Qt::UniqueConnection);
    }
    if (request.host.isEmpty()) {
        qDebug() << "server can't connect";
        answerFailure();
        return;
    }
    if (m_reply) {
        qDebug() << "One request is running";
        // Only the waiting requests are searched: one equal to the running request is still queued
        // and sent after it.
        if (!m_waiting.contains(request))
            m_waiting.append(request);
        return;
    }
    send(request);
}

void ZStore::answerFailure()
{
    // From the event loop: a page reads the reply channel after its call has returned.
    QMetaObject::invokeMethod(
        this, [] { replyToAccount(kNetworkFailure); }, Qt::QueuedConnection);
}

void ZStore::send(const Request &request)
{
    qDebug() << "request" << request.host << ZNetHelper::loggedPath(request.path);
    m_buffer.clear();
    m_cancelled = false;
    if (!m_manager)
        m_manager = ZNetHelper::createManager(this);
    // Repeated for each request, because the manager is kept from one to the next while the login
    // may change in between.
    ZNetHelper::copyLoginCookies(m_manager);
    QNetworkRequest networkRequest = ZNetHelper::buildRequest(request.host, request.path);
    QNetworkReply *reply = ZNetHelper::sendRequest(
        m_manager, networkRequest, request.rt, request.body, QStringLiteral("application/json"));
    // Set before the slots are connected: slotFinished() and dropRequestsOf() learn from it whose
    // reply is running.
    m_running = request;
    m_reply = reply;
    followReply(reply, this, &ZStore::slotReadyRead, &ZStore::slotFinished);
}

void ZStore::sendNext()
{
    // A loop, so that requests of closed pages do not stop the queue: with A, B and C waiting and
    // the owners of A and B gone, both are discarded and C is sent. send() sets m_reply, which
    // ends the loop.
    while (!m_reply && !m_waiting.isEmpty()) {
        const Request next = m_waiting.takeFirst();
        if (!ownerGone(next))
            send(next);
    }
}

bool ZStore::ownerGone(const Request &request)
{
    // A request made without an owner is never considered abandoned.
    if (!request.ownerKey)
        return false;
    // There was an owner, as the key shows, but the object has been deleted.
    if (!request.owner)
        return true;
    // A closed page leaves its window (a loader that unloads takes its item out at once) or
    // ends its QML context before it is deleted: from then on nothing it asked for goes out.
    if (request.inWindow) {
        const auto *item = qobject_cast<const QQuickItem *>(request.owner.data());
        if (!item || !item->window())
            return true;
    }
    if (!request.inQml)
        return false;
    QQmlContext *context = qmlContext(request.owner.data());
    // The owner had a context when it asked, so having none now means as much as an invalid one.
    return !context || !context->isValid();
}

void ZStore::ownerDestroyed(QObject *owner)
{
    // The owner is already being destroyed at this point, so its address serves for comparison and
    // nothing may be called on it.
    dropRequestsOf(owner);
}

void ZStore::dropRequestsOf(const QObject *owner)
{
    // The waiting requests go before the running one is aborted, so that none of this owner's is
    // left in the queue when the next is chosen.
    m_waiting.erase(
        std::remove_if(m_waiting.begin(), m_waiting.end(),
                       [owner](const Request &waiting) { return waiting.ownerKey == owner; }),
        m_waiting.end());
    if (m_reply && m_running.ownerKey == owner) {
        qDebug() << "request of a closed page aborted";
        // Both flags are needed before abort(): m_ownerEnded makes slotFinished() put off the next
        // request to the event loop, where a plain cancel sends it straight away.
        m_cancelled = true;
        m_ownerEnded = true;
        // Finishes at once.
        m_reply->abort();
    }
}

void ZStore::slotReadyRead()
{
    // Data is taken only from the reply that is running; a late signal of an earlier one must not
    // mix its bytes into the new buffer.
    if (m_reply && sender() == m_reply)
        m_buffer.append(m_reply->readAll());
}

void ZStore::slotFinished()
{
    QNetworkReply *reply = takeFinishedReply(m_reply, sender(), this);
    if (!reply)
        return;
    // Copied and reset before the body is parsed, because a handler of the parsers' signals may
    // start a new request, which sets m_running again. The copy still holds the package whose
    // details were asked for.
    const Request finished = m_running;
    m_running = Request();
    QByteArray buffer = m_buffer;
    m_buffer.clear();
    if (m_ownerEnded) {
        // The owner's children and the rest of its page may be in the middle of being
        // destroyed: they drop their requests first.
        m_cancelled = false;
        m_ownerEnded = false;
        QMetaObject::invokeMethod(this, &ZStore::sendNext, Qt::QueuedConnection);
        return;
    }
    if (m_cancelled) {
        m_cancelled = false;
    } else {
        // Adds what arrived after the last readyRead(), so that the parser gets the whole body.
        buffer.append(reply->readAll());
        const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
        if (reply->error() != QNetworkReply::NoError) {
            qDebug() << "Request failed:" << reply->error()
                     << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
            replyToAccount(kNetworkFailure);
        } else if (redirect.isValid()) {
            qDebug() << "redirection url" << redirect.toUrl().toString(QUrl::RemoveQuery);
        } else {
            // Only requestPackageInfo() sets detail, so for other requests the package is null. It
            // is also null if the package was deleted meanwhile, and the details are then ignored.
            parseResponse(buffer, finished.detail ? finished.package.data() : nullptr);
        }
    }
    // Does nothing if a handler has started a request during parsing; the queue continues when
    // that one ends.
    sendNext();
}

void ZStore::parseResponse(const QByteArray &buffer, ZPackage *detail)
{
    if (buffer.isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(buffer, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return;
    const QJsonObject reply = document.object();
    const QString code = ZJsonHelper::statusCodeOf(reply);
    const QJsonValue message = reply.value(QLatin1String("message"));
    const bool consumed = code == kCategories || code == kGoods || code == kBoutiques ||
        kSearches.contains(code) || code == kDetail || code == kInitParas ||
        code == kInitParasTopDocuments || code == kNothing || code == kRandomTags ||
        code == kTopsSymbols || code == kTopDocuments;
    if (!consumed) {
        // The login-needed code and every code the catalogue does not know go to the pages.
        replyToAccount(QString::fromUtf8(buffer));
        return;
    }
    // Stops on an explicit null only; a missing message is undefined and is left to the checks of
    // the single parsers.
    if (message.isNull())
        return;
    if (code == kCategories) {
        parseCates(message);
    } else if (code == kGoods || code == kBoutiques || code == kTopDocuments) {
        parsePackagesByTitles(message);
    } else if (kSearches.contains(code)) {
        parsePackages(message);
    } else if (code == kDetail) {
        if (detail)
            detail->parsePackageDetailInfo(message);
    } else if (code == kInitParas) {
        parseInitParas(message);
    } else if (code == kInitParasTopDocuments) {
        parseInitParasTopDocuments(message);
    } else if (code == kRandomTags) {
        parseRandomTags(message);
    } else if (code == kTopsSymbols) {
        parseSymbolPackages(message);
    }
}

void ZStore::parseCates(const QJsonValue &value)
{
    if (!value.isObject())
        return;
    const QJsonObject cates = value.toObject();
    // A list missing from the reply keeps its earlier value, while one that is present replaces
    // it, even with an empty list.
    if (cates.contains(QLatin1String("titles")))
        m_cateTitles = ZJsonHelper::toStringList(cates.value(QLatin1String("titles")));
    if (cates.contains(QLatin1String("uses")))
        m_cateUses = ZJsonHelper::toStringList(cates.value(QLatin1String("uses")));
    if (cates.contains(QLatin1String("colors")))
        m_cateColors = ZJsonHelper::toStringList(cates.value(QLatin1String("colors")));
    if (cates.contains(QLatin1String("subTitles"))) {
        // Merged by title, not replaced: if "A" is stored and the reply names only "B", both are
        // known afterwards.
        const QJsonObject subTitles = cates.value(QLatin1String("subTitles")).toObject();
        for (auto member = subTitles.constBegin(); member != subTitles.constEnd(); ++member)
            m_subTitles.insert(member.key(), ZJsonHelper::toStringList(member.value()));
    }
    emit cateChanged();
}

void ZStore::parsePackagesByTitles(const QJsonValue &value)
{
    // Clearing signals the pages before the new titles are read, so a filled map is announced
    // twice: once empty, once with the new content. If the value is not an object, the map stays
    // empty.
    clearPackagesByTitles();
    if (readTitles(value, m_packagesByTitles))
        emit packagesByTitlesChanged();
}

void ZStore::parsePackages(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // The count is only checked to be a number, its value is not used. On a malformed message the
    // old results stay, and the signal still tells a page that its search has ended.
    if (!value.isObject() || !object.value(QLatin1String("count")).isDouble() ||
        !object.contains(QLatin1String("packages"))) {
        emit searchesChanged();
        return;
    }
    setSearches(readPackages(object.value(QLatin1String("packages"))));
}

void ZStore::parseSymbolPackages(const QJsonValue &value)
{
    // The message itself is the package list here, without the object with count and packages that
    // parsePackages() expects.
    setSearches(readPackages(value));
}

void ZStore::parseInitParas(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    // Both members are required before anything changes, so a partial reply leaves categories,
    // titles and directory as they were.
    if (!object.contains(QLatin1String("categories")) ||
        !object.contains(QLatin1String("packageDesDir")))
        return;
    parseCates(object.value(QLatin1String("categories")));
    // Goods take precedence: topDocuments is read only if the reply has no goods, and both fill
    // the same map.
    if (object.contains(QLatin1String("goods"))) {
        clearPackagesByTitles();
        if (readTitles(object.value(QLatin1String("goods")), m_packagesByTitles))
            emit packagesByTitlesChanged();
    } else if (object.contains(QLatin1String("topDocuments"))) {
        parsePackagesByTitles(object.value(QLatin1String("topDocuments")));
    }
    m_packageDesDir = object.value(QLatin1String("packageDesDir")).toString();
    emit packageDesDirChanged();
}

void ZStore::parseInitParasTopDocuments(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    if (!object.contains(QLatin1String("categories")) ||
        !object.contains(QLatin1String("packageDesDir")))
        return;
    parseCates(object.value(QLatin1String("categories")));
    if (object.contains(QLatin1String("topDocuments"))) {
        // The map is already empty when the signal goes out, and its packages are deleted from the
        // event loop, so a page can still let go of them in its handler.
        if (clearMap(m_topDocuments))
            emit packagesByTitlesChanged();
        if (!readTitles(object.value(QLatin1String("topDocuments")), m_topDocuments))
            return;
        emit packagesByTitlesChanged();
    }
    m_packageDesDir = object.value(QLatin1String("packageDesDir")).toString();
    emit packageDesDirChanged();
}

void ZStore::parseRandomTags(const QJsonValue &value)
{
    const QStringList tags = ZJsonHelper::toStringList(value);
    // An empty or unreadable list keeps the tags shown so far. Unlike setRandomTags(), a list
    // equal to the old one is signalled again.
    if (tags.isEmpty())
        return;
    m_randomTags = tags;
    emit randomTagsChanged();
}

QList<ZPackage *> ZStore::readPackages(const QJsonValue &value)
{
    const QList<ZPackage *> packages = objectListFromJson<ZPackage>(value);
    // The catalogue decides when they go, never the QML engine's collector.
    for (ZPackage *package : packages)
        QQmlEngine::setObjectOwnership(package, QQmlEngine::CppOwnership);
    // Done before the packages are handed on, so the pages see the installed state from the first
    // signal.
    markInstalled(packages);
    return packages;
}

// Adds the packages of each title to the map and emits nothing; the callers signal. False means
// the value was no object and the map is untouched, while an object without titles still gives
// true.
bool ZStore::readTitles(const QJsonValue &value, PackageMap &map)
{
    if (!value.isObject())
        return false;
    const QJsonObject titles = value.toObject();
    for (auto member = titles.constBegin(); member != titles.constEnd(); ++member) {
        const QList<ZPackage *> packages = readPackages(member.value());
        // A title without packages gets no entry, so the map holds no empty lists through this
        // path.
        if (packages.isEmpty())
            continue;
        // Empty for a new title. If the map already had the title, its packages would be lost to
        // the map after insert(), so they are collected here and deleted from the event loop.
        const QList<ZPackage *> replaced = map.value(member.key());
        map.insert(member.key(), packages);
        for (ZPackage *package : replaced)
            package->deleteLater();
    }
    return true;
}

bool ZStore::clearMap(PackageMap &map)
{
    if (map.isEmpty())
        return false;
    // The map is emptied while a copy keeps the pointers, so no list in it refers to a package due
    // for deletion. False for an empty map spares the caller a needless signal.
    const PackageMap old = map;
    map.clear();
    for (const QList<ZPackage *> &packages : old) {
        for (ZPackage *package : packages) {
            package->setParent(nullptr);
            package->deleteLater();
        }
    }
    return true;
}

void ZStore::clearPackagesByTitles()
{
    // The pages hear of the empty map before its packages are deleted from the event loop.
    if (m_packagesByTitles.isEmpty())
        return;
    PackageMap old;
    // Swapping leaves the member empty before the signal, so anything a handler stores in it is
    // not touched by the clearing of old below.
    old.swap(m_packagesByTitles);
    emit packagesByTitlesChanged();
    clearMap(old);
}

void ZStore::clearSearches()
{
    if (m_searches.isEmpty())
        return;
    const QList<ZPackage *> old = m_searches;
    m_searches.clear();
    emit searchesChanged();
    // Deleted right here, not from the event loop as with the titles: a page has to give up its
    // pointers while it handles searchesChanged().
    qDeleteAll(old);
}

void ZStore::setSearches(const QList<ZPackage *> &packages)
{
    // Deletes the previous results, so the list passed in must hold newly read packages, not ones
    // already in m_searches. Pages get one signal for the emptied list, if it held any, and one
    // for the new.
    clearSearches();
    for (ZPackage *package : packages) {
        package->setParent(this);
        m_searches.append(package);
    }
    emit searchesChanged();
}

// Returns at most two objects, the first match among the search results and the first among the
// titles, because the same store package is read into a separate object for each.
QList<ZPackage *> ZStore::findPackage(const QString &md5) const
{
    QList<ZPackage *> found;
    // Without this test an empty MD5 would match a package that has none.
    if (md5.isEmpty())
        return found;
    for (ZPackage *package : m_searches) {
        if (package->md5() == md5) {
            found.append(package);
            break;
        }
    }
    for (const QList<ZPackage *> &packages : m_packagesByTitles) {
        for (ZPackage *package : packages) {
            if (package->md5() == md5) {
                found.append(package);
                // Returns outright, since a break would leave only the inner loop and go on with
                // the next title.
                return found;
            }
        }
    }
    return found;
}

void ZStore::setPackageInstalled(const QString &md5)
{
    // A handler of detailInfoChanged may mark again on this thread: the lock is recursive.
    QMutexLocker locker(&m_mutex);
    // Marks each object found, so the search results and the title lists agree: a package shown in
    // both is marked twice, one with an unknown MD5 not at all.
    for (ZPackage *package : findPackage(md5))
        package->setInstalled(true);
}
