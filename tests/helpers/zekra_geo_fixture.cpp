// Writes the geodata files of the end-to-end tests with GDAL, and lists what a saved document
// holds inside its map sheets:
//   zekra_geo_fixture geotiff FILE.tif     a 200 x 100 RGB GeoTIFF in WGS 84 covering
//                                          longitude 10 to 12 and latitude 45 to 46, orange
//                                          (240, 140, 20) with a blue (30, 60, 200) band along
//                                          its top fifth;
//   zekra_geo_fixture plaintiff FILE.tif   the same picture as a TIFF without georeference;
//   zekra_geo_fixture utmtiff FILE.tif     the same picture in WGS 84 / UTM zone 33N covering
//                                          easting 500000 to 520000 and northing 4990000 to
//                                          5000000;
//   zekra_geo_fixture shapefile FILE.shp   an ESRI shapefile in WGS 84 with the fields "name"
//                                          and "kind" and two polygons: "Lake" (longitude 10.5
//                                          to 11.5, latitude 45.25 to 45.75, the middle of the
//                                          GeoTIFF) and "Wood" (10.1 to 10.4, 45.1 to 45.4);
//   zekra_geo_fixture placenames FILE.shp  an ESRI shapefile in WGS 84, its texts in UTF-8,
//                                          with the fields "name" and "kind" and five points
//                                          named in Chinese: "天安门广场北侧长安街" (10.6,
//                                          45.5), "通州区运河商务区东侧" a tenth of a degree east
//                                          of it, "丰台区南苑机场旧址" (10.6, 45.3), "长城"
//                                          (10.2, 45.85) and "西山国家森林公园" (11.95, 45.8)
//                                          by the GeoTIFF's eastern edge;
//   zekra_geo_fixture manyplaces FILE.shp COUNT
//                                          an ESRI shapefile in WGS 84, its texts in UTF-8,
//                                          with the fields "name" and "kind" and COUNT points
//                                          on a jittered grid over the GeoTIFF's area, named
//                                          like villages ("王家庄17", five to nine
//                                          characters), kind "village";
//   zekra_geo_fixture tree DOCUMENT.zis LIBRARY
//                                          opens the document on the template library LIBRARY
//                                          and prints one line "symbol DEPTH GUID NAME" for
//                                          every symbol of the main stage and, below each, of
//                                          the page its visual is (a map sheet, a group),
//                                          depth first; GUID is "-" for a visual made from no
//                                          template (a group's page); below a map sheet, one
//                                          line "map DEPTH KM" with the kilometres one
//                                          centimetre of it covers at the document's
//                                          resolution, and one line
//                                          "grid DEPTH TYPE LINECOLOR BORDER XINTERVAL
//                                          YINTERVAL" for each of its grids in drawing order;
//                                          below a scale bar, one line "scalebar DEPTH TYPE
//                                          DISTANCE UNIT LABELS SEGMENT LINKED" with what its
//                                          bar shows (LABELS 1 or 0), the centimetres of a
//                                          segment and whether it follows a map (1 or 0);
//                                          below a map sheet also "area DEPTH X Y W H", its map
//                                          area, and for each label of its label groups
//                                          "label DEPTH SHOWN X Y W H NAME", SHOWN 1 or 0 and
//                                          the label's box on the sheet.
// Exit code 0 on success, 1 when a file cannot be written or the document does not open, 2
// for wrong arguments.
#include "ZekraCoreFixture.h"

#include "document/ZDocument.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapLabels.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/MapStage/ZSpatialScaleBar.h"
#include "runtime/ZekraCore.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
const int kWidth = 200;
const int kHeight = 100;

// epsg 0 writes no georeference.
bool writeTiff(const char *path, int epsg)
{
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    GDALDatasetH dataset =
        driver ? GDALCreate(driver, path, kWidth, kHeight, 3, GDT_Byte, nullptr) : nullptr;
    if (!dataset)
        return false;
    bool ok = true;
    if (epsg != 0) {
        double geographic[6] = { 10.0, 2.0 / kWidth, 0, 46.0, 0, -1.0 / kHeight };
        double utm[6] = { 500000.0, 20000.0 / kWidth, 0, 5000000.0, 0, -10000.0 / kHeight };
        OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
        char *wkt = nullptr;
        ok = OSRImportFromEPSG(reference, epsg) == OGRERR_NONE &&
            OSRExportToWkt(reference, &wkt) == OGRERR_NONE &&
            GDALSetProjection(dataset, wkt) == CE_None &&
            GDALSetGeoTransform(dataset, epsg == 4326 ? geographic : utm) == CE_None;
        CPLFree(wkt);
        OSRDestroySpatialReference(reference);
    }
    const unsigned char orange[3] = { 240, 140, 20 };
    const unsigned char blue[3] = { 30, 60, 200 };
    std::vector<unsigned char> band(size_t(kWidth) * kHeight);
    for (int b = 0; ok && b < 3; ++b) {
        for (int y = 0; y < kHeight; ++y)
            std::memset(band.data() + size_t(y) * kWidth, y < kHeight / 5 ? blue[b] : orange[b],
                        kWidth);
        ok = GDALRasterIO(GDALGetRasterBand(dataset, b + 1), GF_Write, 0, 0, kWidth, kHeight,
                          band.data(), kWidth, kHeight, GDT_Byte, 0, 0) == CE_None;
    }
    GDALClose(dataset);
    return ok;
}

