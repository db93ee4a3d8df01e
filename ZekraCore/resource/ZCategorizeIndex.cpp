/*
 * Reads and writes the "index.json" of a category folder and handles the files that belong to its
 * items. A table indexed by category kind supplies the default name, the item factory and whether
 * items are folders of their own or objects inside the index. Reading loads the item folders first
 * and then hands them out to the sub-categories that list them; writing goes through a temporary
 * state that is committed at the end. The set of damaged index paths links the two: a read marks a
 * path, and a later write must keep the old bytes before it replaces them. Categories marked as
 * modified are written by saveModifiedCategorizes().
 */
#include "resource/ZCategorizeIndex.h"

#include "resource/Categorize/ZBrushShapeItem.h"
#include "resource/Categorize/ZBrushStyleItem.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZMapChartItem.h"
#include "resource/Categorize/ZMaskFrameItem.h"
#include "resource/Categorize/ZPhotoFrameItem.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZShapeStyleTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"
#include "runtime/Globals.h"
#include "runtime/ZSafeFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStandardPaths>

namespace {

// The root parameter is unused; it is there so that the function fits the factory pointer of the
// kind table.
ZAbstractCategorizeItem *createFavoriteItem(const QString &)
{
    return new ZFavorite;
}

// The root has to be set before the item loads: without one a template is confined to its own
// folder, and a shared tool reached through ".." would be refused.
ZAbstractCategorizeItem *createTemplateItem(const QString &libraryRoot)
{
    auto *item = new ZTemplate;
    item->setLibraryRoot(libraryRoot);
    return item;
}

ZAbstractCategorizeItem *createSwitcherTemplateItem(const QString &libraryRoot)
{
    auto *item = new ZSwitcherTemplate;
    item->setLibraryRoot(libraryRoot);
    return item;
}

ZAbstractCategorizeItem *createBlenderTemplateItem(const QString &libraryRoot)
{
    auto *item = new ZBlenderTemplate;
    item->setLibraryRoot(libraryRoot);
    return item;
}

// Styles read from an index are the user's (not system ones), so they may be removed.
ZAbstractCategorizeItem *createShapeStyleTemplateItem(const QString &)
{
    return new ZShapeStyleTemplate(QJsonObject());
}

ZAbstractCategorizeItem *createShapePathTemplateItem(const QString &)
{
    return new ZShapePathTemplate;
}

ZAbstractCategorizeItem *createPhotoFrameItem(const QString &)
{
    return new ZPhotoFrameItem;
}

ZAbstractCategorizeItem *createMaskFrameItem(const QString &)
{
    return new ZMaskFrameItem;
}

ZAbstractCategorizeItem *createMapChartItem(const QString &)
{
    return new ZMapChartItem;
}

ZAbstractCategorizeItem *createBrushStyleItem(const QString &)
{
    return new ZBrushStyleItem;
}

ZAbstractCategorizeItem *createBrushShapeItem(const QString &)
{
    return new ZBrushShapeItem;
}

// Indexed by kind.
const ZCategorizeTypeDescriptor kDescriptors[] = {
    { "Visual", true, createTemplateItem },
    { "Background", true, createTemplateItem },
    { "Effect", true, createTemplateItem },
    { "Frame", true, createTemplateItem },
    { "", false, nullptr },
    { "Switcher", true, createSwitcherTemplateItem },
    { "Blender", true, createBlenderTemplateItem },
    { "Stage", true, createFavoriteItem },
    { "Document", true, createFavoriteItem },
    { "Background", true, createFavoriteItem },
    { "", true, createFavoriteItem },
    { "Effect", true, createFavoriteItem },
    { "", false, nullptr },
    { "ShapeStyle", false, createShapeStyleTemplateItem },
    { "ShapeFrame", false, createShapePathTemplateItem },
    { "PhotoFrame", false, createPhotoFrameItem },
    { "MaskFrame", false, createMaskFrameItem },
    { "MapChartItem", false, createMapChartItem },
    { "BrushStyleItem", false, createBrushStyleItem },
    { "BrushShapeItem", false, createBrushShapeItem },
};
// categorizeTypeDescriptor() uses CT_Unknown as the table's length, so a missing row would let it
// read past the end. The check covers the count but not the order: a new kind needs its row at the
// position of its enum value.
static_assert(sizeof(kDescriptors) / sizeof(kDescriptors[0]) == ZCategorize::CT_Unknown,
              "one descriptor per kind");

// Index files that did not read as a JSON object, by absolute path: the first write over
// one keeps the damaged file as "index.json.bak".
QSet<QString> &damagedIndexes()
{
    static QSet<QString> paths;
    return paths;
}

// Set by zss_test::setFailCategorizeIndexCommit(); makes writeCategorizeIndex() give up after the
// bytes are written and before they are committed.
bool g_failIndexCommit = false;

constexpr QLatin1String kBackupSuffix(".bak");

// Marks the category for the next ZResource::save().
void markModified(ZCategorize &category)
{
    // Without a resource object there is no set to mark in, and the category simply stays
    // unmarked.
    if (g_resource)
        g_resource->modifiedCategorizes().insert(&category);
}

// A category icon is kept in the index only when it is not a local file: a picture named by
// a plain path or a "file:" URL would let an index show any file of the machine.
bool isStorableIcon(const QUrl &url)
{
    // A text without a scheme, such as "icons/a.png", is refused like a "file:" URL, while
    // "qrc:/a.png" passes. Reading and writing share this test, so an icon refused on one side
    // does not enter on the other.
    return url.isValid() && !url.isEmpty() && !url.scheme().isEmpty() && !url.isLocalFile();
}

// Keeps a damaged index beside itself before it is replaced. True when there was nothing to
// keep or it was kept.
bool backUpDamagedIndex(const QString &indexPath)
{
    // The set holds cleaned absolute paths, so indexPath must come in that form or the mark is not
    // found.
    if (!damagedIndexes().contains(indexPath))
        return true;
    QFile damaged(indexPath);
    if (!damaged.exists()) {
        damagedIndexes().remove(indexPath);
        return true;
    }
    // The mark stays on this and the later failures. writeCategorizeIndex() then refuses to
    // replace the file, and the next attempt tries the backup again.
    if (!damaged.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = damaged.readAll();
    damaged.close();
    const QString backupPath = indexPath + kBackupSuffix;
    // A link in the backup's place is replaced, never written through.
    if (QFileInfo(backupPath).isSymLink())
        QFile::remove(backupPath);
    ZSafeFile backup(backupPath);
    if (!backup.open(QIODevice::WriteOnly) || backup.write(bytes) != bytes.size() ||
        !backup.commit()) {
        qWarning() << "the damaged category index" << indexPath << "could not be kept";
        return false;
    }
    // Cleared after the commit, once the bytes are known to be kept; later writes of this index
    // then make no further backup.
    damagedIndexes().remove(indexPath);
    return true;
}

// Fills in what is still empty and leaves the rest alone. A kind whose default name is empty
// leaves the name empty too.
void applyDefaults(ZCategorize &category, const ZCategorizeTypeDescriptor &descriptor)
{
    if (category.name().isEmpty())
        category.setName(QLatin1String(descriptor.defaultName));
    if (category.guid().isEmpty())
        category.setGuid(createGuidString());
}

// The item folders of dir that load, by the GUID their files give; of two folders giving one
// GUID the first in name order is kept. canonicalDir is dir with its links resolved; each
// listed folder is checked against library by one lstat unless it is a link, and its item
// loads from the resolved path (loadListed) instead of resolving it again.
QHash<QString, ZAbstractCategorizeItem *>
loadItemFolders(const QDir &dir, const QString &canonicalDir, const ZCategorizeTypeDescriptor &kind,
                const QString &libraryRoot, const ZFolderContainment &library)
{
    QHash<QString, ZAbstractCategorizeItem *> found;
    if (!kind.folderItems || !kind.createItem)
        return found;
    // The sort by name makes the choice between two folders with one GUID the same on each run.
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = dir.absoluteFilePath(entry);
        const QString canonicalPath = library.canonicalEntry(canonicalDir, entry);
        if (canonicalPath.isEmpty()) {
            qWarning() << "the library item" << path << "lies outside the library";
            continue;
        }
        ZAbstractCategorizeItem *item = kind.createItem(libraryRoot);
        // The item must load before its GUID is asked for, because the GUID comes from the
        // folder's file. A rejected item has no owner yet and is deleted here.
        if (!item->loadListed(QDir(path), library, canonicalPath) || found.contains(item->guid())) {
            delete item;
            continue;
        }
        found.insert(item->guid(), item);
    }
    // The items in the hash belong to the caller, which has to hand on or delete each of them.
    return found;
}

} // namespace

