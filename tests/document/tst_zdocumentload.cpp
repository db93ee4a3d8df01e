// What a document file can ask of the loader: parts the program cannot make are left out and
// named in the open's message (a save keeps a main stage, and a main stage of another kind is
// read as a plain one), picture references that name no file or reach outside the document
// are dropped and named so that saves keep working, a doubled entry is named and its first
// copy read, entries nothing uses stay packed and are named, documents beyond the limits are
// refused with a message naming the limit, large pictures are decoded no larger than they are
// shown and named, and the unpacked copy of a document goes when it closes. Stages load in
// time linear in their number; the page view's zoom is not saved as the page's.
#include "ZContainerTestEntries.h"
#include "ZTestFiles.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZGrabObject.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/arguments/ZArgument.h"
#include "document/storage/ZPictureDecode.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <zlib.h>

namespace {

using ZTestFiles::readBytes;
using ZTestFiles::writeBytes;

const QString kRectangle = QStringLiteral("D81B7313-B027-46CE-8C77-933B38A28ACF");
const QString kImage = QStringLiteral("4506ffff-c4aa-4859-944d-33c3dcecce1c");
const QString kUnknown = QStringLiteral("{00000000-0000-0000-0000-000000000000}");

// The unpacked folders under the temporary folder.
QStringList temporaryFolders()
{
    return QDir(zekra().tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

QByteArray compact(const QJsonObject &json)
{
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// A container holding index as its index and the further entries.
QByteArray containerOf(const QJsonObject &index, const QByteArray &entries = QByteArray())
{
    using namespace zcontainer_test;
    return plain(entry(QStringLiteral("index.zis"), compact(index)) + entries);
}

// The index JSON of a container written by a save (its first entry).
QJsonObject indexOf(const QString &container)
{
    const QByteArray bytes = readBytes(container);
    // [0][path length][path][content length][content]
    const qint64 pathLength = bytes.mid(16, 16).toLongLong(nullptr, 16);
    const qint64 at = 32 + pathLength;
    const qint64 contentLength = bytes.mid(int(at), 16).toLongLong(nullptr, 16);
    const QByteArray content = qUncompress(bytes.mid(int(at + 16), int(contentLength)));
    return QJsonDocument::fromJson(content).object();
}

// One entry of size zero bytes under path, deflated in steps so that the test never holds it
// expanded: a qCompress block (4-byte big-endian size, then a zlib stream).
QByteArray zeroEntry(const QString &path, qint64 size)
{
    z_stream stream {};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        return QByteArray();
    QByteArray block;
    const quint32 declared = quint32(size);
    block.append(char(declared >> 24)).append(char(declared >> 16));
    block.append(char(declared >> 8)).append(char(declared));
    QByteArray zeros(1 << 20, '\0');
    QByteArray out(1 << 16, Qt::Uninitialized);
    qint64 left = size;
    int flush = Z_NO_FLUSH;
    do {
        const int chunk = int(qMin<qint64>(left, zeros.size()));
        left -= chunk;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = uInt(chunk);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            block.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return zcontainer_test::rawEntry(zcontainer_test::block(path.toUtf8()), block);
}

// A PNG of side by side pixels of one colour: a small file whose header asks for a large
// picture.
QByteArray largePng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Entries "image/p0.png" ... holding count copies of picture.
QByteArray pictureEntries(const QByteArray &picture, int count)
{
    QByteArray entries;
    for (int i = 0; i < count; ++i)
        entries += zcontainer_test::entry(QStringLiteral("image/p%1.png").arg(i), picture);
    return entries;
}

// A page argument showing the picture at reference.
QJsonObject pictureArgument(const QString &reference)
{
    return QJsonObject { { "type", "IMAGE" }, { "name", "图片" }, { "value", reference } };
}

} // namespace

class TestZDocumentLoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lossAndBounds_data();
    void lossAndBounds();
    void hostileFilesOpenAndSave_data();
    void hostileFilesOpenAndSave();
    void largePictureIsDecodedSmall();
    void picturesCountAsDecoded_data();
    void picturesCountAsDecoded();
    void viewZoomIsNoPartOfThePage();
    void unpackedCopyGoesAtClose();
    void stagesLoadWithUniqueNames();

private:
    QString path(const QString &name) const { return QDir(m_files.path()).filePath(name); }
    // A symbol whose image visual shows the picture at reference at side by side.
    QJsonObject imageSymbol(const QString &reference, double side) const;
    // Opens bytes as a file; the open's result, its warnings joined, and the saved index of
    // what opened (a copy saved right after).
    bool openAndSave(const QByteArray &bytes, QString *warning, QJsonObject *saved);
    // A document of three stages: the main stage with twenty rectangles, two more with two
    // each and a picture shown by the first of them (as an image visual) and as a page
    // argument.
    QJsonObject fullIndex(const QString &picture = QStringLiteral("url(image/photo.png)")) const;

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QJsonObject m_symbol; // a rectangle symbol as the program saves it
};

void TestZDocumentLoad::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(m_core.start());
    ZSymbol *symbol = ZSymbol::createSymbol();
    auto *visual = qobject_cast<ZSymbolVisual *>(
        resource().createVisualByGuid(kRectangle, QRectF(0, 0, 120, 80)));
    QVERIFY(visual);
    symbol->setVisual(visual, true);
    symbol->setName(QStringLiteral("矩形1"));
    QVERIFY(symbol->onSerialize(m_symbol, false));
    delete symbol;
    QCOMPARE(m_symbol.value(QStringLiteral("visual")).toObject().value("type_info").toString(),
             QStringLiteral("VISUAL:") + kRectangle);
}

void TestZDocumentLoad::cleanupTestCase()
{
    document().close();
    m_core.stop();
}

void TestZDocumentLoad::init()
{
    QVERIFY(document().create());
}

QJsonObject TestZDocumentLoad::fullIndex(const QString &picture) const
{
    QJsonArray mainSymbols;
    for (int i = 0; i < 20; ++i) {
        QJsonObject symbol = m_symbol;
        symbol.insert(QStringLiteral("name"), QStringLiteral("矩形%1").arg(i + 1));
        mainSymbols.append(symbol);
    }
    const QJsonObject main { { "type_info", "STAGE" },
                             { "name", "Home" },
                             { "children", mainSymbols } };
    QJsonArray stages;
    for (int i = 0; i < 2; ++i) {
        QJsonObject stage { { "type_info", "STAGE" },
                            { "name", QStringLiteral("页面%1").arg(i + 1) },
                            { "children", QJsonArray { m_symbol, m_symbol } } };
        if (i == 0) {
            stage.insert(QStringLiteral("children"),
                         QJsonArray { imageSymbol(picture, 200), m_symbol });
            stage.insert(QStringLiteral("args"), QJsonArray { pictureArgument(picture) });
        }
        stages.append(stage);
    }
    return { { "mainStage", main }, { "stages", stages }, { "dpi", 96 } };
}

bool TestZDocumentLoad::openAndSave(const QByteArray &bytes, QString *warning, QJsonObject *saved)
{
    static int files = 0;
    const QString file = path(QStringLiteral("doc%1.zis").arg(++files));
    if (!writeBytes(file, bytes))
        return false;
    ZDocument &doc = document();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    const QUrl url = QUrl::fromLocalFile(file);
    const bool opened = doc.prepareOpen(url) && doc.open(url);
    QStringList texts;
    for (const QList<QVariant> &arguments : qAsConst(warnings))
        texts << arguments.first().toString();
    *warning = texts.join(QLatin1Char('\n'));
    if (opened) {
        const QString copy = path(QStringLiteral("saved%1.zis").arg(files));
        if (!doc.save(QUrl::fromLocalFile(copy), true))
            *warning += QStringLiteral("\n(the save failed)");
        *saved = indexOf(copy);
    }
    return opened;
}

void TestZDocumentLoad::lossAndBounds_data()
{
    using namespace zcontainer_test;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("opens");
    // Texts the open's message must hold (empty: no message).
    QTest::addColumn<QStringList>("told");
    // Symbols on the main stage of the saved copy.
    QTest::addColumn<int>("symbols");

    const QJsonObject stage { { "type_info", "STAGE" },
                              { "name", "Home" },
                              { "children", QJsonArray { m_symbol } } };
    QJsonObject untyped = stage;
    untyped.remove(QStringLiteral("type_info"));
    QTest::newRow("main stage without type")
        << containerOf({ { "mainStage", untyped } }) << true << QStringList() << 1;

    QJsonObject wrongKind = stage;
    wrongKind.insert(QStringLiteral("type_info"), QStringLiteral("SYMBOL"));
    // Read as a plain stage, keeping its symbols.
    QTest::newRow("main stage of another kind")
        << containerOf({ { "mainStage", wrongKind } }) << true
        << QStringList({ QStringLiteral("主页面的类型“SYMBOL”不是页面") }) << 1;

    QJsonObject unknownVisual = m_symbol;
    QJsonObject visual = unknownVisual.value(QStringLiteral("visual")).toObject();
    visual.insert(QStringLiteral("type_info"), QStringLiteral("VISUAL:") + kUnknown);
    unknownVisual.insert(QStringLiteral("visual"), visual);
    QJsonObject withUnknown = stage;
    withUnknown.insert(QStringLiteral("children"), QJsonArray { unknownVisual, m_symbol });
    QTest::newRow("unknown visual GUID") << containerOf({ { "mainStage", withUnknown } }) << true
                                         << QStringList({ QStringLiteral("图形"), kUnknown }) << 2;

    QJsonObject otherKind = m_symbol;
    // A stage is a visual too (a group's page); a symbol is not.
    visual.insert(QStringLiteral("type_info"), QStringLiteral("SYMBOL"));
    visual.insert(QStringLiteral("name"), QStringLiteral("内层"));
    otherKind.insert(QStringLiteral("visual"), visual);
    QJsonObject withOtherKind = stage;
    withOtherKind.insert(QStringLiteral("children"), QJsonArray { otherKind });
    QTest::newRow("visual of another kind")
        << containerOf({ { "mainStage", withOtherKind } }) << true
        << QStringList({ QStringLiteral("符号“内层”") }) << 1;

    QTest::newRow("stage of an unknown type")
        << containerOf({ { "mainStage", stage },
                         { "stages",
                           QJsonArray {
                               QJsonObject { { "type_info", "DRAWER" }, { "name", "页面7" } } } } })
        << true << QStringList({ QStringLiteral("无法识别的内容“页面7”") }) << 1;

    // The first index is read; the second is named.
    QTest::newRow("doubled index")
        << plain(entry(QStringLiteral("index.zis"), compact({ { "mainStage", stage } })) +
                 entry(QStringLiteral("index.zis"), "{}"))
        << true << QStringList({ QStringLiteral("index.zis") }) << 1;

    for (const QString &reference :
         { QStringLiteral("url(image/)"), QStringLiteral("url(%1)").arg(QChar(0)),
           QStringLiteral("url(image/sub)") }) {
        QJsonObject withPicture = stage;
        withPicture.insert(QStringLiteral("args"),
                           QJsonArray { QJsonObject {
                               { "type", "IMAGE" }, { "name", "图片" }, { "value", reference } } });
        QTest::newRow(qPrintable(QStringLiteral("folder picture reference ") +
                                 QString(reference).replace(QChar(0), QStringLiteral("\\0"))))
            << containerOf({ { "mainStage", withPicture } },
                           entry(QStringLiteral("image/sub/a.txt"), "a"))
            << true << QStringList({ QStringLiteral("url(") }) << 1;
    }

    QJsonArray manyStages;
    for (int i = 0; i < 100000; ++i)
        manyStages.append(QJsonObject { { "type_info", "STAGE" } });
    QTest::newRow("100,000 stages")
        << containerOf({ { "mainStage", stage }, { "stages", manyStages } }) << false
        << QStringList({ QStringLiteral("页面数为 100001，超过了上限 5000") }) << 0;

    QJsonArray manySymbols;
    const QJsonObject small { { "type_info", "SYMBOL" } };
    for (int i = 0; i <= ZDocument::kMaxSymbols; ++i)
        manySymbols.append(small);
    QJsonObject crowded = stage;
    crowded.insert(QStringLiteral("children"), manySymbols);
    QTest::newRow("too many symbols")
        << containerOf({ { "mainStage", crowded } }) << false
        << QStringList({ QStringLiteral("符号数为 100001，超过了上限 100000") }) << 0;

    QJsonObject nested = m_symbol;
    for (int i = 0; i < ZDocument::kMaxSymbolDepth; ++i) {
        nested = QJsonObject { { "type_info", "SYMBOL" },
                               { "visual",
                                 QJsonObject { { "type_info", "PAGE" },
                                               { "children", QJsonArray { nested } } } } };
    }
    QJsonObject deep = stage;
    deep.insert(QStringLiteral("children"), QJsonArray { nested });
    QTest::newRow("groups nested too deep")
        << containerOf({ { "mainStage", deep } }) << false
        << QStringList({ QStringLiteral("符号的嵌套层数为 65，超过了上限 64") }) << 0;

    // 17 different pictures of 8192 by 8192 pixels, each a page argument decoded whole: more
    // pixels than the limit allows.
    const QByteArray picture = largePng(8192);
    QJsonObject withPictures = stage;
    QJsonArray arguments;
    for (int i = 0; i < 17; ++i)
        arguments.append(pictureArgument(QStringLiteral("url(image/p%1.png)").arg(i)));
    withPictures.insert(QStringLiteral("args"), arguments);
    QTest::newRow("pictures beyond the decoded pixels")
        << containerOf({ { "mainStage", withPictures } }, pictureEntries(picture, 17)) << false
        << QStringList(
               { QStringLiteral("图片解码后的像素总数为 1140850688，超过了上限 1073741824") })
        << 0;

    // A name as long as the limit allows opens as it is.
    QJsonObject longNamed = m_symbol;
    longNamed.insert(QStringLiteral("name"), QString(ZDocument::kMaxNameLength, QLatin1Char('n')));
    QJsonObject withLongName = stage;
    withLongName.insert(QStringLiteral("children"), QJsonArray { longNamed });
    QTest::newRow("name at the limit")
        << containerOf({ { "mainStage", withLongName } }) << true << QStringList() << 1;

    // Not expanded, since nothing uses it; named, since a save does not keep it.
    QTest::newRow("a 1 GiB entry")
        << containerOf({ { "mainStage", stage } },
                       zeroEntry(QStringLiteral("other/zeros.bin"), qint64(1) << 30))
        << true
        << QStringList(
               { QStringLiteral("other/zeros.bin"), QStringLiteral("其中 1 个条目文档中没有用到") })
        << 1;
}

// The hostile files of a probe of the document reader: each opens with a message naming what
// it left out, or is refused with a message naming the limit, without expanding or decoding
// what the document does not need; what opened saves, and the saved copy opens whole to the
// same document.
void TestZDocumentLoad::hostileFilesOpenAndSave_data()
{
    using namespace zcontainer_test;
    QTest::addColumn<QByteArray>("bytes");
    // Texts the open's message must hold; none for a refused file whose message names the
    // limit in its first text.
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<bool>("opens");
    // Symbols of the main stage and stages after the open.
    QTest::addColumn<int>("mainSymbols");
    QTest::addColumn<int>("stages");
    // The files of the unpacked folder after the open, relative to it.
    QTest::addColumn<QStringList>("unpacked");
    // The saved copy opens without a message (it keeps nothing damaged).
    QTest::addColumn<bool>("savedClean");

    QImage photo(16, 16, QImage::Format_ARGB32);
    photo.fill(Qt::blue);
    QByteArray photoBytes;
    {
        QBuffer buffer(&photoBytes);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
    }
    const QString photoPath = QStringLiteral("image/photo.png");
    const QByteArray photoEntry = entry(photoPath, photoBytes);
    const QStringList whole { photoPath, QStringLiteral("index.zis") };

    // 1. A picture reference that names no file: named, and saved as no picture.
    QTest::newRow("picture named url()")
        << containerOf(fullIndex(QStringLiteral("url()")), photoEntry)
        << QStringList({ QStringLiteral("url()"), photoPath }) << true << 20 << 2
        << QStringList({ QStringLiteral("index.zis") }) << true;

    // 2. A second index: the first one is read, the second named.
    const QJsonObject second { { "mainStage", QJsonObject { { "type_info", "STAGE" } } } };
    QTest::newRow("second index")
        << plain(entry(QStringLiteral("index.zis"), compact(fullIndex())) + photoEntry +
                 entry(QStringLiteral("index.zis"), compact(second)))
        << QStringList({ QStringLiteral("index.zis：文件中有 2 个这样的条目，使用了第一个") })
        << true << 20 << 2 << whole << true;

    // 3. A main stage of another kind keeps its symbols as a plain stage.
    for (const QString &kind : { QStringLiteral("SYMBOL"), QStringLiteral("PAGE"),
                                 QStringLiteral("MAPSTAGE"), QString() }) {
        QJsonObject index = fullIndex();
        QJsonObject main = index.value(QStringLiteral("mainStage")).toObject();
        main.insert(QStringLiteral("type_info"), kind);
        index.insert(QStringLiteral("mainStage"), main);
        QTest::newRow(qPrintable(QStringLiteral("main stage of kind \"%1\"").arg(kind)))
            << containerOf(index, photoEntry)
            << QStringList(
                   { QStringLiteral("主页面的类型“%1”不是页面，已按普通页面打开").arg(kind) })
            << true << 20 << 2 << whole << true;
    }

    // 4. Entries nothing uses stay packed and are named: a large one, several, and many small
    // ones.
    QTest::newRow("unused large entries")
        << containerOf(fullIndex(),
                       photoEntry + zeroEntry(QStringLiteral("other/zeros1.bin"), qint64(1) << 30) +
                           zeroEntry(QStringLiteral("other/zeros2.bin"), qint64(1) << 30))
        << QStringList({ QStringLiteral("other/zeros1.bin"), QStringLiteral("other/zeros2.bin"),
                         QStringLiteral("其中 2 个条目文档中没有用到") })
        << true << 20 << 2 << whole << true;
    // An entry the document needs whose size is beyond the limit: named with the limit.
    QTest::newRow("needed entry above the entry limit")
        << containerOf(fullIndex(QStringLiteral("url(image/big.jpg)")),
                       rawEntry(block("image/big.jpg"), blockDeclaring(0xf0000000u, "x")))
        << QStringList(
               { QStringLiteral("image/big.jpg：展开后为 4026531840 字节，超过了单个条目的上限 "
                                "2147479552 字节") })
        << true << 20 << 2 << QStringList({ QStringLiteral("index.zis") }) << false;

    // A picture the document uses that expands to 1 GiB of zeros (a 1 MB file): judged as it
    // expands, by the cap of its kind, never written out whole; named with the cap.
    QTest::newRow("needed picture of 1 GiB of zeros")
        << containerOf(fullIndex(QStringLiteral("url(image/pic.png)")),
                       zeroEntry(QStringLiteral("image/pic.png"), qint64(1) << 30))
        << QStringList({ QStringLiteral("image/pic.png：展开后为 1073741824 字节，超过了 PNG "
                                        "图片的上限 %1 字节")
                             .arg(zss::pictureFileCap(QStringLiteral("image/pic.png"))) })
        << true << 20 << 2 << QStringList({ QStringLiteral("index.zis") }) << false;
    // The same picture declaring a small size: its stream stops one byte past it as damaged.
    QByteArray lying = zeroEntry(QStringLiteral("image/pic.png"), qint64(1) << 30);
    {
        // The content block's size prefix (the last block) says 1000 bytes.
        const int prefix = lying.indexOf(QByteArray::fromHex("40000000"), 16);
        QVERIFY(prefix > 0);
        lying.replace(prefix, 4, QByteArray::fromHex("000003e8"));
    }
    QTest::newRow("needed picture declaring less than it holds")
        << containerOf(fullIndex(QStringLiteral("url(image/pic.png)")), lying)
        << QStringList({ QStringLiteral("image/pic.png：内容已损坏") }) << true << 20 << 2
        << QStringList({ QStringLiteral("index.zis") }) << false;

    // Beyond the entry limit: the rest of the list is not read.
    QByteArray many;
    for (int i = 0; i < 100001; ++i)
        many += entry(QStringLiteral("other/e%1").arg(i), QByteArray());
    QTest::newRow("100,001 unused entries")
        << containerOf(fullIndex(), photoEntry + many)
        << QStringList({ QStringLiteral("other/e0"), QStringLiteral("……共 99999 项"),
                         QStringLiteral("其中 99998 个条目文档中没有用到") })
        << true << 20 << 2 << whole << true;

    // 5. A picture whose header claims more pixels than it holds, in a format that decodes
    // only whole: named as damaged; the file keeps it.
    QByteArray claim = largePng(30000).left(1024);
    QTest::newRow("PNG claiming 30000 x 30000")
        << containerOf(fullIndex(), entry(photoPath, claim))
        << QStringList({ QStringLiteral("以下内容缺失或无法读取"), photoPath }) << true << 20 << 2
        << whole << false;

    // A picture too large to decode whole, in a format that decodes only whole: named, not
    // decoded, and kept.
    QTest::newRow("PNG of 16000 x 16000")
        << containerOf(fullIndex(), entry(photoPath, largePng(16000)))
        << QStringList({ QStringLiteral("以下内容缺失或无法读取"), photoPath }) << true << 20 << 2
        << whole << false;

    // 6. A name beyond the limit is refused at reading.
    QJsonObject longName = fullIndex();
    QJsonObject main = longName.value(QStringLiteral("mainStage")).toObject();
    QJsonArray children = main.value(QStringLiteral("children")).toArray();
    QJsonObject named = children.at(0).toObject();
    named.insert(QStringLiteral("name"), QString(64 << 20, QLatin1Char('n')));
    children.replace(0, named);
    main.insert(QStringLiteral("children"), children);
    longName.insert(QStringLiteral("mainStage"), main);
    QTest::newRow("64 MB symbol name")
        << containerOf(longName, photoEntry)
        << QStringList({ QStringLiteral("名称的长度为 67108864，超过了上限 65536") }) << false << 0
        << 0 << QStringList() << false;

    // 7. References outside the document are dropped, nothing outside is read, and each is
    // named.
    const QStringList outside { QStringLiteral("url(/etc/passwd)"),
                                QStringLiteral("url(../../../../etc/hostname)"),
                                QStringLiteral("file:///etc/passwd"),
                                QStringLiteral("url(/dev/zero)"),
                                QStringLiteral("url(http://example.com/a.png)") };
    for (const QString &reference : outside) {
        QTest::newRow(qPrintable(QStringLiteral("outside reference ") + reference))
            << containerOf(fullIndex(reference), photoEntry)
            << QStringList({ QStringLiteral("以下文件引用指向文档之外"),
                             reference.left(qMin(reference.size(), 30)) })
            << true << 20 << 2 << QStringList({ QStringLiteral("index.zis") }) << true;
    }
}

void TestZDocumentLoad::hostileFilesOpenAndSave()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, told);
    QFETCH(bool, opens);
    QFETCH(int, mainSymbols);
    QFETCH(int, stages);
    QFETCH(QStringList, unpacked);
    QFETCH(bool, savedClean);
    static int files = 0;
    const QString file = path(QStringLiteral("hostile%1.zis").arg(++files));
    QVERIFY(writeBytes(file, bytes));
    bytes = QByteArray();
    ZDocument &doc = document();
    ZStage *before = doc.mainStage();
    const QStringList folders = temporaryFolders();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    const QUrl url = QUrl::fromLocalFile(file);

