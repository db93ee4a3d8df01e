#pragma once

#include "visuals/ZPageViewHost.h"

// The page view host of the running core: the page view the core's accessors give (explorer()
// and existingExplorer()). Start-up installs the one instance (instance()); it stays
// installed, as it holds nothing.
class ZCorePageViewHost final : public ZPageViewHost
{
public:
    static ZCorePageViewHost &instance();

    QQuickItem *view() const override;
    QQuickItem *existingView() const override;
    bool showsItem(QQuickItem *item) const override;
    bool viewShowsItem(QQuickItem *view, QQuickItem *item) const override;
    ZPage *viewPage(QQuickItem *view) const override;
    QMetaObject::Connection connectViewMoves(QQuickItem *view, QObject *context,
                                             std::function<void()> slot) const override;
    void setCursor(Cursor cursor) override;
};
