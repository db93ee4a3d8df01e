/*
 * Supplies the ellipse that fills the given rectangle as the rectangle tool's shape.
 */
#include "canvas/ZDrawEllipse.h"

ZDrawEllipse::ZDrawEllipse(ZCanvasHost *editor) : ZDrawRectangle(editor) { }

ZDrawEllipse::~ZDrawEllipse() = default;

QPainterPath ZDrawEllipse::shapeIn(const QRectF &rect) const
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}
