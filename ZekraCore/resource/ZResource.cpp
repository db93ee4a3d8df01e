#include "resource/ZResource.h"

#include "document/ZBlender.h"
#include "document/ZDocument.h"
#include "document/ZDocumentTemplate.h"
#include "document/ZEditable.h"
#include "document/ZGeometry.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZShapePathTemplate.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/Template/ZSwitcherTemplate.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResourcePackage.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreatorOption.h"
#include "view/ZTool.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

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

#include <algorithm>
#include <utility>

// --- System templates ---

namespace {

// The built-in page switcher, which every new stage names.
const QString kDefaultSwitcherGuid = QStringLiteral("DefaultSwitcher");
const QString kShapeGroupGuid = QStringLiteral("36717AAC-9CA2-429F-9B2E-493A60DEA609");

} // namespace

// The built-in page switcher and shape-group template. They belong to the library; a new
// initialize() makes them afresh, since the shape group's attribute panel lies in the
// template root.
void ZResource::createBuiltinTemplates()
{
    deleteBuiltinTemplates();
    m_defaultSwitcher =
        new ZSwitcherTemplate(kDefaultSwitcherGuid, QStringLiteral("NULL"),
                              QUrl(QStringLiteral("qrc:/images/DefaultSwitcherIcon.png")),
                              QUrl(QStringLiteral("qrc:/qml/DefaultPageSwitcher.qml")));
    m_defaultSwitcher->setParent(this);

    const QString visualFolder =
        QDir(m_templatePath).absolutePath() + QLatin1Char('/') + ZLibraryPaths::VisualTemplates;
    m_shapeGroupTemplate = new ZTemplate(
        ZTemplate::TT_VISUAL, kShapeGroupGuid, QString(), QUrl(),
        QUrl(QStringLiteral("qrc:/qml/ShapeGroup.qml")), QUrl(QStringLiteral("ShapeEditor")),
        QUrl::fromLocalFile(visualFolder + QLatin1Char('/') +
                            ZLibraryPaths::ShapeGroupAttributeEditor));
    m_shapeGroupTemplate->setParent(this);
}

void ZResource::deleteBuiltinTemplates()
{
    delete m_defaultSwitcher;
    m_defaultSwitcher = nullptr;
    delete m_shapeGroupTemplate;
    m_shapeGroupTemplate = nullptr;
}

