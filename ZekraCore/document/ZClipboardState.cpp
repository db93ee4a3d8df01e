/*
 * Holds one unowned process-wide pointer that install() replaces without deleting the old one;
 * installed() may return null.
 */
#include "document/ZClipboardState.h"

namespace {

ZClipboardState *g_installedClipboardState = nullptr;

} // namespace

ZClipboardState *ZClipboardState::installed()
{
    return g_installedClipboardState;
}

void ZClipboardState::install(ZClipboardState *state)
{
    g_installedClipboardState = state;
}
