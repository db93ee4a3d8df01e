// The history's geodata imports on GeoTIFFs and shapefiles that the test writes with GDAL: what
// each import adds (a new map sheet or the sheet being edited, the picture, the shapes, labels
// and their group) as one undo step, the files it refuses, and the results it drops when the
// conversion failed or its target went away before the result arrived.
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZTestPictures.h"
#include "ZTestShell.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZCairoPdfDevice.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "editing/ZPageExporter.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/GeoReader/ZGeodataImport.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapLabelStyleCommand.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZMapPointLayer.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapeText.h"
#include "visuals/ZStyleShape.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QVariantMap>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <memory>

using ZTestCompare::near;
using ZTestGeo::epsgWkt;
using ZTestGeo::sameReference;

namespace {

const QString kMapGuid = QStringLiteral("DC86AB76-CCF0-4E64-A6FD-769610B9CACF");
const QString kMacroText = QStringLiteral("add geo data");
constexpr double kPageWidth = 800;
constexpr double kPageHeight = 600;
// Conversions run on a worker thread; a slow machine gets time.
constexpr int kImportTimeout = 30000;

QUndoStack *stack()
{
    return history().undoStack();
}

ZStage *mainStage()
{
    return document().mainStage();
}

bool sameGuid(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A 3-band GeoTIFF of size pixels, all of one opaque colour, whose top-left corner is origin
// and whose pixels are step wide and step high (north up), in the reference wkt (none when
// empty).
bool writeGeoTiff(const QString &path, const QSize &size, const QPointF &origin, double step,
                  const QString &wkt)
{
    // The core registers GDAL's drivers only when it first uses geodata itself.
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    if (!driver)
        return false;
    GDALDatasetH dataset = GDALCreate(driver, path.toUtf8().constData(), size.width(),
                                      size.height(), 3, GDT_Byte, nullptr);
    if (!dataset)
        return false;
    double transform[6] = { origin.x(), step, 0, origin.y(), 0, -step };
    bool ok = GDALSetGeoTransform(dataset, transform) == CE_None;
    if (!wkt.isEmpty())
        ok = ok && GDALSetProjection(dataset, wkt.toUtf8().constData()) == CE_None;
    const int values[3] = { 200, 120, 40 };
    for (int band = 0; ok && band < 3; ++band)
        ok = GDALFillRaster(GDALGetRasterBand(dataset, band + 1), values[band], 0) == CE_None;
    GDALClose(dataset);
    return ok;
}

using Row = ZTestGeo::Feature;
using ZTestGeo::writeVector;

bool writeShapefile(const QString &path, int epsg, OGRwkbGeometryType type, const QList<Row> &rows)
{
    return writeVector(path, "ESRI Shapefile", epsg, type, rows);
}

// A map sheet of the shipped template showing extent in wkt, its map area content, as a
// symbol on no page.
ZSymbol *sheetSymbol(const QString &wkt, const QRectF &extent, const QSizeF &content)
{
    const QVariantMap args { { "spatialReference", wkt },
                             { "spatialPosition", extent },
                             { "content", QRectF(QPointF(0, 0), content) } };
    auto *map = qobject_cast<ZMapStage *>(resource().createVisualByGuid(kMapGuid, args));
    if (!map)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(map, true);
    return symbol;
}

ZMapStage *mapOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZMapStage *>(symbol->visual()) : nullptr;
}

ZPage *pageOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZPage *>(symbol->visual()) : nullptr;
}

ZStyleShape *shapeOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZStyleShape *>(symbol->visual()) : nullptr;
}

// The outline a shape symbol draws, in its page's units (the imported symbols lie at (0, 0)).
QPainterPath outlineOf(const ZSymbol *symbol)
{
    ZStyleShape *shape = shapeOf(symbol);
    return shape && shape->geometry() ? shape->geometry()->path() : QPainterPath();
}

ZSymbol *childNamed(const ZPage *page, const QString &name)
{
    for (ZSymbol *symbol : page->symbolChildren()) {
        if (symbol->name() == name)
            return symbol;
    }
    return nullptr;
}

QString text(const QRectF &rect)
{
    return QStringLiteral("(%1, %2, %3 x %4)")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height());
}

// The envelope, in UTM zone 33N, of the edges of a longitude and latitude rectangle, sampled
// as GDAL samples them to size a warp's output.
QRectF utmEnvelope(double west, double north, double east, double south)
{
    OGRSpatialReferenceH geographic = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH utm = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(geographic, 4326);
    OSRImportFromEPSG(utm, 32633);
    OSRSetAxisMappingStrategy(geographic, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(utm, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH transform = OCTNewCoordinateTransformation(geographic, utm);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    constexpr int kSteps = 20;
    for (int i = 0; i <= kSteps; ++i) {
        const double t = double(i) / kSteps;
        const double xs[4] = { west + t * (east - west), west + t * (east - west), west, east };
        const double ys[4] = { north, south, north + t * (south - north),
                               north + t * (south - north) };
        for (int k = 0; k < 4; ++k) {
            double x = xs[k];
            double y = ys[k];
            if (transform && OCTTransform(transform, 1, &x, &y, nullptr)) {
                minX = qMin(minX, x);
                maxX = qMax(maxX, x);
                minY = qMin(minY, y);
                maxY = qMax(maxY, y);
            }
        }
    }
    if (transform)
        OCTDestroyCoordinateTransformation(transform);
    OSRDestroySpatialReference(geographic);
    OSRDestroySpatialReference(utm);
    return QRectF(minX, maxY, maxX - minX, minY - maxY);
}

} // namespace

class TestZGeodataImportService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_files.isValid());
        QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
        QVERIFY(m_core.start());
        // The main window's wait indicator, counted.
        m_window = std::make_unique<ZTestShell>();
        connect(&logger(), &ZLogger::infoChanged, this,
                [this](const QString &info) { m_tips.append(info); });
        m_wgs84 = epsgWkt(4326);
        m_utm = epsgWkt(32633);
        QVERIFY(!m_wgs84.isEmpty() && !m_utm.isEmpty());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_core.stop();
    }

    void init()
    {
        QVERIFY(document().create());
        designer().setDesignPage(nullptr);
        mainStage()->setSize(QSizeF(kPageWidth, kPageHeight));
        designer().setDesignPage(mainStage());
        m_window->setProperty("shown", 0);
        m_window->setProperty("hidden", 0);
        m_tips.clear();
        QCOMPARE(stack()->count(), 0);
    }

    void cleanup()
    {
        while (history().suspendBeginMacro())
            history().endMacro();
        designer().unselectAll();
        document().close();
    }

    void refusedRasters_data();
    void refusedRasters();
    void plainPictureIsPlacedAsPicture();
    void rasterOnNewSheet_data();
    void rasterOnNewSheet();
    void rasterIntoSheetBeingEdited();
    void importZoomsAWideSheetToTheData();
    void importsSideBySideShareTheIndicator();
    void vectorShapesAndLabels();
    void vectorWithoutShapesOrLabels();
    void pointImportSavesAndOpensAsItWas();
    void largePointImportIsOneLayer();
    void pointLabelTakesAFreePlace_data();
    void pointLabelTakesAFreePlace();
    void pointLayerLabelStyleIsOneStep();
    void layoutInPartsPlacesAsAtOnce();
    void labelsShowWhereTheyFit();
    void labelStyleIsOneStep();
    void labelsGetRoomWhenAGroupGoes();
    void labelsGiveWayToGridLabelsAndMarkers();
    void hiddenLabelShowsOnceOutOfItsSheet_data();
    void hiddenLabelShowsOnceOutOfItsSheet();
    void vectorImportOfManyFeatures();
    void failedImports_data();
    void failedImports();
    void targetGoneBeforeResult_data();
    void targetGoneBeforeResult();

