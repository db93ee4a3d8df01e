#include "resource/Categorize/ZAbstractCategorizeItem.h"

#include <QFileInfo>
#include <QQmlEngine>

namespace {

// Two folders are the same when their cleaned absolute paths are equal, or when both exist
// and resolve to the same canonical path. (QDir::operator== also compares name filters and
// sorting, which say nothing about the folder.)
bool sameFolder(const QString &path, const QString &canonicalPath, const QDir &other)
{
    const QString otherPath = QDir::cleanPath(other.absolutePath());
    if (path == otherPath)
        return true;
    if (canonicalPath.isEmpty())
        return false;
    const QString otherCanonical = other.canonicalPath();
    return !otherCanonical.isEmpty() && canonicalPath == otherCanonical;
}

} // namespace

ZAbstractCategorizeItem::ZAbstractCategorizeItem(QObject *parent) : QObject(parent)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

ZAbstractCategorizeItem::~ZAbstractCategorizeItem() = default;

QString ZAbstractCategorizeItem::guid() const
{
    return m_guid;
}

QString ZAbstractCategorizeItem::name() const
{
    return QString();
}

void ZAbstractCategorizeItem::setName(const QString &) { }

QUrl ZAbstractCategorizeItem::icon() const
{
    return QUrl();
}

bool ZAbstractCategorizeItem::visible() const
{
    return false;
}

void ZAbstractCategorizeItem::setVisible(bool) { }

bool ZAbstractCategorizeItem::removeFiles()
{
    return false;
}

void ZAbstractCategorizeItem::moveUrls(const QDir &, const QDir &) { }

bool ZAbstractCategorizeItem::serialize(QJsonObject &, bool, const QDir &)
{
    return false;
}

bool ZAbstractCategorizeItem::load(const QDir &)
{
    return false;
}

bool ZAbstractCategorizeItem::loadListed(const QDir &folder, const ZFolderContainment &,
                                         const QString &)
{
    return load(folder);
}

void ZAbstractCategorizeItem::setPackage(QObject *package)
{
    if (m_package == package)
        return;
    m_package = package;
    emit itemChanged();
}

bool ZAbstractCategorizeItem::moveUrl(QUrl &url, const QDir &from, const QDir &to)
{
    if (!url.isLocalFile())
        return false;
    const QFileInfo file(url.toLocalFile());
    QString folder = QDir::cleanPath(file.absolutePath());
    QString relative = file.fileName();
    // The path is walked as text, so a file that does not exist is handled too: QDir::cdUp
    // refuses to enter a folder that does not exist.
    while (!sameFolder(folder, QFileInfo(folder).canonicalFilePath(), from)) {
        if (QDir(folder).isRoot())
            return false;
        const QFileInfo info(folder);
        const QString parent = QDir::cleanPath(info.path());
        if (parent == folder)
            return false;
        relative = info.fileName() + QLatin1Char('/') + relative;
        folder = parent;
    }
    const QUrl moved = QUrl::fromLocalFile(QDir::cleanPath(to.absoluteFilePath(relative)));
    if (moved == url)
        return false;
    url = moved;
    return true;
}
