// Reads a GeoTIFF with GDAL and prints what the end-to-end tests check of a written map sheet:
//   zekra_geotiff_info FILE.tif
// Prints "size W H", "bands N", "geotransform A B C D E F" (GDAL's six coefficients: the
// top-left corner's x, the pixel width, the row rotation, the top-left corner's y, the column
// rotation, the pixel height) and "wgs84 yes" or "wgs84 no" (whether the file's projection is
// the same reference as WGS 84, compared by GDAL). Exit code 0 when the file was read, 1 when
// GDAL cannot open it, 2 for wrong arguments.
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zekra_geotiff_info FILE.tif\n");
        return 2;
    }
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(argv[1], GA_ReadOnly);
    if (!dataset) {
        std::fprintf(stderr, "GDAL cannot open %s\n", argv[1]);
        return 1;
    }
    std::printf("size %d %d\n", GDALGetRasterXSize(dataset), GDALGetRasterYSize(dataset));
    std::printf("bands %d\n", GDALGetRasterCount(dataset));
    double transform[6] = { 0, 1, 0, 0, 0, 1 };
    GDALGetGeoTransform(dataset, transform);
    std::printf("geotransform %.17g %.17g %.17g %.17g %.17g %.17g\n", transform[0], transform[1],
                transform[2], transform[3], transform[4], transform[5]);

    bool wgs84 = false;
    const char *wkt = GDALGetProjectionRef(dataset);
    if (wkt && *wkt) {
        OGRSpatialReferenceH file = OSRNewSpatialReference(wkt);
        OGRSpatialReferenceH world = OSRNewSpatialReference(nullptr);
        if (file && world && OSRSetWellKnownGeogCS(world, "WGS84") == OGRERR_NONE) {
            OSRSetAxisMappingStrategy(file, OAMS_TRADITIONAL_GIS_ORDER);
            OSRSetAxisMappingStrategy(world, OAMS_TRADITIONAL_GIS_ORDER);
            wgs84 = OSRIsSame(file, world);
        }
        OSRDestroySpatialReference(world);
        OSRDestroySpatialReference(file);
    }
    std::printf("wgs84 %s\n", wgs84 ? "yes" : "no");
    GDALClose(dataset);
    return 0;
}
