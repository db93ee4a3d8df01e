/*
 * Keeps a mask image together with its cached grey preview. setIcon makes the preview when the
 * image is set, and both reading an entry and moving the category pass through it, so icon() only
 * looks the preview up. The preview's path is worked out from the image's path each time and is
 * not stored.
 */
#include "resource/Categorize/ZMaskFrameItem.h"

#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

namespace {

constexpr int kPreviewSide = 80;

} // namespace

ZMaskFrameItem::ZMaskFrameItem(QObject *parent) : ZFrameItem(parent)
{
    connect(this, &ZMaskFrameItem::maskChanged, this, &ZAbstractCategorizeItem::itemChanged);
}

ZMaskFrameItem::~ZMaskFrameItem() = default;

void ZMaskFrameItem::setVisible(bool visible)
{
    storeAndAnnounce(m_visible, visible);
}

void ZMaskFrameItem::setIcon(const QUrl &image)
{
    m_image = image;
    if (!image.isLocalFile())
        return;
    const QString path = image.toLocalFile();
    const QString preview = zekraPreviewPath(path, true);
    if (!preview.isEmpty())
        makeThumbnailFile(path, preview, kPreviewSide, kPreviewSide, true, false);
}

QUrl ZMaskFrameItem::icon() const
{
    if (!m_image.isLocalFile())
        return m_image;
    const QString preview = zekraPreviewPath(m_image.toLocalFile(), false);
    return preview.isEmpty() || !QFileInfo::exists(preview) ? m_image
                                                            : QUrl::fromLocalFile(preview);
}

bool ZMaskFrameItem::removeFiles()
{
    if (!m_image.isLocalFile())
        return false;
    // The folder bounds what may be deleted, so an item without one stops here, before its preview
    // is touched.
    const QString folder = zekraItemCategoryFolder(this);
    if (folder.isEmpty())
        return false;
    const QString preview = zekraPreviewPath(m_image.toLocalFile(), false);
    if (!preview.isEmpty())
        QFile::remove(preview);
    zekraRemoveFileInside(m_image.toLocalFile(), folder);
    return true;
}

void ZMaskFrameItem::moveUrls(const QDir &from, const QDir &to)
{
    moveUrl(m_image, from, to);
    // The preview path follows from the image path, so the moved image needs a preview under its
    // new one; setting the same URL again makes it.
    setIcon(m_image);
}

bool ZMaskFrameItem::serialize(QJsonObject &json, bool read, const QDir &dir)
{
    if (!read) {
        writeFrameKeys(json);
        json.insert(QStringLiteral("image"), zekraEntryFileName(m_image));
        return true;
    }
    readFrameKeys(json);
    setIcon(zekraEntryFileUrl(dir, json.value(QLatin1String("image")).toString()));
    emit itemChanged();
    return true;
}
