#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QVariant>
#include <QtMultimedia/QVideoFrame>

class QVideoProbe;

// Watches the frames of a QML media item: the probe follows the media object that the
// source's "mediaObject" property holds and writes every frame to the debug log.
class ZEKRACORE_EXPORT ZVideoProbe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant source READ source WRITE setSource NOTIFY sourceChanged)
public:
    explicit ZVideoProbe(QObject *parent = nullptr);
    ~ZVideoProbe() override;

    QVariant source() const { return m_source; }
    // True while the probe follows a media object.
    bool isAttached() const;
    // Stores the source; the probe follows its media object, and is detached when the source
    // has none.
    void setSource(const QVariant &source);

signals:
    void sourceChanged();

public slots:
    void processVideoFrame(const QVideoFrame &frame);

private:
    QVariant m_source;
    // Made when the first media object comes.
    QVideoProbe *m_probe = nullptr;
};
