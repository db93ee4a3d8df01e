#include "resource/ZTemplateLibrary.h"

#include "document/ZAttributeEditor.h"
#include "document/ZBackground.h"
#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZEditor.h"
#include "document/ZGrabObject.h"
#include "document/ZKnownTemplates.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "document/arguments/ZArgument.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZUsageReport.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZPaintingTools.h"
#include "resource/ZResourcePackage.h"
#include "resource/ZResourcePackages.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZCreatorOption.h"
#include "visuals/ShapeEditor/ZMobileShapeEditor.h"
#include "visuals/ShapeEditor/ZShapeEditor.h"
#include "visuals/ZShape.h"
#include "visuals/ZTextShape.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalBlocker>

#include <memory>

namespace {
const QString kShapeEditorName = QStringLiteral("ShapeEditor");

// The name under which a tool made in code is kept.
QString toolName(const ZTool *tool)
{
    return tool->name();
}

void destroyToolObject(QObject *object)
{
    if (!object)
        return;
    if (zekraValid())
        zekra().destoryQmlObject(object);
    else
        delete object;
}

// Hands object to the cache: owned by C++ (QML reads it), and dropped from the cache should
// anyone else delete it, so the cache never holds a dangling pointer.
template <typename T>
void keepInCache(QObject *library, QMap<QUrl, T *> &cache, const QUrl &key, T *object)
{
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    cache.insert(key, object);
    QObject::connect(object, &QObject::destroyed, library, [&cache, object]() {
        for (auto it = cache.begin(); it != cache.end();) {
            if (it.value() == object)
                it = cache.erase(it);
            else
                ++it;
        }
    });
}

// The template whose tools serve an element with that template GUID: the built-in shape
// group, else the first visual, background, effect or frame template with the GUID.
ZTemplate *toolTemplate(const ZTemplateLibrary &library, const QString &guid)
{
    if (guid == ZTemplateLibrary::defaltShapeGroup())
        return library.shapeGroupTemplate();
    const QList<QObject *> categories = { library.visualTemplates(), library.backgroundTemplates(),
                                          library.effectTemplates(), library.frameTemplates() };
    return qobject_cast<ZTemplate *>(ZResourcePackages::findItemInCategorizeList(categories, guid));
}

// Sets the template GUID of a tool and always tells its listeners.
void setEditorTemplate(ZEditor *editor, const QString &guid)
{
    if (editor->guidTemplate() == guid)
        emit editor->guidTemplateChanged();
    else
        editor->setGuidTemplate(guid);
}

// Appends item to the sub-category named subName of category, made when there is none.
bool appendRegistered(ZCategorize *category, const QString &subName, ZAbstractCategorizeItem *item)
{
    ZSubCategorize *sub = category->querySubCategorize(subName);
    if (!sub) {
        sub = new ZSubCategorize(category);
        sub->setName(subName);
    }
    if (sub->appendItem(item))
        return true;
    delete item;
    return false;
}

bool isRegistered(ZCategorize *category, const QString &guid)
{
    return !category || ZResourcePackages::findItemInCategorize(category, guid);
}

// A template is instantiated only when it is of the kind asked for and names a valid QML URL.
bool isAcceptedTemplate(const ZTemplate *tpl, ZTemplate::ZTemplateType type)
{
    return tpl && tpl->type() == type && tpl->url().isValid();
}

// The favourite with that GUID in the first of categories that lists it, when it is of the
// kind asked for; its category goes to category.
ZFavorite *findFavorite(const QList<QObject *> &categories, const QString &guid,
                        ZFavorite::ZFavoriteType type, ZCategorize **category)
{
    auto *favorite = qobject_cast<ZFavorite *>(
        ZResourcePackages::findItemInCategorizeList(categories, guid, category));
    return favorite && favorite->type() == type ? favorite : nullptr;
}

} // namespace

ZTemplateLibrary::ZTemplateLibrary(QObject &owner, ZLibraryContext &context,
                                   ZResourcePackages &packages)
    : m_owner(owner), m_context(context), m_packages(packages)
{ }

ZTemplateLibrary::~ZTemplateLibrary()
{
    destroyCategories();
    destroyTools();
    deleteBuiltinTemplates();
}

// --- Built-in templates and system categories ---

