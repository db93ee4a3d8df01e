// Thematic maps from GIS data: the polygons of a shapefile or a GeoJSON file as regions named by
// a text field and valued by a numeric field, transformed into the sheet's system, written as
// a region map, and drawn by the map chart with bars and pies measured against the values.
// The files are written with GDAL here.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZGisRegions.h"
#include "geo/zchart/ZMapChart.h"
#include "geo/zchart/ZRegionMap.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>

using ZTestCompare::near;

namespace {

// One feature: its geometry as WKT, its name, its population (null when not set) and output.
struct GisRow
{
    QByteArray wkt;
    QByteArray name;
    bool hasPop = true;
    int pop = 0;
    double gdp = 0;
};

// Writes a vector file with GDAL's driver of that name: one layer of the geometry type in the
// reference of the EPSG code (none for 0), with the fields NAME (text), POP (integer), GDP
// (real) and CODE (date, which no thematic map reads).
bool writeGisLayer(const QString &path, const char *driverName, int epsg, OGRwkbGeometryType type,
                   const QList<GisRow> &rows)
{
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName(driverName);
    if (!driver)
        return false;
    GDALDatasetH dataset =
        GDALCreate(driver, path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset)
        return false;
    OGRSpatialReferenceH reference = nullptr;
    if (epsg) {
        reference = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(reference, epsg);
        OSRSetAxisMappingStrategy(reference, OAMS_TRADITIONAL_GIS_ORDER);
    }
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "regions", reference, type, nullptr);
    bool ok = layer != nullptr;
    const auto addField = [&](const char *name, OGRFieldType fieldType) {
        OGRFieldDefnH field = OGR_Fld_Create(name, fieldType);
        ok = ok && OGR_L_CreateField(layer, field, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(field);
    };
    addField("NAME", OFTString);
    addField("POP", OFTInteger);
    addField("GDP", OFTReal);
    addField("CODE", OFTDate);
    for (const GisRow &row : rows) {
        if (!ok)
            break;
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH geometry = nullptr;
        char *text = const_cast<char *>(row.wkt.constData());
        ok = OGR_G_CreateFromWkt(&text, nullptr, &geometry) == OGRERR_NONE;
        if (ok) {
            OGR_F_SetGeometryDirectly(feature, geometry);
            OGR_F_SetFieldString(feature, 0, row.name.constData());
            if (row.hasPop)
                OGR_F_SetFieldInteger(feature, 1, row.pop);
            OGR_F_SetFieldDouble(feature, 2, row.gdp);
            OGR_F_SetFieldDateTime(feature, 3, 2020, 1, 1, 0, 0, 0, 0);
            ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
        }
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    if (reference)
        OSRDestroySpatialReference(reference);
    return ok;
}

QByteArray gisSquare(double x, double y, double side)
{
    return QStringLiteral("POLYGON ((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))")
        .arg(x)
        .arg(y)
        .arg(x + side)
        .arg(y + side)
        .toUtf8();
}

// Three provinces of side 1 in a row from west to east, the middle one with a hole of side
// 0.5; a fourth feature repeats a name, a fifth has no population.
QList<GisRow> gisProvinces()
{
    return {
        { gisSquare(10, 50, 1), "West", true, 40, 2.5 },
        { "POLYGON ((11 50,12 50,12 51,11 51,11 50),(11.25 50.25,11.25 50.75,11.75 50.75,"
          "11.75 50.25,11.25 50.25))",
          "Middle", true, 10, 7.25 },
        { gisSquare(12, 50, 1), "East", true, 20, 1 },
        { "MULTIPOLYGON (((13 50,14 50,14 51,13 51,13 50)),((15 50,16 50,16 51,15 51,15 50)))",
          "East", true, 30, 4 },
        { gisSquare(10, 52, 1), "North", false, 0, 3 },
    };
}

// In a 720 x 240 view with margin 10 the map, 6 x 3 units, becomes 700 x 350 scaled down to
// fit 220 high: one unit is 220 / 3 pixels, and the map is centred across.
constexpr double kGisUnit = 220.0 / 3;
QPointF gisProvinceCentre(double west, double south)
{
    const double left = (720 - 6 * kGisUnit) / 2;
    // The map's north edge is y = 53 (the North province's top), at the top margin.
    return QPointF(left + (west + 0.5 - 10) * kGisUnit, 10 + (53 - south - 0.5) * kGisUnit);
}

// How much of the line of pixels from `from` in steps of `step` (n pixels) is covered by a
// colour without green over a white region.
double gisCoveredLength(const QImage &image, QPoint from, QPoint step, int n)
{
    double length = 0;
    for (int k = 0; k < n; ++k, from += step)
        length += (255 - qGreen(image.pixel(from))) / 255.0;
    return length;
}

} // namespace

class TestZThematicGis : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fieldsOfTheLayer_data();
    void fieldsOfTheLayer();
    void regionsAndValuesFromAField_data();
    void regionsAndValuesFromAField();
    void transformedIntoTheSheetsSystem();
    void unusableFiles_data();
    void unusableFiles();
    void thematicMapFromAShapefileField();

private:
    QTemporaryDir m_dir;
    QString m_shapefile;
    QString m_geojson;
};

