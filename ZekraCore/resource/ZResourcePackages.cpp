/*
 * Keeps the ordered list of the library's user packages and answers the queries that views make
 * about them. At start-up the list is built from the package folders on disk and then put in the
 * order of the packages index; lookups and category views walk it, so its order carries over into
 * their results. Changes to items are made in memory and put the touched category into the
 * context's modified set for a later save, while changes to packages write their index files at
 * once. The packages are children of the owner, and the list only points at them. Export packs a
 * package folder into one file; import unpacks such a file into a temporary folder and merges it
 * in.
 */
#include "resource/ZResourcePackages.h"

#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZKnownTemplates.h"
#include "document/storage/ZContainer.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZUserLibrary.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QQmlEngine>

#include <memory>

// Both arguments are kept as references, and the destructor still asks the owner for its children,
// so the owner and the context must outlive this object.
ZResourcePackages::ZResourcePackages(QObject &owner, ZLibraryContext &context)
    : m_owner(owner), m_context(context)
{ }

// The packages are deleted while the owner is still the library: their categories leave its
// modified set, which a package reaches through its parent.
ZResourcePackages::~ZResourcePackages()
{
    // The owner's children are collected instead of m_packages because some packages are not in
    // the list: one taken out by removePackageByGuid stays a child of the owner, and so do those
    // made by splitPackage. The result is a separate list, so deleting the packages, which changes
    // the owner's children, does not disturb the loop.
    const QList<ZResourcePackage *> packages =
        m_owner.findChildren<ZResourcePackage *>(QString(), Qt::FindDirectChildrenOnly);
    // Emptied before the deletions, so that a lookup made while a package is being torn down
    // cannot return a dangling pointer.
    m_packages.clear();
    qDeleteAll(packages);
}

// --- Packages at start-up ---

void ZResourcePackages::loadPackages()
{
    // A reload starts by dropping the pending changes of the packages about to be deleted. This
    // reads each category's package, so it has to run while both are still alive. erase() returns
    // the next position, which is why only the other branch advances the iterator.
    for (auto it = m_context.modifiedCategorizes().begin();
         it != m_context.modifiedCategorizes().end();) {
        if (m_packages.contains((*it)->package()))
            it = m_context.modifiedCategorizes().erase(it);
        else
            ++it;
    }
    // From here on the list is empty, and it stays empty when one of the early returns below is
    // taken: a library without a packages folder simply has no packages.
    qDeleteAll(m_packages);
    m_packages.clear();
    const QString root = QDir(m_context.resourcePath()).absolutePath();
    const QDir folder(root + QLatin1Char('/') + ZLibraryPaths::Packages);
    if (!folder.exists())
        return;
    // The packages folder is resolved once; each package folder is its entry.
    const ZFolderContainment library(root);
    // The canonical path has its symbolic links resolved. An empty result means that the folder
    // leads out of the library, and then nothing in it is read.
    const QString canonicalFolder = library.canonicalInside(folder.absolutePath());
    if (canonicalFolder.isEmpty()) {
        qWarning() << "the package folder" << folder.absolutePath() << "lies outside the library";
        return;
    }

    // By GUID; of two folders giving one GUID the later in name order counts.
    QMap<QString, ZResourcePackage *> found;
    // Sorting by name makes the outcome for duplicate GUIDs the same at each start, since a later
    // folder replaces an earlier one below.
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = folder.absoluteFilePath(entry);
        // Checked for each entry, because a single package folder may be a link to a place outside
        // although the packages folder itself lies inside.
        if (!library.containsEntry(canonicalFolder, entry)) {
            qWarning() << "the package" << path << "lies outside the library";
            continue;
        }
        auto *package = new ZResourcePackage(&m_owner);
        // Keeps the QML engine from deleting the package once scripts hold no more references to
        // it; its lifetime is decided here and by the owner.
        QQmlEngine::setObjectOwnership(package, QQmlEngine::CppOwnership);
        // One unusable folder does not stop the others from loading; its half-made package is
        // deleted and the loop goes on.
        if (!package->initialize(QUrl::fromLocalFile(path), root)) {
            delete package;
            continue;
        }
        // With folders "a" and "b" both naming GUID G, the package of "a" is deleted here and that
        // of "b" takes its place. Without a duplicate, value() gives null and the delete does
        // nothing.
        delete found.value(package->guid());
        found.insert(package->guid(), package);
    }

    // The packages index gives the order and the visibility; a broken one is ignored.
    const QString indexPath = folder.absoluteFilePath(ZLibraryPaths::IndexFile);
    QFile file(indexPath);
    // A missing index, as in a library whose packages were never reordered or hidden, is passed
    // over without a warning. The index file is also checked for containment, as it could be a
    // link.
    if (file.exists() && library.containsEntry(canonicalFolder, ZLibraryPaths::IndexFile) &&
        file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // Only a warning is needed: array() of anything but an array is empty, so the loop below
        // does nothing and all packages are appended in GUID order.
        if (!document.isArray())
            qWarning() << "the packages index" << indexPath
                       << "is not a JSON array:" << error.errorString();
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                continue;
            // A "visible" value that is missing or not a boolean counts as true, so a package is
            // hidden only when the index says so plainly.
            const QJsonObject entry = value.toObject();
            // take() removes the package from the map, so a GUID listed twice is used only once,
            // and what remains in the map at the end are the packages the index does not name.
            // With folders for G1, G2 and G3 and an index listing G2, G1, the list becomes G2, G1,
            // G3. An entry whose folder is gone gives null and is skipped.
            ZResourcePackage *package = found.take(entry.value(QLatin1String("guid")).toString());
            if (!package)
                continue;
            package->setVisible(entry.value(QLatin1String("visible")).toBool(true));
            m_packages.append(package);
        }
    }
    // QMap keeps its keys in ascending (ordinal) order.
    m_packages.append(found.values());
}

