#include "view/ZExplorerToolHost.h"

#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "view/ZSelector.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// Side of the square about the pointer that a shape's outline has to meet, in view pixels.
constexpr double kShapeHitSide = 5.0;

// The width of the stroke a style shape's hit outline takes: a pen brush strokes its brush
// size wide.
double hitStrokeWidth(const ZStyleShape *shape)
{
    return shape->usePenBrush() ? shape->brushSize() : shape->pen().widthF();
}

// The outline the hit tests of a style shape use, in its item coordinates: the geometry path
// when the shape is filled, else the stroke of that path with the shape's pen. False when the
// shape cannot be tested that way.
bool shapeHitOutline(ZShape *shape, QPainterPath *outline)
{
    auto *styleShape = qobject_cast<ZStyleShape *>(shape);
    ZGeometry *geometry = styleShape ? styleShape->geometry() : nullptr;
    if (!geometry)
        return false;
    const QPainterPath path = geometry->path();
    if (styleShape->fillStyle() != Qt::NoBrush) {
        *outline = path;
        return true;
    }
    QPen pen = styleShape->pen();
    pen.setWidthF(hitStrokeWidth(styleShape));
    // A hairline (width 0) strokes one unit wide.
    *outline = QPainterPathStroker(pen).createStroke(path);
    return true;
}

// Whether a style shape's hit outline (see shapeHitOutline) may meet square, from its bounds
// alone: the painted bounds hold the geometry path, and a stroke reaches at most half its width
// beyond the path, a mitred corner at most the miter limit times that. False only when the
// outline surely misses; building the outline for every shape under the pointer's sweep was most
// of a hover test on a page of thousands of shapes.
bool shapeHitOutlineMayMeet(const ZShape *shape, const QRectF &square)
{
    const auto *styleShape = qobject_cast<const ZStyleShape *>(shape);
    if (!styleShape)
        return true;
    // A hairline strokes one unit wide; one more unit covers rounding.
    const double halfWidth = std::max(hitStrokeWidth(styleShape), 1.0) / 2;
    const double reach = halfWidth * std::max(styleShape->pen().miterLimit(), 1.5) + 1;
    const QRectF bounds = styleShape->bbxRect().adjusted(-reach, -reach, reach, reach);
    // Inclusive on every side: a bounds of zero height (a level line) still counts.
    return square.left() <= bounds.right() && bounds.left() <= square.right() &&
        square.top() <= bounds.bottom() && bounds.top() <= square.bottom();
}

const bool g_installed = [] {
    ZToolHost::install(&ZExplorerToolHost::instance());
    return true;
}();

} // namespace

ZExplorerToolHost &ZExplorerToolHost::instance()
{
    static ZExplorerToolHost host;
    return host;
}

QQuickItem *ZExplorerToolHost::view() const
{
    return explorer();
}

double ZExplorerToolHost::zoom() const
{
    const double zoom = explorer()->pageZoomRatio();
    return zoom > 0 && std::isfinite(zoom) ? zoom : 1.0;
}

ZTool *ZExplorerToolHost::currentTool() const
{
    return explorer()->currentTool();
}

void ZExplorerToolHost::setCurrentTool(ZTool *tool)
{
    explorer()->setCurrentTool(tool);
}

bool ZExplorerToolHost::isSelector(const ZTool *tool) const
{
    return qobject_cast<const ZSelector *>(tool) != nullptr;
}

bool ZExplorerToolHost::isCreator(const ZTool *tool) const
{
    return qobject_cast<const ZCreator *>(tool) != nullptr;
}

ZShape *ZExplorerToolHost::shapeOf(ZSymbolVisual *visual) const
{
    return qobject_cast<ZShape *>(visual);
}

bool ZExplorerToolHost::shapeContainsPoint(ZShape *shape, double x, double y) const
{
    if (!shape)
        return false;
    const QPointF point = shape->mapFromItem(explorer(), QPointF(x, y));
    const double side = kShapeHitSide / zoom();
    const QRectF square(point.x() - side / 2, point.y() - side / 2, side, side);
    QPainterPath outline;
    if (!shapeHitOutlineMayMeet(shape, square) || !shapeHitOutline(shape, &outline))
        return false;
    return outline.intersects(square);
}

bool ZExplorerToolHost::shapeIntersectsPath(ZShape *shape, const QPainterPath &path) const
{
    QPainterPath outline;
    if (!shape || !shapeHitOutline(shape, &outline))
        return false;
    return outline.intersects(ZTool::mapPathFromView(shape, path));
}