private:
    int shown() const { return m_window->property("shown").toInt(); }
    // The import's notes on the information line (other parts write to it too).
    QStringList importTips() const { return m_tips.filter(QStringLiteral("地理数据")); }
    int hidden() const { return m_window->property("hidden").toInt(); }
    QString file(const QString &name) const { return m_files.filePath(name); }
    // Imports points with long names onto the UTM sheet being edited (400 m to a stage unit):
    // "north" at (500, 5600) km, "east" 20 units right of it, "south" 40 units below it and
    // "edge" 10 units inside the map area's right edge. The label group, or null.
    ZSymbol *importCrowdedPoints(ZMapStage *map)
    {
        const QString path = file(QStringLiteral("crowded.shp"));
        if (!writeShapefile(path, 32633, wkbPoint,
                            // East's label would lie on north's; its marker stands just
                            // above north's label, which a label must not cover.
                            { { "POINT (500000 5600000)", "north", "天安门广场北侧长安街" },
                              { "POINT (508000 5603900)", "east", "通州区运河商务区东侧" },
                              { "POINT (500000 5584000)", "south", "丰台区南苑机场旧址" },
                              { "POINT (596000 5650000)", "edge", "边缘处的地名" } }))
            return nullptr;
        const int before = map->symbolChildrenCount();
        history().addShapeFile(QUrl::fromLocalFile(path), true, QStringLiteral("name"),
                               QStringLiteral("label"));
        if (!QTest::qWaitFor([&] { return map->symbolChildrenCount() > before; }, kImportTimeout))
            return nullptr;
        return map->symbolChildren().constLast();
    }
    // A GeoTIFF in WGS 84, 20 x 10 pixels of 0.1 degree from (14, 51): longitude 14 to 16,
    // latitude 50 to 51.
    QString geoTiff(const QString &name) const
    {
        const QString path = file(name);
        return writeGeoTiff(path, QSize(20, 10), QPointF(14, 51), 0.1, m_wgs84) ? path : QString();
    }
    // A UTM zone 33N sheet of 500 x 500 covering x 400 to 600 km and y 5500 to 5700 km, on the
    // main stage (outside the history) and entered as the design page.
    ZMapStage *enterUtmSheet()
    {
        ZSymbol *sheet =
            sheetSymbol(m_utm, QRectF(400000, 5700000, 200000, -200000), QSizeF(500, 500));
        if (!sheet)
            return nullptr;
        mainStage()->appendSymbol(sheet);
        designer().setDesignPage(mapOf(sheet));
        return mapOf(sheet);
    }

    // A point layer on map (outside the history) with a point at each stage place, labelled
    // with its text ("" for none), laid out with the sheet's labels.
    ZMapPointLayer *addPointLayer(ZMapStage *map, const QList<QPair<QPointF, QString>> &points)
    {
        auto *layer = qobject_cast<ZMapPointLayer *>(
            resource().createVisualByGuid(ZKnownTemplates::MapPointLayer, QVariant()));
        if (!layer)
            return nullptr;
        std::vector<ZMapPointLayer::Point> places;
        for (const auto &point : points)
            places.push_back({ map->stage2Spatial(point.first), point.second });
        layer->setPoints(std::move(places), ZMapLabelStyle());
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(layer, true);
        symbol->setName(QStringLiteral("points"));
        map->appendSymbol(symbol);
        ZMapLabels::layout(map);
        return layer;
    }
    // The layer as drawn over the whole sheet on white.
    static QImage drawn(ZMapPointLayer *layer, ZMapStage *map)
    {
        QImage picture(int(map->width()), int(map->height()), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        layer->draw(&painter, QRectF(0, 0, map->width(), map->height()));
        return picture;
    }
    QTemporaryDir m_files;
    ZekraCoreFixture m_core;
    std::unique_ptr<QObject> m_window;
    QStringList m_tips;
    QString m_wgs84;
    QString m_utm;
};

// A file that is no georeferenced raster is refused at once, without the indicator, so the
// caller can add it as a plain picture.
void TestZGeodataImportService::refusedRasters_data()
{
    QTest::addColumn<QUrl>("url");

    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(file("plain.png")));
    QVERIFY(writeGeoTiff(file("unreferenced.tif"), QSize(20, 10), QPointF(14, 51), 0.1, QString()));
    QVERIFY(writeShapefile(file("vector.shp"), 32633, wkbPoint,
                           { { "POINT (500000 5600000)", "a", "b" } }));

    QTest::newRow("plain PNG") << QUrl::fromLocalFile(file("plain.png"));
    QTest::newRow("GeoTIFF without projection") << QUrl::fromLocalFile(file("unreferenced.tif"));
    QTest::newRow("vector file") << QUrl::fromLocalFile(file("vector.shp"));
    QTest::newRow("missing file") << QUrl::fromLocalFile(file("missing.tif"));
    QTest::newRow("not a local file") << QUrl(QStringLiteral("http://127.0.0.1:9/map.tif"));
}

void TestZGeodataImportService::refusedRasters()
{
    QFETCH(QUrl, url);
    QVERIFY(!history().addGeoImageFile(url));
    QCOMPARE(shown(), 0);
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(mainStage()->symbolChildrenCount(), 0);
}

void TestZGeodataImportService::plainPictureIsPlacedAsPicture()
{
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString path = file("dropped.png");
    QVERIFY(picture.save(path));

    clipboard().dropUrls(QPointF(10, 20), { QUrl::fromLocalFile(path) }, true);
    QCOMPARE(shown(), 0);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    ZSymbolVisual *visual = mainStage()->symbolChildren().constFirst()->visual();
    QVERIFY(visual);
    QVERIFY(sameGuid(visual->guidTemplate(), ZKnownTemplates::ImageVisual));
}

// Without a sheet being edited, a new sheet in the file's reference takes half the page along
// the extent's longer side, at the extent's aspect, and shows the picture over its map area
// less a margin of a twentieth of the picture's size on every side; sheet and picture are one
// step.
void TestZGeodataImportService::rasterOnNewSheet_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QSizeF>("content");

    QTest::newRow("wider than high") << QSize(40, 20) << QSizeF(kPageWidth / 2, 200);
    // The extent's height is negative (north up): compared by its size, a high extent takes
    // half the page's height.
    QTest::newRow("higher than wide") << QSize(20, 40) << QSizeF(150, kPageHeight / 2);
}

void TestZGeodataImportService::rasterOnNewSheet()
{
    QFETCH(QSize, pixels);
    QFETCH(QSizeF, content);
    const QString path =
        file(QStringLiteral("raster-%1x%2.tif").arg(pixels.width()).arg(pixels.height()));
    QVERIFY(writeGeoTiff(path, pixels, QPointF(10, 52), 0.1, m_wgs84));
    const QRectF data(10, 52, pixels.width() * 0.1, -pixels.height() * 0.1);
    const QRectF extent = data.adjusted(-0.05 * data.width(), 0.05 * -data.height(),
                                        0.05 * data.width(), -0.05 * -data.height());

    QVERIFY(history().addGeoImageFile(QUrl::fromLocalFile(path)));
    QCOMPARE(shown(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QVERIFY2(importTips().isEmpty(), qPrintable(importTips().join(QLatin1Char('\n'))));

    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), kMacroText);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    ZSymbol *sheet = mainStage()->symbolChildren().constFirst();
    ZMapStage *map = mapOf(sheet);
    QVERIFY(map);
    QVERIFY(sameGuid(map->guidTemplate(), kMapGuid));
    // Named as a new map sheet, not after the page its stage is.
    QCOMPARE(sheet->name(), QStringLiteral("地图1"));
    QCOMPARE(sheet->position(), QPointF(0, 0));
    QVERIFY(sameReference(map->spatialReference(), m_wgs84));
    QVERIFY2(near(map->spatialPosition(), extent, 1e-6), qPrintable(text(map->spatialPosition())));
    const QRectF area = map->mapContentRect();
    QVERIFY2(near(area.width(), content.width(), 1e-6) &&
                 near(area.height(), content.height(), 1e-6),
             qPrintable(text(area)));
    QVERIFY(designer().symbolSelection().contains(sheet));

    QCOMPARE(map->symbolChildrenCount(), 1);
    ZSymbol *picture = map->symbolChildren().constFirst();
    ZSymbolVisual *visual = picture->visual();
    QVERIFY(sameGuid(visual->guidTemplate(), ZKnownTemplates::ImageVisual));
    const QRectF inner = area.adjusted(area.width() / 22, area.height() / 22, -area.width() / 22,
                                       -area.height() / 22);
    QVERIFY2(near(picture->editorRectOnParent(), inner, 0.01),
             qPrintable(text(picture->editorRectOnParent())));
    const QUrl png = visual->attribute()->property("file").toUrl();
    QVERIFY(!QImage(png.toLocalFile()).isNull());

    stack()->undo();
    QCOMPARE(mainStage()->symbolChildrenCount(), 0);
    stack()->redo();
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    QCOMPARE(mapOf(mainStage()->symbolChildren().constFirst())->symbolChildrenCount(), 1);
}

// Inside a sheet, the raster is reprojected into the sheet's reference and only the picture is
// added, where the sheet maps the reprojected extent.
void TestZGeodataImportService::rasterIntoSheetBeingEdited()
{
    const QString path = geoTiff(QStringLiteral("wgs84.tif"));
    QVERIFY(!path.isEmpty());
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);

    QVERIFY(history().addGeoImageFile(QUrl::fromLocalFile(path)));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QVERIFY2(importTips().isEmpty(), qPrintable(importTips().join(QLatin1Char('\n'))));

    QCOMPARE(stack()->count(), 1);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    QCOMPARE(map->symbolChildrenCount(), 1);
    ZSymbol *picture = map->symbolChildren().constFirst();
    QVERIFY(designer().symbolSelection().contains(picture));
    // The picture's place read back in the sheet's units is the raster's extent in UTM
    // metres (about 140 by 110 km), within a pixel of the warp's own output.
    const QRectF placed = map->stage2SpatialRect(picture->editorRectOnParent());
    const QRectF expected = utmEnvelope(14, 51, 16, 50);
    QVERIFY2(near(placed, expected, 2000), qPrintable(text(placed) + " " + text(expected)));
    QVERIFY2(near(picture->editorRectOnParent(), map->spatial2StageRect(placed), 1e-6),
             qPrintable(text(picture->editorRectOnParent())));

    stack()->undo();
    QCOMPARE(map->symbolChildrenCount(), 0);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
}

