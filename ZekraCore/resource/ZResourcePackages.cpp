// The user packages of the resource library: lookups and lists, the per-kind category views,
// item management, package management, and package import and export.
#include "resource/ZResource.h"

#include "document/storage/ZContainer.h"
#include "resource/Categorize/ZAbstractCategorizeItem.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>

#include <memory>

// --- Lookups and lists of packages ---

QList<QObject *> ZResource::packages() const
{
    QList<QObject *> list;
    for (ZResourcePackage *package : m_packages)
        list << package;
    return list;
}

ZResourcePackage *ZResource::findPackageByGuid(const QString &guid) const
{
    for (ZResourcePackage *package : m_packages) {
        if (package->guid() == guid)
            return package;
    }
    return nullptr;
}

ZResourcePackage *ZResource::findPackageByName(const QString &name) const
{
    for (ZResourcePackage *package : m_packages) {
        if (package->name() == name)
            return package;
    }
    return nullptr;
}

QList<QObject *> ZResource::packagesList(int pt) const
{
    QList<QObject *> list;
    for (ZResourcePackage *package : m_packages) {
        if (package->isType(pt))
            list << package;
    }
    return list;
}

QList<QObject *> ZResource::visiblePackagesList(int pt) const
{
    QList<QObject *> list;
    for (ZResourcePackage *package : m_packages) {
        if (package->visible() && package->isType(pt))
            list << package;
    }
    return list;
}

QList<QObject *> ZResource::symbolsPackages() const
{
    return visiblePackagesList(PT_Symbol);
}

QObject *ZResource::getPackageByGuid(const QString &pkGuid) const
{
    return findPackageByGuid(pkGuid);
}

QObject *ZResource::getPackageByName(const QString &pkName) const
{
    return findPackageByName(pkName);
}

QObject *ZResource::findPackageByLocalGuid(const QString &pkGuid) const
{
    return findPackageByGuid(pkGuid);
}

QString ZResource::favorityDocumentPackageGuid() const
{
    return QStringLiteral("3D011922-44E2-4459-B13F-80FF529CED11");
}

QString ZResource::favoritySymbolPackageGuid() const
{
    return QStringLiteral("6FA733D5-56AC-4B1A-A8D9-6B8A5ABCC8EF");
}

QObject *ZResource::favorityDocumentPackage() const
{
    return findPackageByGuid(favorityDocumentPackageGuid());
}

QObject *ZResource::favoritySymbolPackage() const
{
    return findPackageByGuid(favoritySymbolPackageGuid());
}