// A package that cannot be made on disk is not kept: the next start tries again.
void ZResourcePackages::ensureFavoritePackage(const QString &guid, int type)
{
    // Makes the call repeatable: a package that was loaded from disk is kept as it is. It must
    // therefore run after loadPackages, or a folder that exists but is not yet listed would be
    // taken for a missing one.
    if (findPackageByGuid(guid))
        return;
    auto *package = new ZResourcePackage(&m_owner);
    QQmlEngine::setObjectOwnership(package, QQmlEngine::CppOwnership);
    package->setType(ZResource::PackageType(type));
    package->setName(guid);
    package->setGuid(guid);
    const QDir packages(QDir(m_context.resourcePath()).absoluteFilePath(ZLibraryPaths::Packages));
    // The GUID serves as the name too, because createNewInDir needs both to be set. It also needs
    // the folder not to exist yet, so a folder that is there but could not be loaded ends in this
    // branch and is left alone.
    if (!package->createNewInDir(packages)) {
        qWarning() << "the favourite package" << guid << "could not be made in"
                   << packages.absolutePath();
        delete package;
        return;
    }
    m_packages.append(package);
}
// --- end of packages at start-up ---

// --- Lookups and lists of packages ---

QList<QObject *> ZResourcePackages::packages() const
{
    QList<QObject *> list;
    for (ZResourcePackage *package : m_packages)
        list << package;
    return list;
}

// Returns null when no package has the GUID. Loading keeps one package per GUID and importPackage
// merges into a package it finds here, so the first match is the one meant.
ZResourcePackage *ZResourcePackages::findPackageByGuid(const QString &guid) const
{
    for (ZResourcePackage *package : m_packages) {
        if (package->guid() == guid)
            return package;
    }
    return nullptr;
}

// Names need not be unique, since modifyPackageName does not compare them; the first match in list
// order is returned. addNewPackage uses this to look for a free name.
ZResourcePackage *ZResourcePackages::findPackageByName(const QString &name) const
{
    for (ZResourcePackage *package : m_packages) {
        if (package->name() == name)
            return package;
    }
    return nullptr;
}

// Hidden packages are included. pt is a set of flags and one shared flag is enough: a package of
// type 6 is listed for pt 4, because 6 & 4 is 4, but not for pt 1. A pt of 0 lists nothing.
QList<QObject *> ZResourcePackages::packagesList(int pt) const
{
    QList<QObject *> list;
    for (ZResourcePackage *package : m_packages) {
        if (package->isType(pt))
            list << package;
    }
    return list;
}