    const bool opened = doc.prepareOpen(url) && doc.open(url);
    QCOMPARE(opened, opens);
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().first().toString();
    for (const QString &part : qAsConst(told))
        QVERIFY2(text.contains(part), qPrintable(text.left(2000)));
    if (!opens) {
        QCOMPARE(doc.mainStage(), before);
        QCOMPARE(temporaryFolders(), folders);
        return;
    }
    QCOMPARE(doc.mainStage()->symbolChildren().size(), mainSymbols);
    QCOMPARE(doc.stageCount(), stages);
    // Only what the document uses was expanded.
    QStringList added = temporaryFolders();
    for (const QString &folder : folders)
        added.removeOne(folder);
    QCOMPARE(added.size(), 1);
    const QDir folder(QDir(zekra().tempPath()).filePath(added.first()));
    QStringList present;
    QDirIterator it(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        present.append(folder.relativeFilePath(it.next()));
    present.sort();
    QCOMPARE(present, unpacked);
    // A picture that cannot be decoded within the bound is not given to the image decoder.
    QQuickItem *image = nullptr;
    const QList<ZSymbol *> shown = doc.getStageAt(0)->symbolChildren();
    QVERIFY(!shown.isEmpty());
    for (QQuickItem *item : shown.first()->visual()->findChildren<QQuickItem *>()) {
        if (item->inherits("QQuickImage"))
            image = item;
    }
    QVERIFY(image);
    const QUrl source = image->property("source").toUrl();
    QCOMPARE(!source.isEmpty(),
             present.contains(QStringLiteral("image/photo.png")) &&
                 !told.contains(QStringLiteral("以下内容缺失或无法读取")));

    // What opened saves, and the saved copy opens whole, without a message, to the same
    // document.
    const QString copy = path(QStringLiteral("hostile%1 saved.zis").arg(files));
    QVERIFY(doc.save(QUrl::fromLocalFile(copy), true));
    const QJsonObject first = indexOf(copy);
    warnings.clear();
    QVERIFY(doc.prepareOpen(QUrl::fromLocalFile(copy)));
    QVERIFY(doc.open(QUrl::fromLocalFile(copy)));
    if (savedClean)
        QCOMPARE(warnings.count(), 0);
    QCOMPARE(doc.mainStage()->symbolChildren().size(), mainSymbols);
    QCOMPARE(doc.stageCount(), stages);
    const QString again = path(QStringLiteral("hostile%1 saved again.zis").arg(files));
    QVERIFY(doc.save(QUrl::fromLocalFile(again), true));
    // An empty picture value is written as "" and read back as empty text, which is written as
    // "string()": the same empty value.
    const auto normalised = [](const QJsonObject &index) {
        return compact(index).replace("\"value\":\"string()\"", "\"value\":\"\"");
    };
    QCOMPARE(normalised(indexOf(again)), normalised(first));
}

// Each case opens with what it holds and a message naming what was left out, or is refused
// with a message naming the limit and leaves the open document as it was. What opened saves,
// with a main stage.
void TestZDocumentLoad::lossAndBounds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, opens);
    QFETCH(QStringList, told);
    QFETCH(int, symbols);
    ZDocument &doc = document();
    ZStage *before = doc.mainStage();

    QString warning;
    QJsonObject saved;
    QCOMPARE(openAndSave(bytes, &warning, &saved), opens);
    for (const QString &text : qAsConst(told))
        QVERIFY2(warning.contains(text), qPrintable(warning));
    if (told.isEmpty())
        QVERIFY2(warning.isEmpty(), qPrintable(warning));
    if (!opens) {
        QCOMPARE(doc.mainStage(), before);
        return;
    }
    QVERIFY(doc.mainStage());
    QVERIFY2(!warning.contains(QStringLiteral("save failed")), qPrintable(warning));
    const QJsonObject main = saved.value(QStringLiteral("mainStage")).toObject();
    QCOMPARE(main.value(QStringLiteral("type_info")).toString(), QStringLiteral("STAGE"));
    QCOMPARE(main.value(QStringLiteral("children")).toArray().size(), symbols);
}

