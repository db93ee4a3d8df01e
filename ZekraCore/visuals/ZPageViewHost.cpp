/*
 * Holds the installed page view host as a plain pointer, never deleting it.
 */
#include "visuals/ZPageViewHost.h"

namespace {

ZPageViewHost *g_pageViewHost = nullptr;

} // namespace

ZPageViewHost *ZPageViewHost::installed()
{
    return g_pageViewHost;
}

void ZPageViewHost::install(ZPageViewHost *host)
{
    g_pageViewHost = host;
}
