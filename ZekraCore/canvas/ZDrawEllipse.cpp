#include "canvas/ZDrawEllipse.h"

ZDrawEllipse::ZDrawEllipse(ZCanvasEditor *editor) : ZDrawRectangle(editor) { }

ZDrawEllipse::~ZDrawEllipse() = default;

QPainterPath ZDrawEllipse::shapeIn(const QRectF &rect) const
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}
