/*
 * Keeps the one process-wide factory pointer, null until install() sets it, and never deletes what
 * it points to.
 */
#include "editing/ZCanvasVisualFactory.h"

namespace {

ZCanvasVisualFactory *g_installedCanvasVisualFactory = nullptr;

} // namespace

ZCanvasVisualFactory *ZCanvasVisualFactory::installed()
{
    return g_installedCanvasVisualFactory;
}

void ZCanvasVisualFactory::install(ZCanvasVisualFactory *factory)
{
    g_installedCanvasVisualFactory = factory;
}