// The same flag test as packagesList, but limited to the packages the user has not hidden.
QList<QObject *> ZResourcePackages::visiblePackagesList(int pt) const
{
    QList<QObject *> list;
    for (ZResourcePackage *package : m_packages) {
        if (package->visible() && package->isType(pt))
            list << package;
    }
    return list;
}

QList<QObject *> ZResourcePackages::symbolsPackages() const
{
    return visiblePackagesList(ZResource::PT_Symbol);
}

QString ZResourcePackages::favorityDocumentPackageGuid()
{
    return ZKnownTemplates::FavouriteDocumentPackage;
}

QString ZResourcePackages::favoritySymbolPackageGuid()
{
    return ZKnownTemplates::FavouriteSymbolPackage;
}

QObject *ZResourcePackages::favorityDocumentPackage() const
{
    return findPackageByGuid(favorityDocumentPackageGuid());
}

QObject *ZResourcePackages::favoritySymbolPackage() const
{
    return findPackageByGuid(favoritySymbolPackageGuid());
}

// The favourite-symbols package comes first (shown or not), then the visible symbol packages;
// a visible favourite-symbols package is not visited a second time, so no item is listed
// twice.
QList<QObject *> ZResourcePackages::favoriteSymbolItems(bool (*accept)(const QObject *item)) const
{
    // The packages to visit are gathered first, so that the favourites can lead whatever their
    // place in m_packages.
    QList<ZResourcePackage *> sequence;
    ZResourcePackage *favorites = findPackageByGuid(favoritySymbolPackageGuid());
    if (favorites)
        sequence << favorites;
    for (ZResourcePackage *package : m_packages) {
        if (package != favorites && package->visible() && package->isType(ZResource::PT_Symbol))
            sequence << package;
    }
    QList<QObject *> items;
    for (ZResourcePackage *package : qAsConst(sequence)) {
        // Null when the package does not hold the symbol kind, which can happen to the favourites
        // package, as it was added without a test of its kinds.
        ZCategorize *category = package->symbolCategorize();
        // This test must come before first() below, which may not be called on an empty list.
        if (!category || category->count() == 0)
            continue;
        // Only the first sub-category of each package is read; items in further ones are not
        // listed.
        for (ZAbstractCategorizeItem *item : category->subCategorizeList().first()->itemList()) {
            if (!accept(item))
                continue;
            // Views read the item's category as its "package".
            item->setPackage(category);
            items << item;
        }
    }
    return items;
}

// The three lists of images, texts and shapes differ only in the test they pass on. The lambda
// captures nothing, which is what lets it convert to the plain function pointer that
// favoriteSymbolItems takes. An item that is not a ZFavorite fails the cast and is left out.
QList<QObject *> ZResourcePackages::imagePackages() const
{
    return favoriteSymbolItems([](const QObject *item) {
        const auto *favorite = qobject_cast<const ZFavorite *>(item);
        return favorite && favorite->isImage();
    });
}

QList<QObject *> ZResourcePackages::textPackages() const
{
    return favoriteSymbolItems([](const QObject *item) {
        const auto *favorite = qobject_cast<const ZFavorite *>(item);
        return favorite && favorite->isText();
    });
}

QList<QObject *> ZResourcePackages::shapePackages() const
{
    return favoriteSymbolItems([](const QObject *item) {
        const auto *favorite = qobject_cast<const ZFavorite *>(item);
        return favorite && favorite->isShape();
    });
}

// Lists the brush styles of the visible packages in list order. Unlike favoriteSymbolItems it
// gives no package precedence and filters no items.
QList<QObject *> ZResourcePackages::canvasPenPackages() const
{
    QList<QObject *> items;
    for (ZResourcePackage *package : m_packages) {
        if (!package->visible() || !package->isType(ZResource::PT_BrushStyle))
            continue;
        ZCategorize *category = package->brushStyleCategorize();
        if (!category || category->count() == 0)
            continue;
        // As with the symbols, only the first sub-category is read, and the item's package is set
        // to its category for the views.
        for (ZAbstractCategorizeItem *item : category->subCategorizeList().first()->itemList()) {
            item->setPackage(category);
            items << item;
        }
    }
    return items;
}
// --- end of lookups and lists of packages ---

