/*
 * Relies on ZPopup being a QWindow: popupWindow() merely converts the pointer, and null stays
 * null.
 */
#include "startup/ZCorePopupHost.h"

#include "view/ZPopup.h"

ZCorePopupHost &ZCorePopupHost::instance()
{
    static ZCorePopupHost host;
    return host;
}

void ZCorePopupHost::closeAllPopups()
{
    ZPopup::closeAllPopups();
}

QWindow *ZCorePopupHost::popupWindow(ZPopup *popup) const
{
    return popup;
}