namespace {

ZCategorize *newSystemCategory()
{
    auto *category = new ZCategorize(nullptr);
    QQmlEngine::setObjectOwnership(category, QQmlEngine::CppOwnership);
    return category;
}

} // namespace

void ZTemplateLibrary::createCategories()
{
    m_visualTemplates = newSystemCategory();
    m_backgroundTemplates = newSystemCategory();
    m_backgroundAll = newSystemCategory();
    m_effectTemplates = newSystemCategory();
    m_frameTemplates = newSystemCategory();
    m_switcherTemplates = newSystemCategory();
    m_switcherTemplates->setType(ZCategorize::CT_SwitchTemplate);
    m_blenderTemplates = newSystemCategory();
}

// The marks of the packages' categories stay; a deleted category must not.
void ZTemplateLibrary::destroyCategories()
{
    for (ZCategorize **category :
         { &m_visualTemplates, &m_backgroundAll, &m_backgroundTemplates, &m_effectTemplates,
           &m_frameTemplates, &m_switcherTemplates, &m_blenderTemplates }) {
        m_context.modifiedCategorizes().remove(*category);
        delete *category;
        *category = nullptr;
    }
}

// The built-in page switcher and shape-group template belong to the library object.
void ZTemplateLibrary::createBuiltinTemplates()
{
    deleteBuiltinTemplates();
    m_defaultSwitcher =
        new ZSwitcherTemplate(defaltSwitcher(), QStringLiteral("NULL"),
                              QUrl(QStringLiteral("qrc:/images/DefaultSwitcherIcon.png")),
                              QUrl(QStringLiteral("qrc:/qml/DefaultPageSwitcher.qml")));
    m_defaultSwitcher->setParent(&m_owner);

    const QString visualFolder = QDir(m_context.templatePath()).absolutePath() + QLatin1Char('/') +
        ZLibraryPaths::VisualTemplates;
    m_shapeGroupTemplate = new ZTemplate(
        ZTemplate::TT_VISUAL, defaltShapeGroup(), QString(), QUrl(),
        QUrl(QStringLiteral("qrc:/qml/ShapeGroup.qml")), QUrl(QStringLiteral("ShapeEditor")),
        QUrl::fromLocalFile(visualFolder + QLatin1Char('/') +
                            ZLibraryPaths::ShapeGroupAttributeEditor));
    m_shapeGroupTemplate->setParent(&m_owner);
}

void ZTemplateLibrary::deleteBuiltinTemplates()
{
    delete m_defaultSwitcher;
    m_defaultSwitcher = nullptr;
    delete m_shapeGroupTemplate;
    m_shapeGroupTemplate = nullptr;
}

// Each system category folder is read by the category loader, whose template factories
// confine every template to the template root.
void ZTemplateLibrary::loadSystemTemplates()
{
    const QString root = QDir(m_context.templatePath()).absolutePath();
    const struct
    {
        ZCategorize *category;
        QLatin1String folder;
        ZCategorize::CategorizeType kind;
    } categories[] = {
        { m_visualTemplates, ZLibraryPaths::VisualTemplates, ZCategorize::CT_VisualTemplate },
        { m_backgroundTemplates, ZLibraryPaths::BackgroundTemplates,
          ZCategorize::CT_BackgroundTemplate },
        { m_effectTemplates, ZLibraryPaths::EffectTemplates, ZCategorize::CT_EffectTemplate },
        { m_frameTemplates, ZLibraryPaths::FrameTemplates, ZCategorize::CT_FrameTemplate },
        { m_blenderTemplates, ZLibraryPaths::BlenderTemplates, ZCategorize::CT_BlenderTemplate },
    };
    for (const auto &system : categories) {
        if (system.category)
            initCategorizeByDir(QDir(root + QLatin1Char('/') + system.folder), *system.category,
                                system.kind, root);
    }
}