// The favourite-symbols package comes first (shown or not), then the visible symbol packages;
// a visible favourite-symbols package is not visited a second time, so no item is listed
// twice.
QList<QObject *> ZResource::favoriteSymbolItems(bool (*accept)(const QObject *item)) const
{
    QList<ZResourcePackage *> sequence;
    ZResourcePackage *favorites = findPackageByGuid(favoritySymbolPackageGuid());
    if (favorites)
        sequence << favorites;
    for (ZResourcePackage *package : m_packages) {
        if (package != favorites && package->visible() && package->isType(PT_Symbol))
            sequence << package;
    }
    QList<QObject *> items;
    for (ZResourcePackage *package : qAsConst(sequence)) {
        ZCategorize *category = package->symbolCategorize();
        if (!category || category->count() == 0)
            continue;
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

QList<QObject *> ZResource::imagePackages() const
{
    return favoriteSymbolItems([](const QObject *item) {
        const auto *favorite = qobject_cast<const ZFavorite *>(item);
        return favorite && favorite->isImage();
    });
}

QList<QObject *> ZResource::textPackages() const
{
    return favoriteSymbolItems([](const QObject *item) {
        const auto *favorite = qobject_cast<const ZFavorite *>(item);
        return favorite && favorite->isText();
    });
}

QList<QObject *> ZResource::shapePackages() const
{
    return favoriteSymbolItems([](const QObject *item) {
        const auto *favorite = qobject_cast<const ZFavorite *>(item);
        return favorite && favorite->isShape();
    });
}

QList<QObject *> ZResource::canvasPenPackages() const
{
    QList<QObject *> items;
    for (ZResourcePackage *package : m_packages) {
        if (!package->visible() || !package->isType(PT_BrushStyle))
            continue;
        ZCategorize *category = package->brushStyleCategorize();
        if (!category || category->count() == 0)
            continue;
        for (ZAbstractCategorizeItem *item : category->subCategorizeList().first()->itemList()) {
            item->setPackage(category);
            items << item;
        }
    }
    return items;
}
// --- end of lookups and lists of packages ---

// --- Category views ---

QList<QObject *> ZResource::packageCategoryView(int slot, bool notEmpty,
                                                const QString &skipGuid) const
{
    QList<QObject *> categories;
    for (ZResourcePackage *package : m_packages) {
        if (!package->visible() || (!skipGuid.isEmpty() && package->guid() == skipGuid))
            continue;
        ZCategorize *category = package->category(ZResourcePackage::CategorySlot(slot));
        if (category && (!notEmpty || !category->isEmpty()))
            categories << category;
    }
    return categories;
}

QList<QObject *> ZResource::stageCategorize() const
{
    return packageCategoryView(ZResourcePackage::StageSlot, false);
}

QList<QObject *> ZResource::documentTemplateCategorize() const
{
    return packageCategoryView(ZResourcePackage::DocumentTemplateSlot, true);
}

QList<QObject *> ZResource::documentTemplateCategorizeWithoutFavority() const
{
    return packageCategoryView(ZResourcePackage::DocumentTemplateSlot, true,
                               favorityDocumentPackageGuid());
}

QList<QObject *> ZResource::documentTemplatePackageWithoutFavority() const
{
    QList<QObject *> packages;
    for (ZResourcePackage *package : m_packages) {
        if (package->visible() && package->guid() != favorityDocumentPackageGuid() &&
            package->documentTemplateCategorize())
            packages << package;
    }
    return packages;
}

QList<QObject *> ZResource::backgroundCategorize() const
{
    return packageCategoryView(ZResourcePackage::BackgroundSlot, false);
}

QList<QObject *> ZResource::symbolCategorizes() const
{
    return packageCategoryView(ZResourcePackage::SymbolSlot, true);
}

QList<QObject *> ZResource::symbolCategorizesWidthoutFavority() const
{
    return packageCategoryView(ZResourcePackage::SymbolSlot, true, favoritySymbolPackageGuid());
}

QList<QObject *> ZResource::effectCategorize() const
{
    return packageCategoryView(ZResourcePackage::EffectSlot, false);
}

QList<QObject *> ZResource::shapeCategorize() const
{
    return packageCategoryView(ZResourcePackage::ShapeSlot, false);
}

QList<QObject *> ZResource::shapeStyleCategorize() const
{
    return packageCategoryView(ZResourcePackage::ShapeStyleSlot, false);
}

QList<QObject *> ZResource::photoFrameCategorize() const
{
    return packageCategoryView(ZResourcePackage::PhotoFrameSlot, false);
}

QList<QObject *> ZResource::maskFrameCategorize() const
{
    return packageCategoryView(ZResourcePackage::MaskFrameSlot, false);
}

QList<QObject *> ZResource::brushStyleCategorize() const
{
    return packageCategoryView(ZResourcePackage::BrushStyleSlot, false);
}

QList<QObject *> ZResource::brushShapeCategorize() const
{
    return packageCategoryView(ZResourcePackage::BrushShapeSlot, false);
}

QList<QObject *> ZResource::mapChartCategorize() const
{
    return packageCategoryView(ZResourcePackage::MapChartSlot, false);
}

// The aggregate only lists the sub-categories (insertSubCategorize): they stay owned by their
// own category, and the aggregate drops one as soon as it is deleted, so no read ever meets a
// deleted sub-category.
QObject *ZResource::backgroundAll() const
{
    if (!m_backgroundAll || !m_backgroundTemplates)
        return m_backgroundAll;
    const QList<QObject *> packageCategories = backgroundCategorize();
    if (packageCategories.isEmpty())
        return m_backgroundAll;
    const auto add = [this](const ZCategorize *category) {
        for (ZSubCategorize *sub : category->subCategorizeList()) {
            if (!m_backgroundAll->subCategorizeList().contains(sub))
                m_backgroundAll->insertSubCategorize(m_backgroundAll->count(), sub);
        }
    };
    add(m_backgroundTemplates);
    for (QObject *object : packageCategories)
        add(static_cast<ZCategorize *>(object));
    return m_backgroundAll;
}

ZAbstractCategorizeItem *ZResource::findItemInCategorize(ZCategorize *category, const QString &guid,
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

ZAbstractCategorizeItem *ZResource::findItemInCategorizeList(const QList<QObject *> &categories,
                                                             const QString &guid,
                                                             ZCategorize **category,
                                                             ZSubCategorize **sub)
{
    for (QObject *object : categories) {
        auto *candidate = qobject_cast<ZCategorize *>(object);
        if (ZAbstractCategorizeItem *item = findItemInCategorize(candidate, guid, sub)) {
            if (category)
                *category = candidate;
            return item;
        }
    }
    return nullptr;
}

QObject *ZResource::queryCategoryItemByGuid(QObject *category, const QString &guid) const
{
    return findItemInCategorize(qobject_cast<ZCategorize *>(category), guid);
}

QObject *ZResource::queryCategoryItemByGuid(const QList<QObject *> &categories,
                                            const QString &guid) const
{
    return findItemInCategorizeList(categories, guid);
}

ZCategorize *ZResource::findCategorizeByName(const QList<ZCategorize *> &list, const QString &name)
{
    for (ZCategorize *category : list) {
        if (category && category->name() == name)
            return category;
    }
    return nullptr;
}

ZCategorize *ZResource::findCategorizeByGuid(const QList<ZCategorize *> &list, const QString &guid)
{
    for (ZCategorize *category : list) {
        if (category && category->guid() == guid)
            return category;
    }
    return nullptr;
}

QList<QPair<QString, bool>> ZResource::readCategorizeOrder(const QDir &folder)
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

void ZResource::loadCategorizeFolderList(const QDir &folder, QList<ZCategorize *> &list)
{
    if (!folder.exists())
        return;
    QMap<QString, ZCategorize *> loaded;
    const QString root = m_resourcePath.isEmpty() ? folder.absolutePath() : m_resourcePath;
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        auto *category = new ZCategorize(nullptr, this);
        if (!initCategorizeByDir(QDir(folder.absoluteFilePath(entry)), *category,
                                 ZCategorize::CT_Symbol, root) ||
            loaded.contains(category->guid())) {
            m_modifiedCategorizes.remove(category);
            delete category;
            continue;
        }
        loaded.insert(category->guid(), category);
    }
    list.clear();
    for (const auto &pair : readCategorizeOrder(folder)) {
        ZCategorize *category = loaded.take(pair.first);
        if (!category)
            continue;
        category->setAvailable(pair.second);
        list << category;
    }
    list << loaded.values();
}
// --- end of category views ---

// --- Item management ---

bool ZResource::modifyItemName(const QString &guid, const QString &name)
{
    const QList<QObject *> categories = documentTemplateCategorize() + stageCategorize() +
        backgroundCategorize() + symbolCategorizes() + effectCategorize() + photoFrameCategorize() +
        shapeStyleCategorize() + maskFrameCategorize() + mapChartCategorize() +
        brushStyleCategorize();
    ZCategorize *category = nullptr;
    ZAbstractCategorizeItem *item = findItemInCategorizeList(categories, guid, &category);
    if (!item)
        return false;
    item->setName(name);
    m_modifiedCategorizes.insert(category);
    emit resourceChanged();
    return true;
}

bool ZResource::moveCategorizeItemPos(QObject *subCate, const QVariantList &from, int to)
{
    auto *sub = qobject_cast<ZSubCategorize *>(subCate);
    if (!sub)
        return false;
    QList<int> indexes;
    for (const QVariant &value : from)
        indexes << value.toInt();
    sub->moveItems(indexes, to);
    if (sub->category())
        m_modifiedCategorizes.insert(sub->category());
    return true;
}

bool ZResource::removeCategorizeItem(QObject *cateObj, const QString &guid)
{
    auto *category = qobject_cast<ZCategorize *>(cateObj);
    if (!category)
        return false;
    ZSubCategorize *sub = nullptr;
    ZAbstractCategorizeItem *item = findItemInCategorize(category, guid, &sub);
    if (!item || !sub)
        return false;
    sub->removeItem(item);
    m_modifiedCategorizes.insert(category);
    emit resourceChanged();
    return true;
}
// --- end of item management ---

// --- Package management ---

QString ZResource::packagesFolder() const
{
    if (m_resourcePath.isEmpty())
        return QString();
    return QDir(QDir(m_resourcePath).absoluteFilePath(ZLibraryPaths::Packages)).absolutePath();
}

bool ZResource::writePackagesIndex(const QList<ZResourcePackage *> &packages, const QDir &folder)
{
    QJsonArray index;
    for (const ZResourcePackage *package : packages) {
        index.append(QJsonObject { { QStringLiteral("guid"), package->guid() },
                                   { QStringLiteral("visible"), package->visible() } });
    }
    QSaveFile file(folder.absoluteFilePath(ZLibraryPaths::IndexFile));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QJsonDocument(index).toJson(QJsonDocument::Indented)) < 0 || !file.commit()) {
        qWarning() << "the packages index could not be written into" << folder.absolutePath();
        return false;
    }
    return true;
}

