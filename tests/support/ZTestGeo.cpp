/*
 * Wraps GDAL's C interface in Qt types for tests that need spatial references or small vector
 * files. Handles created in a function are released, or handed to an owner, before it returns.
 * Failures come back as an empty text or false.
 */
#include "ZTestGeo.h"

#include <QByteArray>
#include <QFileInfo>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

namespace ZTestGeo {

QString epsgWkt(int code)
{
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    QString text;
    char *wkt = nullptr;
    if (OSRImportFromEPSG(reference, code) == OGRERR_NONE &&
        OSRExportToWkt(reference, &wkt) == OGRERR_NONE)
        text = QString::fromUtf8(wkt);
    // The exported text belongs to the caller; CPLFree accepts null, so this also holds when the
    // export was not reached.
    CPLFree(wkt);
    OSRDestroySpatialReference(reference);
    return text;
}

bool sameReference(const QString &a, const QString &b)
{
    OGRSpatialReferenceH first = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH second = OSRNewSpatialReference(nullptr);
    const QByteArray textA = a.toUtf8();
    const QByteArray textB = b.toUtf8();
    // A text that GDAL cannot read gives false, even when a and b are equal.
    const bool same = OSRSetFromUserInput(first, textA.constData()) == OGRERR_NONE &&
        OSRSetFromUserInput(second, textB.constData()) == OGRERR_NONE && OSRIsSame(first, second);
    OSRDestroySpatialReference(first);
    OSRDestroySpatialReference(second);
    return same;
}

bool writeVector(const QString &path, const char *driverName, int epsg, int type,
                 const QList<Feature> &rows)
{
    // The core registers GDAL's drivers only when it first uses geodata itself.
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName(driverName);
    if (!driver)
        return false;
    // A raster size and band count of 0 with GDT_Unknown ask for a dataset with vector layers
    // only.
    GDALDatasetH dataset =
        GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset)
        return false;
    OGRSpatialReferenceH reference = nullptr;
    if (epsg) {
        reference = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(reference, epsg);
    }
    // Only the last suffix is dropped: "roads.v2.shp" gives the layer "roads.v2".
    const QByteArray layerName = QFileInfo(path).completeBaseName().toUtf8();
    // A shapefile keeps its texts in UTF-8 and says so in its .cpg file, as GIS programs write
    // names that are not Latin.
    const char *shapefileOptions[] = { "ENCODING=UTF-8", nullptr };
    const bool shapefile = qstrcmp(driverName, "ESRI Shapefile") == 0;
    OGRLayerH layer =
        GDALDatasetCreateLayer(dataset, layerName.constData(), reference, OGRwkbGeometryType(type),
                               shapefile ? const_cast<char **>(shapefileOptions) : nullptr);
    // The layer keeps its own hold on the reference, so this one can go whether or not the layer
    // was made.
    if (reference)
        OSRDestroySpatialReference(reference);
    bool ok = layer != nullptr;
    // The order matters: "name" becomes field 0 and "label" field 1, the indexes the rows are
    // written with below.
    for (const char *field : { "name", "label" }) {
        if (!ok)
            break;
        OGRFieldDefnH definition = OGR_Fld_Create(field, OFTString);
        ok = OGR_L_CreateField(layer, definition, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(definition);
    }
    for (const Feature &row : rows) {
        if (!ok)
            break;
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGR_F_SetFieldString(feature, 0, row.name.constData());
        OGR_F_SetFieldString(feature, 1, row.label.constData());
        // The parser takes a writable pointer and moves it forward, so it works on a copy and
        // through a separate variable.
        QByteArray wkt = row.wkt;
        char *text = wkt.data();
        OGRGeometryH geometry = nullptr;
        ok = OGR_G_CreateFromWkt(&text, nullptr, &geometry) == OGRERR_NONE;
        // The feature takes ownership of the geometry here, and destroying the feature frees both.
        if (ok)
            OGR_F_SetGeometryDirectly(feature, geometry);
        ok = ok && OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
        OGR_F_Destroy(feature);
    }
    // Closing writes out what is still buffered, so it has to happen before the file is read; it
    // runs after a failed row too.
    GDALClose(dataset);
    return ok;
}

} // namespace ZTestGeo
