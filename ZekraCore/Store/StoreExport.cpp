#include "Store/StoreExport.h"

#include "Store/ZHttpRequest.h"
#include "Store/ZNetHelper.h"
#include "Store/ZNetworkCookieJar.h"
#include "Store/ZPackage.h"
#include "Store/ZPackagePublisher.h"
#include "Store/ZPackagesDownloader.h"
#include "Store/ZPackagesReviewer.h"
#include "Store/ZStore.h"
#include "Store/ZUser.h"
#include "Store/ZUserOperation.h"
#include "Store/ZUserRecord.h"

#include <QNetworkCookie>
#include <QPointer>
#include <QQmlEngine>

namespace {
QPointer<ZUser> s_user;
QPointer<ZStore> s_store;
QPointer<ZNetHelper> s_netHelper;
QPointer<ZPackagesDownloader> s_downloader;
QPointer<ZPackagePublisher> s_publisher;
QPointer<ZUserOperation> s_userOperation;

template <typename T> T *createOwned(QQmlEngine *engine)
{
    T *object = new T(engine);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

// The existence checks stay active in release builds.
template <typename T> T &checked(const QPointer<T> &object, const char *assertion)
{
    if (!object)
        qFatal("%s", assertion);
    return *object;
}

// One provider per object: the provider is a plain function, so the object and its message
// are template arguments. QML may ask for a singleton while an engine is torn down, after its
// object is gone: it then gets null and the message is logged, without ending the process.
template <typename T, QPointer<T> *Object, const char *Assertion>
QObject *provide(QQmlEngine *, QJSEngine *)
{
    T *object = Object->data();
    if (!object) {
        qWarning("%s", Assertion);
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

template <typename T, QPointer<T> *Object, const char *Assertion>
void registerSingleton(const char *name)
{
    qmlRegisterSingletonType<T>("Zekra", 1, 0, name, &provide<T, Object, Assertion>);
}

const char kStoreProvided[] = "g_store != NULL";
const char kUserProvided[] = "g_user != NULL";
const char kDownloaderProvided[] = "g_downloader != NULL";
const char kUserOperationProvided[] = "g_user_operation != NULL";
const char kNetHelperProvided[] = "g_net_helper != NULL";
const char kPublisherProvided[] = "g_publisher != NULL";
} // namespace

bool storeInitialize(QQmlEngine *engine)
{
    // The store pages' pictures come over the engine's network access; an application's own
    // factory stays.
    static ZQmlNetworkFactory qmlNetworkFactory;
    if (!engine->networkAccessManagerFactory())
        engine->setNetworkAccessManagerFactory(&qmlNetworkFactory);
    s_user = createOwned<ZUser>(engine);
    s_store = createOwned<ZStore>(engine);
    s_netHelper = createOwned<ZNetHelper>(engine);
    s_downloader = createOwned<ZPackagesDownloader>(engine);
    s_publisher = createOwned<ZPackagePublisher>(engine);
    s_userOperation = createOwned<ZUserOperation>(engine);

    qmlRegisterType<ZUserRecord>("Zekra", 1, 0, "ZUserRecord");
    qmlRegisterType<ZPackage>("Zekra", 1, 0, "ZPackage");
    qmlRegisterType<ZPackagePublisher>("Zekra", 1, 0, "ZPackagePublisher");
    qmlRegisterType<ZHttpRequest>("Zekra", 1, 0, "ZHttpRequest");
    // The review page makes its own reviewer.
    qmlRegisterType<ZPackagesReviewer>("Zekra", 1, 0, "ZPackagesReviewer");
    // The QML engine's pictures carry the login session to the store while one is open.
    QObject::connect(s_user, &ZUser::userInfoChanged, s_user, [] {
        QByteArray cookie;
        if (s_user && s_user->logined()) {
            QList<QByteArray> parts;
            for (const QNetworkCookie &c : s_user->cookieJar()->cookies())
                parts.append(c.toRawForm(QNetworkCookie::NameAndValueOnly));
            cookie = parts.join("; ");
        }
        ZNetHelper::setPictureSession(s_netHelper ? s_netHelper->packageServiceHost() : QString(),
                                      cookie);
    });

    // Connected before the user starts a remembered login, whose reply may be the first.
    QObject::connect(s_user, &ZUser::loggedIn, s_downloader,
                     &ZPackagesDownloader::recordFreeInstalls);
    if (!s_netHelper->initialize() || !s_user->initialize() || !s_store->initialize() ||
        !s_userOperation->initialize())
        return false;

    registerSingleton<ZStore, &s_store, kStoreProvided>("Store");
    registerSingleton<ZUser, &s_user, kUserProvided>("User");
    registerSingleton<ZPackagesDownloader, &s_downloader, kDownloaderProvided>("Downloader");
    registerSingleton<ZUserOperation, &s_userOperation, kUserOperationProvided>("UserOperation");
    registerSingleton<ZNetHelper, &s_netHelper, kNetHelperProvided>("NetHelper");
    registerSingleton<ZPackagePublisher, &s_publisher, kPublisherProvided>("Publisher");
    return true;
}

void storeUninitialize()
{
    ZNetHelper::setPictureSession(QString(), QByteArray());
    if (s_store)
        s_store->uninitialize();
    if (s_user)
        s_user->uninitialize();
    if (s_downloader)
        s_downloader->uninitialize();
    if (s_publisher)
        s_publisher->uninitialize();
    if (s_userOperation)
        s_userOperation->uninitialize();
}

ZUser &user()
{
    return checked(s_user, "g_user != NULL");
}

ZStore &store()
{
    return checked(s_store, "g_store != NULL");
}

ZNetHelper &netHelper()
{
    return checked(s_netHelper, "g_net_helper != NULL");
}

ZPackagesDownloader &downloader()
{
    return checked(s_downloader, "g_downloader");
}

ZPackagePublisher &publisher()
{
    return checked(s_publisher, "g_publisher");
}

ZNetHelper *netHelperPtr()
{
    return s_netHelper.data();
}

ZUser *userPtr()
{
    return s_user.data();
}