// A picture larger than the largest side a picture is decoded at is named at open and decoded
// no larger than it is shown (the test keeps to 6000 x 6000 pixels: a PNG is read whole before
// it is scaled).
void TestZDocumentLoad::largePictureIsDecodedSmall()
{
    const QString picture = path(QStringLiteral("large.png"));
    {
        QImage large(6000, 6000, QImage::Format_Mono);
        large.fill(0);
        QVERIFY(large.save(picture));
    }
    ZDocument &doc = document();
    QVariantMap args;
    args.insert(QStringLiteral("url"), QUrl::fromLocalFile(picture));
    args.insert(QStringLiteral("size"), QSizeF(400, 400));
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kImage, args));
    QVERIFY(visual);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    doc.mainStage()->appendSymbol(symbol);
    const QString file = path(QStringLiteral("with large picture.zis"));
    QVERIFY(doc.save(QUrl::fromLocalFile(file), true));
    doc.close();

    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.prepareOpen(url));
    QVERIFY(doc.open(url));
    QCOMPARE(warnings.count(), 1);
    const QString text = warnings.first().first().toString();
    QVERIFY2(text.contains(QStringLiteral("large.png（6000×6000）")), qPrintable(text));
    const QList<ZSymbol *> loaded = doc.mainStage()->symbolChildren();
    QCOMPARE(loaded.size(), 1);
    QQuickItem *image = nullptr;
    for (QQuickItem *item : loaded.first()->visual()->findChildren<QQuickItem *>()) {
        if (item->inherits("QQuickImage"))
            image = item;
    }
    QVERIFY(image);
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    QVERIFY(image->implicitWidth() > 0);
    QVERIFY(image->implicitWidth() <= 1024);
    QVERIFY(image->implicitHeight() <= 1024);
}

