// Creation by template GUID: the elements made from template QML (visuals, backgrounds,
// effects, frames, page transitions) and the objects read back from collected items
// (backgrounds, effect groups, symbols, stages, document templates).
#include "resource/ZResource.h"

#include "Store/ZUserOperation.h"
#include "document/ZBackground.h"
#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/geometry/ZGeometry.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZBlenderTemplate.h"
#include "resource/Template/ZTemplate.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResourcePackage.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "visuals/ZShape.h"

#include <QDebug>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>

#include <memory>

namespace {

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
    auto *favorite =
        qobject_cast<ZFavorite *>(ZResource::findItemInCategorizeList(categories, guid, category));
    return favorite && favorite->type() == type ? favorite : nullptr;
}

} // namespace

QString ZResource::defaltBackground() const
{
    return QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
}

QString ZResource::defaltSwitcher() const
{
    return QStringLiteral("DefaultSwitcher");
}

QString ZResource::defaltShapeGroup()
{
    return QStringLiteral("36717AAC-9CA2-429F-9B2E-493A60DEA609");
}

// Every creation counts its GUID for the usage report, also when nothing is made.
void ZResource::countUse(const QString &guid)
{
    if (ZUserOperation *counter = userOperationPtr())
        counter->addOperation(guid);
}

// Template QML runs with the program's rights: only the library's own files and the
// program's resources qualify. Checked again at creation, since a folder may have been
// replaced after it was read.
bool ZResource::isLibraryQml(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    return url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), m_templatePath);
}

bool ZResource::isResourceFile(const QUrl &url) const
{
    return url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), m_resourcePath);
}

// A collected item's file is package content: it is read only while it lies inside the folder
// of the package whose category lists it (a category without package: inside the resource
// root). The folder was checked when it was read; it may have been replaced since.
bool ZResource::isCollectedFile(const ZCategorize *category, const QUrl &url) const
{
    if (!url.isLocalFile())
        return false;
    const ZResourcePackage *package = category ? category->package() : nullptr;
    if (!package)
        return isResourceFile(url);
    return package->resUrl().isLocalFile() &&
        zekraPathInsideFolder(url.toLocalFile(), package->resUrl().toLocalFile());
}

// The object that the QML of an accepted template makes, or null: the template must exist,
// be of the kind asked for and have a valid QML URL of the library.
QObject *ZResource::createTemplateObject(const ZTemplate *tpl, ZTemplate::ZTemplateType type,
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

ZGrabObject *ZResource::createFromTemplate(TemplateCategory category, ZTemplate::ZTemplateType type,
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

ZGrabObject *ZResource::createVisualByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    // The built-in shape group is found without a search.
    const ZTemplate *tpl = guid == defaltShapeGroup()
        ? m_shapeGroupTemplate
        : qobject_cast<ZTemplate *>(findTemplate(VisualTemplates, guid));
    QObject *object = createTemplateObject(tpl, ZTemplate::TT_VISUAL, guid);
    if (!object)
        return nullptr;
    if (ZGrabObject::isClass(object, "ZSymbolVisual")) {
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

ZGrabObject *ZResource::createEffectByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    return createFromTemplate(EffectTemplates, ZTemplate::TT_EFFECT, "ZSymbolEffect", guid, args);
}

ZGrabObject *ZResource::createFrameByGuid(const QString &guid, const QVariant &args)
{
    countUse(guid);
    return createFromTemplate(FrameTemplates, ZTemplate::TT_FRAME, "ZSymbolFrame", guid, args);
}

// A background template of the right type is used when there is one; otherwise the GUID
// names a collected background.
ZBackground *ZResource::createBackgroundByGuid(const QString &guid, const QVariant &args)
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
        auto *item = qobject_cast<ZCategorizeItem *>(
            findItemInCategorizeList(backgroundCategorize(), guid, &category));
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

ZBackground *ZResource::createBackgroundByGuid(const QString &guid)
{
    return createBackgroundByGuid(guid, QVariant());
}

// Only a page-transition template with a valid QML URL is instantiated; the blender keeps no
// template GUID.
ZBlender *ZResource::createBlenderByGuid(const QString &guid)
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

ZSymbol *ZResource::createSymbolByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    ZCategorize *category = nullptr;
    const ZFavorite *favorite =
        findFavorite(symbolCategorizes(), guid, ZFavorite::FT_SYMBOL, &category);
    if (!favorite)
        return nullptr;
    if (!isCollectedFile(category, favorite->url())) {
        qWarning() << "the collected symbol" << guid << "is not a file of its package";
        return nullptr;
    }
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    if (!symbol->loadFromUrl(favorite->url(), false))
        return nullptr;
    QQmlEngine::setObjectOwnership(symbol.get(), QQmlEngine::CppOwnership);
    return symbol.release();
}

// A collected effect group is stored as a symbol that carries it: the symbol is read, the
// group taken off it, and the symbol deleted.
ZSymbolEffectGroup *ZResource::createEffectGroupByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    ZCategorize *category = nullptr;
    const ZFavorite *favorite =
        findFavorite(effectCategorize(), guid, ZFavorite::FT_EFFECT, &category);
    if (!favorite)
        return nullptr;
    if (!isCollectedFile(category, favorite->url())) {
        qWarning() << "the collected effect group" << guid << "is not a file of its package";
        return nullptr;
    }
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    if (!symbol->loadFromUrl(favorite->url(), false))
        return nullptr;
    ZSymbolEffectGroup *group = symbol->effect();
    if (!group)
        return nullptr;
    symbol->setEffect(nullptr, false);
    group->setParent(&zekra());
    QQmlEngine::setObjectOwnership(group, QQmlEngine::CppOwnership);
    return group;
}

ZStage *ZResource::createStageByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized() || !zekraValid())
        return nullptr;
    ZCategorize *category = nullptr;
    const ZFavorite *favorite =
        findFavorite(stageCategorize(), guid, ZFavorite::FT_STAGE, &category);
    if (!favorite)
        return nullptr;
    if (!isCollectedFile(category, favorite->url())) {
        qWarning() << "the collected stage" << guid << "is not a file of its package";
        return nullptr;
    }
    ZGrabObject *object = ZGrabObject::loadFromUrl(favorite->url(), false);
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

ZDocumentTemplate *ZResource::createDocumentTemplateByGuid(const QString &guid)
{
    countUse(guid);
    if (!isInitialized())
        return nullptr;
    ZCategorize *category = nullptr;
    const ZFavorite *favorite =
        findFavorite(documentTemplateCategorize(), guid, ZFavorite::FT_DOCUMENT, &category);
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

QObject *ZResource::currentDocumentTemplateStageSubCategorize() const
{
    const ZDocumentTemplate *docTemplate = g_document ? g_document->documentTemplate() : nullptr;
    // A template that names no sub-category has no further stages; an empty name must not
    // pick the first sub-category of some package.
    if (!docTemplate || docTemplate->guidStageSubCategorize().isEmpty())
        return nullptr;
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
