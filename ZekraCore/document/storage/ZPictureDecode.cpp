#include "document/storage/ZPictureDecode.h"

#include "document/storage/ZContainer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QStringList>

#include <algorithm>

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

qint64 pictureFileCap(const QString &path, QString *kindName)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    static const QStringList whole { QStringLiteral("png"),  QStringLiteral("bmp"),
                                     QStringLiteral("gif"),  QStringLiteral("tif"),
                                     QStringLiteral("tiff"), QStringLiteral("webp"),
                                     QStringLiteral("ppm"),  QStringLiteral("pgm"),
                                     QStringLiteral("pbm"),  QStringLiteral("ico"),
                                     QStringLiteral("tga"),  QStringLiteral("xpm") };
    QString name;
    qint64 cap = kMaxEntrySize;
    if (whole.contains(suffix)) {
        name = QStringLiteral("%1 图片").arg(suffix.toUpper());
        cap = kMaxWholeDecodePixels * 8 + (qint64(1) << 20);
    } else if (suffix == QLatin1String("svg") || suffix == QLatin1String("svgz")) {
        name = QStringLiteral("SVG 图片");
        cap = kMaxSvgFileBytes;
    }
    if (kindName)
        *kindName = name;
    return std::min(cap, kMaxEntrySize);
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
