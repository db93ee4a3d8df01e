/*
 * Keeps the one editing implementation that callers fetch, null until installed.
 */
#include "view/ZToolEditing.h"

namespace {

ZToolEditing *g_installedToolEditing = nullptr;

} // namespace

ZToolEditing *ZToolEditing::installed()
{
    return g_installedToolEditing;
}

void ZToolEditing::install(ZToolEditing *editing)
{
    // The replaced object is not deleted here.
    g_installedToolEditing = editing;
}
