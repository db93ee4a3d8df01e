/*
 * Holds one process-wide host pointer, null until install; replacing it deletes nothing.
 */
#include "document/ZToolHost.h"

namespace {

ZToolHost *g_installedToolHost = nullptr;

} // namespace

ZToolHost *ZToolHost::installed()
{
    return g_installedToolHost;
}

void ZToolHost::install(ZToolHost *host)
{
    g_installedToolHost = host;
}