ZCategorizeTypeDescriptor categorizeTypeDescriptor(ZCategorize::CategorizeType kind)
{
    // Values below zero and from CT_Unknown upwards get an empty descriptor without a factory, so
    // callers can test createItem instead of the kind.
    const int index = int(kind);
    if (index < 0 || index >= ZCategorize::CT_Unknown)
        return { "", false, nullptr };
    return kDescriptors[index];
}

// Returns true when an index was read and applied. The folder is set on the category before any
// check, so a category whose read failed can still be written there later. kind is a fallback: a
// known "type" in the index takes precedence.
bool initCategorizeByDir(const QDir &dir, ZCategorize &category, ZCategorize::CategorizeType kind,
                         const QString &libraryRoot)
{
    ZCategorizeTypeDescriptor descriptor = categorizeTypeDescriptor(kind);
    category.setDir(dir);
    const QString indexPath = dir.absoluteFilePath(QStringLiteral("index.json"));
    if (!dir.exists() || !QFile::exists(indexPath)) {
        applyDefaults(category, descriptor);
        return false;
    }
    // The category folder is resolved once; its index and its item folders are its entries.
    const ZFolderContainment library(libraryRoot);
    const QString canonicalDir = QFileInfo(dir.absolutePath()).canonicalFilePath();
    if (!library.containsEntry(canonicalDir, QStringLiteral("index.json"))) {
        qWarning() << "the category" << dir.absolutePath() << "lies outside the library";
        applyDefaults(category, descriptor);
        return false;
    }
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly)) {
        applyDefaults(category, descriptor);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qWarning() << "the category index" << indexPath
                   << "is not valid JSON:" << error.errorString()
                   << bytes.mid(qMax(0, error.offset - 50), 100);
    }
    // Catches broken JSON as well, since a failed parse gives a null document, and also valid JSON
    // of another shape, such as an array. Both mark the file so that it is kept before it is
    // replaced.
    if (!document.isObject()) {
        damagedIndexes().insert(QDir::cleanPath(indexPath));
        return false;
    }
    // An index that reads well again needs no backup, so a mark from an earlier read is dropped.
    damagedIndexes().remove(QDir::cleanPath(indexPath));
    const QJsonObject index = document.object();

    ZCategorize::CategorizeType type =
        categorizeTypeFromName(index.value(QLatin1String("type")).toString());
    // A missing or unknown type word is filled in from kind, and the category is marked so that
    // the next save writes the word. When kind is unknown as well there is no way to tell how the
    // items are stored, and the read fails.
    if (type == ZCategorize::CT_Unknown) {
        if (kind == ZCategorize::CT_Unknown)
            return false;
        type = kind;
        markModified(category);
    }
    category.setType(type);
    // Looked up again because the type in the index may differ from kind; the item factory and the
    // default name below must follow the type.
    descriptor = categorizeTypeDescriptor(type);

    // Loaded before the sub-categories are read, because their entries refer to items by GUID
    // alone.
    QHash<QString, ZAbstractCategorizeItem *> items =
        loadItemFolders(dir, canonicalDir, descriptor, libraryRoot, library);

    QString name = index.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        name = QLatin1String(descriptor.defaultName);
    if (name.isEmpty())
        name = QStringLiteral("unnamed");
    QString guid = index.value(QLatin1String("guid")).toString();
    // The folder name gives the same GUID at each load, whereas a newly created one would change
    // until the index is written.
    if (guid.isEmpty())
        guid = dir.dirName();
    const QUrl icon(index.value(QLatin1String("icon")).toString());
    category.setAvailable(index.value(QLatin1String("available")).toBool(true));
    category.setName(name);
    category.setGuid(guid);
    if (isStorableIcon(icon))
        category.setIconUrl(icon);

    const QJsonValue subs = index.value(QLatin1String("subs"));
    // toArray() gives an empty array when "subs" is missing or is no array, so such an index
    // yields a category without sub-categories.
    for (const QJsonValue &subValue : subs.toArray()) {
        if (!subValue.isObject())
            continue;
        const QJsonObject subObject = subValue.toObject();
        auto *sub = new ZSubCategorize(&category);
        sub->setName(subObject.value(QLatin1String("name")).toString());
        const QJsonArray entries = subObject.value(QLatin1String("items")).toArray();
        if (!descriptor.folderItems) {
            // Kinds without items (no factory) list nothing.
            if (!descriptor.createItem)
                continue;
            for (const QJsonValue &entry : entries) {
                if (!entry.isObject())
                    continue;
                QJsonObject object = entry.toObject();
                ZAbstractCategorizeItem *item = descriptor.createItem(libraryRoot);
                // With true the item reads itself from the object; writeCategorizeIndex() passes
                // false to have it fill one. The folder is handed over in both directions.
                item->serialize(object, true, dir);
                if (!sub->appendItem(item))
                    delete item;
            }
            continue;
        }
        for (const QJsonValue &entry : entries) {
            QString itemGuid;
            bool visible = true;
            // An entry is either a bare GUID text, which means visible, or an object with "guid"
            // and an optional "visible". A "visible" that is present but not a boolean counts as
            // false.
            if (entry.isString()) {
                itemGuid = entry.toString();
            } else if (entry.isObject()) {
                const QJsonObject object = entry.toObject();
                itemGuid = object.value(QLatin1String("guid")).toString();
                if (object.contains(QLatin1String("visible")))
                    visible = object.value(QLatin1String("visible")).toBool(false);
            }
            // take() removes the item from the hash, so a GUID listed twice goes to its first
            // place and the second entry finds nothing. What remains after the loop is exactly
            // what no entry asked for.
            ZAbstractCategorizeItem *item = items.take(itemGuid);
            if (!item)
                continue;
            item->setVisible(visible);
            // A false from appendItem() leaves the item with this function, which then has to
            // delete it.
            if (!sub->appendItem(item))
                delete item;
        }
    }
    // Item folders that no sub-category lists are not part of the category.
    qDeleteAll(items);
    applyDefaults(category, descriptor);
    return true;
}

