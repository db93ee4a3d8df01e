/*
 * Connects an interface that speaks of plain QQuickItem pointers to the concrete page view,
 * ZExplorer. Methods that are handed a view cast it first, so a null pointer or an item of another
 * class gives false, null or an empty connection.
 */
#include "startup/ZCorePageViewHost.h"

#include "document/ZTool.h" // ZExplorer.h holds a QPointer<ZTool>
#include "view/ZExplorer.h"

// setCursor() casts the host's value straight to the page view's enum, so the numbers must agree.
// A cursor kind added to the host needs its own comparison here.
static_assert(int(ZPageViewHost::PointDraw) == int(ZExplorer::CT_POINTDRAW) &&
                  int(ZPageViewHost::SystemNormal) == int(ZExplorer::CT_SYSTEMNORMAL) &&
                  int(ZPageViewHost::RemoveControlPoint) == int(ZExplorer::CT_RemoveControlPoint) &&
                  int(ZPageViewHost::AddControlPoint) == int(ZExplorer::CT_AddControlPoint),
              "the host's cursors are the page view's cursor kinds");

ZCorePageViewHost &ZCorePageViewHost::instance()
{
    static ZCorePageViewHost host;
    return host;
}

QQuickItem *ZCorePageViewHost::view() const
{
    return explorer();
}

QQuickItem *ZCorePageViewHost::existingView() const
{
    return existingExplorer();
}

bool ZCorePageViewHost::showsItem(QQuickItem *item) const
{
    ZExplorer *view = existingExplorer();
    return view && view->containsItem(item);
}

bool ZCorePageViewHost::viewShowsItem(QQuickItem *view, QQuickItem *item) const
{
    const auto *explorerView = qobject_cast<ZExplorer *>(view);
    return explorerView && explorerView->containsItem(item);
}

ZPage *ZCorePageViewHost::viewPage(QQuickItem *view) const
{
    const auto *explorerView = qobject_cast<ZExplorer *>(view);
    return explorerView ? explorerView->page() : nullptr;
}

QMetaObject::Connection ZCorePageViewHost::connectViewMoves(QQuickItem *view, QObject *context,
                                                            std::function<void()> slot) const
{
    auto *explorerView = qobject_cast<ZExplorer *>(view);
    if (!explorerView)
        return {};
    // With context as receiver, Qt drops the connection when either the view or context is
    // destroyed, so the slot may use what lives as long as context.
    return QObject::connect(explorerView, &ZExplorer::viewPositionChanged, context,
                            std::move(slot));
}

void ZCorePageViewHost::setCursor(Cursor cursor)
{
    explorer()->setCursor(ZExplorer::ZCursorType(cursor), 0.0);
}
