// The geodata module: the one library that links GDAL. The core opens it the first time it
// needs a geodata function and takes GDAL's entry points from it (geo/ZGeodataApi.h).

#include "geo/ZGeodataApi.h"

#include <ogr_spatialref.h>

extern "C" Q_DECL_EXPORT OGRErr zekraSetReferenceFromUserInput(OGRSpatialReferenceH reference,
                                                               const char *text)
{
    return OGRSpatialReference::FromHandle(reference)->SetFromUserInput(
        text, OGRSpatialReference::SET_FROM_USER_INPUT_LIMITATIONS_get());
}

extern "C" Q_DECL_EXPORT bool zekraGeodataModuleFill(ZGeodataApi *api, std::size_t size)
{
    if (!api || size != sizeof(ZGeodataApi))
        return false;
#define ZEKRA_GEODATA_FILL(name) api->name = &::name;
    ZEKRA_GEODATA_FUNCTIONS(ZEKRA_GEODATA_FILL)
#undef ZEKRA_GEODATA_FILL
    return true;
}
