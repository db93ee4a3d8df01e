#pragma once

#include "canvas/ZNormalBrush.h"

// The eraser: each dab lowers the alpha of the raster pixels under it by the dab's alpha. The
// colour of a pixel stays while it is visible; a fully erased pixel becomes transparent black.
class ZEKRACORE_EXPORT ZEraserBrush : public ZNormalBrush
{
    Q_OBJECT

public:
    explicit ZEraserBrush(ZCanvasHost *editor);

    void drawDab(QImage &raster, const QImage &dab, const QPointF &centre) override;
};
