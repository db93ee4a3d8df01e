// Saving the document into a container with a preview of every stage, and reading those
// previews back without opening the document, also from damaged or hostile files.
#include "ZTestShell.h"
#include "ZTestSmallDisk.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/arguments/ZArgument.h"
#include "document/storage/ZContainer.h"
#include "document/storage/ZFolderSave.h"
#include "document/storage/ZStagePreviews.h"
#include "runtime/ZEngine.h"
#include "runtime/ZSafeFile.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>

// Rendering with software OpenGL on a loaded machine can take far longer than the default
// wait of the QTRY macros.
static constexpr int kGrabWait = 60000;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList previewNames(const QString &path)
{
    QStringList names;
    for (const zss::PreviewItem &item : zss::readPreviewList(path))
        names << item.name;
    return names;
}

QByteArray pngOf(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(QByteArray &bytes, int at, quint32 value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + k] = char((value >> (24 - 8 * k)) & 0xff);
}

// A valid PNG header declaring width x height, with a correct checksum.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QByteArray bytes = pngOf(QSize(1, 1), Qt::red);
    // Signature (8), chunk length (4), "IHDR" (4), then width and height.
    putBigEndian(bytes, 16, width);
    putBigEndian(bytes, 20, height);
    putBigEndian(bytes, 29, crc32(bytes.mid(12, 17)));
    return bytes;
}

struct Record
{
    QByteArray name;
    QByteArray data;
    qint64 offsetShift = 0; // added to the true offset
    qint64 sizeShift = 0; // added to the true size
};

// A container without entries whose preview directory lists records.
QByteArray containerWith(const QList<Record> &records)
{
    const qint64 headerSize = 48;
    QByteArray directory;
    qint64 directorySize = 0;
    for (const Record &r : records)
        directorySize += 16 + r.name.size() + 32;
    qint64 dataOffset = headerSize + directorySize;
    QByteArray data;
    for (const Record &r : records) {
        directory += zss::hexField(r.name.size()) + r.name +
            zss::hexField(dataOffset + r.offsetShift) + zss::hexField(r.data.size() + r.sizeShift);
        dataOffset += r.data.size();
        data += r.data;
    }
    return zss::hexField(1) + zss::hexField(headerSize) + zss::hexField(directorySize) + directory +
        data;
}

// The path of the first entry of the recent-documents list (empty when the list is empty).
// The content of the packed file entry of the container at path; empty when it has none.
QByteArray entryOf(const QString &path, const QString &entry)
{
    QTemporaryDir unpacked;
    if (!unpacked.isValid() || !zss::unpackPackageFile(path, QDir(unpacked.path()), -1, -1))
        return QByteArray();
    return readAll(QDir(unpacked.path()).filePath(entry));
}

QString firstRecent(const ZDocument &doc)
{
    const QList<QObject *> entries = doc.property("recentDocuments").value<QList<QObject *>>();
    return entries.isEmpty() ? QString() : entries.first()->property("url").toString();
}

} // namespace

Q_DECLARE_METATYPE(QList<Record>)

class TestZDocumentSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveStoresPreviewsInStageOrder();
    void failedGrabIsSkipped();
    void earlierSavePreviewsNeverLandInLaterFile();
    void failedWriteLeavesOldFile();
    void fullDiskLeavesOldFile_data();
    void fullDiskLeavesOldFile();
    void copySaveLeavesDocumentAlone();
    void failedPictureCopyLeavesOldFile();
    void previewsAreCompressedPngs();
    void readersRefuseHostileRecords_data();
    void readersRefuseHostileRecords();
    void killDuringSave_data();
    void killDuringSave();

private:
    // A new document of a main stage and three stages of distinct proportions, shown in the
    // window.
    void buildDocument();
    QString path(const QString &name) const { return m_dir.filePath(name); }

    ZekraCoreFixture m_core;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_overlay;
    QTemporaryDir m_dir;
};

// Stage sizes whose previews (longer side 256) tell the stages apart.
static const QList<QSizeF> kStageSizes = { QSizeF(400, 300), QSizeF(300, 300), QSizeF(200, 400),
                                           QSizeF(512, 128) };
static const QList<QSize> kPreviewSizes = { QSize(256, 192), QSize(256, 256), QSize(128, 256),
                                            QSize(256, 64) };

