#include "canvas/ZDabImage.h"

#include "canvas/ZAbstractBrush.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

bool ZDabParameters::operator==(const ZDabParameters &other) const
{
    return size == other.size && angle == other.angle && flow == other.flow &&
        colour.rgba() == other.colour.rgba() && paintAlpha == other.paintAlpha &&
        coloured == other.coloured;
}

QImage renderDab(const QImage &brushImage, const ZDabParameters &parameters)
{
    if (brushImage.isNull() || brushImage.width() < 1 || parameters.size < 1 ||
        parameters.size > MaxDabSize)
        return QImage();
    const double scale = double(parameters.size) / brushImage.width();
    QTransform transform;
    transform.scale(scale, scale);
    transform.rotate(parameters.angle);
    QImage dab = brushImage.convertToFormat(QImage::Format_ARGB32)
                     .transformed(transform, Qt::FastTransformation);
    if (dab.format() != QImage::Format_ARGB32)
        dab = dab.convertToFormat(QImage::Format_ARGB32);

    const QRgb colour = parameters.colour.rgba();
    const int red = qRed(colour);
    const int green = qGreen(colour);
    const int blue = qBlue(colour);
    const int alpha = qAlpha(colour);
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

QImage makeDabImage(ZAbstractBrush *brush, const QColor &paintColour, bool useFlow, bool jitter)
{
    if (!brush)
        return QImage();
    int sizeJitter = 0;
    int angleJitter = 0;
    int flowJitter = 0;
    double hueJitter = 0;
    double satJitter = 0;
    double lightJitter = 0;
    if (jitter) {
        QRandomGenerator &random = brush->random();
        sizeJitter = int((random.generateDouble() - 0.5) * brush->sizeOffset());
        angleJitter = int((random.generateDouble() - 0.5) * brush->angleOffset());
        flowJitter = int((random.generateDouble() - 0.5) * brush->flowOffset());
        hueJitter = (random.generateDouble() - 0.5) * brush->hueOffset() * 0.01;
        satJitter = (random.generateDouble() - 0.5) * brush->satOffset() * 0.01;
        lightJitter = (random.generateDouble() - 0.5) * brush->valueOffset() * 0.01;
    }

    ZDabParameters parameters;
    parameters.size = std::min(brush->brushSize() + sizeJitter, MaxDabSize);
    if (parameters.size < 1)
        return QImage();
    parameters.angle = brush->angle() + angleJitter;
    parameters.flow = useFlow ? std::clamp(brush->flow() + flowJitter, 1, 100) : 100;
    parameters.paintAlpha = paintColour.alpha();
    parameters.coloured = brush->isImageColoured();

    qreal h = 0, s = 0, l = 0, a = 0;
    paintColour.toHsl().getHslF(&h, &s, &l, &a);
    if (hueJitter == 0 && satJitter == 0 && lightJitter == 0) {
        // No colour jitter: keep the colour exact rather than through HSL.
        QColor colour = paintColour.toRgb();
        colour.setAlphaF(std::clamp(a * parameters.flow / 100.0, 0.0, 1.0));
        parameters.colour = colour;
    } else {
        parameters.colour = QColor::fromHslF(std::clamp(h + hueJitter, 0.0, 1.0),
                                             std::clamp(s + satJitter, 0.0, 1.0),
                                             std::clamp(l + lightJitter, 0.0, 1.0),
                                             std::clamp(a * parameters.flow / 100.0, 0.0, 1.0))
                                .toRgb();
    }
    return brush->dab(parameters);
}
