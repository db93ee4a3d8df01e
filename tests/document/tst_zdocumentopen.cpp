// Opening a document reads and judges the file before anything is closed: a file whose entry
// list or index cannot be read leaves the open document as it was and says why; a file whose
// index reads but whose entries are damaged or missing opens in part, named before the open
// and, unless the user confirmed it, in a message after it, and counts as changed. A failed
// save says so as well. The files themselves never change.
#include "ZContainerTestEntries.h"
#include "ZTestFiles.h"
#include "ZTestSmallDisk.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/arguments/ZArgument.h"
#include "document/storage/ZStagePreviews.h"
#include "editing/ZHistory.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoCommand>

namespace {

constexpr int kField = 16;

using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

struct Entry
{
    QString path;
    qint64 start = 0;
    qint64 contentStart = 0; // where the compressed content block begins
    qint64 end = 0;
};

// The entries of a container, in file order, as [16 hex length][block] pairs of path and content.
QList<Entry> entriesOf(const QByteArray &bytes)
{
    auto field = [&bytes](qint64 at) { return bytes.mid(int(at), kField).toLongLong(nullptr, 16); };
    qint64 at = kField;
    qint64 end = bytes.size();
    if (field(0) == 1) {
        end = field(kField);
        at = 3 * kField;
    }
    QList<Entry> entries;
    while (at + kField <= end) {
        Entry entry;
        entry.start = at;
        const qint64 pathLength = field(at);
        entry.path = QString::fromUtf8(qUncompress(bytes.mid(int(at + kField), int(pathLength))));
        at += kField + pathLength;
        entry.contentStart = at + kField;
        at += kField + field(at);
        entry.end = at;
        entries << entry;
    }
    return entries;
}

// The unpacked folders under the temporary folder.
QStringList temporaryFolders()
{
    return QDir(zekra().tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// A change that the undo history records, so the document counts as modified.
class Change : public QUndoCommand
{
public:
    Change() : QUndoCommand(QStringLiteral("change")) { }
};

} // namespace

class TestZDocumentOpen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void unreadableFileKeepsTheDocument_data();
    void unreadableFileKeepsTheDocument();
    void damagedPictureOpensWithMessage();
    void fullTemporaryFolderIsNoDamage_data();
    void fullTemporaryFolderIsNoDamage();
    void partlyDamagedFileIsJudged_data();
    void partlyDamagedFileIsJudged();
    void confirmedOpenIsNotToldAgain();
    void preparedOpenReadsTheFileOnce();
    void failedSaveSaysWhy();

private:
    QString path(const QString &name) const { return QDir(m_files.path()).filePath(name); }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QString m_saved; // a document with a picture: a main stage and a stage using the picture
    QByteArray m_savedBytes;
};

void TestZDocumentOpen::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(m_core.start());

    ZDocument &doc = document();
    QVERIFY(doc.create());
    const QString picture = path("photo.png");
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(picture));
    auto *stage = new ZStage;
    ZArgument *argument = ZArgument::createByType(QStringLiteral("IMAGE"));
    QVERIFY(argument);
    argument->setValue(QUrl::fromLocalFile(picture));
    QVERIFY(stage->appendArgument(argument));
    doc.appendStage(stage);
    m_saved = path("saved.zis");
    const QUrl url = QUrl::fromLocalFile(m_saved);
    // A copy: no previews are added behind the entries afterwards.
    QVERIFY(doc.save(url, true));
    doc.close();
    m_savedBytes = readBytes(m_saved);
    const QList<Entry> entries = entriesOf(m_savedBytes);
    QVERIFY(entries.size() >= 2);
    QCOMPARE(entries.first().path, QStringLiteral("index.zis"));
    QCOMPARE(entries.last().path, QStringLiteral("image/photo.png"));
}

void TestZDocumentOpen::cleanupTestCase()
{
    document().close();
    m_core.stop();
}

// The open document: a main stage and two stages, with a change not saved.
void TestZDocumentOpen::init()
{
    ZDocument &doc = document();
    QVERIFY(doc.create());
    doc.appendStage(new ZStage);
    doc.appendStage(new ZStage);
    history().addCommand(new Change);
    QVERIFY(!history().isSaved());
}

void TestZDocumentOpen::unreadableFileKeepsTheDocument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator generator(52);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    const QList<Entry> entries = entriesOf(m_savedBytes);
    const Entry index = entries.first();
    QTest::newRow("random bytes") << random << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("cut before the index entry ends")
        << m_savedBytes.left(int(index.end - 10)) << true;
    QTest::newRow("cut inside the index's length field")
        << m_savedBytes.left(int(index.start + 5)) << true;
    QTest::newRow("no such file") << QByteArray() << false;
}