QObject *ZResource::addNewPackage(ZResource::PackageType pt)
{
    const QString packages = packagesFolder();
    if (packages.isEmpty())
        return nullptr;
    const QString base = QStringLiteral("new package");
    QString name = base;
    for (int counter = 1; findPackageByName(name); ++counter)
        name = QStringLiteral("%1 %2").arg(base).arg(counter);
    auto *package = new ZResourcePackage(this);
    package->setType(pt);
    package->setName(name);
    package->setGuid(createGuidString());
    if (!package->createNewInDir(QDir(packages))) {
        delete package;
        return nullptr;
    }
    m_packages.append(package);
    emit packagesChanged();
    return package;
}

// An empty name is refused: a package index is never written without one.
bool ZResource::modifyPackageName(QObject *pack, const QString &name)
{
    auto *package = qobject_cast<ZResourcePackage *>(pack);
    if (!package || name.isEmpty())
        return false;
    package->setName(name);
    package->updateIndexFile();
    emit packagesChanged();
    return true;
}

bool ZResource::modifyPackageIcon(QObject *pack, const QUrl &url)
{
    auto *package = qobject_cast<ZResourcePackage *>(pack);
    if (!package)
        return false;
    package->setIcon(url, false);
    package->updateIndexFile();
    emit packagesChanged();
    return true;
}

