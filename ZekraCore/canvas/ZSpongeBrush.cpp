/*
 * Shifts saturation dab by dab: beginDab() gives the area to change, and changeUnderDab() runs the
 * pixel function over it.
 */
#include "canvas/ZSpongeBrush.h"

#include <QColor>

#include <algorithm>

ZSpongeBrush::ZSpongeBrush(ZCanvasHost *editor, bool deepening)
    : ZNormalBrush(editor), m_deepening(deepening)
{ }

void ZSpongeBrush::drawDab(QImage &raster, const QImage &dab, const QPointF &centre)
{
    const QRect inside = beginDab(raster, dab, centre);
    if (inside.isEmpty())
        return;
    changeUnderDab(raster, dab, centre, inside, [this](QRgb &pixel, int d) {
        if (qAlpha(pixel) == 0)
            return;
        QColor colour = QColor::fromRgba(qUnpremultiply(pixel));
        int h = 0, s = 0, v = 0, a = 0;
        colour.getHsv(&h, &s, &v, &a);
        // With d = 255, s = 200 gives 51000 / 12750 = 4, while s below 50 gives 0 and skips the
        // rounding of a conversion.
        const int f = d * s / 12750;
        if (f == 0)
            return;
        s = m_deepening ? std::min(255, s + f) : std::max(0, s - f);
        colour.setHsv(h, s, v, a);
        pixel = qPremultiply(colour.rgba());
    });
}
