#include "resource/ZResource.h"

#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/ZResourcePackage.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QSettings>

#include <utility>

namespace {

const char *const kCategoryFolders[ZResource::TemplateCategoryCount] = { "Visual", "Background",
                                                                         "Effect", "Frame",
                                                                         "Blender" };

bool readJsonObject(const QString &path, QJsonObject &object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "can't parse" << path << error.errorString();
        return false;
    }
    if (!document.isObject())
        return false;
    object = document.object();
    return true;
}

// The templates of one category folder in the order of its "index.json": the template folders
// are read first, then the index's sub-categories pick them by GUID. Folders that the index
// does not list, and listed GUIDs without a folder, are left out; of two folders giving one
// GUID the first in name order counts.
QVector<ZTemplateInfo> loadTemplateCategory(const QString &folder, bool blender,
                                            const QString &libraryRoot)
{
    QVector<ZTemplateInfo> templates;
    const QDir dir(folder);
    if (!dir.exists())
        return templates;
    if (!zekraPathInsideFolder(folder, libraryRoot)) {
        qWarning() << "the template category" << folder << "lies outside the library";
        return templates;
    }
    QJsonObject index;
    if (!readJsonObject(dir.filePath(QStringLiteral("index.json")), index))
        return templates;

    QHash<QString, ZTemplateInfo> found;
    const QStringList entries = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = dir.filePath(entry);
        if (!zekraPathInsideFolder(path, libraryRoot)) {
            qWarning() << "the template folder" << path << "lies outside the library";
            continue;
        }
        ZTemplateInfo info;
        const bool loaded = blender ? info.loadBlender(path) : info.load(path, libraryRoot);
        if (loaded && !found.contains(info.guid))
            found.insert(info.guid, info);
    }

    const QJsonArray subs = index.value(QLatin1String("subs")).toArray();
    for (const QJsonValue &sub : subs) {
        if (!sub.isObject())
            continue;
        const QJsonArray items = sub.toObject().value(QLatin1String("items")).toArray();
        for (const QJsonValue &item : items) {
            const QString guid = item.isObject()
                ? item.toObject().value(QLatin1String("guid")).toString()
                : item.toString();
            const auto it = found.find(guid);
            if (it == found.end())
                continue;
            templates.append(it.value());
            found.erase(it);
        }
    }
    return templates;
}

} // namespace

ZResource::ZResource(QObject *parent) : QObject(parent) { }
ZResource::~ZResource() = default;

bool ZResource::initialize(const QUrl &templateUrl, const QUrl &resourceUrl)
{
    if (m_initialized || !templateUrl.isLocalFile() || !resourceUrl.isLocalFile())
        return false;
    m_templatePath = templateUrl.toLocalFile();
    m_resourcePath = resourceUrl.toLocalFile();
    m_initialized = true;
    loadSystemTemplates();
    loadPackages();
    emit resourceChanged();
    return true;
}

// The packages stay listed after uninitialize(); a later initialize() reads them afresh.
void ZResource::uninitialize()
{
    m_initialized = false;
    m_templatePath.clear();
    m_resourcePath.clear();
    for (QVector<ZTemplateInfo> &templates : m_templates)
        templates.clear();
}

void ZResource::loadSystemTemplates()
{
    const QString root = QDir(m_templatePath).absolutePath();
    const QDir categories(root + QStringLiteral("/systemLibrary/Template"));
    for (int category = 0; category < TemplateCategoryCount; ++category) {
        const QString folder = categories.filePath(QLatin1String(kCategoryFolders[category]));
        m_templates[category] = loadTemplateCategory(folder, category == BlenderTemplates, root);
    }
}

const ZTemplateInfo *ZResource::findTemplate(TemplateCategory category, const QString &guid) const
{
    if (category < 0 || category >= TemplateCategoryCount)
        return nullptr;
    for (const ZTemplateInfo &info : m_templates[category]) {
        if (info.guid == guid)
            return &info;
    }
    return nullptr;
}

const ZTemplateInfo *ZResource::findAnyTemplate(const QString &guid) const
{
    for (int category = 0; category < TemplateCategoryCount; ++category) {
        if (const ZTemplateInfo *info = findTemplate(TemplateCategory(category), guid))
            return info;
    }
    return nullptr;
}

QString ZResource::queryName(const QString &guid) const
{
    const ZTemplateInfo *info = findAnyTemplate(guid);
    return info ? info->name : QString();
}

QString ZResource::queryIcon(const QString &guid) const
{
    const ZTemplateInfo *info = findAnyTemplate(guid);
    return info ? info->icon.toString() : QStringLiteral("qrc:/images/PageIcon.png");
}

