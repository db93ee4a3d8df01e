#include "document/storage/ZContainer.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int kFieldSize = 16;
constexpr int kHeaderSize = 3 * kFieldSize;
// Output step of the inflater.
constexpr int kChunkSize = 64 * 1024;

bool g_failBeforeCommit = false;
std::function<void(const char *)> g_writePoint;

// Tells the test hook that a container write reached point.
void writePoint(const char *point)
{
    if (g_writePoint)
        g_writePoint(point);
}

quint64 fieldValue(const char *data)
{
    return QByteArray(data, kFieldSize).toULongLong(nullptr, 16);
}

bool writeAll(QIODevice *device, const QByteArray &bytes)
{
    return device->write(bytes) == bytes.size();
}

enum class Expand { Ok, Damaged, TooLarge };

// The size a compressed block declares for its expanded bytes (0 for a block too short to
// hold one).
quint32 declaredSize(const char *block, qint64 size)
{
    return size >= 4 ? qFromBigEndian<quint32>(block) : 0;
}

// Expands a compressed block (4-byte big-endian size, then a zlib stream) in bounded steps.
// The declared size is only an upper bound: a block declaring more than limit is refused
// before anything is expanded, and a stream producing more than it declares is damaged.
Expand expandBlock(const char *block, qint64 size, qint64 limit, QByteArray *out)
{
    out->clear();
    if (size < 4)
        return Expand::Damaged;
    const quint32 declared = declaredSize(block, size);
    if (size == 4)
        return declared == 0 ? Expand::Ok : Expand::Damaged;
    if (declared > limit)
        return Expand::TooLarge;
    if (size - 4 > qint64(std::numeric_limits<uInt>::max()))
        return Expand::Damaged;

    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
        return Expand::Damaged;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(block + 4));
    stream.avail_in = uInt(size - 4);
    // The output grows by at most one step at a time, never past one byte more than declared
    // (that byte reveals a stream longer than its prefix says).
    qint64 used = 0;
    Expand result = Expand::Damaged;
    for (;;) {
        const qint64 room = qMin<qint64>(kChunkSize, qint64(declared) + 1 - used);
        out->resize(int(used + room));
        stream.next_out = reinterpret_cast<Bytef *>(out->data() + used);
        stream.avail_out = uInt(room);
        const int status = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR here means the input ended before the stream did.
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        used += room - qint64(stream.avail_out);
        if (used > qint64(declared))
            break;
        if (status == Z_STREAM_END) {
            out->resize(int(used));
            result = Expand::Ok;
            break;
        }
    }
    inflateEnd(&stream);
    if (result != Expand::Ok)
        out->clear();
    return result;
}

// The same bytes as qCompress at the default level, refused (false) when the result would
// not fit into one byte array.
bool compressBlock(const QByteArray &data, QByteArray *out)
{
    out->clear();
    if (data.isEmpty()) {
        *out = QByteArray(4, '\0');
        return true;
    }
    uLongf length = compressBound(uLong(data.size()));
    if (length > uLong(zss::kMaxEntrySize) - 4)
        return false;
    out->resize(int(length) + 4);
    const int status = compress2(reinterpret_cast<Bytef *>(out->data() + 4), &length,
                                 reinterpret_cast<const Bytef *>(data.constData()),
                                 uLong(data.size()), Z_DEFAULT_COMPRESSION);
    if (status != Z_OK) {
        out->clear();
        return false;
    }
    qToBigEndian(quint32(data.size()), out->data());
    out->resize(int(length) + 4);
    return true;
}

// Why path cannot be an entry path (relative, "/"-separated, every segment a plain name),
// or an empty string when it can.
QString entryPathProblem(const QString &path)
{
    if (path.isEmpty())
        return QStringLiteral("empty path");
    if (path.toUtf8().size() > zss::kMaxPathBytes)
        return QStringLiteral("path too long");
    if (path.startsWith(QLatin1Char('/')))
        return QStringLiteral("absolute path");
    if (path.contains(QLatin1Char('\\')))
        return QStringLiteral("backslash in path");
    if (path.contains(QChar(0)))
        return QStringLiteral("null character in path");
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':') && path.at(0).unicode() < 128 &&
        path.at(0).isLetter())
        return QStringLiteral("drive letter in path");
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.size() > zss::kMaxPathLevels)
        return QStringLiteral("path too deep");
    for (const QString &segment : segments) {
        if (segment.isEmpty())
            return QStringLiteral("empty path segment");
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return QStringLiteral("relative path segment");
    }
    return QString();
}

