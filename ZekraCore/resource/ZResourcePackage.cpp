#include "resource/ZResourcePackage.h"

#include "resource/Categorize/ZCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryHelpers.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

ZResourcePackage::ZResourcePackage(QObject *parent) : QObject(parent) { }

ZResourcePackage::~ZResourcePackage()
{
    deleteCategories();
}

void ZResourcePackage::deleteCategories()
{
    delete m_documentTemplateCategorize;
    m_documentTemplateCategorize = nullptr;
    delete m_stageCategorize;
    m_stageCategorize = nullptr;
    for (ZCategorize **category :
         { &m_backgroundCategorize, &m_effectCategorize, &m_symbolCategorize }) {
        delete *category;
        *category = nullptr;
    }
}

bool ZResourcePackage::initialize(const QUrl &url, const QString &libraryRoot)
{
    if (!url.isLocalFile())
        return false;
    const QDir dir(url.toLocalFile());
    const QString indexPath = dir.absoluteFilePath(QStringLiteral("index.json"));
    if (!dir.exists() || !QFile::exists(indexPath))
        return false;
    if (!zekraPathInsideFolder(indexPath, libraryRoot)) {
        qWarning() << "the package" << dir.absolutePath() << "lies outside the library";
        return false;
    }
    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject()) {
        qWarning() << "the package index" << indexPath
                   << "is not a JSON object:" << error.errorString();
        return false;
    }
    const QJsonObject index = document.object();
    const QString guid = index.value(QLatin1String("guid")).toString();
    if (!zekraIsPlainFolderName(guid)) {
        qWarning() << "the package" << dir.absolutePath() << "has the unusable GUID" << guid;
        return false;
    }

    m_resUrl = url;
    setName(index.value(QLatin1String("name")).toString());
    m_guid = guid;
    emit guidChanged();
    // A number outside the 64-bit range has no integer value: it counts as no author.
    const double author = index.value(QLatin1String("authorId")).toDouble(-1);
    const qint64 authorId = author > -9.2e18 && author < 9.2e18 ? qint64(author) : -1;
    if (authorId != m_authorId) {
        m_authorId = authorId;
        emit authorIdChanged();
    }
    const QString icon = index.value(QLatin1String("icon")).toString();
    if (!icon.isEmpty())
        m_iconUrl = QUrl(icon);
    const int type =
        ZResource::packageTypesFromString(index.value(QLatin1String("type")).toString());
    if (type != m_type) {
        m_type = type;
        emit typeChanged();
    }

    // The categories of the package's kinds replace any held before.
    deleteCategories();
    const QString root = dir.absolutePath();
    if (m_type & ZResource::PT_DocumentTemplate) {
        m_stageCategorize = new ZCategorize(this);
        initCategorizeByDir(QDir(root + QStringLiteral("/Document/Stage")), *m_stageCategorize,
                            ZCategorize::CT_Stage, libraryRoot);
        m_documentTemplateCategorize = new ZCategorize(this);
        initCategorizeByDir(QDir(root + QStringLiteral("/Document/Template")),
                            *m_documentTemplateCategorize, ZCategorize::CT_Document, libraryRoot);
    }
    // Collected backgrounds, effect groups and symbols.
    const struct
    {
        ZResource::PackageType flag;
        ZCategorize **category;
        QLatin1String folder;
        ZCategorize::CategorizeType kind;
    } collected[] = {
        { ZResource::PT_Background, &m_backgroundCategorize, ZLibraryPaths::PackageBackgrounds,
          ZCategorize::CT_Background },
        { ZResource::PT_Effect, &m_effectCategorize, ZLibraryPaths::PackageEffectGroups,
          ZCategorize::CT_Effect },
        { ZResource::PT_Symbol, &m_symbolCategorize, ZLibraryPaths::PackageSymbols,
          ZCategorize::CT_Symbol },
    };
    for (const auto &kind : collected) {
        if (!(m_type & kind.flag))
            continue;
        *kind.category = new ZCategorize(this);
        initCategorizeByDir(QDir(root + kind.folder), **kind.category, kind.kind, libraryRoot);
    }
    // Every category carries the package's name, whatever its own index says.
    setName(m_name);
    m_loaded = true;
    return true;
}

