/*
 * Hands the request to ZCanvas and passes its result and the reason pointer through unchanged.
 */
#include "startup/ZCorePendingRasters.h"

#include "canvas/ZCanvas.h"

ZCorePendingRasters &ZCorePendingRasters::instance()
{
    static ZCorePendingRasters rasters;
    return rasters;
}

bool ZCorePendingRasters::writeModified(QString *reason)
{
    return ZCanvas::writeModifiedRasters(reason);
}