bool ZResource::modifyPackageVisible(QObject *pack, bool v)
{
    auto *package = qobject_cast<ZResourcePackage *>(pack);
    if (!package)
        return false;
    package->setVisible(v);
    writePackagesIndex(m_packages, QDir(packagesFolder()));
    emit resourceChanged();
    return true;
}

bool ZResource::movePackagePos(int from, int to)
{
    const int count = m_packages.size();
    if (from < 0 || from >= count || to < 0 || to >= count)
        return false;
    m_packages.move(from, to);
    writePackagesIndex(m_packages, QDir(packagesFolder()));
    emit packagesChanged();
    return true;
}

bool ZResource::movePackagePos(QObject *from, QObject *to)
{
    auto *first = qobject_cast<ZResourcePackage *>(from);
    auto *second = qobject_cast<ZResourcePackage *>(to);
    if (!first || !second || first == second)
        return false;
    return movePackagePos(m_packages.indexOf(first), m_packages.indexOf(second));
}

// Only a folder standing directly in the Packages folder is removed, whatever the package's
// URL says.
bool ZResource::removePackageByGuid(const QString &pkGuid)
{
    ZResourcePackage *package = findPackageByGuid(pkGuid);
    if (!package || !package->resUrl().isLocalFile())
        return false;
    if (!ZResourcePackage::removePackageFolder(package->resUrl().toLocalFile(), packagesFolder()))
        return false;
    m_packages.removeAt(m_packages.indexOf(package));
    // A later save must not write the removed package's categories back into its folder.
    for (int slot = 0; slot < ZResourcePackage::SlotCount; ++slot)
        m_modifiedCategorizes.remove(package->heldCategory(ZResourcePackage::CategorySlot(slot)));
    writePackagesIndex(m_packages, QDir(packagesFolder()));
    emit resourceChanged();
    return true;
}
// --- end of package management ---

// --- Package files ---

bool ZResource::exportPackage(const QUrl &url, const QString &pkGuid)
{
    if (!url.isLocalFile())
        return false;
    ZResourcePackage *package = findPackageByGuid(pkGuid);
    if (!package || !package->resUrl().isLocalFile())
        return false;
    setProgressStatusText(tr("export"));
    const bool packed = zss::packFolder(url.toLocalFile(), QDir(package->resUrl().toLocalFile()), 0,
                                        100, reportOpenProgress);
    finishOpenProgress();
    if (!packed)
        qWarning() << "the package" << pkGuid << "could not be written to" << url;
    return packed;
}

QObject *ZResource::importPackage(const QUrl &url, const QUrl &previewUrl)
{
    const QString packages = packagesFolder();
    if (!url.isLocalFile() || packages.isEmpty())
        return nullptr;
    const QString tempBase =
        zekraValid() ? zekra().tempPath() : QDir::tempPath() + QLatin1Char('/');
    ZTemporaryDir folder(tempBase + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return nullptr;

    setProgressStatusText(tr("import"));
    const bool unpacked =
        zss::unpackPackageFile(url.toLocalFile(), QDir(folder.path()), 0, 100, reportOpenProgress);
    finishOpenProgress();
    if (!unpacked) {
        qWarning() << "the package file" << url << "could not be unpacked";
        return nullptr;
    }

    // The unpacked package: its files are confined to the temporary folder.
    std::unique_ptr<ZResourcePackage> incoming(new ZResourcePackage);
    if (!incoming->initialize(QUrl::fromLocalFile(folder.path()), folder.path())) {
        qWarning() << "the package file" << url << "holds no usable package";
        return nullptr;
    }

    ZResourcePackage *package = findPackageByGuid(incoming->guid());
    if (!package) {
        package = new ZResourcePackage(this);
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
    save();
    emit resourceChanged();
    emit package->dataChanged();
    return package;
}

QObject *ZResource::importPackage(const QUrl &url)
{
    return importPackage(url, QUrl());
}
// --- end of package files ---
