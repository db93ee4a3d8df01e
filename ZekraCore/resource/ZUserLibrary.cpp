#include "resource/ZUserLibrary.h"

#include "resource/ZLibraryPaths.h"
#include "runtime/ZSafeFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

int g_stopCopyAfter = -1;

struct ShippedPackage
{
    QString folder;
    QString guid;
    bool visible = true;
};

QJsonDocument readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonDocument();
    return QJsonDocument::fromJson(file.readAll());
}

bool writeJson(const QString &path, const QJsonArray &array)
{
    ZSafeFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(array).toJson(QJsonDocument::Indented));
    return file.commit();
}

// The GUID a package folder's index names; empty when it names none that can be a folder name.
QString packageGuid(const QString &folder)
{
    const QString guid = readJson(QDir(folder).filePath(ZLibraryPaths::IndexFile))
                             .object()
                             .value(QLatin1String("guid"))
                             .toString();
    return zekraIsPlainFolderName(guid) ? guid : QString();
}

// Package folders: directories, not hidden (the temporary copies are), links left out.
QStringList packageFolders(const QDir &packages)
{
    QStringList folders;
    const QFileInfoList entries =
        packages.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (!entry.isSymLink())
            folders << entry.absoluteFilePath();
    }
    return folders;
}

// The shipped packages in the order of the shipped packages index, those it does not list
// after them by GUID, each GUID once.
QList<ShippedPackage> shippedPackages(const QDir &packages)
{
    QHash<QString, ShippedPackage> byGuid;
    for (const QString &folder : packageFolders(packages)) {
        ShippedPackage package;
        package.folder = folder;
        package.guid = packageGuid(folder);
        if (!package.guid.isEmpty() && !byGuid.contains(package.guid))
            byGuid.insert(package.guid, package);
    }
    QList<ShippedPackage> ordered;
    const QJsonArray index = readJson(packages.filePath(ZLibraryPaths::IndexFile)).array();
    for (const QJsonValue &value : index) {
        const QJsonObject entry = value.toObject();
        auto it = byGuid.find(entry.value(QLatin1String("guid")).toString());
        if (it == byGuid.end())
            continue;
        it->visible = entry.value(QLatin1String("visible")).toBool(true);
        ordered << *it;
        byGuid.erase(it);
    }
    QList<ShippedPackage> rest = byGuid.values();
    std::sort(rest.begin(), rest.end(),
              [](const ShippedPackage &a, const ShippedPackage &b) { return a.guid < b.guid; });
    return ordered + rest;
}

// Removes what a copy cut short left in folder: the entries named with the copy prefix.
void removeCopyLeftovers(const QDir &folder)
{
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (!entry.fileName().startsWith(ZLibraryPaths::CopyPrefix))
            continue;
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

// Copies the file from to the new file to, without waiting for the disk: the copies of one start
// are synced together (syncFolder) before they are renamed into place. QFile::copy syncs each
// file on its own, which made a first start wait for the disk once per shipped file.
bool copyFile(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 read = in.read(buffer.data(), buffer.size());
        if (read < 0)
            return false;
        if (read == 0)
            break;
        if (out.write(buffer.constData(), read) != read)
            return false;
    }
    return out.flush();
}

// Writes what was copied into the file system holding folder to the disk: one sync for every
// copy of a start, so a folder renamed into place afterwards never holds files whose contents
// a power loss would take.
void syncFolder(const QString &folder)
{
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0)
        qWarning() << "the copies in" << folder << "could not be written to the disk";
    if (fd >= 0)
        ::close(fd);
}

// Copies the folder from into the new folder to. Links are not copied; the copies belong to
// the user, who may change them, whatever the rights of the shipped files.
bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkdir(to))
        return false;
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries) {
        if (entry.isSymLink())
            continue;
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyTree(entry.absoluteFilePath(), target))
                return false;
            continue;
        }
        if (!copyFile(entry.absoluteFilePath(), target))
            return false;
        QFile::setPermissions(target,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                  QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

// A copy of a shipped folder to parent/name, made in a temporary folder beside it so that
// parent/name appears whole or not at all.
struct StagedCopy
{
    QString from;
    QString parent;
    QString name;
};

// Copies each staged folder into its temporary folder, syncs them together and renames them into
// place; the names that arrived.
QSet<QString> copyIntoPlace(const QList<StagedCopy> &copies)
{
    QList<StagedCopy> made;
    for (const StagedCopy &copy : copies) {
        const QString temporary = QDir(copy.parent).filePath(ZLibraryPaths::CopyPrefix + copy.name);
        QDir(temporary).removeRecursively();
        if (copyTree(copy.from, temporary)) {
            made << copy;
        } else {
            qWarning() << "the shipped library content" << copy.from << "could not be copied into"
                       << copy.parent;
            QDir(temporary).removeRecursively();
        }
    }
    if (!made.isEmpty())
        syncFolder(made.constFirst().parent);
    QSet<QString> arrived;
    for (const StagedCopy &copy : qAsConst(made)) {
        const QString temporaryName = ZLibraryPaths::CopyPrefix + copy.name;
        if (QDir(copy.parent).rename(temporaryName, copy.name)) {
            arrived.insert(copy.name);
        } else {
            qWarning() << "the shipped library content" << copy.from << "could not be copied into"
                       << copy.parent;
            QDir(QDir(copy.parent).filePath(temporaryName)).removeRecursively();
        }
    }
    return arrived;
}

} // namespace

