#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QtMultimedia/QAbstractVideoSurface>

class ZCameraAndOutput;

// The video surface of a camera item: offers RGB24, takes every format, and copies each
// presented frame into an image that the item owns, so the picture outlives the frame.
class ZEKRACORE_EXPORT PrivateCameraAndOutputSurface : public QAbstractVideoSurface
{
    Q_OBJECT
public:
    // item: the camera item that shows the frames; required.
    explicit PrivateCameraAndOutputSurface(ZCameraAndOutput *item);

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType handleType =
                              QAbstractVideoBuffer::NoHandle) const override;
    bool isFormatSupported(const QVideoSurfaceFormat &format) const override;
    bool start(const QVideoSurfaceFormat &format) override;
    // Maps the frame for reading, copies it line by line into a new image and gives that to
    // the item. A frame whose pixel format has no image format, or that cannot be mapped or
    // holds fewer bytes than its size needs, is dropped and the picture stays as it was.
    // Returns true when the frame became the picture.
    bool present(const QVideoFrame &frame) override;
    // Sets the surface's native resolution.
    void setVideoSize(const QSize &size);

private:
    ZCameraAndOutput *m_item;
    // The last pixel format that was dropped for lacking an image format, so a stream of such
    // frames is reported once.
    QVideoFrame::PixelFormat m_droppedFormat = QVideoFrame::Format_Invalid;
};
