#pragma once

#include "runtime/ZGrabHost.h"

// The grab host of the running core: the open document, the page view and the designer, the
// core's singletons. Start-up installs the one instance (instance()); it stays installed, as it
// holds nothing and the grabber asks it for the document and the designer only while the core
// is valid.
class ZCoreGrabHost final : public ZGrabHost
{
public:
    static ZCoreGrabHost &instance();

    QQuickItem *stageAt(int index) const override;
    QQuickItem *pageView() const override;
    void releaseDelaying() override;
};