// --- Category views ---

QList<QObject *> ZResourcePackages::packageCategoryView(int slot, bool notEmpty,
                                                        const QString &skipGuid) const
{
    QList<QObject *> categories;
    for (ZResourcePackage *package : m_packages) {
        // An empty skipGuid means that no package is left out, which is how the views with
        // favourites call this.
        if (!package->visible() || (!skipGuid.isEmpty() && package->guid() == skipGuid))
            continue;
        // Although this method is const, category() may make a missing category in memory for a
        // package of the right kind. That new category is empty, so it appears in views that pass
        // notEmpty as false and is dropped from those that pass true. Packages of other kinds give
        // null.
        ZCategorize *category = package->category(ZResourcePackage::CategorySlot(slot));
        if (category && (!notEmpty || !category->isEmpty()))
            categories << category;
    }
    return categories;
}

QList<QObject *> ZResourcePackages::stageCategorize() const
{
    return packageCategoryView(ZResourcePackage::StageSlot, false);
}

QList<QObject *> ZResourcePackages::documentTemplateCategorize() const
{
    return packageCategoryView(ZResourcePackage::DocumentTemplateSlot, true);
}

QList<QObject *> ZResourcePackages::documentTemplateCategorizeWithoutFavority() const
{
    return packageCategoryView(ZResourcePackage::DocumentTemplateSlot, true,
                               favorityDocumentPackageGuid());
}

// Returns the packages themselves, not their categories. The test is only for null, so a package
// of the template kind is listed even while it has no templates, whereas
// documentTemplateCategorizeWithoutFavority leaves out its empty category.
QList<QObject *> ZResourcePackages::documentTemplatePackageWithoutFavority() const
{
    QList<QObject *> packages;
    for (ZResourcePackage *package : m_packages) {
        if (package->visible() && package->guid() != favorityDocumentPackageGuid() &&
            package->documentTemplateCategorize())
            packages << package;
    }
    return packages;
}

QList<QObject *> ZResourcePackages::backgroundCategorize() const
{
    return packageCategoryView(ZResourcePackage::BackgroundSlot, false);
}

QList<QObject *> ZResourcePackages::symbolCategorizes() const
{
    return packageCategoryView(ZResourcePackage::SymbolSlot, true);
}

QList<QObject *> ZResourcePackages::symbolCategorizesWidthoutFavority() const
{
    return packageCategoryView(ZResourcePackage::SymbolSlot, true, favoritySymbolPackageGuid());
}

QList<QObject *> ZResourcePackages::effectCategorize() const
{
    return packageCategoryView(ZResourcePackage::EffectSlot, false);
}

QList<QObject *> ZResourcePackages::shapeCategorize() const
{
    return packageCategoryView(ZResourcePackage::ShapeSlot, false);
}

QList<QObject *> ZResourcePackages::shapeStyleCategorize() const
{
    return packageCategoryView(ZResourcePackage::ShapeStyleSlot, false);
}

QList<QObject *> ZResourcePackages::photoFrameCategorize() const
{
    return packageCategoryView(ZResourcePackage::PhotoFrameSlot, false);
}

QList<QObject *> ZResourcePackages::maskFrameCategorize() const
{
    return packageCategoryView(ZResourcePackage::MaskFrameSlot, false);
}

QList<QObject *> ZResourcePackages::brushStyleCategorize() const
{
    return packageCategoryView(ZResourcePackage::BrushStyleSlot, false);
}

QList<QObject *> ZResourcePackages::brushShapeCategorize() const
{
    return packageCategoryView(ZResourcePackage::BrushShapeSlot, false);
}

QList<QObject *> ZResourcePackages::mapChartCategorize() const
{
    return packageCategoryView(ZResourcePackage::MapChartSlot, false);
}