// A sheet whose extent is far larger than the data (here the whole world) is zoomed to the
// data with a margin of a twentieth of its size, in the import's own step: the picture fills
// the map area but for that margin instead of a few pixels. Undo gives the extent back.
void TestZGeodataImportService::importZoomsAWideSheetToTheData()
{
    const QString path = geoTiff(QStringLiteral("small.tif"));
    QVERIFY(!path.isEmpty());
    ZSymbol *sheet = sheetSymbol(m_wgs84, QRectF(-180, 90, 360, -180), QSizeF(500, 250));
    QVERIFY(sheet);
    mainStage()->appendSymbol(sheet);
    ZMapStage *map = mapOf(sheet);
    designer().setDesignPage(map);
    const QRectF world = map->spatialPosition();

    QVERIFY(history().addGeoImageFile(QUrl::fromLocalFile(path)));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(map->symbolChildrenCount(), 1);
    // Longitude 14 to 16, latitude 50 to 51, with a tenth of a degree around it; the sheet's
    // aspect widens the latitude's side.
    const QRectF zoomed = map->spatialPosition();
    QVERIFY2(near(zoomed.left(), 13.9, 1e-9) && near(zoomed.right(), 16.1, 1e-9),
             qPrintable(text(zoomed)));
    QVERIFY(zoomed.top() > 51 && zoomed.bottom() < 50);
    const QRectF picture = map->symbolChildren().constFirst()->editorRectOnParent();
    const QRectF area = map->mapContentRect();
    QVERIFY2(near(picture.width(), area.width() / 1.1, 0.01), qPrintable(text(picture)));

    stack()->undo();
    QCOMPARE(map->spatialPosition(), world);
    QCOMPARE(map->symbolChildrenCount(), 0);
}

// The indicator shows from the first import to the end of the last, and each import is its own
// step.
void TestZGeodataImportService::importsSideBySideShareTheIndicator()
{
    const QString first = geoTiff(QStringLiteral("first.tif"));
    const QString second = geoTiff(QStringLiteral("second.tif"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());

    QVERIFY(history().addGeoImageFile(QUrl::fromLocalFile(first)));
    QVERIFY(history().addGeoImageFile(QUrl::fromLocalFile(second)));
    QCOMPARE(shown(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(stack()->count(), 2, kImportTimeout);
    QCOMPARE(hidden(), 1);
    QCOMPARE(mainStage()->symbolChildrenCount(), 2);
}

// Points become 6 x 6 markers centred on them, lines unfilled paths, polygons filled paths
// with their holes open; features with the same merge value become one; names come from the
// merge field or are those of new shapes ("形状1"); labels of 9 points, regular, stand right of
// the features' centres. Lines and areas go into the layer's group, markers and labels into a
// label group above it; both go on the sheet being edited as one step, which undo takes off
// that sheet again.
void TestZGeodataImportService::vectorShapesAndLabels()
{
    // A GeoPackage: a shapefile holds one kind of geometry only.
    const QString path = file("places.gpkg");
    const QList<Row> rows {
        { "POINT (500000 5600000)", "Well", "Well A" },
        { "LINESTRING (450000 5650000,550000 5650000)", "road", "" },
        { "LINESTRING (550000 5650000,550000 5550000)", "road", "" },
        { "POLYGON ((420000 5580000,480000 5580000,480000 5520000,420000 5520000,"
          "420000 5580000),(440000 5560000,460000 5560000,460000 5540000,440000 5540000,"
          "440000 5560000))",
          "", "Lake" },
    };
    QVERIFY(writeVector(path, "GPKG", 32633, wkbUnknown, rows));
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);

    history().addShapeFile(QUrl::fromLocalFile(path), true, QStringLiteral("name"),
                           QStringLiteral("label"));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QVERIFY2(importTips().isEmpty(), qPrintable(importTips().join(QLatin1Char('\n'))));

    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), kMacroText);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    QCOMPARE(map->symbolChildrenCount(), 2);
    ZSymbol *group = map->symbolChildren().constFirst();
    QCOMPARE(group->name(), QStringLiteral("places"));
    ZPage *page = pageOf(group);
    QVERIFY(page);
    QVERIFY(!ZMapLabels::isLabelGroup(page));
    QCOMPARE(page->symbolChildrenName(), QStringList({ "road", "形状1" }));
    ZSymbol *labelGroup = map->symbolChildren().constLast();
    QCOMPARE(labelGroup->name(), QStringLiteral("places 注记"));
    ZPage *labelPage = pageOf(labelGroup);
    QVERIFY(ZMapLabels::isLabelGroup(labelPage));
    QCOMPARE(labelPage->symbolChildrenName(), QStringList({ "Well", "Well A", "Lake" }));
    QVERIFY(ZMapLabels::style(labelPage) == ZMapLabelStyle());

    const QPointF well = map->spatial2Stage(QPointF(500000, 5600000));
    ZSymbol *marker = childNamed(labelPage, QStringLiteral("Well"));
    QVERIFY(qobject_cast<ZRectangle *>(shapeOf(marker)->geometry()));
    QVERIFY2(
        near(outlineOf(marker).boundingRect(), QRectF(well - QPointF(3, 3), QSizeF(6, 6)), 1e-6),
        qPrintable(text(outlineOf(marker).boundingRect())));

    ZSymbol *road = childNamed(page, QStringLiteral("road"));
    QCOMPARE(shapeOf(road)->fillStyle(), int(Qt::NoBrush));
    QCOMPARE(shapeOf(road)->penFillStyle(), int(Qt::SolidPattern));
    const QRectF roadBox = map->spatial2StageRect(QRectF(450000, 5650000, 100000, -100000));
    QVERIFY2(near(outlineOf(road).boundingRect(), roadBox, 1e-6),
             qPrintable(text(outlineOf(road).boundingRect())));

    ZSymbol *lake = childNamed(page, QStringLiteral("形状1"));
    QVERIFY(qobject_cast<ZShapePath *>(shapeOf(lake)->geometry()));
    QCOMPARE(shapeOf(lake)->penFillStyle(), int(Qt::NoBrush));
    QCOMPARE(shapeOf(lake)->fillStyle(), int(Qt::SolidPattern));
    QVERIFY(outlineOf(lake).contains(map->spatial2Stage(QPointF(430000, 5570000))));
    QVERIFY(!outlineOf(lake).contains(map->spatial2Stage(QPointF(450000, 5550000))));

    ZSymbol *label = childNamed(labelPage, QStringLiteral("Well A"));
    QVERIFY(ZMapLabels::isLabel(label));
    auto *labelText = qobject_cast<ZShapeText *>(shapeOf(label)->geometry());
    QVERIFY(labelText);
    QCOMPARE(labelText->text(), QStringLiteral("Well A"));
    // 9 points at 96 dpi are 12 pixels; the left edge 4 points (5.33 pixels) right of the
    // point, the middle level with it.
    QCOMPARE(labelText->font().pixelSize(), 12);
    QVERIFY(!labelText->font().bold());
    const QRectF box = label->editorRectOnParent();
    QVERIFY2(near(box.left(), well.x() + 4 * 96.0 / 72, 1e-6) &&
                 near(box.center().y(), well.y(), 1e-6),
             qPrintable(text(box)));
    QVERIFY(box.height() < 20);
    QVERIFY(shapeOf(label)->isVisible());

    stack()->undo();
    QCOMPARE(map->symbolChildrenCount(), 0);
    stack()->redo();
    QCOMPARE(map->symbolChildrenCount(), 2);
}