// The aggregate only lists the sub-categories (insertSubCategorize): they stay owned by their
// own category, and the aggregate drops one as soon as it is deleted, so no read ever meets a
// deleted sub-category.
QObject *ZTemplateLibrary::backgroundAll() const
{
    if (!m_backgroundAll || !m_backgroundTemplates)
        return m_backgroundAll;
    const QList<QObject *> packageCategories = m_packages.backgroundCategorize();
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
// --- end of built-in templates and system categories ---

// --- Queries ---

ZCategorize *ZTemplateLibrary::templateCategory(TemplateCategory category) const
{
    switch (category) {
    case VisualTemplates:
        return m_visualTemplates;
    case BackgroundTemplates:
        return m_backgroundTemplates;
    case EffectTemplates:
        return m_effectTemplates;
    case FrameTemplates:
        return m_frameTemplates;
    case SwitcherTemplates:
        return m_switcherTemplates;
    case BlenderTemplates:
        return m_blenderTemplates;
    case TemplateCategoryCount:
        break;
    }
    return nullptr;
}

ZCategorizeItem *ZTemplateLibrary::findTemplate(TemplateCategory category,
                                                const QString &guid) const
{
    return qobject_cast<ZCategorizeItem *>(
        ZResourcePackages::findItemInCategorize(templateCategory(category), guid));
}

ZCategorizeItem *ZTemplateLibrary::findAnyTemplate(const QString &guid) const
{
    for (int category = 0; category < TemplateCategoryCount; ++category) {
        if (ZCategorizeItem *item = findTemplate(TemplateCategory(category), guid))
            return item;
    }
    return nullptr;
}

QString ZTemplateLibrary::defaltBackground()
{
    return ZKnownTemplates::DefaultBackground;
}

QString ZTemplateLibrary::defaltSwitcher()
{
    return QStringLiteral("DefaultSwitcher");
}

QString ZTemplateLibrary::defaltShapeGroup()
{
    return ZKnownTemplates::DefaultShapeGroup;
}

// Every creation counts its GUID for the usage report, also when nothing is made.
void ZTemplateLibrary::countUse(const QString &guid)
{
    if (ZUsageReport *counter = ZUsageReport::installed())
        counter->countUse(guid);
}

// Template QML runs with the program's rights: only the library's own files and the
// program's resources qualify. Checked again at creation, since a folder may have been
// replaced after it was read.
bool ZTemplateLibrary::isLibraryQml(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    return url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), m_context.templatePath());
}

bool ZTemplateLibrary::isResourceFile(const QUrl &url) const
{
    return url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), m_context.resourcePath());
}

// A collected item's file is package content: it is read only while it lies inside the folder
// of the package whose category lists it (a category without package: inside the resource
// root). The folder was checked when it was read; it may have been replaced since.
bool ZTemplateLibrary::isCollectedFile(const ZCategorize *category, const QUrl &url) const
{
    if (!url.isLocalFile())
        return false;
    const ZResourcePackage *package = category ? category->package() : nullptr;
    if (!package)
        return isResourceFile(url);
    return package->resUrl().isLocalFile() &&
        zekraPathInsideFolder(url.toLocalFile(), package->resUrl().toLocalFile());
}

QUrl ZTemplateLibrary::collectedFavoriteFile(const QList<QObject *> &categories,
                                             const QString &guid, ZFavorite::ZFavoriteType type,
                                             const char *kind) const
{
    ZCategorize *category = nullptr;
    const ZFavorite *favorite = findFavorite(categories, guid, type, &category);
    if (!favorite)
        return QUrl();
    if (!isCollectedFile(category, favorite->url())) {
        qWarning() << "the collected" << kind << guid << "is not a file of its package";
        return QUrl();
    }
    return favorite->url();
}

// The object that the QML of an accepted template makes, or null: the template must exist,
// be of the kind asked for and have a valid QML URL of the library.
QObject *ZTemplateLibrary::createTemplateObject(const ZTemplate *tpl, ZTemplate::ZTemplateType type,
                                                const QString &guid)
{
    if (!isAcceptedTemplate(tpl, type))
        return nullptr;
    if (!isLibraryQml(tpl->url())) {
        qWarning() << "the template" << guid << "is not a file of the library:" << tpl->url();
        return nullptr;
    }
    return zekra().createQmlObjectByUrl(tpl->url());
}

