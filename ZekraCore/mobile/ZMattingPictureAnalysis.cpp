/*
 * Passes the calls of the picture analysis interface on to the free matting and tracing functions
 * and, for the threshold, straight to the vision module. It keeps no state between calls.
 */
#include "mobile/ZMattingPictureAnalysis.h"

#include "canvas/ZImageTracing.h"
#include "canvas/ZVisionApi.h"
#include "mobile/ZMatting.h"

ZMattingPictureAnalysis &ZMattingPictureAnalysis::instance()
{
    static ZMattingPictureAnalysis analysis;
    return analysis;
}

bool ZMattingPictureAnalysis::mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert,
                                                    bool crop, int iterations)
{
    // The leading :: picks the free function; without it the name would find this method, which
    // would call itself without end.
    return ::mattingImageByGrabcut(image, path, invert, crop, iterations);
}

QPainterPath ZMattingPictureAnalysis::traceMaskToPath(const QByteArray &mask, const QSize &size)
{
    return ::traceMaskToPath(mask, size);
}

QPainterPath ZMattingPictureAnalysis::traceImageToPath(const QImage &image, int threshold)
{
    return ::traceImageToPath(image, threshold);
}

QByteArray ZMattingPictureAnalysis::foregroundByThreshold(const QImage &image)
{
    return zekraVision().foregroundByThreshold(image);
}