// A file of many polygons and lines: a shape per feature named by its merge value, whose
// outline is the one the path setters give the feature's points (the reader keeps a ring's
// points last to first) and whose colours are the import's; a label per feature. The shapes'
// random colours are not listed as used styles; a colour the user gives a shape later is.
void TestZGeodataImportService::vectorImportOfManyFeatures()
{
    constexpr int kPolygons = 150;
    constexpr int kLines = 30;
    const QPointF origin(420000, 5680000);
    // Polygon i: twelve vertices around its centre, every other one drawn in.
    auto vertices = [&](int i) {
        const QPointF centre = origin + QPointF(i % 15 * 10000, -(i / 15) * 10000);
        QList<QPointF> points;
        for (int k = 0; k < 12; ++k) {
            const double angle = 2 * M_PI * k / 12;
            const double radius = k % 2 ? 2500 : 4000;
            // Whole metres, which the file's text holds exactly.
            points << centre +
                    QPointF(std::round(radius * std::cos(angle)),
                            std::round(radius * std::sin(angle)));
        }
        return points;
    };
    auto wktOf = [](const QList<QPointF> &points, bool closed) {
        QStringList texts;
        for (const QPointF &p : points)
            texts << QStringLiteral("%1 %2").arg(p.x(), 0, 'f', 3).arg(p.y(), 0, 'f', 3);
        if (closed)
            texts << texts.constFirst();
        return closed ? QStringLiteral("POLYGON ((%1))").arg(texts.join(QLatin1Char(',')))
                      : QStringLiteral("LINESTRING (%1)").arg(texts.join(QLatin1Char(',')));
    };
    auto lineOf = [&](int i) {
        const QPointF start = origin + QPointF(i * 5000, -160000);
        return QList<QPointF> { start, start + QPointF(3000, -8000),
                                start + QPointF(1000, -15000) };
    };
    QList<Row> rows;
    for (int i = 0; i < kPolygons; ++i)
        rows << Row { wktOf(vertices(i), true).toUtf8(), QByteArray("P") + QByteArray::number(i),
                      QByteArray("L") + QByteArray::number(i) };
    for (int i = 0; i < kLines; ++i)
        rows << Row { wktOf(lineOf(i), false).toUtf8(), QByteArray("R") + QByteArray::number(i),
                      QByteArray() };
    const QString path = file("many.gpkg");
    QVERIFY(writeVector(path, "GPKG", 32633, wkbUnknown, rows));
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    ZSubCategorize *used = resource().usedShapeStyleCategorize();
    const int usedBefore = used->count();

    history().addShapeFile(QUrl::fromLocalFile(path), true, QStringLiteral("name"),
                           QStringLiteral("label"));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QVERIFY2(importTips().isEmpty(), qPrintable(importTips().join(QLatin1Char('\n'))));
    QCOMPARE(map->symbolChildrenCount(), 2);
    ZPage *shapePage = pageOf(map->symbolChildren().constFirst());
    ZPage *labelPage = pageOf(map->symbolChildren().constLast());
    QVERIFY(shapePage && labelPage);
    QCOMPARE(shapePage->symbolChildrenCount(), kPolygons + kLines);
    QCOMPARE(labelPage->symbolChildrenCount(), kPolygons);
    ZPage *page = shapePage;
    // The labels, all in the text template's style, count for one used style at most.
    QVERIFY(used->count() <= usedBefore + 1);

    // The outline the path setters give the points, last to first, on the map.
    auto bySetters = [&](QList<QPointF> points, bool closed) {
        if (closed)
            points << points.constFirst();
        QPainterPath expected;
        for (int k = points.size() - 1; k >= 0; --k) {
            const QPointF p = map->spatial2Stage(points.at(k));
            if (k == points.size() - 1)
                expected.moveTo(p);
            else
                expected.lineTo(p);
        }
        std::unique_ptr<QObject> made(
            resource().createVisualByGuid(ZResource::defaltShapeGroup(), QVariant()));
        auto *shape = qobject_cast<ZStyleShape *>(made.get());
        auto *outline = shape ? qobject_cast<ZShapePath *>(shape->geometry()) : nullptr;
        if (!outline)
            return QPainterPath();
        outline->setPath(expected);
        outline->setRect(expected.boundingRect());
        shape->adjustEditorRect(expected.boundingRect(), false);
        return outline->path();
    };
    QSet<QRgb> colours;
    for (int i = 0; i < kPolygons; ++i) {
        ZSymbol *symbol = childNamed(page, QStringLiteral("P%1").arg(i));
        QVERIFY2(symbol, qPrintable(QStringLiteral("P%1").arg(i)));
        ZStyleShape *shape = shapeOf(symbol);
        QVERIFY(!resource().usedShapeStyleOf(shape));
        QCOMPARE(outlineOf(symbol), bySetters(vertices(i), true));
        QCOMPARE(shape->fillStyle(), int(Qt::SolidPattern));
        QCOMPARE(shape->penFillStyle(), int(Qt::NoBrush));
        colours.insert(shape->fillColor().rgba());
        QVERIFY(childNamed(labelPage, QStringLiteral("L%1").arg(i)));
    }
    for (int i = 0; i < kLines; ++i) {
        ZSymbol *symbol = childNamed(page, QStringLiteral("R%1").arg(i));
        QVERIFY(symbol);
        QVERIFY(!resource().usedShapeStyleOf(shapeOf(symbol)));
        QCOMPARE(outlineOf(symbol), bySetters(lineOf(i), false));
        QCOMPARE(shapeOf(symbol)->fillStyle(), int(Qt::NoBrush));
        QCOMPARE(shapeOf(symbol)->penFillStyle(), int(Qt::SolidPattern));
    }
    // Random colours: far more than one among the polygons.
    QVERIFY(colours.size() > kPolygons / 2);

    const int listed = used->count();
    ZStyleShape *first = shapeOf(childNamed(page, QStringLiteral("P0")));
    first->setFillColor(QColor(12, 34, 56));
    QVERIFY(resource().usedShapeStyleOf(first));
    QCOMPARE(used->count(), listed + 1);
}

// Without shapes and without a label field the layer still gives its group, empty, here on a
// new sheet in the file's reference.
void TestZGeodataImportService::vectorWithoutShapesOrLabels()
{
    const QString path = file("roads.shp");
    QVERIFY(writeShapefile(path, 32633, wkbLineString,
                           { { "LINESTRING (450000 5650000,550000 5600000)", "a", "b" } }));

    history().addShapeFile(QUrl::fromLocalFile(path), false, QString(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);

    QCOMPARE(stack()->count(), 1);
    QCOMPARE(mainStage()->symbolChildrenCount(), 1);
    ZMapStage *map = mapOf(mainStage()->symbolChildren().constFirst());
    QVERIFY(map);
    QVERIFY(sameReference(map->spatialReference(), m_utm));
    QVERIFY2(near(map->spatialPosition(), QRectF(445000, 5652500, 110000, -55000), 1e-3),
             qPrintable(text(map->spatialPosition())));
    QCOMPARE(map->symbolChildrenCount(), 1);
    ZSymbol *group = map->symbolChildren().constFirst();
    QCOMPARE(group->name(), QStringLiteral("roads"));
    QCOMPARE(pageOf(group)->symbolChildrenCount(), 0);

    stack()->undo();
    QCOMPARE(mainStage()->symbolChildrenCount(), 0);
}

// A file of named points: each marker is the rectangle template's shape placed at its point
// (it saves as that shape does), the import is one undo step, and the saved document opens
// with every marker and label of the group as it was.
void TestZGeodataImportService::pointImportSavesAndOpensAsItWas()
{
    constexpr int kCount = 300;
    QList<Row> rows;
    for (int i = 0; i < kCount; ++i) {
        rows << Row { QStringLiteral("POINT (%1 %2)")
                          .arg(420000 + (i % 20) * 8000)
                          .arg(5680000 - (i / 20) * 10000)
                          .toUtf8(),
                      QByteArray("P") + QByteArray::number(i),
                      QStringLiteral("地点%1").arg(i).toUtf8() };
    }
    const QString path = file(QStringLiteral("points.shp"));
    QVERIFY(writeShapefile(path, 32633, wkbPoint, rows));
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);

    history().addShapeFile(QUrl::fromLocalFile(path), true, QStringLiteral("name"),
                           QStringLiteral("label"));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QVERIFY2(importTips().isEmpty(), qPrintable(importTips().join(QLatin1Char('\n'))));
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(map->symbolChildrenCount(), 1);
    ZPage *group = pageOf(map->symbolChildren().constFirst());
    QVERIFY(group);
    QCOMPARE(group->symbolChildrenCount(), 2 * kCount);

    // Name, kind and place of every symbol of the group, in its order.
    auto listing = [](const ZPage *page) {
        QStringList lines;
        for (ZSymbol *symbol : page->symbolChildren()) {
            ZStyleShape *shape = shapeOf(symbol);
            const char *kind = !shape                           ? "other"
                : qobject_cast<ZRectangle *>(shape->geometry()) ? "marker"
                : ZMapLabels::isLabel(symbol)                   ? "label"
                                                                : "shape";
            const QRectF box = symbol->editorRectOnParent();
            lines << QStringLiteral("%1 %2 %3 %4 %5 %6")
                         .arg(kind, symbol->name())
                         .arg(box.x(), 0, 'f', 4)
                         .arg(box.y(), 0, 'f', 4)
                         .arg(box.width(), 0, 'f', 4)
                         .arg(box.height(), 0, 'f', 4);
        }
        return lines;
    };
    const QStringList imported = listing(group);
    QCOMPARE(imported.filter(QRegularExpression(QStringLiteral("^marker "))).size(), kCount);
    QCOMPARE(imported.filter(QRegularExpression(QStringLiteral("^label "))).size(), kCount);
    QVERIFY(imported.contains(
        QStringLiteral("marker P1 %1 %2 6.0000 6.0000")
            .arg(map->spatial2Stage(QPointF(428000, 5680000)).x() - 3, 0, 'f', 4)
            .arg(map->spatial2Stage(QPointF(428000, 5680000)).y() - 3, 0, 'f', 4)));

    // A marker (the markers come first) saves as the template's rectangle made for its point.
    for (int index : { 0, kCount - 1 }) {
        ZSymbol *marker = group->symbolChildren().at(index);
        const QRectF box = marker->editorRectOnParent();
        std::unique_ptr<QObject> made(
            resource().createVisualByGuid(ZKnownTemplates::Rectangle, QVariant()));
        auto *expected = qobject_cast<ZStyleShape *>(made.get());
        auto *rectangle = expected ? qobject_cast<ZRectangle *>(expected->geometry()) : nullptr;
        QVERIFY(rectangle);
        rectangle->setArgs(box);
        rectangle->resetEditorRect(box, false);
        ZMapStage::setKeepsPageSize(expected, true);
        QJsonObject saved;
        QJsonObject templates;
        QVERIFY(shapeOf(marker)->onSerialize(saved, false));
        QVERIFY(expected->onSerialize(templates, false));
        QCOMPARE(saved, templates);
    }

    stack()->undo();
    QCOMPARE(map->symbolChildrenCount(), 0);
    stack()->redo();
    QCOMPARE(map->symbolChildrenCount(), 1);

    const QUrl saved = QUrl::fromLocalFile(file(QStringLiteral("points.zis")));
    QVERIFY(document().save(saved));
    document().close();
    QVERIFY(document().open(saved));
    QVERIFY(mainStage());
    ZMapStage *reopened = nullptr;
    for (ZSymbol *child : mainStage()->symbolChildren())
        reopened = mapOf(child) ? mapOf(child) : reopened;
    QVERIFY(reopened);
    QCOMPARE(reopened->symbolChildrenCount(), 1);
    ZPage *reopenedGroup = pageOf(reopened->symbolChildren().constFirst());
    QVERIFY(reopenedGroup);
    QVERIFY(ZMapLabels::isLabelGroup(reopenedGroup));
    QCOMPARE(listing(reopenedGroup), imported);
}

