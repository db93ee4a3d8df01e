#pragma once

#include "runtime/ZekraCoreExport.h"

// What the runtime asks of the popups of the user interface: to close every open one before a
// dialog of its own opens. Start-up installs the implementation; with nothing installed there
// is no popup to close.
class ZEKRACORE_EXPORT ZPopupHost
{
public:
    // The installed host, or null.
    static ZPopupHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZPopupHost *host);

    // Closes every open popup.
    virtual void closeAllPopups() = 0;

protected:
    ZPopupHost() = default;
    // Never deleted through the interface.
    ~ZPopupHost() = default;
};