// Builds the whole JSON in memory before it touches a file. The order after that matters: the
// damaged index is kept first, then the new bytes are written, and the commit comes last. A false
// return tells saveModifiedCategorizes() to keep the category marked.
bool writeCategorizeIndex(ZCategorize *category)
{
    if (!category || !category->hasDir())
        return false;
    const QDir dir = category->dir();
    const QString folder = dir.absolutePath();
    if (!QDir().mkpath(folder)) {
        qWarning() << "the category folder" << folder << "could not be created";
        return false;
    }
    // Cleaned in the same way as in initCategorizeByDir(), so that the path matches its entry in
    // the set of damaged indexes.
    const QString indexPath = QDir::cleanPath(dir.absoluteFilePath(ZLibraryPaths::IndexFile));

    QJsonObject index;
    index.insert(QStringLiteral("name"), category->name());
    index.insert(QStringLiteral("guid"), category->guid());
    index.insert(QStringLiteral("available"), category->available());
    index.insert(QStringLiteral("type"), categorizeTypeName(category->type()));
    const QUrl icon = category->iconUrl();
    if (isStorableIcon(icon))
        index.insert(QStringLiteral("icon"), icon.toString());
    const QList<ZSubCategorize *> subs = category->subCategorizeList();
    // Empty lists are left out here and for "items" below; the reader takes a missing key as an
    // empty array, so nothing is lost.
    if (!subs.isEmpty()) {
        QJsonArray subArray;
        for (ZSubCategorize *sub : subs) {
            QJsonObject subObject;
            subObject.insert(QStringLiteral("name"), sub->name());
            const QList<ZAbstractCategorizeItem *> items = sub->itemList();
            if (!items.isEmpty()) {
                QJsonArray itemArray;
                for (ZAbstractCategorizeItem *item : items) {
                    QJsonObject entry;
                    item->serialize(entry, false, dir);
                    itemArray.append(entry);
                }
                subObject.insert(QStringLiteral("items"), itemArray);
            }
            subArray.append(subObject);
        }
        index.insert(QStringLiteral("subs"), subArray);
    }

    // Comes before the link removal and the write, while the damaged bytes can still be read from
    // this path.
    if (!backUpDamagedIndex(indexPath))
        return false;
    // A link in the index's place is replaced, never written through.
    if (QFileInfo(indexPath).isSymLink())
        QFile::remove(indexPath);
    ZSafeFile file(indexPath);
    const QByteArray bytes = QJsonDocument(index).toJson(QJsonDocument::Indented);
    // A short write counts as a failure, and cancelWriting() then drops the partial content
    // instead of letting it be committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qWarning() << "the category index" << indexPath
                   << "could not be written:" << file.errorString();
        file.cancelWriting();
        return false;
    }
    if (g_failIndexCommit) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "the category index" << indexPath
                   << "could not be written:" << file.errorString();
        return false;
    }
    return true;
}

