#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <cstddef>

// The core links no GDAL: loading GDAL with its own dependencies (projections, XML, PDF and
// image codecs) cost every process that links the core about a quarter of a second before its
// main ran. The geodata module (libZekraGeodata, beside the core library) links it instead and
// is opened the first time a geodata function is called. The core's sources include GDAL's
// headers for its types and constants only; geo/ZGeodataCalls.h makes each of their calls go
// through this table of the module's entry points, filled when the module is opened.

// The GDAL functions the core calls, and the module's own function that reaches GDAL's C++
// reader of user input.
#define ZEKRA_GEODATA_FUNCTIONS(X)                                                                 \
    X(CPLErrorReset)                                                                               \
    X(CPLFetchBool)                                                                                \
    X(CPLGetErrorHandlerUserData)                                                                  \
    X(CPLGetLastErrorMsg)                                                                          \
    X(CPLGetLastErrorType)                                                                         \
    X(CPLPopErrorHandler)                                                                          \
    X(CPLPushErrorHandler)                                                                         \
    X(CPLPushErrorHandlerEx)                                                                       \
    X(CPLQuietErrorHandler)                                                                        \
    X(GDALAllRegister)                                                                             \
    X(GDALClose)                                                                                   \
    X(GDALCreate)                                                                                  \
    X(GDALDatasetGetLayer)                                                                         \
    X(GDALDatasetGetLayerCount)                                                                    \
    X(GDALDatasetRasterIOEx)                                                                       \
    X(GDALDestroyDriverManager)                                                                    \
    X(GDALGetDriverByName)                                                                         \
    X(GDALGetGeoTransform)                                                                         \
    X(GDALGetMaskBand)                                                                             \
    X(GDALGetMaskFlags)                                                                            \
    X(GDALGetMetadata)                                                                             \
    X(GDALGetProjectionRef)                                                                        \
    X(GDALGetRasterBand)                                                                           \
    X(GDALGetRasterCount)                                                                          \
    X(GDALGetRasterXSize)                                                                          \
    X(GDALGetRasterYSize)                                                                          \
    X(GDALOpenEx)                                                                                  \
    X(GDALRasterIO)                                                                                \
    X(GDALSetGeoTransform)                                                                         \
    X(GDALSetRasterColorInterpretation)                                                            \
    X(GDALSetSpatialRef)                                                                           \
    X(GDALTranslate)                                                                               \
    X(GDALTranslateOptionsFree)                                                                    \
    X(GDALTranslateOptionsNew)                                                                     \
    X(GDALTranslateOptionsSetProgress)                                                             \
    X(GDALVectorTranslate)                                                                         \
    X(GDALVectorTranslateOptionsFree)                                                              \
    X(GDALVectorTranslateOptionsNew)                                                               \
    X(GDALVectorTranslateOptionsSetProgress)                                                       \
    X(GDALWarp)                                                                                    \
    X(GDALWarpAppOptionsFree)                                                                      \
    X(GDALWarpAppOptionsNew)                                                                       \
    X(GDALWarpAppOptionsSetProgress)                                                               \
    X(OCTDestroyCoordinateTransformation)                                                          \
    X(OCTNewCoordinateTransformation)                                                              \
    X(OCTTransform)                                                                                \
    X(OCTTransformEx)                                                                              \
    X(OGRCleanupAll)                                                                               \
    X(OGR_FD_GetFieldCount)                                                                        \
    X(OGR_FD_GetFieldDefn)                                                                         \
    X(OGR_FD_GetFieldIndex)                                                                        \
    X(OGR_FD_GetGeomFieldCount)                                                                    \
    X(OGR_FD_GetGeomFieldDefn)                                                                     \
    X(OGR_F_Destroy)                                                                               \
    X(OGR_F_GetFieldAsDouble)                                                                      \
    X(OGR_F_GetFieldAsInteger)                                                                     \
    X(OGR_F_GetFieldAsString)                                                                      \
    X(OGR_F_GetFieldCount)                                                                         \
    X(OGR_F_GetFieldDefnRef)                                                                       \
    X(OGR_F_GetGeometryRef)                                                                        \
    X(OGR_F_IsFieldSetAndNotNull)                                                                  \
    X(OGR_Fld_GetNameRef)                                                                          \
    X(OGR_Fld_GetType)                                                                             \
    X(OGR_GFld_GetNameRef)                                                                         \
    X(OGR_GT_Flatten)                                                                              \
    X(OGR_G_DestroyGeometry)                                                                       \
    X(OGR_G_GetGeometryCount)                                                                      \
    X(OGR_G_GetGeometryRef)                                                                        \
    X(OGR_G_GetGeometryType)                                                                       \
    X(OGR_G_GetLinearGeometry)                                                                     \
    X(OGR_G_GetPointCount)                                                                         \
    X(OGR_G_GetX)                                                                                  \
    X(OGR_G_GetY)                                                                                  \
    X(OGR_G_Transform)                                                                             \
    X(OGR_L_GetExtent)                                                                             \
    X(OGR_L_GetExtentEx)                                                                           \
    X(OGR_L_GetFeatureCount)                                                                       \
    X(OGR_L_GetGeomType)                                                                           \
    X(OGR_L_GetLayerDefn)                                                                          \
    X(OGR_L_GetName)                                                                               \
    X(OGR_L_GetNextFeature)                                                                        \
    X(OGR_L_GetSpatialRef)                                                                         \
    X(OGR_L_ResetReading)                                                                          \
    X(OSRClone)                                                                                    \
    X(OSRCloneGeogCS)                                                                              \
    X(OSRDestroySpatialReference)                                                                  \
    X(OSRExportToPrettyWkt)                                                                        \
    X(OSRGetAreaOfUse)                                                                             \
    X(OSRGetAuthorityCode)                                                                         \
    X(OSRGetAuthorityName)                                                                         \
    X(OSRGetLinearUnits)                                                                           \
    X(OSRImportFromEPSG)                                                                           \
    X(OSRIsGeographic)                                                                             \
    X(OSRIsProjected)                                                                              \
    X(OSRIsSame)                                                                                   \
    X(OSRNewSpatialReference)                                                                      \
    X(OSRSetAxisMappingStrategy)                                                                   \
    X(VSIFree)                                                                                     \
    X(zekraSetReferenceFromUserInput)

