#pragma once

#include "canvas/ZNormalBrush.h"

// The sponge: each dab raises (deepening) or lowers the HSV saturation of the raster pixels
// under it by at most 2 % of their saturation, in proportion to the dab's alpha. Grey pixels
// stay as they are.
class ZEKRACORE_EXPORT ZSpongeBrush : public ZNormalBrush
{
    Q_OBJECT

public:
    ZSpongeBrush(ZCanvasHost *editor, bool deepening);

    bool isDeepening() const { return m_deepening; }
    void drawDab(QImage &raster, const QImage &dab, const QPointF &centre) override;

private:
    bool m_deepening;
};
