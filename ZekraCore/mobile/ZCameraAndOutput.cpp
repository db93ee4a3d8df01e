/*
 * Connects a camera to a painted item through a video surface. The surface calls setFrameImage()
 * with each copied frame, which replaces the kept image and asks for a repaint; paint() and
 * grabToFile() both work from that image. The surface is made first and exists even without a
 * camera, because the size handlers use it unchecked.
 */
#include "mobile/ZCameraAndOutput.h"

#include "mobile/PrivateCameraAndOutputSurface.h"
#include "mobile/ZTmTerminal.h"

#include <QDebug>
#include <QFile>
#include <QMetaEnum>
#include <QPainter>
#include <QtMultimedia/QCameraInfo>

ZCameraAndOutput::ZCameraAndOutput(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_surface(new PrivateCameraAndOutputSurface(this))
{
    connect(this, &QQuickItem::widthChanged, this, &ZCameraAndOutput::onWidthChanged);
    connect(this, &QQuickItem::heightChanged, this, &ZCameraAndOutput::onHeightChanged);

    const QList<QCameraInfo> cameras = QCameraInfo::availableCameras();
    if (cameras.isEmpty()) {
        // A camera made anyway would only report errors; the picture comes from elsewhere.
        qWarning() << "no camera available, the camera picture stays empty";
        return;
    }
    for (const QCameraInfo &camera : cameras)
        qDebug() << "camera:" << camera.deviceName() << camera.description() << camera.position();

    m_camera = new QCamera(QCamera::BackFace, this);
    qDebug() << "init camera and output" << m_camera;
    connect(m_camera, &QCamera::errorOccurred, this, &ZCameraAndOutput::cameraError);
    // The surface and the error handler are attached before the start, so that neither the first
    // frames nor an error while starting is missed.
    m_camera->setViewfinder(m_surface);
    m_camera->start();
}

ZCameraAndOutput::~ZCameraAndOutput()
{
    qDebug() << "delete camera and output";
    // The camera goes first: it must not hand frames to a surface that is gone.
    if (m_camera) {
        m_camera->stop();
        delete m_camera;
        m_camera = nullptr;
    }
    // The surface is also a child of this item; deleting it here takes it off the list of
    // children, so the base class does not delete it a second time.
    delete m_surface;
    m_surface = nullptr;
}

void ZCameraAndOutput::paint(QPainter *painter)
{
    if (!m_image.isNull())
        painter->drawImage(QPointF(0, 0), m_image);
}

QUrl ZCameraAndOutput::grabToFile() const
{
    if (m_image.isNull())
        return QUrl();
    ZTmTerminal terminal;
    const QString path = terminal.createTempFilePath(QStringLiteral(".png"));
    if (path.isEmpty())
        return QUrl();
    if (!m_image.save(path, "PNG")) {
        qWarning() << "can't save the camera picture to" << path;
        // A failed save can leave a partly written file behind, which nobody would get the address
        // of.
        QFile::remove(path);
        return QUrl();
    }
    return QUrl::fromLocalFile(path);
}

void ZCameraAndOutput::setFrameImage(const QImage &image)
{
    m_image = image;
    // This only schedules a paint: when several frames arrive before it, the last one is shown.
    update();
}

void ZCameraAndOutput::cameraError(QCamera::Error error)
{
    const QMetaObject &meta = QCamera::staticMetaObject;
    const char *name = meta.enumerator(meta.indexOfEnumerator("Error")).valueToKey(error);
    // A value that the enumeration does not list has no key, and its number is logged instead.
    qDebug().noquote() << "camera error :"
                       << QStringLiteral("QCamera::%1")
                              .arg(name ? QString::fromLatin1(name) : QString::number(error));
}

void ZCameraAndOutput::onWidthChanged()
{
    updateVideoSize();
}

void ZCameraAndOutput::onHeightChanged()
{
    updateVideoSize();
}

void ZCameraAndOutput::updateVideoSize()
{
    m_surface->setVideoSize(QSize(static_cast<int>(width()), static_cast<int>(height())));
}
