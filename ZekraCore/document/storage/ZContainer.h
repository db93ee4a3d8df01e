#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

// The container format that packs a folder tree into one file (documents, resource packages,
// saved symbols, mobile transfers).
//
// A number field is 16 lowercase hexadecimal characters. A packed file (an entry) is
// [path length][qCompress(UTF-8 relative path)][content length][qCompress(content)]; entries
// follow each other without count or terminator. A compressed block is what qCompress makes (a
// 4-byte big-endian size, then one zlib stream), except that the writer puts the parts of a
// content that deflate cannot shrink (photos, compressed pictures) into the stream's stored
// blocks: qUncompress and every zlib reader expand both alike. A plain container starts with the
// field 0 followed by the entries. A container with previews starts with the fields 1, D (offset of
// the preview directory) and S (its size), then the entries, the directory records
// [name length][UTF-8 name][data offset][data size] and the raw image data.
//
// The codec needs nothing of the running core (the fuzzer builds it alone): progress goes to
// a report function the caller passes, and unpacking a document into the engine's temporary
// folder lives with the folder save (ZFolderSave.h).
//
// Containers are outside input: the readers bound every length by the bytes that remain,
// expand compressed blocks in bounded steps, cap entry size, total size, entry count and path
// length, and write nothing outside the target folder.
//
// Packing and unpacking work on one worker thread per core the process may run on: entries are
// read and compressed, or expanded, by the workers and written by the calling thread in entry
// order, so the bytes and files are those of doing it one entry after the other, whatever the
// number of workers. While the calling thread waits for an entry, it works on the entries no
// worker has started yet, so that on a machine whose cores are busy the workers cost little
// more than one thread doing everything.
//
// Memory: only a bounded amount of entry data is in flight at once, so memory does not grow
// with the folder or the container. Packing holds at most B bytes of entries in flight (a
// file's bytes, its compressed bytes and its path), B = packPipelineBytes(): the larger of
// 16 MB and workers x the room of the folder's largest file (twice its size and a little),
// but no more than an eighth of physical memory, so files of several MB compress side by
// side. Unpacking holds at most 8 MB (compressed and expanded bytes). An entry larger than
// that is worked on alone. The arrays the entries used are kept for the next ones up to the
// same amount. So a pack needs at most about 2 x max(B, room of the largest file) beyond the
// caller's memory; an unpack, which also reads the next entry ahead, about 3 x max(8 MB, room
// of its largest entry).
namespace zss {

// One record of the preview directory: the image data lies at [offset, offset + size) of the
// container file.
struct PreviewItem
{
    QString name;
    qint64 offset = 0;
    qint64 size = 0;
};

// Limits of the readers (and so of what the writers produce).
// Largest expanded entry: just under 2 GiB, the largest byte array.
constexpr qint64 kMaxEntrySize = 0x7ffff000;
// Largest total of expanded entries in one unpack.
constexpr qint64 kMaxTotalSize = qint64(8) << 30;
// Most entries read from one entry list, most records read from one preview directory.
constexpr int kMaxEntries = 100000;
// Longest entry path in UTF-8 bytes and deepest entry path in segments.
constexpr int kMaxPathBytes = 4096;
constexpr int kMaxPathLevels = 64;

// The most paths of left-out entries an unpack names (the others are only counted).
constexpr int kMaxDamageNames = 100;

// What an unpack left out of an entry list that is damaged or breaks the readers' limits: an
// entry whose block does not expand (damaged, cut short, or not matching its stored checksum),
// whose path is unsafe, or whose size is above the limits; the entry a cut list ends in; the
// rest of a list that a limit stopped. Entries that could not be written into the folder are
// not counted: the file is not at fault for them.
struct UnpackDamage
{
    // The paths of the left-out entries that could be read, the first kMaxDamageNames of
    // them, in list order.
    QStringList entries;
    // Left-out entries with a readable path beyond the first kMaxDamageNames.
    int unlisted = 0;
    // Left-out parts without a readable path: entries whose path block is damaged, a list cut
    // inside a path or a number field, the rest of a list that a limit stopped.
    int unnamed = 0;