QJsonObject TestZDocumentLoad::imageSymbol(const QString &reference, double side) const
{
    QJsonObject symbol = m_symbol;
    symbol.insert(QStringLiteral("visual"),
                  QJsonObject { { "type_info", QStringLiteral("VISUAL:") + kImage },
                                { "attributes", QJsonObject { { "file", reference } } },
                                { "item_attributes",
                                  QJsonObject { { "width", side }, { "height", side } } } });
    return symbol;
}

void TestZDocumentLoad::picturesCountAsDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray picture = largePng(8192);

    // An image visual decodes its picture within twice its shown side: 17 such pictures
    // shown at 100 pixels take 17 times 256 by 256 pixels.
    QJsonArray small;
    for (int i = 0; i < 17; ++i)
        small.append(imageSymbol(QStringLiteral("url(image/p%1.png)").arg(i), 100));
    QTest::newRow("image visuals shown small") << containerOf(
        { { "mainStage", QJsonObject { { "type_info", "STAGE" }, { "children", small } } } },
        pictureEntries(picture, 17));

    // One picture decoded at one size is decoded once, however often it is shown.
    QJsonArray same;
    for (int i = 0; i < 40; ++i)
        same.append(pictureArgument(QStringLiteral("url(image/p0.png)")));
    QJsonArray shown;
    for (int i = 0; i < 40; ++i)
        shown.append(imageSymbol(QStringLiteral("url(image/p0.png)"), 3000));
    QTest::newRow("one picture shown many times") << containerOf(
        { { "mainStage",
            QJsonObject { { "type_info", "STAGE" }, { "children", shown }, { "args", same } } } },
        pictureEntries(picture, 1));
}

