/*
 * Confines what a template folder names to one library root and loads the templates that a plain
 * JSON file describes. The root is the caller's library root or, without one, the folder itself.
 * Both loaders look for "define.qml" first and then share loadPlainTemplate(), which finishes its
 * checks and the JSON read before it touches the item. Tool texts go through
 * zekraTemplateToolUrl(), which answers a refusal with a warning and an empty URL.
 */
#include "resource/Template/ZTemplateFolder.h"

#include "resource/Categorize/ZCategorizeItem.h"
#include "resource/ZLibraryPaths.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

QString zekraTemplateRoot(const QString &libraryRoot, const QDir &folder)
{
    return libraryRoot.isEmpty() ? folder.absolutePath() : libraryRoot;
}

bool zekraReadTemplateDescription(const QString &path, QJsonObject &object)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return false;
    // Assigned after the parse has succeeded, so the caller's object keeps its content on a failed
    // read.
    object = document.object();
    return true;
}

bool zekraTemplateFileAllowed(const ZFolderContainment &root, const QString &canonicalFolder,
                              const QString &name)
{
    const QFileInfo info(zekraJoinChild(canonicalFolder, name));
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too: a
    // dangling link goes on to the containment check instead of passing as a missing file.
    if (!info.exists() && !info.isSymLink())
        return true;
    return root.containsEntry(canonicalFolder, name);
}

QUrl zekraTemplateToolUrl(const QDir &folder, const QString &text, const ZFolderContainment &root)
{
    // filePath() returns an absolute text unchanged and does not fold "..", so the existence test
    // and the containment test below see the same path.
    const QString joined = folder.filePath(text);
    if (QFileInfo(joined).isFile()) {
        if (root.contains(joined))
            return QUrl::fromLocalFile(joined);
        qWarning() << "the template in" << folder.absolutePath()
                   << "names a file outside the library:" << text;
        return QUrl();
    }
    const QUrl url(text, QUrl::TolerantMode);
    if (url.scheme().isEmpty() && zekraIsPlainFolderName(text))
        return url;
    if (url.scheme() == QLatin1String("qrc"))
        return url;
    if (url.isLocalFile() && root.contains(url.toLocalFile()))
        return url;
    qWarning() << "the template in" << folder.absolutePath()
               << "names a tool outside the library:" << text;
    return QUrl();
}

namespace {

// zekraLoadPlainTemplate with root the containment of the template's root and canonicalFolder
// the folder's resolved path when it lies inside root, otherwise empty.
bool loadPlainTemplate(ZCategorizeItem &item, const QDir &folder, const QString &infoName,
                       const ZFolderContainment &root, const QString &canonicalFolder)
{
    const QString define = folder.absoluteFilePath(ZLibraryPaths::Define);
    // An empty canonicalFolder is the callers' sign that the folder itself lies outside root, so
    // it is tested before any entry is looked up in it.
    if (canonicalFolder.isEmpty() || !root.containsEntry(canonicalFolder, ZLibraryPaths::Define)) {
        qWarning() << "the template" << folder.absolutePath() << "lies outside the library";
        return false;
    }
    QJsonObject info;
    if (!zekraReadTemplateDescription(folder.absoluteFilePath(infoName), info))
        return false;
    item.setGuid(info.value(QLatin1String("guid")).toString());
    item.setName(info.value(QLatin1String("name")).toString());
    item.setIcon(QUrl::fromLocalFile(folder.absoluteFilePath(ZLibraryPaths::Icon)));
    item.setUrl(QUrl::fromLocalFile(define));
    return true;
}

} // namespace

bool zekraLoadPlainTemplate(ZCategorizeItem &item, const QDir &folder, const QString &infoName,
                            const QString &libraryRoot)
{
    // Tested before the containment, so a folder without "define.qml" is refused without the
    // warning about lying outside the library.
    if (!folder.exists(ZLibraryPaths::Define))
        return false;
    const ZFolderContainment root(zekraTemplateRoot(libraryRoot, folder));
    return loadPlainTemplate(item, folder, infoName, root,
                             root.canonicalInside(folder.absolutePath()));
}

bool zekraLoadListedPlainTemplate(ZCategorizeItem &item, const QDir &folder,
                                  const QString &infoName, const QString &libraryRoot,
                                  const ZFolderContainment &library, const QString &canonicalFolder)
{
    // The scan's check serves when it was made against the root the template is confined to.
    if (library.root() != zekraTemplateRoot(libraryRoot, folder))
        return zekraLoadPlainTemplate(item, folder, infoName, libraryRoot);
    // The scan resolved the folder but did not look for "define.qml"; this keeps the result equal
    // to that of zekraLoadPlainTemplate().
    if (!folder.exists(ZLibraryPaths::Define))
        return false;
    return loadPlainTemplate(item, folder, infoName, library, canonicalFolder);
}
