/*
 * Calls the decoration's draw() with a painter on a fresh image and returns that image, or a null
 * one without a decoration.
 */
#include "ZTestMapRender.h"

#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapStage.h"

#include <QPainter>

QImage renderMapDecoration(ZMapDecoration *decoration, const QColor &background, bool antialiased)
{
    if (!decoration)
        return QImage();
    // Fractions are cut off and the minimum is 1: a width of 120.9 gives 120 pixels, a width of 0
    // gives 1.
    const int width = qMax(1, int(decoration->width()));
    const int height = qMax(1, int(decoration->height()));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased);
    painter.setRenderHint(QPainter::TextAntialiasing, antialiased);
    decoration->draw(&painter);
    painter.end();
    return image;
}
