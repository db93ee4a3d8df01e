#pragma once

#include "runtime/ZekraCoreExport.h"

class QQmlEngine;

// Starts the geodata module: registers GDAL's drivers and publishes "GeoUtil".
ZEKRACORE_EXPORT bool geoReaderInitialize(QQmlEngine *engine);
// Stops it; harmless when it was never started or is stopped twice.
ZEKRACORE_EXPORT void geoReaderUninitialize();
