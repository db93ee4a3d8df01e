#pragma once

#include "document/ZBackground.h"
#include "resource/Template/ZTemplateInfo.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <functional>

class ZAbstractCategorizeItem;
class ZAttributeEditor;
class ZBlender;
class ZCategorize;
class ZDocumentTemplate;
class ZEditable;
class ZEditor;
class ZGrabObject;
class ZResourcePackage;
class ZStage;
class ZStyleShape;
class ZSubCategorize;

// The resource library: system templates and user packages on disk. QML singleton "Resource".
//
// The system templates are read at initialize() from the category folders
// "systemLibrary/Template/Visual", "Background", "Effect", "Frame" and "Blender" under the
// template folder: each holds an "index.json" that lists the templates by GUID in its
// sub-categories, and one folder per template (ZTemplateInfo). Only listed templates are
// loaded; a template folder or QML file that leaves the template folder is not used.
//
// The user packages are read at initialize() from "Packages" under the resource folder: one
// folder per package (ZResourcePackage), listed in the order and with the visibility that
// "Packages/index.json" gives (an array of {"guid", "visible"}); packages it does not list
// follow in GUID order. A package folder, category folder or item folder that leaves the
// resource folder is not read.
class ZEKRACORE_EXPORT ZResource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *currentDocumentTemplateStageSubCategorize READ
                   currentDocumentTemplateStageSubCategorize NOTIFY resourceChanged)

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

    explicit ZResource(QObject *parent = nullptr);
    ~ZResource() override;

    // Points the library at its template and resource folders and reads the system
    // templates. False when already initialised or when either URL is not a local file.
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl);
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    QString templatePath() const { return m_templatePath; }
    QString resourcePath() const { return m_resourcePath; }

    // The name (icon) of the template with that GUID, searched through the visual,
    // background, effect, frame and page-transition templates in this order; the empty text
    // ("qrc:/images/PageIcon.png") when there is none.
    Q_INVOKABLE QString queryName(const QString &guid) const;
    Q_INVOKABLE QString queryIcon(const QString &guid) const;
    // True when family is exactly (case-sensitive) one of the font database's families; the
    // family list is read on the first call and kept.
    Q_INVOKABLE bool hasFontFamily(const QString &family) const;

    // Elements made from the template with that GUID (GUIDs compared exactly) through the
    // engine's QML loader: a ZSymbolVisual (ZSymbolEffect, ZSymbolFrame, ZBackground) from a
    // template of its kind in its category. A valid args is handed to the element's
    // setArgs() first; then the element gets the template GUID. Null when no such template
    // exists, its QML does not load, or it makes an object of another class (which is
    // destroyed). The element belongs to the engine object until the caller takes it over.
    // Saved items are recreated through these.
    ZGrabObject *createVisualByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createEffectByGuid(const QString &guid, const QVariant &args);
    ZGrabObject *createFrameByGuid(const QString &guid, const QVariant &args);
    ZBackground *createBackgroundByGuid(const QString &guid, const QVariant &args);
    // The blender of the blender template with that GUID; null as above.
    ZBlender *createBlenderByGuid(const QString &guid);

    // The GUID of the background template that every new stage gets.
    QString defaltBackground() const;
    // The GUID of the built-in page switcher that every new stage gets.
    QString defaltSwitcher() const;

    // The template with that GUID in one category, or null. The pointer is valid until the
    // library is uninitialised.
    enum TemplateCategory {
        VisualTemplates,
        BackgroundTemplates,
        EffectTemplates,
        FrameTemplates,
        BlenderTemplates,
        TemplateCategoryCount
    };
    const ZTemplateInfo *findTemplate(TemplateCategory category, const QString &guid) const;
    // The template with that GUID in the first category that holds it, or null.
    const ZTemplateInfo *findAnyTemplate(const QString &guid) const;

    // --- User packages ---
    // The packages in display order, hidden ones included.
    QList<ZResourcePackage *> packages() const { return m_packages; }
    // The stage categories of the visible packages, in package order.
    QList<QObject *> stageCategorize() const;
    // The document-template categories of the visible packages whose first sub-category
    // holds an item, in package order.
    QList<QObject *> documentTemplateCategorize() const;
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

    // --- Editors and attribute panels of templates ---
    // The on-page editor / attribute panel that the template of element names, re-targeted
    // to element; null when the template names none. (Templates naming them are not read yet.)
    ZEditor *queryTemplateEditor(ZEditable *element);
    ZAttributeEditor *queryTemplateAttributeEditor(ZEditable *element);
    // Clears the target of every cached editor / panel that points at element; the element
    // calls these while it is destroyed.
    void unbindingEditor(ZEditable *element);
    void unbindingAttributeEditor(ZEditable *element);
    // --- end of editors and attribute panels ---

    // --- Used shape styles ---
    // Keeps the current style of shape in the library's category of used shape styles; a
    // collecting style shape calls it after every change of its style. Keeps nothing yet.
    void collectUsedShapeStyle(ZStyleShape *shape);
    // --- end of used shape styles ---

signals:
    // The library's content changed (also at the end of initialize()).
    void resourceChanged();

private:
    void loadSystemTemplates();
    void loadPackages();
    bool isResourceFile(const QUrl &url) const;
    ZGrabObject *createFromTemplate(TemplateCategory category, ZTemplateInfo::ZTemplateType type,
                                    const char *className, const QString &guid,
                                    const QVariant &args);
    bool isLibraryQml(const QUrl &url) const;

    bool m_initialized = false;
    QVector<ZTemplateInfo> m_templates[TemplateCategoryCount];
    QString m_templatePath;
    QString m_resourcePath;
    mutable QSet<QString> m_fontFamilies;
    QList<ZResourcePackage *> m_packages;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ZResource::PackageTypes)

namespace zresource_test {
// Test hook: called with the shape each time collectUsedShapeStyle is asked to keep a style.
// An empty function turns it off.
ZEKRACORE_EXPORT void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer);
} // namespace zresource_test
