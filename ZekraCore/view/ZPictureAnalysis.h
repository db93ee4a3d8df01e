#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QPainterPath>

class QImage;
class QSize;

// What the smart creators ask of the picture analysis: grab-cut matting, the tracing of masks
// and alpha channels into outlines, and the foreground found by a threshold. The work is done
// with OpenCV and potrace in later rooms; start-up installs the implementation, so the tools
// on the page view do not depend on them. With nothing installed every analysis fails (false
// or empty results), and the tools make nothing.
class ZEKRACORE_EXPORT ZPictureAnalysis
{
public:
    // The installed implementation, or null.
    static ZPictureAnalysis *installed();
    // Installs analysis (null removes the installed one).
    static void install(ZPictureAnalysis *analysis);

    // Cuts the object inside path (picture pixels) out of image by grab-cut: on success path
    // becomes its outline and the pixels outside turn transparent (see mattingImageByGrabcut
    // of the matting). False, with image and path unchanged, when the cut fails.
    virtual bool mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert, bool crop,
                                       int iterations) = 0;
    // The outline of the non-zero bytes of mask, one byte per pixel row by row in a picture of
    // size, in mask pixel coordinates. Empty when mask does not hold size's bytes.
    virtual QPainterPath traceMaskToPath(const QByteArray &mask, const QSize &size) = 0;
    // The outline of the pixels of image whose alpha is above threshold (image pixels).
    virtual QPainterPath traceImageToPath(const QImage &image, int threshold) = 0;
    // One byte per pixel of image (row by row), 1 for the foreground and 0 for the background:
    // the grey values (R + G + B) x A / 765 are split into two classes by Otsu's threshold, and
    // the class of most of the first row's pixels is the background. Empty for an image
    // without pixels or when the threshold fails.
    virtual QByteArray foregroundByThreshold(const QImage &image) = 0;

protected:
    ZPictureAnalysis() = default;
    // Never deleted through the interface.
    ~ZPictureAnalysis() = default;
};
