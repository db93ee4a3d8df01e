#pragma once

#include "runtime/ZekraCoreExport.h"

class QQuickItem;

// What the grabber (ZGrabImage) asks of the rooms above the runtime: the open document's
// stages, the page view that renders what is not on screen, and the release of the designer's
// delayed commands once a grab has answered (the document's resolution comes from
// ZDocumentHost). Start-up installs the implementation; the grabber asks only while the core
// is valid and, with nothing installed, answers as without a core: no stage, no page view.
class ZEKRACORE_EXPORT ZGrabHost
{
public:
    // The installed host, or null.
    static ZGrabHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZGrabHost *host);

    // The stage at index of the open document (-1 the main stage, 0... the stage list), or
    // null when there is none.
    virtual QQuickItem *stageAt(int index) const = 0;
    // The page view, whose window renders stages off screen and holds detached items.
    virtual QQuickItem *pageView() const = 0;
    // Lets the designer run the commands it delayed while the grab was under way.
    virtual void releaseDelaying() = 0;

protected:
    ZGrabHost() = default;
    // Never deleted through the interface.
    ~ZGrabHost() = default;
};