// The decoded pixels count pictures at the size they are decoded at, each size of a picture
// once: such documents keep within the limit (only prepared: opening would decode them).
void TestZDocumentLoad::picturesCountAsDecoded()
{
    QFETCH(QByteArray, bytes);
    static int files = 0;
    const QString file = path(QStringLiteral("decoded%1.zis").arg(++files));
    QVERIFY(writeBytes(file, bytes));
    ZDocument &doc = document();
    QSignalSpy warnings(&doc, &ZDocument::warningMessage);
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.prepareOpen(url));
    QCOMPARE(warnings.count(), 0);
    doc.discardPreparedOpen();
}

// The page view zooms and moves the page it shows through the page's own scale and place:
// neither is saved as the page's, and files that hold them open unscaled at the origin, their
// symbols where they were.
void TestZDocumentLoad::viewZoomIsNoPartOfThePage()
{
    QJsonObject symbol = m_symbol;
    QJsonObject symbolItem = symbol.value(QStringLiteral("item_attributes")).toObject();
    symbolItem.insert(QStringLiteral("x"), 70);
    symbolItem.insert(QStringLiteral("scale"), 2);
    symbol.insert(QStringLiteral("item_attributes"), symbolItem);
    const QJsonObject zoomed { { "x", -300 }, { "y", 40 }, { "scale", 0.01 } };
    const QJsonObject stage { { "type_info", "STAGE" },
                              { "item_attributes", zoomed },
                              { "children", QJsonArray { symbol } } };
    QString warning;
    QJsonObject saved;
    QVERIFY(openAndSave(containerOf({ { "mainStage", stage }, { "stages", QJsonArray { stage } } }),
                        &warning, &saved));
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
    ZDocument &doc = document();
    // The main stage is the designer's page, which the page view zooms; the other is not shown.
    QCOMPARE(doc.stageCount(), 1);
    QCOMPARE(doc.getStageAt(0)->scale(), 1.0);
    QCOMPARE(doc.getStageAt(0)->position(), QPointF(0, 0));

    // Zoomed and moved as a page view does.
    doc.mainStage()->setScale(3.5);
    doc.mainStage()->setPosition(QPointF(-120, 64));
    const QString copy = path(QStringLiteral("zoomed.zis"));
    QVERIFY(doc.save(QUrl::fromLocalFile(copy), true));
    const QJsonObject index = indexOf(copy);
    const QJsonObject pages[] = {
        index.value(QStringLiteral("mainStage")).toObject(),
        index.value(QStringLiteral("stages")).toArray().at(0).toObject()
    };
    for (const QJsonObject &page : pages) {
        const QJsonObject item = page.value(QStringLiteral("item_attributes")).toObject();
        QCOMPARE(item.value(QStringLiteral("scale")).toDouble(), 1.0);
        QCOMPARE(item.value(QStringLiteral("x")).toDouble(), 0.0);
        QCOMPARE(item.value(QStringLiteral("y")).toDouble(), 0.0);
        const QJsonObject kept = page.value(QStringLiteral("children"))
                                     .toArray()
                                     .at(0)
                                     .toObject()
                                     .value(QStringLiteral("item_attributes"))
                                     .toObject();
        QCOMPARE(kept.value(QStringLiteral("x")).toDouble(), 70.0);
        QCOMPARE(kept.value(QStringLiteral("scale")).toDouble(), 2.0);
    }
    // The zoom stays the view's.
    QCOMPARE(doc.mainStage()->scale(), 3.5);
}

