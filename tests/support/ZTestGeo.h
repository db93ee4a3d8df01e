#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Spatial references for the map tests, made and compared with GDAL.
namespace ZTestGeo {

// The WKT text of an EPSG reference as GDAL writes it (4326 WGS 84, 32633 UTM zone 33N);
// empty when GDAL does not know the code.
QString epsgWkt(int code);
// Whether the two texts name the same spatial reference (GDAL may rewrite a WKT it reads, so
// texts are not compared).
bool sameReference(const QString &a, const QString &b);

// One feature: its geometry as WKT and its "name" and "label" values.
struct Feature
{
    QByteArray wkt;
    QByteArray name;
    QByteArray label;
};

// Writes a vector file with GDAL's driver of that name: one layer named after the file with the
// text fields "name" and "label", in the reference of the EPSG code (none for 0), of the
// geometry type (an OGRwkbGeometryType) holding rows. False when GDAL cannot write it.
bool writeVector(const QString &path, const char *driverName, int epsg, int type,
                 const QList<Feature> &rows);

} // namespace ZTestGeo
