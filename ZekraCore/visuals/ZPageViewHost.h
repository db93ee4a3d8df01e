#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QMetaObject>

#include <functional>

class QObject;
class QQuickItem;
class ZPage;

// What the visuals ask of the page view: the view item (made on demand, or only when one
// exists), whether an item lies on the page it shows, its cursor, and its change of position
// or zoom. Start-up installs the implementation,
// so the visuals reach the page view without depending on the view room; with nothing installed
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
    // Whether item lies on the page that view, a page view, shows (false for any other item).
    virtual bool viewShowsItem(QQuickItem *view, QQuickItem *item) const = 0;
    // The page that view, a page view, shows; null when it shows none or is no page view.
    virtual ZPage *viewPage(QQuickItem *view) const = 0;
    // Calls slot, while context lives, whenever view, a page view, is moved or zoomed; an
    // invalid connection for any other item.
    virtual QMetaObject::Connection connectViewMoves(QQuickItem *view, QObject *context,
                                                     std::function<void()> slot) const = 0;

    // The cursors the visuals' editors show over the page view, numbered as the page view's
    // cursor kinds (fixed numbers: QML passes them too).
    enum Cursor {
        PointDraw = 13,
        SystemNormal = 17,
        RemoveControlPoint = 21,
        AddControlPoint = 22
    };
    // Shows cursor over the page view, made when there is none yet.
    virtual void setCursor(Cursor cursor) = 0;

protected:
    ZPageViewHost() = default;
    // Never deleted through the interface.
    ~ZPageViewHost() = default;
};
