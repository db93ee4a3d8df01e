#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRgb>
#include <QSize>

// The lookup images of the morph effects. A lookup image is W x 16 pixels (32-bit ARGB, W the
// requested width) holding W / 2 samples spread along a path; sample f fills columns 2f and
// 2f + 1 with, row pair by row pair, the low and high pixel of: the x and the y of the sample's
// point moved across the path, the path angle plus 90 degrees, and the length covered. Effect
// templates read it back in their shaders to bend content along the path.

// A number as the two opaque pixels of the lookup image: with n the integer part of |v| and
// f its fraction, the low pixel is (alpha 255, red n bits 8-15, green n bits 0-7, blue
// f * 255) and the high pixel (alpha 255, red 0 for v > 0 else 255, green n bits 24-31, blue n
// bits 16-23). Values beyond the 32-bit range encode as that range's end.
ZEKRACORE_EXPORT void encodeMorphNumber(double value, QRgb *low, QRgb *high);

// The lookup image of path: a transparent W x 16 image (a null image for W below 1), then,
// unless the path is empty, *size (when given) becomes requestedSize and the samples are
// written. Sample f of N sits at t = f / (N - 1) of the path, taken as the path's own
// parameter with useDensity and as a fraction of its length otherwise; its point is moved by
// (0.5 - percent) * height to the right of the path direction.
ZEKRACORE_EXPORT QImage renderMorphImage(const QPainterPath &path, QSize *size,
                                         const QSize &requestedSize, bool useDensity,
                                         double percent, double height);
// renderMorphImage of arcMorphPath(points).
ZEKRACORE_EXPORT QImage renderArcMorphImage(const QList<QPointF> &points, QSize *size,
                                            const QSize &requestedSize, bool useDensity,
                                            double percent, double height);
// renderMorphImage of bezierNodesToPath(points).
ZEKRACORE_EXPORT QImage renderCurveMorphImage(const QList<QPointF> &points, QSize *size,
                                              const QSize &requestedSize, bool useDensity,
                                              double percent, double height);
