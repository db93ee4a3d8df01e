#include "mobile/ZVideoProbe.h"

#include <QDebug>
#include <QtMultimedia/QMediaObject>
#include <QtMultimedia/QVideoProbe>

ZVideoProbe::ZVideoProbe(QObject *parent) : QObject(parent) { }

ZVideoProbe::~ZVideoProbe() = default;

bool ZVideoProbe::isAttached() const
{
    return m_probe && m_probe->isActive();
}

void ZVideoProbe::setSource(const QVariant &source)
{
    if (source == m_source)
        return;
    m_source = source;
    QMediaObject *media = nullptr;
    if (QObject *object = source.value<QObject *>())
        media = qobject_cast<QMediaObject *>(object->property("mediaObject").value<QObject *>());
    if (media) {
        // Made for the first media object only: Qt's probe does not free its private data
        // when it is destroyed.
        if (!m_probe) {
            m_probe = new QVideoProbe(this);
            connect(m_probe, &QVideoProbe::videoFrameProbed, this, &ZVideoProbe::processVideoFrame);
        }
        const bool attached = m_probe->setSource(media);
        qDebug() << "set source:" << (attached ? 1 : 0);
    } else if (m_probe) {
        // The probe no longer follows the previous source's media object.
        m_probe->setSource(static_cast<QMediaObject *>(nullptr));
    }
    emit sourceChanged();
}

void ZVideoProbe::processVideoFrame(const QVideoFrame &frame)
{
    qDebug() << "frame:" << frame;
}
