#pragma once

#include "runtime/ZekraCoreExport.h"

class QWindow;
class ZPopup;

// What the runtime asks of the popups of the user interface: to close every open one before a
// dialog of its own opens, and the window a popup is, to hand the mouse and keyboard back to
// it. Start-up installs the implementation; with nothing installed there is no popup to close
// and no popup window.
class ZEKRACORE_EXPORT ZPopupHost
{
public:
    // The installed host, or null.
    static ZPopupHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZPopupHost *host);

    // Closes every open popup.
    virtual void closeAllPopups() = 0;
    // The window that popup is; null for null.
    virtual QWindow *popupWindow(ZPopup *popup) const = 0;

protected:
    ZPopupHost() = default;
    // Never deleted through the interface.
    ~ZPopupHost() = default;
};
