#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

#include <functional>

class ZMapStage;

// Renders stage and writes it to file as a 4-band (red, green, blue, alpha) GeoTIFF with the
// stage's projection and a geotransform that maps pixels as the stage maps its points to
// projected units, so the content rectangle lands on the extent and the margin band lies
// outside it. The projection, extent and margins are taken now; the write happens when the
// picture arrives, through a temporary file beside file that replaces it only when complete,
// and the wait indicator shows meanwhile. A failure leaves file as it was and tells the user
// why on the information line ("地图未能输出为图片：<file>（<reason>）", after done has run, so
// that a caller's own note does not hide the reason);
// a map whose spatial reference does not read, or whose extent or content area has a zero
// side, fails so, since its picture could carry no georeference.
// False, with nothing started, for a null stage, an empty path or a stage that no shown
// window can render. done, when set, is told once the export has ended whether the file was
// written, always after this call has returned; it is not called when false is returned.
ZEKRACORE_EXPORT bool zekraExportGeoImage(ZMapStage *stage, const QString &file,
                                          std::function<void(bool written)> done = {});
