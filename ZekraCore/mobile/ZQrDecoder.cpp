#include "ZQrDecoder.h"

#include "canvas/ZVisionApi.h"

// The reading itself runs in the vision module, which links zxing.

QString ZQrDecoder::decode(const QImage &image)
{
    if (image.isNull())
        return QString();
    return zekraVision().decodeQr(image);
}

QString ZQrDecoder::decodeFile(const QString &path)
{
    return decode(QImage(path));
}
