#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtMultimedia/QCamera>

class PrivateCameraAndOutputSurface;

// Shows the live picture of the back camera: the camera draws into a video surface of this
// item, and the item paints the latest frame unscaled at its top left corner. The surface's
// native resolution follows the item's size. Without any camera no camera is made, and the
// item paints nothing until a frame reaches its surface.
class ZEKRACORE_EXPORT ZCameraAndOutput : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(bool hasCamera READ hasCamera CONSTANT)
public:
    explicit ZCameraAndOutput(QQuickItem *parent = nullptr);
    ~ZCameraAndOutput() override;

    void paint(QPainter *painter) override;

    // True when a camera was found and made.
    bool hasCamera() const { return m_camera != nullptr; }
    // The surface that takes the camera's frames; made in every case.
    PrivateCameraAndOutputSurface *surface() const { return m_surface; }
    // The latest picture (an image this item owns); null before the first frame.
    QImage frameImage() const { return m_image; }
    // Saves the latest picture as a PNG file in the link's temporary folder and returns its
    // address; empty when there is no picture or it cannot be saved.
    Q_INVOKABLE QUrl grabToFile() const;

    // Replaces the picture and schedules a repaint (called by the surface).
    void setFrameImage(const QImage &image);

public slots:
    void cameraError(QCamera::Error error);
    void onWidthChanged();
    void onHeightChanged();

private:
    void updateVideoSize();

    QCamera *m_camera = nullptr;
    PrivateCameraAndOutputSurface *m_surface = nullptr;
    QImage m_image;
};
