#pragma once

#include <QUrl>

// The settings of a canvas brush, copied as one value (a brush's pen, a pen handed to a brush
// by setPen()).
struct ZCanvasPen
{
    // The local file URL of the brush-tip picture.
    QUrl source;
    // The distance in raster pixels between two dabs of a stroke.
    double span = 0;
    // The dab width in raster pixels.
    int brushSize = 10;
    // The opacity in percent.
    int flow = 100;
    // The dab rotation in degrees.
    int angle = 0;
    // Jitter amplitudes: size in pixels, flow in percent points, angle in degrees, position in
    // percent of brushSize, colour in percent of the range.
    int sizeOffset = 0;
    int flowOffset = 0;
    int angleOffset = 0;
    int posOffset = 0;
    int hueOffset = 0;
    int satOffset = 0;
    int valueOffset = 0;
    bool deepen = false;
};
