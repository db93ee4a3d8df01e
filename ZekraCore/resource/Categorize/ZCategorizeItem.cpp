/*
 * Manages an item's URLs and its folder on disk, including the wait for an icon file that does not
 * exist yet. A call to icon() that finds no file starts the watch, and iconWatcherChanged ends it
 * once the file is there and announces the item. The folder to watch or release is computed from
 * m_iconUrl, so the watch has to be stopped before that URL changes. Deleting the folder depends
 * on the parent chain from item to sub-category to category, which supplies the limits for the
 * path checks.
 */
#include "resource/Categorize/ZCategorizeItem.h"

#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZekraCore.h"

#include <QDebug>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

// The resource root of the library that holds category: the library that owns its package,
// else the process's library; empty when there is none.
QString resourceRootOf(const ZCategorize *category)
{
    if (ZResourcePackage *package = category->package()) {
        // A package without a parent, or with one of another class, makes the cast null and falls
        // through to the process's library.
        if (auto *library = qobject_cast<ZResource *>(package->parent()))
            return library->resourcePath();
    }
    if (zekraValid())
        return resource().resourcePath();
    return QString();
}

} // namespace

ZCategorizeItem::ZCategorizeItem(const QString &guid, const QString &name, const QUrl &iconUrl,
                                 const QUrl &url)
    : ZAbstractCategorizeItem(nullptr), m_name(name), m_iconUrl(iconUrl), m_url(url)
{
    m_guid = guid;
}

ZCategorizeItem::~ZCategorizeItem()
{
    // Qt drops the signal connection by itself, but the folder would stay registered in the shared
    // watcher.
    unwatchIconFolder();
}

QUrl ZCategorizeItem::icon() const
{
    if (m_iconUrl.isLocalFile() && QFileInfo(m_iconUrl.toLocalFile()).isFile())
        return m_iconUrl;
    watchIconFolder();
    return QUrl();
}

void ZCategorizeItem::setGuid(const QString &guid)
{
    storeAndAnnounce(m_guid, guid);
}

void ZCategorizeItem::setName(const QString &name)
{
    storeAndAnnounce(m_name, name);
}

void ZCategorizeItem::setVisible(bool visible)
{
    storeAndAnnounce(m_visible, visible);
}

void ZCategorizeItem::setUrl(const QUrl &url)
{
    storeAndAnnounce(m_url, url);
}

void ZCategorizeItem::setIcon(const QUrl &url)
{
    if (url == m_iconUrl)
        return;
    // Must precede the assignment: iconFolder() would otherwise name the new folder and the old
    // one would stay watched.
    unwatchIconFolder();
    m_iconUrl = url;
    emit itemChanged();
}

bool ZCategorizeItem::removeFiles()
{
    if (isTemplate() || !m_url.isLocalFile())
        return false;
    auto *sub = qobject_cast<ZSubCategorize *>(parent());
    ZCategorize *category = sub ? sub->category() : nullptr;
    if (!category || !category->hasDir())
        return false;
    const QString root = resourceRootOf(category);
    if (root.isEmpty())
        return false;

    // A main file "/lib/cat/a/favority.json" gives the folder "/lib/cat/a". If the file lay
    // directly in "/lib/cat", the result would be the category folder itself, which the strict
    // check below refuses.
    const QString folder = QFileInfo(m_url.toLocalFile()).absolutePath();
    const QFileInfo info(folder);
    const QString categoryFolder = category->dir().absolutePath();
    // A link is never followed: removing through it would empty the folder it points at.
    if (info.isSymLink() || !info.isDir() ||
        !zekraPathStrictlyInsideFolder(folder, categoryFolder) ||
        !zekraPathInsideFolder(categoryFolder, root)) {
        qWarning() << "the library item" << m_guid << "keeps its folder" << folder
                   << "which does not lie inside its category" << categoryFolder;
        return false;
    }
    // Links inside the folder are removed themselves, not what they point at.
    return QDir(info.canonicalFilePath()).removeRecursively();
}

void ZCategorizeItem::moveUrls(const QDir &from, const QDir &to)
{
    // Worked out on a copy, because unwatchIconFolder still needs the old URL in m_iconUrl.
    QUrl icon = m_iconUrl;
    const bool iconMoved = moveUrl(icon, from, to);
    if (iconMoved) {
        unwatchIconFolder();
        m_iconUrl = icon;
    }
    // Kept apart from the icon's result so that both URLs are moved, with one itemChanged for the
    // two.
    const bool urlMoved = moveUrl(m_url, from, to);
    if (iconMoved || urlMoved)
        emit itemChanged();
}

bool ZCategorizeItem::serialize(QJsonObject &json, bool read, const QDir &)
{
    if (read)
        return true;
    json.insert(QStringLiteral("guid"), m_guid);
    json.insert(QStringLiteral("visible"), m_visible);
    return true;
}

bool ZCategorizeItem::isTemplate() const
{
    return false;
}

QString ZCategorizeItem::iconFolder() const
{
    return QFileInfo(m_iconUrl.toLocalFile()).absolutePath();
}

void ZCategorizeItem::watchIconFolder() const
{
    if (m_iconUrl.isEmpty() || !m_iconUrl.isLocalFile() ||
        QFileInfo(m_iconUrl.toLocalFile()).isFile() || !zekraValid())
        return;
    const QString folder = iconFolder();
    // A folder that does not exist cannot be watched (the watcher only warns).
    if (!QFileInfo(folder).isDir())
        return;
    QFileSystemWatcher &watcher = resource().iconItemWatcher();
    if (!watcher.directories().contains(folder))
        watcher.addPath(folder);
    // Views ask for the icon again and again; one connection serves them all.
    connect(&watcher, &QFileSystemWatcher::directoryChanged, const_cast<ZCategorizeItem *>(this),
            &ZCategorizeItem::iconWatcherChanged, Qt::UniqueConnection);
    m_watching = true;
}

void ZCategorizeItem::unwatchIconFolder() const
{
    if (!m_watching || m_iconUrl.isEmpty())
        return;
    // Cleared before the core is checked, so the item counts as not watching even when the watcher
    // can no longer be reached.
    m_watching = false;
    if (!zekraValid())
        return;
    QFileSystemWatcher &watcher = resource().iconItemWatcher();
    const QString folder = iconFolder();
    if (watcher.directories().contains(folder))
        watcher.removePath(folder);
    disconnect(&watcher, &QFileSystemWatcher::directoryChanged, const_cast<ZCategorizeItem *>(this),
               &ZCategorizeItem::iconWatcherChanged);
}

void ZCategorizeItem::iconWatcherChanged(const QString &dir)
{
    // The shared watcher reports other items' folders too, hence the comparison with iconFolder().
    // The file is tested again because any change in the folder triggers the signal; until the
    // icon exists, the watch goes on.
    if (m_iconUrl.isEmpty() || !m_iconUrl.isLocalFile() || dir != iconFolder() ||
        !QFileInfo(m_iconUrl.toLocalFile()).isFile())
        return;
    unwatchIconFolder();
    emit itemChanged();
}
