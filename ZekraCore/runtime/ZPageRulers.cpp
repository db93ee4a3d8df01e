/*
 * Keeps one pointer to the installed rulers, null until install runs; nothing is owned.
 */
#include "runtime/ZPageRulers.h"

namespace {

ZPageRulers *g_installedPageRulers = nullptr;

} // namespace

ZPageRulers *ZPageRulers::installed()
{
    return g_installedPageRulers;
}

void ZPageRulers::install(ZPageRulers *rulers)
{
    g_installedPageRulers = rulers;
}
