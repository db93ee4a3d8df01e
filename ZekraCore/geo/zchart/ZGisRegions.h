#pragma once

#include "geo/zchart/ZRegionMap.h"
#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QVector>

// Thematic maps from GIS data: the polygons of a vector file that GDAL opens (a shapefile, a
// GeoJSON file) become the regions of a region map, named by a text field, and a numeric field
// gives each region its value. Only the file's first layer is read.
//
// A file is outside input: at most kMaxGisFeatures features and kMaxGisPoints points are read,
// coordinates that are not finite leave their ring out, and anything unreadable gives an error
// and no regions.

// The most features and points read from one layer.
constexpr int kMaxGisFeatures = 100000;
constexpr qint64 kMaxGisPoints = 5000000;

// The fields of a layer that a thematic map can use.
struct ZEKRACORE_EXPORT ZGisLayerFields
{
    QStringList numeric; // integer and real fields, in the layer's order
    QStringList text; // string fields, in the layer's order
    QString error; // a sentence for the user when the file gives no polygon layer; else empty
};

// The regions and values of a layer.
struct ZEKRACORE_EXPORT ZGisRegionTable
{
    // Region name to outline, in the coordinates of the target reference (or the layer's own
    // when there is none) with y pointing down, so north is up when drawn.
    ZRegionMap regions;
    // The region names in the layer's feature order, each once, and the value of each.
    QStringList names;
    QVector<double> values;
    // The field that named the regions; empty when they are named by their feature number.
    QString nameField;
    QString error; // a sentence for the user when nothing could be read; else empty
};

// The usable fields of the first layer of the file at path.
ZEKRACORE_EXPORT ZGisLayerFields readGisLayerFields(const QString &path);

// The polygons of the first layer of the file at path, as regions valued by valueField, a
// numeric field. nameField names the regions; empty picks a text field called "name" in any
// case (or "名称"), else the first text field, else the feature numbers ("区域 1", ...). A name
// that repeats takes a number after it (" 2", " 3"), so no feature is lost; a feature without a
// value is valued 0, and one without a polygon is left out. With targetReference (WKT or a
// definition GDAL reads) and a layer that states its own reference, the outlines are
// transformed into the target (a feature that cannot be transformed fails the layer);
// otherwise they keep the layer's coordinates.
ZEKRACORE_EXPORT ZGisRegionTable readGisRegions(const QString &path, const QString &valueField,
                                                const QString &nameField = QString(),
                                                const QString &targetReference = QString());

// Writes regions as a ".zmap" region-map file at path; false when it cannot be written (the
// file is then left as it was), with tooLarge set when the file would pass
// kMaxRegionMapBytes, which no region-map reader takes.
ZEKRACORE_EXPORT bool writeZmapFile(const ZRegionMap &regions, const QString &path,
                                    bool *tooLarge = nullptr);

// What the thematic map panel calls to take a GIS layer into a map chart.
class ZEKRACORE_EXPORT ZGisRegionSource : public QObject
{
    Q_OBJECT
public:
    explicit ZGisRegionSource(QObject *parent = nullptr);

    // Whether url names a file the panel reads as GIS data (".shp", ".geojson", ".json").
    Q_INVOKABLE bool isGisFile(const QUrl &url) const;
    // {"numeric": [...], "text": [...], "error": ""} for the layer at url (a local file URL).
    Q_INVOKABLE QVariantMap layerFields(const QUrl &url) const;
    // Reads the layer at url valued by field, with the regions in the spatial reference of the
    // sheet being edited when it is a map sheet, and writes them to a new ".zmap" file in the
    // temporary folder. Returns {"mapUrl", "rows", "cols", "data", "error"}: the region map's
    // URL, the region names, the one column (the field's name) and the values; on failure only
    // "error" is set and nothing is written.
    Q_INVOKABLE QVariantMap importLayer(const QUrl &url, const QString &field) const;
};
