#include "view/ZTool.h"

#include "view/ZExplorer.h"

ZTool::ZTool(QQuickItem *parent) : QQuickItem(parent) { }
ZTool::~ZTool() = default;

void ZTool::onInstall()
{
    setFocus(true);
    emit install();
}

void ZTool::onUninstall() { emit uninstall(); }

bool ZTool::isUsing() const
{
    return explorer()->currentTool() == this;
}

void ZTool::setIsUsing(bool use)
{
    ZExplorer *view = explorer();
    if (use)
        view->setCurrentTool(this);
    else if (view->currentTool() == this)
        view->setCurrentTool(nullptr);
}