bool isInside(const QString &canonicalRoot, const QString &canonicalPath)
{
    if (canonicalPath.isEmpty())
        return false;
    if (canonicalPath == canonicalRoot)
        return true;
    const QString prefix =
        canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}

// Writes content to root/relativePath, a checked entry path. Existing folders on the way may
// be symbolic links only when they resolve inside the root; an existing file or link at the
// target is replaced, never written through.
bool writeEntryFile(const QString &root, const QString &relativePath, const QByteArray &content)
{
    if (!QDir().mkpath(root)) {
        qWarning() << "can't create the unpack folder" << root;
        return false;
    }
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString target =
        (root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')) + relativePath;
    const QString parent = QFileInfo(target).path();

    // The deepest folder that exists already must lie inside the root; what mkpath adds below
    // it is new and so holds no links.
    QString existing = parent;
    while (!QFileInfo::exists(existing) && existing.size() > root.size())
        existing = QFileInfo(existing).path();
    if (!isInside(canonicalRoot, QFileInfo(existing).canonicalFilePath())) {
        qWarning() << "refused entry" << relativePath << ": its folder lies outside the target";
        return false;
    }
    if (!QDir().mkpath(parent) || !isInside(canonicalRoot, QFileInfo(parent).canonicalFilePath())) {
        qWarning() << "can't create the folder of entry" << relativePath;
        return false;
    }

    const QByteArray nativeTarget = QFile::encodeName(target);
    struct stat info;
    if (lstat(nativeTarget.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode) || unlink(nativeTarget.constData()) != 0) {
            qWarning() << "can't replace" << target;
            return false;
        }
    }
    const int fd = ::open(nativeTarget.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        qWarning() << "can't create" << target;
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        unlink(nativeTarget.constData());
        return false;
    }
    const bool ok = writeAll(&file, content) && file.flush();
    file.close();
    if (!ok) {
        qWarning() << "can't write" << target;
        unlink(nativeTarget.constData());
    }
    return ok;
}

// The progress of one pack or unpack: the step covers [from, to] of the whole operation.
struct Progress
{
    int from = -1;
    int to = -1;
    zss::ProgressReport report = nullptr;

    void operator()(int percent) const
    {
        if (report)
            report(percent, from, to);
    }
};

// A length-prefixed block of an entry list.
struct Block
{
    const char *data = nullptr;
    qint64 size = 0;
};

// Reads the length field at pos and the block of that length behind it, and moves pos past
// both. The length is checked against the bytes that remain before it is used: false when
// the field or the block runs past the end of the list.
bool readBlock(const QByteArray &list, qint64 &pos, Block *block)
{
    const qint64 size = list.size();
    if (size - pos < kFieldSize)
        return false;
    const quint64 length = fieldValue(list.constData() + pos);
    if (length > quint64(size - pos - kFieldSize))
        return false;
    block->data = list.constData() + pos + kFieldSize;
    block->size = qint64(length);
    pos += kFieldSize + block->size;
    return true;
}

enum class EntryResult { Written, Skipped, Stop };

EntryResult unpackEntry(const QString &root, const Block &pathBlock, const Block &contentBlock,
                        qint64 &total)
{
    QByteArray pathBytes;
    const Expand pathState =
        expandBlock(pathBlock.data, pathBlock.size, zss::kMaxPathBytes, &pathBytes);
    if (pathState != Expand::Ok || pathBytes.isEmpty()) {
        qWarning() << "skipped an entry with a damaged or too long path";
        return EntryResult::Skipped;
    }
    // With its explicit length, so that a null character is kept and refused.
    const QString path = QString::fromUtf8(pathBytes.constData(), pathBytes.size());
    const QString problem = entryPathProblem(path);
    if (!problem.isEmpty()) {
        qWarning() << "refused entry" << path << ":" << problem;
        return EntryResult::Skipped;
    }
    const quint32 declared = declaredSize(contentBlock.data, contentBlock.size);
    if (declared > zss::kMaxEntrySize) {
        qWarning() << "refused entry" << path << ": its size" << declared << "is above the limit";
        return EntryResult::Skipped;
    }
    if (qint64(declared) > zss::kMaxTotalSize - total) {
        qWarning() << "the container expands to more than" << zss::kMaxTotalSize << "bytes; entry"
                   << path << "and the rest are ignored";
        return EntryResult::Stop;
    }
    QByteArray content;
    if (expandBlock(contentBlock.data, contentBlock.size, zss::kMaxEntrySize, &content) !=
        Expand::Ok) {
        qWarning() << "skipped entry" << path << ": its content is damaged";
        return EntryResult::Skipped;
    }
    total += content.size();
    return writeEntryFile(root, path, content) ? EntryResult::Written : EntryResult::Skipped;
}

