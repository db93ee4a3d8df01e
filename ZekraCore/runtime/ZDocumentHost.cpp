/*
 * Holds the process-wide pointer to the document host, which it does not own.
 */
#include "runtime/ZDocumentHost.h"

namespace {

ZDocumentHost *g_documentHost = nullptr;

} // namespace

ZDocumentHost *ZDocumentHost::installed()
{
    return g_documentHost;
}

void ZDocumentHost::install(ZDocumentHost *host)
{
    g_documentHost = host;
}
