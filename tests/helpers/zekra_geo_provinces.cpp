// Writes the polygon shapefile of the thematic map's end-to-end test with GDAL:
//   zekra_geo_provinces FILE.shp   an ESRI shapefile in WGS 84 of four provinces that tile
//                                  longitude 10 to 12 and latitude 45 to 46 along uneven
//                                  borders, with the fields "NAME" (text), "POP" (integer) and
//                                  "GDP" (real), one line per province printed as
//                                  "NAME POP GDP";
// Exit code 0 on success, 1 when the file cannot be written, 2 for wrong arguments.
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cstdio>

namespace {

struct Province
{
    const char *name;
    int pop;
    double gdp;
    const char *wkt;
};

// North-west, north-east, south-west and south-east, meeting at (11.05, 45.5).
const Province kProvinces[] = {
    { "North", 120, 3.5, "POLYGON ((10 46,11.1 46,11.05 45.5,10 45.55,10 46))" },
    { "East", 45, 9.1, "POLYGON ((11.1 46,12 46,12 45.45,11.05 45.5,11.1 46))" },
    { "West", 80, 2.2, "POLYGON ((10 45.55,11.05 45.5,10.9 45,10 45,10 45.55))" },
    { "South", 20, 6.8, "POLYGON ((11.05 45.5,12 45.45,12 45,10.9 45,11.05 45.5))" },
};

bool writeProvinces(const char *path)
{
    GDALAllRegister();
    GDALDriverH driver = GDALGetDriverByName("ESRI Shapefile");
    if (!driver)
        return false;
    GDALDatasetH dataset = GDALCreate(driver, path, 0, 0, 0, GDT_Unknown, nullptr);
    if (!dataset)
        return false;
    OGRSpatialReferenceH wgs84 = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(wgs84, 4326);
    OSRSetAxisMappingStrategy(wgs84, OAMS_TRADITIONAL_GIS_ORDER);
    OGRLayerH layer = GDALDatasetCreateLayer(dataset, "provinces", wgs84, wkbPolygon, nullptr);
    bool ok = layer != nullptr;
    const struct
    {
        const char *name;
        OGRFieldType type;
    } fields[] = { { "NAME", OFTString }, { "POP", OFTInteger }, { "GDP", OFTReal } };
    for (const auto &field : fields) {
        if (!ok)
            break;
        OGRFieldDefnH definition = OGR_Fld_Create(field.name, field.type);
        ok = OGR_L_CreateField(layer, definition, TRUE) == OGRERR_NONE;
        OGR_Fld_Destroy(definition);
    }
    for (const Province &province : kProvinces) {
        if (!ok)
            break;
        OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
        OGRGeometryH geometry = nullptr;
        char *text = const_cast<char *>(province.wkt);
        ok = OGR_G_CreateFromWkt(&text, nullptr, &geometry) == OGRERR_NONE;
        if (ok) {
            OGR_F_SetGeometryDirectly(feature, geometry);
            OGR_F_SetFieldString(feature, 0, province.name);
            OGR_F_SetFieldInteger(feature, 1, province.pop);
            OGR_F_SetFieldDouble(feature, 2, province.gdp);
            ok = OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
        }
        OGR_F_Destroy(feature);
    }
    GDALClose(dataset);
    OSRDestroySpatialReference(wgs84);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: zekra_geo_provinces FILE.shp\n", stderr);
        return 2;
    }
    if (!writeProvinces(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    for (const Province &province : kProvinces)
        std::printf("%s %d %g\n", province.name, province.pop, province.gdp);
    return 0;
}
