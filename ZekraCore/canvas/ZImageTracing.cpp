/*
 * Forwards tracing requests to the vision interface after checking sizes and parameters. Bit rows
 * are pulled through a plain function pointer with a context, behind which the caller's
 * std::function is hidden.
 */
#include "canvas/ZImageTracing.h"

#include "canvas/ZVisionApi.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>

// The tracing itself runs in the vision module, which links potrace.

namespace {

// The context is the address of the caller's std::function. The const_cast at the calls is needed
// only to pass it as void *; the const is put back here.
void writeRowBits(void *context, int y, uchar *bits)
{
    (*static_cast<const std::function<void(int y, uchar *bits)> *>(context))(y, bits);
}

} // namespace

QPainterPath traceMaskFlattened(const QImage &mask, int turdSize, double alphaMax)
{
    return zekraVision().traceMaskFlattened(mask, turdSize, alphaMax);
}

QPainterPath traceBitRows(int width, int height,
                          const std::function<void(int y, uchar *bits)> &rowBits)
{
    if (width <= 0 || height <= 0)
        return QPainterPath();
    // No speckle is dropped: a single pixel is an outline of its own.
    return zekraVision().traceBitRows(width, height, 0, nullptr, &writeRowBits,
                                      const_cast<std::function<void(int, uchar *)> *>(&rowBits));
}

QPainterPath traceBitRows(int width, int height, int turdSize, double alphaMax,
                          const std::function<void(int y, uchar *bits)> &rowBits)
{
    if (width <= 0 || height <= 0)
        return QPainterPath();
    // The finite test is needed for infinity, which std::max would let through. Unlike the null
    // pointer in the other overload, the address passed below hands over a corner value even when
    // it is 0.
    const double corners = std::isfinite(alphaMax) ? std::max(0.0, alphaMax) : 0.0;
    return zekraVision().traceBitRows(width, height, std::max(0, turdSize), &corners, &writeRowBits,
                                      const_cast<std::function<void(int, uchar *)> *>(&rowBits));
}

QPainterPath traceImageToPath(const QImage &image, int threshold)
{
    return zekraVision().traceImageToPath(image, threshold);
}