// Searches the sub-categories in order and stops at the first hit. sub may be null; it is written
// only on a hit, so a caller that reads it has to initialise it.
ZAbstractCategorizeItem *ZResourcePackages::findItemInCategorize(ZCategorize *category,
                                                                 const QString &guid,
                                                                 ZSubCategorize **sub)
{
    if (!category)
        return nullptr;
    for (ZSubCategorize *candidate : category->subCategorizeList()) {
        if (ZAbstractCategorizeItem *item = candidate->findItem(guid)) {
            if (sub)
                *sub = candidate;
            return item;
        }
    }
    return nullptr;
}

ZAbstractCategorizeItem *
ZResourcePackages::findItemInCategorizeList(const QList<QObject *> &categories, const QString &guid,
                                            ZCategorize **category, ZSubCategorize **sub)
{
    for (QObject *object : categories) {
        auto *candidate = qobject_cast<ZCategorize *>(object);
        // An object that is not a category casts to null, which findItemInCategorize answers with
        // null, so mixed lists need no separate test. As there, the output pointers stay untouched
        // when nothing is found.
        if (ZAbstractCategorizeItem *item = findItemInCategorize(candidate, guid, sub)) {
            if (category)
                *category = candidate;
            return item;
        }
    }
    return nullptr;
}

ZCategorize *ZResourcePackages::findCategorizeByName(const QList<ZCategorize *> &list,
                                                     const QString &name)
{
    // The list may hold null entries, which are skipped; of several categories with the name the
    // first is returned.
    for (ZCategorize *category : list) {
        if (category && category->name() == name)
            return category;
    }
    return nullptr;
}

ZCategorize *ZResourcePackages::findCategorizeByGuid(const QList<ZCategorize *> &list,
                                                     const QString &guid)
{
    for (ZCategorize *category : list) {
        if (category && category->guid() == guid)
            return category;
    }
    return nullptr;
}

// Reads pairs of GUID and availability in file order. A missing folder, an unreadable file or
// broken JSON gives an empty list, which loadCategorizeFolderList treats as no stored order. An
// entry counts only when "guid" is a string and "available" a boolean; others are dropped without
// a message.
QList<QPair<QString, bool>> ZResourcePackages::readCategorizeOrder(const QDir &folder)
{
    QList<QPair<QString, bool>> order;
    QFile file(folder.absoluteFilePath(ZLibraryPaths::IndexFile));
    if (!folder.exists() || !file.open(QIODevice::ReadOnly))
        return order;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    for (const QJsonValue &value : document.array()) {
        const QJsonObject entry = value.toObject();
        const QJsonValue guid = entry.value(QLatin1String("guid"));
        const QJsonValue available = entry.value(QLatin1String("available"));
        if (guid.isString() && available.isBool())
            order.append({ guid.toString(), available.toBool() });
    }
    return order;
}

void ZResourcePackages::loadCategorizeFolderList(const QDir &folder, QList<ZCategorize *> &list)
{
    if (!folder.exists())
        return;
    QMap<QString, ZCategorize *> loaded;
    // The root confines the files that may be read. Without a resource path the folder being
    // loaded is its own root.
    const QString root =
        m_context.resourcePath().isEmpty() ? folder.absolutePath() : m_context.resourcePath();
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        auto *category = new ZCategorize(nullptr, &m_owner);
        // The GUID is known only after the category has been read, so the duplicate test must come
        // second. Here the first folder with a GUID is kept and later ones are deleted, the
        // reverse of loadPackages.
        if (!initCategorizeByDir(QDir(folder.absoluteFilePath(entry)), *category,
                                 ZCategorize::CT_Symbol, root) ||
            loaded.contains(category->guid())) {
            // The category may have entered the modified set while it was being read, so it is
            // taken out before the delete; otherwise a later save would follow a dangling pointer.
            m_context.modifiedCategorizes().remove(category);
            delete category;
            continue;
        }
        loaded.insert(category->guid(), category);
    }
    list.clear();
    for (const auto &pair : readCategorizeOrder(folder)) {
        // Taking from the map leaves only unlisted categories for the end. With folders A, B and C
        // and an index of B available and A not, the list becomes B, A, C, with A marked
        // unavailable and C keeping the state it was loaded with.
        ZCategorize *category = loaded.take(pair.first);
        if (!category)
            continue;
        category->setAvailable(pair.second);
        list << category;
    }
    list << loaded.values();
}

