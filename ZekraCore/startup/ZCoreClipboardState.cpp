/*
 * Answers whether pasting is possible from g_clipboard, and answers false while that is null.
 */
#include "startup/ZCoreClipboardState.h"

#include "editing/ZClipboard.h"
#include "runtime/Globals.h"

ZCoreClipboardState &ZCoreClipboardState::instance()
{
    static ZCoreClipboardState state;
    return state;
}

bool ZCoreClipboardState::canPaste() const
{
    return g_clipboard && g_clipboard->canPaste();
}
