// The ".zis" container codec: byte layout, pack order, previews, unpacking, hostile
// containers and failing writes.
#include "ZContainerTestEntries.h"
#include "ZTestSmallDisk.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/storage/ZContainer.h"
#include "document/storage/ZFolderSave.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>

#include <limits>

using zss::hexField;
using namespace zcontainer_test;

namespace {

// An entry with both blocks already expanded, which is the form the tests compare. The raw, still
// compressed pairs come from entryBlocks().
struct Entry
{
    // Relative to the packed folder, with "/" between its segments.
    QString path;
    QByteArray content;
};

// The raw blocks of an entry list: path block and content block of each entry.
QList<QPair<QByteArray, QByteArray>> entryBlocks(const QByteArray &list)
{
    // An entry is a 16-digit hex length, the path block, a second 16-digit length and the content
    // block. For the 67-byte entry of index.zis = {} the first length is 0x15 = 21, so the second
    // field starts at 16 + 21 = 37, and its 0xe = 14 bytes of content end at 37 + 16 + 14 = 67.
    QList<QPair<QByteArray, QByteArray>> blocks;
    int pos = 0;
    // A rest shorter than one length field ends the walk, which also covers the empty list of an
    // empty folder. The lengths are taken as they stand, so the list has to be well formed.
    while (pos + 16 <= list.size()) {
        const int pathSize = int(list.mid(pos, 16).toULongLong(nullptr, 16));
        const QByteArray path = list.mid(pos + 16, pathSize);
        pos += 16 + pathSize;
        const int contentSize = int(list.mid(pos, 16).toULongLong(nullptr, 16));
        blocks.append({ path, list.mid(pos + 16, contentSize) });
        pos += 16 + contentSize;
    }
    return blocks;
}

// Reads an entry list the writer produced (trusted input, so qUncompress is fine here).
QList<Entry> parseEntries(const QByteArray &list)
{
    // Both blocks carry qCompress's format, a 4-byte big-endian size in front of a zlib stream, so
    // qUncompress expands them directly.
    QList<Entry> entries;
    for (const auto &block : entryBlocks(list))
        entries.append({ QString::fromUtf8(qUncompress(block.first)), qUncompress(block.second) });
    return entries;
}

// Keeps the order of the list and does not sort, because packOrder() checks exactly that order.
QStringList entryPaths(const QByteArray &list)
{
    QStringList paths;
    for (const Entry &e : parseEntries(list))
        paths.append(e.path);
    return paths;
}

// Creates the folders above the file first, so tests can name deep paths without preparing them.
// An existing file is truncated. The result of mkpath is not needed: when it fails, open() fails
// too and the function returns false.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty bytes. Where an empty file is a valid outcome, a
// test must check separately that the file exists, as roundTrip() does with filesBelow().
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry below dir (not following links) with its kind and content, except skip.
QMap<QString, QByteArray> snapshot(const QString &dir, const QString &skip = QString())
{
    // Keyed by path, so two snapshots compare equal whatever order the iterator visits the folders
    // in. QDir::System is needed to list links whose target is missing, and QDir::Hidden to notice
    // stray dot files.
    QMap<QString, QByteArray> result;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The separator is part of the prefix so that only skip itself and what lies below it are
        // left out. With skip ".../target", a sibling ".../target2" is still recorded.
        if (!skip.isEmpty() && (path == skip || path.startsWith(skip + QLatin1Char('/'))))
            continue;
        const QFileInfo info = it.fileInfo();
        QByteArray kind;
        // Links have to be tested first: isDir() follows a link, so a link to a folder would
        // otherwise be recorded as a plain folder and a swap between the two would go unnoticed.
        if (info.isSymLink())
            kind = "link " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            kind = "dir";
        else
            kind = "file " + readFile(path);
        result.insert(path.mid(dir.size()), kind);
    }
    return result;
}

// The files below dir, relative and sorted.
QStringList filesBelow(const QString &dir)
{
    // Hidden files are listed as well, so a temporary file left in an unpacked folder makes the
    // comparison fail. Folders are not listed, and callers must sort their expected names with
    // QStringList::sort() to match.
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next().mid(dir.size() + 1));
    files.sort();
    return files;
}

// Captures the messages of its lifetime instead of printing them.
class MessageCatcher
{
public:
    // Cleared before the handler is installed, so count() and contains() speak of this lifetime
    // alone. The list is shared by all instances, so a second catcher created inside the first
    // one's lifetime would wipe what the first has collected.
    MessageCatcher()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&MessageCatcher::handle);
    }
    // Restoring in the destructor matters because a failed QVERIFY returns from the test function
    // at once. Later tests still get the previous handler back.
    ~MessageCatcher() { qInstallMessageHandler(m_previous); }
    bool contains(const QString &start) const
    {
        for (const QString &message : s_messages)
            if (message.startsWith(start))
                return true;
        return false;
    }
    int count() const { return s_messages.size(); }

private:
    // Only the text is kept; type and context are dropped, so a test can tell messages apart by
    // their wording but not by their severity.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        s_messages.append(message);
    }
    // Static because a Qt message handler is a plain function pointer without a user argument, so
    // handle() has no instance to reach.
    static inline QStringList s_messages;
    QtMessageHandler m_previous;
};

// A device whose every read and write fails.
class FailingDevice : public QIODevice
{
protected:
    // QIODevice takes -1 as an error. The device can still be opened normally, so packFileEntry()
    // gets past an open check and meets the failure on the write itself.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// Sets the pipeline limits of the codec, and the physical memory its pack budget is computed
// from, for its lifetime.
class PipelineLimits
{
public:
    // A value of 0 selects the codec's own default for that setting, so PipelineLimits(4, 0) fixes
    // the number of workers and leaves the budget to be computed.
    PipelineLimits(int threads, qint64 bytes, qint64 physicalMemory = 0)
    {
        zss_test::setPipelineLimits(threads, bytes);
        zss_test::setPhysicalMemory(physicalMemory);
    }
    // Resets to the defaults and not to the values found on construction. Lifetimes therefore must
    // not be nested: the end of an inner one would also cancel the limits of the outer one.
    ~PipelineLimits()
    {
        zss_test::setPipelineLimits(0, 0);
        zss_test::setPhysicalMemory(0);
    }
};

// The pipeline settings every parallel case runs under: the defaults, one worker, four
// workers with the budget they get, and several workers with so small a budget that every
// entry is worked on alone.
const QList<QPair<int, qint64>> kPipelines = {
    { 0, 0 }, { 1, 0 }, { 4, 0 }, { 3, 1 }, { 16, 100000 }
};

// The container packing folder one file after the other gives: files first, then folders,
// each sorted by name, every entry made with qCompress.
QByteArray sequentialEntries(const QString &root, const QString &folder)
{
    // root stays the same through the recursion while folder descends, because entry paths are
    // relative to root. With root "/t/x", the file "/t/x/image/a.png" gives mid(5) =
    // "image/a.png". root must be absolute and without a trailing slash. Links are not left out
    // here, unlike in packFolder(), so the function suits only trees without links.
    QByteArray list;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        list += entry(file.absoluteFilePath().mid(root.size() + 1), readFile(file.filePath()));
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &sub : folders)
        list += sequentialEntries(root, sub.absoluteFilePath());
    return list;
}

// Bytes that deflate hardly shrinks.
QByteArray noise(int size, quint32 seed)
{
    // The fixed seed gives the same bytes on every run, so a failure can be reproduced and two
    // calls with the same arguments are equal.
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // fillRange writes whole 32-bit words, so size must be a multiple of 4. Otherwise the last one
    // to three bytes would stay uninitialized and differ from run to run.
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// What storing size bytes in a zlib stream may add: the size prefix, the stream's header and
// checksum, and 5 bytes for every stored block of at least 16 KiB.
int storedOverhead(int size)
{
    // The 6 are zlib's 2 header bytes and 4 checksum bytes. The + 1 pays for a last, partly filled
    // block: 60000 bytes give 60000 / 16384 = 3, so 4 blocks and 4 + 6 + 20 = 30 bytes.
    return 4 + 6 + 5 * (size / 16384 + 1);
}

// Why the content block packed does not stand for content as the container's writer must
// write it, or an empty string when it does: content that deflate shrinks by 1/64 or more is
// compressed exactly as qCompress does; content it cannot shrink that much may be stored in the
// stream instead, which then expands to it (qUncompress, as any reader) and holds at most the
// overhead of storing it.
QString contentBlockProblem(const QByteArray &packed, const QByteArray &content)
{
    // Suits contents that are alike throughout, as those of packMatchesSequentialWriter() are. A
    // mix of text and noise shrinks by far more than 1/64 and still differs from qCompress, so
    // incompressibleContentIsStored() checks such contents by its own expectations.
    const QByteArray reference = block(content);
    if (packed == reference)
        return QString();
    // The fraction is compared by cross-multiplying, which avoids rounding: for 64000 bytes of
    // content, a reference below 63000 bytes demands identical output. The products are 64 bits
    // wide because size * 64 leaves the int range from 32 MiB on.
    if (qint64(reference.size()) * 64 < qint64(content.size()) * 63)
        return QStringLiteral("differs from qCompress although deflate shrinks the content");
    if (qUncompress(packed) != content)
        return QStringLiteral("does not expand to the content");
    // Expanding correctly is not enough, since a writer could split the content into many tiny
    // stored blocks. For 60000 bytes the block may hold at most 60030.
    if (packed.size() > content.size() + storedOverhead(content.size()))
        return QStringLiteral("%1 bytes for %2 bytes of content")
            .arg(packed.size())
            .arg(content.size());
    return QString();
}

} // namespace

