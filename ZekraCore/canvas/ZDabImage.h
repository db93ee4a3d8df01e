#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QImage>

// The largest dab width: a size jitter (its amplitude is not bounded) cannot ask for a dab
// beyond it.
constexpr int MaxDabSize = 1000;

// What one dab of a brush is made of, after the jitter is drawn.
struct ZDabParameters
{
    // Width of the dab in pixels, at most MaxDabSize; below 1 there is no dab.
    int size = 0;
    // Rotation in degrees.
    int angle = 0;
    // Opacity in percent, 1..100.
    int flow = 100;
    // The paint colour with hue, saturation and lightness jitter and the flow applied.
    QColor colour;
    // The alpha of the paint colour before jitter and flow: how strongly a many-coloured
    // brush picture takes the paint colour.
    int paintAlpha = 255;
    // The brush picture has more than one colour.
    bool coloured = false;

    bool operator==(const ZDabParameters &other) const;
};

// The dab: brushImage scaled to size pixels wide, rotated by angle (nearest-pixel sampling),
// and tinted, as ARGB32 (not premultiplied). A one-colour picture takes the colour's red,
// green and blue and its alpha scales each pixel's; a many-coloured picture moves towards the
// colour by four fifths of paintAlpha and its alpha is scaled by the flow. Null when size is
// below 1 or brushImage is null.
ZEKRACORE_EXPORT QImage renderDab(const QImage &brushImage, const ZDabParameters &parameters);
