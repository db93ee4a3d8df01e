#include "canvas/ZSpongeBrush.h"

#include <QColor>

#include <algorithm>

ZSpongeBrush::ZSpongeBrush(ZCanvasEditor *editor, bool deepening)
    : ZNormalBrush(editor), m_deepening(deepening)
{ }

void ZSpongeBrush::drawDab(QImage &raster, const QImage &dab, const QPointF &centre)
{
    const QRect inside = beginDab(raster, dab, centre);
    if (inside.isEmpty())
        return;
    const QPoint offset = dabRect(dab.size(), centre).topLeft();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(raster.scanLine(y));
        const QRgb *dabLine = reinterpret_cast<const QRgb *>(dab.constScanLine(y - offset.y()));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int d = qAlpha(dabLine[x - offset.x()]);
            if (d == 0 || qAlpha(line[x]) == 0)
                continue;
            QColor colour = QColor::fromRgba(qUnpremultiply(line[x]));
            int h = 0, s = 0, v = 0, a = 0;
            colour.getHsv(&h, &s, &v, &a);
            const int f = d * s / 12750;
            if (f == 0)
                continue;
            s = m_deepening ? std::min(255, s + f) : std::max(0, s - f);
            colour.setHsv(h, s, v, a);
            line[x] = qPremultiply(colour.rgba());
        }
    }
}