// Qt Test runs the private slots one after the other on a single instance, so the temporary folder
// and the started core are shared. Tests stay independent by working below folder names of their
// own or by clearing the shared ones first.
class TestZContainer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the slot of the same name plus "_data" and runs the test once for
    // each row. Renaming one of the two without the other leaves QFETCH without its columns.
    void numberField_data();
    void numberField();
    void goldenVectors();
    void emptyFileStoresFourZeroBytes();
    void packOrder();
    void roundTrip();
    void packSkipsSymbolicLinks();
    void packRefusesNamesTheReaderRefuses_data();
    void packRefusesNamesTheReaderRefuses();
    void packFileEntry();
    void previewsKeepOrder();
    void addPreviewFailures();
    void failedWritesKeepOldContainer();
    void fullDiskKeepsOldContainer_data();
    void fullDiskKeepsOldContainer();
    void unpackDocument_data();
    void unpackDocument();
    void hostileContainers_data();
    void hostileContainers();
    void hostilePreviewDirectories_data();
    void hostilePreviewDirectories();
    void linksInTargetNotFollowedOut();
    void entryCountCapped();
    void packMatchesSequentialWriter_data();
    void packMatchesSequentialWriter();
    void incompressibleContentIsStored_data();
    void incompressibleContentIsStored();
    void failingWorkerKeepsOldContainer_data();
    void failingWorkerKeepsOldContainer();
    void unpackKeepsEntryOrder_data();
    void unpackKeepsEntryOrder();
    void packHoldsLargeFilesSideBySide_data();
    void packHoldsLargeFilesSideBySide();

private:
    // Does not create anything; writeFile() or mkpath() makes the folders when a test needs them.
    QString path(const QString &name) const { return m_work.path() + QLatin1Char('/') + name; }
    QString parentFolder() const { return path(QStringLiteral("parent")); }
    QString targetFolder() const { return parentFolder() + QStringLiteral("/target"); }
    // parent/ with victim.txt, outside/keep.txt and an empty target/.
    void resetParent();

    // Removed with everything in it when the test object is destroyed, so tests leave their files
    // in place.
    QTemporaryDir m_work;
    ZekraCoreFixture m_core;
    // Set by the first unpackDocument() row that runs, so the core is started once and kept for
    // the following rows.
    bool m_coreStarted = false;
};

void TestZContainer::resetParent()
{
    // Cleared completely, because an earlier row may have unpacked files or links into it.
    // victim.txt sits where "../victim.txt" leads from the target, and outside/ is what a link in
    // the target points to. A change to either shows that an unpack wrote outside its folder.
    QDir(parentFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(targetFolder()));
    QVERIFY(writeFile(parentFolder() + QStringLiteral("/victim.txt"), "victim"));
    QVERIFY(writeFile(parentFolder() + QStringLiteral("/outside/keep.txt"), "keep"));
}

void TestZContainer::numberField_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QByteArray>("field");
    // The field is 16 lower case hex digits with leading zeros. Its fixed width is what lets a
    // reader find the next part by adding 16.
    QTest::newRow("zero") << qint64(0) << QByteArray("0000000000000000");
    QTest::newRow("path length of index.zis") << qint64(21) << QByteArray("0000000000000015");
    QTest::newRow("lower case") << qint64(0xabcdef) << QByteArray("0000000000abcdef");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max()
                             << QByteArray("7fffffffffffffff");
    // The two's complement of -1 fills all 64 bits. hostilePreviewDirectories_data() relies on
    // this to build an offset of 2^64-1 from record("x", -1, 2).
    QTest::newRow("negative reads as unsigned") << qint64(-1) << QByteArray("ffffffffffffffff");
}

void TestZContainer::numberField()
{
    QFETCH(qint64, value);
    QFETCH(QByteArray, field);
    QCOMPARE(zss::hexField(value), field);
}

