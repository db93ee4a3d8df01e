#include "canvas/ZEraserBrush.h"

ZEraserBrush::ZEraserBrush(ZCanvasEditor *editor) : ZNormalBrush(editor) { }

void ZEraserBrush::drawDab(QImage &raster, const QImage &dab, const QPointF &centre)
{
    const QRect inside = beginDab(raster, dab, centre);
    if (inside.isEmpty())
        return;
    const QPoint offset = dabRect(dab.size(), centre).topLeft();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(raster.scanLine(y));
        const QRgb *dabLine = reinterpret_cast<const QRgb *>(dab.constScanLine(y - offset.y()));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int a = qAlpha(dabLine[x - offset.x()]);
            if (a == 0)
                continue;
            const QRgb pixel = line[x];
            const int alpha = std::max(0, qAlpha(pixel) - a);
            if (alpha == 0) {
                line[x] = 0;
            } else if (alpha != qAlpha(pixel)) {
                const QRgb straight = qUnpremultiply(pixel);
                line[x] =
                    qPremultiply(qRgba(qRed(straight), qGreen(straight), qBlue(straight), alpha));
            }
        }
    }
}
