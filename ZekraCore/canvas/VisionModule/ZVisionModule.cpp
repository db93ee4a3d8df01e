// The vision module's one exported function: it fills the core's table with the module's work.

#include "canvas/VisionModule/ZVisionModule.h"

namespace {

// The table holds plain function pointers, so the optional corner value travels as a pointer (null
// keeps potrace's default) and the row callback as a function with its context.
QPainterPath traceBitRowsEntry(int width, int height, int turdSize, const double *alphaMax,
                               ZVisionRowBits rowBits, void *context)
{
    if (!rowBits)
        return QPainterPath();
    // context need only outlive this call: the rows are all read before the tracing returns.
    return zvision::traceBitRows(
        width, height, turdSize, alphaMax ? std::optional<double>(*alphaMax) : std::nullopt,
        [rowBits, context](int y, uchar *bits) { rowBits(context, y, bits); });
}

} // namespace

extern "C" Q_DECL_EXPORT bool zekraVisionModuleFill(ZVisionApi *api, std::size_t apiSize,
                                                    const ZVisionHost *host, std::size_t hostSize)
{
    // Sizes must match exactly, or the two sides disagree on the struct layouts. A refusal leaves
    // the table untouched.
    if (!api || apiSize != sizeof(ZVisionApi) || !host || hostSize != sizeof(ZVisionHost) ||
        !host->allocate || !host->release)
        return false;
    // Comes before the table is filled, because tracing takes its bitmap memory from this host.
    zvision::setHost(*host);
    api->traceBitRows = &traceBitRowsEntry;
    api->traceImageToPath = &zvision::traceImageToPath;
    api->traceMaskFlattened = &zvision::traceMaskFlattened;
    api->traceMaskToPath = &zvision::traceMaskToPath;
    api->mattingImageByGrabcut = &zvision::mattingImageByGrabcut;
    api->foregroundByThreshold = &zvision::foregroundByThreshold;
    api->decodeQr = &zvision::decodeQr;
    return true;
}
