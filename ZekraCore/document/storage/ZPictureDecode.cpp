#include "document/storage/ZPictureDecode.h"

#include <QImageReader>

namespace zss {

bool pictureDecodable(const QString &path, QString *why)
{
    QImageReader reader(path);
    auto refuse = [why](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!reader.canRead())
        return refuse(QStringLiteral("无法识别的图片格式"));
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return refuse(QStringLiteral("图片的大小无法读取"));
    // JPEG decodes at an eighth of its size at the least, and an SVG is drawn at the size asked
    // for; the other formats decode the whole picture, also those that scale it afterwards.
    const QByteArray format = reader.format();
    qint64 pixels = qint64(size.width()) * size.height();
    if (format == "jpeg" || format == "jpg")
        pixels /= 64;
    else if (format == "svg" || format == "svgz")
        pixels = 0;
    if (pixels > kMaxWholeDecodePixels)
        return refuse(QStringLiteral("图片为 %1×%2 像素，这种格式只能整张解码，超过了上限 %3 像素")
                          .arg(size.width())
                          .arg(size.height())
                          .arg(kMaxWholeDecodePixels));
    return true;
}

bool pictureUrlDecodable(const QUrl &url)
{
    if (!url.isLocalFile())
        return true;
    return pictureDecodable(url.toLocalFile());
}

QImage decodePicture(const QString &path, const QSize &within)
{
    if (!pictureDecodable(path))
        return QImage();
    QImageReader reader(path);
    const QSize size = reader.size();
    QSize target = size;
    if (within.isValid() && (size.width() > within.width() || size.height() > within.height()))
        target = size.scaled(within, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // A format that scales while decoding does it here; the others are decoded whole, which
    // pictureDecodable() kept within the bound, and scaled by the reader afterwards.
    if (target != size)
        reader.setScaledSize(target);
    return reader.read();
}

} // namespace zss
