#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QString>

class QQuickItem;
class ZStyleShape;
class ZSymbol;
class ZSymbolVisual;

// Painter paths and new shape visuals for the commands that convert, combine and split shapes.

// A copy of path with every element position mapped from the coordinates of source into those
// of target (QQuickItem::mapToItem), element by element, so curves keep their structure. The
// copy keeps the fill rule. Without a source or a target the path is returned as it is.
ZEKRACORE_EXPORT QPainterPath mapPathToItem(const QPainterPath &path, QQuickItem *target,
                                            QQuickItem *source);

// The filled outline of an open line shape, in the shape's own coordinates: the stroke of the
// geometry's path drawn with the shape's pen, arrow heads included (ZLineArrow::createStroke),
// with the winding fill rule. Empty without a shape or a geometry.
ZEKRACORE_EXPORT QPainterPath lineStrokeOutline(ZStyleShape *shape);

// A new polygon shape from the library's polygon template: the style shape when its geometry
// is a ZShapePolygon, else null (anything else made is deleted). Owned by the caller.
ZEKRACORE_EXPORT ZStyleShape *createPolygonShapeVisual();

// A new editable path shape from the built-in shape group template (ZResource::defaltShapeGroup):
// the style shape when its geometry is a ZShapePath, else null (anything else made is deleted).
// Owned by the caller.
ZEKRACORE_EXPORT ZStyleShape *createPathShapeVisual();

// The template GUID of the polygon shape that createPolygonShapeVisual makes.
ZEKRACORE_EXPORT QString polygonShapeGuid();

// What a conversion command owns when it dies: of the old and the new visual, each one the
// symbol does not show is deleted; the shown one stays with the symbol.
ZEKRACORE_EXPORT void deleteUnshownVisuals(const ZSymbol *symbol, ZSymbolVisual *oldVisual,
                                           ZSymbolVisual *newVisual);
