/*
 * Gives out the core's page view: view() goes through explorer(), while existingView() and
 * showsItem() use existingExplorer(), whose null makes showsItem() answer false.
 */
#include "runtime/startup/ZCorePageViewHost.h"

#include "view/ZExplorer.h"
#include "view/ZTool.h" // ZExplorer.h holds a QPointer<ZTool>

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
