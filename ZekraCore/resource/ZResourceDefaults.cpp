#include "resource/ZResourceDefaults.h"

#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "runtime/ZFileChooser.h"
#include "runtime/ZSafeFile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace {

const char *const BrushKeys[] = { "icon", "iconPress", "iconHover", "brush" };

// The sides of the button icon and of the brush tip that saveToDefaultBrush makes.
constexpr int IconWidth = 28;
constexpr int IconHeight = 26;
constexpr int TipSide = 200;
// The side of the box the picture thumbnails are fitted into.
constexpr int PreviewSide = 256;

// The entries of the brush index, as they stand in the file; null when the file is missing,
// cannot be read or holds no JSON array.
QJsonArray readBrushIndex(const QString &indexPath, bool *ok)
{
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return QJsonArray();
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    *ok = document.isArray();
    return document.array();
}

// value resolved against folder: an absolute path stays, an empty one names the folder.
QUrl brushFileUrl(const QDir &folder, const QString &value)
{
    const QString path = value.isEmpty() ? folder.absolutePath() : folder.absoluteFilePath(value);
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

// The button picture of a brush: the picture fitted into 28 x 26 with a thin grey frame.
QImage makeBrushIcon(const QImage &picture)
{
    QImage icon =
        picture.scaled(IconWidth, IconHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&icon);
    painter.setPen(QColor(194, 193, 193, 190));
    painter.drawLine(0, 0, IconWidth - 1, 0);
    painter.drawLine(0, 0, 0, IconHeight - 1);
    painter.drawLine(IconWidth - 3, IconHeight - 1, IconWidth - 3, 0);
    painter.drawLine(IconWidth - 1, IconHeight - 1, 0, IconHeight - 1);
    return icon;
}

// Writes image as PNG through a save file: the file is complete or not there.
bool savePicture(const QImage &image, const QString &path)
{
    ZSafeFile file(path);
    return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

} // namespace

ZResourceDefaults::ZResourceDefaults(const ZLibraryContext &context) : m_context(context) { }

QVariant ZResourceDefaults::defaultBrush()
{
    if (m_defaultBrush.isValid())
        return m_defaultBrush;
    if (m_context.resourcePath().isEmpty())
        return QVariantList();

    QVariantList brushes;
    const QDir folder(QDir(m_context.resourcePath()).filePath(ZLibraryPaths::DefaultBrush));
    if (folder.exists()) {
        bool ok = false;
        const QJsonArray entries = readBrushIndex(folder.filePath(ZLibraryPaths::IndexFile), &ok);
        for (const QJsonValue &entry : entries) {
            if (!entry.isObject())
                continue;
            const QJsonObject object = entry.toObject();
            QVariantMap brush;
            for (const char *key : BrushKeys) {
                const QString name = QLatin1String(key);
                brush.insert(name, brushFileUrl(folder, object.value(name).toString()));
            }
            brushes.append(brush);
        }
    }
    m_defaultBrush = brushes;
    return m_defaultBrush;
}

QVariant ZResourceDefaults::defaultPicture()
{
    if (m_defaultPicture.isValid())
        return m_defaultPicture;
    if (m_context.shippedResourcePath().isEmpty())
        return QVariantMap();

    const QDir root(QDir(m_context.shippedResourcePath()).filePath(ZLibraryPaths::DefaultPicture));
    if (!root.exists()) {
        m_defaultPicture = QVariantMap();
        return m_defaultPicture;
    }

    const QStringList pictureFilters = { QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                         QStringLiteral("*.bmp") };
    QVariantList groups;
    const QStringList groupNames = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &groupName : groupNames) {
        const QDir group(root.filePath(groupName));

        QVariantList items;
        const QStringList pictures = group.entryList(pictureFilters, QDir::Files, QDir::NoSort);
        for (const QString &pictureName : pictures) {
            const QString picturePath = group.absoluteFilePath(pictureName);
            // The thumbnails are derived pictures: they go to the cache. An existing one is
            // kept; a picture that does not load gets none.
            QString previewPath = zekraPreviewPath(picturePath, true);
            if (previewPath.isEmpty() ||
                !makeThumbnailFile(picturePath, previewPath, PreviewSide, PreviewSide, false,
                                   false) ||
                !QFileInfo::exists(previewPath))
                previewPath = picturePath;
            QVariantMap item;
            item.insert(QStringLiteral("name"), pictureName);
            item.insert(QStringLiteral("url"), QUrl::fromLocalFile(picturePath));
            item.insert(QStringLiteral("guid"), groupName + QLatin1Char(':') + pictureName);
            item.insert(QStringLiteral("preview"), QUrl::fromLocalFile(previewPath));
            items.append(item);
        }

        QVariantMap groupMap;
        groupMap.insert(QStringLiteral("name"), groupName);
        groupMap.insert(QStringLiteral("items"), items);
        groups.append(groupMap);
    }

    QVariantMap value;
    value.insert(QStringLiteral("subCategorize"), groups);
    m_defaultPicture = value;
    return m_defaultPicture;
}

QUrl ZResourceDefaults::getBrushShape(const QUrl &old)
{
    const QString path =
        ZFileChooser::instance()->openFileName(QString(), QString(), QStringLiteral(" *.png "));
    if (path.isEmpty() || !QFileInfo::exists(path))
        return old;
    return QUrl::fromLocalFile(path);
}

// The index is rewritten with its entries exactly as they stood (relative names and
// sub-folders stay), and only once both pictures are on disk, so a failed save never leaves an
// entry that names a missing picture.
bool ZResourceDefaults::saveToDefaultBrush(const QString &path)
{
    const QImage picture(path);
    if (picture.isNull()) {
        qWarning() << "no default brush made from" << path << ": it is no picture";
        return false;
    }
    if (m_context.resourcePath().isEmpty())
        return false;
    const QDir folder(QDir(m_context.resourcePath()).filePath(ZLibraryPaths::DefaultBrush));
    if (!folder.exists())
        return false;

    const QString stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yy_MM_dd_HH_mm_ss_zzz"));
    const QString iconPath = folder.absoluteFilePath(stamp + QStringLiteral(".png"));
    const QString tipPath = folder.absoluteFilePath(stamp + QStringLiteral("Brush.png"));
    const QImage tip =
        picture.scaled(TipSide, TipSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (!savePicture(makeBrushIcon(picture), iconPath) || !savePicture(tip, tipPath)) {
        qWarning() << "the default brush pictures could not be written into"
                   << folder.absolutePath();
        QFile::remove(iconPath);
        QFile::remove(tipPath);
        return false;
    }

    const QString indexPath = folder.absoluteFilePath(ZLibraryPaths::IndexFile);
    bool ok = false;
    QJsonArray entries = readBrushIndex(indexPath, &ok);
    QJsonObject entry;
    entry.insert(QStringLiteral("icon"), iconPath);
    entry.insert(QStringLiteral("iconPress"), iconPath);
    entry.insert(QStringLiteral("iconHover"), QString());
    entry.insert(QStringLiteral("brush"), tipPath);
    entries.append(entry);

    ZSafeFile file(indexPath);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        file.write(QJsonDocument(entries).toJson(QJsonDocument::Indented));
        written = file.commit();
    }
    if (!written) {
        qWarning() << "the default brush index" << indexPath << "could not be written";
        QFile::remove(iconPath);
        QFile::remove(tipPath);
    }

    m_defaultBrush = QVariant();
    defaultBrush();
    return written;
}