QObject *ZResourcePackages::currentDocumentTemplateStageSubCategorize() const
{
    const ZDocumentTemplate *docTemplate = g_document ? g_document->documentTemplate() : nullptr;
    // A template that names no sub-category has no further stages; an empty name must not
    // pick the first sub-category of some package.
    if (!docTemplate || docTemplate->guidStageSubCategorize().isEmpty())
        return nullptr;
    // The search goes through stageCategorize(), so stages of hidden packages are not found. The
    // first category that knows the sub-category's GUID decides.
    for (QObject *object : stageCategorize()) {
        auto *category = qobject_cast<ZCategorize *>(object);
        if (!category)
            continue;
        if (ZSubCategorize *sub =
                category->querySubCategorize(docTemplate->guidStageSubCategorize()))
            return sub;
    }
    return nullptr;
}
// --- end of category views ---

// --- Item management ---

bool ZResourcePackages::modifyItemName(const QString &guid, const QString &name)
{
    // The search covers the category views, which list visible packages only, so an item in a
    // hidden package is not found and the call returns false. Should two items share a GUID, the
    // order of this sum decides which is renamed.
    const QList<QObject *> categories = documentTemplateCategorize() + stageCategorize() +
        backgroundCategorize() + symbolCategorizes() + effectCategorize() + photoFrameCategorize() +
        shapeStyleCategorize() + maskFrameCategorize() + mapChartCategorize() +
        brushStyleCategorize();
    ZCategorize *category = nullptr;
    ZAbstractCategorizeItem *item = findItemInCategorizeList(categories, guid, &category);
    if (!item)
        return false;
    item->setName(name);
    // A favourite keeps its name in its own folder, which the category index does not list.
    if (auto *favorite = qobject_cast<ZFavorite *>(item); favorite && !favorite->storeName())
        qWarning() << "the new name of the library item" << guid << "could not be written";
    // Marks the category that holds the item, so that the next save writes the new name into its
    // index.
    m_context.modifiedCategorizes().insert(category);
    emit resourceChanged();
    return true;
}

bool ZResourcePackages::moveCategorizeItemPos(QObject *subCate, const QVariantList &from, int to)
{
    auto *sub = qobject_cast<ZSubCategorize *>(subCate);
    if (!sub)
        return false;
    QList<int> indexes;
    for (const QVariant &value : from)
        indexes << value.toInt();
    sub->moveItems(indexes, to);
    // A sub-category that belongs to no category has nothing to be saved with, so only the order
    // in memory changes.
    if (sub->category())
        m_context.modifiedCategorizes().insert(sub->category());
    return true;
}

bool ZResourcePackages::removeCategorizeItem(QObject *cateObj, const QString &guid)
{
    auto *category = qobject_cast<ZCategorize *>(cateObj);
    if (!category)
        return false;
    ZSubCategorize *sub = nullptr;
    // The sub-category is needed as well as the item, because the removal is done by the list that
    // holds it.
    ZAbstractCategorizeItem *item = findItemInCategorize(category, guid, &sub);
    if (!item || !sub)
        return false;
    sub->removeItem(item);
    m_context.modifiedCategorizes().insert(category);
    emit resourceChanged();
    return true;
}
// --- end of item management ---

// --- Package management ---

QString ZResourcePackages::packagesFolder() const
{
    // Without this test an empty resource path would make QDir stand for the current working
    // directory, and packages would be made or removed there. Callers take the empty result to
    // mean that there is no library folder.
    if (m_context.resourcePath().isEmpty())
        return QString();
    return QDir(QDir(m_context.resourcePath()).absoluteFilePath(ZLibraryPaths::Packages))
        .absolutePath();
}

// Writes the order and visibility of the packages in the form loadPackages reads back: an array
// with one object of "guid" and "visible" for each package, in list order. The steps are chained,
// so commit() is reached only after the file was opened and written without error.
bool ZResourcePackages::writePackagesIndex(const QList<ZResourcePackage *> &packages,
                                           const QDir &folder)
{
    QJsonArray index;
    for (const ZResourcePackage *package : packages) {
        index.append(QJsonObject { { QStringLiteral("guid"), package->guid() },
                                   { QStringLiteral("visible"), package->visible() } });
    }
    ZSafeFile file(folder.absoluteFilePath(ZLibraryPaths::IndexFile));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(index).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        qWarning() << "the packages index could not be written into" << folder.absolutePath();
        return false;
    }
    return true;
}

