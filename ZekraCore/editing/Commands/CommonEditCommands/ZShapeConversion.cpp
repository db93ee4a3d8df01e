/*
 * Supplies the outlines and visuals that shape-converting commands work with. The path helpers
 * move an outline between item coordinates or turn an open line into a filled region, while the
 * template helpers hand over a new visual only when its geometry has the expected class. Ownership
 * is settled at the end by comparing the old and new visuals with the one the symbol shows.
 */
#include "editing/Commands/CommonEditCommands/ZShapeConversion.h"

#include "document/ZKnownTemplates.h"
#include "document/ZSymbol.h"
#include "document/ZTemplateSource.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/ZStyleShape.h"

#include <QQuickItem>

namespace {

// The library's shape made from guid when its geometry is of class Geometry; anything else
// made is deleted.
template <typename Geometry> ZStyleShape *createShapeVisual(const QString &guid)
{
    ZGrabObject *object = ZTemplateSource::current().createVisualByGuid(guid, QVariant());
    auto *shape = qobject_cast<ZStyleShape *>(object);
    if (shape && qobject_cast<Geometry *>(shape->geometry()))
        return shape;
    // Deleted through object, since shape is null when the visual is of another class; deleting
    // null does nothing.
    delete object;
    return nullptr;
}

} // namespace

QPainterPath mapPathToItem(const QPainterPath &path, QQuickItem *target, QQuickItem *source)
{
    if (!target || !source || target == source)
        return path;
    QPainterPath mapped = path;
    for (int i = 0; i < mapped.elementCount(); ++i) {
        const QPainterPath::Element element = mapped.elementAt(i);
        const QPointF point = source->mapToItem(target, QPointF(element.x, element.y));
        // Only positions change, so a cubic keeps its three elements, the two control points and
        // the end point, each mapped on its own.
        mapped.setElementPositionAt(i, point.x(), point.y());
    }
    return mapped;
}

QPainterPath lineStrokeOutline(ZStyleShape *shape)
{
    QPainterPath outline;
    ZGeometry *geometry = shape ? shape->geometry() : nullptr;
    if (!geometry || !geometry->lineArrow())
        return outline;
    geometry->lineArrow()->createStroke(shape->pen(), geometry, &outline);
    // With the odd-even rule, places where the stroke overlaps itself could turn into holes.
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

QString polygonShapeGuid()
{
    return ZKnownTemplates::PolygonShape;
}

ZStyleShape *createPolygonShapeVisual()
{
    return createShapeVisual<ZShapePolygon>(polygonShapeGuid());
}

ZStyleShape *createPathShapeVisual()
{
    return createShapeVisual<ZShapePath>(ZKnownTemplates::DefaultShapeGroup);
}

void deleteUnshownVisuals(const ZSymbol *symbol, ZSymbolVisual *oldVisual, ZSymbolVisual *newVisual)
{
    // Without a symbol this is null, so both visuals are deleted.
    const ZSymbolVisual *current = symbol ? symbol->visual() : nullptr;
    if (newVisual && newVisual != current)
        delete newVisual;
    if (oldVisual && oldVisual != current)
        delete oldVisual;
}
