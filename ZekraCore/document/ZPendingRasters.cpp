/*
 * Holds one shared pointer to the installed rasters; replacing it deletes nothing.
 */
#include "document/ZPendingRasters.h"

namespace {

ZPendingRasters *g_installedPendingRasters = nullptr;

} // namespace

ZPendingRasters *ZPendingRasters::installed()
{
    return g_installedPendingRasters;
}

void ZPendingRasters::install(ZPendingRasters *rasters)
{
    g_installedPendingRasters = rasters;
}