// Gives the URL of an entry of dir, or an empty one when the name cannot be joined or leads out of
// dir. A name that does not exist yet is accepted, so the result can serve as the target of a new
// file.
QUrl zekraEntryFileUrl(const QDir &dir, const QString &name)
{
    const QString folder = dir.absolutePath();
    const QString path = zekraJoinChild(folder, name);
    if (path.isEmpty())
        return QUrl();
    const QFileInfo info(path);
    // A dangling link does not exist but is still a link. It goes to the containment test, which
    // fails for it because its target cannot be resolved.
    if ((info.exists() || info.isSymLink()) && !zekraPathInsideFolder(path, folder))
        return QUrl();
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

// Reverses zekraEntryFileUrl(): it drops the folder and keeps the bare file name. A URL that is
// not a local file gives an empty text.
QString zekraEntryFileName(const QUrl &url)
{
    if (!url.isLocalFile())
        return QString();
    return QFileInfo(url.toLocalFile()).fileName();
}

// Climbs from the item to its parent sub-category and on to the category. An item that is null,
// has another kind of parent or belongs to a category without a folder gives an empty text.
QString zekraItemCategoryFolder(const QObject *item)
{
    const auto *sub = item ? qobject_cast<const ZSubCategorize *>(item->parent()) : nullptr;
    const ZCategorize *category = sub ? sub->category() : nullptr;
    if (!category || !category->hasDir())
        return QString();
    return category->dir().absolutePath();
}

// The strict test leaves out the folder itself, and isFile() leaves out directories below it, so a
// wrong path cannot remove a whole folder. False also means that nothing was there to remove.
bool zekraRemoveFileInside(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty() || !zekraPathStrictlyInsideFolder(path, folder))
        return false;
    if (!QFileInfo(path).isFile())
        return false;
    return QFile::remove(path);
}

