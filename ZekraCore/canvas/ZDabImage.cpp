/*
 * Renders a single brush dab: the brush picture is scaled and rotated in one transform, then each
 * visible pixel is tinted in place. The parameter comparison tells whether two dabs of the same
 * brush picture would come out alike.
 */
#include "canvas/ZDabImage.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

bool ZDabParameters::operator==(const ZDabParameters &other) const
{
    // Colours are compared as 8-bit ARGB, the only form in which renderDab() uses them.
    return size == other.size && angle == other.angle && flow == other.flow &&
        colour.rgba() == other.colour.rgba() && paintAlpha == other.paintAlpha &&
        coloured == other.coloured;
}

QImage renderDab(const QImage &brushImage, const ZDabParameters &parameters)
{
    if (brushImage.isNull() || brushImage.width() < 1 || parameters.size < 1 ||
        parameters.size > MaxDabSize)
        return QImage();
    // The width sets both scales, so the proportions stay: a 64 x 32 brush at size 16 gives 0.25
    // and an unrotated dab of 16 x 8.
    const double scale = double(parameters.size) / brushImage.width();
    QTransform transform;
    transform.scale(scale, scale);
    transform.rotate(parameters.angle);
    QImage dab = brushImage.convertToFormat(QImage::Format_ARGB32)
                     .transformed(transform, Qt::FastTransformation);
    // The tinting below needs straight alpha, whatever format the transform returned.
    if (dab.format() != QImage::Format_ARGB32)
        dab = dab.convertToFormat(QImage::Format_ARGB32);

    const QRgb colour = parameters.colour.rgba();
    const int red = qRed(colour);
    const int green = qGreen(colour);
    const int blue = qBlue(colour);
    const int alpha = qAlpha(colour);
    // At full paintAlpha the weight is 204 of 255: paint red 200 over pixel red 100 gives (204 *
    // 200 + 51 * 100) / 255 = 180.
    const int weight = (4 * parameters.paintAlpha) / 5;
    const int flowAlpha = int(std::clamp(parameters.flow, 1, 100) / 100.0 * 255);
    for (int y = 0; y < dab.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(dab.scanLine(y));
        for (int x = 0; x < dab.width(); ++x) {
            const QRgb pixel = line[x];
            const int a = qAlpha(pixel);
            if (a == 0)
                continue;
            if (!parameters.coloured) {
                line[x] = qRgba(red, green, blue, a * alpha / 255);
            } else {
                line[x] = qRgba((weight * red + (255 - weight) * qRed(pixel)) / 255,
                                (weight * green + (255 - weight) * qGreen(pixel)) / 255,
                                (weight * blue + (255 - weight) * qBlue(pixel)) / 255,
                                a * flowAlpha / 255);
            }
        }
    }
    return dab;
}
