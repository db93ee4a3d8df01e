#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantList>

class QDir;
class ZAbstractCategorizeItem;
class ZCategorize;
class ZLibraryContext;
class ZResourcePackage;
class ZSubCategorize;

// The user packages of the resource library: the package list in display order (from
// "Packages/index.json", an array of {"guid", "visible"}; packages it does not list follow in
// GUID order), the per-kind views over the categories of the visible packages, the management
// of packages and of their items, and package import and export.
//
// The packages are QObject children of the library object handed at construction (owner);
// they reach the library through their parent. A package folder, category folder or item
// folder that leaves the resource root is not read.
class ZEKRACORE_EXPORT ZResourcePackages : public QObject
{
    Q_OBJECT

public:
    ZResourcePackages(QObject &owner, ZLibraryContext &context);
    // Deletes every package made as a child of owner, listed or not.
    ~ZResourcePackages() override;

    // --- Start-up ---
    // Reads the packages of "Packages" afresh, in the order and with the visibility of its
    // index; the marks of the old packages' categories go.
    void loadPackages();
    // Makes the package guid of kind type in a folder of its own when there is none; a
    // package that cannot be made on disk is not kept (the next start tries again).
    void ensureFavoritePackage(const QString &guid, int type);

    // --- The package list ---
    // The packages in display order, hidden ones included.
    QList<ZResourcePackage *> packageList() const { return m_packages; }
    QList<QObject *> packages() const;
    // The first package, in list order, with exactly that GUID (name); null when none.
    ZResourcePackage *findPackageByGuid(const QString &guid) const;
    ZResourcePackage *findPackageByName(const QString &name) const;
    // The packages (visible ones) holding any kind of the PackageType flags pt.
    QList<QObject *> packagesList(int pt) const;
    QList<QObject *> visiblePackagesList(int pt) const;
    // The visible symbol packages.
    QList<QObject *> symbolsPackages() const;
    // The favourite items of the first sub-category of the favourite-symbols package and of
    // the visible symbol packages that are pictures, texts or shapes, each visited once.
    QList<QObject *> imagePackages() const;
    QList<QObject *> textPackages() const;
    QList<QObject *> shapePackages() const;
    // The items of the first sub-category of the brush-style category of every visible
    // brush-style package.
    QList<QObject *> canvasPenPackages() const;
    // The mobile program's two favourite packages, by their fixed GUIDs.
    static QString favorityDocumentPackageGuid();
    static QString favoritySymbolPackageGuid();
    QObject *favorityDocumentPackage() const;
    QObject *favoritySymbolPackage() const;

    // Writes "index.json" into folder (the Packages folder) through a temporary file: a JSON
    // array with one {"guid", "visible"} per package, in list order, hidden ones included.
    // False when it could not be written.
    static bool writePackagesIndex(const QList<ZResourcePackage *> &packages, const QDir &folder);
    // The absolute path of the Packages folder under the resource root; empty before the
    // roots are set.
    QString packagesFolder() const;

    // --- Categories ---
    // The first category of list whose name (GUID) is exactly text; null when none.
    static ZCategorize *findCategorizeByName(const QList<ZCategorize *> &list, const QString &name);
    static ZCategorize *findCategorizeByGuid(const QList<ZCategorize *> &list, const QString &guid);
    // The (GUID, available) pairs of the "index.json" array in folder, in order; elements
    // that are no object with a string "guid" and a boolean "available" are skipped. Empty
    // when the file is missing or unreadable.
    static QList<QPair<QString, bool>> readCategorizeOrder(const QDir &folder);
    // Loads every sub-folder of folder as a symbol category (a child of owner) and puts them
    // into list: first those readCategorizeOrder names, in that order and with that
    // availability, then the others in GUID order. Categories that fail to load are deleted.
    void loadCategorizeFolderList(const QDir &folder, QList<ZCategorize *> &list);
    // The first item with that GUID (compared exactly) in the sub-categories of category, in
    // order; its sub-category goes to sub when given. Null when there is none.
    static ZAbstractCategorizeItem *findItemInCategorize(ZCategorize *category, const QString &guid,
                                                         ZSubCategorize **sub = nullptr);
    // The same over a list of categories, in list order; objects that are not categories are
    // skipped.
    static ZAbstractCategorizeItem *findItemInCategorizeList(const QList<QObject *> &categories,
                                                             const QString &guid,
                                                             ZCategorize **category = nullptr,
                                                             ZSubCategorize **sub = nullptr);