bool addFeature(OGRLayerH layer, const char *name, const char *kind, const char *wkt)
{
    OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
    OGR_F_SetFieldString(feature, OGR_F_GetFieldIndex(feature, "name"), name);
    OGR_F_SetFieldString(feature, OGR_F_GetFieldIndex(feature, "kind"), kind);
    OGRGeometryH geometry = nullptr;
    char *text = const_cast<char *>(wkt);
    bool ok = OGR_G_CreateFromWkt(&text, nullptr, &geometry) == OGRERR_NONE &&
        OGR_F_SetGeometryDirectly(feature, geometry) == OGRERR_NONE &&
        OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
    OGR_F_Destroy(feature);
    return ok;
}

// One feature of a fixture layer: its "name" and "kind" and its geometry as WKT.
struct Place
{
    const char *name;
    const char *kind;
    const char *wkt;
};

// Writes an ESRI shapefile in WGS 84 of one layer named after the file, with the text fields
// "name" and "kind" of width fieldWidth and the places as its features; utf8 keeps its texts in
// UTF-8 and says so in its .cpg file.
bool writeLayer(const char *path, OGRwkbGeometryType type, int fieldWidth, bool utf8,
                const std::vector<Place> &places)
{
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    GDALDatasetH dataset =
        driver ? GDALCreate(driver, path, 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
    if (!dataset)
        return false;
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    const QByteArray layerName = QFileInfo(QString::fromLocal8Bit(path)).baseName().toUtf8();
    const char *options[] = { "ENCODING=UTF-8", nullptr };
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, layerName.constData(), wgs84, type,
                                             utf8 ? const_cast<char **>(options) : nullptr);
    OSRDestroySpatialReference(wgs84);
    bool ok = layer != nullptr;
    for (const char *field : { "name", "kind" }) {
        if (!ok)
            break;
        OGRFieldDefnH definition = OGR_Fld_Create(field, OFTString);
        OGR_Fld_SetWidth(definition, fieldWidth);
        ok = OGR_L_CreateField(layer, definition, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(definition);
    }
    for (const Place &place : places)
        ok = ok && addFeature(layer, place.name, place.kind, place.wkt);
    GDALClose(dataset);
    return ok;
}

bool writePlaceNames(const char *path)
{
    return writeLayer(path, wkbPoint, 80, true,
                      { { "天安门广场北侧长安街", "square", "POINT (10.6 45.5)" },
                        { "通州区运河商务区东侧", "district", "POINT (10.7 45.5)" },
                        { "丰台区南苑机场旧址", "airport", "POINT (10.6 45.3)" },
                        { "长城", "wall", "POINT (10.2 45.85)" },
                        { "西山国家森林公园", "park", "POINT (11.95 45.8)" } });
}

bool writeManyPlaces(const char *path, int count)
{
    static const char *const kWords[] = { "王家庄", "东山村", "河口镇", "新城区",
                                          "柳树沟", "石桥",   "北营子", "南关街道" };
    const int side = int(std::ceil(std::sqrt(2.0 * count)));
    const int rows = std::max(1, (count + side - 1) / side);
    quint32 seed = 2024;
    auto jitter = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return double(seed >> 8) / double(1u << 24) - 0.5;
    };
    std::vector<QByteArray> texts;
    texts.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const double x = 10 + 2.0 * (i % side + 0.5 + 0.8 * jitter()) / side;
        const double y = 46 - 1.0 * (i / side + 0.5 + 0.8 * jitter()) / rows;
        texts.push_back(QByteArray(kWords[i % 8]) + QByteArray::number(i % 9973));
        texts.push_back("POINT (" + QByteArray::number(x, 'g', 12) + ' ' +
                        QByteArray::number(y, 'g', 12) + ')');
    }
    std::vector<Place> places;
    places.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        places.push_back(
            { texts[size_t(i) * 2].constData(), "village", texts[size_t(i) * 2 + 1].constData() });
    return writeLayer(path, wkbPoint, 40, true, places);
}