struct PackState
{
    int files = 0;
    qint64 total = 0;
};

bool packEntries(QIODevice *device, const QDir &folder, int rootLength, int depth,
                 const Progress &progress, PackState &state)
{
    progress(1);
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::DirsLast | QDir::Name);
    if (entries.isEmpty())
        return true;
    const int step = 99 / entries.size();
    int percent = 1;
    bool ok = true;
    for (const QFileInfo &entry : entries) {
        const QString absolutePath = entry.absoluteFilePath();
        if (entry.isSymLink()) {
            // Following it could pull in files from outside the folder.
            qWarning() << "not packing the symbolic link" << absolutePath;
        } else if (entry.isDir()) {
            if (depth + 1 >= zss::kMaxPathLevels) {
                qWarning() << "folder nested too deeply to pack:" << absolutePath;
                ok = false;
            } else if (!packEntries(device, QDir(absolutePath), rootLength, depth + 1, Progress(),
                                    state)) {
                ok = false;
            }
        } else if (state.files >= zss::kMaxEntries) {
            qWarning() << "too many files to pack; not packing" << absolutePath;
            ok = false;
        } else if (entry.size() > zss::kMaxTotalSize - state.total) {
            qWarning() << "the files are too large to pack together; not packing" << absolutePath;
            ok = false;
        } else if (!zss::packFileEntry(device, absolutePath, absolutePath.mid(rootLength))) {
            ok = false;
        } else {
            ++state.files;
            state.total += entry.size();
            writePoint("entry");
        }
        percent += step;
        progress(percent);
    }
    return ok;
}

// Copies size bytes at offset of source to target in bounded steps.
bool copyRange(QIODevice *source, qint64 offset, qint64 size, QIODevice *target)
{
    if (!source->seek(offset))
        return false;
    while (size > 0) {
        const QByteArray chunk = source->read(qMin<qint64>(size, 1024 * 1024));
        if (chunk.isEmpty() || !writeAll(target, chunk))
            return false;
        size -= chunk.size();
    }
    return true;
}

} // namespace

namespace zss {

QByteArray hexField(qint64 value)
{
    return QByteArray::number(quint64(value), 16).rightJustified(kFieldSize, '0');
}

bool packFolder(const QString &containerPath, const QDir &folder, int from, int to,
                ProgressReport report)
{
    QSaveFile file(containerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "can't open the container for writing:" << containerPath
                   << file.errorString();
        return false;
    }
    writePoint("begin");
    QString rootPath;
    if (!writeAll(&file, hexField(0)) ||
        !packFolderEntries(&file, folder, rootPath, from, to, report)) {
        file.cancelWriting();
        qWarning() << "packing" << folder.absolutePath() << "failed; the container" << containerPath
                   << "is left as it was";
        return false;
    }
    if (g_failBeforeCommit)
        file.cancelWriting();
    writePoint("commit");
    if (!file.commit()) {
        qWarning() << "can't write the container:" << containerPath << file.errorString();
        return false;
    }
    return true;
}

bool packFolderEntries(QIODevice *device, const QDir &folder, QString &rootPath, int from, int to,
                       ProgressReport report)
{
    if (rootPath.isEmpty()) {
        rootPath = folder.absolutePath();
        if (!rootPath.endsWith(QDir::separator()))
            rootPath += QDir::separator();
    }
    PackState state;
    return packEntries(device, folder, rootPath.size(), 0, Progress { from, to, report }, state);
}

bool packFileEntry(QIODevice *device, const QString &absolutePath, const QString &relativePath)
{
    if (!device || !device->isOpen() || !device->isWritable())
        return false;
    const QString problem = entryPathProblem(relativePath);
    if (!problem.isEmpty()) {
        qWarning() << "can't pack" << absolutePath << "as" << relativePath << ":" << problem;
        return false;
    }
    QFile file(absolutePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        qWarning() << "can't read" << absolutePath;
        return false;
    }
    if (file.size() > kMaxEntrySize) {
        qWarning() << "can't pack" << absolutePath << ": the file is too large";
        return false;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError || content.size() > kMaxEntrySize) {
        qWarning() << "can't read" << absolutePath << file.errorString();
        return false;
    }
    QByteArray path;
    QByteArray data;
    if (!compressBlock(relativePath.toUtf8(), &path) || !compressBlock(content, &data)) {
        qWarning() << "can't compress" << absolutePath;
        return false;
    }
    return writeAll(device, hexField(path.size())) && writeAll(device, path) &&
        writeAll(device, hexField(data.size())) && writeAll(device, data);
}

QByteArray readPackageBody(const QString &containerPath)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return readPackageBody(&file);
}