QObject *ZResourcePackages::addNewPackage(int pt)
{
    const QString packages = packagesFolder();
    if (packages.isEmpty())
        return nullptr;
    const QString base = QStringLiteral("新建素材包");
    QString name = base;
    // Tries the plain name first and then counts up: when "新建素材包" and "新建素材包 1" are taken, the new
    // package is called "新建素材包 2". The loop ends because the list is finite.
    for (int counter = 1; findPackageByName(name); ++counter)
        name = QStringLiteral("%1 %2").arg(base).arg(counter);
    auto *package = new ZResourcePackage(&m_owner);
    package->setType(ZResource::PackageType(pt));
    package->setName(name);
    package->setGuid(createGuidString());
    // The package joins the list only once its folder exists, so a failure leaves the list
    // unchanged and sends no signal.
    if (!package->createNewInDir(QDir(packages))) {
        delete package;
        return nullptr;
    }
    m_packages.append(package);
    emit packagesChanged();
    return package;
}

// An empty name is refused: a package index is never written without one.
bool ZResourcePackages::modifyPackageName(QObject *pack, const QString &name)
{
    auto *package = qobject_cast<ZResourcePackage *>(pack);
    if (!package || name.isEmpty())
        return false;
    package->setName(name);
    package->updateIndexFile();
    emit packagesChanged();
    return true;
}

// The icon picture is stored by setIcon, which writes no index, so updateIndexFile has to follow
// it. A URL that setIcon refuses leaves the icon as it was.
bool ZResourcePackages::modifyPackageIcon(QObject *pack, const QUrl &url)
{
    auto *package = qobject_cast<ZResourcePackage *>(pack);
    if (!package)
        return false;
    package->setIcon(url, false);
    package->updateIndexFile();
    emit packagesChanged();
    return true;
}

bool ZResourcePackages::modifyPackageVisible(QObject *pack, bool v)
{
    auto *package = qobject_cast<ZResourcePackage *>(pack);
    if (!package)
        return false;
    package->setVisible(v);
    // Visibility is kept in the index of the packages folder, not in the package's own file, so
    // that is the file to rewrite.
    writePackagesIndex(m_packages, QDir(packagesFolder()));
    emit resourceChanged();
    return true;
}

bool ZResourcePackages::movePackagePos(int from, int to)
{
    const int count = m_packages.size();
    // Both positions must exist already; to is the index the package has afterwards. Moving 0 to 2
    // in A, B, C gives B, C, A.
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    m_packages.move(from, to);
    writePackagesIndex(m_packages, QDir(packagesFolder()));
    emit packagesChanged();
    return true;
}

bool ZResourcePackages::movePackagePos(QObject *from, QObject *to)
{
    auto *first = qobject_cast<ZResourcePackage *>(from);
    auto *second = qobject_cast<ZResourcePackage *>(to);
    if (!first || !second || first == second)
        return false;
    // indexOf gives -1 for a package that is not in the list, and the overload above refuses that
    // as out of range.
    return movePackagePos(m_packages.indexOf(first), m_packages.indexOf(second));
}

// Only a folder standing directly in the Packages folder is removed, whatever the package's
// URL says. The removal of a shipped package is remembered first, so that the package does not
// come back at the next start even when the removal is cut short.
bool ZResourcePackages::removePackageByGuid(const QString &pkGuid)
{
    ZResourcePackage *package = findPackageByGuid(pkGuid);
    if (!package || !package->resUrl().isLocalFile())
        return false;
    if (m_context.isShippedPackage(pkGuid) &&
        !ZUserLibrary::rememberRemovedPackage(packagesFolder(), pkGuid))
        qWarning() << "the removal of the shipped package" << pkGuid
                   << "could not be remembered; it comes back at the next start";
    // When the folder cannot be removed the package stays in the list, so the user still sees what
    // is still on disk.
    if (!ZResourcePackage::removePackageFolder(package->resUrl().toLocalFile(), packagesFolder()))
        return false;
    // Only the list entry goes. The object stays alive as a child of the owner, so views that
    // still point at it remain valid until the owner's packages are deleted.
    m_packages.removeAt(m_packages.indexOf(package));
    // A later save must not write the removed package's categories back into its folder.
    for (int slot = 0; slot < ZResourcePackage::SlotCount; ++slot)
        m_context.modifiedCategorizes().remove(
            package->heldCategory(ZResourcePackage::CategorySlot(slot)));
    writePackagesIndex(m_packages, QDir(packagesFolder()));
    emit resourceChanged();
    return true;
}
// --- end of package management ---

