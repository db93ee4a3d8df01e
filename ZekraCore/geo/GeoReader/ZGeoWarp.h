#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QSize>
#include <QString>
#include <QStringList>

// The reprojection and resampling layer of the geodata import, over GDAL's library utilities
// GDALWarp, GDALTranslate and GDALVectorTranslate. Every call opens and closes its own
// datasets, so calls may run side by side on several threads. A call stops early, and fails,
// once stopping is requested (requestGeoWarpStop, or an interruption request on the calling
// QThread). GDAL's messages raised during a call are collected for the calling thread alone and
// logged when the call fails.

struct ZGeoProgress;

// The share of a conversion's progress that one call fills: the call reports its course on
// progress as a percent between from and to, and stops, and fails, once progress is cancelled.
// Without progress only a stop request stops the call.
struct ZGeoProgressSpan
{
    ZGeoProgress *progress = nullptr;
    int from = 0;
    int to = 100;
};

// An open GDAL dataset (GDALDatasetH); the caller closes it with GDALClose.
using ZGdalDatasetHandle = void *;

// Reprojects the raster source into the spatial reference wkt and writes it as a GeoTIFF at
// destination, replacing the file there (bilinear, on all processors).
ZEKRACORE_EXPORT bool warpImg(const QString &source, const QString &destination,
                              const QString &wkt);
// The pixel size of the raster that warpImg writes for the same source and wkt, worked out
// without warping a pixel; empty when the source does not open or does not reproject.
ZEKRACORE_EXPORT QSize warpedImgSize(const QString &source, const QString &wkt);
// Reprojects the raster source into wkt as warpImg does, into a dataset in memory of exactly
// size pixels (an empty size: the size warpImg gives it, with the same pixels), covering the
// same georeferenced area, with an alpha band after the source's bands that marks the pixels
// without data. Null on failure or when stopped.
ZEKRACORE_EXPORT ZGdalDatasetHandle warpImgToMemory(const QString &source, const QString &wkt,
                                                    const QSize &size,
                                                    const ZGeoProgressSpan &span = {});
// Writes the raster source scaled to exactly width x height pixels (bilinear) as a GeoTIFF at
// destination, covering the same georeferenced area.
ZEKRACORE_EXPORT bool resample(const QString &source, const QString &destination, int width,
                               int height);
// The raster source scaled as resample scales it, into a dataset in memory. Null on failure or
// when stopped.
ZEKRACORE_EXPORT ZGdalDatasetHandle resampleToMemory(const QString &source, int width, int height,
                                                     const ZGeoProgressSpan &span = {});
// Reprojects every layer of the vector source into wkt and writes them as a new GeoPackage at
// destination, which must not exist. Field names keep their full length.
ZEKRACORE_EXPORT bool warpShp(const QString &source, const QString &destination, const QString &wkt,
                              const ZGeoProgressSpan &span = {});

// Whether the call that reports on span is to stop: a stop request, an interruption request on
// the calling thread, or span's progress cancelled. Otherwise, when fraction (0 to 1) is not
// negative, it is written into span's progress as a percent.
ZEKRACORE_EXPORT bool geoSpanStopped(const ZGeoProgressSpan &span, double fraction = -1);

// Makes every running and later call of the layer stop and fail (true), or allows calls again
// (false). The core requests it when the application's event loop quits, so that shutdown does
// not wait for a long warp.
ZEKRACORE_EXPORT void requestGeoWarpStop(bool stop);
ZEKRACORE_EXPORT bool geoWarpStopRequested();

// Collects the messages GDAL raises on the constructing thread while the object lives, in place
// of GDAL's default output; other threads keep their own handlers. Objects nest: the newest
// one collects.
class ZEKRACORE_EXPORT ZGdalMessages
{
public:
    ZGdalMessages();
    ~ZGdalMessages();
    // The warnings and errors in the order GDAL raised them.
    QStringList messages() const;
    // The messages on one line, for a log entry.
    QString text() const;

private:
    Q_DISABLE_COPY(ZGdalMessages)
    friend struct ZGdalMessagesAccess;
    QStringList m_messages;
};

namespace zekra_test {
// Test hooks. The number of calls of each function of the layer since the last reset: warpImg
// counts warpImgToMemory too, resample resampleToMemory.
struct GeoWarpCalls
{
    int warpImg = 0;
    int resample = 0;
    int warpShp = 0;
};
ZEKRACORE_EXPORT GeoWarpCalls geoWarpCalls();
ZEKRACORE_EXPORT void resetGeoWarpCalls();
// The maximum pixel size that ZGeoUtil::translateGeoImage hands to its task in place of the
// document's; an empty size restores the document's.
ZEKRACORE_EXPORT void setGeoMaxPixelSize(const QSize &size);
ZEKRACORE_EXPORT QSize geoMaxPixelSize();
// While held, a conversion that has done its work waits on its worker until it is cancelled
// or released (30 s at most) before it reports, so a test's cancel always comes in time.
ZEKRACORE_EXPORT void holdGeoTasks(bool hold);
ZEKRACORE_EXPORT bool geoTasksHeld();
} // namespace zekra_test