QByteArray readPackageBody(QIODevice *device)
{
    if (!device || !device->isReadable() || device->isSequential())
        return QByteArray();
    const qint64 size = device->size();
    if (size < kFieldSize || !device->seek(0))
        return QByteArray();
    const QByteArray first = device->read(kFieldSize);
    if (first.size() != kFieldSize)
        return QByteArray();
    const quint64 version = fieldValue(first.constData());
    qint64 start = 0;
    qint64 length = size;
    if (version == 1) {
        const QByteArray second = device->read(kFieldSize);
        if (second.size() != kFieldSize)
            return QByteArray();
        const quint64 directory = fieldValue(second.constData());
        if (directory < quint64(kHeaderSize) || size < kHeaderSize)
            return QByteArray();
        start = kHeaderSize;
        length = qint64(qMin(directory, quint64(size))) - kHeaderSize;
    } else if (version == 0) {
        start = kFieldSize;
        length = size - kFieldSize;
    }
    if (length > kMaxEntrySize) {
        qWarning() << "the container's entry list is too large to read:" << length << "bytes";
        return QByteArray();
    }
    if (length <= 0 || !device->seek(start))
        return QByteArray();
    const QByteArray body = device->read(length);
    return body.size() == length ? body : QByteArray();
}

QList<PreviewItem> readPreviewList(const QString &containerPath)
{
    QFile file(containerPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return readPreviewList(&file);
}

QList<PreviewItem> readPreviewList(QIODevice *device)
{
    QList<PreviewItem> items;
    if (!device || !device->isReadable() || device->isSequential())
        return items;
    const qint64 size = device->size();
    if (size < kHeaderSize || !device->seek(0))
        return items;
    const QByteArray header = device->read(kHeaderSize);
    if (header.size() != kHeaderSize || fieldValue(header.constData()) != 1)
        return items;
    const quint64 offset = fieldValue(header.constData() + kFieldSize);
    const quint64 declared = fieldValue(header.constData() + 2 * kFieldSize);
    if (offset < quint64(kHeaderSize) || offset > quint64(size))
        return items;
    const qint64 length = qint64(qMin(declared, quint64(size) - offset));
    if (length > kMaxEntrySize || !device->seek(qint64(offset)))
        return items;
    const QByteArray directory = device->read(length);
    if (directory.size() != length)
        return items;

    const char *data = directory.constData();
    qint64 pos = 0;
    while (length - pos >= kFieldSize) {
        if (items.size() >= kMaxEntries) {
            qWarning() << "the preview directory holds more than" << kMaxEntries << "records";
            break;
        }
        const quint64 nameLength = fieldValue(data + pos);
        pos += kFieldSize;
        if (nameLength > quint64(length - pos) ||
            length - pos - qint64(nameLength) < 2 * kFieldSize) {
            qWarning() << "the preview directory is truncated";
            break;
        }
        PreviewItem item;
        item.name = QString::fromUtf8(data + pos, int(nameLength));
        pos += qint64(nameLength);
        const quint64 dataOffset = fieldValue(data + pos);
        const quint64 dataSize = fieldValue(data + pos + kFieldSize);
        pos += 2 * kFieldSize;
        if (dataOffset > quint64(size) || dataSize > quint64(size) - dataOffset) {
            qWarning() << "preview" << item.name << "lies outside the container; left out";
            continue;
        }
        item.offset = qint64(dataOffset);
        item.size = qint64(dataSize);
        items.append(item);
    }
    return items;
}

bool addPreviewToCompressFile(const QString &imagePath, const QString &containerPath,
                              const QString &name)
{
    if (!QFile::exists(imagePath))
        return false;
    const QByteArray body = readPackageBody(containerPath);
    if (body.isEmpty()) {
        qDebug() << "compress file data is empty";
        return false;
    }
    const QList<PreviewItem> previews = readPreviewList(containerPath);
    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly)) {
        qDebug() << "can't open image file:" << imagePath;
        return false;
    }

    const QByteArray newName = name.toUtf8();
    qint64 directorySize = kHeaderSize + newName.size();
    for (const PreviewItem &item : previews)
        directorySize += kHeaderSize + item.name.toUtf8().size();
    const qint64 directoryOffset = kHeaderSize + body.size();

    // The directory is built in memory; the image data is copied in bounded steps when the
    // new container is written.
    QByteArray directory;
    QBuffer directoryBuffer(&directory);
    if (!directoryBuffer.open(QIODevice::WriteOnly)) {
        qDebug() << "open buffer failed";
        return false;
    }
    QFile old(containerPath);
    if (!old.open(QIODevice::ReadOnly)) {
        qDebug() << "open compress file failed:" << containerPath;
        return false;
    }
    qint64 dataOffset = directoryOffset + directorySize;
    for (const PreviewItem &item : previews) {
        const QByteArray itemName = item.name.toUtf8();
        writeAll(&directoryBuffer,
                 hexField(itemName.size()) + itemName + hexField(dataOffset) + hexField(item.size));
        dataOffset += item.size;
    }
    writeAll(&directoryBuffer,
             hexField(newName.size()) + newName + hexField(dataOffset) + hexField(image.size()));
    directoryBuffer.close();

    QSaveFile file(containerPath);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "open compress file for write failed:" << containerPath;
        return false;
    }
    writePoint("begin");
    bool ok = writeAll(&file, hexField(1) + hexField(directoryOffset) + hexField(directorySize)) &&
        writeAll(&file, body) && writeAll(&file, directory);
    for (int i = 0; ok && i < previews.size(); ++i)
        ok = copyRange(&old, previews.at(i).offset, previews.at(i).size, &file);
    ok = ok && copyRange(&image, 0, image.size(), &file);
    if (!ok || g_failBeforeCommit) {
        file.cancelWriting();
        qDebug() << "write compress file failed:" << containerPath;
        return false;
    }
    writePoint("commit");
    if (!file.commit()) {
        qDebug() << "write compress file failed:" << containerPath << file.errorString();
        return false;
    }
    return true;
}

