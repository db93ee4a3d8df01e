#include "Store/StoreExport.h"

#include "Store/ZHttpRequest.h"
#include "Store/ZNetHelper.h"
#include "Store/ZPackage.h"
#include "Store/ZPackagePublisher.h"
#include "Store/ZPackagesDownloader.h"
#include "Store/ZStore.h"
#include "Store/ZUser.h"
#include "Store/ZUserOperation.h"
#include "Store/ZUserRecord.h"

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

template <typename T> void registerSingleton(const char *name, QPointer<T> *object)
{
    static QPointer<T> *s_object = object;
    qmlRegisterSingletonType<T>("Zekra", 1, 0, name, [](QQmlEngine *, QJSEngine *) -> QObject * {
        return s_object->data();
    });
}
} // namespace

bool storeInitialize(QQmlEngine *engine)
{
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

    if (!s_netHelper->initialize() || !s_user->initialize() || !s_store->initialize() ||
        !s_userOperation->initialize())
        return false;

    registerSingleton<ZStore>("Store", &s_store);
    registerSingleton<ZUser>("User", &s_user);
    registerSingleton<ZPackagesDownloader>("Downloader", &s_downloader);
    registerSingleton<ZUserOperation>("UserOperation", &s_userOperation);
    registerSingleton<ZNetHelper>("NetHelper", &s_netHelper);
    registerSingleton<ZPackagePublisher>("Publisher", &s_publisher);
    return true;
}

void storeUninitialize()
{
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