void TestZDocumentOpen::unreadableFileKeepsTheDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    const QString file = path("broken.zis");
    QFile::remove(file);
    if (exists)
        QVERIFY(writeBytes(file, bytes));
    ZDocument &doc = document();
    ZStage *main = doc.mainStage();
    const QList<ZStage *> stages = doc.stages();
    const QStringList folders = temporaryFolders();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    QSignalSpy changes(&doc, &ZDocument::documentChanged);
    QSignalSpy closing(&doc, &ZDocument::closingDocument);

    QVERIFY(!doc.open(QUrl::fromLocalFile(file)));
    QCOMPARE(doc.mainStage(), main);
    QCOMPARE(doc.stages(), stages);
    QVERIFY(doc.url().isEmpty());
    QVERIFY(!history().isSaved());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(closing.count(), 0);
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().first().toString();
    if (exists)
        QCOMPARE(text, QStringLiteral("文件已损坏，无法打开：") + file);
    else
        QVERIFY2(text.contains(file), qPrintable(text));
    QCOMPARE(QFile::exists(file), exists);
    QCOMPARE(readBytes(file), bytes);
    // Nothing unpacked on the way is left behind.
    QCOMPARE(temporaryFolders(), folders);
}

// A copy cut inside its last entry, the picture: the index reads, so the document opens with
// what it holds, and the message names the picture.
void TestZDocumentOpen::damagedPictureOpensWithMessage()
{
    const Entry picture = entriesOf(m_savedBytes).last();
    const QByteArray cut =
        m_savedBytes.left(int(picture.contentStart + (picture.end - picture.contentStart) / 2));
    const QString file = path("cut picture.zis");
    QVERIFY(writeBytes(file, cut));
    ZDocument &doc = document();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);

    QSignalSpy inPart(&doc, &ZDocument::openedInPart);

    QVERIFY(doc.open(QUrl::fromLocalFile(file)));
    QCOMPARE(doc.url(), QUrl::fromLocalFile(file));
    QCOMPARE(doc.stageCount(), 1);
    // What the copy lost is not in the document: it differs from its file until it is saved.
    QCOMPARE(inPart.count(), 1);
    QVERIFY(!history().isSaved());
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().first().toString();
    QVERIFY2(text.contains(file) && text.contains(QStringLiteral("image/photo.png")),
             qPrintable(text));
    QCOMPARE(readBytes(file), cut);

    // Saving it makes it the saved state again.
    const QString resaved = path("resaved.zis");
    history().save(QUrl::fromLocalFile(resaved));
    QVERIFY(history().isSaved());

    // The whole file opens without a message, as saved.
    warnings.clear();
    QVERIFY(doc.open(QUrl::fromLocalFile(m_saved)));
    QCOMPARE(warnings.count(), 0);
    QCOMPARE(inPart.count(), 1);
    QVERIFY(history().isSaved());
    QCOMPARE(doc.stageCount(), 1);
    QCOMPARE(readBytes(m_saved), m_savedBytes);
}

// A temporary folder without room, or with room for the index and not the picture: the open
// fails saying that the temporary folder cannot be written, never that the file is damaged;
// the file stays in the recent list, the open document stays, and the same file opens once
// there is room.
void TestZDocumentOpen::fullTemporaryFolderIsNoDamage_data()
{
    QTest::addColumn<qint64>("room");
    QTest::newRow("no room") << qint64(0);
    QTest::newRow("room for the index") << qint64(8192);
}

void TestZDocumentOpen::fullTemporaryFolderIsNoDamage()
{
    QFETCH(qint64, room);
    static int disks = 0;
    ZTestSmallDisk disk;
    QString why;
    if (!disk.mount(path(QStringLiteral("tmp%1").arg(++disks)), 256, &why))
        QSKIP(qPrintable(why));
    // A picture that needs more room than is left once the index is in.
    ZDocument &doc = document();
    QVERIFY(doc.create());
    const QString picture = path(QStringLiteral("noise%1.png").arg(disks));
    QImage noise(160, 160, QImage::Format_ARGB32);
    QRandomGenerator generator(11);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, generator.generate());
    QVERIFY(noise.save(picture));
    auto *stage = new ZStage;
    ZArgument *argument = ZArgument::createByType(QStringLiteral("IMAGE"));
    QVERIFY(argument);
    argument->setValue(QUrl::fromLocalFile(picture));
    QVERIFY(stage->appendArgument(argument));
    doc.appendStage(stage);
    const QString file = path(QStringLiteral("noise%1.zis").arg(disks));
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.save(url));
    QTRY_COMPARE(zss_test::unfinishedPreviewBatches(), 0);
    QVERIFY(doc.create());
    ZStage *main = doc.mainStage();

    const QString formerTemp = zekra().tempPath();
    zekra().setTempPath(disk.path() + QLatin1Char('/'));
    const auto restore = qScopeGuard([&formerTemp] { zekra().setTempPath(formerTemp); });
    QVERIFY(disk.fill(room));
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    QVERIFY(!doc.prepareOpen(url));
    QVERIFY(doc.lastOpenFailedOnTemporaryFolder());
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().first().toString();
    QVERIFY2(text.startsWith(QStringLiteral("临时文件夹无法写入：") + disk.path()),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("磁盘空间不足")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("损坏")));
    QCOMPARE(doc.mainStage(), main);
    const QList<QObject *> recent = doc.property("recentDocuments").value<QList<QObject *>>();
    QVERIFY(!recent.isEmpty());
    QCOMPARE(recent.first()->property("url").toString(), file);
    // Nothing of the failed unpack is left in the temporary folder.
    QCOMPARE(QDir(disk.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList { QStringLiteral("filler") });

    disk.empty();
    QVERIFY(doc.prepareOpen(url));
    QVERIFY(!doc.lastOpenFailedOnTemporaryFolder());
    doc.discardPreparedOpen();
}

