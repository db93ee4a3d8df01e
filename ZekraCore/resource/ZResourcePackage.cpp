#include "resource/ZResourcePackage.h"

#include "resource/Categorize/ZCategorize.h"
#include "resource/ZCategorizeIndex.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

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
    // Every category carries the package's name, whatever its own index says.
    setName(m_name);
    m_loaded = true;
    return true;
}

void ZResourcePackage::setName(const QString &name)
{
    m_name = name;
    for (ZCategorize *category : { m_documentTemplateCategorize, m_stageCategorize }) {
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