// The folder an opened container was unpacked into goes when the document closes.
void TestZDocumentLoad::unpackedCopyGoesAtClose()
{
    ZDocument &doc = document();
    QGuiApplication::clipboard()->clear();
    const QStringList before = temporaryFolders();
    const QString file = path(QStringLiteral("unpacked.zis"));
    QVERIFY(writeBytes(file,
                       containerOf({ { "mainStage", QJsonObject { { "type_info", "STAGE" } } } })));
    const QUrl url = QUrl::fromLocalFile(file);
    QVERIFY(doc.prepareOpen(url));
    QVERIFY(doc.open(url));
    QCOMPARE(temporaryFolders().size(), before.size() + 1);
    doc.close();
    QCOMPARE(temporaryFolders(), before);
}

// Stages keep their names, made unique once against those loaded before them.
void TestZDocumentLoad::stagesLoadWithUniqueNames()
{
    QJsonArray stages;
    for (int i = 0; i < ZDocument::kMaxStages - 1; ++i)
        stages.append(QJsonObject {
            { "type_info", "STAGE" },
            { "name",
              i % 2 == 0 ? QStringLiteral("页面%1").arg(i / 2) : QStringLiteral("页面") } });
    QString warning;
    QJsonObject saved;
    QVERIFY(openAndSave(containerOf({ { "mainStage", QJsonObject { { "type_info", "STAGE" } } },
                                      { "stages", stages } }),
                        &warning, &saved));
    QVERIFY2(warning.isEmpty(), qPrintable(warning));
    ZDocument &doc = document();
    QCOMPARE(doc.stageCount(), ZDocument::kMaxStages - 1);
    QSet<QString> names;
    for (int i = -1; i < doc.stageCount(); ++i)
        names.insert(doc.getStageAt(i)->name());
    QCOMPARE(names.size(), ZDocument::kMaxStages);
    QCOMPARE(doc.getStageAt(0)->name(), QStringLiteral("页面0"));
    for (int i = 0; i < doc.stageCount(); ++i)
        QCOMPARE(doc.getStageAt(i)->stageIndex(), i);
}

ZEKRA_TEST_MAIN(TestZDocumentLoad)
#include "tst_zdocumentload.moc"
