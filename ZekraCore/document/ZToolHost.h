#pragma once

#include "runtime/ZekraCoreExport.h"

class QPainterPath;
class QQuickItem;
class ZShape;
class ZSymbolVisual;
class ZTool;

// What the tool base class asks of the page view and of the shape visuals: the page view
// item that tool coordinates are relative to, its zoom and current tool, which tools are the
// selector or creators, and how a shape is hit by a point or a path (by its outline). The
// page view implements it and installs it when the library loads, so the tool base class
// (below the view and the visuals, since the element editors are tools) reaches them without
// depending on them. With nothing installed tools have no view and hit no shape.
class ZEKRACORE_EXPORT ZToolHost
{
public:
    // The installed host, or null.
    static ZToolHost *installed();
    // Installs host (null removes the installed one).
    static void install(ZToolHost *host);

    // The page view (the one the core's accessor gives, made on first use).
    virtual QQuickItem *view() const = 0;
    // The page view's zoom, never 0 or not finite.
    virtual double zoom() const = 0;
    virtual ZTool *currentTool() const = 0;
    // Installs tool as the page view's current tool (null: none).
    virtual void setCurrentTool(ZTool *tool) = 0;
    // Whether tool is the selection tool, a creator.
    virtual bool isSelector(const ZTool *tool) const = 0;
    virtual bool isCreator(const ZTool *tool) const = 0;

    // visual as a shape, null when it is none.
    virtual ZShape *shapeOf(ZSymbolVisual *visual) const = 0;
    // The hit tests of ZTool::shapeContainsPoint and ZTool::shapeIntersectsPath (points and
    // path in view coordinates); false for a null shape.
    virtual bool shapeContainsPoint(ZShape *shape, double x, double y) const = 0;
    virtual bool shapeIntersectsPath(ZShape *shape, const QPainterPath &path) const = 0;

protected:
    ZToolHost() = default;
    // Never deleted through the interface.
    ~ZToolHost() = default;
};
