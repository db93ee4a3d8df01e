#pragma once

#include "resource/Categorize/ZFrameItem.h"
#include "runtime/ZekraCoreExport.h"

#include <QString>
#include <QUrl>

// A mask image for symbol frames, an entry of a "MaskFrame" category index ("name", "guid",
// "image", "visible") with its picture in the category folder. A local image gets an 80 x 80
// grey preview in the cache (zekraPreviewPath) when it is set.
class ZEKRACORE_EXPORT ZMaskFrameItem : public ZFrameItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl image READ image NOTIFY maskChanged)

public:
    explicit ZMaskFrameItem(QObject *parent = nullptr);
    ~ZMaskFrameItem() override;

    // Emits itemChanged.
    void setVisible(bool visible) override;

    // Stores the image; for a local file it makes the 80 x 80 grey preview (kept when it
    // exists) in the cache. No signal.
    void setIcon(const QUrl &image);
    // The preview when the image is a local file whose preview exists; otherwise the image.
    QUrl icon() const override;
    // Deletes the preview and the image when it is a local file lying inside the folder of the
    // item's category. False, deleting nothing, when the image is not a local file.
    bool removeFiles() override;
    // Re-roots the image and makes its preview when missing.
    void moveUrls(const QDir &from, const QDir &to) override;
    // Reads (the image through setIcon) or writes the entry; file names are relative to dir.
    // Always true.
    bool serialize(QJsonObject &json, bool read, const QDir &dir) override;

signals:
    // Connected to itemChanged; the class itself never emits it.
    void maskChanged();
};
