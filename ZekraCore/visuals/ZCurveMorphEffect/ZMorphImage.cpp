/*
 * Samples a path and packs each sample's position, angle and length into pixel pairs. The arc and
 * curve renderers only build their path and pass it to renderMorphImage, which encodes the values
 * through encodeMorphNumber.
 */
#include "visuals/ZCurveMorphEffect/ZMorphImage.h"

#include "runtime/ZPathBuilders.h"

#include <QLineF>

#include <cmath>
#include <limits>

void encodeMorphNumber(double value, QRgb *low, QRgb *high)
{
    double magnitude = std::isfinite(value) ? std::abs(value) : 0.0;
    const double largest = std::numeric_limits<quint32>::max();
    if (magnitude > largest)
        magnitude = largest;
    // The cap above keeps this cast in range. For 300.5, n is 300 (1 * 256 + 44), so the low pixel
    // has red 1, green 44, blue 127 and the high pixel's colours are 0; -300.5 changes only the
    // high red, to 255.
    const quint32 n = static_cast<quint32>(magnitude);
    const double fraction = magnitude - n;
    *low = qRgba((n >> 8) & 0xff, n & 0xff, static_cast<int>(fraction * 255), 255);
    *high = qRgba(value > 0 ? 0 : 255, (n >> 24) & 0xff, (n >> 16) & 0xff, 255);
}

QImage renderMorphImage(const QPainterPath &path, QSize *size, const QSize &requestedSize,
                        bool useDensity, double percent, double height)
{
    const int width = requestedSize.width();
    if (width < 1)
        return QImage();
    QImage image(width, 16, QImage::Format_ARGB32);
    // A width too large to allocate gives a null image.
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    if (path.isEmpty())
        return image;
    if (size)
        *size = requestedSize;

    // An odd width leaves its last column transparent: 257 gives 128 samples in columns 0 to 255.
    const int samples = width / 2;
    const double length = path.length();
    // A percent of 0.5 leaves the points on the path; with height 40, percent 0 gives an offset of
    // 20 and percent 1 gives -20.
    const double offset = (0.5 - percent) * height;
    for (int f = 0; f < samples; ++f) {
        // A single sample sits at the start, where the division would be 0 / 0.
        const double t = samples > 1 ? double(f) / (samples - 1) : 0.0;
        const double covered = t * length;
        const double parameter = useDensity ? t : path.percentAtLength(covered);
        const QPointF point = path.pointAtPercent(parameter);
        const double angle = path.angleAtPercent(parameter);
        // QLineF angles count counter-clockwise, so angle - 90 points to the right of travel: at
        // angle 0 and offset 20, (10, 10) moves down to (10, 30).
        const QPointF moved = QLineF::fromPolar(offset, angle - 90).translated(point).p2();
        const double values[] = { moved.x(), moved.y(), angle + 90, covered };
        for (int row = 0; row < 4; ++row) {
            QRgb low;
            QRgb high;
            encodeMorphNumber(values[row], &low, &high);
            for (int column = 2 * f; column <= 2 * f + 1; ++column) {
                image.setPixel(column, 4 * row, low);
                image.setPixel(column, 4 * row + 1, low);
                image.setPixel(column, 4 * row + 2, high);
                image.setPixel(column, 4 * row + 3, high);
            }
        }
    }
    return image;
}

QImage renderArcMorphImage(const QList<QPointF> &points, QSize *size, const QSize &requestedSize,
                           bool useDensity, double percent, double height)
{
    return renderMorphImage(arcMorphPath(points), size, requestedSize, useDensity, percent, height);
}

QImage renderCurveMorphImage(const QList<QPointF> &points, QSize *size, const QSize &requestedSize,
                             bool useDensity, double percent, double height)
{
    return renderMorphImage(bezierNodesToPath(points), size, requestedSize, useDensity, percent,
                            height);
}
