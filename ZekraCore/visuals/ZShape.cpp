#include "visuals/ZShape.h"

#include "visuals/ZStyleShape.h"

ZShape::ZShape(ZSymbol *symbol) : ZSymbolVisual(symbol) { }

ZShape::~ZShape() = default;

ZShape *ZShape::createCreatorStyle()
{
    ZStyleShape *shape = new ZStyleShape(false);
    shape->setPenFillStyle(Qt::NoBrush);
    return shape;
}
