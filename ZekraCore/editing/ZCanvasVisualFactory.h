#pragma once

#include "runtime/ZekraCoreExport.h"

class QSize;
class QVariant;
class ZSymbolVisual;

// The raster layer of a new canvas document (the designer's delayed "CreateCanvas"), made by the
// room that paints rasters (canvas/ZCanvasVisualMaker.h). Start-up installs the implementation;
// with nothing installed no canvas document is made.
class ZEKRACORE_EXPORT ZCanvasVisualFactory
{
public:
    // The installed factory, or null.
    static ZCanvasVisualFactory *installed();
    // Installs factory (null removes the installed one).
    static void install(ZCanvasVisualFactory *factory);

    // A new canvas visual (owned by the caller) for a new canvas document: empty, of the size a
    // QSize value gives, or holding a copy of the picture in the local file a QUrl value names;
    // size becomes its raster size. Null, with size unspecified, when value is neither, the size
    // is empty or over the raster limits, the file does not read as a picture, or the library
    // has no canvas template; a picture over the limits and a copy that cannot be written are
    // told to the user. Nothing of the open document changes.
    virtual ZSymbolVisual *createCanvasVisual(const QVariant &value, QSize &size) = 0;

protected:
    ZCanvasVisualFactory() = default;
    // Never deleted through the interface.
    ~ZCanvasVisualFactory() = default;
};
