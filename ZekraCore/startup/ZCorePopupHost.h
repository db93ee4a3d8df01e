#pragma once

#include "runtime/ZPopupHost.h"

// The popup host of the running core: the process-wide set of open popups of the view
// (ZPopup). Start-up installs the one instance (instance()); it holds nothing and stays
// installed.
class ZCorePopupHost final : public ZPopupHost
{
public:
    static ZCorePopupHost &instance();

    void closeAllPopups() override;
    QWindow *popupWindow(ZPopup *popup) const override;
};
