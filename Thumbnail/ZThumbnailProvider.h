#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

class QIODevice;

// Gives the thumbnail of one ".zis" document. It is initialised once with the device holding
// the document and keeps that device for its whole life (the device is not owned; when it is
// deleted, no thumbnail can be made any more). A second initialisation is refused and the
// first device stays.
class ZThumbnailProvider
{
public:
    // Largest size a thumbnail may be asked for.
    static constexpr int kMaxSize = 4096;

    ZThumbnailProvider() = default;
    ZThumbnailProvider(const ZThumbnailProvider &) = delete;
    ZThumbnailProvider &operator=(const ZThumbnailProvider &) = delete;

    // Holds device; false, with the held device unchanged, when a device is already held or
    // device is null.
    bool initialize(QIODevice *device);
    bool isInitialized() const { return m_initialized; }
    QIODevice *device() const { return m_device.data(); }

    // The document's first preview, scaled down to fit size x size pixels with its aspect
    // ratio kept (never enlarged), as Format_ARGB32 with its alpha. Null, with errorString()
    // set, when no device is held, size is outside 1 to kMaxSize, or the preview cannot be
    // read.
    QImage thumbnail(int size);
    QString errorString() const { return m_error; }

private:
    QPointer<QIODevice> m_device;
    bool m_initialized = false;
    QString m_error;
};
