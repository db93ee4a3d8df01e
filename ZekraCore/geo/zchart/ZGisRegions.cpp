/*
 * The polygons of a GIS file's first layer become named outlines with one number each, stored as a
 * region map file that a chart can show. layerFields() offers the fields to choose from;
 * importLayer() then has readGisRegions() read the layer through GDAL and writeZmapFile() save it,
 * and returns the file's URL with the rows, column and data of a matching table. Problems travel
 * as message texts in an error member, which is empty on success. GDAL handles owned here sit in
 * unique_ptr wrappers, so the many early returns release them.
 */
#include "geo/zchart/ZGisRegions.h"

#include "document/storage/ZBase64Stream.h"
#include "editing/ZDesigner.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/ZSpatialReference.h"
#include "runtime/Globals.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZTempFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "geo/ZGeodataCalls.h"

#include <cmath>
#include <memory>

namespace {

// unique_ptr calls a deleter only for a non-null handle, so a failed open needs no special case
// here.
struct DatasetCloser
{
    void operator()(void *dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct FeatureDeleter
{
    // The pointer is held as void and cast back, because GDAL may declare its handles as distinct
    // pointer types.
    void operator()(void *feature) const { OGR_F_Destroy(static_cast<OGRFeatureH>(feature)); }
};
using Feature = std::unique_ptr<void, FeatureDeleter>;

struct GeometryDeleter
{
    void operator()(void *geometry) const
    {
        OGR_G_DestroyGeometry(static_cast<OGRGeometryH>(geometry));
    }
};
using Geometry = std::unique_ptr<void, GeometryDeleter>;

struct ReferenceDeleter
{
    void operator()(void *reference) const
    {
        OSRDestroySpatialReference(static_cast<OGRSpatialReferenceH>(reference));
    }
};
using Reference = std::unique_ptr<void, ReferenceDeleter>;

struct TransformDeleter
{
    void operator()(void *transform) const
    {
        OCTDestroyCoordinateTransformation(static_cast<OGRCoordinateTransformationH>(transform));
    }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

// The vector dataset at path, read only, without GDAL's error output; null when GDAL cannot
// open it as vector data.
Dataset openVector(const QString &path)
{
    GDALAllRegister();
    // GDAL expects file names in UTF-8 by default. The named array keeps the bytes alive for the
    // open call.
    const QByteArray file = path.toUtf8();
    // The quiet handler must be popped again on every path, or later GDAL errors elsewhere in the
    // program would be silenced as well.
    CPLPushErrorHandler(CPLQuietErrorHandler);
    void *dataset =
        GDALOpenEx(file.constData(), GDAL_OF_VECTOR | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    CPLPopErrorHandler();
    return Dataset(dataset);
}

bool isPolygonType(OGRwkbGeometryType type)
{
    // Flattening drops the Z and M variants, so a polygon layer with heights counts as a polygon
    // layer. Unknown and collection types pass because such layers may contain polygons;
    // addPolygons() later sorts out the individual features.
    const OGRwkbGeometryType flat = wkbFlatten(type);
    return flat == wkbPolygon || flat == wkbMultiPolygon || flat == wkbCurvePolygon ||
        flat == wkbMultiSurface || flat == wkbUnknown || flat == wkbGeometryCollection;
}

QString fieldName(OGRFeatureDefnH definition, int index)
{
    return QString::fromUtf8(OGR_Fld_GetNameRef(OGR_FD_GetFieldDefn(definition, index)));
}

// Adds the rings of the polygons in geometry (a polygon, or a collection of them) to path, y
// turned to point down; rings with a coordinate that is not finite are left out and counted in
// skipped. points counts the points read; false once it passes kMaxGisPoints.
bool addPolygons(OGRGeometryH geometry, QPainterPath *path, qint64 *points, int *skipped)
{
    const OGRwkbGeometryType flat = wkbFlatten(OGR_G_GetGeometryType(geometry));
    if (flat == wkbPolygon) {
        // Ring 0 is the outer boundary and the others are holes. All go into the same path, where
        // the odd-even fill set by the caller cuts the holes out.
        for (int r = 0; r < OGR_G_GetGeometryCount(geometry); ++r) {
            OGRGeometryH ring = OGR_G_GetGeometryRef(geometry, r);
            // The points are counted before they are copied, so an oversized ring is refused
            // before memory is reserved for it.
            const int count = OGR_G_GetPointCount(ring);
            *points += count;
            if (*points > kMaxGisPoints)
                return false;
            // Fewer than three points enclose no area. They still count towards the limit.
            if (count < 3)
                continue;
            QPolygonF polygon;
            polygon.reserve(count);
            bool finite = true;
            for (int i = 0; i < count && finite; ++i) {
                const double x = OGR_G_GetX(ring, i);
                const double y = OGR_G_GetY(ring, i);
                finite = std::isfinite(x) && std::isfinite(y);
                // Map coordinates grow to the north and painter coordinates downwards, so (10, 20)
                // becomes (10, -20).
                polygon << QPointF(x, -y);
            }
            if (finite) {
                // addPolygon() leaves the ring open; closing it ends the subpath before the next
                // ring starts.
                path->addPolygon(polygon);
                path->closeSubpath();
            } else {
                ++*skipped;
            }
        }
        return true;
    }
    if (flat == wkbMultiPolygon || flat == wkbGeometryCollection) {
        // Collections may be nested, hence the recursion. The counters are shared through the
        // pointers, so the limit holds for the sum of all parts.
        for (int g = 0; g < OGR_G_GetGeometryCount(geometry); ++g) {
            if (!addPolygons(OGR_G_GetGeometryRef(geometry, g), path, points, skipped))
                return false;
        }
    }
    // Points, lines and other types add nothing and are no failure; the caller notices them by the
    // empty outline.
    return true;
}

// The name field picked when none is given: a text field called "name" (any case) or "名称",
// else the first text field; empty without text fields.
QString defaultNameField(const QStringList &text)
{
    for (const QString &name : text) {
        if (name.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0 ||
            name == QStringLiteral("名称"))
            return name;
    }
    return text.isEmpty() ? QString() : text.first();
}

ZGisRegionTable failed(const QString &error)
{
    // The table starts out empty, so regions read before a failure are never handed out along with
    // an error.
    ZGisRegionTable table;
    table.error = error;
    return table;
}

const QString kNoFile = QStringLiteral("无法打开该地理数据文件");
const QString kNoPolygons = QStringLiteral("该文件中没有面图层");

} // namespace

ZGisLayerFields readGisLayerFields(const QString &path)
{
    ZGisLayerFields fields;
    const Dataset dataset = openVector(path);
    if (!dataset || GDALDatasetGetLayerCount(dataset.get()) < 1) {
        fields.error = kNoFile;
        return fields;
    }
    // Only the first layer is looked at, here and in readGisRegions(), so the fields offered
    // belong to the layer that is read.
    OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
    if (!isPolygonType(OGR_L_GetGeomType(layer))) {
        fields.error = kNoPolygons;
        return fields;
    }
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    for (int i = 0; i < OGR_FD_GetFieldCount(definition); ++i) {
        switch (OGR_Fld_GetType(OGR_FD_GetFieldDefn(definition, i))) {
        case OFTInteger:
        case OFTInteger64:
        case OFTReal:
            fields.numeric << fieldName(definition, i);
            break;
        case OFTString:
            fields.text << fieldName(definition, i);
            break;
        // Dates, lists and binary fields can serve neither as value nor as name and are left out.
        default:
            break;
        }
    }
    // The text fields stay filled in this case, but the error makes readGisRegions() stop.
    if (fields.numeric.isEmpty())
        fields.error = QStringLiteral("该文件中没有数值字段");
    return fields;
}

ZGisRegionTable readGisRegions(const QString &path, const QString &valueField,
                               const QString &nameField, const QString &targetReference)
{
    // This opens and closes the file once just to check the fields; the reading below opens it
    // again.
    const ZGisLayerFields fields = readGisLayerFields(path);
    if (!fields.error.isEmpty())
        return failed(fields.error);
    if (!fields.numeric.contains(valueField))
        return failed(QStringLiteral("该文件中没有数值字段“%1”").arg(valueField));
    // The name can still be empty when the layer has no text field. That is allowed: nameIndex
    // becomes -1 and the regions are numbered instead.
    const QString names = nameField.isEmpty() ? defaultNameField(fields.text) : nameField;
    if (!names.isEmpty() && !fields.text.contains(names))
        return failed(QStringLiteral("该文件中没有文本字段“%1”").arg(names));

    // Declared before the other handles so that it is destroyed after them: layer, definition and
    // layer reference belong to the dataset and are valid only while it is open.
    const Dataset dataset = openVector(path);
    if (!dataset)
        return failed(kNoFile);
    OGRLayerH layer = GDALDatasetGetLayer(dataset.get(), 0);
    OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
    const int valueIndex = OGR_FD_GetFieldIndex(definition, valueField.toUtf8().constData());
    const int nameIndex =
        names.isEmpty() ? -1 : OGR_FD_GetFieldIndex(definition, names.toUtf8().constData());

    // Outlines go into the target reference when both ends state one.
    Transform transform;
    OGRSpatialReferenceH layerReference = OGR_L_GetSpatialRef(layer);
    Reference target(targetReference.isEmpty() ? nullptr
                                               : zekraNewSpatialReference(targetReference));
    if (layerReference && target) {
        // The layer's reference belongs to the dataset, so the axis order is set on a copy.
        Reference source(OSRClone(layerReference));
        // Since GDAL 3 a reference may demand latitude before longitude, as EPSG:4326 does, while
        // the layer's x holds the longitude. The traditional order keeps x as longitude, so the
        // axes are not swapped.
        OSRSetAxisMappingStrategy(static_cast<OGRSpatialReferenceH>(source.get()),
                                  OAMS_TRADITIONAL_GIS_ORDER);
        CPLPushErrorHandler(CPLQuietErrorHandler);
        transform.reset(
            OCTNewCoordinateTransformation(static_cast<OGRSpatialReferenceH>(source.get()),
                                           static_cast<OGRSpatialReferenceH>(target.get())));
        CPLPopErrorHandler();
        if (!transform)
            return failed(QStringLiteral("无法将该文件的坐标转换到当前地图的坐标系"));
    }

    ZGisRegionTable table;
    table.nameField = names;
    QSet<QString> taken;
    qint64 points = 0;
    int features = 0;
    // Reading starts at the first feature, so the running number below is the feature's place in
    // the file.
    OGR_L_ResetReading(layer);
    // Each feature returned belongs to the caller and is freed at the end of its round, including
    // the rounds left by continue.
    while (Feature feature { OGR_L_GetNextFeature(layer) }) {
        // Features skipped further down count as well, so the limit bounds the work done and not
        // just the regions kept.
        if (++features > kMaxGisFeatures)
            return failed(QStringLiteral("该文件的要素超过 %1 个").arg(kMaxGisFeatures));
        OGRFeatureH handle = static_cast<OGRFeatureH>(feature.get());
        // This geometry still belongs to the feature and must not be destroyed here.
        OGRGeometryH source = OGR_F_GetGeometryRef(handle);
        if (!source)
            continue;
        // Curves become line segments, and the copy is what the transformation changes.
        Geometry geometry(OGR_G_GetLinearGeometry(source, 0, nullptr));
        if (!geometry)
            continue;
        // A region that cannot be placed on the sheet (the transformation fails, or gives
        // points at infinity) fails the whole layer rather than leaving a hole in the map that
        // looks like data.
        const QString unplaced =
            QStringLiteral("第 %1 个要素无法转换到当前地图的坐标系").arg(features);
        if (transform &&
            OGR_G_Transform(static_cast<OGRGeometryH>(geometry.get()),
                            static_cast<OGRCoordinateTransformationH>(transform.get())) !=
                OGRERR_NONE)
            return failed(unplaced);
        QPainterPath outline;
        int skipped = 0;
        if (!addPolygons(static_cast<OGRGeometryH>(geometry.get()), &outline, &points, &skipped))
            return failed(QStringLiteral("该文件的坐标点超过 %1 个").arg(kMaxGisPoints));
        // After a transformation a coordinate that is not finite means the region could not be
        // placed. Without one, only the affected rings are left out and the rest of the feature is
        // used.
        if (transform && skipped > 0)
            return failed(unplaced);
        // Features without any usable ring, such as points or lines, give no region.
        if (outline.isEmpty())
            continue;
        QString name = nameIndex >= 0 && OGR_F_IsFieldSetAndNotNull(handle, nameIndex)
            ? QString::fromUtf8(OGR_F_GetFieldAsString(handle, nameIndex)).trimmed()
            : QString();
        if (name.isEmpty())
            name = QStringLiteral("区域 %1").arg(features);
        // Names are the keys of the region map, so a repeated one would replace the earlier
        // outline. The names "A", "A 2", "A" become "A", "A 2", "A 3": the third is taken, and so
        // is "A 2", so the count moves on to 3.
        if (taken.contains(name)) {
            int n = 2;
            while (taken.contains(QStringLiteral("%1 %2").arg(name).arg(n)))
                ++n;
            name = QStringLiteral("%1 %2").arg(name).arg(n);
        }
        taken.insert(name);
        // A missing value is stored as 0, so the region stays on the map and the values keep step
        // with the names.
        const double value = OGR_F_IsFieldSetAndNotNull(handle, valueIndex)
            ? OGR_F_GetFieldAsDouble(handle, valueIndex)
            : 0.0;
        // With this rule holes stay open whichever way round the file stores its rings.
        outline.setFillRule(Qt::OddEvenFill);
        table.regions.insert(name, outline);
        // Names and values grow together in file order, so entry i of one belongs to entry i of
        // the other.
        table.names << name;
        table.values << (std::isfinite(value) ? value : 0.0);
    }
    // Reached when the layer type allowed polygons but no feature held a usable one.
    if (table.names.isEmpty())
        return failed(kNoPolygons);
    return table;
}

bool writeZmapFile(const ZRegionMap &regions, const QString &path, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    // The file is a JSON object whose "paths" member maps each region name to its outline in
    // base64.
    QJsonObject outlines;
    for (auto it = regions.constBegin(); it != regions.constEnd(); ++it)
        outlines.insert(it.key(), zss::painterPathToBase64(it.value()));
    const QByteArray bytes = QJsonDocument(QJsonObject { { QStringLiteral("paths"), outlines } })
                                 .toJson(QJsonDocument::Compact);
    // The size is checked before the file is opened, so a map that is too large leaves whatever is
    // at the path untouched.
    if (bytes.size() > kMaxRegionMapBytes) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write, for instance on a full disk, is cancelled, so no partial map is committed.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // Success is reported only when the commit itself succeeds.
    return file.commit();
}

ZGisRegionSource::ZGisRegionSource(QObject *parent) : QObject(parent) { }

bool ZGisRegionSource::isGisFile(const QUrl &url) const
{
    // Only the file name decides here, with capitals allowed, so "A.SHP" passes. Whether the
    // content is readable shows when the layer is opened.
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("shp") || suffix == QLatin1String("geojson") ||
        suffix == QLatin1String("json");
}

QVariantMap ZGisRegionSource::layerFields(const QUrl &url) const
{
    const ZGisLayerFields fields = readGisLayerFields(url.toLocalFile());
    return QVariantMap { { QStringLiteral("numeric"), fields.numeric },
                         { QStringLiteral("text"), fields.text },
                         { QStringLiteral("error"), fields.error } };
}

QVariantMap ZGisRegionSource::importLayer(const QUrl &url, const QString &field) const
{
    // The sheet's own system when the sheet being edited is a map.
    QString reference;
    // Without a designer, or on a sheet that is no map, the reference stays empty and the
    // coordinates are kept as they are in the file.
    if (g_designer) {
        if (auto *stage = qobject_cast<ZMapStage *>(g_designer->currentStage()))
            reference = stage->spatialReference();
    }
    // The empty name field lets readGisRegions() pick one itself.
    const ZGisRegionTable table = readGisRegions(url.toLocalFile(), field, QString(), reference);
    const auto failure = [](const QString &error) {
        return QVariantMap { { QStringLiteral("error"), error } };
    };
    if (!table.error.isEmpty())
        return failure(table.error);
    // The region map keeps the GIS file's name, which the panel shows, in a folder of its own
    // named after a new unique file that reserves the name.
    const QString reserved = makeTempFilePath(QStringLiteral("thematic"), QStringLiteral("zmap"));
    if (reserved.isEmpty())
        return failure(QStringLiteral("无法写入区域图文件"));
    // The reserved file is the fallback, used when the name is unusable or the folder cannot be
    // made.
    QString path = reserved;
    // For a reserved file "x/abc.zmap" and a source "roads.shp", the folder is "x/abc" and the map
    // goes to "x/abc/roads.zmap".
    const QString folder = reserved.left(reserved.size() - int(qstrlen(".zmap")));
    const QString name = QFileInfo(url.toLocalFile()).completeBaseName();
    // mkdir() also fails when the folder already exists, so the map never lands among the files of
    // an earlier import.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && QDir().mkdir(folder))
        path = folder + QLatin1Char('/') + name + QStringLiteral(".zmap");
    // This flag separates a map over the limit from a write error, since both make writeZmapFile()
    // return false.
    bool tooLarge = false;
    if (!writeZmapFile(table.regions, path, &tooLarge))
        return failure(tooLarge ? QStringLiteral("区域的轮廓过于复杂，区域图超过 %1 MB")
                                      .arg(kMaxRegionMapBytes / (1024 * 1024))
                                : QStringLiteral("无法写入区域图文件"));
    // Rows and data keep the order of the table. With a single column, value i is the cell of row
    // i in the row-after-row layout that ZChartView uses.
    QVariantList rows;
    for (const QString &name : table.names)
        rows << name;
    QVariantList data;
    for (double value : table.values)
        data << value;
    // The error key is present on success too, as an empty string; on failure it is the only key.
    return QVariantMap { { QStringLiteral("mapUrl"), QUrl::fromLocalFile(path).toString() },
                         { QStringLiteral("rows"), rows },
                         { QStringLiteral("cols"), QVariantList { field } },
                         { QStringLiteral("data"), data },
                         { QStringLiteral("error"), QString() } };
}
