#pragma once

#include "document/storage/ZContainer.h"
#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Saving an object as a folder (a JSON index file beside the folders "image", "video",
// "audio", "json" and "other" that hold copies of every local file the object uses), packed
// into a container or kept as it is, and loading such a folder or container back.
//
// While the object writes itself during a save, the resource path map (ZResourcePaths.h)
// maps each used file to its copy, so the url value writer stores the relative path; outside
// that moment the map is empty and objects serialised for cloning, undo or the clipboard keep
// full file URLs. A loader sets the load base folder to the folder of the index, against
// which the url value reader resolves relative references.
//
// The progress reports process pending events; a save or load started from there is refused
// (false) instead of disturbing the one under way. A save or load that the object being saved
// or loaded starts itself runs nested, and the outer one's resource path map and load base
// folder are put back afterwards.
// GUI thread only.
namespace zss {

// The five resource folders, in this order: "image", "video", "audio", "json", "other".
ZEKRACORE_EXPORT QStringList resourceFolderNames();
// The resource folder of a file with this suffix (compared in lower case): png, jpg and bmp
// go to "image", mp4 and mv to "video", wav and mp3 to "audio", json to "json", everything
// else, also no suffix, to "other".
ZEKRACORE_EXPORT QString resourceFolderOf(const QString &suffix);

// Names the copies of the used local files: map becomes absolute source path -> relative
// path of the copy, "<folder>/<complete base name>.<lower-case suffix>". Sources are taken in
// ascending path order; a name that is taken already gets the next free counter
// ("photo1.png", "photo2.png", ...), so two files never share a copy by name. A backslash in
// a file name becomes "_" (container entries may not hold one). URLs that are not local
// files get no entry.
ZEKRACORE_EXPORT void buildResourcePathMap(const QSet<QUrl> &usedUrls, QMap<QString, QString> &map);
// The same into the process-wide resource path map.
ZEKRACORE_EXPORT void buildResourcePathMap(const QSet<QUrl> &usedUrls);

// Lets files with identical content share one copy: in ascending source order, a readable
// source whose MD5 digest and bytes equal those of an earlier source takes over that source's
// relative path. Equal digests alone are not enough; the bytes are compared.
ZEKRACORE_EXPORT void dedupResourcesByMd5(QMap<QString, QString> &map);
// The same on the process-wide resource path map.
ZEKRACORE_EXPORT void dedupResourcesByMd5();

// Collects the URLs of the files an object uses; false when the object reports a failure.
using ResourceCollector = std::function<bool(QSet<QUrl> &urls)>;
// Writes an object into json (or, for loading, reads it from json); true on success.
using JsonWriter = std::function<bool(QJsonObject &json)>;
using JsonReader = std::function<bool(QJsonObject &json)>;

// Saves into the folder of indexUrl (a local file): creates the five resource folders, copies
// the used files, writes the index through a safe file (the old index stays when anything
// fails) in the QJsonDocument format `format` (0 indented, 1 compact). Progress 1, 10,
// 10..85 while copying and 90 go to the range [from, to] (-1: no reports). False when a
// resource folder cannot be created, a used file that exists cannot be copied (a used file
// that no longer exists is skipped with a warning), the object failed to write itself or the
// index could not be written: a save never reports success for an object that lacks a file
// it refers to.
ZEKRACORE_EXPORT bool saveFolder(const QUrl &indexUrl, int format, int from, int to,
                                 const ResourceCollector &usedResources, const JsonWriter &write);
// saveFolder, or with compressed true: saves into a new folder under the engine's temporary
// folder (index "index.zis", progress from..to/2) and packs it into the local file of url
// (progress to/2..to); the folder is removed afterwards and an old container is replaced only
// when everything was written.
// error, when given, receives the reason of a failure in words for the user.
ZEKRACORE_EXPORT bool saveCompressFile(const QUrl &url, int format, bool compressed, int from,
                                       int to, const ResourceCollector &usedResources,
                                       const JsonWriter &write, QString *error = nullptr);

// saveFolder / saveCompressFile of an object with usedResources(QSet<QUrl>&) and
// onSerialize(QJsonObject&, bool).
template <typename T> bool saveToUrl(T *object, const QUrl &indexUrl, int format, int from, int to)
{
    if (!object)
        return false;
    return saveFolder(
        indexUrl, format, from, to,
        [object](QSet<QUrl> &urls) { return object->usedResources(urls); },
        [object](QJsonObject &json) { return object->onSerialize(json, false); });
}

template <typename T>
bool saveToCompressFile(T *object, const QUrl &url, int format, bool compressed, int from, int to,
                        QString *error = nullptr)
{
    if (!object)
        return false;
    return saveCompressFile(
        url, format, compressed, from, to,
        [object](QSet<QUrl> &urls) { return object->usedResources(urls); },
        [object](QJsonObject &json) { return object->onSerialize(json, false); }, error);
}

// Unpacks a document container into a new folder under the engine's temporary folder
// (progress from..to) and sets indexUrl to its "index.zis" (or to the file named like the
// container). indexUrl is left unchanged on failure. damage (when given) receives what the
// unpack left out of a damaged container. Needs the started core.
ZEKRACORE_EXPORT bool unpackDocument(const QUrl &container, QUrl &indexUrl, int from, int to,
                                     UnpackDamage *damage = nullptr);

// Loads the index at url (a local file), or with compressed true first unpacks the container
// at url into a new folder under the engine's temporary folder (progress from..to) and reads
// its "index.zis" (or the file named like the container). When unpacking fails the file
// itself is read, so a plain index passed as a container still loads. The index must parse
// as a JSON object. File references that lie outside the index's folder and the resource
// library are dropped (dropOutsideFileReferences); then the load base folder becomes the
// index's folder and read receives the JSON. False when the file cannot be read or parsed or
// read fails; an unpacked folder is then removed again (on success it stays, since the loaded
// object refers to its files).
ZEKRACORE_EXPORT bool loadIndex(const QUrl &url, bool compressed, int from, int to,
                                const JsonReader &read);

// An index read from a file, held apart from any object until loadReadIndex() applies it.
struct ReadIndex
{
    QString indexPath; // the index file that was read
    QString unpackedFolder; // the folder a container was unpacked into; empty for a plain index
    QJsonObject json; // with the file references that reach outside dropped
    UnpackDamage damage; // what unpacking the container left out of it
    // Why entries the index needs were not expanded ("<path>：<reason>"), and entries that
    // occur more than once; the first kMaxDamageNames of them.
    QStringList notes;
    // The entries nothing in the index refers to: left packed, named in damage.
    int unused = 0;
    // The file references dropped because they reach outside the document (as written in
    // it), the first kMaxDamageNames of them.
    QStringList outside;
    // Set when readIndex() failed because the temporary folder could not be written (the
    // file itself may be sound).
    bool temporaryFolderFailed = false;
};

// The message for a temporary folder that cannot be written: "临时文件夹无法写入：<folder>，
// <cause>". Such a failure never means that the document is damaged.
ZEKRACORE_EXPORT QString temporaryFolderProblem(const QString &folder, const QString &cause);

// The reading half of loadIndex: unpacks (compressed) and reads the index into index without
// loading anything. Of a container only the index and the entries its file references name
// are expanded (each within the readers' limits); index.damage names the entries left out,
// those nothing refers to included. False when neither the entry list nor
// the file itself gives an index that parses as a JSON object; reason then names the cause in
// words for the user, and a folder unpacked on the way is removed again. When the temporary
// folder cannot be written (to make the unpack folder, the index or an entry the index uses),
// readIndex fails with temporaryFolderProblem() and index.temporaryFolderFailed set.
ZEKRACORE_EXPORT bool readIndex(const QUrl &url, bool compressed, int from, int to,
                                ReadIndex &index, QString *reason = nullptr);
// The loading half: the load base folder becomes the index's folder and read receives its JSON.
// The unpacked folder stays, whatever the result (see discardReadIndex).
ZEKRACORE_EXPORT bool loadReadIndex(ReadIndex &index, const JsonReader &read);
// Removes the folder an index was unpacked into and empties index.
ZEKRACORE_EXPORT void discardReadIndex(ReadIndex &index);
// The files that json refers to inside folder ("url(<relative path>)" values) that are missing
// there, that name a document index (a ".zis" file beside the resource folders) or, in the
// "image" folder, cannot be decoded within the bound (pictureDecodable(): no picture format
// recognises the file, its header gives no size, or it is too large for a format that decodes
// only whole): their relative paths, sorted, each once. A "url(" value without its closing
// bracket is named as written.
ZEKRACORE_EXPORT QStringList unreadableFileReferences(const QJsonObject &json,
                                                      const QString &folder);

// Removes from JSON that came from outside every file reference that would reach a file
// outside loadFolder and the resource library: "url(<path>)" value strings whose path is
// absolute, climbs out or has a scheme, and local-file URL strings ("file:...", also as
// "string(...)" values) whose path lies outside. Network URL strings stay as they are. Members
// holding one are removed from their object, elements of an array become null. Each drop is logged.
// Returns the number dropped.
ZEKRACORE_EXPORT int dropOutsideFileReferences(QJsonObject &json, const QString &loadFolder);

// True while a save or load is under way.
ZEKRACORE_EXPORT bool isFolderOperationBusy();

} // namespace zss

namespace zss_test {
// Test hook: replaces the MD5 digest used by dedupResourcesByMd5 (so tests can make different
// files collide). An empty function turns it off.
ZEKRACORE_EXPORT void setResourceDigest(std::function<QByteArray(const QString &path)> digest);
// Test hook: makes every index write fail just before it would replace the old file.
ZEKRACORE_EXPORT void setFailIndexCommit(bool fail);
// Test hook: makes every copy of a used file that exists fail, as a full disk would.
ZEKRACORE_EXPORT void setFailResourceCopy(bool fail);
} // namespace zss_test
