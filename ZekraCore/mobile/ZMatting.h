#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QPainterPath>

class QImage;
class QSize;

// Cut-out of pictures by grab-cut and tracing of grab-cut masks (with OpenCV, in the vision
// module: canvas/ZVisionApi.h).

// Cuts the object inside path (a region in picture pixels) out of image with grab-cut. The
// work area is the region's box grown by a tenth of its size on each side and clipped to the
// picture, scaled down to about 65536 pixels; grab-cut refines the region only when it holds
// more than 10 opaque pixels and the rest more than 10 pixels, otherwise the region (less the
// transparent pixels) is the result. On success path becomes the object's outline and every
// pixel outside it turns transparent (inside it with invert, the outline being traced again
// from the remaining alpha); crop then cuts the picture to the outline's box grown by one pixel
// up and left and moves the outline with it. iterations below 1 count as 1.
// False, with image and path unchanged, for a picture without pixels ("MATTING_IMAGE_INVALID!"
// in the debug log), a work area under 2 pixels wide or high ("MATTING_MASK_INVALID!") or an
// OpenCV error.
ZEKRACORE_EXPORT bool mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert,
                                            bool crop, int iterations);

// The outline of the mask's inside pixels (grab-cut labels 1 and 3: the lowest bit set) in
// mask pixel coordinates, traced as traceImageToPath does; mask holds one byte per pixel, row
// by row, of a picture of size. Empty for an empty size, a mask that does not hold size's
// bytes, or a failed trace.
ZEKRACORE_EXPORT QPainterPath traceMaskToPath(const QByteArray &mask, const QSize &size);