// The sheet lays its labels out: a label that would overlap one shown before it or leave the
// map area is hidden (not cut); a zoom that leaves room shows it again, each label keeping its
// size and its offset from its point. Lines and areas imported later go below the labels and
// markers of earlier imports.
// A large point file becomes one point layer: one symbol drawing every marker and label, one
// undo step, the labels laid out by the sheet's collision rule, the points following the
// extent, and a saved document opening with the same points.
void TestZGeodataImportService::largePointImportIsOneLayer()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    map->setMapMargin(0);
    ZMapDecoration *decoration = map->mapDecoration();
    decoration->clearMapGrid(true);
    auto *graticule = new ZMapGrid(map, QStringLiteral("Graticule"));
    graticule->setXInterval(0.25);
    graticule->setYInterval(0.25);
    decoration->appendMapGrid(graticule);

    // Places scattered over the sheet's extent (point 51 at a known place); the rest lie east
    // of it, off the map.
    constexpr int kCount = 2000;
    QList<Row> rows;
    quint32 seed = 4242;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(range));
    };
    for (int i = 0; i < kCount; ++i) {
        const int x = i == 51 ? 404950 : 401000 + next(198000) + (i < 300 ? 0 : 300000);
        const int y = i == 51 ? 5694050 : 5501000 + next(198000);
        rows << Row { QStringLiteral("POINT (%1 %2)").arg(x).arg(y).toUtf8(),
                      QByteArray("P") + QByteArray::number(i),
                      i % 7 == 3 ? QByteArray() : QStringLiteral("地点%1号").arg(i).toUtf8() };
    }
    const QString path = file(QStringLiteral("many.shp"));
    QVERIFY(writeShapefile(path, 32633, wkbPoint, rows));
    history().addShapeFile(QUrl::fromLocalFile(path), true, QStringLiteral("name"),
                           QStringLiteral("label"));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);
    QVERIFY2(importTips().isEmpty(), qPrintable(importTips().join(QLatin1Char('\n'))));
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(map->symbolChildrenCount(), 1);
    ZSymbol *symbol = map->symbolChildren().constFirst();
    auto *layer = qobject_cast<ZMapPointLayer *>(symbol->visual());
    QVERIFY(layer);
    QCOMPARE(symbol->name(), QStringLiteral("many"));
    QCOMPARE(layer->pointCount(), kCount);
    QCOMPARE(layer->points().at(51).projected, QPointF(404950, 5694050));
    QCOMPARE(layer->points().at(3).label, QString());
    QCOMPARE(layer->points().at(4).label, QStringLiteral("地点4号"));

    // The collision rule: a shown label lies inside the map area and meets no grid label, no
    // other shown label and no marker but its own.
    auto checkLayout = [&](const char *when) {
        const QList<QRectF> gridLabels = decoration->gridLabelAreas();
        const QRectF area = map->mapContentRect();
        QList<QRectF> shown;
        for (int i = 0; i < kCount; ++i) {
            if (!layer->labelShown(i))
                continue;
            const QPointF point = layer->placeOn(map, i);
            const QRectF box = layer->labelAt(i, point);
            QVERIFY2(!box.isEmpty() && area.contains(box), when);
            for (const QRectF &grid : gridLabels)
                QVERIFY2(!box.intersects(grid), when);
            for (const QRectF &other : qAsConst(shown))
                QVERIFY2(!box.intersects(other), when);
            for (int k = 0; k < kCount; ++k) {
                const QRectF marker = ZMapPointLayer::markerAt(layer->placeOn(map, k));
                QVERIFY2(k == i || !box.intersects(marker), when);
            }
            shown << box;
        }
        QVERIFY2(shown.size() > 20 && shown.size() < kCount,
                 qPrintable(QStringLiteral("%1: %2 shown").arg(when).arg(shown.size())));
        QCOMPARE(decoration->keptClear().size(), shown.size());
    };
    checkLayout("after the import");

    // The points follow the extent: zoomed in, each stands at its projected place and more
    // labels find room.
    const int before = layer->shownLabelCount();
    map->setSpatialPosition(QRectF(400000, 5700000, 100000, -100000));
    QVERIFY(near(layer->placeOn(map, 51), map->spatial2Stage(QPointF(404950, 5694050)), 1e-9));
    QCOMPARE(symbol->position(), QPointF(0, 0));
    checkLayout("zoomed in");
    QVERIFY(layer->shownLabelCount() != before);

    // What the layer paints: a marker's light cyan at a point inside the map area.
    QImage picture(int(map->width()), int(map->height()), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        QPainter painter(&picture);
        layer->draw(&painter, QRectF(0, 0, map->width(), map->height()));
    }
    int inside = -1;
    for (int i = 0; i < kCount && inside < 0; ++i) {
        if (map->mapContentRect().adjusted(10, 10, -10, -10).contains(layer->placeOn(map, i)))
            inside = i;
    }
    QVERIFY(inside >= 0);
    const QPoint centre = layer->placeOn(map, inside).toPoint();
    QVERIFY(ZTestCompare::nearRgb(picture.pixelColor(centre), QColor(128, 200, 200), 2));

    // Exported, the shown labels are text in the PDF and the markers vectors (no picture); a
    // PNG shows the markers.
    QString shownLabel;
    for (int i = 0; i < kCount && shownLabel.isEmpty(); ++i)
        shownLabel = layer->labelShown(i) ? layer->points().at(size_t(i)).label : QString();
    const QString pdf = file(QStringLiteral("layer.pdf"));
    {
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::WriteOnly));
        ZCairoPdfDevice device(&out);
        device.setPageSize(map->size() * 72.0 / 96.0);
        QPainter painter(&device);
        ZPageExporter::paintPage(&painter, map, {});
        painter.end();
        QVERIFY(device.finish());
    }
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
    QVERIFY(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.contains(shownLabel), qPrintable(shownLabel + QStringLiteral(" not in ") + text));
    QProcess pdfimages;
    pdfimages.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
    QVERIFY(pdfimages.waitForFinished(60000));
    QCOMPARE(pdfimages.readAllStandardOutput().trimmed().split('\n').size(), 2);
    QImage exported(map->size().toSize(), QImage::Format_ARGB32_Premultiplied);
    exported.fill(Qt::white);
    {
        QPainter painter(&exported);
        ZPageExporter::paintPage(&painter, map, {});
    }
    QVERIFY(ZTestCompare::nearRgb(exported.pixelColor(centre), QColor(128, 200, 200), 8));

    stack()->undo();
    QCOMPARE(map->symbolChildrenCount(), 0);
    stack()->redo();
    QCOMPARE(map->symbolChildrenCount(), 1);

    // The layer goes with the document: what it held is kept for the comparison.
    const std::vector<ZMapPointLayer::Point> imported = layer->points();
    const int shownBefore = layer->shownLabelCount();
    const QUrl saved = QUrl::fromLocalFile(file(QStringLiteral("layer.zis")));
    QVERIFY(document().save(saved));
    document().close();
    QVERIFY(document().open(saved));
    ZMapStage *reopened = nullptr;
    for (ZSymbol *child : mainStage()->symbolChildren())
        reopened = mapOf(child) ? mapOf(child) : reopened;
    QVERIFY(reopened);
    QCOMPARE(reopened->symbolChildrenCount(), 1);
    auto *again = qobject_cast<ZMapPointLayer *>(reopened->symbolChildren().constFirst()->visual());
    QVERIFY(again);
    QCOMPARE(again->pointCount(), kCount);
    for (int i : { 0, 3, 51, kCount - 1 }) {
        QCOMPARE(again->points().at(i).projected, imported.at(i).projected);
        QCOMPARE(again->points().at(i).label, imported.at(i).label);
    }
    QVERIFY(near(again->placeOn(reopened, 51), reopened->spatial2Stage(QPointF(404950, 5694050)),
                 1e-9));
    QCOMPARE(again->shownLabelCount(), shownBefore);
}

// A point layer's label whose own place (right of its point) is taken moves to the other side,
// then above, then below its point, and is hidden only when none is free. What takes a place:
// another point's marker, a label shown before it, the edge of the map area. The label is drawn
// where it was placed.
void TestZGeodataImportService::pointLabelTakesAFreePlace_data()
{
    QTest::addColumn<QList<QPointF>>("markers");
    QTest::addColumn<QList<QPointF>>("labelledBefore");
    QTest::addColumn<double>("fromRightEdge");
    QTest::addColumn<int>("place");

    using L = ZMapPointLayer;
    const QList<QPointF> none;
    const QPointF right(15, 0);
    const QPointF left(-15, 0);
    const QPointF above(0, -12);
    const QPointF below(0, 12);
    QTest::newRow("free") << none << none << 0.0 << int(L::AtOffset);
    QTest::newRow("marker on the right")
        << QList<QPointF> { right } << none << 0.0 << int(L::Opposite);
    QTest::newRow("markers on both sides")
        << QList<QPointF> { right, left } << none << 0.0 << int(L::Above);
    QTest::newRow("only below free")
        << QList<QPointF> { right, left, above } << none << 0.0 << int(L::Below);
    QTest::newRow("no place free")
        << QList<QPointF> { right, left, above, below } << none << 0.0 << int(L::Hidden);
    QTest::newRow("map edge on the right") << none << none << 10.0 << int(L::Opposite);
    // That label lies over this label's right place, not over its marker or left place.
    QTest::newRow("label shown before it")
        << none << QList<QPointF> { QPointF(0, -10) } << 0.0 << int(L::Opposite);
}

