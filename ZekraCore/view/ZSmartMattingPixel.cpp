/*
 * Cuts the foreground out of the marked part of a screen grab and drops it on the page as a
 * picture, once the timer started by the base tool's release calls process().
 */
#include "view/ZSmartMattingPixel.h"

#include "view/ZPictureAnalysis.h"
#include "view/ZSmartTools.h"

#include <QImage>

ZSmartMattingPixel::ZSmartMattingPixel(QQuickItem *parent) : ZSmartShapeCreator(parent) { }

ZSmartMattingPixel::~ZSmartMattingPixel() = default;

void ZSmartMattingPixel::process()
{
    m_timer.stop();
    QImage image = grabItemArea(this);
    if (image.isNull())
        return;
    if (m_grabCut) {
        QPainterPath region = m_path;
        ZPictureAnalysis *analysis = ZPictureAnalysis::installed();
        if (!analysis || !analysis->mattingImageByGrabcut(image, region, false, false, 1))
            return;
        m_path = region;
    } else {
        image = image.copy(m_rect);
        const QByteArray foreground = foregroundByThreshold(image);
        if (foreground.isEmpty())
            return;
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            // The mask holds one byte per pixel with no padding between rows: at width 40, row 2
            // starts at byte 80.
            const char *mask = foreground.constData() + qsizetype(y) * image.width();
            for (int x = 0; x < image.width(); ++x) {
                if (!mask[x])
                    line[x] = qRgba(255, 255, 255, 0);
            }
        }
    }
    const QRect opaque = opaqueBounds(image);
    if (opaque.isEmpty())
        return;
    const QImage cutout = image.copy(opaque);
    QRectF box(opaque);
    // Here the picture was cropped to m_rect, so its coordinates start at that corner: with m_rect
    // at (100, 50), a box centre of (25, 40) becomes (125, 90).
    if (!m_grabCut)
        box.translate(m_rect.topLeft());
    const QUrl file = writeCutoutPicture(cutout);
    if (file.isEmpty())
        return;
    finish(dropCutoutPicture(this, box.center(), file));
}