    // --- Views over the categories of the visible packages, in package order ---
    QList<QObject *> stageCategorize() const;
    // Only those whose first sub-category holds an item; the second leaves out the
    // favourite-documents package, the third lists the packages themselves.
    QList<QObject *> documentTemplateCategorize() const;
    QList<QObject *> documentTemplateCategorizeWithoutFavority() const;
    QList<QObject *> documentTemplatePackageWithoutFavority() const;
    // A package of that kind whose category is missing gets an empty one.
    QList<QObject *> backgroundCategorize() const;
    QList<QObject *> effectCategorize() const;
    QList<QObject *> shapeCategorize() const;
    QList<QObject *> shapeStyleCategorize() const;
    // Only those whose first sub-category holds an item; the second leaves out the
    // favourite-symbols package.
    QList<QObject *> symbolCategorizes() const;
    QList<QObject *> symbolCategorizesWidthoutFavority() const;
    QList<QObject *> maskFrameCategorize() const;
    QList<QObject *> photoFrameCategorize() const;
    QList<QObject *> mapChartCategorize() const;
    QList<QObject *> brushStyleCategorize() const;
    QList<QObject *> brushShapeCategorize() const;
    // The stage sub-category named by the current document's template (the first of that
    // name among stageCategorize()), or null when the document has no template, the template
    // names none, or no sub-category matches.
    QObject *currentDocumentTemplateStageSubCategorize() const;

    // --- Items ---
    // Renames the first collected item with that GUID among the document-template, stage,
    // background, symbol, effect-group, photo-frame, shape-style, mask-frame, map-chart and
    // brush-style views (a favourite's name is written into its own folder at once); marks its
    // category and emits resourceChanged. False when none has it.
    bool modifyItemName(const QString &guid, const QString &name);
    bool moveCategorizeItemPos(QObject *subCate, const QVariantList &from, int to);
    // Removes the item with that GUID, with its files, from the category cateObj; marks the
    // category and emits resourceChanged. False when cateObj is no category or holds no such
    // item.
    bool removeCategorizeItem(QObject *cateObj, const QString &guid);

    // --- Packages ---
    // The package operations answer false for an object that is no package. A name change
    // (refused when empty) and an icon change rewrite the package's index; visibility and
    // order rewrite "Packages/index.json".
    bool modifyPackageName(QObject *pack, const QString &name);
    bool modifyPackageIcon(QObject *pack, const QUrl &url);
    bool modifyPackageVisible(QObject *pack, bool v);
    bool movePackagePos(int from, int to);
    bool movePackagePos(QObject *from, QObject *to);
    // A new empty package of kinds pt named "new package" (then "new package 1", ...) in a
    // folder of its own, appended to the list; null when its folder cannot be made. The
    // packages index is not rewritten.
    QObject *addNewPackage(int pt);
    // Deletes the package's folder (only a folder standing directly in the Packages folder)
    // and takes the package out of the list (the object stays a child of owner). A shipped
    // package's GUID is remembered as removed (ZUserLibrary).
    bool removePackageByGuid(const QString &pkGuid);
    // Unpacks the package file into a temporary folder (always removed), loads it as a
    // package and merges it into the installed package with its GUID, or into a new package
    // appended to the list. The package, or null, with the library unchanged, when the file
    // is no local package file holding a package with a usable GUID or when the new
    // package's folder cannot be made.
    QObject *importPackage(const QUrl &url, const QUrl &previewUrl);
    // Packs the package's folder into the local file of url (an old file is replaced only by
    // a complete new one). False when there is no such package or the file was not written.
    bool exportPackage(const QUrl &url, const QString &pkGuid);

signals:
    // The library's content changed.
    void resourceChanged();
    // The package list or a package changed.
    void packagesChanged();

private:
    // The categories of one package slot (ZResourcePackage::CategorySlot) of the visible
    // packages, in package order, made where a package has the kind; with notEmpty only
    // those whose first sub-category holds an item; the package skipGuid is left out.
    QList<QObject *> packageCategoryView(int slot, bool notEmpty,
                                         const QString &skipGuid = QString()) const;
    // imagePackages, shapePackages and textPackages: the favourite items of the first
    // sub-category of the favourite-symbols package and of the visible symbol packages that
    // the kind test accepts, each visited once.
    QList<QObject *> favoriteSymbolItems(bool (*accept)(const QObject *item)) const;

    QObject &m_owner;
    ZLibraryContext &m_context;
    QList<ZResourcePackage *> m_packages;
};
