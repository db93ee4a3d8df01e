/*
 * Evaluates a tone curve, spelled out as numbers in an image id, into one row of 256 grey pixels.
 */
#include "canvas/ZHistogramImageProvider.h"

#include "runtime/ZCurveEffectSpline.h"

#include <QImage>
#include <QStringList>

namespace {
constexpr int kLookupWidth = 256;
} // namespace

ZHistogramImageProvider::ZHistogramImageProvider() : QQuickImageProvider(QQuickImageProvider::Image)
{ }
ZHistogramImageProvider::~ZHistogramImageProvider() = default;

QImage ZHistogramImageProvider::requestImage(const QString &id, QSize *size, const QSize &)
{
    const QStringList parts = id.split(QLatin1Char('_'));
    // The points in the order given; set at once, so a long id is solved only once.
    QList<QPointF> points;
    points.reserve(parts.size() / 2);
    // The bound leaves out an unpaired last part: five parts give two points.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        points.append(QPointF(parts.at(i).toDouble(), parts.at(i + 1).toDouble()));
    ZCurveEffectSpline curve;
    curve.setControlPoints(points);
    if (size)
        *size = QSize(kLookupWidth, 1);
    QImage image(kLookupWidth, 1, QImage::Format_RGB888);
    uchar *line = image.scanLine(0);
    for (int i = 0; i < kLookupWidth; ++i) {
        // Cut, not rounded: a curve value of 0.5 gives 127.5 and is stored as 127. Dividing by 255
        // rather than 256 makes the last pixel fall exactly on x = 1.
        const int grey = int(curve.value(i / 255.0) * 255);
        // Format_RGB888 has three bytes per pixel, and equal ones make grey.
        line[3 * i] = uchar(grey);
        line[3 * i + 1] = uchar(grey);
        line[3 * i + 2] = uchar(grey);
    }
    return image;
}
