// Start-up and shut-down of the resource library: the built-in templates, the system template
// categories, the user packages in display order, the favourite packages of the mobile
// program, the index of map shapes and the library's shape editor.
#include "resource/ZResource.h"

#include "document/ZDocument.h"
#include "resource/Categorize/ZCategorize.h"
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

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMetaEnum>
#include <QQmlEngine>

// --- Built-in templates and system categories ---

// The built-in page switcher and shape-group template. They belong to the library; a new
// initialize() makes them afresh, since the shape group's attribute panel lies in the
// template root.
void ZResource::createBuiltinTemplates()
{
    deleteBuiltinTemplates();
    m_defaultSwitcher =
        new ZSwitcherTemplate(defaltSwitcher(), QStringLiteral("NULL"),
                              QUrl(QStringLiteral("qrc:/images/DefaultSwitcherIcon.png")),
                              QUrl(QStringLiteral("qrc:/qml/DefaultPageSwitcher.qml")));
    m_defaultSwitcher->setParent(this);

    const QString visualFolder =
        QDir(m_templatePath).absolutePath() + QLatin1Char('/') + ZLibraryPaths::VisualTemplates;
    m_shapeGroupTemplate = new ZTemplate(
        ZTemplate::TT_VISUAL, defaltShapeGroup(), QString(), QUrl(),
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
// --- end of built-in templates and system categories ---

// --- Start-up and shut-down ---

namespace {

ZCategorize *newSystemCategory()
{
    auto *category = new ZCategorize(nullptr);
    QQmlEngine::setObjectOwnership(category, QQmlEngine::CppOwnership);
    return category;
}

template <typename T> void deleteAndClear(T *&object)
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
    // The mobile program keeps the user's favourite documents and symbols in two packages of
    // its own, made on the first start.
    if (zekraValid() && zekra().isMobile()) {
        ensureFavoritePackage(favorityDocumentPackageGuid(), PT_DocumentTemplate);
        ensureFavoritePackage(favoritySymbolPackageGuid(), PT_Symbol);
    }

    if (m_mapNameIndex.isEmpty()) {
        indexSystemMapFiles();
        indexCustomMapFiles();
    }

    addCustomFont();
    save();

    createShapeEditor();

    emit registerComplete();
    emit resourceChanged();

    if (g_document && !m_closingConnection)
        m_closingConnection =
            connect(g_document, &ZDocument::closingDocument, this, &ZResource::onClosingDocument);
    connect(this, &ZResource::resourceChanged, this, &ZResource::onResourceChanged,
            Qt::UniqueConnection);
    connect(this, &ZResource::resourceChanged, this, &ZResource::packagesChanged,
            Qt::UniqueConnection);
    return true;
}

// The packages, the built-in templates, the map index and the roots stay; a later
// initialize() reads the library afresh.
void ZResource::uninitialize()
{
    // The marks of the packages' categories stay; a deleted category must not.
    for (ZCategorize **category :
         { &m_visualTemplates, &m_backgroundAll, &m_backgroundTemplates, &m_effectTemplates,
           &m_frameTemplates, &m_switcherTemplates, &m_blenderTemplates }) {
        m_modifiedCategorizes.remove(*category);
        deleteAndClear(*category);
    }
    clearUsedShapeStyles();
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
// --- end of start-up and shut-down ---

// --- Packages at start-up ---

QString ZResource::packageTypesToString(int flags)
{
    if ((flags & PT_ALL) == PT_ALL)
        return QStringLiteral("PT_ALL");
    const QMetaEnum kinds = QMetaEnum::fromType<PackageType>();
    QStringList words;
    for (int i = 0; i < kinds.keyCount(); ++i) {
        const int value = kinds.value(i);
        if (value != PT_ALL && (flags & value))
            words << QString::fromLatin1(kinds.key(i));
    }
    return words.join(QLatin1Char('|'));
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
    const QDir folder(root + QLatin1Char('/') + ZLibraryPaths::Packages);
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
    const QString indexPath = folder.absoluteFilePath(ZLibraryPaths::IndexFile);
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
    // QMap keeps its keys in ascending (ordinal) order.
    m_packages.append(found.values());
}

// A package that cannot be made on disk is not kept: the next start tries again.
void ZResource::ensureFavoritePackage(const QString &guid, PackageType type)
{
    if (findPackageByGuid(guid))
        return;
    auto *package = new ZResourcePackage(this);
    QQmlEngine::setObjectOwnership(package, QQmlEngine::CppOwnership);
    package->setType(type);
    package->setName(guid);
    package->setGuid(guid);
    const QDir packages(QDir(m_resourcePath).absoluteFilePath(ZLibraryPaths::Packages));
    if (!package->createNewInDir(packages)) {
        qWarning() << "the favourite package" << guid << "could not be made in"
                   << packages.absolutePath();
        delete package;
        return;
    }
    m_packages.append(package);
}
// --- end of packages at start-up ---

// --- Map index ---

namespace {

// The files of one map folder under the resource root, or none when the folder is missing.
QFileInfoList mapFiles(const QString &resourceRoot, const QLatin1String &folder,
                       const QString &pattern)
{
    const QDir dir(QDir(resourceRoot).absoluteFilePath(folder));
    if (!dir.exists())
        return {};
    return dir.entryInfoList(QStringList(pattern), QDir::Files, QDir::Unsorted);
}

} // namespace

// Every "path" element of a system map that has both an outline ("d") and a name ("title").
void ZResource::indexSystemMapFiles()
{
    const QFileInfoList files =
        mapFiles(m_resourcePath, ZLibraryPaths::SvgMapSystem, QStringLiteral("*.svg"));
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        QStringList names;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray content = file.readAll();
            file.close();
            QDomDocument document;
            if (!document.setContent(content))
                qWarning() << "the map file" << path << "is not XML";
            const QDomNodeList paths = document.elementsByTagName(QStringLiteral("path"));
            for (int i = 0; i < paths.count(); ++i) {
                const QDomElement element = paths.at(i).toElement();
                if (!element.hasAttribute(QStringLiteral("d")) ||
                    !element.hasAttribute(QStringLiteral("title")))
                    continue;
                const QString title = element.attribute(QStringLiteral("title"));
                m_mapNameIndex[title].insert(path);
                names << title.toLower();
            }
        }
        m_mapFileNames.insert(path, names.join(QLatin1Char(';')));
    }
}

void ZResource::indexCustomMapFiles()
{
    const QFileInfoList files =
        mapFiles(m_resourcePath, ZLibraryPaths::SvgMapCustom, QStringLiteral("*.zmap"));
    for (const QFileInfo &info : files)
        indexMapFile(info.absoluteFilePath());
}

void ZResource::indexMapFile(const QString &path)
{
    QStringList names;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        const QJsonValue paths = document.object().value(QLatin1String("paths"));
        if (paths.isObject()) {
            const QJsonObject shapes = paths.toObject();
            for (auto it = shapes.constBegin(); it != shapes.constEnd(); ++it) {
                m_mapNameIndex[it.key()].insert(path);
                names << it.key().toLower();
            }
        }
    }
    m_mapFileNames.insert(path, names.join(QLatin1Char(';')));
}
// --- end of map index ---