ZGrabObject *ZTemplateLibrary::createFromTemplate(TemplateCategory category,
                                                  ZTemplate::ZTemplateType type,
                                                  const char *className, const QString &guid,
                                                  const QVariant &args)
{
    if (!isInitialized() || !zekraValid())
        return nullptr;
    QObject *object =
        createTemplateObject(qobject_cast<ZTemplate *>(findTemplate(category, guid)), type, guid);
    if (!object)
        return nullptr;
    ZGrabObject *element =
        ZGrabObject::isClass(object, className) ? qobject_cast<ZGrabObject *>(object) : nullptr;
    auto *editable = qobject_cast<ZEditable *>(element);
    if (!editable) {
        qWarning() << "the template" << guid << "makes" << object->metaObject()->className()
                   << "where a" << className << "is expected";
        zekra().destoryQmlObject(object);
        return nullptr;
    }
    // As for a visual: the arguments first, then the template GUID.
    if (args.isValid())
        editable->setArgs(args);
    editable->setGuidTemplate(guid);
    return element;
}

ZGrabObject *ZTemplateLibrary::createVisualByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    // The built-in shape group is found without a search.
    const ZTemplate *tpl = guid == defaltShapeGroup()
        ? m_shapeGroupTemplate
        : qobject_cast<ZTemplate *>(findTemplate(VisualTemplates, guid));
    QObject *object = nullptr;
    if (guid == ZKnownTemplates::TextShape && isAcceptedTemplate(tpl, ZTemplate::TT_VISUAL)) {
        // The text shape is the program's own visual, which its template's QML only names: it
        // is made directly, without running QML (an import makes tens of thousands of them),
        // and belongs to the engine object as the QML objects do.
        auto *shape = new ZTextShape();
        shape->setParent(&zekra());
        setArgumentsEditRoot(shape);
        object = shape;
    } else {
        object = createTemplateObject(tpl, ZTemplate::TT_VISUAL, guid);
    }
    if (!object)
        return nullptr;
    if (qobject_cast<ZSymbolVisual *>(object)) {
        if (auto *visual = qobject_cast<ZEditable *>(object)) {
            if (args.isValid())
                visual->setArgs(args);
            visual->setGuidTemplate(guid);
            return visual;
        }
    }
    // A geometry (the shape group's path among them) is carried by a new style shape; the
    // geometry learns its template before its arguments, and the shape carries it too.
    if (auto *geometry = qobject_cast<ZGeometry *>(object)) {
        geometry->setGuidTemplate(guid);
        if (args.isValid())
            geometry->setArgs(args);
        if (ZShape *shape = ZShape::createShape(geometry, QStringLiteral("Style"))) {
            shape->setGuidTemplate(guid);
            return shape;
        }
    }
    qWarning() << "the template" << guid << "makes" << object->metaObject()->className()
               << "where a visual or a geometry is expected";
    zekra().destoryQmlObject(object);
    return nullptr;
}

ZGrabObject *ZTemplateLibrary::createEffectByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    return createFromTemplate(EffectTemplates, ZTemplate::TT_EFFECT, "ZSymbolEffect", guid, args);
}

ZGrabObject *ZTemplateLibrary::createFrameByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    return createFromTemplate(FrameTemplates, ZTemplate::TT_FRAME, "ZSymbolFrame", guid, args);
}

// A background template of the right type is used when there is one; otherwise the GUID
// names a collected background.
ZBackground *ZTemplateLibrary::createBackgroundByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    ZBackground *background = nullptr;
    const auto *tpl = qobject_cast<ZTemplate *>(findTemplate(BackgroundTemplates, guid));
    if (isAcceptedTemplate(tpl, ZTemplate::TT_BACKGROUND)) {
        background = qobject_cast<ZBackground *>(createFromTemplate(
            BackgroundTemplates, ZTemplate::TT_BACKGROUND, "ZBackground", guid, args));
    } else {
        ZCategorize *category = nullptr;
        auto *item = qobject_cast<ZCategorizeItem *>(ZResourcePackages::findItemInCategorizeList(
            m_packages.backgroundCategorize(), guid, &category));
        if (!item)
            return nullptr;
        if (!isCollectedFile(category, item->url())) {
            qWarning() << "the collected background" << guid << "is not a file of its package";
            return nullptr;
        }
        if (m_collectedBackgroundsLoading.contains(guid)) {
            qWarning() << "the collected background" << guid << "names itself as its template";
            return nullptr;
        }
        // Whatever kind of favourite it is, only a background is kept; it keeps the template
        // GUID stored in its file.
        m_collectedBackgroundsLoading.insert(guid);
        ZGrabObject *object = ZGrabObject::loadFromUrl(item->url(), false);
        m_collectedBackgroundsLoading.remove(guid);
        background = qobject_cast<ZBackground *>(object);
        if (object && !background) {
            qWarning() << "the collected background" << guid << "holds a"
                       << object->metaObject()->className();
            delete object;
        }
    }
    if (background)
        QQmlEngine::setObjectOwnership(background, QQmlEngine::CppOwnership);
    return background;
}

