#pragma once

#include "runtime/ZekraCoreExport.h"

// The usage report's accessors, userOperation() and userOperationPtr(), live beside its class.
#include "Store/ZUserOperation.h"

class QQmlEngine;
class ZUser;
class ZStore;
class ZNetHelper;
class ZPackagesDownloader;
class ZPackagePublisher;

// Starts the online store module: creates its six objects as children of the QML engine,
// registers its QML types and singletons. False when one of its objects fails to start; the
// objects then stay alive with the engine and no singleton is registered.
ZEKRACORE_EXPORT bool storeInitialize(QQmlEngine *engine);
// Stops the module; harmless for a module that was never started or only half started. The
// objects live on until their engine is destroyed.
ZEKRACORE_EXPORT void storeUninitialize();

// The module's objects. Each stops the process when its object does not exist.
ZEKRACORE_EXPORT ZUser &user();
ZEKRACORE_EXPORT ZStore &store();
ZEKRACORE_EXPORT ZNetHelper &netHelper();
// The address helper, or null before storeInitialize and after storeUninitialize.
ZEKRACORE_EXPORT ZNetHelper *netHelperPtr();
ZEKRACORE_EXPORT ZPackagesDownloader &downloader();
ZEKRACORE_EXPORT ZPackagePublisher &publisher();
// The user account, or null while it does not exist (the request frame sends no cookie then).
ZEKRACORE_EXPORT ZUser *userPtr();