bool ZResource::hasFontFamily(const QString &family) const
{
    if (m_fontFamilies.isEmpty()) {
        const QStringList families = QFontDatabase().families();
        m_fontFamilies = QSet<QString>(families.cbegin(), families.cend());
    }
    return m_fontFamilies.contains(family);
}

QString ZResource::defaltBackground() const
{
    return QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
}

QString ZResource::defaltSwitcher() const
{
    return QStringLiteral("DefaultSwitcher");
}

bool ZResource::isLibraryQml(const QUrl &url) const
{
    if (url.scheme() == QLatin1String("qrc"))
        return true;
    return url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), m_templatePath);
}

ZGrabObject *ZResource::createFromTemplate(TemplateCategory category,
                                           ZTemplateInfo::ZTemplateType type, const char *className,
                                           const QString &guid, const QVariant &args)
{
    if (!m_initialized || !zekraValid())
        return nullptr;
    const ZTemplateInfo *info = findTemplate(category, guid);
    if (!info || info->type != type || !info->url.isValid())
        return nullptr;
    // Template QML runs with the program's rights: only the library's own files qualify.
    if (!isLibraryQml(info->url)) {
        qWarning() << "the template" << guid << "is not a file of the library:" << info->url;
        return nullptr;
    }
    QObject *object = zekra().createQmlObjectByUrl(info->url);
    if (!object)
        return nullptr;
    ZGrabObject *element =
        ZGrabObject::isClass(object, className) ? qobject_cast<ZGrabObject *>(object) : nullptr;
    if (!element) {
        qWarning() << "the template" << guid << "makes" << object->metaObject()->className()
                   << "where a" << className << "is expected";
        zekra().destoryQmlObject(object);
        return nullptr;
    }
    // Every class created here is editable: the arguments first, then the template GUID.
    if (auto *editable = qobject_cast<ZEditable *>(element)) {
        if (args.isValid())
            editable->setArgs(args);
        editable->setGuidTemplate(guid);
    }
    return element;
}

ZGrabObject *ZResource::createVisualByGuid(const QString &guid, const QVariant &args)
{
    return createFromTemplate(VisualTemplates, ZTemplateInfo::TT_VISUAL, "ZSymbolVisual", guid,
                              args);
}

ZGrabObject *ZResource::createEffectByGuid(const QString &guid, const QVariant &args)
{
    return createFromTemplate(EffectTemplates, ZTemplateInfo::TT_EFFECT, "ZSymbolEffect", guid,
                              args);
}

ZGrabObject *ZResource::createFrameByGuid(const QString &guid, const QVariant &args)
{
    return createFromTemplate(FrameTemplates, ZTemplateInfo::TT_FRAME, "ZSymbolFrame", guid, args);
}

ZBackground *ZResource::createBackgroundByGuid(const QString &guid, const QVariant &args)
{
    return qobject_cast<ZBackground *>(createFromTemplate(
        BackgroundTemplates, ZTemplateInfo::TT_BACKGROUND, "ZBackground", guid, args));
}

ZBlender *ZResource::createBlenderByGuid(const QString &guid)
{
    if (!m_initialized || !zekraValid())
        return nullptr;
    const ZTemplateInfo *info = findTemplate(BlenderTemplates, guid);
    if (!info)
        return nullptr;
    if (!isLibraryQml(info->url)) {
        qWarning() << "the template" << guid << "is not a file of the library:" << info->url;
        return nullptr;
    }
    QObject *object = zekra().createQmlObjectByUrl(info->url);
    auto *blender = qobject_cast<ZBlender *>(object);
    if (object && !blender) {
        zekra().destoryQmlObject(object);
        return nullptr;
    }
    return blender;
}

// --- Editors and attribute panels of templates ---
// No template names an editor or a panel yet: there is nothing to hand out or detach.
ZEditor *ZResource::queryTemplateEditor(ZEditable *)
{
    return nullptr;
}

ZAttributeEditor *ZResource::queryTemplateAttributeEditor(ZEditable *)
{
    return nullptr;
}

void ZResource::unbindingEditor(ZEditable *) { }

void ZResource::unbindingAttributeEditor(ZEditable *) { }
// --- end of editors and attribute panels ---

// --- User packages ---

int ZResource::packageTypesFromString(const QString &text)
{
    const QMetaEnum kinds = QMetaEnum::fromType<PackageType>();
    if (text.isEmpty())
        return PT_ALL;
    int flags = 0;
    for (const QString &word : text.split(QLatin1Char('|'))) {
        bool known = false;
        const int value = kinds.keyToValue(word.trimmed().toLatin1().constData(), &known);
        if (!known)
            return PT_ALL;
        flags |= value;
    }
    return flags;
}

