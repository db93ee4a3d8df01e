/*
 * Makes GUID texts and scaled-down or scaled-up pictures for previews and icons. The thumbnail
 * writer checks the size in the picture's header first, then decodes, passes the result through
 * the fitting step, which may turn it grey, and saves it.
 */
#include "resource/ZLibraryHelpers.h"

#include "runtime/ZHelpers.h"

#include <QColor>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QUuid>
#include <QVector>

namespace {

// Pictures decoded for previews stay below these; a larger header is refused undecoded.
constexpr qint64 kMaxPreviewSide = 16384;
// 67,108,864 pixels: 8192 x 8192 just passes, while 16384 x 16384 passes the side limit but fails
// this one.
constexpr qint64 kMaxPreviewPixels = 64 * 1024 * 1024;

QImage toGrey(const QImage &image)
{
    // ARGB32 guarantees one 32-bit QRgb per pixel, which the cast of the scan lines below relies
    // on.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage grey(source.size(), QImage::Format_Indexed8);
    QVector<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    grey.setColorTable(table);
    for (int y = 0; y < source.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        uchar *out = grey.scanLine(y);
        // The weights add up to 32, so the index stays within 0 to 255: white gives 255, pure red
        // 11 * 255 / 32 = 87. Alpha is ignored.
        for (int x = 0; x < source.width(); ++x)
            out[x] = uchar((11 * qRed(in[x]) + 16 * qGreen(in[x]) + 5 * qBlue(in[x])) / 32);
    }
    return grey;
}

} // namespace

QString createGuidString()
{
    // QUuid writes lower-case digits, hence the conversion.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QImage fitImage(const QImage &image, int width, int height, bool grey)
{
    if (image.isNull() || width < 1 || height < 1)
        return QImage();
    const double sx = double(width) / image.width();
    const double sy = double(height) / image.height();
    // The smaller factor limits: 200 x 100 into 50 x 50 gives 0.25 and 0.5, so it is scaled to the
    // width and becomes 50 x 25.
    const QImage fitted = sx > sy ? image.scaledToHeight(height, Qt::FastTransformation)
                                  : image.scaledToWidth(width, Qt::FastTransformation);
    if (grey && !fitted.isNull())
        return toGrey(fitted);
    return fitted;
}

bool makeThumbnailFile(const QString &sourcePath, const QString &targetPath, int width, int height,
                       bool grey, bool replace)
{
    if (!QFileInfo::exists(sourcePath) || width < 1 || height < 1)
        return false;
    if (QFileInfo::exists(targetPath)) {
        if (!replace)
            return true;
        QFile::remove(targetPath);
    }

    QImageReader reader(sourcePath);
    const QSize declared = reader.size();
    if (declared.isValid() &&
        (declared.width() > kMaxPreviewSide || declared.height() > kMaxPreviewSide ||
         qint64(declared.width()) * declared.height() > kMaxPreviewPixels)) {
        qWarning().noquote() << "the picture" << sourcePath
                             << "is too large for a preview:" << declared.width() << "x"
                             << declared.height();
        return true;
    }
    // A failed read yields a null image, which fitImage() passes on, so the save is skipped.
    const QImage fitted = fitImage(reader.read(), width, height, grey);
    if (!fitted.isNull())
        fitted.save(targetPath, nullptr, imageWriteQuality(QFileInfo(targetPath).suffix()));
    return true;
}
