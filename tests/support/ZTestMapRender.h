#pragma once

#include <QColor>
#include <QImage>

class ZMapDecoration;

// Renders what the decoration draws (its margin band and grids, in decoration coordinates)
// into an image of the decoration's size (whole units), filled with background first
// (Qt::transparent for a transparent picture). Antialiasing is off unless asked for, so lines
// that fall on whole units cover whole pixels.
QImage renderMapDecoration(ZMapDecoration *decoration, const QColor &background = Qt::white,
                           bool antialiased = false);
