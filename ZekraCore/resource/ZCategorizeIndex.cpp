#include "resource/ZCategorizeIndex.h"

#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZLibraryPaths.h"

#include <QDebug>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace {

ZAbstractCategorizeItem *createFavoriteItem(const QString &)
{
    return new ZFavorite;
}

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

// Indexed by kind; the inline kinds get their item factories as the library learns to read
// them.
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
    { "ShapeStyle", false, nullptr },
    { "ShapeFrame", false, nullptr },
    { "PhotoFrame", false, nullptr },
    { "MaskFrame", false, nullptr },
    { "MapChartItem", false, nullptr },
    { "BrushStyleItem", false, nullptr },
    { "BrushShapeItem", false, nullptr },
};
static_assert(sizeof(kDescriptors) / sizeof(kDescriptors[0]) == ZCategorize::CT_Unknown,
              "one descriptor per kind");

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

void applyDefaults(ZCategorize &category, const ZCategorizeTypeDescriptor &descriptor)
{
    if (category.name().isEmpty())
        category.setName(QLatin1String(descriptor.defaultName));
    if (category.guid().isEmpty())
        category.setGuid(newGuid());
}

// The item folders of dir that load, by the GUID their files give; of two folders giving one
// GUID the first in name order is kept.
QHash<QString, ZAbstractCategorizeItem *>
loadItemFolders(const QDir &dir, const ZCategorizeTypeDescriptor &kind, const QString &libraryRoot)
{
    QHash<QString, ZAbstractCategorizeItem *> found;
    if (!kind.folderItems || !kind.createItem)
        return found;
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = dir.absoluteFilePath(entry);
        if (!zekraPathInsideFolder(path, libraryRoot)) {
            qWarning() << "the library item" << path << "lies outside the library";
            continue;
        }
        ZAbstractCategorizeItem *item = kind.createItem(libraryRoot);
        if (!item->load(QDir(path)) || found.contains(item->guid())) {
            delete item;
            continue;
        }
        found.insert(item->guid(), item);
    }
    return found;
}

} // namespace

ZCategorizeTypeDescriptor categorizeTypeDescriptor(ZCategorize::CategorizeType kind)
{
    const int index = int(kind);
    if (index < 0 || index >= ZCategorize::CT_Unknown)
        return { "", false, nullptr };
    return kDescriptors[index];
}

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
    if (!zekraPathInsideFolder(indexPath, libraryRoot)) {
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
    if (!document.isObject())
        return false;
    const QJsonObject index = document.object();

    ZCategorize::CategorizeType type =
        categorizeTypeFromName(index.value(QLatin1String("type")).toString());
    if (type == ZCategorize::CT_Unknown) {
        if (kind == ZCategorize::CT_Unknown)
            return false;
        type = kind;
    }
    category.setType(type);
    descriptor = categorizeTypeDescriptor(type);

    QHash<QString, ZAbstractCategorizeItem *> items = loadItemFolders(dir, descriptor, libraryRoot);

    QString name = index.value(QLatin1String("name")).toString();
    if (name.isEmpty())
        name = QLatin1String(descriptor.defaultName);
    if (name.isEmpty())
        name = QStringLiteral("unnamed");
    QString guid = index.value(QLatin1String("guid")).toString();
    if (guid.isEmpty())
        guid = dir.dirName();
    category.setAvailable(index.value(QLatin1String("available")).toBool(true));
    category.setName(name);
    category.setGuid(guid);

    const QJsonValue subs = index.value(QLatin1String("subs"));
    for (const QJsonValue &subValue : subs.toArray()) {
        if (!subValue.isObject())
            continue;
        const QJsonObject subObject = subValue.toObject();
        auto *sub = new ZSubCategorize(&category);
        sub->setName(subObject.value(QLatin1String("name")).toString());
        if (!descriptor.folderItems)
            continue;
        for (const QJsonValue &entry : subObject.value(QLatin1String("items")).toArray()) {
            QString itemGuid;
            bool visible = true;
            if (entry.isString()) {
                itemGuid = entry.toString();
            } else if (entry.isObject()) {
                const QJsonObject object = entry.toObject();
                itemGuid = object.value(QLatin1String("guid")).toString();
                if (object.contains(QLatin1String("visible")))
                    visible = object.value(QLatin1String("visible")).toBool(false);
            }
            ZAbstractCategorizeItem *item = items.take(itemGuid);
            if (!item)
                continue;
            item->setVisible(visible);
            if (!sub->appendItem(item))
                delete item;
        }
    }
    // Item folders that no sub-category lists are not part of the category.
    qDeleteAll(items);
    applyDefaults(category, descriptor);
    return true;
}