    bool isEmpty() const { return entries.isEmpty() && unlisted == 0 && unnamed == 0; }
};

// Receives the progress of a pack or unpack: percent of the step that covers [from, to] of the
// whole operation (the core's reportOpenProgress, for one). Without one nothing is reported,
// and from and to are not used.
using ProgressReport = void (*)(int percent, int from, int to);

// The 16-character number field of value (its 64 bits read as unsigned).
ZEKRACORE_EXPORT QByteArray hexField(qint64 value);

// What packing a file of size bytes holds while it is in flight: its bytes, at most
// zlib's compressBound of them once compressed (and a little for each change between stored and
// deflated segments), and room for its path and length fields.
ZEKRACORE_EXPORT qint64 packEntryBytes(qint64 size);
// The bytes the entries in flight may hold together when packing with workers threads a
// folder whose largest file has largestFile bytes, on a machine with physicalMemory bytes:
// the larger of 16 MB and workers x packEntryBytes(largestFile), that second value capped at
// physicalMemory / 8 (and not used when physicalMemory is 0, unknown).
ZEKRACORE_EXPORT qint64 packPipelineBytes(int workers, qint64 largestFile, qint64 physicalMemory);
// The physical memory of this machine in bytes (0 when unknown).
ZEKRACORE_EXPORT qint64 physicalMemory();

// Packs folder into a new plain container at containerPath, replacing the old file only when
// everything was written. False when the container cannot be written or a file of the folder
// cannot be stored; the old container is then left as it was, and error (when given) receives
// the cause.
ZEKRACORE_EXPORT bool packFolder(const QString &containerPath, const QDir &folder, int from, int to,
                                 ProgressReport report = nullptr, QString *error = nullptr);
// Writes the entries of every file below folder to device. rootPath, when empty, becomes the
// folder's absolute path with a trailing separator; entry paths are the files' absolute paths
// without it. Symbolic links are not followed. False when a file could not be stored (the
// other files are still written).
ZEKRACORE_EXPORT bool packFolderEntries(QIODevice *device, const QDir &folder, QString &rootPath,
                                        int from, int to, ProgressReport report = nullptr);
// Writes one entry for the file at absolutePath, stored under relativePath. False, with
// nothing written, when the device is not open, the file cannot be read or the path is not a
// valid entry path.
ZEKRACORE_EXPORT bool packFileEntry(QIODevice *device, const QString &absolutePath,
                                    const QString &relativePath);

// The entry list of a container (empty when missing, unreadable or not a container).
ZEKRACORE_EXPORT QByteArray readPackageBody(const QString &containerPath);
ZEKRACORE_EXPORT QByteArray readPackageBody(QIODevice *device);

// The preview directory of a container, in its order (empty for a plain container or on
// failure). Records whose data lies outside the container are left out.
ZEKRACORE_EXPORT QList<PreviewItem> readPreviewList(const QString &containerPath);
ZEKRACORE_EXPORT QList<PreviewItem> readPreviewList(QIODevice *device);

// Appends the image file as a preview named name behind the existing ones; the container is
// replaced only when everything was written.
ZEKRACORE_EXPORT bool addPreviewToCompressFile(const QString &imagePath,
                                               const QString &containerPath, const QString &name);

// Writes the files of an entry list into folder. Entries with an unsafe path, a damaged block
// or a size above the limits are skipped with a warning, and so is the entry a cut list ends
// in; damage (when given) receives what was left out. True when at least one file was
// written.
ZEKRACORE_EXPORT bool unpackPackage(const QByteArray &entryList, const QDir &folder, int from,
                                    int to, ProgressReport report = nullptr,
                                    UnpackDamage *damage = nullptr);
// The same for the entry list of a container file, read in one pass without holding it whole.
// False when the container holds no entry list or nothing was written.
ZEKRACORE_EXPORT bool unpackPackageFile(const QString &containerPath, const QDir &folder, int from,
                                        int to, ProgressReport report = nullptr,
                                        UnpackDamage *damage = nullptr);

// The entries of a container's entry list, found in one pass that reads each entry's path and
// skips its content, so that a reader expands only the entries it needs. The list is judged as
// unpackPackageFile judges it (unsafe paths, damaged path blocks, a cut list, the entry limit);
// what it leaves out goes into damage(). An entry whose path occurs again keeps its first
// occurrence; the later ones are left out and named in damage() and duplicates().
class ZEKRACORE_EXPORT EntryCatalogue
{
public:
    // Lists the entries of the container at containerPath. False when it holds no entry list.
    bool open(const QString &containerPath);
    bool contains(const QString &path) const { return m_entries.contains(path); }
    // True when an entry lies below path (path names a folder of the container).
    bool isFolder(const QString &path) const;
    // The entry paths, in list order.
    QStringList paths() const { return m_order; }
    // How many times path occurs in the list (0 for none).
    int occurrences(const QString &path) const { return m_occurrences.value(path); }
    const UnpackDamage &damage() const { return m_damage; }
    QStringList duplicates() const { return m_duplicates; }
    // Expands the entry path into folder, within kMaxEntrySize and what is left of
    // kMaxTotalSize for this catalogue. False when it cannot: reason then says why in words
    // for the user (its content is damaged, it is above a limit, it cannot be written).
    bool extract(const QString &path, const QDir &folder, QString *reason = nullptr);
    // The same within cap bytes (at most kMaxEntrySize), which capName names for the user
    // ("PNG 图片"; empty: the entry limit). The entry is expanded as it streams from the file
    // into its own, never held whole: one that declares more than the cap is refused before
    // anything is expanded, and one whose stream runs past its declared size stops there as
    // damaged; a refused entry leaves no file.
    bool extract(const QString &path, const QDir &folder, qint64 cap, const QString &capName,
                 QString *reason = nullptr);
    // The system's error number when the last extract() failed to write into its folder (a
    // full disk, a folder without write permission); 0 otherwise.
    int lastWriteError() const { return m_writeError; }
    // The bytes extracted so far.
    qint64 extractedBytes() const { return m_extracted; }

private:
    struct Record
    {
        qint64 offset = 0; // of the content block
        qint64 size = 0; // of the content block
    };
    QString m_containerPath;
    QHash<QString, Record> m_entries;
    QHash<QString, int> m_occurrences;
    QStringList m_order;
    QSet<QString> m_folders;
    QStringList m_duplicates;
    UnpackDamage m_damage;
    qint64 m_extracted = 0;
    int m_writeError = 0;
};

} // namespace zss