void ZResource::loadPackages()
{
    qDeleteAll(m_packages);
    m_packages.clear();
    const QString root = QDir(m_resourcePath).absolutePath();
    const QDir folder(root + QStringLiteral("/Packages"));
    if (!folder.exists())
        return;
    if (!zekraPathInsideFolder(folder.absolutePath(), root)) {
        qWarning() << "the package folder" << folder.absolutePath() << "lies outside the library";
        return;
    }

    // By GUID; of two folders giving one GUID the later in name order counts.
    QMap<QString, ZResourcePackage *> found;
    const QStringList entries = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &entry : entries) {
        const QString path = folder.absoluteFilePath(entry);
        if (!zekraPathInsideFolder(path, root)) {
            qWarning() << "the package" << path << "lies outside the library";
            continue;
        }
        auto *package = new ZResourcePackage(this);
        if (!package->initialize(QUrl::fromLocalFile(path), root)) {
            delete package;
            continue;
        }
        delete found.value(package->guid());
        found.insert(package->guid(), package);
    }

    // The packages index gives the order and the visibility; a broken one is ignored.
    const QString indexPath = folder.absoluteFilePath(QStringLiteral("index.json"));
    QFile file(indexPath);
    if (file.exists() && zekraPathInsideFolder(indexPath, root) && file.open(QIODevice::ReadOnly)) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (!document.isArray())
            qWarning() << "the packages index" << indexPath
                       << "is not a JSON array:" << error.errorString();
        for (const QJsonValue &value : document.array()) {
            if (!value.isObject())
                continue;
            const QJsonObject entry = value.toObject();
            ZResourcePackage *package = found.take(entry.value(QLatin1String("guid")).toString());
            if (!package)
                continue;
            package->setVisible(entry.value(QLatin1String("visible")).toBool(true));
            m_packages.append(package);
        }
    }
    m_packages.append(found.values());
}

QList<QObject *> ZResource::stageCategorize() const
{
    QList<QObject *> categories;
    for (ZResourcePackage *package : m_packages) {
        if (package->visible() && package->stageCategorize())
            categories << package->stageCategorize();
    }
    return categories;
}

QList<QObject *> ZResource::documentTemplateCategorize() const
{
    QList<QObject *> categories;
    for (ZResourcePackage *package : m_packages) {
        ZCategorize *category = package->documentTemplateCategorize();
        if (package->visible() && category && !category->isEmpty())
            categories << category;
    }
    return categories;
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

bool ZResource::isResourceFile(const QUrl &url) const
{
    return url.isLocalFile() && zekraPathInsideFolder(url.toLocalFile(), m_resourcePath);
}

ZStage *ZResource::createStageByGuid(const QString &guid)
{
    if (!m_initialized || !zekraValid())
        return nullptr;
    auto *favorite = qobject_cast<ZFavorite *>(findItemInCategorizeList(stageCategorize(), guid));
    if (!favorite || favorite->type() != ZFavorite::FT_STAGE)
        return nullptr;
    // The folder was inside the library when it was read; it may have been replaced since.
    if (!isResourceFile(favorite->url())) {
        qWarning() << "the collected stage" << guid << "is not a file of the library";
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
    if (!m_initialized)
        return nullptr;
    auto *favorite =
        qobject_cast<ZFavorite *>(findItemInCategorizeList(documentTemplateCategorize(), guid));
    if (!favorite || favorite->type() != ZFavorite::FT_DOCUMENT)
        return nullptr;
    auto *docTemplate = new ZDocumentTemplate;
    // The document takes the template over, also when QML asked for it: the script engine
    // must never collect it.
    QQmlEngine::setObjectOwnership(docTemplate, QQmlEngine::CppOwnership);
    const QString path = favorite->url().toLocalFile();
    if (!isResourceFile(favorite->url()) || !QFileInfo(path).isFile())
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
// --- end of user packages ---

// --- Used shape styles ---

namespace {
std::function<void(ZStyleShape *)> g_usedShapeStyleObserver;
} // namespace

void ZResource::collectUsedShapeStyle(ZStyleShape *shape)
{
    if (g_usedShapeStyleObserver)
        g_usedShapeStyleObserver(shape);
}

namespace zresource_test {
void setUsedShapeStyleObserver(std::function<void(ZStyleShape *)> observer)
{
    g_usedShapeStyleObserver = std::move(observer);
}
} // namespace zresource_test
// --- end of used shape styles ---
