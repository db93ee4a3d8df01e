#include "view/ZTool.h"

#include "document/ZSymbol.h"
#include "view/ZExplorer.h"

#include <cmath>

ZTool::ZTool(QQuickItem *parent) : QQuickItem(parent) { }
ZTool::~ZTool() = default;

void ZTool::onInstall(ZExplorer *)
{
    setFocus(true);
    emit install();
}

void ZTool::onUninstall(ZExplorer *) { emit uninstall(); }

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

double ZTool::computeAccumulateRotationZ(ZSymbol *symbol)
{
    if (!symbol)
        return 0;
    double sum = symbol->rotationZ();
    for (ZSymbol *group : symbol->ancestorSymbols())
        sum += group->rotationZ();
    if (!std::isfinite(sum))
        return 0;
    double angle = std::fmod(sum, 360.0);
    if (angle <= -180.0)
        angle += 360.0;
    else if (angle > 180.0)
        angle -= 360.0;
    return angle;
}