bool writeShapefile(const char *path)
{
    // A shapefile holds one kind of geometry: two polygons.
    return writeLayer(
        path, wkbPolygon, 20, false,
        { { "Lake", "water", "POLYGON ((10.5 45.25,11.5 45.25,11.5 45.75,10.5 45.75,10.5 45.25))" },
          { "Wood", "forest", "POLYGON ((10.1 45.1,10.4 45.1,10.4 45.4,10.1 45.4,10.1 45.1))" } });
}

void printTree(const ZPage *page, int depth)
{
    for (ZSymbol *symbol : page->symbolChildren()) {
        const ZSymbolVisual *visual = symbol->visual();
        const QString guid = visual && !visual->guidTemplate().isEmpty() ? visual->guidTemplate()
                                                                         : QStringLiteral("-");
        std::printf("symbol %d %s %s\n", depth, qPrintable(guid), qPrintable(symbol->name()));
        if (const auto *map = qobject_cast<const ZMapStage *>(visual)) {
            std::printf("map %d %.9g\n", depth, map->spatialScale() / 100000);
            const QRectF area = map->mapContentRect();
            std::printf("area %d %.9g %.9g %.9g %.9g\n", depth, area.x(), area.y(), area.width(),
                        area.height());
            for (const ZSymbol *groupSymbol : map->symbolChildren()) {
                ZPage *group = ZMapLabels::labelGroupOf(groupSymbol);
                if (!group)
                    continue;
                for (const ZSymbol *label : group->symbolChildren()) {
                    if (!ZMapLabels::isLabel(label))
                        continue;
                    const QRectF box = group->mapRectToItem(map, label->editorRectOnParent());
                    std::printf("label %d %d %.9g %.9g %.9g %.9g %s\n", depth,
                                label->visual()->isVisible() ? 1 : 0, box.x(), box.y(), box.width(),
                                box.height(), qPrintable(label->name()));
                }
            }
            for (const ZMapGrid *grid : map->mapDecoration()->mapGrids())
                std::printf("grid %d %s %s %d %.9g %.9g\n", depth, qPrintable(grid->gridType()),
                            qPrintable(grid->lineColor()), grid->mapBorderType(), grid->xInterval(),
                            grid->yInterval());
        }
        const auto *bar = visual
            ? qobject_cast<ZSpatialScaleBar *>(visual->property("scaleBar").value<QObject *>())
            : nullptr;
        if (bar) {
            std::printf("scalebar %d %d %.9g %s %d %.9g %d\n", depth, bar->type(),
                        bar->spatialScale(), qPrintable(bar->unit()), bar->drawWithScale() ? 1 : 0,
                        bar->unitLength(), bar->linkedMap() ? 1 : 0);
        }
        if (const auto *inner = qobject_cast<const ZPage *>(visual))
            printTree(inner, depth + 1);
    }
}

int listDocument(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Zekra"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrow"));
    QStandardPaths::setTestModeEnabled(true);
    ZekraCoreFixture core;
    if (!core.installTemplateCopy(QString::fromLocal8Bit(argv[3])) || !core.start()) {
        std::fprintf(stderr, "the core did not start\n");
        return 1;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const bool opened =
        document().open(QUrl::fromLocalFile(path), true) && document().mainStage() != nullptr;
    if (opened)
        printTree(document().mainStage(), 0);
    else
        std::fprintf(stderr, "the document did not open\n");
    std::fflush(stdout);
    document().close();
    core.stop();
    return opened ? 0 : 1;
}
} // namespace

int main(int argc, char **argv)
{
    const char *usage =
        "usage: zekra_geo_fixture geotiff|utmtiff|plaintiff|shapefile|placenames FILE\n"
        "       zekra_geo_fixture manyplaces FILE COUNT\n"
        "       zekra_geo_fixture tree DOCUMENT.zis LIBRARY\n";
    if (argc == 4 && std::strcmp(argv[1], "tree") == 0)
        return listDocument(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "manyplaces") == 0) {
        GDALAllRegister();
        const int count = QByteArray(argv[3]).toInt();
        if (count <= 0 || !writeManyPlaces(argv[2], count)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fputs(usage, stderr);
        return 2;
    }
    GDALAllRegister();
    bool ok = false;
    if (std::strcmp(argv[1], "geotiff") == 0) {
        ok = writeTiff(argv[2], 4326);
    } else if (std::strcmp(argv[1], "utmtiff") == 0) {
        ok = writeTiff(argv[2], 32633);
    } else if (std::strcmp(argv[1], "plaintiff") == 0) {
        ok = writeTiff(argv[2], 0);
    } else if (std::strcmp(argv[1], "shapefile") == 0) {
        ok = writeShapefile(argv[2]);
    } else if (std::strcmp(argv[1], "placenames") == 0) {
        ok = writePlaceNames(argv[2]);
    } else {
        std::fputs(usage, stderr);
        return 2;
    }
    if (!ok)
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
}