// Only a page-transition template with a valid QML URL is instantiated; the blender keeps no
// template GUID.
ZBlender *ZTemplateLibrary::createBlenderByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    const auto *tpl = qobject_cast<ZBlenderTemplate *>(findTemplate(BlenderTemplates, guid));
    if (!tpl || !tpl->url().isValid())
        return nullptr;
    if (!isLibraryQml(tpl->url())) {
        qWarning() << "the template" << guid << "is not a file of the library:" << tpl->url();
        return nullptr;
    }
    QObject *object = zekra().createQmlObjectByUrl(tpl->url());
    auto *blender = qobject_cast<ZBlender *>(object);
    if (!blender) {
        if (object)
            qWarning() << "the template" << guid << "makes" << object->metaObject()->className()
                       << "where a blender is expected";
        zekra().destoryQmlObject(object);
        return nullptr;
    }
    return blender;
}

ZSymbol *ZTemplateLibrary::createSymbolByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    const QUrl file =
        collectedFavoriteFile(m_packages.symbolCategorizes(), guid, ZFavorite::FT_SYMBOL, "symbol");
    if (file.isEmpty())
        return nullptr;
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    if (!symbol->loadFromUrl(file, false))
        return nullptr;
    QQmlEngine::setObjectOwnership(symbol.get(), QQmlEngine::CppOwnership);
    return symbol.release();
}

// A collected effect group is stored as a symbol that carries it: the symbol is read, the
// group taken off it, and the symbol deleted.
ZSymbolEffectGroup *ZTemplateLibrary::createEffectGroupByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    const QUrl file = collectedFavoriteFile(m_packages.effectCategorize(), guid,
                                            ZFavorite::FT_EFFECT, "effect group");
    if (file.isEmpty())
        return nullptr;
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    if (!symbol->loadFromUrl(file, false))
        return nullptr;
    ZSymbolEffectGroup *group = symbol->effect();
    if (!group)
        return nullptr;
    symbol->setEffect(nullptr, false);
    group->setParent(&zekra());
    QQmlEngine::setObjectOwnership(group, QQmlEngine::CppOwnership);
    return group;
}

ZStage *ZTemplateLibrary::createStageByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    const QUrl file =
        collectedFavoriteFile(m_packages.stageCategorize(), guid, ZFavorite::FT_STAGE, "stage");
    if (file.isEmpty())
        return nullptr;
    ZGrabObject *object = ZGrabObject::loadFromUrl(file, false);
    auto *stage = qobject_cast<ZStage *>(object);
    if (object && !stage) {
        qWarning() << "the collected stage" << guid << "holds a"
                   << object->metaObject()->className();
        delete object;
        return nullptr;
    }
    if (stage)
        QQmlEngine::setObjectOwnership(stage, QQmlEngine::CppOwnership);
    return stage;
}

ZDocumentTemplate *ZTemplateLibrary::createDocumentTemplateByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized())
        return nullptr;
    ZCategorize *category = nullptr;
    const ZFavorite *favorite = findFavorite(m_packages.documentTemplateCategorize(), guid,
                                             ZFavorite::FT_DOCUMENT, &category);
    if (!favorite)
        return nullptr;
    auto *docTemplate = new ZDocumentTemplate;
    // The document takes the template over, also when QML asked for it: the script engine
    // must never collect it.
    QQmlEngine::setObjectOwnership(docTemplate, QQmlEngine::CppOwnership);
    // A missing file, or one that no longer lies in its package, gives empty fields.
    const QString path = favorite->url().toLocalFile();
    if (!QFileInfo(path).isFile() || !isCollectedFile(category, favorite->url()))
        return docTemplate;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("INFO"));
    const auto text = [&settings](const char *key) {
        return settings.value(QLatin1String(key), QString()).toString();
    };
    docTemplate->m_guidMainStage = text("MainStage");
    docTemplate->m_guidStageSubCategorize = text("SubStageCategorize");
    docTemplate->m_uniformSwitcher = text("UniformSwitcher");
    return docTemplate;
}