// Call it while the item still sits in its sub-category: the folder is found through the parent,
// and without it nothing is removed. URLs that are not local or lie outside the category folder,
// such as a shared picture, are passed over.
void zekraRemoveItemFiles(const QObject *item, std::initializer_list<QUrl> urls)
{
    const QString folder = zekraItemCategoryFolder(item);
    if (folder.isEmpty())
        return;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            zekraRemoveFileInside(url.toLocalFile(), folder);
    }
}

// Works out where the preview of a picture is cached and does not make the preview itself. With
// create false the cache folder is not made, so the result is empty until some call has created
// it.
QString zekraPreviewPath(const QString &imagePath, bool create)
{
    const QFileInfo image(imagePath);
    if (imagePath.isEmpty() || !image.isFile())
        return QString();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        return QString();
    const QString folder = cache + QStringLiteral("/previews");
    if (create)
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir())
        return QString();
    // A picture changed in place (a new program version's) gets a new preview.
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(QFile::encodeName(image.absoluteFilePath()));
    // The slash keeps the two numbers apart: size 12 with time 345 and size 123 with time 45 would
    // otherwise give the same digits.
    hash.addData(QByteArray::number(image.size()) + '/' +
                 QByteArray::number(image.lastModified().toMSecsSinceEpoch()));
    return folder + QLatin1Char('/') + QString::fromLatin1(hash.result().toHex()) +
        QStringLiteral(".png");
}

// Stays in force for all later index writes until it is called again with false.
void zss_test::setFailCategorizeIndexCommit(bool fail)
{
    g_failIndexCommit = fail;
}

// A category whose index could not be written keeps its mark, so the next save tries again.
void saveModifiedCategorizes(ZLibraryContext &context)
{
    QSet<ZCategorize *> &modified = context.modifiedCategorizes();
    // A copy of the set, because the loop removes entries from the set itself.
    const QList<ZCategorize *> categories = modified.values();
    for (ZCategorize *category : categories) {
        // A null entry is dropped without a write, and the order of the two tests keeps it away
        // from writeCategorizeIndex() and from the warning that asks for its name.
        if (!category || writeCategorizeIndex(category)) {
            modified.remove(category);
        } else {
            qWarning() << "the index of the category" << category->name()
                       << "could not be written; it is tried again at the next save";
        }
    }
}
