/*
 * Turns a picture's transparency into a grey mask. The picture is drawn onto a transparent ARGB
 * canvas; if its centre is transparent, a flood fill marks the area joined to it and rewrites the
 * alpha as full or none. A last pass copies alpha into grey for both cases, and the result goes
 * out through ZSafeFile.
 */
#include "editing/ZMaskImage.h"

#include "runtime/ZSafeFile.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QVector>

namespace {

// The centre counts as a hole below this alpha; the hole grows over pixels below the other.
constexpr int kMaskCentreAlpha = 128;
constexpr int kMaskGrowAlpha = 200;

} // namespace

bool makeMaskImage(const QString &source, const QString &target)
{
    const QImage loaded(source);
    // A file that cannot be loaded gives a null image of 0 by 0 and ends here too.
    if (loaded.width() <= 0 || loaded.height() <= 0)
        return false;
    const int width = loaded.width();
    const int height = loaded.height();
    QImage mask(width, height, QImage::Format_ARGB32);
    mask.fill(QColor(255, 255, 255, 0));
    {
        QPainter painter(&mask);
        painter.drawImage(0, 0, loaded);
    }

    const QPoint centre(width / 2, height / 2);
    if (qAlpha(mask.pixel(centre)) < kMaskCentreAlpha) {
        // The transparent area joined to the centre becomes the opaque part of the mask.
        QVector<uchar> marked(width * height, 0);
        QVector<QPoint> queue;
        queue.append(centre);
        marked[centre.y() * width + centre.x()] = 1;
        // The queue grows while next walks through it. A pixel is marked before it is queued, so
        // it enters at most once and the loop ends.
        for (int next = 0; next < queue.size(); ++next) {
            const QPoint p = queue.at(next);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = p.x() + dx;
                    const int y = p.y() + dy;
                    if (x < 0 || y < 0 || x >= width || y >= height || marked[y * width + x])
                        continue;
                    // From a centre of alpha 100 the fill takes in a neighbour at 190 and stops at
                    // one of 200, so soft edges join the hole.
                    if (qAlpha(mask.pixel(x, y)) >= kMaskGrowAlpha)
                        continue;
                    marked[y * width + x] = 1;
                    queue.append(QPoint(x, y));
                }
            }
        }
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
            for (int x = 0; x < width; ++x)
                line[x] =
                    marked[y * width + x] ? qRgba(255, 255, 255, 255) : qRgba(255, 255, 255, 0);
        }
    }
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(mask.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = qRgba(alpha, alpha, alpha, 255);
        }
    }

    ZSafeFile file(target);
    if (!file.open(QIODevice::WriteOnly) || !mask.save(&file, "PNG") || !file.commit()) {
        qWarning() << "cannot write the mask image" << target;
        return false;
    }
    return true;
}
