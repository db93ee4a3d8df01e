/*
 * Serves a document's preview at a requested size; after initialize(), thumbnail() rereads the
 * device through a temporary reader and takes over its error text on failure.
 */
#include "ZThumbnailProvider.h"

#include "ZThumbnailReader.h"

#include <QIODevice>

bool ZThumbnailProvider::initialize(QIODevice *device)
{
    // Tests the flag, not the pointer, because the QPointer turns null when the device is deleted.
    if (m_initialized || !device)
        return false;
    m_device = device;
    m_initialized = true;
    return true;
}

QImage ZThumbnailProvider::thumbnail(int size)
{
    m_error.clear();
    if (!m_device) {
        m_error = m_initialized ? QStringLiteral("the document's device is gone")
                                : QStringLiteral("no document was given");
        return {};
    }
    if (size < 1 || size > kMaxSize) {
        m_error = QStringLiteral("the size %1 is outside 1 to %2").arg(size).arg(kMaxSize);
        return {};
    }
    ZThumbnailReader reader(m_device.data());
    const QImage preview = reader.readPreview();
    if (preview.isNull()) {
        m_error = reader.errorString();
        return {};
    }
    if (preview.width() <= size && preview.height() <= size)
        return preview;
    // A 1000 x 500 preview asked for at 256 becomes 256 x 128; smooth scaling may change the
    // format, hence the conversion.
    return preview.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}