void TestZDocumentSave::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(m_core.start());
    // The main window's wait overlay, shown while a stage image is written.
    m_overlay = std::make_unique<ZTestShell>();
    m_window.reset(new QQuickWindow());
    m_window->resize(640, 480);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestZDocumentSave::cleanupTestCase()
{
    document().close();
    m_window.reset();
    m_overlay.reset();
    m_core.stop();
}

void TestZDocumentSave::init()
{
    buildDocument();
}

void TestZDocumentSave::cleanup()
{
    zsafe_test::setFailAfter(-1, 0);
    zss_test::setFailBeforeCommit(false);
    zss_test::setFailResourceCopy(false);
    // Let pending previews finish before the stages go.
    QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, kGrabWait);
    document().close();
}

void TestZDocumentSave::buildDocument()
{
    ZDocument &doc = document();
    QVERIFY(doc.create());
    QVERIFY(doc.mainStage());
    for (int k = 0; k < 3; ++k)
        doc.appendStage(new ZStage());
    QCOMPARE(doc.stageCount(), 3);
    QList<ZStage *> all = { doc.mainStage() };
    all += doc.stages();
    for (int k = 0; k < all.size(); ++k) {
        all[k]->setSize(kStageSizes.at(k));
        all[k]->setParentItem(m_window->contentItem());
    }
}

void TestZDocumentSave::saveStoresPreviewsInStageOrder()
{
    ZDocument &doc = document();
    const QString file = path("main.zis");
    const QUrl url = QUrl::fromLocalFile(file);
    QSignalSpy urlSpy(&doc, &ZDocument::urlChanged);
    QSignalSpy recentSpy(&doc, &ZDocument::recentDocumentsChanged);
    QJsonObject saved;
    QVERIFY(doc.onSerialize(saved, false));

    QVERIFY(doc.save(url));
    QCOMPARE(doc.url(), url);
    QCOMPARE(urlSpy.count(), 1);
    QCOMPARE(firstRecent(doc), file);

    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(url), 4, kGrabWait);
    QTRY_VERIFY_WITH_TIMEOUT(recentSpy.count() >= 1, kGrabWait);
    // A container with previews (version field 1), the main stage's record first.
    QCOMPARE(readAll(file).left(16), zss::hexField(1));
    QCOMPARE(previewNames(file),
             QStringList({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("3") }));
    QCOMPARE(ZDocument::getStageOverview(url, 0).size(), kPreviewSizes.at(0));
    QCOMPARE(ZDocument::getStageOverview(url, 3).size(), kPreviewSizes.at(3));
    const QList<QImage> images = ZDocument::getStageOverview(url);
    QCOMPARE(images.size(), 4);
    for (int k = 0; k < 4; ++k)
        QCOMPARE(images.at(k).size(), kPreviewSizes.at(k));
    QVERIFY(!zss::readPackageBody(file).isEmpty());

    // The file opens again into the same document.
    doc.close();
    QVERIFY(doc.open(url));
    QCOMPARE(doc.stageCount(), 3);
    QJsonObject reopened;
    QVERIFY(doc.onSerialize(reopened, false));
    QCOMPARE(QJsonDocument(reopened).toJson(), QJsonDocument(saved).toJson());
}

void TestZDocumentSave::failedGrabIsSkipped()
{
    // The second stage is in no window, so its grab fails; the others are still stored.
    ZDocument &doc = document();
    doc.stages().at(1)->setParentItem(nullptr);
    const QString file = path("skipped.zis");
    QVERIFY(doc.save(QUrl::fromLocalFile(file)));
    QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, kGrabWait);
    QCOMPARE(previewNames(file),
             QStringList({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("3") }));
    QCOMPARE(zss::readStagePreview(file, 3).size(), kPreviewSizes.at(3));
    QVERIFY(zss::readStagePreview(file, 2).isNull());
}

