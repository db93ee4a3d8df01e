#pragma once

#include "resource/Categorize/ZFavorite.h"
#include "resource/Template/ZTemplate.h"
#include "runtime/ZekraCoreExport.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

class ZAttributeEditor;
class ZBackground;
class ZBlender;
class ZCategorize;
class ZCategorizeItem;
class ZCreator;
class ZCreatorOption;
class ZDocumentTemplate;
class ZEditable;
class ZEditor;
class ZGrabObject;
class ZLibraryContext;
class ZResourcePackages;
class ZStage;
class ZSwitcherTemplate;
class ZSymbol;
class ZSymbolEffectGroup;
class ZTool;

// The template library: the system template categories read from the template root, the
// built-in templates, the making of elements and collected items by GUID, and the tools and
// panels that templates name.
//
// The system templates are read at start-up from the category folders "Visual",
// "Background", "Effect", "Frame" and "Blender" under "systemLibrary/Template": each holds an
// "index.json" that lists the templates by GUID in its sub-categories, and one folder per
// template (see ZCategorizeIndex.h). A template folder or QML file that leaves the template
// root is not used. The categories are owned by the library and have no QObject parent.
//
// Collected items (backgrounds, symbols, effect groups, stages, documents) are found in the
// views of the packages it is given; it makes them from their files.
class ZEKRACORE_EXPORT ZTemplateLibrary : public QObject
{
    Q_OBJECT

public:
    // The system template categories. Visual, background, effect and frame templates are
    // ZTemplate items, page switchers ZSwitcherTemplate and page transitions
    // ZBlenderTemplate; the categories are filled from the category folders of the template
    // root with the template factories of ZCategorizeIndex.h.
    enum TemplateCategory {
        VisualTemplates,
        BackgroundTemplates,
        EffectTemplates,
        FrameTemplates,
        SwitcherTemplates,
        BlenderTemplates,
        TemplateCategoryCount
    };

    // The built-in templates are QObject children of owner (the library object); the roots
    // come from context, the collected items from packages.
    ZTemplateLibrary(QObject &owner, ZLibraryContext &context, ZResourcePackages &packages);
    ~ZTemplateLibrary() override;

    // --- Start-up and shut-down ---
    // Makes the system categories, empty (the page switchers get their kind).
    void createCategories();
    // Makes the built-in page switcher ("DefaultSwitcher") and the built-in shape-group visual
    // template afresh, since the shape group's attribute panel lies in the template root.
    void createBuiltinTemplates();
    void deleteBuiltinTemplates();
    // Reads the system category folders of the template root into the categories.
    void loadSystemTemplates();
    // Makes the shape editor (ZMobileShapeEditor on the mobile variant, ZShapeEditor
    // otherwise) without parent and registers it under "ShapeEditor".
    void createShapeEditor();
    // Makes the canvas editor without parent (through the installed ZPaintingTools; none
    // without them) and registers it under "Canvas Editor", the editor the canvas template
    // names. Its brushes take their first tip from the library, so it is made once the library
    // is read.
    void createCanvasEditor();
    // Deletes the system categories (their marks in the modified set go too).
    void destroyCategories();
    // Frees the cached creators, editors and creator options.
    void destroyTools();
    // When the document closes, the attribute panels and the creator options go. The
    // creators and editors stay: they live as long as the library.
    void freeAttributeEditors();
    void freeCreatorOptions();
    // True between createCategories() and destroyCategories().
    bool isInitialized() const { return m_visualTemplates != nullptr; }

    // --- The categories ---
    // Null before createCategories() and after destroyCategories().
    ZCategorize *visualTemplates() const { return m_visualTemplates; }
    ZCategorize *backgroundTemplates() const { return m_backgroundTemplates; }
    ZCategorize *effectTemplates() const { return m_effectTemplates; }
    ZCategorize *frameTemplates() const { return m_frameTemplates; }
    // Page switchers; created empty, nothing loads it from disk.
    ZCategorize *switcherTemplates() const { return m_switcherTemplates; }
    ZCategorize *blenderTemplates() const { return m_blenderTemplates; }
    // The aggregate of the background categories; null before createCategories(). Once a
    // visible package holds backgrounds, each read lists the sub-categories of the background
    // templates and then those of the packages' background categories that it does not list
    // yet. It lists them without owning them: they keep their category, and one that is
    // deleted leaves it.
    QObject *backgroundAll() const;
    // The built-in page switcher and shape-group template; null before
    // createBuiltinTemplates().
    ZSwitcherTemplate *defaultSwitcherTemplate() const { return m_defaultSwitcher; }
    ZTemplate *shapeGroupTemplate() const { return m_shapeGroupTemplate; }

    // The GUID of the background template that every new stage gets.
    static QString defaltBackground();
    // The GUID of the built-in page switcher that every new stage gets.
    static QString defaltSwitcher();
    // The GUID of the built-in shape-group visual template.
    static QString defaltShapeGroup();

    // --- Queries ---
    // The category of that kind; null before createCategories().
    ZCategorize *templateCategory(TemplateCategory category) const;
    // The first item with that GUID in the sub-categories of one template category, or null.
    // The pointer is valid until the categories are destroyed.
    ZCategorizeItem *findTemplate(TemplateCategory category, const QString &guid) const;
    // The template with that GUID in the first category that holds it (visual, background,
    // effect, frame, switcher, blender), or null.
    ZCategorizeItem *findAnyTemplate(const QString &guid) const;
    // The name (icon) of the template with that GUID, searched through the visual,
    // background, effect, frame, page-switcher and page-transition templates in this order;
    // the empty text ("qrc:/images/PageIcon.png") when there is none.
    QString queryName(const QString &guid) const;
    QString queryIcon(const QString &guid) const;

