#include "resource/ZUserLibrary.h"

#include "resource/ZLibraryPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSaveFile>

#include <algorithm>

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
    QSaveFile file(path);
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
        if (!QFile::copy(entry.absoluteFilePath(), target))
            return false;
        QFile::setPermissions(target,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                  QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}

// Copies the folder from to parent/name through a temporary folder beside it, so parent/name
// appears whole or not at all.
bool copyIntoPlace(const QString &from, const QString &parent, const QString &name)
{
    const QString temporaryName = ZLibraryPaths::CopyPrefix + name;
    const QString temporary = QDir(parent).filePath(temporaryName);
    QDir(temporary).removeRecursively();
    if (!copyTree(from, temporary) || !QDir(parent).rename(temporaryName, name)) {
        qWarning() << "the shipped library content" << from << "could not be copied into" << parent;
        QDir(temporary).removeRecursively();
        return false;
    }
    return true;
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

    int copied = 0;
    for (const ShippedPackage &package : packages) {
        if (present.contains(package.guid) || removed.contains(package.guid))
            continue;
        if (g_stopCopyAfter >= 0 && copied >= g_stopCopyAfter)
            return shippedGuids;
        if (copyIntoPlace(package.folder, userPackages, package.guid)) {
            present.insert(package.guid);
            ++copied;
        }
    }

    const QString shippedBrushes = shipped.absoluteFilePath(ZLibraryPaths::DefaultBrush);
    if (QFileInfo(shippedBrushes).isDir() && !user.exists(ZLibraryPaths::DefaultBrush))
        copyIntoPlace(shippedBrushes, user.absolutePath(), ZLibraryPaths::DefaultBrush);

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