void TestZDocumentSave::earlierSavePreviewsNeverLandInLaterFile()
{
    // Two saves to one path before the first one's previews arrive: the file ends up with
    // the second save's previews only, and they show the second save's stages.
    ZDocument &doc = document();
    const QString file = path("twice.zis");
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.save(url));
    doc.removeStage(doc.stages().at(0), true);
    QVERIFY(doc.save(url));
    QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, kGrabWait);
    QCOMPARE(previewNames(file),
             QStringList({ QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2") }));
    const QList<QImage> images = ZDocument::getStageOverview(url);
    QCOMPARE(images.size(), 3);
    QCOMPARE(images.at(1).size(), kPreviewSizes.at(2));
    QCOMPARE(images.at(2).size(), kPreviewSizes.at(3));
}

void TestZDocumentSave::failedWriteLeavesOldFile()
{
    ZDocument &doc = document();
    const QString file = path("kept.zis");
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.save(url));
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(url), 4, kGrabWait);
    const QByteArray before = readAll(file);

    doc.appendStage(new ZStage());
    zss_test::setFailBeforeCommit(true);
    QSignalSpy urlSpy(&doc, &ZDocument::urlChanged);
    QVERIFY(!doc.save(url));
    QVERIFY(!doc.save(QUrl::fromLocalFile(path("other.zis"))));
    // No preview grab was started that could still write.
    QCOMPARE(zss_test::unfinishedPreviewBatches(), 0);
    QCOMPARE(readAll(file), before);
    QVERIFY(!QFile::exists(path("other.zis")));
    QCOMPARE(doc.url(), url);
    QCOMPARE(urlSpy.count(), 0);
    QCOMPARE(firstRecent(doc), file);

    // Neither an argument nor a document url: nothing to write to.
    zss_test::setFailBeforeCommit(false);
    doc.close();
    QVERIFY(doc.create());
    QVERIFY(!doc.save(QUrl()));
}

// A save onto a disk that is full, or fills up part way through the file: the save reports
// false, the user is told that the disk is full, the earlier file stays byte for byte and no
// temporary file is left beside it; a save under a new name leaves no file at all.
void TestZDocumentSave::fullDiskLeavesOldFile_data()
{
    QTest::addColumn<bool>("realDisk");
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("full tmpfs, save") << true << false;
    QTest::newRow("full tmpfs, save as") << true << true;
    QTest::newRow("full part way, save") << false << false;
    QTest::newRow("full part way, save as") << false << true;
}

void TestZDocumentSave::fullDiskLeavesOldFile()
{
    QFETCH(bool, realDisk);
    QFETCH(bool, saveAs);
    static int disks = 0;
    ZTestSmallDisk disk;
    QString why;
    if (!disk.mount(path(QStringLiteral("disk%1").arg(++disks)), 2048, &why))
        QSKIP(qPrintable(why));
    ZDocument &doc = document();
    const QString file = disk.path() + QStringLiteral("/good.zis");
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.save(url));
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(url), 4, kGrabWait);
    QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, kGrabWait);
    const QByteArray before = readAll(file);
    QVERIFY(before.size() > 512);

    doc.appendStage(new ZStage());
    if (realDisk)
        QVERIFY(disk.fill(0));
    else
        zsafe_test::setFailAfter(256, ENOSPC, disk.path());
    QStringList warnings;
    const QMetaObject::Connection watch = connect(
        &doc, &ZDocument::warningMessage, [&warnings](const QString &text) { warnings << text; });
    const QString target = saveAs ? disk.path() + QStringLiteral("/other.zis") : file;
    const bool saved = doc.save(QUrl::fromLocalFile(target));
    disconnect(watch);
    QVERIFY(!saved);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(QStringLiteral("磁盘空间不足")),
             qPrintable(warnings.first()));
    QCOMPARE(readAll(file), before);
    QStringList left = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    left.removeOne(QStringLiteral("filler"));
    QCOMPARE(left, QStringList { QStringLiteral("good.zis") });
    QCOMPARE(doc.url(), url);
    // With room again the same save succeeds.
    disk.empty();
    zsafe_test::setFailAfter(-1, 0);
    QVERIFY(doc.save(QUrl::fromLocalFile(target)));
    QTRY_COMPARE_WITH_TIMEOUT(zss_test::unfinishedPreviewBatches(), 0, kGrabWait);
}

void TestZDocumentSave::copySaveLeavesDocumentAlone()
{
    ZDocument &doc = document();
    const QUrl own = QUrl::fromLocalFile(path("own.zis"));
    QVERIFY(doc.save(own));
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(own), 4, kGrabWait);
    const QString recent = firstRecent(doc);

    const QString copy = path("copy.zis");
    QSignalSpy urlSpy(&doc, &ZDocument::urlChanged);
    QVERIFY(doc.save(QUrl::fromLocalFile(copy), true));
    QCOMPARE(zss_test::unfinishedPreviewBatches(), 0);
    QVERIFY(!zss::readPackageBody(copy).isEmpty());
    QCOMPARE(ZDocument::getStageCountByUrl(QUrl::fromLocalFile(copy)), 0);
    QCOMPARE(doc.url(), own);
    QCOMPARE(urlSpy.count(), 0);
    QCOMPARE(firstRecent(doc), recent);

    // A name without ".zis" is written with previews but becomes neither url nor recent entry.
    const QString other = path("other.pkg");
    QVERIFY(doc.save(QUrl::fromLocalFile(other)));
    QCOMPARE(doc.url(), own);
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(QUrl::fromLocalFile(other)), 4,
                              kGrabWait);
    QCOMPARE(firstRecent(doc), recent);
}

