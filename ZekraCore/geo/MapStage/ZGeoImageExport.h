#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class ZMapStage;

// Renders stage and writes it to file as a 4-band (red, green, blue, alpha) DEFLATE-compressed
// GeoTIFF with the stage's projection and a geotransform that maps pixels as the stage maps
// its points to projected units, so the content rectangle lands on the extent and the margin band
// lies outside it. The projection, extent and margins are taken now; the write happens when the
// picture arrives, through a temporary file beside file that replaces it only when complete,
// and the wait indicator shows meanwhile. A failure leaves file as it was and tells the user
// why on the information line ("地图未能输出为图片：<file>（<reason>）", after done has run, so
// that a caller's own note does not hide the reason);
// a map whose spatial reference does not read, or whose extent or content area has a zero
// side, fails so, since its picture could carry no georeference.
// The picture has zekraGeoImageSize(stage, dpi) pixels: the stage is rendered again at that
// size, and the geotransform spreads the same extent over it, so a finer resolution gives
// smaller ground pixels at the same place. A size beyond the document's largest picture
// fails, and says so, before anything is rendered.
// False, with nothing started, for a null stage, an empty path or a stage that no shown
// window can render. done, when set, is told once the export has ended whether the file was
// written, always after this call has returned; it is not called when false is returned.
ZEKRACORE_EXPORT bool zekraExportGeoImage(ZMapStage *stage, const QString &file,
                                          std::function<void(bool written)> done = {},
                                          double dpi = 0);

// The same, with done told also, on failure, the message the user was shown (empty when
// written).
ZEKRACORE_EXPORT bool
zekraExportGeoImageAt(ZMapStage *stage, const QString &file, double dpi,
                      std::function<void(bool written, const QString &message)> done);

// The same written at once and without a window, for the command line: the stage is painted
// the way exports paint a page (ZPageExporter::paintPage: vectors and text at the picture's
// resolution, pictures from their own files) rather than rendered by the scene graph, so no
// display is needed; what has no vector form is left out and named in leftOut. Nothing is shown
// on the information line. False, with message set to what the user is to be told, when the
// file was not written; the target is then as it was.
ZEKRACORE_EXPORT bool zekraWriteGeoImage(ZMapStage *stage, const QString &file, double dpi,
                                         QString *message, QStringList *leftOut = nullptr);

// The pixel size of the GeoTIFF of stage at dpi: the stage's size at the document's
// resolution, scaled by dpi / the document's dpi, rounded (not truncated: a sheet laid out at
// 906.9999 units is 907 pixels wide), at least 1 by 1. A dpi that is not a positive finite
// number keeps the stage's own size. Empty for a null stage or a stage of zero size.
ZEKRACORE_EXPORT QSize zekraGeoImageSize(const ZMapStage *stage, double dpi);

// The resolution at which the finest picture lying directly on stage (an imported raster)
// keeps its own pixels: the document's dpi times that picture's pixels per stage unit, the
// larger of its two axes. 0 when no picture on the stage can be read.
ZEKRACORE_EXPORT double zekraGeoImageSourceDpi(const ZMapStage *stage);
