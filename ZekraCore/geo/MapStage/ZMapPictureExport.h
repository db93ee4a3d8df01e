#pragma once

#include "editing/ZSymbolPictureExport.h"

// The pictures of map sheets: a symbol whose visual is a map stage is written as a GeoTIFF
// (zekraExportGeoImage) to a local file; any other URL fails. Start-up installs the one
// instance (instance()); it stays installed, as it holds nothing.
class ZMapPictureExport final : public ZSymbolPictureExport
{
public:
    static ZMapPictureExport &instance();

    bool exportsPicture(const ZSymbol *symbol) const override;
    bool exportPicture(ZSymbol *symbol, const QUrl &url,
                       std::function<void(bool written)> done) override;
};
