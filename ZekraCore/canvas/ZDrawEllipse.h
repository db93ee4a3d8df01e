#pragma once

#include "canvas/ZDrawRectangle.h"
#include "runtime/ZekraCoreExport.h"

// Draws the ellipse inscribed in the rectangle from the press to the release position, as
// the rectangle tool draws its rectangle.
class ZEKRACORE_EXPORT ZDrawEllipse : public ZDrawRectangle
{
public:
    explicit ZDrawEllipse(ZCanvasHost *editor);
    ~ZDrawEllipse() override;

protected:
    QPainterPath shapeIn(const QRectF &rect) const override;
};