void TestZThematicGis::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_shapefile = m_dir.filePath("provinces.shp");
    m_geojson = m_dir.filePath("provinces.geojson");
    QVERIFY(writeGisLayer(m_shapefile, "ESRI Shapefile", 4326, wkbPolygon, gisProvinces()));
    QVERIFY(writeGisLayer(m_geojson, "GeoJSON", 4326, wkbUnknown, gisProvinces()));
}

void TestZThematicGis::fieldsOfTheLayer_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("shapefile") << "provinces.shp";
    QTest::newRow("geojson") << "provinces.geojson";
}

void TestZThematicGis::fieldsOfTheLayer()
{
    QFETCH(QString, file);
    const ZGisLayerFields fields = readGisLayerFields(m_dir.filePath(file));
    QCOMPARE(fields.error, QString());
    QCOMPARE(fields.numeric, QStringList({ "POP", "GDP" }));
    QCOMPARE(fields.text, QStringList({ "NAME" }));
}

void TestZThematicGis::regionsAndValuesFromAField_data()
{
    fieldsOfTheLayer_data();
}

// Each feature is a region in feature order, named by NAME (a repeated name numbered), valued
// by the chosen field (0 without a value), with y pointing down and holes left open.
void TestZThematicGis::regionsAndValuesFromAField()
{
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    ZGisRegionTable table = readGisRegions(path, "POP");
    QCOMPARE(table.error, QString());
    QCOMPARE(table.nameField, QString("NAME"));
    QCOMPARE(table.names, QStringList({ "West", "Middle", "East", "East 2", "North" }));
    QCOMPARE(table.values, QVector<double>({ 40, 10, 20, 30, 0 }));
    QCOMPARE(table.regions.value("West").boundingRect(), QRectF(10, -51, 1, 1));
    QCOMPARE(table.regions.value("East 2").boundingRect(), QRectF(13, -51, 3, 1));
    QCOMPARE(table.regions.value("North").boundingRect(), QRectF(10, -53, 1, 1));
    const QPainterPath &middle = table.regions.value("Middle");
    QVERIFY(middle.contains(QPointF(11.1, -50.5)));
    QVERIFY(!middle.contains(QPointF(11.5, -50.5)));

    table = readGisRegions(path, "GDP");
    QCOMPARE(table.values, QVector<double>({ 2.5, 7.25, 1, 4, 3 }));
}

// On a map sheet in Web Mercator the outlines come in metres: one degree of longitude at the
// equator's scale, and the north edge of 51° further from the equator than a degree's width.
// A feature that cannot be placed on a sheet fails the layer.
void TestZThematicGis::transformedIntoTheSheetsSystem()
{
    OGRSpatialReferenceH mercator = OSRNewSpatialReference(nullptr);
    QCOMPARE(OSRImportFromEPSG(mercator, 3857), OGRERR_NONE);
    char *wkt = nullptr;
    OSRExportToWkt(mercator, &wkt);
    const QString target = QString::fromUtf8(wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(mercator);

    const ZGisRegionTable table = readGisRegions(m_shapefile, "POP", QString(), target);
    QCOMPARE(table.error, QString());
    const QRectF west = table.regions.value("West").boundingRect();
    const double metresPerDegree = 6378137.0 * M_PI / 180;
    QVERIFY(near(west.left(), 10 * metresPerDegree, 1e-3));
    QVERIFY(near(west.width(), metresPerDegree, 1e-3));
    const double north = 6378137.0 * std::log(std::tan(M_PI / 4 + 51 * M_PI / 360));
    QVERIFY(near(west.top(), -north, 1e-3));

    // The far side of the earth has no place on an orthographic sheet seen from 0° E: the
    // layer fails instead of losing a region.
    const QString far = m_dir.filePath("far.shp");
    QVERIFY(writeGisLayer(far, "ESRI Shapefile", 4326, wkbPolygon,
                          { gisProvinces().first(),
                            { "POLYGON ((170 0,171 0,171 1,170 1,170 0))", "Far", true, 1, 1 } }));
    const ZGisRegionTable failed =
        readGisRegions(far, "POP", QString(), "+proj=ortho +lat_0=0 +lon_0=0 +datum=WGS84");
    QCOMPARE(failed.error, QString("第 2 个要素无法转换到当前地图的坐标系"));
    QVERIFY(failed.regions.isEmpty());
}

void TestZThematicGis::unusableFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");

    QTest::newRow("no such file") << "missing.shp"
                                  << "POP"
                                  << "无法打开该地理数据文件";
    QTest::newRow("not GIS data") << "garbage.geojson"
                                  << "POP"
                                  << "无法打开该地理数据文件";
    QTest::newRow("points") << "points.geojson"
                            << "POP"
                            << "该文件中没有面图层";
    QTest::newRow("a text field") << "provinces.shp"
                                  << "NAME"
                                  << "该文件中没有数值字段“NAME”";
    QTest::newRow("a date field") << "provinces.shp"
                                  << "CODE"
                                  << "该文件中没有数值字段“CODE”";
}