void TestZDocumentSave::failedPictureCopyLeavesOldFile()
{
    // The first stage uses a picture through an image argument.
    ZDocument &doc = document();
    QVERIFY(QDir().mkpath(path("used")));
    const QString picture = path("used/photo.png");
    QVERIFY(writeAll(picture, pngOf(QSize(4, 4), Qt::red)));
    ZArgument *argument = ZArgument::createByType(QStringLiteral("IMAGE"));
    QVERIFY(argument);
    argument->setValue(QUrl::fromLocalFile(picture));
    QVERIFY(doc.stages().at(0)->appendArgument(argument));

    const QString file = path("picture.zis");
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.save(url));
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(url), 4, kGrabWait);
    QCOMPARE(entryOf(file, "image/photo.png"), readAll(picture));
    const QByteArray before = readAll(file);

    // A picture that exists but cannot be copied fails the save and leaves the old file.
    zss_test::setFailResourceCopy(true);
    QVERIFY(!doc.save(url));
    QVERIFY(!doc.save(QUrl::fromLocalFile(path("other.zis"))));
    QCOMPARE(readAll(file), before);
    QVERIFY(!QFile::exists(path("other.zis")));
    zss_test::setFailResourceCopy(false);

    // A picture that no longer exists is skipped with its warning; the save goes on.
    QVERIFY(QFile::remove(picture));
    QVERIFY(doc.save(url));
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(url), 4, kGrabWait);
    QVERIFY(!zss::readPackageBody(file).isEmpty());
    QVERIFY(entryOf(file, "image/photo.png").isNull());
}

