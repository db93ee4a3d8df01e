// The thumbnail reader: its number fields, the first preview of a container, the provider that
// scales it, and the files it refuses.
#include "ZThumbnailProvider.h"
#include "ZThumbnailReader.h"
#include "ZThumbnailTestFiles.h"
#include "ZekraTestMain.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zthumb_test;

// Feeds containers built in memory, and one file on disk, to the reader and provider, then
// compares what comes back with the image that was put in. Each slot builds its own bytes, device
// and reader, so no state passes between tests and their order does not matter. A slot ending in
// _data fills the table for the slot of the same name, which then runs once per row. The reader
// tests go from single fields to whole files and unusable devices; the provider tests then check
// scaling and which device it holds on to.
class TestZThumbnailReader : public QObject
{
    Q_OBJECT

private slots:
    void parseField_data();
    void parseField();
    void readsFirstPreview_data();
    void readsFirstPreview();
    void offsetFieldReadingZeroSeeksToStart();
    void refusesHostileFiles_data();
    void refusesHostileFiles();
    void refusesOversizedPreviewBeforeAllocating();
    void refusesUnusableDevices();
    void providerScalesToFit_data();
    void providerScalesToFit();
    void providerKeepsFirstDevice();
};

void TestZThumbnailReader::parseField_data()
{
    QTest::addColumn<QByteArray>("field");
    // QTest checks that each value streamed into a row has exactly the column's type, hence the
    // quint64(...) casts below; a bare 0 would be an int and abort the run.
    QTest::addColumn<quint64>("value");
    const quint64 failed = ZThumbnailReader::kReadFailed;
    QTest::newRow("sixteen zeros") << QByteArray(16, '0') << quint64(0);
    QTest::newRow("one") << QByteArrayLiteral("0000000000000001") << quint64(1);
    QTest::newRow("writer's largest")
        << QByteArrayLiteral("7fffffffffffffff") << quint64(0x7fffffffffffffffULL);
    QTest::newRow("upper case") << QByteArrayLiteral("00000000000000FF") << quint64(255);
    // The prefix takes two of the sixteen characters, leaving twelve zeros and two ones: 0x11, or
    // 17.
    QTest::newRow("0x and thirteen zeros and 1")
        << QByteArrayLiteral("0x0000000000001") + '1' << quint64(0x11);
    QTest::newRow("0x prefix, 1") << QByteArray("0x") + QByteArray(13, '0') + '1' << quint64(1);
    QTest::newRow("0X prefix") << QByteArrayLiteral("0X00000000000010") << quint64(16);
    // Three characters and thirteen zero bytes fill the field. The zero bytes come from the
    // (count, char) constructor, because a char pointer would be read only up to the first of
    // them.
    QTest::newRow("space, plus, 1, zero bytes")
        << QByteArray(" +1") + QByteArray(13, '\0') << quint64(1);
    QTest::newRow("tab before a digit")
        << QByteArray("\t") + QByteArray(14, '0') + '1' << quint64(1);
    // Four skipped characters leave twelve for digits, and 2a is 2 * 16 + 10 = 42.
    QTest::newRow("vertical tab to carriage return")
        << QByteArray("\v\f\r 00000000002a") << quint64(42);
    // A zero byte ends the number, so the junk behind it is not looked at and 12 reads as 18.
    QTest::newRow("digits up to a zero byte")
        << QByteArray("12") + QByteArray(1, '\0') + QByteArray("zzzzzzzzzzzzz") << quint64(0x12);
    QTest::newRow("minus one") << QByteArrayLiteral("-000000000000001") << quint64(0);
    // Unlike a zero byte, a stray character voids the whole field: the result is 0, not the 1 read
    // before it. The trailing spaces in the next row count as stray too.
    QTest::newRow("1g") << QByteArrayLiteral("1g00000000000000") << quint64(0);
    QTest::newRow("space after the digits") << QByteArrayLiteral("1               ") << quint64(0);
    QTest::newRow("only spaces") << QByteArray(16, ' ') << quint64(0);
    QTest::newRow("only zero bytes") << QByteArray(16, '\0') << quint64(0);
    QTest::newRow("0x without digits") << QByteArray("0x") + QByteArray(14, ' ') << quint64(0);
    QTest::newRow("two signs") << QByteArray("+-1") + QByteArray(13, '\0') << quint64(0);
    // Sixteen f digits give the same result as a failed read, so a caller cannot tell the two
    // apart.
    QTest::newRow("all ones") << QByteArrayLiteral("ffffffffffffffff") << failed;
    QTest::newRow("all ones, upper case") << QByteArrayLiteral("FFFFFFFFFFFFFFFF") << failed;
    // Fifteen valid digits still fail: the length is judged before the content, and a short field
    // is not the same as a field reading 0.
    QTest::newRow("short read") << QByteArrayLiteral("000000000000001") << failed;
    QTest::newRow("nothing read") << QByteArray() << failed;
}

