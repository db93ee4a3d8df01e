#pragma once

#include "document/ZClipboardState.h"

// The clipboard state of the running core: the core's clipboard (g_clipboard), while it
// exists. Start-up installs the one instance (instance()); it stays installed, as it holds
// nothing.
class ZCoreClipboardState final : public ZClipboardState
{
public:
    static ZCoreClipboardState &instance();

    bool canPaste() const override;
};
