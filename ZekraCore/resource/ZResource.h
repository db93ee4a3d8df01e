#pragma once

#include "document/ZBackground.h"
#include "document/ZTemplateSource.h"
#include "resource/ZTemplateLibrary.h"
#include "runtime/ZFontFamilies.h"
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

#include <functional>
#include <memory>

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
class ZFontCatalogue;
class ZGrabObject;
class ZLibraryContext;
class ZLibraryStartup;
class ZMapIndex;
class ZResourceCollect;
class ZResourceDefaults;
class ZResourcePackage;
class ZResourcePackages;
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
class ZUsedShapeStyles;

// The resource library: system templates and user packages on disk. QML singleton "Resource".
//
// The library object is a facade: it keeps the interface QML and the other rooms use and
// forwards every member to the service that owns the concern, each a plain class of
// resource/ with its own state and its contracts in its header:
//   ZLibraryContext     the roots, the icon-folder watcher, the modified categories, save
//   ZLibraryStartup     start-up and shut-down, in their order
//   ZUserLibrary        the user's library, filled from the shipped one and kept up to date
//   ZTemplateLibrary    system templates, queries, creation by GUID, template tools and panels
//   ZResourcePackages   the package list and index, category views, items, import and export
//   ZResourceCollect    collecting into the packages
//   ZUsedShapeStyles    the shape styles the open document uses
//   ZFontCatalogue      the library's fonts and the font families
//   ZResourceDefaults   the default brushes and pictures
//   ZMapIndex           the map index, the page-size presets and table import
// The services report changes through their own signals, which the library turns into its
// own. The library and every object it hands to QML are owned by C++; the packages and the
// "used" shape styles are its QObject children. It implements ZTemplateSource and
// ZFontFamilies, what the rooms below the library ask of it; start-up installs it there.
class ZEKRACORE_EXPORT ZResource : public QObject, public ZTemplateSource, public ZFontFamilies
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

    // --- Start-up and shut-down (ZLibraryStartup; roots in ZLibraryContext) ---
    // The library at resourceUrl is read and written in place; shippedUrl names the shipped
    // library that fills the user's library at resourceUrl and keeps it up to date, and from
    // which the content only a new program version changes is read (ZUserLibrary).
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl);
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl, const QUrl &shippedUrl);
    void uninitialize();
    bool isInitialized() const;
    QString templatePath() const override;
    QString resourcePath() const override;
    QString shippedResourcePath() const override;
    void indexMapFile(const QString &path);

    // --- The library object (ZTemplateLibrary, ZUsedShapeStyles, ZLibraryContext, ZMapIndex) ---
    ZCategorize *visualTemplates() const;
    ZCategorize *backgroundTemplates() const;
    ZCategorize *effectTemplates() const;
    ZCategorize *frameTemplates() const;
    ZCategorize *switcherTemplates() const;
    ZCategorize *blenderTemplates() const;
    ZSubCategorize *usedShapeStyleCategorize() const;
    ZSwitcherTemplate *defaultSwitcherTemplate() const;
    ZTemplate *shapeGroupTemplate() const;
    QFileSystemWatcher &iconItemWatcher();
    QSet<ZCategorize *> &modifiedCategorizes();
    const QMap<QString, QSet<QString>> &mapNameIndex() const;
    const QMap<QString, QString> &mapFileNames() const;
    Q_INVOKABLE QUrl getDynamicResourcePath() const;
    // The shipped resource folder, whose files (shortcut.json, the page-size presets, the
    // system maps and default pictures) are read in place; the resource root when the library
    // is used in place.
    Q_INVOKABLE QUrl getShippedResourcePath() const;

    // --- Templates (ZTemplateLibrary) ---
    ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args) override;
    ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args) override;
    ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args) override;
    Q_INVOKABLE ZBackground *createBackgroundByGuid(const QString &guid,
                                                    const QVariant &args) override;
    Q_INVOKABLE ZBackground *createBackgroundByGuid(const QString &guid);
    ZBlender *createBlenderByGuid(const QString &guid) override;
    ZSymbolEffectGroup *createEffectGroupByGuid(const QString &guid) override;
    QString defaltBackground() const override;
    QString defaltSwitcher() const override;
    static QString defaltShapeGroup();
    using TemplateCategory = ZTemplateLibrary::TemplateCategory;
    static constexpr TemplateCategory VisualTemplates = ZTemplateLibrary::VisualTemplates;
    static constexpr TemplateCategory BackgroundTemplates = ZTemplateLibrary::BackgroundTemplates;
    static constexpr TemplateCategory EffectTemplates = ZTemplateLibrary::EffectTemplates;
    static constexpr TemplateCategory FrameTemplates = ZTemplateLibrary::FrameTemplates;
    static constexpr TemplateCategory SwitcherTemplates = ZTemplateLibrary::SwitcherTemplates;
    static constexpr TemplateCategory BlenderTemplates = ZTemplateLibrary::BlenderTemplates;
    static constexpr TemplateCategory TemplateCategoryCount =
        ZTemplateLibrary::TemplateCategoryCount;
    ZCategorize *templateCategory(TemplateCategory category) const;
    ZCategorizeItem *findTemplate(TemplateCategory category, const QString &guid) const;
    ZCategorizeItem *findAnyTemplate(const QString &guid) const;

    // --- User packages (ZResourcePackages; backgroundAll in ZTemplateLibrary) ---
    QList<ZResourcePackage *> packageList() const;
    QList<QObject *> packages() const;
    ZResourcePackage *findPackageByGuid(const QString &guid) const;
    ZResourcePackage *findPackageByName(const QString &name) const;
    QList<QObject *> symbolsPackages() const;
    QList<QObject *> imagePackages() const;
    QList<QObject *> textPackages() const;
    QList<QObject *> shapePackages() const;
    QList<QObject *> canvasPenPackages() const;
    static bool writePackagesIndex(const QList<ZResourcePackage *> &packages, const QDir &folder);
    QString packagesFolder() const;
    static ZCategorize *findCategorizeByName(const QList<ZCategorize *> &list, const QString &name);
    static ZCategorize *findCategorizeByGuid(const QList<ZCategorize *> &list, const QString &guid);
    static QList<QPair<QString, bool>> readCategorizeOrder(const QDir &folder);
    void loadCategorizeFolderList(const QDir &folder, QList<ZCategorize *> &list);
    QList<QObject *> stageCategorize() const;
    QList<QObject *> documentTemplateCategorize() const;
    QList<QObject *> documentTemplateCategorizeWithoutFavority() const;
    QList<QObject *> documentTemplatePackageWithoutFavority() const;
    QList<QObject *> backgroundCategorize() const;
    QList<QObject *> effectCategorize() const;
    QList<QObject *> shapeCategorize() const;
    QList<QObject *> shapeStyleCategorize() const;
    QList<QObject *> symbolCategorizes() const;
    QList<QObject *> symbolCategorizesWidthoutFavority() const;
    QList<QObject *> maskFrameCategorize() const;
    QList<QObject *> photoFrameCategorize() const;
    QList<QObject *> mapChartCategorize() const;
    QList<QObject *> brushStyleCategorize() const;
    QList<QObject *> brushShapeCategorize() const;
    QObject *backgroundAll() const;
    QObject *favorityDocumentPackage() const;
    QObject *favoritySymbolPackage() const;
    // Default brushes and pictures (ZResourceDefaults).
    QVariant defaultPicture();
    QVariant defaultBrush();
    bool saveToDefaultBrush(const QString &path);
    // Items in categories (ZResourcePackages); collected stages and documents (ZTemplateLibrary).
    static ZAbstractCategorizeItem *findItemInCategorize(ZCategorize *category, const QString &guid,
                                                         ZSubCategorize **sub = nullptr);
    static ZAbstractCategorizeItem *findItemInCategorizeList(const QList<QObject *> &categories,
                                                             const QString &guid,
                                                             ZCategorize **category = nullptr,
                                                             ZSubCategorize **sub = nullptr);
    Q_INVOKABLE ZStage *createStageByGuid(const QString &guid) override;
    Q_INVOKABLE ZDocumentTemplate *createDocumentTemplateByGuid(const QString &guid) override;
    QObject *currentDocumentTemplateStageSubCategorize() const;
    QStringList documentTemplateStageGuids() const override;

    // --- The QML interface (in declaration order) ---
    // Packages, items and package files (ZResourcePackages); collecting (ZResourceCollect).
    Q_INVOKABLE QList<QObject *> packagesList(int pt) const;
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
    Q_INVOKABLE bool removeCategorizeItem(QObject *cateObj, const QString &guid);
    // Names and icons of templates (ZTemplateLibrary).
    Q_INVOKABLE QString queryName(const QString &guid) const override;
    Q_INVOKABLE QString queryIcon(const QString &guid) const override;
    Q_INVOKABLE bool modifyItemName(const QString &guid, const QString &name);
    Q_INVOKABLE bool modifyPackageName(QObject *pack, const QString &name);
    Q_INVOKABLE bool modifyPackageIcon(QObject *pack, const QUrl &url);
    Q_INVOKABLE bool modifyPackageVisible(QObject *pack, bool v);
    Q_INVOKABLE bool moveCategorizeItemPos(QObject *subCate, const QVariantList &from, int to);
    Q_INVOKABLE bool movePackagePos(int from, int to);
    Q_INVOKABLE bool movePackagePos(QObject *from, QObject *to);
    Q_INVOKABLE QObject *addNewPackage(ZResource::PackageType pt);
    Q_INVOKABLE bool removePackageByGuid(const QString &pkGuid);
    Q_INVOKABLE QObject *importPackage(const QUrl &url, const QUrl &previewUrl);
    Q_INVOKABLE QObject *importPackage(const QUrl &url);
    Q_INVOKABLE bool exportPackage(const QUrl &url, const QString &pkGuid);
    Q_INVOKABLE QObject *getPackageByGuid(const QString &pkGuid) const;
    Q_INVOKABLE QObject *getPackageByName(const QString &pkName) const;
    // Tables (ZMapIndex); the save of the modified categories (ZLibraryContext).
    Q_INVOKABLE QVariantMap importTableFile(const QUrl &fileUrl);
    Q_INVOKABLE void save();
    // Collected symbols and tools of templates (ZTemplateLibrary).
    Q_INVOKABLE ZSymbol *createSymbolByGuid(const QString &guid) override;
    Q_INVOKABLE ZCreator *queryTemplateCreator(const QString &guid, const QVariant &parameter);
    Q_INVOKABLE ZCreator *queryTemplateCreator(const QString &guid);
    Q_INVOKABLE ZEditor *queryTemplateEditor(ZEditable *target) override;
    Q_INVOKABLE ZAttributeEditor *queryTemplateAttributeEditor(ZEditable *target) override;
    Q_INVOKABLE ZEditor *getShapeEditor();
    // Maps (ZMapIndex), fonts (ZFontCatalogue), page sizes (ZMapIndex) and the favourite
    // packages (ZResourcePackages).
    Q_INVOKABLE QVariantList findMapResource(const QString &str) const;
    QList<QUrl> findMapResource(const QList<QString> &keys, bool exact) const;
    Q_INVOKABLE QVariantList fontFamilies();
    Q_INVOKABLE QVariantList documentSizeTemplate() const;
    Q_INVOKABLE QObject *findPackageByLocalGuid(const QString &pkGuid) const;
    Q_INVOKABLE QString favoritySymbolPackageGuid() const;

    // --- Fonts (ZFontCatalogue) ---
    bool hasFontFamily(const QString &family) const override;
    QSet<QString> customFontFamilies() const;

    // --- Editors and attribute panels of templates (ZTemplateLibrary) ---
    void unbindingEditor(ZEditable *element) override;
    void unbindingAttributeEditor(ZEditable *element) override;
    ZCreator *queryCreatorByNameUrl(const QUrl &url);
    ZEditor *queryEditorByNameUrl(const QUrl &url);
    ZCreatorOption *queryCreatorOptionByNameUrl(const QUrl &url);
    bool registerCreatorEditor(const QUrl &url);
    bool registerCreatorEditor(ZTool *tool);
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

    // --- Used shape styles (ZUsedShapeStyles) ---
    Q_INVOKABLE bool collectUsedShapeStyle(ZSymbolVisual *shape) override;
    ZShapeStyleTemplate *findSameShapeStyle(ZStyleShape *shape) const;
    ZShapeStyleTemplate *usedShapeStyleOf(const ZStyleShape *shape) const;
    int usedShapeStyleCount(const ZShapeStyleTemplate *style) const;

    // --- Collecting (ZResourceCollect) ---
    ZFavorite *saveFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object, int type,
                                const QString &name, const QString &iconCopyFolder, bool grab,
                                double size);
    void onFavoriteIconGrabbed(void *object, QVariant &argument);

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
    // The document closed: the template library frees its panels, the used styles start anew.
    void onClosingDocument();
    void onResourceChanged();
    // Counted style shapes and used-style templates are followed by ZUsedShapeStyles itself.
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

    // The services, in the order they are made; the context outlives them all.
    std::unique_ptr<ZLibraryContext> m_context;
    std::unique_ptr<ZFontCatalogue> m_fonts;
    std::unique_ptr<ZResourceDefaults> m_defaults;
    std::unique_ptr<ZMapIndex> m_maps;
    std::unique_ptr<ZUsedShapeStyles> m_usedStyles;
    std::unique_ptr<ZResourcePackages> m_packages;
    std::unique_ptr<ZTemplateLibrary> m_templates;
    std::unique_ptr<ZResourceCollect> m_collect;
    std::unique_ptr<ZLibraryStartup> m_startup;
    QMetaObject::Connection m_closingConnection;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZResource::PackageTypes)

namespace zresource_test {
// Test hook: called with the shape each time collectUsedShapeStyle is asked to keep a style.
// An empty function turns it off.
ZEKRACORE_EXPORT void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer);
} // namespace zresource_test