void TestZThumbnailReader::parseField()
{
    QFETCH(QByteArray, field);
    QFETCH(quint64, value);
    QCOMPARE(ZThumbnailReader::parseField(field), value);
}

void TestZThumbnailReader::readsFirstPreview_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("exact");
    // The two images differ in size, 30x20 against 7x7, so returning the wrong record cannot pass
    // unnoticed.
    const QByteArray first = png(halfTransparent(QSize(30, 20)));
    const QByteArray second = png(halfTransparent(QSize(7, 7)));
    QTest::newRow("only preview") << containerOf(first) << first << true;
    QTest::newRow("first of two") << container({ { "0", first }, { "1", second } }) << first
                                  << true;
    // Position decides, not the name: the record named "0" comes second here and is passed over.
    QTest::newRow("first record named otherwise")
        << container({ { "title page", second }, { "0", first } }) << second << true;
    QTest::newRow("empty entry list")
        << container({ { "0", first } }, QByteArray()) << first << true;
    QImage opaque(40, 30, QImage::Format_RGB32);
    opaque.fill(QColor(10, 200, 30));
    const QByteArray jpeg = encoded(opaque, "JPEG");
    // A JPEG has no alpha channel, so the check for alpha 96 could not hold; exact is false and
    // only bytes, format and size are compared.
    QTest::newRow("JPEG") << containerOf(jpeg) << jpeg << false;
    // The version field in the other forms the field rules accept.
    QByteArray spaced = containerOf(first);
    // The replacement is again sixteen bytes long (3 + 13), so nothing behind the version field
    // moves and the stored offsets stay right.
    spaced.replace(0, 16, QByteArray(" +1") + QByteArray(13, '\0'));
    QTest::newRow("version as space, plus, 1") << spaced << first << true;
    QByteArray prefixed = containerOf(first);
    prefixed.replace(0, 16, QByteArray("0x") + QByteArray(13, '0') + '1');
    QTest::newRow("version as 0x...1") << prefixed << first << true;
}

void TestZThumbnailReader::readsFirstPreview()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, image);
    QFETCH(bool, exact);
    QBuffer device(&file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    ZThumbnailReader reader(&device);
    QCOMPARE(reader.readPreviewData(), image);
    // The second call on the same reader must find the preview again, although the first has
    // already moved the device.
    const QImage decoded = reader.readPreview();
    QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(decoded.format(), QImage::Format_ARGB32);
    // The expected picture is decoded from the same stored bytes and converted to the reader's
    // output format, since QImage comparison depends on more than the stored file.
    const QImage expected = QImage::fromData(image).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(decoded.size(), expected.size());
    if (exact) {
        QCOMPARE(decoded, expected);
        // The transparent half keeps its alpha.
        QCOMPARE(qAlpha(decoded.pixel(decoded.width() - 1, 0)), 96);
    }
}