// --- Icons and names of templates ---

QString ZTemplateLibrary::queryName(const QString &guid) const
{
    const ZCategorizeItem *item = findAnyTemplate(guid);
    return item ? item->name() : QString();
}

QString ZTemplateLibrary::queryIcon(const QString &guid) const
{
    const ZCategorizeItem *item = findAnyTemplate(guid);
    return item ? item->icon().toString() : QStringLiteral("qrc:/images/PageIcon.png");
}
// --- end of icons and names of templates ---

// --- Tool objects by URL ---

// Tool QML is template QML: it runs only from the template root or the program's
// resources. A relative URL is a tool name, and a missing file names no tool; neither makes
// anything.
QObject *ZTemplateLibrary::createToolObject(const QUrl &url)
{
    if (!zekraValid() || !url.isValid() || url.isRelative())
        return nullptr;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return nullptr;
    if (!isLibraryQml(url)) {
        qWarning() << "the tool" << url << "is not a file of the library";
        return nullptr;
    }
    return zekra().createQmlObjectByUrl(url);
}

template <class Tool> Tool *ZTemplateLibrary::createToolAs(const QUrl &url)
{
    QObject *object = createToolObject(url);
    auto *tool = qobject_cast<Tool *>(object);
    if (!tool)
        destroyToolObject(object);
    return tool;
}

template <class Tool>
Tool *ZTemplateLibrary::queryCreatorEditor(const QUrl &url, bool (*mayLoad)(const QUrl &))
{
    // Creators and editors share the cache: a tool of the other kind found here is no answer.
    const auto cached = m_creatorEditors.constFind(url);
    if (cached != m_creatorEditors.constEnd())
        return qobject_cast<Tool *>(cached.value());
    if (mayLoad(url)) {
        Tool *tool = createToolAs<Tool>(url);
        if (tool)
            keepInCache(this, m_creatorEditors, url, static_cast<ZTool *>(tool));
        return tool;
    }
    // An empty URL names no tool; it must not find a tool whose name is empty.
    const QString name = url.toString();
    if (name.isEmpty())
        return nullptr;
    for (ZTool *tool : qAsConst(m_creatorEditors)) {
        if (toolName(tool) == name)
            return qobject_cast<Tool *>(tool);
    }
    return nullptr;
}

ZCreator *ZTemplateLibrary::queryCreatorByNameUrl(const QUrl &url)
{
    return queryCreatorEditor<ZCreator>(url, [](const QUrl &tool) { return tool.isValid(); });
}

ZEditor *ZTemplateLibrary::queryEditorByNameUrl(const QUrl &url)
{
    return queryCreatorEditor<ZEditor>(url, [](const QUrl &tool) {
        return tool.isValid() && zekraValid() && zekra().urlEnable(tool);
    });
}

ZCreatorOption *ZTemplateLibrary::queryCreatorOptionByNameUrl(const QUrl &url)
{
    if (ZCreatorOption *option = m_creatorOptions.value(url))
        return option;
    if (!url.isValid())
        return nullptr;
    ZCreatorOption *option = createToolAs<ZCreatorOption>(url);
    if (option)
        keepInCache(this, m_creatorOptions, url, option);
    return option;
}

bool ZTemplateLibrary::registerCreatorEditor(const QUrl &url)
{
    // Equal texts give equal keys.
    const QUrl key(url.toString());
    if (m_creatorEditors.contains(key))
        return true;
    QObject *object = createToolObject(url);
    auto *tool = qobject_cast<ZTool *>(object);
    if (!qobject_cast<ZCreator *>(object) && !qobject_cast<ZEditor *>(object)) {
        destroyToolObject(object);
        return false;
    }
    keepInCache(this, m_creatorEditors, key, tool);
    return true;
}

bool ZTemplateLibrary::registerCreatorEditor(ZTool *tool)
{
    if (!qobject_cast<ZCreator *>(tool) && !qobject_cast<ZEditor *>(tool))
        return false;
    const QUrl key(toolName(tool));
    if (m_creatorEditors.contains(key))
        return false;
    keepInCache(this, m_creatorEditors, key, tool);
    return true;
}

