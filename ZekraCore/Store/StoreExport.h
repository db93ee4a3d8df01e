#pragma once

#include "runtime/ZekraCoreExport.h"

class QQmlEngine;

// Starts the online store module: creates its six objects as children of the QML engine,
// registers its QML types and singletons. False when one of its objects fails to start.
ZEKRACORE_EXPORT bool storeInitialize(QQmlEngine *engine);
// Stops the module; harmless for a module that was never started or only half started.
ZEKRACORE_EXPORT void storeUninitialize();