void TestZThumbnailReader::offsetFieldReadingZeroSeeksToStart()
{
    // A directory offset that is not hex reads as 0: the reader takes the version field as the
    // name length (1), skips one byte and reads the record's offset and size from the bytes
    // that follow, which are laid out here to point at a real image at 64.
    const QByteArray image = png(halfTransparent(QSize(12, 6)));
    const QByteArray size = field(quint64(image.size()));
    // Bytes 0 to 15 hold the version and 16 to 31 the directory offset, "z", fourteen zeros and
    // "4". Read again from the start, byte 16 is the one-byte name, 17 to 32 are fourteen zeros
    // and "40", which is 0x40 = 64, and 33 to 48 are the size. The "4" therefore belongs to both
    // readings.
    QByteArray file =
        field(1) + "z" + QByteArray(14, '0') + "4" + "0" + size.left(15) + size.right(1);
    // 16 + 1 + 14 + 1 + 1 + 16 = 49; another total would mean a field is not sixteen characters
    // wide and the overlap is off.
    QCOMPARE(file.size(), 49);
    file += QByteArray(64 - file.size(), ' ') + image;
    QCOMPARE(ZThumbnailReader::parseField(file.mid(16, 16)), quint64(0));
    QBuffer device(&file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    ZThumbnailReader reader(&device);
    QCOMPARE(reader.readPreviewData(), image);

    // The same with the image cut short: bounded like any other record.
    QByteArray cut = file.left(file.size() - 1);
    QBuffer cutDevice(&cut);
    QVERIFY(cutDevice.open(QIODevice::ReadOnly));
    ZThumbnailReader cutReader(&cutDevice);
    // The size field still states the full length, so the record now ends one byte past the end of
    // the file and must be refused whole, not returned shortened.
    QVERIFY(cutReader.readPreviewData().isEmpty());
    QVERIFY(!cutReader.errorString().isEmpty());
}

void TestZThumbnailReader::refusesHostileFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    for (const HostileFile &hostile : hostileFiles())
        QTest::newRow(hostile.name) << hostile.bytes;
}