bool unpackPackage(const QByteArray &entryList, const QDir &folder, int from, int to,
                   ProgressReport report)
{
    const QString root = QDir::cleanPath(folder.absolutePath());
    const Progress progress { from, to, report };
    const qint64 listSize = entryList.size();
    qint64 pos = 0;
    qint64 consumed = 0;
    qint64 total = 0;
    int entries = 0;
    int written = 0;
    while (pos < listSize) {
        if (entries >= kMaxEntries) {
            qWarning() << "the container holds more than" << kMaxEntries
                       << "entries; the rest is ignored";
            break;
        }
        ++entries;
        Block path;
        Block content;
        if (!readBlock(entryList, pos, &path) || !readBlock(entryList, pos, &content)) {
            qWarning() << "the container is truncated";
            break;
        }
        const EntryResult result = unpackEntry(root, path, content, total);
        if (result == EntryResult::Stop)
            break;
        if (result == EntryResult::Written)
            ++written;
        consumed += path.size + content.size;
        progress(int(consumed * 100 / listSize));
    }
    return written > 0;
}

bool unpackPackageFile(const QString &containerPath, const QDir &folder, int from, int to,
                       ProgressReport report)
{
    const QByteArray body = readPackageBody(containerPath);
    if (body.isEmpty())
        return false;
    return unpackPackage(body, folder, from, to, report);
}

} // namespace zss

namespace zss_test {
void setFailBeforeCommit(bool fail)
{
    g_failBeforeCommit = fail;
}

void setWritePointHook(std::function<void(const char *point)> hook)
{
    g_writePoint = std::move(hook);
}
} // namespace zss_test
