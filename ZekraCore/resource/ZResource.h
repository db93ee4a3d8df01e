#pragma once

#include "document/ZBackground.h"
#include "resource/Template/ZTemplate.h"
#include "runtime/ZekraCoreExport.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QRectF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <functional>

class ZAbstractCategorizeItem;
class ZAttributeEditor;
class ZBlender;
class ZCategorize;
class ZCategorizeItem;
class ZCreator;
class ZCreatorOption;
class ZDocumentTemplate;
class ZEditable;
class ZEditor;
class ZFavorite;
class ZGrabObject;
class ZResourcePackage;
class ZShapeStyleTemplate;
class ZStage;
class ZStyleShape;
class ZSubCategorize;
class ZSwitcherTemplate;
class ZSymbol;
class ZSymbolEffectGroup;
class ZSymbolVisual;
class ZTemplate;
class ZTool;

// The resource library: system templates and user packages on disk. QML singleton "Resource".
//
// Two independent roots hold the library (the folder names are in ZLibraryPaths.h): the
// template root with the read-only system templates ("systemLibrary/Template/<Kind>") and the
// library's shared editors and fonts ("systemLibrary/common"), and the resource root with the
// user packages ("Packages", one folder per package GUID, ordered by "Packages/index.json")
// and the map, brush, picture and page-size files.
//
// The system templates are read at initialize() from the category folders "Visual",
// "Background", "Effect", "Frame" and "Blender": each holds an "index.json" that lists the
// templates by GUID in its sub-categories, and one folder per template. A template folder or
// QML file that leaves the template root is not used.
//
// The user packages are read at initialize() from "Packages": one folder per package
// (ZResourcePackage), listed in the order and with the visibility that "Packages/index.json"
// gives (an array of {"guid", "visible"}); packages it does not list follow in GUID order. A
// package folder, category folder or item folder that leaves the resource root is not read.
//
// The library and every object it hands to QML are owned by C++; the categories have no
// QObject parent and belong to the library or to their package.
class ZEKRACORE_EXPORT ZResource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *visualTemplates READ visualTemplatesObject NOTIFY resourceChanged)
    Q_PROPERTY(QObject *backgroundTemplates READ backgroundTemplatesObject NOTIFY resourceChanged)
    Q_PROPERTY(QObject *effectTemplates READ effectTemplatesObject NOTIFY resourceChanged)
    Q_PROPERTY(QObject *frameTemplates READ frameTemplatesObject NOTIFY resourceChanged)
    Q_PROPERTY(QObject *switcherTemplates READ switcherTemplatesObject NOTIFY resourceChanged)
    Q_PROPERTY(QObject *blenderTemplates READ blenderTemplatesObject NOTIFY resourceChanged)
    Q_PROPERTY(QObject *backgroundAll READ backgroundAll NOTIFY resourceChanged)
    Q_PROPERTY(QObject *currentDocumentTemplateStageSubCategorize READ
                   currentDocumentTemplateStageSubCategorize NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> documentTemplateCategorize READ documentTemplateCategorize NOTIFY
                   resourceChanged)
    Q_PROPERTY(QList<QObject *> documentTemplateCategorizeWithoutFavority READ
                   documentTemplateCategorizeWithoutFavority NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> documentTemplatePackageWithoutFavority READ
                   documentTemplatePackageWithoutFavority NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> stageCategorize READ stageCategorize NOTIFY resourceChanged)
    Q_PROPERTY(
        QList<QObject *> backgroundCategorize READ backgroundCategorize NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> effectCategorize READ effectCategorize NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> shapeCategorize READ shapeCategorize NOTIFY resourceChanged)
    Q_PROPERTY(
        QList<QObject *> shapeStyleCategorize READ shapeStyleCategorize NOTIFY resourceChanged)
    Q_PROPERTY(QObject *usedShapeStyleCategorize READ usedShapeStyleCategorizeObject NOTIFY
                   resourceChanged)
    Q_PROPERTY(QList<QObject *> symbolCategorizes READ symbolCategorizes NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> symbolCategorizesWidthoutFavority READ
                   symbolCategorizesWidthoutFavority NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> maskFrameCategorize READ maskFrameCategorize NOTIFY resourceChanged)
    Q_PROPERTY(
        QList<QObject *> photoFrameCategorize READ photoFrameCategorize NOTIFY resourceChanged)
    Q_PROPERTY(QList<QObject *> mapChartCategorize READ mapChartCategorize NOTIFY resourceChanged)
    Q_PROPERTY(
        QList<QObject *> brushStyleCategorize READ brushStyleCategorize NOTIFY brushStylesChanged)
    Q_PROPERTY(
        QList<QObject *> brushShapeCategorize READ brushShapeCategorize NOTIFY brushShapesChanged)
    Q_PROPERTY(QList<QObject *> packages READ packages NOTIFY packagesChanged)
    Q_PROPERTY(QList<QObject *> symbolsPackages READ symbolsPackages NOTIFY packagesChanged)
    Q_PROPERTY(QList<QObject *> imagePackages READ imagePackages NOTIFY packagesChanged)
    Q_PROPERTY(QList<QObject *> textPackages READ textPackages NOTIFY packagesChanged)
    Q_PROPERTY(QList<QObject *> shapePackages READ shapePackages NOTIFY packagesChanged)
    Q_PROPERTY(QList<QObject *> canvasPenPackages READ canvasPenPackages NOTIFY packagesChanged)
    Q_PROPERTY(QVariant defaultPicture READ defaultPicture NOTIFY defaultPicutreChanged)
    Q_PROPERTY(QVariant defaultBrush READ defaultBrush NOTIFY defaultBrushChanged)
    Q_PROPERTY(QObject *favorityDocumentPackage READ favorityDocumentPackage NOTIFY resourceChanged)
    Q_PROPERTY(QObject *favoritySymbolPackage READ favoritySymbolPackage NOTIFY resourceChanged)