namespace zss_test {
// Test hook: makes every container write fail just before it would replace the old file.
ZEKRACORE_EXPORT void setFailBeforeCommit(bool fail);
// Test hook: called at the points of every container write: "begin" (the new file is open,
// nothing written), "entry" (after each packed file) and "commit" (just before the new file
// replaces the old one). An empty function turns it off.
ZEKRACORE_EXPORT void setWritePointHook(std::function<void(const char *point)> hook);
// Test hook: the number of worker threads and the bytes the entries in flight may hold
// together when packing and unpacking (0 restores the defaults).
ZEKRACORE_EXPORT void setPipelineLimits(int threads, qint64 bytes);
// Test hook: packing the file stored under relativePath fails as if it could not be read (an
// empty path turns it off).
ZEKRACORE_EXPORT void setFailPacking(const QString &relativePath);
// Test hook: the physical memory the pack budget is computed from (0 restores the machine's).
ZEKRACORE_EXPORT void setPhysicalMemory(qint64 bytes);
// What the last pack held in flight: its budget, and the most bytes and entries (submitted to
// the workers and not written yet) it held at once.
struct PackPipeline
{
    int workers = 0;
    qint64 budget = 0;
    qint64 peakBytes = 0;
    int peakEntries = 0;
};
ZEKRACORE_EXPORT PackPipeline lastPackPipeline();
} // namespace zss_test
