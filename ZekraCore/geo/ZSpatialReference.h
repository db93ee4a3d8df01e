#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

#include <ogr_srs_api.h>

// Every spatial reference of the map code is made here, so that all of them use the
// traditional GIS axis order: x is the longitude or easting, y the latitude or northing,
// whatever the reference's authority says. The caller owns a returned handle and releases it
// with OSRDestroySpatialReference.

// The reference described by text (WKT or any definition GDAL's user input reader takes);
// null for an empty or unreadable text.
ZEKRACORE_EXPORT OGRSpatialReferenceH zekraNewSpatialReference(const QString &text);
// The geographic reference of reference (its datum with degrees); null when reference is null
// or has none.
ZEKRACORE_EXPORT OGRSpatialReferenceH zekraNewGeographicReference(OGRSpatialReferenceH reference);
