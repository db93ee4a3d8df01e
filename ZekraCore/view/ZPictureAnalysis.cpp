/*
 * Holds the one process-wide implementation without owning it: installing another replaces the
 * pointer and deletes nothing.
 */
#include "view/ZPictureAnalysis.h"

namespace {

ZPictureAnalysis *g_installedPictureAnalysis = nullptr;

} // namespace

ZPictureAnalysis *ZPictureAnalysis::installed()
{
    return g_installedPictureAnalysis;
}

void ZPictureAnalysis::install(ZPictureAnalysis *analysis)
{
    g_installedPictureAnalysis = analysis;
}