void ZResourcePackage::setName(const QString &name)
{
    m_name = name;
    for (ZCategorize *category :
         { m_documentTemplateCategorize, m_stageCategorize, m_backgroundCategorize,
           m_effectCategorize, m_symbolCategorize }) {
        if (category)
            category->setName(name);
    }
    emit nameChanged();
}

void ZResourcePackage::setVisible(bool visible)
{
    m_visible = visible;
    emit visibleChanged();
}

QObject *ZResourcePackage::stageCategorizeObject() const
{
    return m_stageCategorize;
}

QObject *ZResourcePackage::documentTemplateCategorizeObject() const
{
    return m_documentTemplateCategorize;
}

ZCategorize *ZResourcePackage::createCompatibleCategory(const QString &subFolder)
{
    auto *category = new ZCategorize(this);
    category->setName(m_name);
    category->setGuid(createGuidString());
    if (m_resUrl.isLocalFile())
        category->setDir(QDir(QDir(m_resUrl.toLocalFile()).absolutePath() + subFolder));
    return category;
}

ZCategorize *ZResourcePackage::backgroundCategorize()
{
    if (!m_backgroundCategorize && (m_type & ZResource::PT_Background))
        m_backgroundCategorize = createCompatibleCategory(ZLibraryPaths::PackageBackgrounds);
    return m_backgroundCategorize;
}

ZCategorize *ZResourcePackage::symbolCategorize()
{
    if (!m_symbolCategorize && (m_type & ZResource::PT_Symbol))
        m_symbolCategorize = createCompatibleCategory(ZLibraryPaths::PackageSymbols);
    return m_symbolCategorize;
}

ZCategorize *ZResourcePackage::effectCategorize()
{
    if (!m_effectCategorize && (m_type & ZResource::PT_Effect))
        m_effectCategorize = createCompatibleCategory(ZLibraryPaths::PackageEffectGroups);
    return m_effectCategorize;
}

QObject *ZResourcePackage::backgroundCategorizeObject()
{
    return backgroundCategorize();
}

QObject *ZResourcePackage::symbolCategorizeObject()
{
    return symbolCategorize();
}

QObject *ZResourcePackage::effectCategorizeObject()
{
    return effectCategorize();
}

void ZResourcePackage::setGuid(const QString &guid)
{
    m_guid = guid;
    emit guidChanged();
}

void ZResourcePackage::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    emit typeChanged();
}

bool ZResourcePackage::updateIndexFile()
{
    if (m_name.isEmpty() || m_guid.isEmpty() || !m_resUrl.isLocalFile())
        return false;
    const QDir dir(m_resUrl.toLocalFile());
    qDebug() << "fi writeable:" << QFileInfo(dir.absolutePath()).isWritable();
    const QString path = dir.absoluteFilePath(ZLibraryPaths::IndexFile);
    qDebug() << "updateIndexFile" << path;
    const QJsonObject index {
        { QStringLiteral("name"), m_name },
        { QStringLiteral("guid"), m_guid },
        { QStringLiteral("authorId"), double(m_authorId) },
        { QStringLiteral("icon"),
          m_iconUrl.isLocalFile() ? QStringLiteral("icon") : m_iconUrl.toString() },
        { QStringLiteral("type"), ZResource::packageTypesToString(m_type) },
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(index).toJson(QJsonDocument::Indented));
    return file.commit();
}

// The GUID becomes a folder name only when it names exactly one folder inside parent.
bool ZResourcePackage::createNewInDir(const QDir &parent)
{
    if (m_name.isEmpty() || m_guid.isEmpty())
        return false;
    const QString folder = zekraJoinChild(parent.absolutePath(), m_guid);
    if (folder.isEmpty() || QFileInfo::exists(folder) || !QDir(parent).mkdir(m_guid))
        return false;
    m_resUrl = QUrl::fromLocalFile(folder);
    const bool written = updateIndexFile();
    if (!written) {
        // An empty folder left behind would block the next attempt.
        QDir(parent).rmdir(m_guid);
        return false;
    }
    return initialize(m_resUrl, parent.absolutePath());
}
