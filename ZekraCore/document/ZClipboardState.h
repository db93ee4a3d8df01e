#pragma once

#include "runtime/ZekraCoreExport.h"

// What the document model asks of the clipboard: whether it holds something to paste (copied
// symbols or stages keep the paths of their pictures, so the document keeps those folders).
// Start-up installs the implementation, so the document reaches the clipboard without
// depending on the editing room; with nothing installed the clipboard holds nothing.
class ZEKRACORE_EXPORT ZClipboardState
{
public:
    // The installed clipboard, or null.
    static ZClipboardState *installed();
    // Installs state (null removes the installed one).
    static void install(ZClipboardState *state);

    virtual bool canPaste() const = 0;

protected:
    ZClipboardState() = default;
    // Never deleted through the interface.
    ~ZClipboardState() = default;
};
