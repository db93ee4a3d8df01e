#pragma once

#include "view/ZPictureAnalysis.h"

// The picture analysis of the smart creators, done in the vision module with OpenCV (grab-cut,
// Otsu's threshold) and potrace (the tracing of the pictures). Start-up installs the one
// instance (instance()); it stays installed, as it holds nothing.
class ZMattingPictureAnalysis final : public ZPictureAnalysis
{
public:
    static ZMattingPictureAnalysis &instance();

    bool mattingImageByGrabcut(QImage &image, QPainterPath &path, bool invert, bool crop,
                               int iterations) override;
    QPainterPath traceMaskToPath(const QByteArray &mask, const QSize &size) override;
    QPainterPath traceImageToPath(const QImage &image, int threshold) override;
    QByteArray foregroundByThreshold(const QImage &image) override;
};