    // --- Creation by GUID ---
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
    // GUID in the packages' background categories, read from its file and kept only when it
    // is a background (with the template GUID stored there).
    // Every create...ByGuid operation counts its GUID once for the usage report
    // (ZUserOperation::addOperation), also when it makes nothing.
    ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args);
    ZBackground *createBackgroundByGuid(const QString &guid, const QVariant &args);
    // The blender of the page-transition template (ZBlenderTemplate) with that GUID and a
    // valid QML URL; null as above.
    ZBlender *createBlenderByGuid(const QString &guid);
    // The effect group of the collected effect group with that GUID (a favourite of the
    // effect kind among the packages' effect categories, stored as a symbol carrying the
    // group), taken off that symbol and given to the engine object; null when there is none
    // or its file holds no group.
    ZSymbolEffectGroup *createEffectGroupByGuid(const QString &guid);
    // The collected symbol with that GUID (a favourite of the symbol kind among the packages'
    // symbol categories), read from its folder; null when there is none or it does not load.
    // The caller owns the symbol.
    ZSymbol *createSymbolByGuid(const QString &guid);
    // The collected stage with that GUID, loaded from its folder; null when no stage
    // favourite has it, or its file does not load as a stage (whatever else it loads is
    // deleted). The caller owns the stage.
    ZStage *createStageByGuid(const QString &guid);
    // A new document template read from the collected document with that GUID (its
    // "favority.json" is an INI file: "MainStage", "SubStageCategorize" and "UniformSwitcher"
    // of group "INFO"; a missing key or file gives an empty text). Null when no document
    // favourite has the GUID. The caller owns the template; ZDocument::create takes it over.
    ZDocumentTemplate *createDocumentTemplateByGuid(const QString &guid);

    // --- Tools and panels ---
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
    // The creator of the visual template with that GUID, given the template GUID and the
    // parameter (the template's creator parameter when parameter is invalid); its listeners
    // hear of the new template once the parameter is in place. Null when the template or its
    // creator is missing.
    ZCreator *queryTemplateCreator(const QString &guid, const QVariant &parameter);
    // The on-page editor / attribute panel that the template of target names, re-targeted
    // to it; null when the template names none. Pages without template share the library's
    // page panel ("systemLibrary/common/ZPageAttributeEditor.qml").
    ZEditor *queryTemplateEditor(ZEditable *target);
    ZAttributeEditor *queryTemplateAttributeEditor(ZEditable *target);
    // The shape editor bound to the first selected shape; null when nothing fits.
    ZEditor *getShapeEditor();
    // Clears the target of every cached editor / panel that points at element; the element
    // calls these while it is destroyed.
    void unbindingEditor(ZEditable *element);
    void unbindingAttributeEditor(ZEditable *element);

    // --- Templates registered at run time ---
    // Templates added to the sub-category subCategorize (made when the category has none of
    // that name). False, with nothing changed, when the category holds the GUID already or
    // the categories are not made. Nothing is written to disk and no signal is emitted.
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

private:
    QObject *createTemplateObject(const ZTemplate *tpl, ZTemplate::ZTemplateType type,
                                  const QString &guid);
    ZGrabObject *createFromTemplate(TemplateCategory category, ZTemplate::ZTemplateType type,
                                    const char *className, const QString &guid,
                                    const QVariant &args);
    QObject *createToolObject(const QUrl &url);
    // The tool at url (see createToolObject) as a Tool; null, with whatever was made destroyed,
    // when it is none.
    template <class Tool> Tool *createToolAs(const QUrl &url);
    // The creator or editor cached under url; else, when mayLoad(url), the one made from url
    // (kept in the cache); else the cached tool named by url's text. Null when the tool found is
    // no Tool.
    template <class Tool> Tool *queryCreatorEditor(const QUrl &url, bool (*mayLoad)(const QUrl &));
    // Template QML runs with the program's rights: only the library's own files and the
    // program's resources qualify.
    bool isLibraryQml(const QUrl &url) const;
    bool isResourceFile(const QUrl &url) const;
    // A collected item's file is read only while it lies inside the folder of the package
    // whose category lists it (a category without package: inside the resource root).
    bool isCollectedFile(const ZCategorize *category, const QUrl &url) const;
    // The file of the collected favourite of type with guid among categories; empty when there
    // is none or its file does not lie in its package (logged, naming it a kind).
    QUrl collectedFavoriteFile(const QList<QObject *> &categories, const QString &guid,
                               ZFavorite::ZFavoriteType type, const char *kind) const;
    // Creation by GUID: the usage count.
    static void countUse(const QString &guid);

    QObject &m_owner;
    ZLibraryContext &m_context;
    ZResourcePackages &m_packages;
    ZCategorize *m_visualTemplates = nullptr;
    ZCategorize *m_backgroundTemplates = nullptr;
    ZCategorize *m_backgroundAll = nullptr;
    ZCategorize *m_effectTemplates = nullptr;
    ZCategorize *m_frameTemplates = nullptr;
    ZCategorize *m_switcherTemplates = nullptr;
    ZCategorize *m_blenderTemplates = nullptr;
    ZSwitcherTemplate *m_defaultSwitcher = nullptr;
    ZTemplate *m_shapeGroupTemplate = nullptr;
    QMap<QUrl, ZCreatorOption *> m_creatorOptions;
    QMap<QUrl, ZTool *> m_creatorEditors;
    QMap<QUrl, ZAttributeEditor *> m_attributeEditors;
    // The collected backgrounds being read: a file that names its own GUID as its template
    // must not be read again inside itself.
    QSet<QString> m_collectedBackgroundsLoading;
};
