#pragma once

// The work of the vision module (libZekraVision), the one library that links OpenCV, potrace and
// zxing. The core reaches these functions through its table (canvas/ZVisionApi.h); each one
// does what the core's function of the same name documents. They live in their own namespace
// and the module exports only its fill function, so no name here is bound to the core's
// functions of the same name.

#include "canvas/ZVisionApi.h"

#include <functional>
#include <optional>

namespace cv {
class Mat;
}

namespace zvision {

// The core's allocator for the traced bitmaps (set by the fill function).
void setHost(const ZVisionHost &host);

QPainterPath traceBitRows(int width, int height, int turdSize, std::optional<double> alphaMax,
                          const std::function<void(int y, uchar *bits)> &rowBits);
QPainterPath traceImageToPath(const QImage &image, int threshold);
QPainterPath traceMaskFlattened(const QImage &mask, int turdSize, double alphaMax);
// The outline of the lowest bits of an 8-bit single-channel matrix (a grab-cut mask).
QPainterPath traceMatToPath(const cv::Mat &mask);
QPainterPath traceMaskToPath(const QByteArray &mask, const QSize &size);

bool mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert, bool crop,
                           int iterations);
QByteArray foregroundByThreshold(const QImage &image);

QString decodeQr(const QImage &image);

} // namespace zvision
