/*
 * Ties the general picture export of symbols to the GeoTIFF writer: a symbol qualifies when its
 * visual casts to a map stage, and the same cast guards the export.
 */
#include "geo/MapStage/ZMapPictureExport.h"

#include "document/ZSymbol.h"
#include "geo/MapStage/ZGeoImageExport.h"
#include "geo/MapStage/ZMapStage.h"

#include <QUrl>

namespace {

ZMapStage *mapOf(const ZSymbol *symbol)
{
    return symbol ? qobject_cast<ZMapStage *>(symbol->visual()) : nullptr;
}

} // namespace

ZMapPictureExport &ZMapPictureExport::instance()
{
    static ZMapPictureExport exporter;
    return exporter;
}

bool ZMapPictureExport::exportsPicture(const ZSymbol *symbol) const
{
    return mapOf(symbol);
}

bool ZMapPictureExport::exportPicture(ZSymbol *symbol, const QUrl &url,
                                      std::function<void(bool written)> done)
{
    ZMapStage *map = mapOf(symbol);
    // done is handed on only after both checks pass; when either fails it is never called.
    return map && url.isLocalFile() && zekraExportGeoImage(map, url.toLocalFile(), std::move(done));
}