void TestZGeodataImportService::pointLabelTakesAFreePlace()
{
    QFETCH(QList<QPointF>, markers);
    QFETCH(QList<QPointF>, labelledBefore);
    QFETCH(double, fromRightEdge);
    QFETCH(int, place);
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    map->mapDecoration()->clearMapGrid(true);
    const QRectF area = map->mapContentRect();
    const QPointF point(fromRightEdge > 0 ? area.right() - fromRightEdge : area.center().x(),
                        area.center().y());
    const QString label = QStringLiteral("地名甲");
    QList<QPair<QPointF, QString>> points;
    for (const QPointF &other : labelledBefore)
        points << qMakePair(point + other, QStringLiteral("地名乙"));
    const int index = points.size();
    points << qMakePair(point, label);
    for (const QPointF &other : markers)
        points << qMakePair(point + other, QString());
    ZMapPointLayer *layer = addPointLayer(map, points);
    QVERIFY(layer);

    for (int i = 0; i < index; ++i)
        QCOMPARE(int(layer->labelPlace(i)), int(ZMapPointLayer::AtOffset));
    QCOMPARE(int(layer->labelPlace(index)), place);
    const QPointF at = layer->placeOn(map, index);
    QVERIFY(near(at, point, 1e-6));
    if (place == ZMapPointLayer::Hidden) {
        QVERIFY(!layer->labelShown(index));
        return;
    }
    const QRectF box = layer->labelAt(index, at);
    QCOMPARE(box, layer->labelAt(index, at, ZMapPointLayer::LabelPlace(place)));
    QVERIFY(area.contains(box));
    QVERIFY(!box.intersects(ZMapPointLayer::markerAt(at)));
    for (int i = 0; i < layer->pointCount(); ++i) {
        const QPointF other = layer->placeOn(map, i);
        QVERIFY(i == index || !box.intersects(ZMapPointLayer::markerAt(other)));
        QVERIFY(i == index || !layer->labelShown(i) || !box.intersects(layer->labelAt(i, other)));
    }
    // Drawn where it was placed: its letters are in its box.
    QVERIFY(ZTestPictures::darkPixels(drawn(layer, map),
                                      box.adjusted(1, 1, -1, -1).toAlignedRect()) > 10);
}

// A point layer's label style is edited as a label group's is: one step that restyles, lays out
// and repaints the labels, saved with the layer; undo gives back the style and the pixels; a
// value out of range is refused with a reason and changes nothing.
void TestZGeodataImportService::pointLayerLabelStyleIsOneStep()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    map->mapDecoration()->clearMapGrid(true);
    const QPointF centre = map->mapContentRect().center();
    ZMapPointLayer *layer =
        addPointLayer(map,
                      { { centre, QStringLiteral("天安门广场") },
                        { centre + QPointF(0, 40), QStringLiteral("丰台区") } });
    QVERIFY(layer);
    ZSymbol *symbol = layer->symbolParent();
    ZGeoUtil util;
    QVERIFY(util.isMapLabelGroup(symbol));
    QCOMPARE(util.mapLabelStyle(symbol).value("size").toDouble(), 9.0);
    const QImage before = drawn(layer, map);
    const QRectF box = layer->labelAt(0, layer->placeOn(map, 0));
    QVERIFY(layer->labelShown(0));

    QVERIFY(!util.setMapLabelStyle(symbol, { { "size", 100 } }).isEmpty());
    QCOMPARE(util.setMapLabelStyle(symbol, { { "halo", false } }), QString());
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(drawn(layer, map), before);

    QCOMPARE(util.setMapLabelStyle(symbol, { { "size", 15 }, { "halo", true } }), QString());
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(stack()->undoText(), QStringLiteral("修改注记样式"));
    QCOMPARE(layer->labelStyle().size, 15.0);
    QVERIFY(layer->labelStyle().halo);
    const QRectF larger = layer->labelAt(0, layer->placeOn(map, 0));
    QVERIFY(larger.height() > box.height() && larger.width() > box.width());
    QVERIFY(near(larger.left(), box.left(), 1e-6));
    QVERIFY(layer->labelShown(0));
    const QImage restyled = drawn(layer, map);
    QVERIFY(restyled != before);
    // The halo: white pixels ring the letters where the sheet was white before too, so the
    // larger letters are the check; their ink reaches past the old box.
    QVERIFY(ZTestPictures::darkPixels(restyled, larger.toAlignedRect()) >
            ZTestPictures::darkPixels(before, box.toAlignedRect()));
    QJsonObject json;
    QVERIFY(layer->onSerialize(json, false));
    const QJsonObject style = json.value("mapPoints").toObject().value("style").toObject();
    QCOMPARE(style.value("size").toDouble(), 15.0);
    QCOMPARE(style.value("halo").toBool(), true);

    stack()->undo();
    QCOMPARE(layer->labelStyle(), ZMapLabelStyle());
    QCOMPARE(layer->labelAt(0, layer->placeOn(map, 0)), box);
    QCOMPARE(drawn(layer, map), before);
    stack()->redo();
    QCOMPARE(layer->labelStyle().size, 15.0);
    QCOMPARE(drawn(layer, map), restyled);
}

// The layout the import does a part at a time places the same labels, and keeps the same
// room clear for them, as the layout at once; a sheet zoomed between two parts is laid out for
// its new extent.
void TestZGeodataImportService::layoutInPartsPlacesAsAtOnce()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    const QRectF area = map->mapContentRect();
    QList<QPair<QPointF, QString>> points;
    quint32 seed = 99;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % 10000) / 10000;
    };
    for (int i = 0; i < 1200; ++i) {
        const QPointF place(area.left() + next() * area.width(),
                            area.top() + next() * area.height());
        points << qMakePair(place, QStringLiteral("地点%1").arg(i));
    }
    ZMapPointLayer *layer = addPointLayer(map, points);
    QVERIFY(layer);
    ZMapDecoration *decoration = map->mapDecoration();
    auto places = [&] {
        QList<int> list;
        for (int i = 0; i < layer->pointCount(); ++i)
            list << int(layer->labelPlace(i));
        return list;
    };
    const QList<int> atOnce = places();
    const QList<QRectF> clearAtOnce = decoration->keptClear();
    QVERIFY(layer->shownLabelCount() > 20);
    QVERIFY(atOnce.count(int(ZMapPointLayer::AtOffset)) < layer->shownLabelCount());

    layer->setLabelPlaces({});
    decoration->setKeptClear({});
    const std::shared_ptr<ZMapLabels::LayoutRun> run = ZMapLabels::beginLayout(map);
    int parts = 1;
    double done = 0;
    while (!ZMapLabels::continueLayout(*run, 0)) {
        QVERIFY(ZMapLabels::layoutDone(*run) >= done);
        done = ZMapLabels::layoutDone(*run);
        ++parts;
    }
    QVERIFY(parts > 2);
    QCOMPARE(places(), atOnce);
    QCOMPARE(decoration->keptClear(), clearAtOnce);

    // Zoomed between two parts: the end lays the sheet out for what it shows now.
    const std::shared_ptr<ZMapLabels::LayoutRun> zoomed = ZMapLabels::beginLayout(map);
    QVERIFY(!ZMapLabels::continueLayout(*zoomed, 0));
    map->setSpatialPosition(QRectF(400000, 5700000, 100000, -100000));
    ZMapLabels::layout(map);
    const QList<int> closer = places();
    QVERIFY(closer != atOnce);
    layer->setLabelPlaces({});
    while (!ZMapLabels::continueLayout(*zoomed, 0)) { }
    QCOMPARE(places(), closer);
}