public:
    // The content kinds of a package; the names are the words of the package index.
    enum PackageType {
        PT_Base = 1,
        PT_DocumentTemplate = 2,
        PT_Background = 4,
        PT_Symbol = 8,
        PT_Effect = 16,
        PT_Action = 32,
        PT_ShapeFrame = 64,
        PT_PhotoFrame = 128,
        PT_MaskFrame = 256,
        PT_ShapeStyle = 512,
        PT_BrushStyle = 1024,
        PT_BrushShape = 2048,
        PT_MapChart = 4096,
        PT_ALL = 8191
    };
    Q_ENUM(PackageType)
    Q_DECLARE_FLAGS(PackageTypes, PackageType)
    Q_FLAG(PackageTypes)

    // The kinds named by text: words separated by "|", blanks around a word ignored. An empty
    // text or any unknown word gives PT_ALL.
    static int packageTypesFromString(const QString &text);
    // The words of the set kinds in ascending order joined by "|"; all kinds give "PT_ALL",
    // none the empty text.
    static QString packageTypesToString(int flags);

    explicit ZResource(QObject *parent = nullptr);
    ~ZResource() override;

    // --- Start-up and shut-down ---
    // Points the library at its template and resource folders (both created when missing),
    // makes the built-in templates and the seven system categories, reads the system
    // templates and the packages (the mobile program makes its two favourite packages when
    // they are missing), indexes the map files once, loads the library's fonts and makes the
    // shape editor, then emits registerComplete() and resourceChanged(); from then on every
    // resourceChanged() also emits packagesChanged(). False, with nothing changed, when the
    // library is initialised or either URL is not a local file.
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl);
    // Deletes the system categories, frees the cached tools, removes the library's fonts and
    // leaves the document alone. The packages stay listed.
    void uninitialize();
    bool isInitialized() const { return m_visualTemplates != nullptr; }

    // The two roots as local paths (empty before initialize()).
    QString templatePath() const { return m_templatePath; }
    QString resourcePath() const { return m_resourcePath; }

    // Adds the shapes of one custom map file (a JSON object whose "paths" object is keyed by
    // shape name) to the map index; a file that cannot be read adds no names.
    void indexMapFile(const QString &path);
    // --- end of start-up and shut-down ---

    // --- The library object ---
    // The system categories; null before initialize() and after uninitialize().
    ZCategorize *visualTemplates() const { return m_visualTemplates; }
    ZCategorize *backgroundTemplates() const { return m_backgroundTemplates; }
    ZCategorize *effectTemplates() const { return m_effectTemplates; }
    ZCategorize *frameTemplates() const { return m_frameTemplates; }
    // Page switchers; created empty, nothing loads it from disk.
    ZCategorize *switcherTemplates() const { return m_switcherTemplates; }
    ZCategorize *blenderTemplates() const { return m_blenderTemplates; }
    // The shape styles in use, named "used"; a child of the library, not of a package.
    ZSubCategorize *usedShapeStyleCategorize() const { return m_usedShapeStyleCategorize; }

    // The built-in page switcher ("DefaultSwitcher") and the built-in shape-group visual
    // template; null before initialize(). They live as long as the library.
    ZSwitcherTemplate *defaultSwitcherTemplate() const { return m_defaultSwitcher; }
    ZTemplate *shapeGroupTemplate() const { return m_shapeGroupTemplate; }

    // One watcher shared by every folder item to follow its icon folder.
    QFileSystemWatcher &iconItemWatcher() { return m_iconItemWatcher; }

    // The categories whose index file save() rewrites.
    QSet<ZCategorize *> &modifiedCategorizes() { return m_modifiedCategorizes; }

    // Map shape name (as written in the file) to the absolute paths of the map files that
    // contain it; absolute map file path to its shape names, lower case, joined by ";".
    const QMap<QString, QSet<QString>> &mapNameIndex() const { return m_mapNameIndex; }
    const QMap<QString, QString> &mapFileNames() const { return m_mapFileNames; }

    // A copy of the resource root URL; empty before initialize().
    Q_INVOKABLE QUrl getDynamicResourcePath() const { return m_resourceUrl; }
    // --- end of the library object ---

    // --- Templates ---
    // Elements made from the template with that GUID (GUIDs compared exactly) through the
    // engine's QML loader: a ZSymbolVisual (ZSymbolEffect, ZSymbolFrame, ZBackground) from a
    // template of its kind in its category. A valid args is handed to the element's
    // setArgs() first; then the element gets the template GUID. Null when no such template
    // exists, its QML does not load, or it makes an object of another class (which is
    // destroyed). The element belongs to the engine object until the caller takes it over.
    // Saved items are recreated through these.
    // A visual template whose QML makes a geometry (the built-in shape group among them,
    // found by defaltShapeGroup() before any category) gives a new style shape that owns the
    // geometry: the geometry gets the template GUID, then the arguments; the shape gets the
    // template GUID.
    // A background GUID that names no background template of the background type (none, or
    // one of another type) names a collected background instead: the first item with that
    // GUID in backgroundCategorize(), read from its file and kept only when it is a
    // background (with the template GUID stored there).
    // Every create...ByGuid operation counts its GUID once for the usage report
    // (ZUserOperation::addOperation), also when it makes nothing.
    ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args);
    Q_INVOKABLE ZBackground *createBackgroundByGuid(const QString &guid, const QVariant &args);
    Q_INVOKABLE ZBackground *createBackgroundByGuid(const QString &guid);
    // The blender of the page-transition template (ZBlenderTemplate) with that GUID and a
    // valid QML URL; null as above.
    ZBlender *createBlenderByGuid(const QString &guid);
    // The effect group of the collected effect group with that GUID (a favourite of the
    // effect kind among effectCategorize(), stored as a symbol carrying the group), taken off
    // that symbol and given to the engine object; null when there is none or its file holds
    // no group.
    ZSymbolEffectGroup *createEffectGroupByGuid(const QString &guid);

    // The GUID of the background template that every new stage gets.
    QString defaltBackground() const;
    // The GUID of the built-in page switcher that every new stage gets.
    QString defaltSwitcher() const;
    // The GUID of the built-in shape-group visual template.
    static QString defaltShapeGroup();

    // The system template categories. Visual, background, effect and frame templates are
    // ZTemplate items, page switchers ZSwitcherTemplate and page transitions
    // ZBlenderTemplate; the categories are filled by initialize() from the category folders
    // of the template root with the template factories of ZCategorizeIndex.h.
    enum TemplateCategory {
        VisualTemplates,
        BackgroundTemplates,
        EffectTemplates,
        FrameTemplates,
        SwitcherTemplates,
        BlenderTemplates,
        TemplateCategoryCount
    };
    // The category of that kind; null before initialize() and after uninitialize().
    ZCategorize *templateCategory(TemplateCategory category) const;
    // The first item with that GUID in the sub-categories of one template category, or null.
    // The pointer is valid until the library is uninitialised.
    ZCategorizeItem *findTemplate(TemplateCategory category, const QString &guid) const;
    // The template with that GUID in the first category that holds it (visual, background,
    // effect, frame, switcher, blender), or null.
    ZCategorizeItem *findAnyTemplate(const QString &guid) const;
    // --- end of templates ---

    // --- User packages ---
    // The packages in display order, hidden ones included.
    QList<ZResourcePackage *> packageList() const { return m_packages; }
    QList<QObject *> packages() const;
    // The first package, in list order, with exactly that GUID (name); null when none.
    ZResourcePackage *findPackageByGuid(const QString &guid) const;
    ZResourcePackage *findPackageByName(const QString &name) const;
    QList<QObject *> symbolsPackages() const;
    QList<QObject *> imagePackages() const;
    QList<QObject *> textPackages() const;
    QList<QObject *> shapePackages() const;
    QList<QObject *> canvasPenPackages() const;

    // Writes "index.json" into folder (the Packages folder) through a temporary file: a JSON
    // array with one {"guid", "visible"} per package, in list order, hidden ones included.
    // False when it could not be written.
    static bool writePackagesIndex(const QList<ZResourcePackage *> &packages, const QDir &folder);
    // The absolute path of the Packages folder under the resource root; empty before
    // initialize().
    QString packagesFolder() const;

    // The first category of list whose name (GUID) is exactly text; null when none.
    static ZCategorize *findCategorizeByName(const QList<ZCategorize *> &list, const QString &name);
    static ZCategorize *findCategorizeByGuid(const QList<ZCategorize *> &list, const QString &guid);
    // The (GUID, available) pairs of the "index.json" array in folder, in order; elements
    // that are no object with a string "guid" and a boolean "available" are skipped. Empty
    // when the file is missing or unreadable.
    static QList<QPair<QString, bool>> readCategorizeOrder(const QDir &folder);
    // Loads every sub-folder of folder as a symbol category (a child of the library) and puts
    // them into list: first those readCategorizeOrder names, in that order and with that
    // availability, then the others in GUID order. Categories that fail to load are deleted.
    void loadCategorizeFolderList(const QDir &folder, QList<ZCategorize *> &list);

    // The stage categories of the visible packages, in package order.
    QList<QObject *> stageCategorize() const;
    // The document-template categories of the visible packages whose first sub-category
    // holds an item, in package order.
    QList<QObject *> documentTemplateCategorize() const;
    QList<QObject *> documentTemplateCategorizeWithoutFavority() const;
    QList<QObject *> documentTemplatePackageWithoutFavority() const;
    // The collected-background (effect-group) categories of the visible packages, in package
    // order; a package of that kind whose category is missing gets an empty one.
    QList<QObject *> backgroundCategorize() const;
    QList<QObject *> effectCategorize() const;
    QList<QObject *> shapeCategorize() const;
    QList<QObject *> shapeStyleCategorize() const;
    // The symbol categories of the visible packages whose first sub-category holds an item,
    // in package order; the second leaves out the favourite-symbols package.
    QList<QObject *> symbolCategorizes() const;
    QList<QObject *> symbolCategorizesWidthoutFavority() const;
    QList<QObject *> maskFrameCategorize() const;
    QList<QObject *> photoFrameCategorize() const;
    QList<QObject *> mapChartCategorize() const;
    QList<QObject *> brushStyleCategorize() const;
    QList<QObject *> brushShapeCategorize() const;
    // The aggregate of the background categories; null before initialize(). Once a visible
    // package holds backgrounds, each read lists the sub-categories of the background
    // templates and then those of backgroundCategorize() that it does not list yet. It lists
    // them without owning them: they keep their category, and one that is deleted leaves it.
    QObject *backgroundAll() const;
    QObject *favorityDocumentPackage() const;
    QObject *favoritySymbolPackage() const;
    // --- Default brushes and pictures (ZResourceDefaults.cpp) ---
    // The picture groups of "DefaultPicture" in the resource root: {"subCategorize": [{"name":
    // group folder, "items": [{"name": file name, "url", "guid": group + ":" + file name,
    // "preview": the thumbnail in the group's "preview" folder}]}]}; thumbnails (fitted into
    // 256 x 256) are made for pictures that have none yet. An empty map without that folder.
    // Built on the first read and kept.
    QVariant defaultPicture();
    // The brushes of "DefaultBrush/index.json" in file order: maps {"icon", "iconPress",
    // "iconHover", "brush"} of local file URLs, each value resolved against the folder (a
    // missing key gives the folder itself). An empty list without a readable index. Built on
    // the first read and kept.
    QVariant defaultBrush();
    // Adds the picture at path as the last default brush: a 28 x 26 framed button icon and a
    // brush tip fitted into 200 x 200, named by the time, and the index rewritten through a
    // save file with the entries read before kept as they stood. Nothing when the picture does
    // not load or the folder is missing; false then, and when a file cannot be written.
    bool saveToDefaultBrush(const QString &path);
    // --- end of default brushes and pictures ---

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

    // The collected stage with that GUID, loaded from its folder; null when no stage
    // favourite has it, or its file does not load as a stage (whatever else it loads is
    // deleted). The caller owns the stage.
    Q_INVOKABLE ZStage *createStageByGuid(const QString &guid);
    // A new document template read from the collected document with that GUID (its
    // "favority.json" is an INI file: "MainStage", "SubStageCategorize" and "UniformSwitcher"
    // of group "INFO"; a missing key or file gives an empty text). Null when no document
    // favourite has the GUID. The caller owns the template; ZDocument::create takes it over.
    Q_INVOKABLE ZDocumentTemplate *createDocumentTemplateByGuid(const QString &guid);
    // The stage sub-category named by the current document's template (the first of that
    // name among stageCategorize()), or null when the document has no template, the template
    // names none, or no sub-category matches.
    QObject *currentDocumentTemplateStageSubCategorize() const;
    // --- end of user packages ---

    // --- The QML interface (in declaration order) ---
    // Operations that later work fills in answer an empty result (false, null, an empty list)
    // until then.
    Q_INVOKABLE QList<QObject *> packagesList(int pt) const;
    Q_INVOKABLE QList<QObject *> visiblePackagesList(int pt) const;
    // Collecting (ZResourceCollect.cpp): each writes what its item needs under a new GUID into
    // the folder of its category of the package pkGuid, lists the new item (as a rule first)
    // in the category's default sub-category (querySubCategorize(""), made with the empty name
    // when the category has none), saves the index and emits resourceChanged
    // (brushShapesChanged, brushStylesChanged for brushes). False, with nothing listed and no
    // file left behind, for an unknown package, a wrong kind of object, a picture that does
    // not exist, or a folder or file that cannot be written. Favourites (backgrounds, symbols,
    // effect groups, documents and their stages) get their icon later from the grab service;
    // a document template needs its main stage and every stage stored. The name of the brush
    // collects and subGuid of collectSymbol are not used.
    Q_INVOKABLE bool collectDocumentAsTemplate(const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectBackground(ZBackground *bg, const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectSymbol(ZSymbol *sym, const QString &name, const QString &pkGuid,
                                   const QString &subGuid);
    Q_INVOKABLE bool collectShape(ZSymbolVisual *shape, const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectShapeStyle(ZSymbolVisual *shape, const QString &name,
                                       const QString &pkGuid);
    Q_INVOKABLE bool collectEffectGroup(ZSymbolEffectGroup *effectGroup, const QString &name,
                                        const QString &pkGuid);
    Q_INVOKABLE bool collectMaskFrame(ZSymbol *sym, const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectPhotoFrame(ZSymbol *sym, const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectFrame(ZSymbol *sym, const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectMapChart(ZSymbol *sym, const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectBrushStyle(const QString &name, const QString &pkGuid);
    Q_INVOKABLE bool collectBrushShape(const QString &icon, const QString &pkGuid);
    Q_INVOKABLE bool collectBrushShape(ZSymbolVisual *shape, const QString &name,
                                       const QString &pkGuid);
    // Removes the item with that GUID, with its files, from the category cateObj; marks the
    // category and emits resourceChanged. False when cateObj is no category or holds no such
    // item.
    Q_INVOKABLE bool removeCategorizeItem(QObject *cateObj, const QString &guid);
    // The name (icon) of the template with that GUID, searched through the visual,
    // background, effect, frame, page-switcher and page-transition templates in this order;
    // the empty text ("qrc:/images/PageIcon.png") when there is none.
    Q_INVOKABLE QString queryName(const QString &guid) const;
    Q_INVOKABLE QString queryIcon(const QString &guid) const;
    // Renames the first collected item with that GUID among the document-template, stage,
    // background, symbol, effect-group, photo-frame, shape-style, mask-frame, map-chart and
    // brush-style views; marks its category and emits resourceChanged. False when none has it.
    Q_INVOKABLE bool modifyItemName(const QString &guid, const QString &name);
    // The package operations answer false for an object that is no package. A name change
    // (refused when empty) and an icon change rewrite the package's index; visibility and
    // order rewrite "Packages/index.json".
    Q_INVOKABLE bool modifyPackageName(QObject *pack, const QString &name);
    Q_INVOKABLE bool modifyPackageIcon(QObject *pack, const QUrl &url);
    Q_INVOKABLE bool modifyPackageVisible(QObject *pack, bool v);
    Q_INVOKABLE bool moveCategorizeItemPos(QObject *subCate, const QVariantList &from, int to);
    Q_INVOKABLE bool movePackagePos(int from, int to);
    Q_INVOKABLE bool movePackagePos(QObject *from, QObject *to);
    // A new empty package of kinds pt named "new package" (then "new package 1", ...) in a
    // folder of its own, appended to the list; null when its folder cannot be made. The
    // packages index is not rewritten.
    Q_INVOKABLE QObject *addNewPackage(ZResource::PackageType pt);
    // Deletes the package's folder (only a folder standing directly in the Packages folder)
    // and takes the package out of the list (the object stays a child of the library).
    Q_INVOKABLE bool removePackageByGuid(const QString &pkGuid);
    // Unpacks the package file into a temporary folder (always removed), loads it as a
    // package and merges it into the installed package with its GUID, or into a new package
    // appended to the list. The package, or null, with the library unchanged, when the file
    // is no local package file holding a package with a usable GUID or when the new
    // package's folder cannot be made.
    Q_INVOKABLE QObject *importPackage(const QUrl &url, const QUrl &previewUrl);
    Q_INVOKABLE QObject *importPackage(const QUrl &url);
    // Packs the package's folder into the local file of url (an old file is replaced only by
    // a complete new one). False when there is no such package or the file was not written.
    Q_INVOKABLE bool exportPackage(const QUrl &url, const QString &pkGuid);
    Q_INVOKABLE QObject *getPackageByGuid(const QString &pkGuid) const;
    Q_INVOKABLE QObject *getPackageByName(const QString &pkName) const;
    // A comma-separated ".csv" file (any case; the locale's text codec; no quoting) as
    // {"rows", "cols", "data"}: the header row's cells after its first name the columns, the
    // first cell of every later row names the row and its other cells are numbers (0 where a
    // cell holds none). An empty map when the file is no readable local ".csv".
    Q_INVOKABLE QVariantMap importTableFile(const QUrl &fileUrl);
    // Rewrites the index file of every category marked modified and forgets its mark; a
    // category whose index could not be written stays marked (logged) for the next save.
    Q_INVOKABLE void save();
    // (createBackgroundByGuid, createDocumentTemplateByGuid and createStageByGuid are above.)
    // The collected symbol with that GUID (a favourite of the symbol kind among
    // symbolCategorizes()), read from its folder; null when there is none or it does not
    // load. The caller owns the symbol.
    Q_INVOKABLE ZSymbol *createSymbolByGuid(const QString &guid);
    Q_INVOKABLE QObject *createShapePath(const QString &pen, const QString &penBack,
                                         const QString &brush, const QString &bg, const QString &p,
                                         const QSizeF &ss, const QRectF &bbx);
    Q_INVOKABLE ZCreator *queryTemplateCreator(const QString &guid, const QVariant &parameter);
    Q_INVOKABLE ZCreator *queryTemplateCreator(const QString &guid);
    // The on-page editor / attribute panel that the template of target names, re-targeted
    // to it; null when the template names none.
    Q_INVOKABLE ZEditor *queryTemplateEditor(ZEditable *target);
    Q_INVOKABLE ZAttributeEditor *queryTemplateAttributeEditor(ZEditable *target);
    Q_INVOKABLE QObject *queryCategoryItemByGuid(QObject *category, const QString &guid) const;
    Q_INVOKABLE QObject *queryCategoryItemByGuid(const QList<QObject *> &categories,
                                                 const QString &guid) const;
    Q_INVOKABLE ZEditor *getShapeEditor();
    // (getDynamicResourcePath is above.)
    // The map files holding shapes of all the names that str lists separated by ";" (blank
    // names ignored; found without regard to case, as parts of names): maps {"name": the
    // file's name without its last suffix, "url"}.
    Q_INVOKABLE QVariantList findMapResource(const QString &str) const;
    // The map files (local file URLs of existing files, in no order) holding shapes of every
    // key: with exact, keys are names as written in the files, and one unknown name gives
    // nothing; otherwise each key is looked for in lower case within the files' names. No
    // keys: every indexed file with a shape.
    QList<QUrl> findMapResource(const QList<QString> &keys, bool exact) const;
    // Asks for a brush-tip picture (" *.png ") through the file chooser: the local file URL of
    // the chosen file when it exists, otherwise old.
    Q_INVOKABLE QUrl getBrushShape(const QUrl &old);
    // The font families the text tools offer: maps {"family", "type"}, the library's own
    // fonts first ("custom"), then, except on mobile systems, a separator {"family": "",
    // "type": "split"}, then the other families ("system") of the Chinese, Latin, Greek,
    // Japanese, Korean and Vietnamese writing systems. Built on the first call and kept.
    Q_INVOKABLE QVariantList fontFamilies();
    // The families of fontFamilies() that start with str (trimmed; compared without regard
    // to case), sorted; an empty list for an empty or blank str.
    Q_INVOKABLE QVariantList findFamilies(const QString &str);
    // The page-size presets of "documentSizeTemplate.json" in the resource root: one map
    // {"name", "itemsName", "itemsParams"} per group, "itemsParams" keyed by preset title
    // with maps {"name", "width", "height", "measure" (unit code), "ppi"}. Groups and presets
    // without their keys are left out.
    Q_INVOKABLE QVariantList documentSizeTemplate() const;
    Q_INVOKABLE QObject *findPackageByLocalGuid(const QString &pkGuid) const;
    Q_INVOKABLE QString favorityDocumentPackageGuid() const;
    Q_INVOKABLE QString favoritySymbolPackageGuid() const;
    // --- end of the QML interface ---

    // --- Fonts ---
    // True when family is exactly (case-sensitive) one of the font database's families; the
    // family list is read on the first call and kept.
    bool hasFontFamily(const QString &family) const;
    // The family records of the library's own font files loaded at start-up.
    QSet<QString> customFontFamilies() const { return m_customFontFamilies; }
    // --- end of fonts ---

    // --- Editors and attribute panels of templates ---
    // Clears the target of every cached editor / panel that points at element; the element
    // calls these while it is destroyed.
    void unbindingEditor(ZEditable *element);
    void unbindingAttributeEditor(ZEditable *element);

    // The tools that templates name, one object per URL. Creators and editors share one
    // cache for the life of the library; a tool made in code is kept under its tool name
    // (the name "ShapeEditor" is the relative URL "ShapeEditor"). A query never hands out a
    // cached object of the other class: it answers null. Tool QML runs only from the
    // template root or the program's resources.
    // The creator of url: cached, else made from a valid url, else (invalid url) the cached
    // tool of that name; null when it is no creator.
    ZCreator *queryCreatorByNameUrl(const QUrl &url);
    // The editor of url: cached, else made from a valid url naming no missing local file,
    // else the cached tool whose name is the url's text; null when it is no editor.
    ZEditor *queryEditorByNameUrl(const QUrl &url);
    // The creator option panel of url, cached until the document closes; null for an
    // invalid url or QML that makes no ZCreatorOption.
    ZCreatorOption *queryCreatorOptionByNameUrl(const QUrl &url);
    // Caches the creator or editor made from url: true when it is cached now (also when it
    // was before), false when the QML makes no creator or editor.
    bool registerCreatorEditor(const QUrl &url);
    // Caches a creator or editor made in code under its tool name; the library owns it from
    // then on. False for another tool, or when the name is taken (the first one stays).
    bool registerCreatorEditor(ZTool *tool);
    // Templates added at run time to the sub-category subCategorize (made when the category
    // has none of that name). False, with nothing changed, when the category holds the GUID
    // already or the library is not initialised. Nothing is written to disk and no signal
    // is emitted.
    bool registerVisual(const QString &subCategorize, const QString &guid, const QString &name,
                        const QUrl &icon, const QUrl &define, const QUrl &attributeEditor,
                        const QUrl &creator, const QUrl &editor);
    bool registerBackground(const QString &subCategorize, const QString &guid, const QString &name,
                            const QUrl &icon, const QUrl &define, const QUrl &attributeEditor,
                            const QUrl &editor);
    bool registerEffect(const QString &subCategorize, const QString &guid, const QString &name,
                        const QUrl &icon, const QUrl &define, const QUrl &attributeEditor,
                        const QUrl &editor);
    bool registerFrame(const QString &subCategorize, const QString &guid, const QString &name,
                       const QUrl &icon, const QUrl &define, const QUrl &attributeEditor,
                       const QUrl &editor);
    bool registerBlender(const QString &subCategorize, const QString &guid, const QString &name,
                         const QUrl &icon, const QUrl &define);
    bool registerSwitcher(const QString &subCategorize, const QString &guid, const QString &name,
                          const QUrl &icon, const QUrl &define);
    // Geometries are no templates of their own: always false, nothing changes.
    bool registerGeometry(const QString &subCategorize, const QString &guid, const QString &name,
                          const QUrl &icon, const QUrl &define, const QUrl &attributeEditor,
                          const QUrl &editor);
    // --- end of editors and attribute panels ---

    // --- Used shape styles ---
    // Keeps the current style of shape (a ZStyleShape) in the "used" sub-category, counting
    // the shapes per style: a shape whose style equals a listed one (findSameShapeStyle)
    // counts for it; a new style is listed first; a style no shape uses any more leaves the
    // list, and a style used by this shape alone takes the new style in place. A collecting
    // style shape calls it after every change of its style. False on a mobile device, for
    // anything but a style shape, and before initialize().
    Q_INVOKABLE bool collectUsedShapeStyle(ZSymbolVisual *shape);
    // The first template of the "used" sub-category, in list order, whose brush, pen,
    // background and line arrows equal those of shape; null when none does.
    ZShapeStyleTemplate *findSameShapeStyle(ZStyleShape *shape) const;
    // The used-style template shape counts for (null when none), and the number of shapes
    // counting for a template (0 for one that is not counted).
    ZShapeStyleTemplate *usedShapeStyleOf(const ZStyleShape *shape) const;
    int usedShapeStyleCount(const ZShapeStyleTemplate *style) const;
    // --- end of used shape styles ---

    // --- Collecting (ZResourceCollect.cpp) ---
    // Writes object as a favourite into a new folder (a new GUID) of the category of subCate:
    // "favority.json" (ZGrabObject::saveToUrl), "info.ini" (group "INFO": "type",
    // "categorize", "guid", "name", "effect", "frame", "shape"), and with grab the icon
    // "icon.png", rendered later at size (copied also to "icon.png" in iconCopyFolder when
    // that is not empty). The new ZFavorite is put first in subCate and the category marked
    // modified. Null, with no folder and no item left, when subCate or object is null, the
    // sub-category has no category folder, or a file cannot be written. An object without
    // parent item is rendered from a clone, so the caller keeps it.
    ZFavorite *saveFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object, int type,
                                const QString &name, const QString &iconCopyFolder, bool grab,
                                double size);
    // The answer of a favourite's icon grab: argument (icon path, copy target) copies the icon
    // when it exists to the copy target (never over an existing file); emits resourceChanged.
    void onFavoriteIconGrabbed(void *object, QVariant &argument);
    // --- end of collecting ---

signals:
    // initialize() brackets its loading with these two.
    void registerStart();
    void registerComplete();
    // The library's content changed (also at the end of initialize()).
    void resourceChanged();
    void defaultPicutreChanged();
    void brushStylesChanged();
    void brushShapesChanged();
    void usedBrushStylesChanged();
    void defaultBrushChanged();
    // The package list or a package changed; after initialize() also with every
    // resourceChanged().
    void packagesChanged();

private slots:
    void onClosingDocument();
    void onResourceChanged();
    // A counted style shape or a used-style template was destroyed: it leaves the counts.
    void onUsedStyleShapeDestroyed(QObject *shape);
    void onUsedStyleTemplateDestroyed(QObject *style);

private:
    QObject *visualTemplatesObject() const;
    QObject *backgroundTemplatesObject() const;
    QObject *effectTemplatesObject() const;
    QObject *frameTemplatesObject() const;
    QObject *switcherTemplatesObject() const;
    QObject *blenderTemplatesObject() const;
    QObject *usedShapeStyleCategorizeObject() const;

    // The categories of one package slot (ZResourcePackage::CategorySlot) of the visible
    // packages, in package order, made where a package has the kind; with notEmpty only
    // those whose first sub-category holds an item; the package skipGuid is left out.
    QList<QObject *> packageCategoryView(int slot, bool notEmpty,
                                         const QString &skipGuid = QString()) const;
    // imagePackages, shapePackages and textPackages: the favourite items of the first
    // sub-category of the favourite-symbols package and of the visible symbol packages that
    // the kind test accepts, each visited once.
    QList<QObject *> favoriteSymbolItems(bool (*accept)(const QObject *item)) const;

    // Template loading: the built-in templates and the system categories.
    void createBuiltinTemplates();
    void deleteBuiltinTemplates();
    void loadSystemTemplates();
    void loadPackages();
    void addCustomFont();
    void removeCustomFont();
    bool isResourceFile(const QUrl &url) const;
    QObject *createTemplateObject(const ZTemplate *tpl, ZTemplate::ZTemplateType type,
                                  const QString &guid);
    ZGrabObject *createFromTemplate(TemplateCategory category, ZTemplate::ZTemplateType type,
                                    const char *className, const QString &guid,
                                    const QVariant &args);
    bool isLibraryQml(const QUrl &url) const;
    // Creation by GUID: the usage count, and the check that a collected item's file still
    // lies inside the folder of the package that lists it.
    static void countUse(const QString &guid);
    bool isCollectedFile(const ZCategorize *category, const QUrl &url) const;
    // The collected backgrounds being read: a file that names its own GUID as its template
    // must not be read again inside itself.
    QSet<QString> m_collectedBackgroundsLoading;

    QUrl m_templateUrl;
    QUrl m_resourceUrl;
    QString m_templatePath;
    QString m_resourcePath;
    ZCategorize *m_visualTemplates = nullptr;
    ZCategorize *m_backgroundTemplates = nullptr;
    ZCategorize *m_backgroundAll = nullptr;
    ZCategorize *m_effectTemplates = nullptr;
    ZCategorize *m_frameTemplates = nullptr;
    ZCategorize *m_switcherTemplates = nullptr;
    ZCategorize *m_blenderTemplates = nullptr;
    ZSubCategorize *m_usedShapeStyleCategorize = nullptr;
    QVariant m_defaultPicture;
    QVariant m_defaultBrush;
    QList<ZResourcePackage *> m_packages;
    QMap<QUrl, ZCreatorOption *> m_creatorOptions;
    QMap<QUrl, ZTool *> m_creatorEditors;
    QMap<QUrl, ZAttributeEditor *> m_attributeEditors;
    QFileSystemWatcher m_iconItemWatcher;
    QMetaObject::Connection m_closingConnection;

    // Kept beside the categories for the life of the library.
    ZSwitcherTemplate *m_defaultSwitcher = nullptr;
    ZTemplate *m_shapeGroupTemplate = nullptr;
    QSet<ZCategorize *> m_modifiedCategorizes;
    QMap<QString, QSet<QString>> m_mapNameIndex;
    QMap<QString, QString> m_mapFileNames;

    // Template tools and panels (ZResourceQueries.cpp).
    // Makes the shape editor (ZMobileShapeEditor on the mobile variant, ZShapeEditor
    // otherwise) without parent and registers it under "ShapeEditor"; initialize() calls it
    // after save() and before registerComplete().
    void createShapeEditor();
    // Run when the document closes: deletes the attribute panels and the creator options and
    // puts a new empty "used" shape-style sub-category in place of the old one, forgetting
    // the shapes counted for its styles.
    void freeDocumentResource();
    QObject *createToolObject(const QUrl &url);

    // Start-up: the map index and the mobile program's favourite packages.
    void indexSystemMapFiles();
    void indexCustomMapFiles();
    void ensureFavoritePackage(const QString &guid, PackageType type);
    // The page-size presets, read once the file yields any.
    mutable QVariantList m_documentSizeTemplates;

    // Collecting (ZResourceCollect.cpp). The favourite writer; with handOver a parentless
    // object is given to the grab service, which deletes it once its icon grab answered
    // (the object is deleted here when nothing is grabbed).
    ZFavorite *writeFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object, int type,
                                 const QString &name, const QString &iconCopyFolder, bool grab,
                                 double size, bool handOver);
    // Writes object as a favourite with its icon into the default sub-category of category
    // (made when missing, and taken again when the write fails), saves and emits
    // resourceChanged; false when the favourite could not be written.
    bool collectFavorite(ZCategorize *category, ZGrabObject *object, int type, const QString &name,
                         bool handOver);
    // Forgets every counted shape and template; the "used" sub-category is left as it is.
    void clearUsedShapeStyles();
    // The shape no longer counts for its template: the count drops, and at 0 the template
    // leaves the "used" sub-category and is deleted.
    void releaseUsedShapeStyle(const QObject *shape);
    // Lists a new used-style template for shape, counted once.
    void addUsedShapeStyle(ZStyleShape *shape);
    // Shapes (as objects, so a destroyed one is still found) to the template they count for,
    // and templates to the number of shapes counting for them.
    QMap<const QObject *, ZShapeStyleTemplate *> m_usedShapeStyles;
    QMap<const QObject *, int> m_styleRefMap;

    // Fonts.
    QList<int> m_customFontIds;
    QSet<QString> m_customFontFamilies;
    QVariantList m_fontFamilyList;
    mutable QSet<QString> m_allFontFamilies;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZResource::PackageTypes)

namespace zresource_test {
// Test hook: called with the shape each time collectUsedShapeStyle is asked to keep a style.
// An empty function turns it off.
ZEKRACORE_EXPORT void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer);
} // namespace zresource_test
