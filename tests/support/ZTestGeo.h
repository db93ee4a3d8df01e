#pragma once

#include <QString>

// Spatial references for the map tests, made and compared with GDAL.
namespace ZTestGeo {

// The WKT text of an EPSG reference as GDAL writes it (4326 WGS 84, 32633 UTM zone 33N);
// empty when GDAL does not know the code.
QString epsgWkt(int code);
// Whether the two texts name the same spatial reference (GDAL may rewrite a WKT it reads, so
// texts are not compared).
bool sameReference(const QString &a, const QString &b);

} // namespace ZTestGeo
