/*
 * Takes frames from a video source and turns each usable one into an image for the camera item.
 * The format calls turn nothing away, so the real choice falls in present(): it looks up an image
 * format, lets copyFrame() copy the mapped pixels, and hands over the result.
 */
#include "mobile/PrivateCameraAndOutputSurface.h"

#include "mobile/ZCameraAndOutput.h"

#include <QDebug>
#include <QtMultimedia/QVideoSurfaceFormat>

#include <cstring>

namespace {

// A copy of the frame's pixels in an image of the given format, made line by line by the
// frame's bytes per line; null when the frame cannot be mapped for reading or holds fewer
// bytes than its size needs.
QImage copyFrame(const QVideoFrame &frame, QImage::Format format)
{
    const int width = frame.width();
    const int height = frame.height();
    if (width <= 0 || height <= 0)
        return QImage();
    // Copies of a QVideoFrame share one buffer, so mapping this copy gives the pixels of frame,
    // which is const and cannot be mapped itself.
    QVideoFrame mapped(frame);
    if (!mapped.map(QAbstractVideoBuffer::ReadOnly)) {
        qDebug() << "camera frame not readable:" << frame.handleType();
        return QImage();
    }
    QImage image(width, height, format);
    const qint64 stride = mapped.bytesPerLine();
    // Rounded up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes, 641 pixels of 24
    // bits take 1923.
    const qint64 lineBytes = image.isNull() ? 0 : (qint64(width) * image.depth() + 7) / 8;
    const uchar *bits = mapped.bits();
    // The last line may lack its padding: with 1920 bytes per line, a stride of 2048 and 480
    // lines, 2048 * 479 + 1920 = 982912 bytes are enough.
    const bool complete = !image.isNull() && bits && stride >= lineBytes &&
        stride * (height - 1) + lineBytes <= mapped.mappedBytes();
    if (complete) {
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), bits + stride * y, static_cast<size_t>(lineBytes));
    } else {
        qDebug() << "camera frame incomplete:" << mapped.mappedBytes() << "bytes," << stride
                 << "per line";
    }
    mapped.unmap();
    return complete ? image : QImage();
}

} // namespace

PrivateCameraAndOutputSurface::PrivateCameraAndOutputSurface(ZCameraAndOutput *item)
    : QAbstractVideoSurface(item), m_item(item)
{
    Q_ASSERT(item);
}

QList<QVideoFrame::PixelFormat> PrivateCameraAndOutputSurface::supportedPixelFormats(
    QAbstractVideoBuffer::HandleType handleType) const
{
    Q_UNUSED(handleType)
    qDebug() << "support pixel formats";
    return { QVideoFrame::Format_RGB24 };
}

bool PrivateCameraAndOutputSurface::isFormatSupported(const QVideoSurfaceFormat &format) const
{
    qDebug() << "format:" << format;
    // Formats without a matching image format are accepted here too; present() drops their frames
    // one by one.
    return true;
}

bool PrivateCameraAndOutputSurface::start(const QVideoSurfaceFormat &format)
{
    qDebug() << "surface start:" << format;
    QAbstractVideoSurface::start(format);
    return true;
}

bool PrivateCameraAndOutputSurface::present(const QVideoFrame &frame)
{
    qDebug() << "present frame";
    qDebug().noquote() << "frame:"
                       << QStringLiteral("%1:%2").arg(frame.width()).arg(frame.height());
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(frame.pixelFormat());
    if (format == QImage::Format_Invalid) {
        if (frame.pixelFormat() != m_droppedFormat) {
            m_droppedFormat = frame.pixelFormat();
            qWarning() << "camera frames of pixel format" << frame.pixelFormat()
                       << "are dropped: no image format holds them";
        }
        return false;
    }
    // A usable format ends the silence, so a later return of the dropped format is reported again.
    m_droppedFormat = QVideoFrame::Format_Invalid;
    const QImage image = copyFrame(frame, format);
    if (image.isNull())
        return false;
    m_item->setFrameImage(image);
    return true;
}

void PrivateCameraAndOutputSurface::setVideoSize(const QSize &size)
{
    qDebug() << "set video size:" << size;
    setNativeResolution(size);
}