// What prepareOpen() finds of a file that reads only in part, before anything is closed: the
// entries that are damaged or cut off, the files the index names that are missing or whose
// picture header does not read, and a short text naming them for the question.
void TestZDocumentOpen::partlyDamagedFileIsJudged_data()
{
    using namespace zcontainer_test;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("summary");

    const QList<Entry> entries = entriesOf(m_savedBytes);
    const Entry picture = entries.last();
    const QByteArray pictureBytes = qUncompress(
        m_savedBytes.mid(int(picture.contentStart), int(picture.end - picture.contentStart)));
    const QByteArray index = plain(QByteArray()) +
        m_savedBytes.mid(int(entries.first().start),
                         int(entries.first().end - entries.first().start));
    const QString photo = QStringLiteral("image/photo.png");
    const QString unnamed = QStringLiteral("无法识别的内容");
    QTest::newRow("whole") << m_savedBytes << QStringList() << QString();
    QTest::newRow("cut inside the picture entry")
        << m_savedBytes.left(int(picture.end - 10)) << QStringList({ photo }) << photo;
    QTest::newRow("cut inside the picture's path")
        << m_savedBytes.left(int(picture.start + kField + 3)) << QStringList({ photo, unnamed })
        << photo + QStringLiteral("、") + unnamed;
    QByteArray checksum = m_savedBytes;
    checksum[int(picture.end - 1)] = char(checksum.at(int(picture.end - 1)) ^ 0x01);
    QTest::newRow("bad checksum in the picture entry")
        << checksum << QStringList({ photo }) << photo;
    // A picture whose entry is whole but whose header (its first chunk) is broken.
    QByteArray badHeader = pictureBytes;
    badHeader[20] = char(badHeader.at(20) ^ 0x55);
    QTest::newRow("picture header broken")
        << index + entry(photo, badHeader) << QStringList({ photo }) << photo;
    // A picture's file that names the document's own index, or whose reference lacks its
    // closing bracket, is named (the picture entry, now used by nothing, too).
    const QByteArray indexJson =
        qUncompress(m_savedBytes.mid(int(entries.first().contentStart),
                                     int(entries.first().end - entries.first().contentStart)));
    auto withReference = [&](const QByteArray &reference) {
        QByteArray json = indexJson;
        json.replace("url(image/photo.png)", reference);
        return plain(QByteArray()) + entry(QStringLiteral("index.zis"), json) +
            entry(photo, pictureBytes);
    };
    QTest::newRow("picture names the index")
        << withReference("url(index.zis)") << QStringList({ photo, QStringLiteral("index.zis") })
        << photo + QStringLiteral("、index.zis");
    QTest::newRow("reference without its closing bracket")
        << withReference("url(image/photo.png")
        << QStringList({ photo, QStringLiteral("url(image/photo.png") })
        << photo + QStringLiteral("、url(image/photo.png");
    // Damage the index does not refer to counts too; paths are shown as plain text and short.
    const QString longName =
        QStringLiteral("other/") + QString(50, QLatin1Char('x')) + QStringLiteral(".txt");
    QByteArray damaged = block("content");
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x01);
    auto damagedEntry = [&damaged](const QString &path) {
        return rawEntry(block(path.toUtf8()), damaged);
    };
    QTest::newRow("many damaged entries")
        << index + entry(photo, pictureBytes) + damagedEntry(QStringLiteral("other/<b>.txt")) +
            damagedEntry(QStringLiteral("other/&1.txt")) + damagedEntry(longName) +
            damagedEntry(QStringLiteral("other/z.txt"))
        << QStringList({ QStringLiteral("other/&1.txt"), QStringLiteral("other/<b>.txt"), longName,
                         QStringLiteral("other/z.txt") })
        << QStringLiteral(
               "other/＆1.txt、other/＜b＞.txt、other/xxxxxxxxx…xxxxxxxxxxxxxxxxxxxx.txt 等 4 项");
}

