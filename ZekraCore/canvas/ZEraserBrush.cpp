/*
 * Lowers the alpha of the raster pixels under a dab, stopping at fully transparent.
 */
#include "canvas/ZEraserBrush.h"

ZEraserBrush::ZEraserBrush(ZCanvasHost *editor) : ZNormalBrush(editor) { }

void ZEraserBrush::drawDab(QImage &raster, const QImage &dab, const QPointF &centre)
{
    const QRect inside = beginDab(raster, dab, centre);
    if (inside.isEmpty())
        return;
    changeUnderDab(raster, dab, centre, inside, [](QRgb &pixel, int a) {
        const int alpha = std::max(0, qAlpha(pixel) - a);
        if (alpha == 0) {
            pixel = 0;
        } else if (alpha != qAlpha(pixel)) {
            // Premultiplied channels depend on alpha, so the straight colour is recovered first
            // and premultiplied again with the new alpha.
            const QRgb straight = qUnpremultiply(pixel);
            pixel = qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), alpha));
        }
    });
}
