/*
 * Holds the one installed popup host, null at first; replacing it deletes nothing.
 */
#include "runtime/ZPopupHost.h"

namespace {

ZPopupHost *g_popupHost = nullptr;

} // namespace

ZPopupHost *ZPopupHost::installed()
{
    return g_popupHost;
}

void ZPopupHost::install(ZPopupHost *host)
{
    g_popupHost = host;
}