// A file that gives no polygon layer or no such numeric field gives a clear error and no
// regions.
void TestZThematicGis::unusableFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, field);
    QFETCH(QString, error);
    QFile garbage(m_dir.filePath("garbage.geojson"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("{\"type\": \"FeatureCollection\", \"features\": [");
    garbage.close();
    QVERIFY(writeGisLayer(m_dir.filePath("points.geojson"), "GeoJSON", 4326, wkbPoint,
                          { { "POINT (1 2)", "P", true, 1, 1 } }));

    const ZGisRegionTable table = readGisRegions(m_dir.filePath(file), field);
    QCOMPARE(table.error, error);
    QVERIFY(table.regions.isEmpty());
    QVERIFY(table.names.isEmpty());

    ZGisRegionSource source;
    const QVariantMap imported =
        source.importLayer(QUrl::fromLocalFile(m_dir.filePath(file)), field);
    QCOMPARE(imported.value("error").toString(), error);
    QVERIFY(!imported.contains("mapUrl"));
}

// The whole path: the panel's import of the shapefile's POP field gives a region map and a
// table, and the map chart draws it with bars and then pies on the provinces, measured on the
// picture against the values.
void TestZThematicGis::thematicMapFromAShapefileField()
{
    ZGisRegionSource source;
    QVERIFY(source.isGisFile(QUrl::fromLocalFile(m_shapefile)));
    QVERIFY(!source.isGisFile(QUrl::fromLocalFile(m_dir.filePath("map.svg"))));
    const QVariantMap fields = source.layerFields(QUrl::fromLocalFile(m_shapefile));
    QCOMPARE(fields.value("numeric").toStringList(), QStringList({ "POP", "GDP" }));

    const QVariantMap imported = source.importLayer(QUrl::fromLocalFile(m_shapefile), "POP");
    QCOMPARE(imported.value("error").toString(), QString());
    const QString mapFile = QUrl(imported.value("mapUrl").toString()).toLocalFile();
    // Named after the shapefile, which the panel shows as the region map's name.
    QCOMPARE(QFileInfo(mapFile).fileName(), QString("provinces.zmap"));
    QCOMPARE(checkRegionMap(mapFile), ZRegionMapError::None);
    const ZRegionMap written = readRegionMap(mapFile);
    QCOMPARE(written.keys(), QStringList({ "East", "East 2", "Middle", "North", "West" }));
    // The Middle province keeps its hole through the file.
    QVERIFY(written.value("Middle").contains(QPointF(11.1, -50.5)));
    QVERIFY(!written.value("Middle").contains(QPointF(11.5, -50.5)));
    QCOMPARE(imported.value("cols").toList(), QVariantList { "POP" });

    ZChartView view;
    view.setSize(QSizeF(720, 240));
    view.setChartMargin(10);
    view.setRows(imported.value("rows").toList());
    view.setCols(imported.value("cols").toList());
    view.setData(imported.value("data").toList());
    // A dark colour takes a white outline, which the measures do not count.
    view.setDataPalette({ QColor(150, 0, 0) });
    auto *chart = new ZMapChart;
    chart->setMapSource(QUrl(imported.value("mapUrl").toString()));
    chart->setMapStyle({ { "POP", ZMapChart::MS_Bar } });
    // No outlines: the Middle province's hole would cross the measures.
    chart->setStrokeWidth(0);
    view.setStyle(chart, false);
    const auto render = [&view]() {
        QImage image(720, 240, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.paint(&painter);
        return image;
    };

    // West 40 (the largest), Middle 10, East 20: bars of 50, 12.5 and 25 pixels.
    const struct
    {
        const char *name;
        double west;
        double pop;
    } shown[] = { { "West", 10, 40 }, { "Middle", 11, 10 }, { "East", 12, 20 } };
    QImage image = render();
    for (const auto &province : shown) {
        const QPoint centre = gisProvinceCentre(province.west, 50).toPoint();
        const double height = gisCoveredLength(image, centre - QPoint(0, 27), QPoint(0, 1), 54);
        QVERIFY2(near(height, province.pop / 40 * ZMapChart::kMiniChartSize, 0.6),
                 qPrintable(QStringLiteral("%1: %2 px").arg(province.name).arg(height)));
    }

    // As pies the areas stand as the values: West's pie has the full radius.
    chart->setMapStyle({ { "POP", ZMapChart::MS_Pie } });
    image = render();
    const double fullArea = M_PI * ZMapChart::kMiniPieRadius * ZMapChart::kMiniPieRadius;
    for (const auto &province : shown) {
        const QPoint centre = gisProvinceCentre(province.west, 50).toPoint();
        double area = 0;
        for (int y = -26; y < 26; ++y)
            area += gisCoveredLength(image, centre + QPoint(-26, y), QPoint(1, 0), 52);
        const double expected = fullArea * province.pop / 40;
        QVERIFY2(near(area, expected, 0.01 * expected),
                 qPrintable(QStringLiteral("%1: %2 px², expected %3")
                                .arg(province.name)
                                .arg(area)
                                .arg(expected)));
    }
}

ZEKRA_TEST_MAIN(TestZThematicGis)
#include "tst_zthematicgis.moc"
