#pragma once

#include "runtime/ZekraCoreExport.h"

class QQmlEngine;

// Starts the geodata service: publishes "GeoUtil". GDAL's drivers are registered when the
// geodata module is opened, on the first geodata call.
ZEKRACORE_EXPORT bool geoReaderInitialize(QQmlEngine *engine);
// Stops it, releasing GDAL's drivers when they were registered; harmless when it was never
// started or is stopped twice.
ZEKRACORE_EXPORT void geoReaderUninitialize();
