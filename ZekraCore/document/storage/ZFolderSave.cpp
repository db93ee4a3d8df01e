#include "document/storage/ZFolderSave.h"

#include "document/ZTemplateSource.h"
#include "document/storage/ZContainer.h"
#include "document/storage/ZJsonText.h"
#include "document/storage/ZPictureDecode.h"
#include "document/storage/ZResourcePaths.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZEngine.h"
#include "runtime/ZErrorReason.h"
#include "runtime/ZHelpers.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZTemporaryDir.h"
#include "runtime/ZekraCore.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVector>

#include <sys/stat.h>

#include <cerrno>

#include <utility>

namespace {

// Saves and loads under way; more than one when an object saves or loads another one while
// it is written or read.
int g_depth = 0;
// True while pending events are processed for a progress report of a save or load: what the
// event loop starts then must not run inside the operation under way.
bool g_processingEvents = false;
bool g_failIndexCommit = false;
bool g_failResourceCopy = false;
std::function<QByteArray(const QString &)> g_digest;

// One save or load. Refused when started from the event processing of another one's progress
// report; allowed when an object being written or read starts it itself.
class OperationScope
{
public:
    OperationScope() : m_acquired(!g_processingEvents)
    {
        if (m_acquired)
            ++g_depth;
        else
            qWarning() << "a save or load is under way; the nested one is refused";
    }
    ~OperationScope()
    {
        if (m_acquired)
            --g_depth;
    }
    bool acquired() const { return m_acquired; }
    bool nested() const { return g_depth > 1; }

private:
    Q_DISABLE_COPY(OperationScope)
    bool m_acquired;
};

// Marks a step that processes pending events (a progress report, packing, unpacking).
class EventProcessingScope
{
public:
    EventProcessingScope() : m_previous(g_processingEvents) { g_processingEvents = true; }
    ~EventProcessingScope() { g_processingEvents = m_previous; }

private:
    Q_DISABLE_COPY(EventProcessingScope)
    bool m_previous;
};

void progress(int percent, int from, int to)
{
    const EventProcessingScope events;
    reportOpenProgress(percent, from, to);
}

// Puts map into the process-wide resource path map while the object writes itself and puts
// back what was there on every way out: empty outside a save, so no other serialisation ever
// sees relative paths, and the outer save's map after a save started by the saved object.
class ResourcePathScope
{
public:
    explicit ResourcePathScope(const QMap<QString, QString> &map)
        : m_previous(std::exchange(zss::resourcePathMap(), map))
    { }
    ~ResourcePathScope() { zss::resourcePathMap() = m_previous; }

private:
    Q_DISABLE_COPY(ResourcePathScope)
    QMap<QString, QString> m_previous;
};

// Puts the load base folder back after a load started by an object being loaded, so the
// outer object goes on resolving against its own folder.
class LoadBaseScope
{
public:
    explicit LoadBaseScope(bool restore)
        : m_restore(restore), m_previous(zss::loadBaseFolder().absolutePath())
    { }
    ~LoadBaseScope()
    {
        if (m_restore)
            zss::setLoadBaseFolder(m_previous);
    }

private:
    Q_DISABLE_COPY(LoadBaseScope)
    bool m_restore;
    QString m_previous;
};

// Removes a freshly unpacked folder unless the load that made it succeeded.
class UnpackedFolderScope
{
public:
    explicit UnpackedFolderScope(QString folder) : m_folder(std::move(folder)) { }
    ~UnpackedFolderScope()
    {
        if (!m_keep && !m_folder.isEmpty() && !QDir(m_folder).removeRecursively())
            qWarning() << "can't remove the unpacked folder" << m_folder;
    }
    void keep() { m_keep = true; }

private:
    Q_DISABLE_COPY(UnpackedFolderScope)
    QString m_folder;
    bool m_keep = false;
};

QByteArray md5Of(const QString &path)
{
    if (g_digest)
        return g_digest(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QByteArray();
    return hash.result();
}

// True when both files can be read and hold the same bytes.
bool sameContent(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    const qint64 chunk = 1 << 20;
    for (;;) {
        const QByteArray x = a.read(chunk);
        const QByteArray y = b.read(chunk);
        if (x != y)
            return false;
        if (x.isEmpty())
            return a.error() == QFileDevice::NoError && b.error() == QFileDevice::NoError;
    }
}

// True when both paths name one file, whatever the spelling (links, "..", hard links).
bool isSameFile(const QString &first, const QString &second)
{
    struct stat a;
    struct stat b;
    if (stat(QFile::encodeName(first).constData(), &a) != 0 ||
        stat(QFile::encodeName(second).constData(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Copies source to target through a safe file: the old target is replaced only when the
// copy is complete and on the disk. A symbolic link at the target is replaced, never written
// through. reason receives the cause of a failure.
bool copyResourceFile(const QString &source, const QString &target, QString *reason)
{
    if (g_failResourceCopy) {
        *reason = ZErrorReason::ofErrno(ENOSPC, ZErrorReason::Access::Write);
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = ZErrorReason::ofFile(in, ZErrorReason::Access::Read);
        return false;
    }
    if (QFileInfo(target).isSymLink() && !QFile::remove(target)) {
        *reason = ZErrorReason::ofErrno(EACCES, ZErrorReason::Access::Write);
        return false;
    }
    ZSafeFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        *reason = out.reason();
        return false;
    }
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            *reason = ZErrorReason::ofFile(in, ZErrorReason::Access::Read);
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            *reason = out.reason();
            return false;
        }
    }
    if (!out.commit()) {
        *reason = out.reason();
        return false;
    }
    return true;
}

// Copies the used files into folder in ascending source order. Progress: 10 + counter * step
// for every entry copied or shared, step = 75 / number of entries. A used file that no longer
// exists is skipped with a warning; one that exists but cannot be copied stops the copying
// with false, since the saved object would then lack a file it refers to.
bool copyResources(const QMap<QString, QString> &map, const QString &folder, int from, int to,
                   QString *reason)
{
    const double step = map.isEmpty() ? 0.0 : 75.0 / double(map.size());
    int counter = 1;
    QSet<QString> done;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &relative = it.value();
        if (done.contains(relative)) {
            // A second source sharing one copy.
            progress(int(counter * step + 10), from, to);
            ++counter;
            continue;
        }
        done.insert(relative);
        const QFileInfo oldFileInfo(it.key());
        if (!oldFileInfo.exists()) {
            qWarning() << "!oldFileInfo.exists()" << oldFileInfo.absoluteFilePath();
            continue;
        }
        // A folder or a device is no file to keep: skipped like a missing file, so that a
        // reference that names one never makes every save fail.
        if (!oldFileInfo.isFile()) {
            qWarning() << "not a file, not copied:" << oldFileInfo.absoluteFilePath();
            continue;
        }
        const QString source = oldFileInfo.absoluteFilePath();
        const QString target = folder + QLatin1Char('/') + relative;
        if (isSameFile(source, target))
            continue;
        if (!copyResourceFile(source, target, reason)) {
            qWarning() << "copy file failure" << source << target;
            qWarning().noquote() << "the copy failed:" << *reason;
            return false;
        }
        progress(int(counter * step + 10), from, to);
        ++counter;
    }
    return true;
}

bool writeIndex(const QString &indexPath, const QByteArray &bytes, QString *reason)
{
    ZSafeFile file(indexPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "can't write the index" << indexPath << file.reason();
        *reason = file.reason();
        return false;
    }
    if (file.write(bytes) != bytes.size() || g_failIndexCommit)
        file.fail(QStringLiteral("写入被取消"));
    if (!file.commit()) {
        qWarning() << "can't write the index" << indexPath << file.reason();
        *reason = file.reason();
        return false;
    }
    return true;
}

// Why a folder save failed: the cause in words for the user, and whether it was a write into
// the folder (rather than the object or a file it uses).
struct FolderSaveFailure
{
    QString reason;
    bool writing = false;
};

// saveFolder for callers that hold an operation scope.
bool saveFolderLocked(const QUrl &indexUrl, int format, int from, int to,
                      const zss::ResourceCollector &usedResources, const zss::JsonWriter &write,
                      FolderSaveFailure *failure)
{
    FolderSaveFailure ignored;
    if (!failure)
        failure = &ignored;
    if (!indexUrl.isLocalFile() || !usedResources || !write) {
        qWarning() << "can't save to" << indexUrl << "(not a local file)";
        failure->reason = QStringLiteral("不是本地文件");
        return false;
    }
    const QString indexPath = QFileInfo(indexUrl.toLocalFile()).absoluteFilePath();
    const QString folderPath = QFileInfo(indexPath).absolutePath();
    const QDir folder(folderPath);
    const QStringList names = zss::resourceFolderNames();
    for (const QString &name : names) {
        if (!folder.mkpath(name)) {
            const int error = errno;
            qWarning() << "can't create the folder" << folder.filePath(name) << "; the index"
                       << indexPath << "is left as it was";
            failure->reason = ZErrorReason::ofErrno(error, ZErrorReason::Access::Write);
            failure->writing = true;
            return false;
        }
    }
    progress(1, from, to);

    QSet<QUrl> urls;
    if (!usedResources(urls))
        qWarning() << "the saved object could not name every file it uses";
    QMap<QString, QString> map;
    zss::buildResourcePathMap(urls, map);
    zss::dedupResourcesByMd5(map);
    progress(10, from, to);

    if (!copyResources(map, folderPath, from, to, &failure->reason)) {
        qWarning() << "a used file could not be copied; the index" << indexPath
                   << "is left as it was";
        failure->writing = true;
        progress(100, from, to);
        return false;
    }

    QJsonObject json;
    bool written = false;
    {
        const ResourcePathScope scope(map);
        written = write(json);
    }
    progress(90, from, to);
    if (!written) {
        // A partial index would replace a complete one: keep the old file instead.
        qWarning() << "the saved object could not write itself; the index" << indexPath
                   << "is left as it was";
        failure->reason = QStringLiteral("文档内容无法写入");
        progress(100, from, to);
        return false;
    }
    const QByteArray bytes = zss::jsonText(json, format == int(QJsonDocument::Compact));
    if (!writeIndex(indexPath, bytes, &failure->reason)) {
        failure->writing = true;
        progress(100, from, to);
        return false;
    }
    return true;
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInside(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return false;
    if (path == root)
        return true;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

// The folders that loaded file references may reach: the loaded folder and the resource
// library (the user's and the shipped one), each as written and with its links resolved.
class ReferenceRoots
{
public:
    explicit ReferenceRoots(const QString &loadFolder)
    {
        add(loadFolder);
        if (zekraValid()) {
            ZTemplateSource &library = ZTemplateSource::current();
            add(library.templatePath());
            add(library.resourcePath());
            add(library.shippedResourcePath());
        }
    }

    bool allows(const QString &path) const
    {
        if (!QDir::isAbsolutePath(path))
            return false;
        const QString clean = QDir::cleanPath(path);
        bool inside = false;
        for (const QString &root : m_roots)
            inside = inside || isInside(root, clean);
        if (!inside)
            return false;
        // An existing path must also stay inside once its links are resolved.
        const QFileInfo info(clean);
        if (!info.exists() && !info.isSymLink())
            return true;
        const QString canonical = info.canonicalFilePath();
        for (const QString &root : m_canonicalRoots) {
            if (isInside(root, canonical))
                return true;
        }
        return false;
    }

private:
    void add(const QString &folder)
    {
        if (folder.isEmpty())
            return;
        const QString clean = cleanAbsolute(folder);
        if (clean == QLatin1String("/"))
            return;
        m_roots.append(clean);
        const QString canonical = QFileInfo(clean).canonicalFilePath();
        if (!canonical.isEmpty() && canonical != QLatin1String("/"))
            m_canonicalRoots.append(canonical);
    }

    QStringList m_roots;
    QStringList m_canonicalRoots;
};

// A file reference whose path cannot name a file: one with a control character (a NUL ends
// the path early, so "url(\u0000)" names the folder itself), an empty one, or one that ends
// in a separator or names an existing folder. Saving would have to copy it and fail.
bool namesNoFile(const QString &relative, const QString &absolute)
{
    // "url()" names the loaded folder itself.
    if (relative.isEmpty())
        return true;
    for (const QChar c : relative) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    if (relative.endsWith(QLatin1Char('/')) || relative.endsWith(QLatin1Char('\\')))
        return true;
    const QString name = QFileInfo(relative).fileName();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return true;
    return QFileInfo(absolute).isDir();
}

class ReferenceFilter
{
public:
    // Names the references that name no file in refused (when given), each once.
    // Names the references that reach outside in outside (when given), each once.
    explicit ReferenceFilter(const QString &loadFolder, QStringList *refused = nullptr,
                             QStringList *outside = nullptr)
        : m_folder(cleanAbsolute(loadFolder)), m_roots(loadFolder), m_refused(refused),
          m_outside(outside)
    { }

    int filter(QJsonObject &object) const
    {
        int dropped = 0;
        for (auto it = object.begin(); it != object.end();) {
            const QJsonValue value = it.value();
            if (value.isString() && mustDrop(value.toString())) {
                it = object.erase(it);
                ++dropped;
                continue;
            }
            QJsonValue replacement;
            const int inner = filter(value, &replacement);
            if (inner > 0) {
                it.value() = replacement;
                dropped += inner;
            }
            ++it;
        }
        return dropped;
    }

private:
    // Filters a nested object or array into replacement; the number of drops.
    int filter(const QJsonValue &value, QJsonValue *replacement) const
    {
        if (value.isObject()) {
            QJsonObject object = value.toObject();
            const int dropped = filter(object);
            *replacement = object;
            return dropped;
        }
        if (!value.isArray())
            return 0;
        QJsonArray array = value.toArray();
        int dropped = 0;
        for (int i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            if (element.isString() && mustDrop(element.toString())) {
                array.replace(i, QJsonValue(QJsonValue::Null));
                ++dropped;
                continue;
            }
            QJsonValue inner;
            const int n = filter(element, &inner);
            if (n > 0) {
                array.replace(i, inner);
                dropped += n;
            }
        }
        *replacement = array;
        return dropped;
    }

    // A local-file URL text ("file:/..." in any case) that names a file outside the roots.
    bool isOutsideFileUrl(const QString &text) const
    {
        if (!text.startsWith(QLatin1String("file:/"), Qt::CaseInsensitive))
            return false;
        const QUrl url(text, QUrl::TolerantMode);
        return !url.isValid() || !url.isLocalFile() || !m_roots.allows(url.toLocalFile());
    }

    // Reads text as the value-string parser does (tag before the first "(", lower-cased and
    // not trimmed; arguments up to the last ")").
    bool mustDrop(const QString &text) const
    {
        bool drop = isOutsideFileUrl(text);
        const int open = text.indexOf(QLatin1Char('('));
        const int close = text.lastIndexOf(QLatin1Char(')'));
        if (!drop && open >= 0 && close > open) {
            const QString tag = text.left(open).toLower();
            const QString arguments = text.mid(open + 1, close - open - 1);
            if (tag == QLatin1String("url")) {
                const QString absolute = QFileInfo(QDir(m_folder), arguments).absoluteFilePath();
                // A relative path with a scheme names something elsewhere, never a file of the
                // document (a one-letter scheme is a drive).
                drop = !m_roots.allows(absolute) || QUrl(arguments).scheme().size() > 1;
                if (!drop && namesNoFile(arguments, absolute)) {
                    qWarning() << "dropped a file reference that names no file:" << text;
                    const QString named = QStringLiteral("url(%1)").arg(arguments);
                    if (m_refused && !m_named.contains(named)) {
                        m_named.insert(named);
                        m_refused->append(named);
                    }
                    return true;
                }
            } else if (tag == QLatin1String("string"))
                drop = isOutsideFileUrl(arguments);
        }
        if (drop) {
            qWarning() << "dropped a file reference that lies outside the loaded folder:" << text;
            if (m_outside && !m_namedOutside.contains(text) &&
                m_outside->size() < zss::kMaxDamageNames) {
                m_namedOutside.insert(text);
                m_outside->append(text);
            }
        }
        return drop;
    }

    QString m_folder;
    ReferenceRoots m_roots;
    QStringList *m_refused = nullptr;
    QStringList *m_outside = nullptr;
    mutable QSet<QString> m_named; // those in m_refused
    mutable QSet<QString> m_namedOutside; // those in m_outside
};

// The entry paths that the file references of json name inside folder ("url(<relative path>)"
// values, read as the value-string parser reads them), each once.
QSet<QString> referencedEntries(const QJsonValue &value, const QDir &folder)
{
    QSet<QString> found;
    const QString root = QDir::cleanPath(folder.absolutePath()) + QLatin1Char('/');
    zss::forEachJsonString(value, [&](const QString &text) {
        const QString arguments = zss::urlArgument(text);
        if (arguments.isEmpty())
            return;
        const QString absolute = QDir::cleanPath(folder.absoluteFilePath(arguments));
        if (absolute.startsWith(root))
            found.insert(absolute.mid(root.size()));
    });
    return found;
}

// Expands the entries of catalogue that index's JSON refers to into its unpacked folder; a
// reference that names a folder of the container gets that folder (empty), so that it is
// judged as naming no file. An entry that cannot be expanded is named in the damage with its
// reason in the notes; the entries nothing refers to stay packed and are named too.
// Returns the error number of a write into the folder that failed (the temporary folder is
// full or not writable), which stops it; 0 otherwise.
int extractReferenced(zss::EntryCatalogue &catalogue, const QString &indexEntry,
                      zss::ReadIndex &index, int from, int to)
{
    const QDir folder(index.unpackedFolder);
    QStringList wanted = referencedEntries(index.json, folder).values();
    wanted.sort();
    auto name = [&index](const QString &path) {
        if (index.damage.entries.size() < zss::kMaxDamageNames)
            index.damage.entries.append(path);
        else
            ++index.damage.unlisted;
    };
    QSet<QString> used { indexEntry };
    for (int i = 0; i < wanted.size(); ++i) {
        const QString &path = wanted.at(i);
        if (used.contains(path))
            continue;
        if (catalogue.contains(path)) {
            used.insert(path);
            // A picture is capped by what its kind can hold within the decoding bound, and
            // judged as it expands: a huge one stops at the cap, never written out whole.
            QString kind;
            const qint64 cap = zss::pictureFileCap(path, &kind);
            QString why;
            if (!catalogue.extract(path, folder, cap, kind, &why)) {
                qWarning().noquote() << "can't expand entry" << path << ":" << why;
                if (catalogue.lastWriteError() != 0)
                    return catalogue.lastWriteError();
                name(path);
                if (index.notes.size() < zss::kMaxDamageNames)
                    index.notes.append(QStringLiteral("%1：%2").arg(path, why));
            }
        } else if (catalogue.isFolder(path)) {
            folder.mkpath(path);
        }
        progress(int(qint64(100) * (i + 1) / wanted.size()), from, to);
    }
    for (const QString &path : catalogue.duplicates()) {
        if (index.notes.size() < zss::kMaxDamageNames)
            index.notes.append(
                QStringLiteral("%1：文件中有 %2 个这样的条目，使用了第一个，其余略去")
                    .arg(path)
                    .arg(catalogue.occurrences(path)));
    }
    const QStringList paths = catalogue.paths();
    for (const QString &path : paths) {
        if (used.contains(path))
            continue;
        ++index.unused;
        name(path);
    }
    if (index.unused > 0)
        qWarning() << "left" << index.unused << "entries that the document does not use packed";
    return 0;
}

} // namespace

namespace zss {

QStringList resourceFolderNames()
{
    return { QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("audio"),
             QStringLiteral("json"), QStringLiteral("other") };
}

QString resourceFolderOf(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("png") || lower == QLatin1String("jpg") ||
        lower == QLatin1String("bmp"))
        return QStringLiteral("image");
    if (lower == QLatin1String("mp4") || lower == QLatin1String("mv"))
        return QStringLiteral("video");
    if (lower == QLatin1String("wav") || lower == QLatin1String("mp3"))
        return QStringLiteral("audio");
    if (lower == QLatin1String("json"))
        return QStringLiteral("json");
    return QStringLiteral("other");
}

void buildResourcePathMap(const QSet<QUrl> &usedUrls, QMap<QString, QString> &map)
{
    map.clear();
    QStringList sources;
    for (const QUrl &url : usedUrls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty())
            sources.append(path);
    }
    sources.sort();
    sources.removeDuplicates();

    QHash<QString, int> counters;
    QSet<QString> taken;
    for (const QString &source : qAsConst(sources)) {
        const QFileInfo info(source);
        const QString suffix = info.suffix().toLower();
        const QString prefix = resourceFolderOf(suffix) + QLatin1Char('/');
        // Container entries may not hold a backslash: never name a copy that way.
        QString base = info.completeBaseName();
        base.replace(QLatin1Char('\\'), QLatin1Char('_'));
        QString ending = suffix;
        ending.replace(QLatin1Char('\\'), QLatin1Char('_'));
        ending.prepend(QLatin1Char('.'));

        const QString candidate = prefix + base + ending;
        QString relative;
        auto counter = counters.find(candidate);
        if (counter == counters.end()) {
            counter = counters.insert(candidate, 0);
            if (!taken.contains(candidate))
                relative = candidate;
        }
        // Count on until the name is free: a file of its own may carry "photo1.png" already.
        while (relative.isEmpty()) {
            const QString numbered = prefix + base + QString::number(++counter.value()) + ending;
            if (!taken.contains(numbered))
                relative = numbered;
        }
        taken.insert(relative);
        map.insert(source, relative);
    }
}

void buildResourcePathMap(const QSet<QUrl> &usedUrls)
{
    buildResourcePathMap(usedUrls, resourcePathMap());
}

void dedupResourcesByMd5(QMap<QString, QString> &map)
{
    struct Copy
    {
        QString source;
        QString relative;
    };
    QHash<QByteArray, QVector<Copy>> copies;
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QFileInfo info(it.key());
        if (!info.isFile() || !info.isReadable())
            continue;
        const QByteArray digest = md5Of(it.key());
        if (digest.isEmpty())
            continue;
        QVector<Copy> &candidates = copies[digest];
        bool shared = false;
        for (const Copy &copy : qAsConst(candidates)) {
            // Equal digests can be crafted; only equal bytes share a copy.
            if (sameContent(copy.source, it.key())) {
                it.value() = copy.relative;
                shared = true;
                break;
            }
        }
        if (!shared)
            candidates.append({ it.key(), it.value() });
    }
}

void dedupResourcesByMd5()
{
    dedupResourcesByMd5(resourcePathMap());
}

bool saveFolder(const QUrl &indexUrl, int format, int from, int to,
                const ResourceCollector &usedResources, const JsonWriter &write)
{
    const OperationScope operation;
    if (!operation.acquired())
        return false;
    return saveFolderLocked(indexUrl, format, from, to, usedResources, write, nullptr);
}

// chinese-texts: begin
QString temporaryFolderProblem(const QString &folder, const QString &cause)
{
    return QStringLiteral("临时文件夹无法写入：%1，%2").arg(folder, cause);
}
// chinese-texts: end

bool saveCompressFile(const QUrl &url, int format, bool compressed, int from, int to,
                      const ResourceCollector &usedResources, const JsonWriter &write,
                      QString *error)
{
    auto fail = [error](const QString &cause) {
        if (error)
            *error = cause;
        return false;
    };
    const OperationScope operation;
    if (!operation.acquired())
        return fail(QStringLiteral("另一个保存或打开正在进行"));
    if (!compressed) {
        FolderSaveFailure failure;
        if (!saveFolderLocked(url, format, from, to, usedResources, write, &failure))
            return fail(failure.reason);
        return true;
    }
    if (!url.isLocalFile()) {
        qWarning() << "can't save to" << url << "(not a local file)";
        return fail(QStringLiteral("不是本地文件"));
    }
    if (!zekraValid()) {
        qWarning() << "can't save" << url << "before the core is started";
        return fail(QStringLiteral("程序尚未启动"));
    }
    ZTemporaryDir folder(zekra().tempPath() + QStringLiteral("XXXXXX"));
    if (!folder.isValid()) {
        qWarning() << "can't save" << url << "(no temporary folder)";
        return fail(temporaryFolderProblem(
            zekra().tempPath(),
            ZErrorReason::ofErrno(folder.error(), ZErrorReason::Access::Write)));
    }
    const int middle = to / 2;
    const QUrl index = QUrl::fromLocalFile(folder.path() + QStringLiteral("/index.zis"));
    FolderSaveFailure failure;
    if (!saveFolderLocked(index, format, from, middle, usedResources, write, &failure))
        return fail(failure.writing ? temporaryFolderProblem(folder.path(), failure.reason)
                                    : failure.reason);
    const EventProcessingScope events;
    return packFolder(url.toLocalFile(), QDir(folder.path()), middle, to, reportOpenProgress,
                      error);
}

bool unpackDocument(const QUrl &container, QUrl &indexUrl, int from, int to, UnpackDamage *damage)
{
    if (damage)
        *damage = UnpackDamage();
    ZTemporaryDir folder(zekra().tempPath() + QStringLiteral("XXXXXX"));
    if (!folder.isValid())
        return false;
    const QString containerPath = container.toLocalFile();
    if (!unpackPackageFile(containerPath, QDir(folder.path()), from, to, reportOpenProgress,
                           damage))
        return false; // the folder holds nothing of use and is removed with the object
    folder.setAutoRemove(false);
    const QString index = folder.path() + QStringLiteral("/index.zis");
    if (QFileInfo::exists(index))
        indexUrl = QUrl::fromLocalFile(index);
    else
        indexUrl = QUrl::fromLocalFile(folder.path() + QLatin1Char('/') +
                                       QFileInfo(containerPath).fileName());
    return true;
}

bool readIndex(const QUrl &url, bool compressed, int from, int to, ReadIndex &index,
               QString *reason)
{
    index = ReadIndex();
    auto fail = [reason](const QString &cause) {
        if (reason)
            *reason = cause;
        return false;
    };
    const OperationScope operation;
    if (!operation.acquired())
        return fail(QStringLiteral("另一个保存或打开正在进行"));
    if (!url.isLocalFile()) {
        qWarning() << "can't load" << url << "(not a local file)";
        return fail(QStringLiteral("不是本地文件：%1").arg(url.toString()));
    }
    QString indexPath = url.toLocalFile();
    {
        QFile file(indexPath);
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "can't read" << indexPath << file.errorString();
            return fail(
                QStringLiteral("无法读取文件：%1\n原因：%2")
                    .arg(indexPath, ZErrorReason::ofFile(file, ZErrorReason::Access::Read)));
        }
    }
    QString unpacked;
    UnpackDamage damage;
    // A container gives only the entries its index refers to: the index is expanded first, and
    // then the entries its file references name. What nothing refers to stays packed.
    EntryCatalogue catalogue;
    QString indexEntry;
    auto failWriting = [&index, &fail](const QString &folder, int error) {
        index.temporaryFolderFailed = true;
        return fail(temporaryFolderProblem(
            folder, ZErrorReason::ofErrno(error, ZErrorReason::Access::Write)));
    };
    if (compressed && zekraValid() && catalogue.open(indexPath)) {
        ZTemporaryDir folder(zekra().tempPath() + QStringLiteral("XXXXXX"));
        if (!folder.isValid()) {
            qWarning() << "can't unpack" << indexPath << "(no temporary folder)";
            return failWriting(zekra().tempPath(), folder.error());
        }
        folder.setAutoRemove(false);
        unpacked = folder.path();
        const QString named = QFileInfo(indexPath).fileName();
        indexEntry = catalogue.contains(QStringLiteral("index.zis")) || !catalogue.contains(named)
            ? QStringLiteral("index.zis")
            : named;
        damage = catalogue.damage();
    } else if (compressed) {
        qWarning() << "can't unpack" << indexPath << "as a container; it is read as an index";
    }
    UnpackedFolderScope cleanup(unpacked);
    const QString damaged = QStringLiteral("文件已损坏，无法打开：%1").arg(url.toLocalFile());
    if (!unpacked.isEmpty()) {
        if (!catalogue.contains(indexEntry)) {
            qWarning() << "the container" << indexPath << "holds no index";
            return fail(damaged);
        }
        QString why;
        progress(0, from, to);
        if (!catalogue.extract(indexEntry, QDir(unpacked), &why)) {
            qWarning().noquote() << "can't expand the index of" << indexPath << ":" << why;
            if (catalogue.lastWriteError() != 0)
                return failWriting(unpacked, catalogue.lastWriteError());
            return fail(damaged + QStringLiteral("\n原因：%1 %2").arg(indexEntry, why));
        }
        indexPath = unpacked + QLatin1Char('/') + indexEntry;
    }

