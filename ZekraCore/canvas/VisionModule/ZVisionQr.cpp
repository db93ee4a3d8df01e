// The reading of QR codes, with zxing.
#include "canvas/VisionModule/ZVisionModule.h"

#include <QPainter>

// Results give their text as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace zvision {

QString decodeQr(const QImage &image)
{
    if (image.isNull())
        return QString();
    // Transparent parts are read as if shown on white, as a screen or a print would show them.
    QImage gray;
    if (image.hasAlphaChannel()) {
        QImage opaque(image.size(), QImage::Format_RGB32);
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        gray = opaque.convertToFormat(QImage::Format_Grayscale8);
    } else {
        gray = image.convertToFormat(QImage::Format_Grayscale8);
    }
    if (gray.isNull())
        return QString();

    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(),
                                ZXing::ImageFormat::Lum, gray.bytesPerLine());
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    // Codes without a character set marker are read as UTF-8, as the pairing code is written.
    hints.setCharacterSet("UTF-8");
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return QString();
    return QString::fromStdString(result.text());
}

} // namespace zvision
