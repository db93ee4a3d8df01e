/*
 * Holds one unowned host pointer; each install() replaces the last.
 */
#include "runtime/ZGrabHost.h"

namespace {

ZGrabHost *g_grabHost = nullptr;

} // namespace

ZGrabHost *ZGrabHost::installed()
{
    return g_grabHost;
}

void ZGrabHost::install(ZGrabHost *host)
{
    g_grabHost = host;
}