    QFile file(indexPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "can't read the index" << indexPath << file.errorString();
        return fail(damaged);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "the index" << indexPath << "is not a JSON object:" << error.errorString();
        return fail(damaged);
    }
    index.json = document.object();
    index.indexPath = indexPath;
    index.unpackedFolder = unpacked;
    index.damage = damage;
    if (!unpacked.isEmpty()) {
        const int error = extractReferenced(catalogue, indexEntry, index, from, to);
        if (error != 0) {
            index = ReadIndex();
            index.temporaryFolderFailed = true;
            return fail(temporaryFolderProblem(
                unpacked, ZErrorReason::ofErrno(error, ZErrorReason::Access::Write)));
        }
    }
    // References that name no file are named with the damage: the parts that show them open
    // without them, and later saves do not trip over them. References that reach outside the
    // document are named apart.
    QStringList refused;
    ReferenceFilter(QFileInfo(indexPath).absolutePath(), &refused, &index.outside)
        .filter(index.json);
    for (const QString &reference : qAsConst(refused)) {
        if (index.damage.entries.size() < kMaxDamageNames)
            index.damage.entries.append(reference);
        else
            ++index.damage.unlisted;
    }
    cleanup.keep();
    return true;
}

bool loadReadIndex(ReadIndex &index, const JsonReader &read)
{
    const OperationScope operation;
    if (!operation.acquired() || !read || index.indexPath.isEmpty())
        return false;
    const LoadBaseScope restore(operation.nested());
    setLoadBaseFolder(QFileInfo(index.indexPath).absolutePath());
    return read(index.json);
}

