#pragma once

#include "document/ZToolHost.h"

// The page view as the host of the tools: explorer() and its current tool, the selector and
// creator classes, and the outline hit tests of styled shapes. Installed when the library
// loads; it holds nothing.
class ZExplorerToolHost final : public ZToolHost
{
public:
    static ZExplorerToolHost &instance();

    QQuickItem *view() const override;
    double zoom() const override;
    ZTool *currentTool() const override;
    void setCurrentTool(ZTool *tool) override;
    bool isSelector(const ZTool *tool) const override;
    bool isCreator(const ZTool *tool) const override;
    ZShape *shapeOf(ZSymbolVisual *visual) const override;
    bool shapeContainsPoint(ZShape *shape, double x, double y) const override;
    bool shapeIntersectsPath(ZShape *shape, const QPainterPath &path) const override;
};