void TestZDocumentSave::previewsAreCompressedPngs()
{
    // Three blank 320x240 stages (the main stage and two more): every preview is a PNG file
    // of a few kilobytes with the pixels of an uncompressed encoding, which is far larger.
    ZDocument &doc = document();
    doc.removeStage(doc.stages().at(0), true);
    QList<ZStage *> all = { doc.mainStage() };
    all += doc.stages();
    for (ZStage *stage : all)
        stage->setSize(QSizeF(320, 240));
    const QString file = path("blank.zis");
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.save(url));
    QTRY_COMPARE_WITH_TIMEOUT(ZDocument::getStageCountByUrl(url), 3, kGrabWait);

    const QByteArray bytes = readAll(file);
    const QList<zss::PreviewItem> previews = zss::readPreviewList(file);
    QCOMPARE(previews.size(), 3);
    for (const zss::PreviewItem &item : previews) {
        const QByteArray stored = bytes.mid(int(item.offset), int(item.size));
        QVERIFY(stored.startsWith("\x89PNG\r\n\x1a\n"));
        QVERIFY2(stored.size() < 20 * 1024, qPrintable(QString::number(stored.size())));
        QImage image;
        QVERIFY(image.loadFromData(stored, "PNG"));
        QCOMPARE(image.size(), QSize(256, 192));

        QByteArray uncompressed;
        QBuffer buffer(&uncompressed);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(image.save(&buffer, "PNG", 100));
        QVERIFY(uncompressed.size() > 5 * stored.size());
        QImage reference;
        QVERIFY(reference.loadFromData(uncompressed, "PNG"));
        QCOMPARE(image.convertToFormat(QImage::Format_ARGB32),
                 reference.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestZDocumentSave::readersRefuseHostileRecords_data()
{
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<int>("index");
    QTest::addColumn<QSize>("expected"); // invalid: no image

    const QByteArray good = pngOf(QSize(20, 10), Qt::blue);
    QTest::newRow("valid") << QList<Record> { { "0", good } } << 0 << QSize(20, 10);
    QTest::newRow("name not a number reads as 0")
        << QList<Record> { { "cover", good }, { "0", pngOf(QSize(5, 5), Qt::red) } } << 0
        << QSize(20, 10);
    QTest::newRow("offset past the file")
        << QList<Record> { { "0", good, 1 << 20 } } << 0 << QSize();
    QTest::newRow("size past the file")
        << QList<Record> { { "0", good, 0, 1 << 20 } } << 0 << QSize();
    QTest::newRow("absurd dimensions")
        << QList<Record> { { "0", pngDeclaring(100000, 100000) } } << 0 << QSize();
    QTest::newRow("large pixel count")
        << QList<Record> { { "0", pngDeclaring(16000, 16000) } } << 0 << QSize();
    QTest::newRow("not an image") << QList<Record> { { "0", QByteArray(64, 'x') } } << 0 << QSize();
    QTest::newRow("bad record does not hide a good one")
        << QList<Record> { { "1", pngDeclaring(100000, 2) }, { "2", good } } << 2 << QSize(20, 10);
}

void TestZDocumentSave::readersRefuseHostileRecords()
{
    QFETCH(QList<Record>, records);
    QFETCH(int, index);
    QFETCH(QSize, expected);
    const QString file = path("hostile.zis");
    QVERIFY(writeAll(file, containerWith(records)));
    const QUrl url = QUrl::fromLocalFile(file);

    const QImage one = ZDocument::getStageOverview(url, index);
    QCOMPARE(one.isNull() ? QSize() : one.size(), expected);
    // The list reader survives the same records.
    const QList<QImage> all = ZDocument::getStageOverview(url);
    QVERIFY(all.size() <= records.size());

    const QUrl remote(QStringLiteral("http://127.0.0.1/hostile.zis"));
    QVERIFY(ZDocument::getStageOverview(remote, 0).isNull());
    QVERIFY(ZDocument::getStageOverview(remote).isEmpty());
    QCOMPARE(ZDocument::getStageCountByUrl(remote), 0);
}

void TestZDocumentSave::killDuringSave_data()
{
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("killed");
    QTest::newRow("completes") << QStringLiteral("none") << false;
    QTest::newRow("before the first write") << QStringLiteral("begin") << true;
    QTest::newRow("in the middle of the entries") << QStringLiteral("entry") << true;
    QTest::newRow("just before the rename") << QStringLiteral("commit") << true;
    QTest::newRow("while previews are added") << QStringLiteral("preview") << true;
    QTest::newRow("just before a preview's rename") << QStringLiteral("preview-commit") << true;
}

void TestZDocumentSave::killDuringSave()
{
    // A child saves a document of a main stage and 40 stages over an existing file and is
    // killed at a point of the save. The file is then either the old one byte for byte or a
    // complete container that unpacks into the new document, with a run of its previews.
    QFETCH(QString, point);
    QFETCH(bool, killed);
    const int stages = 40;
    const QString file = path(QStringLiteral("killed-%1.zis").arg(point));
    const QByteArray old = containerWith({ { "0", pngOf(QSize(8, 8), Qt::green) } });
    QVERIFY(writeAll(file, old));

    const QString helper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/zekra_save_child");
    QVERIFY2(QFile::exists(helper), "build the helper zekra_save_child first");
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(helper, { file, point });
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForFinished(120000));
    if (killed) {
        QVERIFY2(child.exitStatus() == QProcess::CrashExit,
                 qPrintable(QStringLiteral("the child ended with %1").arg(child.exitCode())));
    } else {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    const QByteArray now = readAll(file);
    if (now == old) {
        qInfo() << point << ": the old file is left";
        return;
    }
    QTemporaryDir unpacked;
    QVERIFY(unpacked.isValid());
    QVERIFY(zss::unpackPackageFile(file, QDir(unpacked.path()), -1, -1));
    QFile index(QDir(unpacked.path()).filePath(QStringLiteral("index.zis")));
    QVERIFY(index.open(QIODevice::ReadOnly));
    const QJsonDocument json = QJsonDocument::fromJson(index.readAll());
    QVERIFY(json.isObject());
    QCOMPARE(json.object().value(QStringLiteral("stages")).toArray().size(), stages);
    // Previews are stored in stage order; a stage whose grab never answered is skipped, so the
    // numbers rise but may leave gaps.
    const QStringList names = previewNames(file);
    int previous = -1;
    for (const QString &name : names) {
        const int number = name.toInt();
        QVERIFY2(number > previous && number <= stages, qPrintable(name));
        QVERIFY(!zss::readStagePreview(file, number).isNull());
        previous = number;
    }
    if (!killed)
        QVERIFY(!names.isEmpty());
    qInfo() << point << ": a complete container with" << names.size() << "previews";
}

ZEKRA_TEST_MAIN(TestZDocumentSave)
#include "tst_zdocumentsave.moc"
