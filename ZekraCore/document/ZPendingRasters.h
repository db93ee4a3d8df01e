#pragma once

#include "runtime/ZekraCoreExport.h"

class QString;

// What a save asks of the visuals that keep painted pixels in memory: that they write them into
// their picture files first, since the saved document takes its pictures from those files.
// Start-up installs the implementation, so the document model reaches the painted rasters
// without depending on the room that paints them; with nothing installed a save writes none.
class ZEKRACORE_EXPORT ZPendingRasters
{
public:
    // The installed rasters, or null.
    static ZPendingRasters *installed();
    // Installs rasters (null removes the installed one).
    static void install(ZPendingRasters *rasters);

    // Writes every raster changed since it was last written; false when any could not be
    // written (the others are written all the same), with the first failure's cause in reason,
    // in words for the user.
    virtual bool writeModified(QString *reason) = 0;

protected:
    ZPendingRasters() = default;
    // Never deleted through the interface.
    ~ZPendingRasters() = default;
};
