/*
 * Keeps the process-wide picture exporter as a plain pointer, which install() replaces without
 * deleting the old one.
 */
#include "editing/ZSymbolPictureExport.h"

namespace {

ZSymbolPictureExport *g_installedPictureExport = nullptr;

} // namespace

ZSymbolPictureExport *ZSymbolPictureExport::installed()
{
    return g_installedPictureExport;
}

void ZSymbolPictureExport::install(ZSymbolPictureExport *exporter)
{
    g_installedPictureExport = exporter;
}
