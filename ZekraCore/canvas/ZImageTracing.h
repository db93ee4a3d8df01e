#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QPainterPath>
#include <QString>

#include <functional>

class QImage;

// Tracing of pictures into outlines (with potrace, in the vision module: canvas/ZVisionApi.h).

// The outline of the pixels whose alpha byte is greater than threshold, in image pixel
// coordinates (pixel (x, y) is the unit square at (x, y)): curves as cubic segments, corners
// as lines, holes as their own sub-paths, simplified. Every speckle is kept, down to a single
// pixel. An empty path for an image without pixels or when tracing fails. Images that are not
// 32-bit are converted to ARGB32 first.
ZEKRACORE_EXPORT QPainterPath traceImageToPath(const QImage &image, int threshold);

// The tracing step shared by the functions above and the mask tracing of the matting: a
// bitmap of width x height whose row y is written by rowBits(y, bits) as width bytes, non-zero
// for a set pixel, is traced with potrace (default parameters, turd size 0) and turned into a
// path as traceImageToPath describes. Empty for an empty size or a failed trace.
ZEKRACORE_EXPORT QPainterPath traceBitRows(int width, int height,
                                           const std::function<void(int y, uchar *bits)> &rowBits);

// As traceBitRows, with potrace's default parameters except two: turdSize, the area in pixels
// up to which a speckle is dropped (potrace's default is 2; 0 keeps every pixel), and alphaMax,
// the corner threshold (potrace's default is 1.0; 0 makes every corner sharp, higher values
// give rounder outlines). A negative or non-finite value counts as 0.
ZEKRACORE_EXPORT QPainterPath traceBitRows(int width, int height, int turdSize, double alphaMax,
                                           const std::function<void(int y, uchar *bits)> &rowBits);

// The outline of the non-zero bytes of an 8-bit mask picture (Format_Grayscale8 or
// Format_Alpha8), traced with potrace as traceBitRows(width, height, turdSize, alphaMax, ...)
// traces it, in one odd-even path whose curves are flattened into lines as the simplified
// path of traceBitRows holds them. It covers the same area as that path but skips the general
// path simplification, whose cost grows much faster than the outline (a noisy region has
// thousands of holes). Empty for an empty mask, another format or a failed trace.
ZEKRACORE_EXPORT QPainterPath traceMaskFlattened(const QImage &mask, int turdSize, double alphaMax);