QSet<QString> ZUserLibrary::update(const QString &shippedRoot, const QString &userRoot)
{
    const QDir shipped(shippedRoot);
    const QDir user(userRoot);
    const QString userPackages = user.absoluteFilePath(ZLibraryPaths::Packages);
    if (!QDir().mkpath(userPackages)) {
        qWarning() << "the user's resource library" << userPackages << "could not be made";
        return QSet<QString>();
    }
    removeCopyLeftovers(QDir(userPackages));
    removeCopyLeftovers(user);

    const QList<ShippedPackage> packages =
        shippedPackages(QDir(shipped.absoluteFilePath(ZLibraryPaths::Packages)));
    QSet<QString> shippedGuids;
    for (const ShippedPackage &package : packages)
        shippedGuids.insert(package.guid);

    // A package folder counts by its index's GUID and by its name, which start-up would take.
    QSet<QString> present;
    for (const QString &folder : packageFolders(QDir(userPackages))) {
        present.insert(QFileInfo(folder).fileName());
        present.insert(packageGuid(folder));
    }
    const QStringList removedList = removedPackages(userPackages);
    const QSet<QString> removed(removedList.begin(), removedList.end());

    // The packages the user lacks and the brushes are copied together, with one sync.
    QList<StagedCopy> copies;
    bool stopped = false;
    for (const ShippedPackage &package : packages) {
        if (present.contains(package.guid) || removed.contains(package.guid))
            continue;
        if (g_stopCopyAfter >= 0 && copies.size() >= g_stopCopyAfter) {
            stopped = true;
            break;
        }
        copies << StagedCopy { package.folder, userPackages, package.guid };
    }
    const QString shippedBrushes = shipped.absoluteFilePath(ZLibraryPaths::DefaultBrush);
    if (!stopped && QFileInfo(shippedBrushes).isDir() && !user.exists(ZLibraryPaths::DefaultBrush))
        copies << StagedCopy { shippedBrushes, user.absolutePath(), ZLibraryPaths::DefaultBrush };
    const QSet<QString> arrived = copyIntoPlace(copies);
    if (stopped)
        return shippedGuids;
    for (const ShippedPackage &package : packages) {
        if (arrived.contains(package.guid))
            present.insert(package.guid);
    }

    // The index keeps its entries; the shipped packages it does not list yet follow.
    const QString indexPath = QDir(userPackages).filePath(ZLibraryPaths::IndexFile);
    QJsonArray index = readJson(indexPath).array();
    QSet<QString> listed;
    for (const QJsonValue &value : qAsConst(index))
        listed.insert(value.toObject().value(QLatin1String("guid")).toString());
    bool added = false;
    for (const ShippedPackage &package : packages) {
        if (!present.contains(package.guid) || listed.contains(package.guid))
            continue;
        QJsonObject entry;
        entry.insert(QStringLiteral("guid"), package.guid);
        entry.insert(QStringLiteral("visible"), package.visible);
        index.append(entry);
        added = true;
    }
    if (added && !writeJson(indexPath, index))
        qWarning() << "the packages index" << indexPath << "could not be written";
    return shippedGuids;
}

QStringList ZUserLibrary::removedPackages(const QString &packagesFolder)
{
    QStringList guids;
    const QJsonArray array =
        readJson(QDir(packagesFolder).filePath(ZLibraryPaths::RemovedShippedPackages)).array();
    for (const QJsonValue &value : array) {
        if (value.isString())
            guids << value.toString();
    }
    return guids;
}

bool ZUserLibrary::rememberRemovedPackage(const QString &packagesFolder, const QString &guid)
{
    QStringList guids = removedPackages(packagesFolder);
    if (guids.contains(guid))
        return true;
    guids << guid;
    return writeJson(QDir(packagesFolder).filePath(ZLibraryPaths::RemovedShippedPackages),
                     QJsonArray::fromStringList(guids));
}

void zss_test::setStopLibraryCopyAfter(int packages)
{
    g_stopCopyAfter = packages;
}