void TestZThumbnailReader::refusesHostileFiles()
{
    QFETCH(QByteArray, file);
    // Kept to show at the end that a refused file is left byte for byte as it was.
    const QByteArray original = file;
    QBuffer device(&file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    ZThumbnailReader reader(&device);
    QVERIFY(reader.readPreview().isNull());
    QVERIFY(!reader.errorString().isEmpty());
    QCOMPARE(file, original);
}

void TestZThumbnailReader::refusesOversizedPreviewBeforeAllocating()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qint64 fileSize = 0;
    const QByteArray head = oversizedHeader(&fileSize);
    QFile file(dir.filePath(QStringLiteral("big.zis")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QCOMPARE(file.write(head), qint64(head.size()));
    // Only the header is written; the length is then set directly, so the test needs no image data
    // of that size.
    QVERIFY(file.resize(fileSize));
    // Writing left the position behind the header.
    QVERIFY(file.seek(0));
    ZThumbnailReader reader(&file);
    QVERIFY(reader.readPreviewData().isEmpty());
    // The wording matters: it shows that the size limit refused the preview, not some other check
    // that would also return empty data.
    QVERIFY2(reader.errorString().contains(QStringLiteral("larger than")),
             qPrintable(reader.errorString()));
}

void TestZThumbnailReader::refusesUnusableDevices()
{
    ZThumbnailReader none(nullptr);
    QVERIFY(none.readPreview().isNull());
    // The container itself is valid, so the two refusals below can only come from the state of the
    // device.
    QByteArray bytes = containerOf(png(halfTransparent(QSize(4, 4))));
    QBuffer closed(&bytes);
    ZThumbnailReader unopened(&closed);
    QVERIFY(unopened.readPreview().isNull());
    QBuffer writeOnly(&bytes);
    QVERIFY(writeOnly.open(QIODevice::WriteOnly | QIODevice::Append));
    ZThumbnailReader notReadable(&writeOnly);
    QVERIFY(notReadable.readPreview().isNull());
}

void TestZThumbnailReader::providerScalesToFit_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("expected");
    // The longer side is brought to the requested size and the other follows: 200 to 50 is a
    // quarter, so 100 becomes 25. In the next row the height leads, 240 to 120, and 60 becomes 30.
    QTest::newRow("wide, scaled down") << QSize(200, 100) << 50 << QSize(50, 25);
    QTest::newRow("tall, scaled down") << QSize(60, 240) << 120 << QSize(30, 120);
    QTest::newRow("exact fit") << QSize(200, 100) << 200 << QSize(200, 100);
    QTest::newRow("never enlarged") << QSize(200, 100) << 1024 << QSize(200, 100);
    // Half a pixel of height would be left at this scale; the result must still be one pixel high,
    // not empty.
    QTest::newRow("one pixel") << QSize(200, 100) << 1 << QSize(1, 1);
}

void TestZThumbnailReader::providerScalesToFit()
{
    QFETCH(QSize, stored);
    QFETCH(int, size);
    QFETCH(QSize, expected);
    const QImage source = halfTransparent(stored);
    QByteArray bytes = containerOf(png(source));
    QBuffer device(&bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    ZThumbnailProvider provider;
    QVERIFY(provider.initialize(&device));
    const QImage thumbnail = provider.thumbnail(size);
    QVERIFY2(!thumbnail.isNull(), qPrintable(provider.errorString()));
    QCOMPARE(thumbnail.size(), expected);
    QCOMPARE(thumbnail.format(), QImage::Format_ARGB32);
    // Alpha kept: the opaque left edge and the translucent right edge.
    if (expected.width() > 1) {
        // Skipped for a one-pixel result, where a single pixel stands for both halves and has
        // neither alpha value for certain.
        QCOMPARE(qAlpha(thumbnail.pixel(0, 0)), 255);
        QCOMPARE(qAlpha(thumbnail.pixel(thumbnail.width() - 1, thumbnail.height() - 1)), 96);
    }
    // Asked again, the same device gives the same picture.
    QCOMPARE(provider.thumbnail(size), thumbnail);
}

void TestZThumbnailReader::providerKeepsFirstDevice()
{
    QByteArray firstBytes = containerOf(png(halfTransparent(QSize(20, 10))));
    QByteArray secondBytes = containerOf(png(halfTransparent(QSize(10, 40))));
    QBuffer first(&firstBytes);
    QBuffer second(&secondBytes);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QVERIFY(second.open(QIODevice::ReadOnly));

    ZThumbnailProvider provider;
    QVERIFY(provider.thumbnail(64).isNull());
    QVERIFY(!provider.errorString().isEmpty());
    // A refused null device must not use up the provider's one initialization, as the next
    // successful call shows.
    QVERIFY(!provider.initialize(nullptr));
    QVERIFY(!provider.isInitialized());
    QVERIFY(provider.initialize(&first));
    QVERIFY(!provider.initialize(&second));
    QCOMPARE(provider.device(), &first);
    // The second device holds a 10x40 image, so 20x10 proves that the refused call did not swap
    // the source.
    QCOMPARE(provider.thumbnail(64).size(), QSize(20, 10));

    // Sizes outside 1 to 4096 give nothing.
    QVERIFY(provider.thumbnail(0).isNull());
    QVERIFY(provider.thumbnail(ZThumbnailProvider::kMaxSize + 1).isNull());

    // A device that is gone gives no thumbnail, and no other device is taken in its place.
    auto gone = std::make_unique<QBuffer>(&secondBytes);
    QVERIFY(gone->open(QIODevice::ReadOnly));
    ZThumbnailProvider orphaned;
    QVERIFY(orphaned.initialize(gone.get()));
    // Destroys the device while the provider still refers to it; the next call has to notice this
    // instead of using a dangling pointer.
    gone.reset();
    QVERIFY(orphaned.thumbnail(64).isNull());
    // Losing the device does not make the provider uninitialized again, even when a usable one is
    // offered.
    QVERIFY(!orphaned.initialize(&first));
}

ZEKRA_TEST_GUILESS_MAIN(TestZThumbnailReader)
#include "tst_zthumbnailreader.moc"
