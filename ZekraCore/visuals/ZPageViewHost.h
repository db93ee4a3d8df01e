#pragma once

#include "runtime/ZekraCoreExport.h"

class QQuickItem;

// What the visuals ask of the page view: the view item (made on demand, or only when one
// exists), whether an item lies on the page it shows, and its change of position or zoom
// (the view item's signal "viewPositionChanged()"). Start-up installs the implementation, so
// the visuals reach the page view without depending on the view room; with nothing installed
// there is no view.
class ZEKRACORE_EXPORT ZPageViewHost
{
public:
    // The installed host, or null.
    static ZPageViewHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZPageViewHost *host);

    // The page view, made when there is none yet.
    virtual QQuickItem *view() const = 0;
    // The page view when one exists, else null.
    virtual QQuickItem *existingView() const = 0;
    // Whether item lies on the page the existing page view shows.
    virtual bool showsItem(QQuickItem *item) const = 0;

protected:
    ZPageViewHost() = default;
    // Never deleted through the interface.
    ~ZPageViewHost() = default;
};
