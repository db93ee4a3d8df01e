#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QDir;
class ZCategorize;
class ZResource;

// One user package of the resource library: the folder <resource folder>/Packages/<guid>/
// holding "index.json" ({"name", "guid", "authorId", "icon", "type"}, "type" being the
// package's content kinds as the words of ZResource::PackageType joined by "|"), an optional
// "icon.png" and "preview.png", and one category folder per content kind (see CategorySlot).
// The package holds its categories (they have no QObject parent) and deletes them with
// itself.
//
// A package is data: nothing in it is ever run. Its icon is kept only as the folder's
// "icon.png", a "qrc:" URL or a local file inside the package folder, so no view is made to
// fetch or show a file from elsewhere.
class ZEKRACORE_EXPORT ZResourcePackage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString guid READ guid WRITE setGuid NOTIFY guidChanged)
    Q_PROPERTY(qlonglong authorId READ authorId WRITE setAuthorId NOTIFY authorIdChanged)
    Q_PROPERTY(QUrl icon READ icon WRITE setIconUrl NOTIFY iconChanged)
    Q_PROPERTY(QUrl preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(int type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QObject *documentTemplateCategorize READ documentTemplateCategorizeObject NOTIFY
                   dataChanged)
    Q_PROPERTY(QObject *stageCategorize READ stageCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *backgroundCategorize READ backgroundCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *shapeCategorize READ shapeCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *shapeStyleCategorize READ shapeStyleCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *symbolCategorize READ symbolCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *effectCategorize READ effectCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *maskFrameCategorize READ maskFrameCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *photoFrameCategorize READ photoFrameCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *brushStyleCategorize READ brushStyleCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *brushShapeCategorize READ brushShapeCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *mapChartCategorize READ mapChartCategorizeObject NOTIFY dataChanged)
    Q_PROPERTY(QObject *singleCategory READ singleCategory NOTIFY dataChanged)

public:
    // The twelve categories a package may hold, in the order packages are merged.
    enum CategorySlot {
        DocumentTemplateSlot, // "/Document/Template", PT_DocumentTemplate
        StageSlot, // "/Document/Stage", PT_DocumentTemplate
        BackgroundSlot, // "/Background", PT_Background
        ShapeSlot, // "/Shape", PT_ShapeFrame
        ShapeStyleSlot, // "/ShapeStyle", PT_ShapeStyle
        SymbolSlot, // "/Symbol", PT_Symbol
        EffectSlot, // "/EffectGroup", PT_Effect
        MaskFrameSlot, // "/MaskFrame", PT_MaskFrame
        PhotoFrameSlot, // "/PhotoFrame", PT_PhotoFrame
        BrushStyleSlot, // "/brushStyle", PT_BrushStyle
        BrushShapeSlot, // "/brushShape", PT_BrushShape
        MapChartSlot, // "/svgmap/custom", PT_MapChart
        SlotCount
    };
    // The folder (relative to the package folder, with its leading "/"), the kind flag and the
    // category kind of a slot.
    static QString slotFolder(CategorySlot slot);
    static int slotFlag(CategorySlot slot);
    static int slotCategoryType(CategorySlot slot);

    explicit ZResourcePackage(QObject *parent = nullptr);
    ~ZResourcePackage() override;

    // Loads the package from the local folder url: its index file, then the categories of
    // its content kinds. False, with the package unchanged, when url is not a local folder
    // holding an "index.json" that is a JSON object inside libraryRoot (symbolic links
    // resolved), or when the index names a GUID that could not name a folder. Category and
    // item files are confined to libraryRoot.
    bool initialize(const QUrl &url, const QString &libraryRoot);
    // Deletes the twelve categories (taking them out of the libraries' modified sets).
    void uninitialize();

    QString name() const { return m_name; }
    // Gives every category of the package the same name; emits nameChanged. No file is
    // written.
    void setName(const QString &name);
    QString guid() const { return m_guid; }
    // Stores the GUID, which is also the name of the package folder; emits guidChanged. No
    // file is written.
    void setGuid(const QString &guid);
    qint64 authorId() const { return m_authorId; }
    // On a change stores it and emits authorIdChanged; once the package is loaded the index
    // file is rewritten.
    void setAuthorId(qint64 authorId);
    bool visible() const { return m_visible; }
    // Emits visibleChanged, also when unchanged.
    void setVisible(bool visible);
    int type() const { return m_type; }
    // Stores other kinds and emits typeChanged; no category is made or removed.
    void setType(int type);
    // True when pt and the package's kinds share a flag.
    Q_INVOKABLE bool isType(int pt) const { return (m_type & pt) != 0; }
    // The category of the first kind of pt (PackageType flags, in the order of CategorySlot;
    // document templates, not stages, for PT_DocumentTemplate) that the package holds, made
    // when missing as category() does; null when the package holds none of them. The views of
    // one kind (a section of the resource manager) show this, while singleCategory names the
    // package's first kind.
    Q_INVOKABLE QObject *categoryOfType(int pt);
    QUrl resUrl() const { return m_resUrl; }

    // The icon: the stored URL when it is one the package keeps ("qrc:" or a file inside the
    // folder); otherwise "<folder>/icon" (without ".png", which the interface appends) when
    // the folder holds icon.png; else an empty URL.
    QUrl icon() const;
    // Nothing for an invalid URL or a package without a local folder. A local picture file
    // is saved as the folder's icon.png and becomes the icon. Any other URL is kept (as
    // given with keep, else without its extension) only when it is the text "icon", a "qrc:"
    // URL or a file inside the package folder; other URLs are refused. Emits iconChanged when
    // the icon was taken. No index file is written.
    void setIcon(const QUrl &url, bool keep);
    // The local URL of the folder's preview.png, or an empty URL.
    QUrl preview() const;
    // Copies the local file of url over the folder's preview.png (when it differs from the
    // current preview) and emits previewChanged. Nothing for other URLs.
    void setPreview(const QUrl &url);

    // Writes the package's "index.json" into its folder through a temporary file. False
    // without a name, a GUID or a local folder, or when the file cannot be written.
    bool updateIndexFile();
    // Makes the folder <parent>/<guid>, which must not exist yet, writes the index there and
    // loads the package from it (its categories are made empty). Name and GUID must be set
    // before. False, with the package folder not made, when any step fails.
    bool createNewInDir(const QDir &parent);

    // The category of a slot. Null unless the package holds that kind; a package of that kind
    // whose category is missing gets a new empty one here (not written until it is saved).
    ZCategorize *category(CategorySlot slot);
    // The category of a slot as held, without making one.
    ZCategorize *heldCategory(CategorySlot slot) const;
    ZCategorize *documentTemplateCategorize() { return category(DocumentTemplateSlot); }
    ZCategorize *stageCategorize() { return category(StageSlot); }
    ZCategorize *backgroundCategorize() { return category(BackgroundSlot); }
    ZCategorize *shapeCategorize() { return category(ShapeSlot); }
    ZCategorize *shapeStyleCategorize() { return category(ShapeStyleSlot); }
    ZCategorize *symbolCategorize() { return category(SymbolSlot); }
    ZCategorize *effectCategorize() { return category(EffectSlot); }
    ZCategorize *maskFrameCategorize() { return category(MaskFrameSlot); }
    ZCategorize *photoFrameCategorize() { return category(PhotoFrameSlot); }
    ZCategorize *brushStyleCategorize() { return category(BrushStyleSlot); }
    ZCategorize *brushShapeCategorize() { return category(BrushShapeSlot); }
    ZCategorize *mapChartCategorize() { return category(MapChartSlot); }
    // The held category of the first kind set, in the order document templates, backgrounds,
    // symbols, effect groups, shapes, photo frames, mask frames, shape styles, brush shapes,
    // brush styles, map charts; null when none. Makes no category.
    QObject *singleCategory() const;

    // Deletes the package folder with everything in it, when it is a folder (not a link)
    // standing directly in the library's Packages folder. The package object, its categories
    // and the package list stay.
    bool removeResource();

    // Moves the categories, sub-categories and items of other into this package, slot by
    // slot: other's files are copied in (existing files are kept), an item whose GUID the
    // same-named sub-category holds already stays behind, a missing sub-category moves over
    // whole, and a missing category is made in memory (the kinds stay as they are). Every
    // touched category is marked modified. False only for a null other.
    bool mergeWith(ZResourcePackage *other);
    // One new package per kind the package holds items of (backgrounds "_background",
    // effect groups "_effect", symbols "_symbol", shape styles "_shapeStyle", shapes
    // "_shapeFrame", mask frames "_maskFrame", photo frames "_photoFrame", brush styles
    // "_brushStyle", brush shapes "_brushShape", map charts "_mapChart"), each in a new folder
    // beside this one; the kind's folder leaves this package. This package's folder is then
    // removed, unless it holds document templates (it keeps only that kind). The new packages
    // belong to the library but are not listed by it.
    QList<ZResourcePackage *> splitPackage();

    // Copies the tree under source into target (made with its parents when missing): folders
    // by the same rule, files only where the target has no entry of that name. Symbolic links
    // are neither copied nor followed, and a link in the target is never written through.
    // False when the target cannot be made or a copy failed.
    static bool copyFolderTree(const QString &source, const QString &target);
    // Deletes folder with everything in it when it is a folder (not a link) whose parent is
    // packagesFolder and whose name is a plain folder name; links inside are removed, never
    // followed. False otherwise, or when something could not be deleted.
    static bool removePackageFolder(const QString &folder, const QString &packagesFolder);

signals:
    void nameChanged();
    void guidChanged();
    void visibleChanged();
    void dataChanged();
    void iconChanged();
    void authorIdChanged();
    void previewChanged();
    void typeChanged();

private:
    QObject *documentTemplateCategorizeObject();
    QObject *stageCategorizeObject();
    QObject *backgroundCategorizeObject();
    QObject *shapeCategorizeObject();
    QObject *shapeStyleCategorizeObject();
    QObject *symbolCategorizeObject();
    QObject *effectCategorizeObject();
    QObject *maskFrameCategorizeObject();
    QObject *photoFrameCategorizeObject();
    QObject *brushStyleCategorizeObject();
    QObject *brushShapeCategorizeObject();
    QObject *mapChartCategorizeObject();
    void setIconUrl(const QUrl &url) { setIcon(url, false); }
    // A new empty category of the package for the category folder subFolder (relative to the
    // package folder, with its leading "/"): the package's name, a new GUID, no kind yet.
    ZCategorize *createCompatibleCategory(const QString &subFolder);
    // The package folder's absolute path, or an empty text without a local folder.
    QString folderPath() const;
    // The Packages folder of the library that owns the package (else of the process's
    // library); empty when there is none.
    QString packagesFolder() const;
    // Whether url may stand as the icon: "icon", "qrc:", or a file inside the folder.
    bool isKeptIconUrl(const QUrl &url) const;
    // Marks category for the next save of the owning library.
    void markModified(ZCategorize *category) const;

    QString m_name;
    QString m_guid;
    qint64 m_authorId = -1;
    QUrl m_resUrl;
    QUrl m_iconUrl;
    bool m_visible = true;
    bool m_loaded = false;
    int m_type = 8191;
    ZCategorize *m_categories[SlotCount] = {};
};