// Reads a user's spatial reference text into reference with GDAL's limits for user input: no
// files opened, no network reached. A function of the module (it calls GDAL's C++ interface).
extern "C" OGRErr zekraSetReferenceFromUserInput(OGRSpatialReferenceH reference, const char *text);

// The module's entry points. Without the module every entry is a stand-in that fails the way
// GDAL fails on an unreadable input: handles are null, error codes say failure, counts are zero,
// texts are empty, and CPLGetLastErrorMsg names the module that could not be loaded.
struct ZGeodataApi
{
#define ZEKRA_GEODATA_ENTRY(name) decltype(&::name) name = nullptr;
    ZEKRA_GEODATA_FUNCTIONS(ZEKRA_GEODATA_ENTRY)
#undef ZEKRA_GEODATA_ENTRY
};

// The module's function that fills the table, looked up by this name: false when the table
// has another size than the module's (a module of another build).
using ZGeodataModuleFill = bool (*)(ZGeodataApi *api, std::size_t size);
#define ZEKRA_GEODATA_MODULE_FILL "zekraGeodataModuleFill"

// The table, opening the module and registering GDAL's drivers the first time (again after
// zekraGeodataRelease). Thread-safe. Without the module: the stand-ins, and a warning in the
// log once.
ZEKRACORE_EXPORT const ZGeodataApi &zekraGeodata();
// Whether the module is open (a process that has used no geodata function has not opened it).
ZEKRACORE_EXPORT bool zekraGeodataLoaded();
// Why the module could not be loaded, as the user is told ("地理数据模块无法加载: ..."); empty
// when it is open or no geodata function has been called.
ZEKRACORE_EXPORT QString zekraGeodataError();
// Releases GDAL's drivers and caches when they were registered; the next geodata call
// registers them again. The module stays open.
ZEKRACORE_EXPORT void zekraGeodataRelease();
