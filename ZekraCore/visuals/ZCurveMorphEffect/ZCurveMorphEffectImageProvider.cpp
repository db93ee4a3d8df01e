/*
 * Turns the text of an image id into numbers and points and hands them to one of the lookup image
 * renderers. The first part picks the renderer and its density flag. An id that fits no case ends
 * in a transparent image.
 */
#include "visuals/ZCurveMorphEffect/ZCurveMorphEffectImageProvider.h"

#include "visuals/ZCurveMorphEffect/ZMorphImage.h"

#include <QList>
#include <QPointF>
#include <QStringList>

namespace {

QImage transparentImage(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    if (!image.isNull())
        image.fill(Qt::transparent);
    return image;
}

} // namespace

ZCurveMorphEffectImageProvider::ZCurveMorphEffectImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{ }
ZCurveMorphEffectImageProvider::~ZCurveMorphEffectImageProvider() = default;

QImage ZCurveMorphEffectImageProvider::requestImage(const QString &id, QSize *size,
                                                    const QSize &requestedSize)
{
    // Empty parts are kept, so an id without points still counts four parts: "curve/0.5/20/"
    // reaches the renderer with an empty point list.
    const QStringList parts = id.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (parts.size() != 4)
        return transparentImage(requestedSize);

    const QStringList numbers = parts.at(3).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<QPointF> points;
    // Numbers are taken in pairs and a last one without a partner is dropped: "1,2,3" gives the
    // single point (1, 2).
    for (int i = 0; i + 1 < numbers.size(); i += 2)
        points << QPointF(numbers.at(i).toDouble(), numbers.at(i + 1).toDouble());
    const double percent = parts.at(1).toDouble();
    const double height = parts.at(2).toDouble();

    const QString &kind = parts.at(0);
    if (kind == QLatin1String("curve"))
        return renderCurveMorphImage(points, size, requestedSize, true, percent, height);
    if (kind == QLatin1String("curve_nodensity"))
        return renderCurveMorphImage(points, size, requestedSize, false, percent, height);
    if (kind == QLatin1String("arc"))
        return renderArcMorphImage(points, size, requestedSize, true, percent, height);
    return transparentImage(requestedSize);
}