// Each system category folder is read by the category loader, whose template factories
// confine every template to the template root.
void ZResource::loadSystemTemplates()
{
    const QString root = QDir(m_templatePath).absolutePath();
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

ZCategorize *ZResource::templateCategory(TemplateCategory category) const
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

ZCategorizeItem *ZResource::findTemplate(TemplateCategory category, const QString &guid) const
{
    return qobject_cast<ZCategorizeItem *>(findItemInCategorize(templateCategory(category), guid));
}

ZCategorizeItem *ZResource::findAnyTemplate(const QString &guid) const
{
    for (int category = 0; category < TemplateCategoryCount; ++category) {
        if (ZCategorizeItem *item = findTemplate(TemplateCategory(category), guid))
            return item;
    }
    return nullptr;
}

QString ZResource::queryName(const QString &guid) const
{
    const ZCategorizeItem *item = findAnyTemplate(guid);
    return item ? item->name() : QString();
}

QString ZResource::queryIcon(const QString &guid) const
{
    const ZCategorizeItem *item = findAnyTemplate(guid);
    return item ? item->icon().toString() : QStringLiteral("qrc:/images/PageIcon.png");
}

QString ZResource::defaltBackground() const
{
    return QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");
}

QString ZResource::defaltSwitcher() const
{
    return kDefaultSwitcherGuid;
}

QString ZResource::defaltShapeGroup()
{
    return kShapeGroupGuid;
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

// The object that the QML of an accepted template makes, or null: the template must exist,
// be of the kind asked for and have a valid QML URL of the library.
QObject *ZResource::createTemplateObject(const ZTemplate *tpl, ZTemplate::ZTemplateType type,
                                         const QString &guid)
{
    if (!tpl || tpl->type() != type || !tpl->url().isValid())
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
    if (!isInitialized() || !zekraValid())
        return nullptr;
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
    // A geometry (the shape group's path among them) is carried by a new style shape.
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
    return createFromTemplate(EffectTemplates, ZTemplate::TT_EFFECT, "ZSymbolEffect", guid, args);
}

ZGrabObject *ZResource::createFrameByGuid(const QString &guid, const QVariant &args)
{
    return createFromTemplate(FrameTemplates, ZTemplate::TT_FRAME, "ZSymbolFrame", guid, args);
}

ZBackground *ZResource::createBackgroundByGuid(const QString &guid, const QVariant &args)
{
    return qobject_cast<ZBackground *>(createFromTemplate(
        BackgroundTemplates, ZTemplate::TT_BACKGROUND, "ZBackground", guid, args));
}

ZBackground *ZResource::createBackgroundByGuid(const QString &guid)
{
    return createBackgroundByGuid(guid, QVariant());
}

ZBlender *ZResource::createBlenderByGuid(const QString &guid)
{
    if (!isInitialized() || !zekraValid())
        return nullptr;
    const ZCategorizeItem *item = findTemplate(BlenderTemplates, guid);
    if (!item)
        return nullptr;
    if (!isLibraryQml(item->url())) {
        qWarning() << "the template" << guid << "is not a file of the library:" << item->url();
        return nullptr;
    }
    QObject *object = zekra().createQmlObjectByUrl(item->url());
    auto *blender = qobject_cast<ZBlender *>(object);
    if (object && !blender) {
        zekra().destoryQmlObject(object);
        return nullptr;
    }
    return blender;
}

// --- end of system templates ---

// --- The library object ---

ZResource::ZResource(QObject *parent) : QObject(parent) { }

ZResource::~ZResource()
{
    uninitialize();
    deleteBuiltinTemplates();
}

namespace {

ZCategorize *newSystemCategory()
{
    auto *category = new ZCategorize(nullptr);
    QQmlEngine::setObjectOwnership(category, QQmlEngine::CppOwnership);
    return category;
}

template<typename T>
void deleteAndClear(T *&object)
{
    delete object;
    object = nullptr;
}

} // namespace

bool ZResource::initialize(const QUrl &templateUrl, const QUrl &resourceUrl)
{
    if (m_visualTemplates || !templateUrl.isLocalFile() || !resourceUrl.isLocalFile())
        return false;

    m_visualTemplates = newSystemCategory();
    m_backgroundTemplates = newSystemCategory();
    m_backgroundAll = newSystemCategory();
    m_effectTemplates = newSystemCategory();
    m_frameTemplates = newSystemCategory();
    m_switcherTemplates = newSystemCategory();
    m_switcherTemplates->setType(ZCategorize::CT_SwitchTemplate);
    m_blenderTemplates = newSystemCategory();
    m_usedShapeStyleCategorize = new ZSubCategorize(nullptr);
    m_usedShapeStyleCategorize->setParent(this);
    m_usedShapeStyleCategorize->setName(QStringLiteral("used"));
    QQmlEngine::setObjectOwnership(m_usedShapeStyleCategorize, QQmlEngine::CppOwnership);

    m_templateUrl = templateUrl;
    m_resourceUrl = resourceUrl;
    m_templatePath = templateUrl.toLocalFile();
    m_resourcePath = resourceUrl.toLocalFile();
    emit registerStart();

    QDir().mkpath(m_templatePath);
    createBuiltinTemplates();
    loadSystemTemplates();

    QDir().mkpath(QDir(m_resourcePath).filePath(ZLibraryPaths::Packages));
    loadPackages();

    addCustomFont();
    save();

    emit registerComplete();
    emit resourceChanged();

    if (g_document && !m_closingConnection)
        m_closingConnection = connect(g_document, &ZDocument::closingDocument, this,
                                      &ZResource::onClosingDocument);
    connect(this, &ZResource::resourceChanged, this, &ZResource::onResourceChanged,
            Qt::UniqueConnection);
    connect(this, &ZResource::resourceChanged, this, &ZResource::packagesChanged,
            Qt::UniqueConnection);
    return true;
}

// The packages, the built-in templates and the roots stay; a later initialize() reads the
// library afresh.
void ZResource::uninitialize()
{
    // The marks of the packages' categories stay; a deleted category must not.
    for (ZCategorize **category : { &m_visualTemplates, &m_backgroundAll, &m_backgroundTemplates,
                                    &m_effectTemplates, &m_frameTemplates, &m_switcherTemplates,
                                    &m_blenderTemplates }) {
        m_modifiedCategorizes.remove(*category);
        deleteAndClear(*category);
    }
    deleteAndClear(m_usedShapeStyleCategorize);

    const auto destroy = [](QObject *object) {
        if (zekraValid())
            zekra().destoryQmlObject(object);
        else
            delete object;
    };
    const QList<ZTool *> tools = m_creatorEditors.values();
    m_creatorEditors.clear();
    for (ZTool *tool : tools)
        destroy(tool);
    const QList<ZCreatorOption *> options = m_creatorOptions.values();
    m_creatorOptions.clear();
    for (ZCreatorOption *option : options)
        destroy(option);

    removeCustomFont();

    // The connection, not the document: the document may be gone already.
    disconnect(m_closingConnection);
    m_closingConnection = QMetaObject::Connection();
}

QObject *ZResource::visualTemplatesObject() const
{
    return m_visualTemplates;
}

QObject *ZResource::backgroundTemplatesObject() const
{
    return m_backgroundTemplates;
}

QObject *ZResource::effectTemplatesObject() const
{
    return m_effectTemplates;
}

QObject *ZResource::frameTemplatesObject() const
{
    return m_frameTemplates;
}

QObject *ZResource::switcherTemplatesObject() const
{
    return m_switcherTemplates;
}

QObject *ZResource::blenderTemplatesObject() const
{
    return m_blenderTemplates;
}

QObject *ZResource::usedShapeStyleCategorizeObject() const
{
    return m_usedShapeStyleCategorize;
}

void ZResource::onClosingDocument() { }

void ZResource::onResourceChanged() { }
// --- end of the library object ---

// --- Fonts ---

void ZResource::addCustomFont()
{
    const QDir folder(
        QDir(QDir(m_templatePath).absolutePath()).filePath(ZLibraryPaths::FontFolder));
    QStringList filters;
    for (const QLatin1String &filter : ZLibraryPaths::FontFilters)
        filters << filter;
    const QFileInfoList files = folder.entryInfoList(filters, QDir::Files, QDir::Unsorted);
    int failures = 0;
    int successes = 0;
    for (const QFileInfo &file : files) {
        const QString path = file.absoluteFilePath();
        const int id = QFontDatabase::addApplicationFont(path);
        if (id == -1) {
            qDebug().noquote() << "load font failed:" << path;
            ++failures;
            continue;
        }
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (families.join(QLatin1Char(',')).isEmpty())
            qDebug() << "families name is empty";
        // Every family of the file counts as the library's own, so the families of a font
        // collection are listed as custom too.
        for (const QString &family : families) {
            if (!family.isEmpty())
                m_customFontFamilies.insert(family);
        }
        m_customFontIds.append(id);
        ++successes;
    }
    qDebug().noquote()
        << QStringLiteral("failed count: %1  successCount: %2").arg(failures).arg(successes);
}

// Only the fonts the library added go: other parts of the program may have added fonts of
// their own.
void ZResource::removeCustomFont()
{
    for (const int id : qAsConst(m_customFontIds))
        QFontDatabase::removeApplicationFont(id);
    m_customFontIds.clear();
    m_customFontFamilies.clear();
}

QVariantList ZResource::fontFamilies()
{
    if (m_fontFamilyList.isEmpty()) {
        static const QFontDatabase::WritingSystem systems[] = {
            QFontDatabase::SimplifiedChinese, QFontDatabase::TraditionalChinese,
            QFontDatabase::Latin,             QFontDatabase::Greek,
            QFontDatabase::Japanese,          QFontDatabase::Korean,
            QFontDatabase::Vietnamese
        };
        const QFontDatabase database;
        QStringList collected;
        QSet<QString> seen;
        for (const QFontDatabase::WritingSystem system : systems) {
            for (const QString &family : database.families(system)) {
                if (!seen.contains(family)) {
                    seen.insert(family);
                    collected << family;
                }
            }
        }
        QVariantList custom;
        QVariantList other;
        for (const QString &family : qAsConst(collected)) {
            if (family.isEmpty())
                continue;
            const bool own = m_customFontFamilies.contains(family);
            QVariantMap entry;
            entry.insert(QStringLiteral("family"), family);
            entry.insert(QStringLiteral("type"),
                         own ? QStringLiteral("custom") : QStringLiteral("system"));
            (own ? custom : other) << entry;
        }
        m_fontFamilyList = custom;
        if (!(zekraValid() && zekra().isMobile())) {
            QVariantMap separator;
            separator.insert(QStringLiteral("family"), QString());
            separator.insert(QStringLiteral("type"), QStringLiteral("split"));
            m_fontFamilyList << separator;
        }
        m_fontFamilyList << other;
    }
    return m_fontFamilyList;
}

QVariantList ZResource::findFamilies(const QString &str)
{
    const QString prefix = str.trimmed();
    if (prefix.isEmpty())
        return QVariantList();
    QStringList found;
    for (const QVariant &entry : fontFamilies()) {
        if (!entry.canConvert<QVariantMap>())
            continue;
        const QVariantMap map = entry.toMap();
        const auto family = map.constFind(QStringLiteral("family"));
        if (family == map.constEnd())
            continue;
        const QString name = family->toString();
        if (name.startsWith(prefix, Qt::CaseInsensitive))
            found << name;
    }
    std::sort(found.begin(), found.end());
    QVariantList result;
    for (const QString &name : qAsConst(found))
        result << name;
    return result;
}

bool ZResource::hasFontFamily(const QString &family) const
{
    if (m_allFontFamilies.isEmpty()) {
        const QStringList families = QFontDatabase().families();
        m_allFontFamilies = QSet<QString>(families.cbegin(), families.cend());
    }
    return m_allFontFamilies.contains(family);
}
// --- end of fonts ---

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
    for (auto it = m_modifiedCategorizes.begin(); it != m_modifiedCategorizes.end();) {
        if (m_packages.contains((*it)->package()))
            it = m_modifiedCategorizes.erase(it);
        else
            ++it;
    }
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
        QQmlEngine::setObjectOwnership(package, QQmlEngine::CppOwnership);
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
    if (!isInitialized() || !zekraValid())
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
    if (!isInitialized())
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

QObject *ZResource::queryCategoryItemByGuid(QObject *category, const QString &guid) const
{
    return findItemInCategorize(qobject_cast<ZCategorize *>(category), guid);
}

QObject *ZResource::queryCategoryItemByGuid(const QList<QObject *> &categories,
                                            const QString &guid) const
{
    return findItemInCategorizeList(categories, guid);
}
// --- end of user packages ---

// --- Operations that later work fills in ---
// Until then they answer an empty result and change nothing.

QList<QObject *> ZResource::imagePackages() const
{
    return {};
}

QList<QObject *> ZResource::textPackages() const
{
    return {};
}

QList<QObject *> ZResource::shapePackages() const
{
    return {};
}

QList<QObject *> ZResource::canvasPenPackages() const
{
    return {};
}

QList<QObject *> ZResource::documentTemplateCategorizeWithoutFavority() const
{
    return {};
}

QList<QObject *> ZResource::documentTemplatePackageWithoutFavority() const
{
    return {};
}

QList<QObject *> ZResource::backgroundCategorize() const
{
    return {};
}

QList<QObject *> ZResource::effectCategorize() const
{
    return {};
}

QList<QObject *> ZResource::shapeCategorize() const
{
    return {};
}

QList<QObject *> ZResource::shapeStyleCategorize() const
{
    return {};
}

QList<QObject *> ZResource::symbolCategorizes() const
{
    return {};
}

QList<QObject *> ZResource::symbolCategorizesWidthoutFavority() const
{
    return {};
}

QList<QObject *> ZResource::maskFrameCategorize() const
{
    return {};
}

QList<QObject *> ZResource::photoFrameCategorize() const
{
    return {};
}

QList<QObject *> ZResource::mapChartCategorize() const
{
    return {};
}

QList<QObject *> ZResource::brushStyleCategorize() const
{
    return {};
}

QList<QObject *> ZResource::brushShapeCategorize() const
{
    return {};
}

QObject *ZResource::backgroundAll() const
{
    return m_backgroundAll;
}

bool ZResource::collectDocumentAsTemplate(const QString &, const QString &)
{
    return false;
}

bool ZResource::collectBackground(ZBackground *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectSymbol(ZSymbol *, const QString &, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectShape(ZSymbolVisual *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectShapeStyle(ZSymbolVisual *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectEffectGroup(ZSymbolEffectGroup *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectMaskFrame(ZSymbol *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectPhotoFrame(ZSymbol *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectFrame(ZSymbol *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectMapChart(ZSymbol *, const QString &, const QString &)
{
    return false;
}

bool ZResource::collectBrushStyle(const QString &, const QString &)
{
    return false;
}

bool ZResource::collectBrushShape(const QString &, const QString &)
{
    return false;
}

bool ZResource::collectBrushShape(ZSymbolVisual *, const QString &, const QString &)
{
    return false;
}

bool ZResource::removeCategorizeItem(QObject *, const QString &)
{
    return false;
}

bool ZResource::modifyItemName(const QString &, const QString &)
{
    return false;
}

bool ZResource::modifyPackageName(QObject *, const QString &)
{
    return false;
}

bool ZResource::modifyPackageIcon(QObject *, const QUrl &)
{
    return false;
}

bool ZResource::modifyPackageVisible(QObject *, bool)
{
    return false;
}

bool ZResource::moveCategorizeItemPos(QObject *, const QVariantList &, int)
{
    return false;
}

bool ZResource::movePackagePos(int, int)
{
    return false;
}

bool ZResource::movePackagePos(QObject *, QObject *)
{
    return false;
}

QObject *ZResource::addNewPackage(ZResource::PackageType)
{
    return nullptr;
}

bool ZResource::removePackageByGuid(const QString &)
{
    return false;
}

QObject *ZResource::importPackage(const QUrl &, const QUrl &)
{
    return nullptr;
}

QObject *ZResource::importPackage(const QUrl &url)
{
    return importPackage(url, QUrl());
}

bool ZResource::exportPackage(const QUrl &, const QString &)
{
    return false;
}

QVariantMap ZResource::importTableFile(const QUrl &)
{
    return {};
}

// A category whose index could not be written keeps its mark, so the next save tries again.
void ZResource::save()
{
    const QList<ZCategorize *> categories = m_modifiedCategorizes.values();
    for (ZCategorize *category : categories) {
        if (!category || writeCategorizeIndex(category)) {
            m_modifiedCategorizes.remove(category);
        } else {
            qWarning() << "the index of the category" << category->name()
                       << "could not be written; it is tried again at the next save";
        }
    }
}

ZSymbol *ZResource::createSymbolByGuid(const QString &)
{
    return nullptr;
}

QObject *ZResource::createShapePath(const QString &pen, const QString &penBack,
                                    const QString &brush, const QString &bg, const QString &p,
                                    const QSizeF &ss, const QRectF &bbx)
{
    return ZShapePathTemplate::buildShape(pen, penBack, brush, bg, p, ss, bbx);
}

ZCreator *ZResource::queryTemplateCreator(const QString &, const QVariant &)
{
    return nullptr;
}

ZCreator *ZResource::queryTemplateCreator(const QString &guid)
{
    return queryTemplateCreator(guid, QVariant());
}

ZEditor *ZResource::getShapeEditor()
{
    return nullptr;
}

QVariantList ZResource::findMapResource(const QString &) const
{
    return {};
}

QUrl ZResource::getBrushShape(const QUrl &old)
{
    return old;
}

QVariantList ZResource::documentSizeTemplate() const
{
    return {};
}
// --- end of operations that later work fills in ---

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