void TestZDocumentOpen::partlyDamagedFileIsJudged()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, damage);
    QFETCH(QString, summary);
    const QString file = path("judged.zis");
    QVERIFY(writeBytes(file, bytes));
    const QUrl url = QUrl::fromLocalFile(file);
    ZDocument &doc = document();
    ZStage *main = doc.mainStage();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    QSignalSpy changes(&doc, &ZDocument::documentChanged);

    QVERIFY(doc.prepareOpen(url));
    QCOMPARE(doc.preparedOpenDamage(url), damage);
    QCOMPARE(doc.preparedOpenDamageSummary(url), summary);
    // Only the file read is judged.
    QVERIFY(doc.preparedOpenDamage(QUrl::fromLocalFile(m_saved)).isEmpty());
    QCOMPARE(warnings.count(), 0);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(doc.mainStage(), main);
    QVERIFY(!history().isSaved());

    // Dropped, it is no longer judged; the file is as it was.
    const QStringList folders = temporaryFolders();
    doc.discardPreparedOpen();
    QVERIFY(doc.preparedOpenDamage(url).isEmpty());
    QCOMPARE(temporaryFolders().size(), folders.size() - 1);
    QCOMPARE(doc.mainStage(), main);
    QCOMPARE(readBytes(file), bytes);
}

// An open whose damage the user confirmed is not told again; the document still counts as
// changed. A confirmation of another file does not count.
void TestZDocumentOpen::confirmedOpenIsNotToldAgain()
{
    const Entry picture = entriesOf(m_savedBytes).last();
    const QString file = path("confirmed.zis");
    QVERIFY(writeBytes(file, m_savedBytes.left(int(picture.end - 10))));
    const QUrl url = QUrl::fromLocalFile(file);
    ZDocument &doc = document();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);

    QVERIFY(doc.prepareOpen(url));
    doc.confirmPreparedOpen(QUrl::fromLocalFile(m_saved));
    QVERIFY(doc.open(url));
    QCOMPARE(warnings.count(), 1);

    doc.close();
    QVERIFY(doc.prepareOpen(url));
    doc.confirmPreparedOpen(url);
    QVERIFY(doc.open(url));
    QCOMPARE(warnings.count(), 1);
    QCOMPARE(doc.url(), url);
    QVERIFY(!history().isSaved());
}

// What prepareOpen() read is what open() loads: a file changed on disk in between does not
// count, and the current document stays until the open.
void TestZDocumentOpen::preparedOpenReadsTheFileOnce()
{
    const QString file = path("copy.zis");
    QVERIFY(writeBytes(file, m_savedBytes));
    ZDocument &doc = document();
    ZStage *main = doc.mainStage();
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.prepareOpen(url));
    QCOMPARE(doc.mainStage(), main);
    QCOMPARE(doc.stageCount(), 2);
    QVERIFY(writeBytes(file, QByteArray("no longer a document")));
    QVERIFY(doc.open(url));
    QCOMPARE(doc.url(), url);
    QCOMPARE(doc.stageCount(), 1);

    // An open that does not come (cancelled at the save reminder) leaves no folder behind once
    // the document closes, and the open document's unpacked copy goes with it.
    const QString other = path("other.zis");
    QVERIFY(writeBytes(other, m_savedBytes));
    const QStringList folders = temporaryFolders();
    QVERIFY(doc.prepareOpen(QUrl::fromLocalFile(other)));
    QCOMPARE(temporaryFolders().size(), folders.size() + 1);
    QGuiApplication::clipboard()->clear();
    doc.close();
    QCOMPARE(temporaryFolders().size(), folders.size() - 1);
    for (const QString &folder : temporaryFolders())
        QVERIFY(folders.contains(folder));
}

// A save into a folder that was replaced by a file fails, names the file, keeps the change
// unsaved and leaves the file in the folder's place alone.
void TestZDocumentOpen::failedSaveSaysWhy()
{
    const QString folder = path("folder");
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("/saved.zis");
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(writeBytes(folder, "a file"));
    ZDocument &doc = document();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);

    history().save(QUrl::fromLocalFile(target));
    QVERIFY(!history().isSaved());
    QVERIFY(doc.url().isEmpty());
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().first().toString();
    QVERIFY2(text.startsWith(QStringLiteral("文件保存失败：") + target + QLatin1Char('\n')),
             qPrintable(text));
    QVERIFY2(text.size() > QString(QStringLiteral("文件保存失败：") + target).size() + 1,
             qPrintable(text));
    QCOMPARE(readBytes(folder), QByteArray("a file"));
}

ZEKRA_TEST_MAIN(TestZDocumentOpen)
#include "tst_zdocumentopen.moc"