void ZTemplateLibrary::createShapeEditor()
{
    ZEditor *editor = nullptr;
    if (zekraValid() && zekra().isMobile())
        editor = new ZMobileShapeEditor;
    else
        editor = new ZShapeEditor;
    if (!registerCreatorEditor(editor))
        delete editor;
}

void ZTemplateLibrary::createCanvasEditor()
{
    ZPaintingTools *tools = ZPaintingTools::installed();
    ZEditor *editor = tools ? tools->createCanvasEditor() : nullptr;
    if (editor && !registerCreatorEditor(editor))
        delete editor;
}
// --- end of tool objects by URL ---

// --- Tools bound to templates and elements ---

ZCreator *ZTemplateLibrary::queryTemplateCreator(const QString &guid, const QVariant &parameter)
{
    const auto *tpl =
        qobject_cast<ZTemplate *>(ZResourcePackages::findItemInCategorize(m_visualTemplates, guid));
    if (!tpl)
        return nullptr;
    ZCreator *creator = queryCreatorByNameUrl(tpl->creator());
    if (!creator)
        return nullptr;
    // The listeners hear of the new template once the parameter is in place too.
    creator->setGuidTemplate(guid);
    creator->setParameter(parameter.isValid() ? parameter : tpl->creatorParameter());
    emit creator->guidTemplateChanged();
    return creator;
}

ZEditor *ZTemplateLibrary::queryTemplateEditor(ZEditable *target)
{
    if (!target)
        return nullptr;
    const ZTemplate *tpl = toolTemplate(*this, target->guidTemplate());
    if (!tpl)
        return nullptr;
    ZEditor *editor = queryEditorByNameUrl(tpl->editor());
    if (!editor)
        return nullptr;
    setEditorTemplate(editor, target->guidTemplate());
    editor->setTarget(target);
    return editor;
}

ZAttributeEditor *ZTemplateLibrary::queryTemplateAttributeEditor(ZEditable *target)
{
    if (!target)
        return nullptr;
    for (ZAttributeEditor *panel : qAsConst(m_attributeEditors)) {
        if (panel->target() == target) {
            panel->setGuidTemplate(target->guidTemplate());
            panel->setTarget(target);
            return panel;
        }
    }

    QUrl key;
    if (const ZTemplate *tpl = toolTemplate(*this, target->guidTemplate())) {
        key = tpl->attributeEditor();
    } else {
        // Pages without template share the library's page panel; nothing else has one.
        if (!qobject_cast<ZPage *>(target) || m_context.templatePath().isEmpty())
            return nullptr;
        QDir().mkpath(m_context.templatePath());
        key = QUrl::fromLocalFile(QDir(m_context.templatePath()).absolutePath() + QLatin1Char('/') +
                                  ZLibraryPaths::Common + QLatin1Char('/') +
                                  ZLibraryPaths::PageAttributeEditor);
    }

    QObject *object = m_attributeEditors.value(key);
    if (!object)
        object = createToolObject(key);
    if (!object)
        return nullptr;
    auto *panel = qobject_cast<ZAttributeEditor *>(object);
    if (!panel) {
        destroyToolObject(object);
        return nullptr;
    }
    // The panel accepts only elements of its own template.
    panel->setGuidTemplate(target->guidTemplate());
    panel->setTarget(target);
    if (!m_attributeEditors.contains(key))
        keepInCache(this, m_attributeEditors, key, panel);
    return panel;
}

ZEditor *ZTemplateLibrary::getShapeEditor()
{
    ZEditor *editor = queryEditorByNameUrl(QUrl(kShapeEditorName));
    if (!editor || !g_designer)
        return nullptr;
    const QList<ZSymbol *> selection = g_designer->symbolSelection();
    if (selection.isEmpty())
        return nullptr;
    auto *shape = qobject_cast<ZShape *>(selection.first()->visual());
    if (!shape)
        return nullptr;
    setEditorTemplate(editor, shape->guidTemplate());
    editor->setTarget(shape);
    return editor;
}

void ZTemplateLibrary::unbindingEditor(ZEditable *element)
{
    const QList<ZTool *> tools = m_creatorEditors.values();
    for (ZTool *tool : tools) {
        auto *editor = qobject_cast<ZEditor *>(tool);
        if (editor && editor->target() == element)
            editor->setTarget(nullptr);
    }
}