// --- Package files ---

bool ZResourcePackages::exportPackage(const QUrl &url, const QString &pkGuid)
{
    if (!url.isLocalFile())
        return false;
    ZResourcePackage *package = findPackageByGuid(pkGuid);
    if (!package || !package->resUrl().isLocalFile())
        return false;
    setProgressStatusText(QCoreApplication::translate("ZResource", "export"));
    QString reason;
    const bool packed = zss::packFolder(url.toLocalFile(), QDir(package->resUrl().toLocalFile()), 0,
                                        100, reportOpenProgress, &reason);
    // Called before the result is looked at, so that the progress display ends after a failure as
    // well.
    finishOpenProgress();
    if (!packed)
        qWarning().noquote() << "the package" << pkGuid << "could not be written to"
                             << url.toLocalFile() << ":" << reason;
    return packed;
}

QObject *ZResourcePackages::importPackage(const QUrl &url, const QUrl &previewUrl)
{
    const QString packages = packagesFolder();
    if (!url.isLocalFile() || packages.isEmpty())
        return nullptr;
    const QString tempBase =
        zekraValid() ? zekra().tempPath() : QDir::tempPath() + QLatin1Char('/');
    // Unpacking into a separate folder means that a broken package file never touches the library.
    // incoming is declared later than folder and is therefore destroyed first, while its files
    // still exist.
    ZTemporaryDir folder(tempBase + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return nullptr;

    setProgressStatusText(QCoreApplication::translate("ZResource", "import"));
    const bool unpacked =
        zss::unpackPackageFile(url.toLocalFile(), QDir(folder.path()), 0, 100, reportOpenProgress);
    finishOpenProgress();
    if (!unpacked) {
        qWarning() << "the package file" << url << "could not be unpacked";
        return nullptr;
    }

    // The unpacked package: its files are confined to the temporary folder.
    std::unique_ptr<ZResourcePackage> incoming(new ZResourcePackage);
    // The same temporary folder serves as package folder and as library root, so an index or item
    // path in the file that points outside it is not accepted.
    if (!incoming->initialize(QUrl::fromLocalFile(folder.path()), folder.path())) {
        qWarning() << "the package file" << url << "holds no usable package";
        return nullptr;
    }

    // When the GUID is known the import is a merge: the existing package keeps its name and place
    // in the list, and items it already holds are not replaced. Otherwise an empty package with
    // the incoming name, GUID and kinds is made first, so that both cases go through mergeWith.
    ZResourcePackage *package = findPackageByGuid(incoming->guid());
    if (!package) {
        package = new ZResourcePackage(&m_owner);
        package->setName(incoming->name());
        package->setGuid(incoming->guid());
        package->setType(incoming->type());
        if (!package->createNewInDir(QDir(packages))) {
            qWarning() << "the folder of the package" << incoming->guid() << "could not be made in"
                       << packages;
            delete package;
            return nullptr;
        }
        m_packages.append(package);
        writePackagesIndex(m_packages, QDir(packages));
    }
    package->mergeWith(incoming.get());
    package->setPreview(previewUrl);
    // mergeWith copies files but only marks the categories as modified. Without this save the new
    // items would be missing from the category indexes at the next start.
    saveModifiedCategorizes(m_context);
    emit resourceChanged();
    // The category properties of a package notify through dataChanged, so bindings to a package
    // that was already on show are read again.
    emit package->dataChanged();
    return package;
}

// --- end of package files ---