void discardReadIndex(ReadIndex &index)
{
    if (!index.unpackedFolder.isEmpty() && !QDir(index.unpackedFolder).removeRecursively())
        qWarning() << "can't remove the unpacked folder" << index.unpackedFolder;
    index = ReadIndex();
}

bool loadIndex(const QUrl &url, bool compressed, int from, int to, const JsonReader &read)
{
    if (!read) {
        qWarning() << "can't load" << url << "(nothing to read it)";
        return false;
    }
    ReadIndex index;
    if (!readIndex(url, compressed, from, to, index))
        return false;
    if (!loadReadIndex(index, read)) {
        discardReadIndex(index);
        return false;
    }
    return true;
}

QStringList unreadableFileReferences(const QJsonObject &json, const QString &folder)
{
    const QDir root(folder);
    QSet<QString> found;
    forEachJsonString(json, [&](const QString &text) {
        // A reference whose closing bracket is missing names no file: it is named as written.
        if (text.startsWith(QLatin1String("url("), Qt::CaseInsensitive) &&
            !text.contains(QLatin1Char(')'))) {
            found.insert(text);
            return;
        }
        const QString relative = urlArgument(text);
        if (relative.isEmpty() || QDir::isAbsolutePath(relative) ||
            QUrl(relative).scheme().size() > 1)
            return;
        const QString path = root.absoluteFilePath(relative);
        const QFileInfo info(path);
        // A document's own index (a ".zis" file beside the resource folders) is no file for
        // any of its parts.
        const bool index = !QDir::cleanPath(relative).contains(QLatin1Char('/')) &&
            info.suffix().compare(QLatin1String("zis"), Qt::CaseInsensitive) == 0;
        bool readable = info.isFile() && !index;
        // A picture's header must read and give a size that can be decoded within the bound
        // (a format that decodes only whole must keep within it).
        if (readable && relative.startsWith(QLatin1String("image/")))
            readable = pictureDecodable(path);
        if (!readable)
            found.insert(relative);
    });
    QStringList names(found.cbegin(), found.cend());
    names.sort();
    return names;
}

int dropOutsideFileReferences(QJsonObject &json, const QString &loadFolder)
{
    return ReferenceFilter(loadFolder).filter(json);
}

bool isFolderOperationBusy()
{
    return g_depth > 0;
}

} // namespace zss

namespace zss_test {
void setResourceDigest(std::function<QByteArray(const QString &path)> digest)
{
    g_digest = std::move(digest);
}

void setFailIndexCommit(bool fail)
{
    g_failIndexCommit = fail;
}

void setFailResourceCopy(bool fail)
{
    g_failResourceCopy = fail;
}
} // namespace zss_test
