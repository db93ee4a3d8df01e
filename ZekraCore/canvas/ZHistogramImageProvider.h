#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QQuickImageProvider>

// Image provider "histogram": turns a tone curve named in the image id into its 256 x 1 lookup
// picture, which shaders sample. The id is the curve's control points as numbers joined by
// "_", read in pairs x, y ("0_0_0.5_0.7_1_1" is the curve through (0, 0), (0.5, 0.7) and
// (1, 1)); a part that is not a number reads as 0 and an unpaired last part is ignored. Pixel i
// is the grey level of the curve's value at i / 255. The requested size is ignored. Safe to
// call from the engine's image-loading thread: each request uses its own curve.
class ZEKRACORE_EXPORT ZHistogramImageProvider : public QQuickImageProvider
{
public:
    ZHistogramImageProvider();
    ~ZHistogramImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
