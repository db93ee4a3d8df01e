#pragma once

#include "runtime/ZekraCoreExport.h"

#include <functional>

class QUrl;
class ZSymbol;

// The pictures of symbols that a later room writes itself instead of the designer's grab of the
// symbol: a map sheet becomes a georeferenced GeoTIFF (geo/MapStage/ZMapPictureExport.h).
// Start-up installs the implementation; with nothing installed every symbol is grabbed.
class ZEKRACORE_EXPORT ZSymbolPictureExport
{
public:
    // The installed export, or null.
    static ZSymbolPictureExport *installed();
    // Installs exporter (null removes the installed one).
    static void install(ZSymbolPictureExport *exporter);

    // Whether exportPicture() writes the picture of symbol.
    virtual bool exportsPicture(const ZSymbol *symbol) const = 0;
    // Writes the picture of symbol to url. False, with nothing started, when it cannot begin;
    // otherwise done is told once, after this call has returned, whether the file was written.
    virtual bool exportPicture(ZSymbol *symbol, const QUrl &url,
                               std::function<void(bool written)> done) = 0;

protected:
    ZSymbolPictureExport() = default;
    // Never deleted through the interface.
    ~ZSymbolPictureExport() = default;
};