void TestZGeodataImportService::labelsShowWhereTheyFit()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    ZSymbol *groupSymbol = importCrowdedPoints(map);
    QVERIFY(groupSymbol);
    ZPage *group = pageOf(groupSymbol);
    QVERIFY(ZMapLabels::isLabelGroup(group));
    auto label = [&](const QString &text) { return childNamed(group, text); };
    auto shown = [&](const QString &text) { return shapeOf(label(text))->isVisible(); };
    auto boxOnMap = [&](const QString &text) {
        return group->mapRectToItem(map, label(text)->editorRectOnParent());
    };
    QVERIFY(shown(QStringLiteral("天安门广场北侧长安街")));
    QVERIFY(shown(QStringLiteral("丰台区南苑机场旧址")));
    QVERIFY(!shown(QStringLiteral("通州区运河商务区东侧")));
    QVERIFY(!shown(QStringLiteral("边缘处的地名")));
    // Hidden for a reason: the east label would lie over the north one, the edge label would
    // reach past the map area.
    QVERIFY(boxOnMap(QStringLiteral("通州区运河商务区东侧"))
                .intersects(boxOnMap(QStringLiteral("天安门广场北侧长安街"))));
    QVERIFY(!map->mapContentRect().contains(boxOnMap(QStringLiteral("边缘处的地名"))));
    const QSizeF size = boxOnMap(QStringLiteral("通州区运河商务区东侧")).size();

    // Ten times closer the east label has room; the labels keep their size and stand at
    // their offset from their points.
    map->zoomMapAt(10, QPointF(504000, 5600000));
    QVERIFY(shown(QStringLiteral("天安门广场北侧长安街")));
    QVERIFY(shown(QStringLiteral("通州区运河商务区东侧")));
    const QRectF east = boxOnMap(QStringLiteral("通州区运河商务区东侧"));
    QVERIFY(near(east.width(), size.width(), 1e-6) && near(east.height(), size.height(), 1e-6));
    const QPointF point = map->spatial2Stage(QPointF(508000, 5603900));
    QVERIFY2(near(east.left(), point.x() + 4 * 96.0 / 72, 1e-6) &&
                 near(east.center().y(), point.y(), 1e-6),
             qPrintable(text(east)));
    // No two shown labels overlap, and every shown one lies inside the map area.
    QList<QRectF> boxes;
    for (ZSymbol *symbol : group->symbolChildren()) {
        if (!ZMapLabels::isLabel(symbol) || !shapeOf(symbol)->isVisible())
            continue;
        const QRectF box = group->mapRectToItem(map, symbol->editorRectOnParent());
        QVERIFY(map->mapContentRect().contains(box));
        for (const QRectF &other : boxes)
            QVERIFY(!box.intersects(other));
        boxes << box;
    }
    map->zoomMapAt(0.1, QPointF(504000, 5600000));
    QVERIFY(!shown(QStringLiteral("通州区运河商务区东侧")));

    // A later import's areas go below the label group; its own labels above them.
    const QString lakes = file(QStringLiteral("lakes.shp"));
    QVERIFY(writeShapefile(lakes, 32633, wkbPolygon,
                           { { "POLYGON ((480000 5620000,540000 5620000,540000 5570000,"
                               "480000 5570000,480000 5620000))",
                               "lake", "湖" } }));
    history().addShapeFile(QUrl::fromLocalFile(lakes), true, QString(), QStringLiteral("label"));
    QTRY_COMPARE_WITH_TIMEOUT(map->symbolChildrenCount(), 3, kImportTimeout);
    QStringList order;
    for (ZSymbol *symbol : map->symbolChildren())
        order << symbol->name();
    QCOMPARE(order, QStringList({ "lakes", "crowded", "lakes 注记" }));
    stack()->undo();
    QCOMPARE(map->symbolChildrenCount(), 1);
    stack()->redo();
    order.clear();
    for (ZSymbol *symbol : map->symbolChildren())
        order << symbol->name();
    QCOMPARE(order, QStringList({ "lakes", "crowded", "lakes 注记" }));

    // A hidden label taken out of its group is no label of the sheet any more: it shows.
    ZSymbol *hidden = label(QStringLiteral("通州区运河商务区东侧"));
    QVERIFY(hidden && !shapeOf(hidden)->isVisible());
    map->appendSymbol(hidden);
    QVERIFY(shapeOf(hidden)->isVisible());
}

// A new label style from the property strip is one step: the labels take the size and halo
// and keep their points; undo gives back every label's font, outline and place exactly. A size
// out of range is refused with a reason and changes nothing.
void TestZGeodataImportService::labelStyleIsOneStep()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    ZSymbol *groupSymbol = importCrowdedPoints(map);
    QVERIFY(groupSymbol);
    ZPage *group = pageOf(groupSymbol);
    ZSymbol *north = childNamed(group, QStringLiteral("天安门广场北侧长安街"));
    QVERIFY(north);
    const QPointF position = north->position();
    const QRectF box = north->editorRectOnParent();
    const int steps = stack()->count();
    ZGeoUtil util;

    QVERIFY(!util.setMapLabelStyle(groupSymbol, { { "size", 100 } }).isEmpty());
    QVERIFY(!util.setMapLabelStyle(groupSymbol, { { "offsetY", -80 } }).isEmpty());
    QCOMPARE(stack()->count(), steps);
    QCOMPARE(util.setMapLabelStyle(groupSymbol, { { "size", 9 } }), QString());
    QCOMPARE(stack()->count(), steps);

    QCOMPARE(util.setMapLabelStyle(groupSymbol, { { "size", 15 }, { "halo", true } }), QString());
    QCOMPARE(stack()->count(), steps + 1);
    QCOMPARE(stack()->undoText(), QStringLiteral("修改注记样式"));
    QCOMPARE(util.mapLabelStyle(groupSymbol).value("size").toDouble(), 15.0);
    ZStyleShape *shape = shapeOf(north);
    QCOMPARE(qobject_cast<ZShapeText *>(shape->geometry())->font().pixelSize(), 20);
    QVERIFY(shape->outlineBelowFill());
    QCOMPARE(shape->pen().color(), QColor(Qt::white));
    QVERIFY(shape->pen().widthF() > 0);
    // Same point, larger label: the left edge and the middle stay.
    const QRectF larger = north->editorRectOnParent();
    QVERIFY(larger.height() > box.height());
    QVERIFY(near(larger.left(), box.left(), 1e-6));
    QVERIFY(near(larger.center().y(), box.center().y(), 1e-6));

    stack()->undo();
    QCOMPARE(north->position(), position);
    QCOMPARE(north->editorRectOnParent(), box);
    QVERIFY(!shape->outlineBelowFill());
    QCOMPARE(shape->pen().style(), Qt::NoPen);
    QVERIFY(ZMapLabels::style(group) == ZMapLabelStyle());
    stack()->redo();
    QCOMPARE(north->editorRectOnParent(), larger);
    QVERIFY(shape->outlineBelowFill());
}

// The same places imported twice: the second group's labels would lie on the first's and are
// hidden; once the first group is deleted they show.
void TestZGeodataImportService::labelsGetRoomWhenAGroupGoes()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    ZSymbol *first = importCrowdedPoints(map);
    QVERIFY(first);
    ZSymbol *second = importCrowdedPoints(map);
    QVERIFY(second && second != first);
    ZSymbol *north = childNamed(pageOf(second), QStringLiteral("天安门广场北侧长安街"));
    QVERIFY(north);
    QVERIFY(!shapeOf(north)->isVisible());
    QVERIFY(
        shapeOf(childNamed(pageOf(first), QStringLiteral("天安门广场北侧长安街")))->isVisible());

    history().removeSymbol(map, first);
    QTRY_VERIFY(shapeOf(north)->isVisible());
    stack()->undo();
    QTRY_VERIFY(!shapeOf(north)->isVisible());
}

// 200 labelled points on a sheet whose graticule labels stand inside the map (no border band):
// no shown point label lies under a grid label or another point's marker, and the grid lines
// pass under the shown labels (the decoration paints nothing inside them).
void TestZGeodataImportService::labelsGiveWayToGridLabelsAndMarkers()
{
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    map->setMapMargin(0);
    ZMapDecoration *decoration = map->mapDecoration();
    decoration->clearMapGrid(true);
    auto *graticule = new ZMapGrid(map, QStringLiteral("Graticule"));
    graticule->setXInterval(0.25);
    graticule->setYInterval(0.25);
    decoration->appendMapGrid(graticule);
    QVERIFY(!decoration->gridLabelAreas().isEmpty());

    QList<Row> rows;
    quint32 seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(range));
    };
    const QStringList names { QStringLiteral("体育文化公园"), QStringLiteral("站"),
                              QStringLiteral("北苑路口东"), QStringLiteral("河") };
    for (int i = 0; i < 200; ++i) {
        const double x = 402000 + next(196000), y = 5502000 + next(196000);
        rows.append(
            { QStringLiteral("POINT (%1 %2)").arg(x, 0, 'f', 0).arg(y, 0, 'f', 0).toUtf8(),
              QStringLiteral("p%1").arg(i).toUtf8(),
              (names.at(i % names.size()) + QString::number(i) + QStringLiteral("号")).toUtf8() });
    }
    const QString path = file(QStringLiteral("places200.shp"));
    QVERIFY(writeShapefile(path, 32633, wkbPoint, rows));
    const int before = map->symbolChildrenCount();
    history().addShapeFile(QUrl::fromLocalFile(path), true, QStringLiteral("name"),
                           QStringLiteral("label"));
    QTRY_VERIFY_WITH_TIMEOUT(map->symbolChildrenCount() > before, kImportTimeout);
    ZPage *group = pageOf(map->symbolChildren().constLast());
    QVERIFY(ZMapLabels::isLabelGroup(group));

    const QList<QRectF> gridLabels = decoration->gridLabelAreas();
    QList<QPair<QRectF, QPointF>> labels; // shown labels with their points
    QList<QRectF> markers;
    const ZMapLabelStyle style = ZMapLabels::style(group);
    for (ZSymbol *symbol : group->symbolChildren()) {
        const QRectF box = group->mapRectToItem(map, symbol->editorRectOnParent());
        if (!ZMapLabels::isLabel(symbol)) {
            markers << box;
            continue;
        }
        if (!shapeOf(symbol)->isVisible())
            continue;
        const QPointF point = group->mapToItem(
            map, symbol->editorRectOnParent().center() - ZMapLabels::centreOffset(symbol, style));
        labels.append({ box, point });
    }
    QCOMPARE(markers.size(), 200);
    QVERIFY2(labels.size() > 20 && labels.size() < 200, qPrintable(QString::number(labels.size())));
    for (const auto &label : labels) {
        for (const QRectF &grid : gridLabels)
            QVERIFY2(!label.first.intersects(grid), qPrintable(text(label.first)));
        for (const QRectF &marker : markers)
            QVERIFY2(marker.contains(label.second) || !label.first.intersects(marker),
                     qPrintable(text(label.first) + QStringLiteral(" over ") + text(marker)));
    }

    // The grid lines pass under the labels: nothing of the decoration inside them.
    QCOMPARE(decoration->keptClear().size(), labels.size());
    QImage picture(map->width(), map->height(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    decoration->draw(&painter);
    painter.end();
    int crossed = 0;
    for (const auto &label : labels) {
        const QRect inside = label.first.adjusted(1, 1, -1, -1)
                                 .toAlignedRect()
                                 .intersected(picture.rect().adjusted(1, 1, -1, -1));
        for (int y = inside.top() + 1; y < inside.bottom(); ++y)
            for (int x = inside.left() + 1; x < inside.right(); ++x)
                crossed += qAlpha(picture.pixel(x, y)) > 0 ? 1 : 0;
    }
    QCOMPARE(crossed, 0);

    // A finer graticule puts its labels elsewhere: the point labels give way to them again.
    const auto meetsGridLabel = [&] {
        const QList<QRectF> areas = decoration->gridLabelAreas();
        for (ZSymbol *symbol : group->symbolChildren()) {
            if (!ZMapLabels::isLabel(symbol) || !shapeOf(symbol)->isVisible())
                continue;
            const QRectF box = group->mapRectToItem(map, symbol->editorRectOnParent());
            for (const QRectF &area : areas)
                if (box.intersects(area))
                    return true;
        }
        return false;
    };
    graticule->setXInterval(0.1);
    graticule->setYInterval(0.1);
    QVERIFY(meetsGridLabel());
    QTRY_VERIFY(!meetsGridLabel());
}

// A label the layout hid shows as soon as it is no label of a sheet any more, however it leaves
// its group: also after it went through another label group, and after another hidden label
// of its group was deleted.
void TestZGeodataImportService::hiddenLabelShowsOnceOutOfItsSheet_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("onto the sheet") << "sheet";
    QTest::newRow("onto the sheet among others") << "symbols";
    QTest::newRow("off every page") << "off";
    QTest::newRow("through another label group") << "group";
    QTest::newRow("after a hidden label was deleted") << "deleted";
}

