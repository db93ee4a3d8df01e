#include "mobile/ZMatting.h"

#include "canvas/ZVisionApi.h"

// The matting itself runs in the vision module, which links OpenCV.

bool mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert, bool crop,
                           int iterations)
{
    return zekraVision().mattingImageByGrabcut(image, path, invert, crop, iterations);
}

QPainterPath traceMaskToPath(const QByteArray &mask, const QSize &size)
{
    return zekraVision().traceMaskToPath(mask, size);
}
