/*
 * Decodes the preview images stored in a document container. The record list gives a name, an
 * offset and a size; readRecord seeks to the bytes and decodes them, and a null image stands for a
 * record it cannot read.
 */
#include "document/ZStagePreviews.h"

#include "document/ZContainer.h"

#include <QFile>
#include <QMap>

namespace {
// Previews are small pictures; a record claiming more is not read into memory.
constexpr qint64 kMaxPreviewBytes = 64 * 1024 * 1024;

QImage readRecord(QFile &file, const zss::PreviewItem &item)
{
    // Tested before the read allocates memory. A record of exactly 67108864 bytes still passes.
    if (item.size <= 0 || item.size > kMaxPreviewBytes || !file.seek(item.offset))
        return QImage();
    return QImage::fromData(file.read(item.size));
}
} // namespace

namespace zss {

QImage readStagePreview(const QString &containerPath, int index)
{
    const QList<PreviewItem> items = readPreviewList(containerPath);
    for (const PreviewItem &item : items) {
        if (item.name.toInt() != index)
            continue;
        QFile file(containerPath);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        return readRecord(file, item);
    }
    return QImage();
}

QList<QImage> readStagePreviews(const QString &containerPath)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The map sorts by number, so records named 2, 0 and 1 come out as 0, 1 and 2. An unreadable
    // record keeps its place as a null image.
    QMap<int, QImage> images;
    for (const PreviewItem &item : readPreviewList(&file))
        images.insert(item.name.toInt(), readRecord(file, item));
    return images.values();
}

int stagePreviewCount(const QString &containerPath) { return readPreviewList(containerPath).size(); }

} // namespace zss
