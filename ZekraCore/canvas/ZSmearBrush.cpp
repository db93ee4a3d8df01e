/*
 * Drags colour along a stroke by keeping a dab-sized patch between mouse events. A press builds
 * the mask and fills the patch from the raster; each move blends patch and raster along its
 * segment and writes the result to both, so the patch changes as it travels. smear() needs a
 * takeSample() that succeeded before it, and returns at once while either image is null.
 */
#include "canvas/ZSmearBrush.h"

#include "canvas/ZCanvas.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {
void makePremultiplied(QImage &raster)
{
    // The loops below read rows as QRgb, so the caller's own image is replaced when its format
    // differs.
    if (raster.format() != QImage::Format_ARGB32_Premultiplied)
        raster = raster.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

ZSmearBrush::ZSmearBrush(ZCanvasHost *editor) : ZAbstractBrush(editor) { }

bool ZSmearBrush::takeSample(QImage &raster, const QPointF &point)
{
    // Cleared first, so that a failed attempt leaves nothing for smear() to carry.
    m_sample = QImage();
    m_mask = QImage();
    if (raster.isNull())
        return false;
    m_mask = makeDab(false, true);
    if (m_mask.isNull())
        return false;
    makePremultiplied(raster);

    m_sample = QImage(m_mask.size(), QImage::Format_ARGB32_Premultiplied);
    // Parts of the dab beyond the raster's edge are not written below and must start transparent.
    m_sample.fill(Qt::transparent);
    const QRect rect = dabRect(m_mask.size(), point);
    const QRect inside = rect & raster.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(raster.constScanLine(y));
        const QRgb *maskLine = reinterpret_cast<const QRgb *>(m_mask.constScanLine(y - rect.y()));
        QRgb *sampleLine = reinterpret_cast<QRgb *>(m_sample.scanLine(y - rect.y()));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int m = qAlpha(maskLine[x - rect.x()]);
            if (m == 0)
                continue;
            // The raster's colour at m / 255 of its alpha, in premultiplied form.
            const QRgb pixel = line[x];
            const double scale = m / 255.0;
            sampleLine[x - rect.x()] = qRgba(int(qRed(pixel) * scale), int(qGreen(pixel) * scale),
                                             int(qBlue(pixel) * scale), int(qAlpha(pixel) * scale));
        }
    }
    return true;
}

void ZSmearBrush::smear(QImage &raster, const QPointF &from, const QPointF &to)
{
    if (raster.isNull() || m_sample.isNull() || m_mask.isNull())
        return;
    const double steps = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
    // The negated form also turns away a NaN length.
    if (!(steps >= 1))
        return;
    makePremultiplied(raster);
    const double flowFactor = flow() / 100.0;
    // steps may be fractional: on a level segment from x = 0 to 3.5, k runs from 1 to 3 and the
    // dabs centre on x = 1, 2 and 3.
    for (int k = 1; k <= steps; ++k) {
        const QPointF centre = from + (to - from) * (k / steps);
        const QRect rect = dabRect(m_sample.size(), centre);
        const QRect inside = rect & raster.rect();
        // Called while the raster is still without this step's change.
        if (!inside.isEmpty())
            aboutToPaint(inside, raster);
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(raster.scanLine(y));
            const QRgb *maskLine =
                reinterpret_cast<const QRgb *>(m_mask.constScanLine(y - rect.y()));
            QRgb *sampleLine = reinterpret_cast<QRgb *>(m_sample.scanLine(y - rect.y()));
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const int m = qAlpha(maskLine[x - rect.x()]);
                if (m == 0)
                    continue;
                // With m = 255 and a flow of 50, t is 0.5: raster 200 and sample 100 both become
                // 150, which the next step carries on.
                const double t = m * flowFactor / 255.0;
                const QRgb r = line[x];
                const QRgb s = sampleLine[x - rect.x()];
                const auto mix = [t](int a, int b) { return int(a * (1 - t) + b * t); };
                const QRgb blended = qRgba(mix(qRed(r), qRed(s)), mix(qGreen(r), qGreen(s)),
                                           mix(qBlue(r), qBlue(s)), mix(qAlpha(r), qAlpha(s)));
                line[x] = blended;
                sampleLine[x - rect.x()] = blended;
            }
        }
        growDirty(rect);
    }
}

void ZSmearBrush::mousePressEvent(QMouseEvent *, qreal)
{
    ZCanvas *target = canvas();
    if (!target || target->raster().isNull())
        return;
    seedForStroke();
    // The result needs no check: after a failure both images are null and smear() does nothing.
    takeSample(target->raster(), previousPoint());
}

void ZSmearBrush::mouseMoveEvent(QMouseEvent *event, qreal)
{
    if (ZCanvas *target = canvas())
        smear(target->raster(), previousPoint(), rasterPosition(event));
}
