/*
 * Keeps one process-wide pointer to the painting tools, which it neither owns nor deletes.
 */
#include "resource/ZPaintingTools.h"

namespace {

ZPaintingTools *g_installedPaintingTools = nullptr;

} // namespace

ZPaintingTools *ZPaintingTools::installed()
{
    return g_installedPaintingTools;
}

void ZPaintingTools::install(ZPaintingTools *tools)
{
    g_installedPaintingTools = tools;
}