void ZTemplateLibrary::unbindingAttributeEditor(ZEditable *element)
{
    const QList<ZAttributeEditor *> panels = m_attributeEditors.values();
    for (ZAttributeEditor *panel : panels) {
        if (panel->target() == element)
            panel->setTarget(nullptr);
    }
}
// --- end of tools bound to templates and elements ---

// --- Templates registered at run time ---

bool ZTemplateLibrary::registerVisual(const QString &subCategorize, const QString &guid,
                                      const QString &name, const QUrl &icon, const QUrl &define,
                                      const QUrl &attributeEditor, const QUrl &creator,
                                      const QUrl &editor)
{
    if (isRegistered(m_visualTemplates, guid))
        return false;
    return appendRegistered(m_visualTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_VISUAL, guid, name, icon, define, editor,
                                          attributeEditor, creator, QUrl()));
}

bool ZTemplateLibrary::registerBackground(const QString &subCategorize, const QString &guid,
                                          const QString &name, const QUrl &icon, const QUrl &define,
                                          const QUrl &attributeEditor, const QUrl &editor)
{
    if (isRegistered(m_backgroundTemplates, guid))
        return false;
    return appendRegistered(m_backgroundTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_BACKGROUND, guid, name, icon, define,
                                          editor, attributeEditor, QUrl(), QUrl()));
}

bool ZTemplateLibrary::registerEffect(const QString &subCategorize, const QString &guid,
                                      const QString &name, const QUrl &icon, const QUrl &define,
                                      const QUrl &attributeEditor, const QUrl &editor)
{
    if (isRegistered(m_effectTemplates, guid))
        return false;
    return appendRegistered(m_effectTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_EFFECT, guid, name, icon, define, editor,
                                          attributeEditor, QUrl(), QUrl()));
}

bool ZTemplateLibrary::registerFrame(const QString &subCategorize, const QString &guid,
                                     const QString &name, const QUrl &icon, const QUrl &define,
                                     const QUrl &attributeEditor, const QUrl &editor)
{
    if (isRegistered(m_frameTemplates, guid))
        return false;
    return appendRegistered(m_frameTemplates, subCategorize,
                            new ZTemplate(ZTemplate::TT_FRAME, guid, name, icon, define, editor,
                                          attributeEditor, QUrl(), QUrl()));
}

bool ZTemplateLibrary::registerBlender(const QString &subCategorize, const QString &guid,
                                       const QString &name, const QUrl &icon, const QUrl &define)
{
    if (isRegistered(m_blenderTemplates, guid))
        return false;
    return appendRegistered(m_blenderTemplates, subCategorize,
                            new ZBlenderTemplate(guid, name, icon, define));
}

bool ZTemplateLibrary::registerSwitcher(const QString &subCategorize, const QString &guid,
                                        const QString &name, const QUrl &icon, const QUrl &define)
{
    if (isRegistered(m_switcherTemplates, guid))
        return false;
    return appendRegistered(m_switcherTemplates, subCategorize,
                            new ZSwitcherTemplate(guid, name, icon, define));
}

// --- end of templates registered at run time ---

// --- Closing the document and shut-down ---

// The panels go without telling their listeners: they are deleted at once.
void ZTemplateLibrary::freeAttributeEditors()
{
    const QList<ZAttributeEditor *> panels = m_attributeEditors.values();
    m_attributeEditors.clear();
    for (ZAttributeEditor *panel : panels) {
        {
            const QSignalBlocker quiet(panel);
            panel->setTarget(nullptr);
        }
        delete panel;
    }
}

void ZTemplateLibrary::freeCreatorOptions()
{
    const QList<ZCreatorOption *> options = m_creatorOptions.values();
    m_creatorOptions.clear();
    for (ZCreatorOption *option : options)
        destroyToolObject(option);
}

void ZTemplateLibrary::destroyTools()
{
    const QList<ZTool *> tools = m_creatorEditors.values();
    m_creatorEditors.clear();
    for (ZTool *tool : tools)
        destroyToolObject(tool);
    const QList<ZCreatorOption *> options = m_creatorOptions.values();
    m_creatorOptions.clear();
    for (ZCreatorOption *option : options)
        destroyToolObject(option);
}
// --- end of closing the document and shut-down ---