void TestZGeodataImportService::hiddenLabelShowsOnceOutOfItsSheet()
{
    QFETCH(QString, way);
    ZMapStage *map = enterUtmSheet();
    QVERIFY(map);
    ZSymbol *groupSymbol = importCrowdedPoints(map);
    QVERIFY(groupSymbol);
    ZPage *group = pageOf(groupSymbol);
    ZSymbol *east = childNamed(group, QStringLiteral("通州区运河商务区东侧"));
    ZSymbol *edge = childNamed(group, QStringLiteral("边缘处的地名"));
    QVERIFY(east && edge);
    QVERIFY(!shapeOf(east)->isVisible() && !shapeOf(edge)->isVisible());

    std::unique_ptr<ZSymbol> taken;
    if (way == QLatin1String("sheet")) {
        map->appendSymbol(east);
    } else if (way == QLatin1String("symbols")) {
        map->appendSymbols({ east, edge });
        QVERIFY(shapeOf(edge)->isVisible());
    } else if (way == QLatin1String("off")) {
        group->removeSymbol(east, false);
        taken.reset(east);
    } else if (way == QLatin1String("group")) {
        ZSymbol *other = importCrowdedPoints(map);
        QVERIFY(other && other != groupSymbol);
        pageOf(other)->appendSymbol(east);
        QVERIFY(ZMapLabels::isLabel(east));
        QVERIFY(!shapeOf(east)->isVisible());
        pageOf(other)->removeSymbol(east, false);
        taken.reset(east);
    } else {
        group->removeSymbol(edge, true);
        map->appendSymbol(east);
    }
    QVERIFY(!ZMapLabels::isLabel(east));
    QVERIFY(shapeOf(east)->isVisible());
    // The labels that stayed keep what the layout gave them.
    QVERIFY(shapeOf(childNamed(group, QStringLiteral("天安门广场北侧长安街")))->isVisible());
}

// Imports that cannot give a result add nothing, leave the indicator hidden and name the file
// on the information line.
void TestZGeodataImportService::failedImports_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("raster");
    QTest::addColumn<bool>("unusableSheet");
    // Whether the import starts, to fail when its conversion ends, or is refused at once.
    QTest::addColumn<bool>("starts");

    QVERIFY(writeShapefile(file("unreferenced.shp"), 0, wkbPoint,
                           { { "POINT (500000 5600000)", "a", "b" } }));
    QVERIFY(writeShapefile(file("empty.shp"), 32633, wkbPoint, {}));
    QVERIFY(writeShapefile(file("lines.shp"), 32633, wkbLineString,
                           { { "LINESTRING (450000 5650000,550000 5600000)", "a", "b" } }));
    const QString raster = geoTiff(QStringLiteral("failing.tif"));
    QVERIFY(!raster.isEmpty());

    QTest::newRow("vector without projection")
        << file("unreferenced.shp") << false << false << false;
    QTest::newRow("vector layer without feature") << file("empty.shp") << false << false << true;
    QTest::newRow("raster into a sheet of an unusable reference") << raster << true << true << true;
    QTest::newRow("vector into a sheet of an unusable reference")
        << file("lines.shp") << false << true << true;
}

void TestZGeodataImportService::failedImports()
{
    QFETCH(QString, path);
    QFETCH(bool, raster);
    QFETCH(bool, unusableSheet);
    QFETCH(bool, starts);
    ZMapStage *map = nullptr;
    if (unusableSheet) {
        map = enterUtmSheet();
        QVERIFY(map);
        map->setSpatialReference(QStringLiteral("no reference"));
    }

    // The service itself answers whether the import started; it adds through the history.
    ZGeodataImport service(history());
    const QUrl url = QUrl::fromLocalFile(path);
    if (raster)
        QCOMPARE(service.addImageFile(url, false), starts);
    else
        QCOMPARE(service.addShapeFile(url, true, QString(), QStringLiteral("label")), starts);
    QTRY_VERIFY_WITH_TIMEOUT(!importTips().isEmpty(), kImportTimeout);
    QCOMPARE(hidden(), shown());

    QVERIFY2(importTips().constLast().contains(QFileInfo(path).fileName()),
             qPrintable(importTips().constLast()));
    QCOMPARE(stack()->count(), 0);
    QCOMPARE(mainStage()->symbolChildrenCount(), unusableSheet ? 1 : 0);
    if (map)
        QCOMPARE(map->symbolChildrenCount(), 0);
}

// The result of an import whose target went away while it ran is dropped: the document was
// closed (with or without a sheet being edited), or the sheet was undone and is held by the
// history only.
void TestZGeodataImportService::targetGoneBeforeResult_data()
{
    QTest::addColumn<bool>("raster");
    QTest::addColumn<QString>("gone");

    for (bool raster : { true, false }) {
        const char *kind = raster ? "raster" : "vector";
        QTest::addRow("%s, document closed", kind) << raster << QStringLiteral("document");
        QTest::addRow("%s, document closed in a sheet", kind)
            << raster << QStringLiteral("sheet document");
        QTest::addRow("%s, sheet undone", kind) << raster << QStringLiteral("sheet undone");
    }
}

void TestZGeodataImportService::targetGoneBeforeResult()
{
    QFETCH(bool, raster);
    QFETCH(QString, gone);
    QString path;
    if (raster) {
        path = geoTiff(QStringLiteral("gone.tif"));
    } else {
        path = file("gone.shp");
        QVERIFY(writeShapefile(path, 32633, wkbPoint, { { "POINT (500000 5600000)", "a", "b" } }));
    }
    QVERIFY(!path.isEmpty());

    QPointer<ZMapStage> map;
    if (gone.startsWith(QLatin1String("sheet"))) {
        ZSymbol *sheet =
            sheetSymbol(m_utm, QRectF(400000, 5700000, 200000, -200000), QSizeF(500, 500));
        QVERIFY(sheet);
        history().addSymbol(mainStage(), sheet);
        map = mapOf(sheet);
        designer().setDesignPage(map);
    }

    const QUrl url = QUrl::fromLocalFile(path);
    if (raster)
        QVERIFY(history().addGeoImageFile(url));
    else
        history().addShapeFile(url, true, QString(), QStringLiteral("label"));

    if (gone == QLatin1String("sheet undone")) {
        designer().setDesignPage(mainStage());
        stack()->undo();
        QCOMPARE(mainStage()->symbolChildrenCount(), 0);
    } else {
        designer().setDesignPage(nullptr);
        document().close();
        QVERIFY(document().create());
        designer().setDesignPage(mainStage());
    }
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, kImportTimeout);

    QCOMPARE(importTips().size(), 1);
    QVERIFY2(importTips().constFirst().contains(QFileInfo(path).fileName()),
             qPrintable(importTips().constFirst()));
    QCOMPARE(mainStage()->symbolChildrenCount(), 0);
    QCOMPARE(stack()->index(), 0);
    if (gone == QLatin1String("sheet undone")) {
        QVERIFY(map);
        QCOMPARE(map->symbolChildrenCount(), 0);
        // The sheet's own step can still be redone.
        QCOMPARE(stack()->count(), 1);
    } else {
        QVERIFY(!map);
        QCOMPARE(stack()->count(), 0);
    }
}

ZEKRA_TEST_MAIN(TestZGeodataImportService)

#include "tst_zgeodataimportservice.moc"