void TestZContainer::goldenVectors()
{
    // An empty folder: the version field alone; nothing to read, nothing to add a preview to.
    const QString empty = path(QStringLiteral("golden/empty"));
    QVERIFY(QDir().mkpath(empty));
    const QString emptyContainer = path(QStringLiteral("golden/empty.zis"));
    QVERIFY(zss::packFolder(emptyContainer, QDir(empty), -1, -1));
    // The 16 zeros are the version field with value 0, the form without previews. No entry
    // follows, so the package body is empty.
    QCOMPARE(readFile(emptyContainer), QByteArray(16, '0'));
    QVERIFY(zss::readPackageBody(emptyContainer).isEmpty());
    const QString image = path(QStringLiteral("golden/preview.png"));
    QVERIFY(writeFile(image, "PNG!"));
    {
        // The catcher lives in a block of its own so that messages of the later steps go to the
        // normal handler again.
        MessageCatcher messages;
        QVERIFY(!zss::addPreviewToCompressFile(image, emptyContainer, QStringLiteral("0")));
        QVERIFY(messages.contains(QStringLiteral("compress file data is empty")));
    }
    QCOMPARE(readFile(emptyContainer), QByteArray(16, '0'));

    // A folder holding only index.zis = {}: 83 bytes, the same blocks qCompress makes.
    const QString folder = path(QStringLiteral("golden/index"));
    QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
    const QString container = path(QStringLiteral("golden/index.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const QByteArray packed = readFile(container);
    // 83 = 16 for the version, 16 + 21 for the path and 16 + 14 for the content. The content
    // length therefore starts at 16 + 16 + 21 = 53, where its field is checked below.
    QCOMPARE(packed.size(), 83);
    QCOMPARE(packed.mid(16, 16), QByteArray("0000000000000015"));
    QCOMPARE(packed.mid(53, 16), QByteArray("000000000000000e"));
    const QByteArray list = entry(QStringLiteral("index.zis"), "{}");
    QCOMPARE(packed, plain(list));
    QCOMPARE(zss::readPackageBody(container), list);

    // Adding the 4-byte preview "0": 168 bytes with the fields 1, 115 and 49.
    QVERIFY(zss::addPreviewToCompressFile(image, container, QStringLiteral("0")));
    const QByteArray withPreview = readFile(container);
    // The header grows from one field to three: version 1, directory offset and directory size.
    // The list is 67 bytes long, so the directory starts at 48 + 67 = 115 = 0x73. Its one record
    // takes 16 + 1 + 16 + 16 = 49 = 0x31 bytes, which puts the image at 164 = 0xa4 and the end at
    // 168.
    QCOMPARE(withPreview.size(), 168);
    QCOMPARE(withPreview.left(48),
             QByteArray("0000000000000001"
                        "0000000000000073"
                        "0000000000000031"));
    QCOMPARE(withPreview.mid(48, 67), list);
    QCOMPARE(withPreview.mid(115, 49),
             QByteArray("0000000000000001"
                        "0"
                        "00000000000000a4"
                        "0000000000000004"));
    QCOMPARE(withPreview.mid(164), QByteArray("PNG!"));
    // Adding a preview moves the entry list from offset 16 to 48 but must not alter a byte of it,
    // and the body reader has to find it at either place.
    QCOMPARE(zss::readPackageBody(container), list);
    const QList<zss::PreviewItem> previews = zss::readPreviewList(container);
    QCOMPARE(previews.size(), 1);
    QCOMPARE(previews.at(0).name, QStringLiteral("0"));
    QCOMPARE(previews.at(0).offset, qint64(164));
    QCOMPARE(previews.at(0).size, qint64(4));
}

void TestZContainer::emptyFileStoresFourZeroBytes()
{
    const QString folder = path(QStringLiteral("emptyfile"));
    QVERIFY(writeFile(folder + QStringLiteral("/empty.bin"), QByteArray()));
    const QString container = path(QStringLiteral("emptyfile.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const QByteArray list = zss::readPackageBody(container);
    const int pathSize = int(list.left(16).toULongLong(nullptr, 16));
    // qCompress turns empty input into its size prefix alone, four zero bytes with no zlib stream
    // behind them. The content length is therefore 4 and not 0, and the reader must accept such a
    // block as an empty file.
    QCOMPARE(list.mid(16 + pathSize), QByteArray("0000000000000004") + QByteArray(4, '\0'));

    const QString target = path(QStringLiteral("emptyfile-out"));
    QVERIFY(zss::unpackPackageFile(container, QDir(target), -1, -1));
    // The existence check comes first because QFileInfo also reports a size of 0 for a file that
    // is missing.
    QVERIFY(QFileInfo(target + QStringLiteral("/empty.bin")).isFile());
    QCOMPARE(QFileInfo(target + QStringLiteral("/empty.bin")).size(), qint64(0));
}

void TestZContainer::packOrder()
{
    // A saved document folder: index.zis first, then the folders by name, files before
    // sub-folders at every level; hidden files and empty folders are not stored.
    const QString folder = path(QStringLiteral("order"));
    // Created in exactly the reverse of the expected order, so a packer that took the files in the
    // order of their creation would fail.
    const QStringList files = { "video/v.mp4", "other/o.bin", "json/j.json", "image/sub/c.png",
                                "image/z.png", "image/a.png", "audio/a.mp3", "index.zis" };
    for (const QString &file : files)
        QVERIFY(writeFile(folder + QLatin1Char('/') + file, file.toUtf8()));
    QVERIFY(writeFile(folder + QStringLiteral("/.hidden"), "h"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/emptydir")));
    const QString container = path(QStringLiteral("order.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), 0, 100));
    QCOMPARE(entryPaths(zss::readPackageBody(container)),
             QStringList({ "index.zis", "audio/a.mp3", "image/a.png", "image/z.png",
                           "image/sub/c.png", "json/j.json", "other/o.bin", "video/v.mp4" }));
}

void TestZContainer::roundTrip()
{
    const QString folder = path(QStringLiteral("round"));
    // Covers names outside ASCII, an empty file, a deep path, and "photo..png", which a check that
    // rejects every ".." in a path would wrongly refuse.
    const QMap<QString, QByteArray> files = {
        { QStringLiteral("index.zis"), "{\"stages\":[]}" },
        { QStringLiteral("image/фото ü.png"), QByteArray(70000, 'x') + "end" },
        { QStringLiteral("音声/サウンド.mp3"), "audio" },
        { QStringLiteral("empty.bin"), QByteArray() },
        { QStringLiteral("photo..png"), "two dots are a legal name" },
        { QStringLiteral("deep/a/b/c.txt"), "deep" },
    };
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(writeFile(folder + QLatin1Char('/') + it.key(), it.value()));
    const QString container = path(QStringLiteral("round.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));

    const QString target = path(QStringLiteral("round-out"));
    QVERIFY(zss::unpackPackageFile(container, QDir(target), -1, -1));
    // The list of files is compared before the contents, so a surplus file is noticed and a
    // missing one is not mistaken for the empty empty.bin.
    QStringList expected = files.keys();
    expected.sort();
    QCOMPARE(filesBelow(target), expected);
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QCOMPARE(readFile(target + QLatin1Char('/') + it.key()), it.value());

    // Unpacking over existing files replaces them.
    QVERIFY(writeFile(target + QStringLiteral("/index.zis"), "changed since"));
    QVERIFY(zss::unpackPackageFile(container, QDir(target), -1, -1));
    QCOMPARE(readFile(target + QStringLiteral("/index.zis")), files.value("index.zis"));
}

void TestZContainer::packSkipsSymbolicLinks()
{
    const QString outside = path(QStringLiteral("links-outside"));
    QVERIFY(writeFile(outside + QStringLiteral("/secret.txt"), "secret"));
    const QString folder = path(QStringLiteral("links"));
    QVERIFY(writeFile(folder + QStringLiteral("/in.txt"), "in"));
    QVERIFY(QFile::link(outside + QStringLiteral("/secret.txt"),
                        folder + QStringLiteral("/file-link")));
    QVERIFY(QFile::link(outside, folder + QStringLiteral("/dir-link")));
    // A link to the folder being packed would make a packer that follows links descend without
    // end.
    QVERIFY(QFile::link(folder, folder + QStringLiteral("/loop")));
    const QString container = path(QStringLiteral("links.zis"));
    MessageCatcher messages;
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    // Neither the links themselves nor what they point to may become entries, so nothing of
    // secret.txt reaches the container.
    QCOMPARE(entryPaths(zss::readPackageBody(container)), QStringList({ "in.txt" }));
}

void TestZContainer::packRefusesNamesTheReaderRefuses_data()
{
    QTest::addColumn<QString>("name");
    // On Unix both are ordinary file names, so the files can be created there. unpackPackageFile()
    // refuses such paths, as hostileContainers_data() shows, and a container packed with them
    // would lose those files when unpacked.
    QTest::newRow("backslash") << QStringLiteral("a\\b.txt");
    QTest::newRow("drive letter") << QStringLiteral("C:notes.txt");
}

void TestZContainer::packRefusesNamesTheReaderRefuses()
{
    QFETCH(QString, name);
    const QString folder = path(QStringLiteral("names/") + QTest::currentDataTag());
    QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
    const QString container = folder + QStringLiteral(".zis");
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    // The folder packs well before the bad name is added. The failure that follows therefore comes
    // from the name, and there is an earlier container whose bytes must survive it.
    const QByteArray before = readFile(container);

    QVERIFY(writeFile(folder + QLatin1Char('/') + name, "x"));
    MessageCatcher messages;
    QVERIFY(!zss::packFolder(container, QDir(folder), -1, -1));
    QVERIFY(messages.count() > 0);
    QCOMPARE(readFile(container), before);
}

void TestZContainer::packFileEntry()
{
    const QString file = path(QStringLiteral("entry/a.txt"));
    QVERIFY(writeFile(file, "content"));

    QByteArray bytes;
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(zss::packFileEntry(&buffer, file, QStringLiteral("sub/a.txt")));
    QCOMPARE(bytes, entry(QStringLiteral("sub/a.txt"), "content"));

    MessageCatcher messages;
    bytes.clear();
    // clear() empties the array but leaves the buffer's position behind the old content. Without
    // the seek, a wrongly written entry would not start at the beginning.
    buffer.seek(0);
    QVERIFY(
        !zss::packFileEntry(&buffer, path(QStringLiteral("entry/missing")), QStringLiteral("m")));
    // The file itself is readable here, so the refusal comes from the entry path alone, and it
    // must happen before a single byte is written.
    QVERIFY(!zss::packFileEntry(&buffer, file, QStringLiteral("../a.txt")));
    QVERIFY(bytes.isEmpty());

    // A device that was never opened fails in a different way from one whose writes fail, so both
    // are tried.
    QBuffer closed;
    QVERIFY(!zss::packFileEntry(&closed, file, QStringLiteral("a.txt")));
    FailingDevice failing;
    QVERIFY(failing.open(QIODevice::WriteOnly));
    QVERIFY(!zss::packFileEntry(&failing, file, QStringLiteral("a.txt")));
}

void TestZContainer::previewsKeepOrder()
{
    const QString folder = path(QStringLiteral("previews"));
    QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
    const QString container = path(QStringLiteral("previews.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const QByteArray list = zss::readPackageBody(container);

    const QList<QPair<QString, QByteArray>> added = {
        { QStringLiteral("0"), "AAAA" },
        { QStringLiteral("Bühne 2"), "BBBBBB" },
        { QStringLiteral("0"), "CC" }, // a name already present appends a second record
    };
    // Each new record lengthens the directory and so pushes the image data of the earlier previews
    // back: a one-byte name adds 16 + 1 + 16 + 16 = 49 bytes. All earlier offsets must be
    // rewritten, which is why the inner loop checks every preview again after each addition.
    for (int i = 0; i < added.size(); ++i) {
        const QString image = path(QStringLiteral("previews-%1.png").arg(i));
        QVERIFY(writeFile(image, added.at(i).second));
        QVERIFY(zss::addPreviewToCompressFile(image, container, added.at(i).first));

        const QByteArray bytes = readFile(container);
        QCOMPARE(zss::readPackageBody(container), list);
        const QList<zss::PreviewItem> previews = zss::readPreviewList(container);
        QCOMPARE(previews.size(), i + 1);
        for (int j = 0; j <= i; ++j) {
            QCOMPARE(previews.at(j).name, added.at(j).first);
            QCOMPARE(bytes.mid(int(previews.at(j).offset), int(previews.at(j).size)),
                     added.at(j).second);
        }
        // The data follows the directory back to back, in directory order.
        QCOMPARE(previews.last().offset + previews.last().size, qint64(bytes.size()));
    }
}

void TestZContainer::addPreviewFailures()
{
    const QString folder = path(QStringLiteral("addfail"));
    QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
    const QString container = path(QStringLiteral("addfail.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const QByteArray before = readFile(container);
    const QString image = path(QStringLiteral("addfail.png"));
    QVERIFY(writeFile(image, "PNG!"));

    {
        MessageCatcher messages;
        QVERIFY(!zss::addPreviewToCompressFile(path(QStringLiteral("none.png")), container,
                                               QStringLiteral("0")));
        // A missing image is a quiet false, while an image that exists but cannot be opened, such
        // as the folder used next, is reported.
        QCOMPARE(messages.count(), 0);
    }
    {
        MessageCatcher messages;
        QVERIFY(!zss::addPreviewToCompressFile(folder, container, QStringLiteral("0")));
        QVERIFY(messages.contains(QStringLiteral("can't open image file:")));
    }
    {
        MessageCatcher messages;
        QVERIFY(!zss::addPreviewToCompressFile(image, path(QStringLiteral("none.zis")),
                                               QStringLiteral("0")));
        // A missing container gives the same message as one without entries, which goldenVectors()
        // checks.
        QVERIFY(messages.contains(QStringLiteral("compress file data is empty")));
    }
    // One comparison covers all three failures, since none of them may touch the container.
    QCOMPARE(readFile(container), before);
}

// A pack (a package export, a document's container) onto a disk without room, or with room for
// part of the container: false, the cause names the full disk, the earlier container stays
// byte for byte and nothing else is left on the disk.
void TestZContainer::fullDiskKeepsOldContainer_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("full") << qint64(0);
    // Enough room to begin writing the new container but far less than the 200 KB it needs, so the
    // failure comes in the middle of the write.
    QTest::newRow("room for part") << qint64(16 * 1024);
}

void TestZContainer::fullDiskKeepsOldContainer()
{
    QFETCH(qint64, room);
    // Static so that the count goes on across the data rows and each row gets a mount point and a
    // source folder of its own.
    static int disks = 0;
    ZTestSmallDisk disk;
    QString why;
    // Where a small disk cannot be mounted, the test is skipped with the reason instead of
    // failing.
    if (!disk.mount(path(QStringLiteral("disk%1").arg(++disks)), 512, &why))
        QSKIP(qPrintable(why));
    const QString folder = path(QStringLiteral("full%1/src").arg(disks));
    QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
    const QString container = disk.path() + QStringLiteral("/package.zpk");
    // The first pack has to come before the disk is filled, because it provides the container that
    // must survive.
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const QByteArray before = readFile(container);
    // Noise does not compress: the new container needs about 200 KB.
    QByteArray noise(200 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : noise)
        c = char(generator.bounded(256));
    QVERIFY(writeFile(folder + QStringLiteral("/image/noise.png"), noise));
    QVERIFY(disk.fill(room));

    QString error;
    QVERIFY(!zss::packFolder(container, QDir(folder), -1, -1, nullptr, &error));
    // The text is Chinese for "not enough disk space". It is compared literally, so rewording the
    // codec's message means changing it here too.
    QVERIFY2(error.startsWith(QStringLiteral("磁盘空间不足")), qPrintable(error));
    QCOMPARE(readFile(container), before);
    // Hidden and system files are listed so that a partly written temporary file is found whatever
    // its name.
    QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             QStringList({ QStringLiteral("filler"), QStringLiteral("package.zpk") }));
}

void TestZContainer::failedWritesKeepOldContainer()
{
    const QString folder = path(QStringLiteral("fail/src"));
    QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
    const QString container = path(QStringLiteral("fail/doc.zis"));
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const QString image = path(QStringLiteral("fail/preview.png"));
    QVERIFY(writeFile(image, "PNG!"));
    // The container gets a preview first, so the comparison with before also shows that a failed
    // pack does not lose the previews already stored.
    QVERIFY(zss::addPreviewToCompressFile(image, container, QStringLiteral("0")));
    const QByteArray before = readFile(container);
    // Changes the folder after before was read. A pack that went through by mistake would then
    // produce different bytes and not pass for an untouched container.
    QVERIFY(writeFile(folder + QStringLiteral("/image/new.png"), "new"));

    {
        // A failure just before the new file would replace the old one.
        MessageCatcher messages;
        zss_test::setFailBeforeCommit(true);
        const bool packed = zss::packFolder(container, QDir(folder), -1, -1);
        const bool added = zss::addPreviewToCompressFile(image, container, QStringLiteral("1"));
        // Switched off before the checks, because a failing QVERIFY returns at once and would
        // leave the failure on for all the tests that follow.
        zss_test::setFailBeforeCommit(false);
        QVERIFY(!packed);
        QVERIFY(!added);
        QCOMPARE(readFile(container), before);
    }
    {
        // A file of the folder that cannot be stored (larger than an entry may be; sparse).
        QFile big(folder + QStringLiteral("/other/big.bin"));
        QVERIFY(QDir().mkpath(QFileInfo(big).path()));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(zss::kMaxEntrySize + 1));
        big.close();
        MessageCatcher messages;
        QVERIFY(!zss::packFolder(container, QDir(folder), -1, -1));
        QCOMPARE(readFile(container), before);
        // Must go again, or the final pack of the same folder below would fail too. The folder
        // other/ stays behind empty, and empty folders are not stored.
        QVERIFY(big.remove());
    }
    {
        // A file where the container's folder should be.
        QVERIFY(writeFile(path(QStringLiteral("fail/blocker")), "a file"));
        MessageCatcher messages;
        QVERIFY(
            !zss::packFolder(path(QStringLiteral("fail/blocker/doc.zis")), QDir(folder), -1, -1));
        QCOMPARE(readFile(path(QStringLiteral("fail/blocker"))), QByteArray("a file"));
    }
    // No temporary files are left beside the container.
    QCOMPARE(QDir(path(QStringLiteral("fail"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({ "blocker", "doc.zis", "preview.png" }));
    // The same call succeeds once the obstacles are gone, so the failures left no lasting state.
    // The result lists the new image and no preview of the old container is needed for it.
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    QCOMPARE(entryPaths(zss::readPackageBody(container)),
             QStringList({ "index.zis", "image/new.png" }));
}

void TestZContainer::unpackDocument_data()
{
    QTest::addColumn<QString>("containerName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("indexName");
    QTest::newRow("document") << "doc.zis"
                              << plain(entry("index.zis", "{}") + entry("image/a.png", "png"))
                              << true << "index.zis";
    QTest::newRow("symbol named like its container")
        << "star.zis" << plain(entry("star.zis", "{}") + entry("image/a.png", "png")) << true
        << "star.zis";
    // The index URL is still set and names star.zis although the container holds no such file. A
    // caller may therefore get a URL whose file does not exist.
    QTest::newRow("no index and no file of that name")
        << "star.zis" << plain(entry("image/a.png", "png")) << true << "star.zis";
    QTest::newRow("empty container") << "empty.zis" << QByteArray(16, '0') << false << QString();
    // The only entry is refused, so nothing is written and the call must report false and leave
    // the caller's URL alone.
    QTest::newRow("nothing written")
        << "bad.zis" << plain(entry("../index.zis", "{}")) << false << QString();
    QTest::newRow("missing container") << "missing.zis" << QByteArray() << false << QString();
}

void TestZContainer::unpackDocument()
{
    QFETCH(QString, containerName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    QFETCH(QString, indexName);
    // The temporary path is asked of the running core, so the core has to be started before
    // zekra() is used.
    if (!m_coreStarted) {
        QVERIFY(m_core.start());
        m_coreStarted = true;
    }
    const QString tempPath = zekra().tempPath();
    const QString container = path(QStringLiteral("documents/") + containerName);
    // Several rows use the name star.zis, and the row with empty bytes stands for a container that
    // is not there. Removing the file first keeps an earlier row from supplying it.
    QFile::remove(container);
    if (!bytes.isEmpty())
        QVERIFY(writeFile(container, bytes));
    const QStringList foldersBefore = QDir(tempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);

    const QUrl unchanged(QStringLiteral("file:///unchanged"));
    QUrl indexUrl = unchanged;
    MessageCatcher messages;
    QCOMPARE(zss::unpackDocument(QUrl::fromLocalFile(container), indexUrl, -1, -1), result);
    const QStringList foldersAfter = QDir(tempPath).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (!result) {
        QCOMPARE(indexUrl, unchanged);
        // A failed unpack must also remove the folder it made for the document, or each failure
        // would leave one behind in the temporary path.
        QCOMPARE(foldersAfter, foldersBefore);
        return;
    }
    QCOMPARE(foldersAfter.size(), foldersBefore.size() + 1);
    const QFileInfo index(indexUrl.toLocalFile());
    QCOMPARE(index.fileName(), indexName);
    QVERIFY(index.path().startsWith(tempPath));
    // Checks the image and not the index, since one of the successful rows has no index file. All
    // three of them contain image/a.png.
    QVERIFY(QFileInfo(index.path() + QStringLiteral("/image/a.png")).isFile());
}

void TestZContainer::hostileContainers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("files");
    // What the unpack reports it left out: the entries named by their paths, and the parts
    // whose path could not be read.
    QTest::addColumn<QStringList>("skipped");
    QTest::addColumn<int>("unnamed");

    // Placed behind a bad entry, it shows that the unpack skips the bad one and goes on. The
    // expected result is true as soon as one file is written, so rows without it mostly expect
    // false.
    const QByteArray ok = entry("ok.txt", "ok");
    const QStringList okOnly = { "ok.txt" };
    const QString absolute = parentFolder() + QStringLiteral("/victim.txt");

    QTest::newRow("absolute path")
        << plain(entry(absolute, "evil") + ok) << true << okOnly << QStringList({ absolute }) << 0;
    // The entry is refused by its path, but the path could be read, so it is reported by name. The
    // unnamed count stays for parts whose path never became known.
    QTest::newRow("parent segment") << plain(entry("../victim.txt", "evil")) << false
                                    << QStringList() << QStringList({ "../victim.txt" }) << 0;
    QTest::newRow("climbs out midway") << plain(entry("a/../../victim.txt", "evil") + ok) << true
                                       << okOnly << QStringList({ "a/../../victim.txt" }) << 0;
    QTest::newRow("backslash path")
        << plain(entry("..\\victim.txt", "evil") + entry("a\\b.txt", "evil")) << false
        << QStringList() << QStringList({ "..\\victim.txt", "a\\b.txt" }) << 0;
    QTest::newRow("drive letter") << plain(entry("C:/victim.txt", "evil")) << false << QStringList()
                                  << QStringList({ "C:/victim.txt" }) << 0;
    QTest::newRow("empty segment") << plain(entry("a//b.txt", "evil")) << false << QStringList()
                                   << QStringList({ "a//b.txt" }) << 0;
    QTest::newRow("dot segment") << plain(entry("./a.txt", "evil")) << false << QStringList()
                                 << QStringList({ "./a.txt" }) << 0;
    QTest::newRow("trailing separator")
        << plain(entry("a/", "evil")) << false << QStringList() << QStringList({ "a/" }) << 0;
    QTest::newRow("null character")
        << plain(entry(QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "evil")) << false
        << QStringList() << QStringList({ QStringLiteral("a") + QChar(0) + QStringLiteral("b") })
        << 0;
    QTest::newRow("empty path") << plain(entry("", "evil") + ok) << true << okOnly << QStringList()
                                << 1;
    QTest::newRow("two dots inside a name") << plain(entry("photo..png", "png")) << true
                                            << QStringList({ "photo..png" }) << QStringList() << 0;

    QString levels64;
    // 63 folders and the file name make 64 segments, the deepest path still accepted. The next row
    // puts one more "d/" in front and is refused.
    for (int i = 0; i < 63; ++i)
        levels64 += QStringLiteral("d/");
    QTest::newRow("64 levels") << plain(entry(levels64 + "x.txt", "x")) << true
                               << QStringList({ levels64 + "x.txt" }) << QStringList() << 0;
    QTest::newRow("65 levels") << plain(entry("d/" + levels64 + "x.txt", "x")) << false
                               << QStringList() << QStringList({ "d/" + levels64 + "x.txt" }) << 0;
    QTest::newRow("path of 4097 bytes") << plain(entry(QString(4097, QLatin1Char('a')), "x") + ok)
                                        << true << okOnly << QStringList() << 1;
    // 0xffffffff announces almost 4 GiB for a path of a few bytes. The path is never expanded, so
    // the entry counts as unnamed, while the entry behind it is still read.
    QTest::newRow("path block declaring gigabytes")
        << plain(rawEntry(blockDeclaring(0xffffffffu, "a.txt"), block("x")) + ok) << true << okOnly
        << QStringList() << 1;

    QTest::newRow("content declaring gigabytes")
        << plain(rawEntry(block("big.txt"), blockDeclaring(0xc0000000u, "small")) + ok) << true
        << okOnly << QStringList({ "big.txt" }) << 0;
    // The declared size is an upper limit and not a promise: 1 GiB is accepted and the 5 bytes
    // that are really there are written. The row above shows that 3 GiB is refused for its
    // declaration alone, and the row below that content may not exceed what was declared.
    QTest::newRow("content declaring 1 GiB holding 5 bytes")
        << plain(rawEntry(block("big.txt"), blockDeclaring(0x40000000u, "small"))) << true
        << QStringList({ "big.txt" }) << QStringList() << 0;
    QTest::newRow("content longer than declared")
        << plain(rawEntry(block("a.txt"), blockDeclaring(3, "hello world")) + ok) << true << okOnly
        << QStringList({ "a.txt" }) << 0;
    // 10 MiB of zeros deflate to a few KB, and the block claims 1000 bytes. The entry is to be
    // given up once the output passes the claim.
    QTest::newRow("expansion bomb")
        << plain(rawEntry(block("bomb.bin"), blockDeclaring(1000, QByteArray(10 << 20, '\0'))) + ok)
        << true << okOnly << QStringList({ "bomb.bin" }) << 0;
    QByteArray damaged = block("some content that compresses");
    // Bytes 0 to 3 are the size prefix and 4 and 5 the zlib header, so bytes 8 and 10 lie in the
    // compressed data. The block looks right at its start and the damage shows only while it is
    // expanded.
    damaged[8] = char(damaged[8] ^ 0x5a);
    damaged[10] = char(damaged[10] ^ 0x5a);
    QTest::newRow("damaged stream") << plain(rawEntry(block("a.txt"), damaged) + ok) << true
                                    << okOnly << QStringList({ "a.txt" }) << 0;
    const QByteArray full = block(QByteArray(5000, 'q') + QByteArray::number(12345678));
    QTest::newRow("stream cut short")
        << plain(rawEntry(block("a.txt"), full.left(full.size() / 2)) + ok) << true << okOnly
        << QStringList({ "a.txt" }) << 0;
    QTest::newRow("block shorter than its size prefix")
        << plain(rawEntry(block("a.txt"), QByteArray(2, '\0')) + ok) << true << okOnly
        << QStringList({ "a.txt" }) << 0;

    // This is the largest qint64, so adding it to a position would overflow. The length has to be
    // compared with the bytes that remain.
    QTest::newRow("path length past the end")
        << plain(QByteArray("7fffffffffffffff") + block("a.txt")) << false << QStringList()
        << QStringList() << 1;
    QTest::newRow("path length of 2^64-1") << plain(QByteArray("ffffffffffffffff") + block("a.txt"))
                                           << false << QStringList() << QStringList() << 1;
    // The path of the second entry is complete, but its content claims 1 GiB where one byte
    // follows. It is therefore reported by name, and the entry before it is kept.
    QTest::newRow("content length past the end")
        << plain(ok + hexField(block("b.txt").size()) + block("b.txt") + hexField(1 << 30) + "x")
        << true << okOnly << QStringList({ "b.txt" }) << 0;
    // The two rows differ in where the list starts. Behind the unreadable field it is read from
    // byte 16. When the container begins directly with an entry, the first field is the path
    // length of ok.txt and the list is read from byte 0.
    QTest::newRow("garbage first field")
        << QByteArray("zzzzzzzzzzzzzzzz") + ok << true << okOnly << QStringList() << 0;
    QTest::newRow("first field neither 0 nor 1") << ok << true << okOnly << QStringList() << 0;
    const QByteArray two = plain(ok + entry("second.txt", QByteArray(3000, 's')));
    QTest::newRow("truncated in a block")
        << two.left(two.size() - 20) << true << okOnly << QStringList({ "second.txt" }) << 0;
    // Leaves 7 of the 16 digits of the second path length, so the rest counts as one part without
    // a name.
    QTest::newRow("truncated in a number field")
        << plain(ok + entry("second.txt", "s")).left(plain(ok).size() + 7) << true << okOnly
        << QStringList() << 1;
    QTest::newRow("shorter than a number field")
        << QByteArray("00001") << false << QStringList() << QStringList() << 0;
    // A directory offset of 2^40 lies far behind the end, and the entries between the header and
    // the end are still unpacked. In the next row the offset 10 lies inside the 48-byte header,
    // which leaves no room for entries, so nothing is unpacked and nothing is reported as damage.
    QTest::newRow("previews with directory past the end")
        << hexField(1) + hexField(qint64(1) << 40) + hexField(0) + ok << true << okOnly
        << QStringList() << 0;
    QTest::newRow("previews with directory inside the header")
        << hexField(1) + hexField(10) + hexField(0) + ok << false << QStringList() << QStringList()
        << 0;
}

void TestZContainer::hostileContainers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, result);
    QFETCH(QStringList, files);
    QFETCH(QStringList, skipped);
    QFETCH(int, unnamed);
    resetParent();
    // The target is left out because files are meant to appear there. What surrounds it has to
    // look exactly the same afterwards, including links and empty folders.
    const auto before = snapshot(parentFolder(), targetFolder());
    const QString container = path(QStringLiteral("hostile.zis"));
    QVERIFY(writeFile(container, bytes));

    MessageCatcher messages;
    zss::UnpackDamage damage;
    QCOMPARE(zss::unpackPackageFile(container, QDir(targetFolder()), 0, 100, nullptr, &damage),
             result);
    QCOMPARE(filesBelow(targetFolder()), files);
    QCOMPARE(damage.entries, skipped);
    QCOMPARE(damage.unnamed, unnamed);
    // Entries go unlisted only when more are refused than can be named, which entryCountCapped()
    // covers. These short lists stay below that.
    QCOMPARE(damage.unlisted, 0);
    QCOMPARE(snapshot(parentFolder(), targetFolder()), before);

    // The readers over a byte array agree with the file readers.
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // The device overloads must give the same answer for damaged input too, including an empty
    // one.
    QCOMPARE(zss::readPackageBody(&buffer), zss::readPackageBody(container));
    QCOMPARE(zss::readPreviewList(&buffer).size(), zss::readPreviewList(container).size());
}

void TestZContainer::hostilePreviewDirectories_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("names");

    const QByteArray list = entry("index.zis", "{}");
    // With 67 bytes of list the directory starts at 115. Two records with one-letter names take 2
    // * 49 = 98 bytes, so the data starts at 213: "AA" at d + 98 = 213, "BB" at d + 100 = 215, and
    // the container ends at 217.
    const qint64 d = 48 + list.size();
    auto record = [](const QByteArray &name, qint64 offset, qint64 size) {
        return hexField(name.size()) + name + hexField(offset) + hexField(size);
    };
    const QByteArray a = record("a", d + 98, 2);
    const QByteArray b = record("b", d + 100, 2);
    const QByteArray data = "AABB";
    // Records whose data lies in the header, for directories without a data region.
    const QByteArray a0 = record("a", 0, 2);
    const QByteArray b0 = record("b", 2, 2);
    QTest::newRow("well formed") << hexField(1) + hexField(d) + hexField(98) + list + a + b + data
                                 << QStringList({ "a", "b" });
    QTest::newRow("plain container") << plain(list) << QStringList();
    QTest::newRow("directory past the end")
        << hexField(1) + hexField(d + 1000) + hexField(98) + list + a + b + data << QStringList();
    QTest::newRow("directory inside the header")
        << hexField(1) + hexField(0) + hexField(98) + list + a + b + data << QStringList();
    // The reader goes on to the end of the container instead of 2^40 bytes. Behind the two records
    // only the 4 bytes "AABB" are left, too few for a length field, so no third preview appears.
    QTest::newRow("directory size past the end")
        << hexField(1) + hexField(d) + hexField(qint64(1) << 40) + list + a + b + data
        << QStringList({ "a", "b" });
    QTest::newRow("name length past the end") << hexField(1) + hexField(d) + hexField(98) + list +
            a0 + QByteArray("7fffffffffffffff") +
            "b" << QStringList({ "a" });
    QTest::newRow("name length of 2^64-1")
        << hexField(1) + hexField(d) + hexField(98) + list + QByteArray("ffffffffffffffff") + a0
        << QStringList();
    // 30 bytes hold the name length, the name and 13 of the 16 digits of the offset. The
    // incomplete record is dropped and the one before it kept.
    QTest::newRow("record cut short") << hexField(1) + hexField(d) + hexField(98) + list + a0 +
            b0.left(30) << QStringList({ "a" });
    // The three-letter name makes the first record 51 bytes long, so the directory has 51 + 49 =
    // 100 bytes and the data begins at d + 100. The record pointing too far is dropped, but its
    // own bytes are sound, so reading goes on to the next one.
    QTest::newRow("data outside the container") << hexField(1) + hexField(d) + hexField(100) +
            list + record("far", d + 100, 1 << 30) + b +
            data << QStringList({ "b" });
    QTest::newRow("data offset of 2^64-1") << hexField(1) + hexField(d) + hexField(98) + list +
            record("x", -1, 2) + b + data << QStringList({ "b" });
    QTest::newRow("garbage") << QByteArray(200, '\xff') << QStringList();
}

void TestZContainer::hostilePreviewDirectories()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, names);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    MessageCatcher messages;
    QStringList read;
    for (const zss::PreviewItem &item : zss::readPreviewList(&buffer)) {
        // Callers cut the image out of the container with these numbers, so a returned item must
        // lie completely within it.
        QVERIFY(item.offset >= 0 && item.size >= 0 && item.offset + item.size <= bytes.size());
        read.append(item.name);
    }
    QCOMPARE(read, names);
}

void TestZContainer::linksInTargetNotFollowedOut()
{
    resetParent();
    const QString target = targetFolder();
    QVERIFY(QDir().mkpath(target + QStringLiteral("/real")));
    // Links are set up in the target itself, as if they had been there before the unpack. Their
    // paths contain nothing suspicious, so checking the entry's text is not enough to notice them.
    QVERIFY(
        QFile::link(parentFolder() + QStringLiteral("/outside"), target + QStringLiteral("/out")));
    QVERIFY(QFile::link(parentFolder() + QStringLiteral("/victim.txt"),
                        target + QStringLiteral("/victim-link")));
    QVERIFY(QFile::link(target + QStringLiteral("/real"), target + QStringLiteral("/in")));
    const auto before = snapshot(parentFolder(), target);

    // The first two entries would overwrite a file and create a new one behind the outward link,
    // so both ways of changing outside/ are tried.
    const QByteArray list = entry("out/keep.txt", "evil") + entry("out/new.txt", "evil") +
        entry("victim-link", "replaced") + entry("in/inside.txt", "inside");
    MessageCatcher messages;
    QVERIFY(zss::unpackPackage(list, QDir(target), -1, -1));
    // victim.txt must keep its content although the entry victim-link is written: the link is to
    // be replaced and not written through.
    QCOMPARE(snapshot(parentFolder(), target), before);
    // The link to a file is replaced by the file, the link inside the target is used.
    QVERIFY(!QFileInfo(target + QStringLiteral("/victim-link")).isSymLink());
    QCOMPARE(readFile(target + QStringLiteral("/victim-link")), QByteArray("replaced"));
    QCOMPARE(readFile(target + QStringLiteral("/real/inside.txt")), QByteArray("inside"));
}

void TestZContainer::entryCountCapped()
{
    const QString target = path(QStringLiteral("count"));
    // A refused entry still counts towards the limit but creates no file, so the limit can be
    // reached without writing that many files.
    const QByteArray refused = entry("../x", QByteArray());
    // With kMaxEntries - 1 refused entries last.txt is the last one allowed and is written. With
    // kMaxEntries it is one too many, nothing at all is written and the result is false.
    for (const int before : { zss::kMaxEntries - 1, zss::kMaxEntries }) {
        QByteArray list;
        list.reserve(refused.size() * (before + 1) + 100);
        for (int i = 0; i < before; ++i)
            list += refused;
        list += entry("last.txt", "last");
        MessageCatcher messages;
        QDir(target).removeRecursively();
        const bool within = before < zss::kMaxEntries;
        zss::UnpackDamage damage;
        QCOMPARE(zss::unpackPackage(list, QDir(target), -1, -1, nullptr, &damage), within);
        QCOMPARE(QFileInfo::exists(target + QStringLiteral("/last.txt")), within);
        // The refused entries are counted, the first of them named; the rest of a list that
        // the limit stopped is one part without a name.
        QCOMPARE(damage.entries.size(), zss::kMaxDamageNames);
        QCOMPARE(damage.entries.first(), QStringLiteral("../x"));
        // Names are kept only up to kMaxDamageNames, so a hostile list cannot make the report grow
        // without bound. The remaining refused entries are only counted.
        QCOMPARE(damage.unlisted, before - zss::kMaxDamageNames);
        QCOMPARE(damage.unnamed, within ? 0 : 1);
    }
}

void TestZContainer::packMatchesSequentialWriter_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("contents");

    QTest::newRow("empty") << QStringList() << QList<QByteArray>();
    QTest::newRow("one file") << QStringList({ "index.zis" }) << QList<QByteArray>({ "{}" });
    QTest::newRow("nested folders")
        << QStringList({ "index.zis", "image/a.png", "image/B.png", "image/sub/c.png",
                         "json/deep/er/j.json", "video/v.mp4" })
        << QList<QByteArray>({ "{\"stages\":[]}", "a", "B", "c", "[1,2]", "mp4" });
    QTest::newRow("empty files") << QStringList({ "index.zis", "empty.bin", "other/none" })
                                 << QList<QByteArray>({ "{}", QByteArray(), QByteArray() });
    QTest::newRow("non-ASCII names")
        << QStringList({ "image/фото ü.png", "音声/サウンド.mp3", "Bühne 2.json" })
        << QList<QByteArray>({ "photo", "audio", "{}" });
    QStringList manyNames;
    QList<QByteArray> manyContents;
    // i % 50 gives sizes from nothing to 49 repeats, with 12 empty files among the 600. Entry 123
    // is "123" repeated 23 times in f4/s123.txt. As the content depends on i, entries whose
    // contents were swapped by the workers would be noticed.
    for (int i = 0; i < 600; ++i) {
        manyNames.append(QStringLiteral("f%1/s%2.txt").arg(i % 7).arg(i));
        manyContents.append(QByteArray::number(i).repeated(i % 50));
    }
    QTest::newRow("many small files") << manyNames << manyContents;
    // Two files of noise and one of repeated text, so workers finish at very different times and
    // both ways of writing the content occur.
    QTest::newRow("a few large files")
        << QStringList({ "index.zis", "image/photo.jpg", "json/big.json", "video/v.mp4" })
        << QList<QByteArray>({ "{}", noise(3 << 20, 1), QByteArray("{\"a\":1},").repeated(400000),
                               noise(700000, 2) });
}

void TestZContainer::packMatchesSequentialWriter()
{
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, contents);
    const QString folder = path(QStringLiteral("identity/") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    for (int i = 0; i < names.size(); ++i)
        QVERIFY(writeFile(folder + QLatin1Char('/') + names.at(i), contents.at(i)));
    const QByteArray expected = plain(sequentialEntries(folder, folder));

    for (const auto &pipeline : kPipelines) {
        const QString setting = QStringLiteral("%1 threads, %2 bytes in flight")
                                    .arg(pipeline.first)
                                    .arg(pipeline.second);
        PipelineLimits limits(pipeline.first, pipeline.second);
        // The container and the unpacked folder lie beside the source folder. Inside it they would
        // be packed along with it in the next round.
        const QString container = folder + QStringLiteral(".zis");
        QVERIFY2(zss::packFolder(container, QDir(folder), -1, -1), qPrintable(setting));
        const QByteArray packed = readFile(container);
        QCOMPARE(packed.left(16), expected.left(16));
        const auto packedBlocks = entryBlocks(packed.mid(16));
        const auto expectedBlocks = entryBlocks(expected.mid(16));
        QCOMPARE(packedBlocks.size(), expectedBlocks.size());
        for (int i = 0; i < packedBlocks.size(); ++i) {
            // Paths have to match byte for byte, and by position, which also proves the order.
            // Only contents may differ from qCompress, within what contentBlockProblem() allows.
            QCOMPARE(packedBlocks.at(i).first, expectedBlocks.at(i).first);
            const QString problem = contentBlockProblem(packedBlocks.at(i).second,
                                                        qUncompress(expectedBlocks.at(i).second));
            QVERIFY2(problem.isEmpty(), qPrintable(setting + QStringLiteral(": ") + problem));
        }

        const QString target = folder + QStringLiteral("-out");
        // Removed for each setting, so files of the previous round cannot hide one that this round
        // failed to write.
        QDir(target).removeRecursively();
        // The row without files expects false, since unpacking an empty container writes nothing.
        QCOMPARE(zss::unpackPackageFile(container, QDir(target), -1, -1), !names.isEmpty());
        QStringList sorted = names;
        sorted.sort();
        QCOMPARE(filesBelow(target), sorted);
        for (int i = 0; i < names.size(); ++i)
            QVERIFY2(readFile(target + QLatin1Char('/') + names.at(i)) == contents.at(i),
                     qPrintable(setting + QStringLiteral(": ") + names.at(i)));
    }
}

void TestZContainer::incompressibleContentIsStored_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("sameAsQCompress");
    QTest::addColumn<bool>("startsStored");

    // The contents are built from pieces of 256 KiB. The sample text is 28 bytes long, so its 9362
    // repeats come to 262136 bytes, just under one piece.
    const int segment = 256 * 1024;
    const QByteArray text = QByteArray("{\"symbol\":42,\"name\":\"tank\"},").repeated(segment / 28);
    QTest::newRow("noise") << noise(3 * segment + 1000, 7) << false << true;
    // deflate itself falls back to a stored block for it.
    QTest::newRow("noise below the size worth judging") << noise(60000, 8) << true << true;
    QTest::newRow("text") << text.repeated(3) << true << false;
    // Even byte frequencies, but a 4 KiB pattern that deflate finds again and again.
    QTest::newRow("noise repeated within the window")
        << noise(4096, 9).repeated(200) << true << false;
    // The two mixed rows show that the choice is not made once for the whole content: the text
    // parts must still shrink while the noise is stored. Which part comes first decides whether
    // the stream starts with a stored block.
    QTest::newRow("a picture behind its text header")
        << text.left(segment) + noise(2 * segment, 10) + text.left(segment) << false << false;
    QTest::newRow("text behind a picture")
        << noise(segment, 11) + text.left(2 * segment - 7) << false << true;
}

void TestZContainer::incompressibleContentIsStored()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sameAsQCompress);
    QFETCH(bool, startsStored);
    const QString folder = path(QStringLiteral("stored/") + QTest::currentDataTag());
    QVERIFY(writeFile(folder + QStringLiteral("/image/p.bin"), content));
    const QString container = folder + QStringLiteral(".zis");
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    const auto blocks = entryBlocks(zss::readPackageBody(container));
    QCOMPARE(blocks.size(), 1);
    const QByteArray packed = blocks.at(0).second;

    // Any reader expands it: qUncompress and the container's own reader.
    QVERIFY(qUncompress(packed) == content);
    const QString target = folder + QStringLiteral("-out");
    QVERIFY(zss::unpackPackageFile(container, QDir(target), -1, -1));
    QVERIFY(readFile(target + QStringLiteral("/image/p.bin")) == content);

    const QByteArray reference = block(content);
    QCOMPARE(packed == reference, sameAsQCompress);
    // The stream's first deflate block (behind the size and the zlib header) is a stored one
    // when its type bits are 00.
    QCOMPARE((quint8(packed.at(6)) & 0x06) == 0, startsStored);
    // What the compressible parts lose against one deflate call of the whole, or what storing
    // adds to noise, is small.
    QVERIFY2(
        packed.size() <= reference.size() + reference.size() / 64 + 1024,
        qPrintable(
            QStringLiteral("%1 bytes, qCompress %2").arg(packed.size()).arg(reference.size())));
}

void TestZContainer::failingWorkerKeepsOldContainer_data()
{
    QTest::addColumn<QString>("failing");
    // The failure is placed at the start, in the middle and at the end, because the amount of work
    // already finished or waiting in other workers differs between them.
    QTest::newRow("first entry") << QStringLiteral("index.zis");
    QTest::newRow("entry in the middle") << QStringLiteral("image/p20.png");
    QTest::newRow("last entry") << QStringLiteral("video/v.mp4");
}

void TestZContainer::failingWorkerKeepsOldContainer()
{
    QFETCH(QString, failing);
    const QString folder = path(QStringLiteral("workerfail/src"));
    // The source folder is never changed by a row, so the first row to run builds it for the
    // others.
    if (!QFileInfo::exists(folder)) {
        QVERIFY(writeFile(folder + QStringLiteral("/index.zis"), "{}"));
        for (int i = 0; i < 40; ++i)
            QVERIFY(writeFile(folder + QStringLiteral("/image/p%1.png").arg(i), noise(20000, i)));
        QVERIFY(writeFile(folder + QStringLiteral("/video/v.mp4"), noise(50000, 99)));
    }
    const QString container = path(QStringLiteral("workerfail/doc.zis"));
    // Not a real container, just bytes that must still be there after the failed pack.
    QVERIFY(writeFile(container, "the old container"));

    for (const auto &pipeline : kPipelines) {
        PipelineLimits limits(pipeline.first, pipeline.second);
        zss_test::setFailPacking(failing);
        MessageCatcher messages;
        const bool packed = zss::packFolder(container, QDir(folder), -1, -1);
        // Cleared before the checks for the same reason as the commit failure above: a check that
        // fails leaves the function immediately.
        zss_test::setFailPacking(QString());
        QVERIFY(!packed);
        QVERIFY(messages.contains(QStringLiteral("can't read")));
        QCOMPARE(readFile(container), QByteArray("the old container"));
        // The source is a folder and is not listed, so anything besides doc.zis would be a
        // leftover of the failed pack.
        QCOMPARE(QDir(path(QStringLiteral("workerfail"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList({ "doc.zis" }));
    }
}

void TestZContainer::unpackKeepsEntryOrder_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<QByteArray>>("contents");

    // With several workers the second entry could be expanded before the first. The later one in
    // the list must still be the one that remains, as it would be when unpacking one entry after
    // the other.
    QTest::newRow("a later entry of the same path wins")
        << entry("a.txt", "first") + entry("b/c.txt", "c") + entry("a.txt", "second")
        << QStringList({ "a.txt", "b/c.txt" }) << QList<QByteArray>({ "second", "c" });
    // Whichever comes first in the list keeps the name, and the entry that conflicts with it is
    // lost. The last entry shows that such a conflict does not stop the unpack.
    QTest::newRow("a file where a later entry needs a folder")
        << entry("a", "file") + entry("a/b.txt", "lost") + entry("c.txt", "c")
        << QStringList({ "a", "c.txt" }) << QList<QByteArray>({ "file", "c" });
    QTest::newRow("a folder where a later entry is a file")
        << entry("a/b.txt", "b") + entry("a", "lost") + entry("c.txt", "c")
        << QStringList({ "a/b.txt", "c.txt" }) << QList<QByteArray>({ "b", "c" });
    QByteArray many;
    QStringList manyFiles;
    QList<QByteArray> manyContents;
    for (int i = 0; i < 300; ++i) {
        // 150 is a multiple of 5, so i and i + 150 give the same path: 7 and 157 both give d2/f7.
        // Each path is written twice, and only the second content, here "157", is expected.
        const QString name = QStringLiteral("d%1/f%2").arg(i % 5).arg(i % 150);
        many += entry(name, QByteArray::number(i));
        if (i >= 150) {
            manyFiles.append(name);
            manyContents.append(QByteArray::number(i));
        }
    }
    QTest::newRow("many entries written twice") << many << manyFiles << manyContents;
}

void TestZContainer::unpackKeepsEntryOrder()
{
    QFETCH(QByteArray, list);
    QFETCH(QStringList, files);
    QFETCH(QList<QByteArray>, contents);
    // Only the copy is sorted, to compare with filesBelow(). files keeps its order because its
    // positions belong to those of contents.
    QStringList sorted = files;
    sorted.sort();
    const QString target = path(QStringLiteral("order-out"));
    for (const auto &pipeline : kPipelines) {
        PipelineLimits limits(pipeline.first, pipeline.second);
        QDir(target).removeRecursively();
        MessageCatcher messages;
        QVERIFY(zss::unpackPackage(list, QDir(target), -1, -1));
        QCOMPARE(filesBelow(target), sorted);
        for (int i = 0; i < files.size(); ++i)
            QCOMPARE(readFile(target + QLatin1Char('/') + files.at(i)), contents.at(i));
    }
}

void TestZContainer::packHoldsLargeFilesSideBySide_data()
{
    QTest::addColumn<int>("workers");
    QTest::addColumn<qint64>("physicalMemory");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("entriesAtOnce");

    // An eighth of 16 GiB is 2 GiB, so in the rows that use it the number of workers sets the
    // budget and not the memory.
    const qint64 plenty = qint64(16) << 30;
    const int mb = 1 << 20;
    // Five 3 MB pictures need about 6 MB each in flight.
    QTest::newRow("one worker keeps the least budget") << 1 << plenty << 5 << 3 * mb << 2;
    QTest::newRow("four workers compress four side by side") << 4 << plenty << 5 << 3 * mb << 4;
    // An eighth of 160 MB is 20 MB, which holds three entries of about 6 MB although eight workers
    // are free.
    QTest::newRow("eight workers within an eighth of 160 MB")
        << 8 << qint64(160) * mb << 5 << 3 * mb << 3;
    // An eighth of 64 MB would be only 8 MB, so the lower limit of 16 MB applies and two entries
    // fit.
    QTest::newRow("a small memory keeps the least budget")
        << 8 << qint64(64) * mb << 5 << 3 * mb << 2;
    // A 10 MB file needs about 20 MB, more than the 16 MB budget. It must still be packed, so it
    // is let through when nothing else is in flight.
    QTest::newRow("a file larger than the budget goes alone")
        << 4 << qint64(64) * mb << 2 << 10 * mb << 1;
}

void TestZContainer::packHoldsLargeFilesSideBySide()
{
    QFETCH(int, workers);
    QFETCH(qint64, physicalMemory);
    QFETCH(int, files);
    QFETCH(int, fileSize);
    QFETCH(int, entriesAtOnce);
    const QString folder = path(QStringLiteral("large/") + QTest::currentDataTag());
    // Only the pictures, so that every entry in flight is one of them.
    for (int i = 0; i < files; ++i)
        QVERIFY(writeFile(folder + QStringLiteral("/image/picture-%1.png").arg(i),
                          noise(fileSize, quint32(i + 1))));
    const QString single = folder + QStringLiteral("-1.zis");
    {
        // The block ends these limits before the next ones are set. If they ended later, their
        // destructor would reset the settings of the second pack.
        PipelineLimits limits(1, 0, physicalMemory);
        QVERIFY(zss::packFolder(single, QDir(folder), -1, -1));
    }

    PipelineLimits limits(workers, 0, physicalMemory);
    const QString container = folder + QStringLiteral("-n.zis");
    QVERIFY(zss::packFolder(container, QDir(folder), -1, -1));
    // Noise of this size is the same whether one worker or several pack it, so the number of
    // workers must not show in the file.
    QVERIFY(readFile(container) == readFile(single));

    // The stated bound: never below 16 MB, and above that never more than an eighth of
    // physical memory; what is in flight stays within it, or is the one entry larger than it.
    const zss_test::PackPipeline pipeline = zss_test::lastPackPipeline();
    // With one worker and a largest file of 0 bytes the formula falls to its lower limit, which
    // the next checks fix at 16 MB.
    const qint64 least = zss::packPipelineBytes(1, 0, physicalMemory);
    QCOMPARE(pipeline.workers, workers);
    QCOMPARE(least, qint64(16) << 20);
    QVERIFY(pipeline.budget >= least);
    QVERIFY(pipeline.budget <= qMax(least, physicalMemory / 8));
    QCOMPARE(pipeline.budget, zss::packPipelineBytes(workers, fileSize, physicalMemory));
    // The maximum covers the file that is larger than the budget: alone in flight it may use
    // packEntryBytes(fileSize), but nothing may be added to it.
    QVERIFY2(pipeline.peakBytes <= qMax(pipeline.budget, zss::packEntryBytes(fileSize)),
             qPrintable(QStringLiteral("%1 bytes in flight, budget %2")
                            .arg(pipeline.peakBytes)
                            .arg(pipeline.budget)));
    QCOMPARE(pipeline.peakEntries, entriesAtOnce);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here,
// after the class, for the slots to be found and the program to link.
ZEKRA_TEST_MAIN(TestZContainer)
#include "tst_zcontainer.moc"
