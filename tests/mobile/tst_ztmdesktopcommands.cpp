// The desktop terminal's commands with a real mobile terminal paired over loopback to the
// started core: pictures for the page (symbols, replaced pictures, textures, backgrounds,
// canvases, pen shapes), shapes, colours, documents and the page picture from the mobile, the
// document's name and favourites back to it, the size limits of both directions, and the
// payload codec both terminals share.
#include "ZCanvasPageFixture.h"
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "document/ZBackground.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZClipboard.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmConnector.h"
#include "mobile/ZTmPayload.h"
#include "mobile/ZTmServer.h"
#include "runtime/Globals.h"
#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZStyleShape.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

namespace {

// Commands the tests send are plain C strings, the form send() takes. The four names below that
// are looked up among recorded messages are QByteArrays, the form received() compares with.
const char kAddImage[] = "ZEKRA_TM_AddImage";
const char kCreateDocument[] = "ZEKRA_TM_CreateDocument";
const char kSetPenShape[] = "ZEKRA_TM_SetPenShape";
const char kAddCanvas[] = "ZEKRA_TM_AddCanvas";
const char kAddTexture[] = "ZEKRA_TM_AddTexture";
const char kSetBackground[] = "ZEKRA_TM_SetBackground";
const char kCreateShape[] = "ZEKRA_TM_CreateShape";
const char kPickColors[] = "ZEKRA_TM_PickColors";
const char kRequestShareImage[] = "ZEKRA_TM_RequestShareImage";
const char kClientDocument[] = "ZEKRA_TM_ClientDocument";
const QByteArray kDocumentName = QByteArrayLiteral("DocumentNameChanged");
const QByteArray kShareImage = QByteArrayLiteral("ZEKRA_TM_SendShareImage");
const QByteArray kFavoriteSymbol = QByteArrayLiteral("ZEKRA_TM_ServerFavoriteSymbol");
const QByteArray kFavoriteDocument = QByteArrayLiteral("ZEKRA_TM_ServerFavoriteDocument");

const QString kTextureEffect = QStringLiteral("EC091909-A114-4120-B6EF-60E653FB4C4F");
const QString kPictureBackground = QStringLiteral("F1810F8C-D078-4767-89D1-3B172A25AD04");
// The middle of the 800 x 600 page, (400, 300). Whatever the mobile places while the whole page is
// in view has to be centred here.
const QPointF kStageCentre(ZPageViewFixture::kStageWidth / 2.0,
                           ZPageViewFixture::kStageHeight / 2.0);

// The mobile terminal with what the desktop sends it recorded instead of carried out.
class RecordingClient : public ZTmClient
{
public:
    struct Message
    {
        QByteArray command;
        QByteArray data;
    };
    // Messages stay in the order they arrived. init() empties the list before each test row, so
    // counts taken from it normally start at zero, although a message sent by the desktop during
    // an earlier test can still come in afterwards.
    QList<Message> messages;

    // Returns the payloads of one command in arrival order, keeping duplicates and empty payloads,
    // so the size of the list is the number of times the desktop sent it. The command has to match
    // exactly, including case.
    QList<QByteArray> received(const QByteArray &command) const
    {
        QList<QByteArray> found;
        for (const Message &m : messages) {
            if (m.command == command)
                found.append(m.data);
        }
        return found;
    }

protected:
    // The base class is deliberately not called: the client keeps the message and acts on nothing.
    // The method name has to stay spelled as in the base class, or the override no longer
    // compiles.
    void onRecieve(const char *command, const QByteArray &data) override
    {
        messages.append({ QByteArray(command), data });
    }
};

// A 40 x 30 picture of one colour in the format, padded with random bytes (which picture
// readers skip) to at least padTo bytes.
QByteArray pictureBytes(const char *format, const QColor &color = Qt::red, qint64 padTo = 0)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // With padTo at 0 the loop does nothing; otherwise it stops at exactly padTo bytes, as the
    // encoded 40 x 30 picture is far smaller. Random bytes do not compress, so a package holding
    // the picture stays as large as the size tests need. They also make two padded pictures differ
    // in content.
    while (bytes.size() < padTo)
        bytes.append(char(QRandomGenerator::global()->bounded(256)));
    return bytes;
}

// True only when the file opened and each byte was taken; a short write counts as failure. An
// existing file is overwritten, and the QFile destructor closes the file before the caller reads
// it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened gives an empty array, so a comparison with the expected bytes fails
// at the caller without a separate check.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The picture file of an image symbol, read by property name from its visual's attribute. The
// symbol must have a visual. Tests compare this URL before and after a command to see whether the
// picture was replaced.
QUrl visualFile(ZSymbol *symbol)
{
    return symbol->visual()->attribute()->property("file").toUrl();
}

// The folder received files go to.
QString receivedFolder()
{
    // The canonical path resolves symbolic links, which a system's temporary folder often
    // contains. Without it the comparison in isReceivedFile() could fail for a file that is in the
    // right place.
    return QFileInfo(QDir(zekra().tempPath()).filePath(QStringLiteral("tm"))).canonicalFilePath();
}

// The file must lie directly in the folder: its parent is compared with links and ".." resolved,
// so a name that climbed out of the folder or went into a subfolder is not accepted.
bool isReceivedFile(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).canonicalPath() == receivedFolder();
}

// Eight is the number of colours a colour payload must hold; hostilePayloads() expects seven and
// nine to be refused.
QList<QColor> sameColors(const QColor &color)
{
    QList<QColor> colors;
    for (int i = 0; i < 8; ++i)
        colors.append(color);
    return colors;
}

// Tests count the entries here to show that one command from the mobile makes one undoable step,
// or none when it is refused. init() clears the stack, so the counts leave out the steps of
// building the page.
QUndoStack *steps()
{
    return history().undoStack();
}

} // namespace

// One started core and one paired link serve all the tests, while init() and cleanup() give each
// data row its own page. Qt Test runs the slots in the order they are declared, so a broken link
// or an editor left behind by one test shows up in a later one.
class TestZTmDesktopCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void payloadRoundTrip();
    void hostilePayloads_data();
    void hostilePayloads();
    void linkLimit_data();
    void linkLimit();

    void pictureExtension_data();
    void pictureExtension();
    void addImageReplacesOrAdds_data();
    void addImageReplacesOrAdds();
    void badCommandsChangeNothing_data();
    void badCommandsChangeNothing();
    void pictureSizeLimit_data();
    void pictureSizeLimit();
    void addTextureTwiceKeepsOneEffect();
    void setBackgroundIsOneStep();
    void createShapeBlueAndCentred();
    void placedWhereTheUserLooks_data();
    void placedWhereTheUserLooks();
    void pickColors_data();
    void pickColors();
    void setPenShapeReachesTheBrush();
    void setPenShapeWithoutCanvasIsRefused();
    void addCanvasRasterizes();
    void shareImage();
    void documentName();
    void favoriteSymbols();
    void favoriteDocument();
    void favoriteListTooLarge();
    void clientDocumentOpens();

private:
    // Sends a picture-file payload from the mobile.
    void sendPicture(const char *command, const QString &extension, const QByteArray &bytes)
    {
        // Goes past the client's own file command, so a test can send an extension or bytes that
        // the mobile's sender would not produce.
        m_client->send(command, ZTmPayload::encodePicture(extension, bytes));
    }
    // Everything sent before has been carried out once this returns true: the desktop
    // answers a page-picture request after the commands that came before it.
    bool barrier()
    {
        // The count is taken before sending, so the function can be used several times in one
        // test: with one answer recorded it waits for the second. Tests that expect nothing to
        // happen need this, because an absent effect cannot be waited for. It returns false after
        // ten seconds.
        const int before = m_client->received(kShareImage).size();
        m_client->send(kRequestShareImage, QByteArray());
        return QTest::qWaitFor([&] { return m_client->received(kShareImage).size() == before + 1; },
                               10000);
    }
    // An image symbol at the page centre from a picture the mobile sent, with nothing
    // selected before.
    ZSymbol *addImageFromMobile(const QByteArray &bytes)
    {
        // A picture sent while a single image is selected replaces that image instead of adding
        // one. Clearing the selection first makes two calls in a row give two symbols.
        designer().unselectAll();
        const int count = m_fixture.symbols().size();
        sendPicture(kAddImage, QStringLiteral(".png"), bytes);
        // The wait runs the event loop, which both ends of the link need since they live in this
        // process. On timeout the caller gets null and has to check it before use.
        if (!QTest::qWaitFor([&] { return m_fixture.symbols().size() == count + 1; }, 10000))
            return nullptr;
        // A new symbol goes to the end of the page's list, so the last entry is the one just
        // added.
        return m_fixture.symbols().constLast();
    }

    ZPageViewFixture m_fixture;
    // Keeps using m_fixture, so it is declared after it: members are constructed in this order and
    // destroyed in the reverse one.
    ZCanvasPageFixture m_canvasPage { m_fixture };
    // Points to the core's own server and is not owned here. It stays null until initTestCase()
    // has started the core.
    ZTmServer *m_server = nullptr;
    std::unique_ptr<RecordingClient> m_client;
    QTemporaryDir m_files;
};

void TestZTmDesktopCommands::initTestCase()
{
    QVERIFY(m_files.isValid());
    // Port 0 lets the system choose a free port, so test runs side by side do not collide. This
    // setting and the address below have to be in place before the server starts.
    QSettings(QStringLiteral("Zekra"), QStringLiteral("Kestrow"))
        .setValue(QStringLiteral("link/port"), 0);
    qputenv("ZEKRA_LINK_ADDRESS", "127.0.0.1");
    // The library with the texture effect, the picture background and the image visual.
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    m_server = &mobileServer();
    // Starting brings the server to Waiting, and only then is its pairing text taken. The text
    // carries what the client needs to find and join this server.
    m_server->start();
    QCOMPARE(m_server->state(), int(ZTmTerminal::Waiting));
    m_client = std::make_unique<RecordingClient>();
    // Set before linking so that a slow machine gets ten seconds to complete the pairing.
    m_client->setLinkTimeout(10000);
    QVERIFY(m_client->linkText(m_server->pairingText()));
    // Linking goes on in the event loop, so the client's state is polled. Once the client is
    // linked the server must be as well, which is why its state is compared without waiting.
    QTRY_COMPARE(m_client->state(), int(ZTmTerminal::Linked));
    QCOMPARE(m_server->state(), int(ZTmTerminal::Linked));
    // Linking tells the document's name: there is no document yet.
    QTRY_COMPARE(m_client->received(kDocumentName), QList<QByteArray>({ QByteArray() }));
}

// This also runs when initTestCase() stopped early, so both pointers are tested before use. A page
// is set up because cleanup() has taken the last one down and the desktop needs something to draw.
void TestZTmDesktopCommands::cleanupTestCase()
{
    // Quitting with a page picture still being made: the request carries bytes the desktop
    // does not read, enough for several frames, so that its progress tells when it was taken.
    if (m_server && m_client && m_fixture.setUpPage()) {
        // The spy is created before the request goes out so that it misses no change. At least two
        // changes with the progress back at 0 mean that the whole request has arrived, and stop()
        // then follows at once.
        QSignalSpy progress(m_server, &ZTmTerminal::progressChanged);
        m_client->send(kRequestShareImage, QByteArray(3 * ZTmConnector::kFramePayload, 'x'));
        QTRY_VERIFY(progress.count() >= 2 && m_server->progress() == 0);
    }
    // The desktop is stopped while the client is still linked, so quitting has to cope with a live
    // connection. Only afterwards is the client destroyed.
    m_fixture.stop();
    m_client.reset();
}

// The order matters: setting up the page can leave undo steps and send messages, so the stack and
// the recorded messages are cleared after it. The state check catches a link that the test before
// has dropped.
void TestZTmDesktopCommands::init()
{
    QVERIFY(m_fixture.setUpPage());
    steps()->clear();
    m_client->messages.clear();
    QCOMPARE(m_server->state(), int(ZTmTerminal::Linked));
}

void TestZTmDesktopCommands::cleanup()
{
    m_fixture.tearDownPage();
}

// --- The payload codec ---

void TestZTmDesktopCommands::payloadRoundTrip()
{
    QString extension;
    QByteArray bytes;
    QVERIFY(ZTmPayload::decodePicture(
        ZTmPayload::encodePicture(QStringLiteral(".PNG"), QByteArray("abc")), &extension, &bytes));
    // An extension sent in upper case comes back in lower case, so later comparisons with known
    // extensions need only one spelling.
    QCOMPARE(extension, QStringLiteral(".png"));
    QCOMPARE(bytes, QByteArray("abc"));

    // Two of the colours are not opaque, with alpha 4 and alpha 0, so a codec that dropped the
    // alpha channel would fail here.
    const QList<QColor> colors { Qt::red,   QColor(1, 2, 3, 4), Qt::transparent, Qt::blue,
                                 Qt::green, Qt::white,          Qt::black,       Qt::gray };
    QList<QColor> readColors;
    QVERIFY(ZTmPayload::decodeColors(ZTmPayload::encodeColors(colors), &readColors));
    QCOMPARE(readColors, colors);

    // The path has each kind of element: a move, a curve with its two further points, and the line
    // that closeSubpath() adds from (5, 40) back to (1, 2). A codec that mixed up curve points and
    // line ends would not give an equal path.
    QPainterPath path;
    path.moveTo(1, 2);
    path.cubicTo(10, 0, 20, 30, 5, 40);
    path.closeSubpath();
    QPainterPath readPath;
    QVERIFY(ZTmPayload::decodePath(ZTmPayload::encodePath(path), &readPath));
    QCOMPARE(readPath, path);

    // The empty package in the middle has to survive as an entry of its own; leaving it out would
    // shift the ones after it.
    const QList<QByteArray> packages { QByteArray("one"), QByteArray(), QByteArray(5000, 'x') };
    QList<QByteArray> readPackages;
    QVERIFY(ZTmPayload::decodePackages(ZTmPayload::encodePackages(packages), &readPackages));
    QCOMPARE(readPackages, packages);

    // Big-endian Qt 5.5 streams: the count leads in network order.
    QCOMPARE(ZTmPayload::encodePackages({ QByteArray("a") }).left(8),
             QByteArray::fromHex("0000000100000001"));
}

void TestZTmDesktopCommands::hostilePayloads_data()
{
    // The kind chooses the decoder in hostilePayloads(), and each row is a payload that decoder
    // has to refuse. Several are valid payloads changed by a few bytes, so that a single broken
    // rule is the cause.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("data");

    const QByteArray picture = ZTmPayload::encodePicture(QStringLiteral(".png"), "abcd");
    QTest::newRow("picture cut short") << "picture" << picture.left(picture.size() - 1);
    // A decoder must use up the whole payload: a complete picture followed by one more byte is
    // refused too.
    QTest::newRow("picture with bytes after it") << "picture" << picture + "x";
    // The first part is a complete ".png": a length of 8 bytes, then four UTF-16 characters. The
    // picture length after it claims 2147483647 bytes, and none follow.
    QTest::newRow("picture length beyond the data")
        << "picture"
        << QByteArray::fromHex("00000008002e0070006e0067") + QByteArray::fromHex("7fffffff");
    QTest::newRow("empty picture payload") << "picture" << QByteArray();

    const QByteArray colors = ZTmPayload::encodeColors(sameColors(Qt::red));
    // A QColor takes 11 bytes in a data stream, so eight make 88. This row keeps 77 of them, and
    // the next one adds a ninth colour for 99.
    QTest::newRow("seven colours") << "colors" << colors.left(colors.size() / 8 * 7);
    QTest::newRow("nine colours") << "colors" << colors + colors.left(colors.size() / 8);

    QTest::newRow("path count beyond the data") << "path" << QByteArray::fromHex("7fffffff00");
    // This payload is well formed but refused all the same, since a path without elements would
    // give a shape with nothing to draw.
    QTest::newRow("path of no elements") << "path" << ZTmPayload::encodePath(QPainterPath());
    QTest::newRow("path garbage") << "path" << QByteArray("not a path at all");

    // The one package present, "a" with its length of 1, is complete. The refusal therefore has to
    // come from the count, which promises far more packages than the data can hold.
    QTest::newRow("package count 2^31-1 with few bytes")
        << "packages" << QByteArray::fromHex("7fffffff00000001") + "a";
    // Read as a signed number the count is -1, which a check against an upper limit alone would
    // let through.
    QTest::newRow("negative package count") << "packages" << QByteArray::fromHex("ffffffff");
    // One package is announced with a length of 0x00100000, which is 1048576 bytes, but only three
    // follow.
    QTest::newRow("package longer than the data")
        << "packages" << QByteArray::fromHex("0000000100100000") + "abc";
    // The count says two, and the data ends after the first package of one byte.
    QTest::newRow("package count above the packages")
        << "packages" << QByteArray::fromHex("000000020000000161");
    QTest::newRow("packages with bytes after them")
        << "packages" << ZTmPayload::encodePackages({ "a" }) + "z";
}

void TestZTmDesktopCommands::hostilePayloads()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, data);
    // Starts as true so that the test passes only when a decoder really returned false. A kind
    // other than the three named below goes to the package decoder.
    bool read = true;
    if (kind == QLatin1String("picture")) {
        QString extension;
        QByteArray bytes;
        read = ZTmPayload::decodePicture(data, &extension, &bytes);
    } else if (kind == QLatin1String("colors")) {
        QList<QColor> colors;
        read = ZTmPayload::decodeColors(data, &colors);
    } else if (kind == QLatin1String("path")) {
        QPainterPath path;
        read = ZTmPayload::decodePath(data, &path);
    } else {
        QList<QByteArray> packages;
        read = ZTmPayload::decodePackages(data, &packages);
    }
    QVERIFY(!read);
}

void TestZTmDesktopCommands::linkLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("fits");
    // The payload is encoded with an empty picture to learn how much the extension and the length
    // fields add, and the 16 MiB are then added as a number. No array of that size has to be
    // built.
    QTest::newRow("16 MiB picture file")
        << ZTmPayload::messageSize(
               kAddImage,
               ZTmPayload::encodePicture(QStringLiteral(".jpg"), QByteArray()).size() +
                   ZTmPayload::kMaxPicture)
        << true;
    QTest::newRow("the receiver's cap") << qint64(ZTmConnector::kMaxMessage) << true;
    // Together with the row before it this pins the limit as inclusive: the cap itself fits, one
    // byte more does not.
    QTest::newRow("one byte above the cap") << qint64(ZTmConnector::kMaxMessage) + 1 << false;
    // The payload has a count of 4 bytes and twice a length of 4 bytes with 9437184 bytes of data,
    // 18874380 bytes in all. favoriteListTooLarge() meets the same case with real symbols.
    QTest::newRow("two 9 MiB packages")
        << ZTmPayload::messageSize("ZEKRA_TM_ServerFavoriteSymbol", 4 + 2 * (4 + 9 * 1024 * 1024))
        << false;
}

void TestZTmDesktopCommands::linkLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, fits);
    QCOMPARE(ZTmPayload::fitsLink(size), fits);
}

// --- Pictures from the mobile ---

void TestZTmDesktopCommands::pictureExtension_data()
{
    QTest::addColumn<QString>("sent");
    // When true, the client's own command reads the file and forms the extension; when false, the
    // extension goes out exactly as written in the row.
    QTest::addColumn<bool>("fromFile");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("written");
    // The mobile's own sender, from a file of that name.
    QTest::newRow("photo.jpeg sent as .jpg") << "photo.jpeg" << true << "JPG"
                                             << "jpg";
    QTest::newRow("photo.png") << "photo.png" << true << "PNG"
                               << "png";
    // A peer's extension as it arrives.
    QTest::newRow(".PNG") << ".PNG" << false << "PNG"
                          << "png";
    QTest::newRow(".bmp") << ".bmp" << false << "BMP"
                          << "bmp";
    // An extension that is not accepted falls back to "jpg", even though the bytes are a PNG. Only
    // the name changes: the test expects the content to be written as it came.
    QTest::newRow(".exe") << ".exe" << false << "PNG"
                          << "jpg";
    // An extension with path parts must never become part of the file name, or the file could land
    // outside the receiving folder. It gets the same fallback as an unknown one.
    QTest::newRow("../x") << "../x" << false << "PNG"
                          << "jpg";
    QTest::newRow("/../../evil.png") << "/../../evil.png" << false << "PNG"
                                     << "jpg";
    QTest::newRow("empty") << "" << false << "PNG"
                           << "jpg";
}

// The picture lands in the folder "tm" under a safe extension and becomes a new image symbol
// centred on the page (which the view shows whole).
void TestZTmDesktopCommands::pictureExtension()
{
    QFETCH(QString, sent);
    QFETCH(bool, fromFile);
    QFETCH(QString, format);
    QFETCH(QString, written);
    // The temporary from toLatin1() lives until the end of this full statement, so the pointer
    // stays valid while the picture is being encoded.
    const QByteArray bytes = pictureBytes(format.toLatin1().constData());
    const int count = m_fixture.symbols().size();
    if (fromFile) {
        const QString path = m_files.filePath(sent);
        QVERIFY(writeFile(path, bytes));
        m_client->cmdAddImage(QUrl::fromLocalFile(path));
    } else {
        sendPicture(kAddImage, sent, bytes);
    }
    QTRY_COMPARE(m_fixture.symbols().size(), count + 1);
    ZSymbol *symbol = m_fixture.symbols().constLast();
    QVERIFY(symbol->isImageVisual());
    const QUrl file = visualFile(symbol);
    QVERIFY2(isReceivedFile(file), qPrintable(file.toString()));
    QCOMPARE(QFileInfo(file.toLocalFile()).suffix(), written);
    // The file holds exactly the bytes that were sent: the picture is not decoded and encoded
    // again on the way.
    QCOMPARE(readFile(file.toLocalFile()), bytes);
    // Centred on the 800 x 600 page at its own size: (800 - 40) / 2 = 380 and (600 - 30) / 2 =
    // 285.
    QCOMPARE(symbol->editorRectOnParent(), QRectF(380, 285, 40, 30));
    QCOMPARE(steps()->count(), 1);
}

void TestZTmDesktopCommands::addImageReplacesOrAdds_data()
{
    // Replacing needs exactly one selected symbol and that symbol has to be an image. In the other
    // cases the picture is added and the selected symbols stay as they are.
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("replaces");
    QTest::newRow("one image selected") << "image" << true;
    QTest::newRow("two images selected") << "images" << false;
    QTest::newRow("a rectangle selected") << "rectangle" << false;
    QTest::newRow("nothing selected") << "none" << false;
}

void TestZTmDesktopCommands::addImageReplacesOrAdds()
{
    QFETCH(QString, selection);
    QFETCH(bool, replaces);
    ZSymbol *first = addImageFromMobile(pictureBytes("PNG", Qt::red));
    ZSymbol *second = addImageFromMobile(pictureBytes("PNG", Qt::green));
    QVERIFY(first && second);
    // Remembered before the command because a replacement keeps the same symbol: a changed file
    // URL is the only sign to wait for, and undo has to bring this value back.
    const QUrl firstFile = visualFile(first);
    if (selection == QLatin1String("image"))
        designer().select(first, true);
    else if (selection == QLatin1String("images"))
        designer().select(QList<ZSymbol *> { first, second }, true);
    else if (selection == QLatin1String("rectangle"))
        designer().select(m_fixture.symbol(QStringLiteral("Red")), true);
    else
        designer().unselectAll();
    // Drops the steps made by adding the two images, so the single step counted later belongs to
    // the command under test.
    steps()->clear();
    const int count = m_fixture.symbols().size();

    const QByteArray bytes = pictureBytes("PNG", Qt::blue);
    sendPicture(kAddImage, QStringLiteral(".png"), bytes);
    if (replaces) {
        QTRY_VERIFY(visualFile(first) != firstFile);
        QVERIFY(isReceivedFile(visualFile(first)));
        QCOMPARE(readFile(visualFile(first).toLocalFile()), bytes);
        // The new file URL alone does not show that no symbol was added as well. After the barrier
        // the command is finished and the count is final.
        QVERIFY(barrier());
        QCOMPARE(m_fixture.symbols().size(), count);
        QCOMPARE(steps()->count(), 1);
        // One undo must restore the former picture completely, which shows that the replacement
        // was recorded as a single step.
        steps()->undo();
        QCOMPARE(visualFile(first), firstFile);
    } else {
        QTRY_COMPARE(m_fixture.symbols().size(), count + 1);
        ZSymbol *added = m_fixture.symbols().constLast();
        QCOMPARE(readFile(visualFile(added).toLocalFile()), bytes);
        QCOMPARE(added->editorRectOnParent().center(), kStageCentre);
        QCOMPARE(visualFile(first), firstFile);
        QCOMPARE(steps()->count(), 1);
    }
}

void TestZTmDesktopCommands::badCommandsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("selectRed");
    // The payload itself decodes correctly; it is the content that is no picture. These rows
    // therefore get past the codec and have to be refused when the picture is examined.
    const QByteArray text = ZTmPayload::encodePicture(QStringLiteral(".png"), "plain text");
    const QByteArray picture =
        ZTmPayload::encodePicture(QStringLiteral(".png"), pictureBytes("PNG"));
    QTest::newRow("AddImage of no picture") << QByteArray(kAddImage) << text << false;
    QTest::newRow("AddImage of a cut stream")
        << QByteArray(kAddImage) << picture.left(picture.size() - 3) << false;
    // A symbol is selected here so that the bad picture is the only reason to refuse. The row
    // "AddTexture without selection" is the reverse: a good picture with nothing to put it on.
    QTest::newRow("AddTexture of no picture") << QByteArray(kAddTexture) << text << true;
    QTest::newRow("SetBackground of no picture") << QByteArray(kSetBackground) << text << false;
    QTest::newRow("AddCanvas of no picture") << QByteArray(kAddCanvas) << text << false;
    QTest::newRow("CreateDocument of no picture") << QByteArray(kCreateDocument) << text << false;
    QTest::newRow("CreateShape of no path")
        << QByteArray(kCreateShape) << QByteArray::fromHex("7fffffff") << false;
    // 22 bytes are two colours of 11 bytes each, cut cleanly between colours, so only the number
    // of colours is wrong.
    QTest::newRow("PickColors of two colours")
        << QByteArray(kPickColors) << ZTmPayload::encodeColors(sameColors(Qt::red)).left(22)
        << false;
    QTest::newRow("AddTexture without selection") << QByteArray(kAddTexture) << picture << false;
    // Differs from the real command only in the case of its last word, which shows that command
    // names are matched case-sensitively.
    QTest::newRow("unknown command") << QByteArray("ZEKRA_TM_addimage") << picture << false;
}

void TestZTmDesktopCommands::badCommandsChangeNothing()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, data);
    QFETCH(bool, selectRed);
    if (selectRed)
        designer().select(m_fixture.symbol(QStringLiteral("Red")), true);
    else
        designer().unselectAll();
    auto *colors = qobject_cast<ZColorDialogHelper *>(zekra().colorDialogHelper());
    // Gives the dialog a known colour that none of the rows send. The list of used colours is read
    // after this call, so anything the call itself adds to it is already included.
    colors->setCurrentColor(Qt::yellow);
    const QVariantList used = colors->usedColor();
    const int count = m_fixture.symbols().size();
    const QString background = m_fixture.stage()->background()
        ? m_fixture.stage()->background()->guidTemplate()
        : QString();
    // The comparison is by content, as one side is a QByteArray. An expected message that does not
    // appear fails the test, so this also checks that the user is told why nothing happened.
    if (command == kAddTexture && !selectRed)
        QTest::ignoreMessage(QtWarningMsg, "选择编辑对象才能设置纹理！");
    // With a receiver connected, a document would be announced through this signal, so an accepted
    // command would show up in the spy. clientDocumentOpens() covers what the server does when
    // nothing is connected.
    QSignalSpy opens(m_server, &ZTmServer::openDocumentRequested);
    connect(m_server, &ZTmServer::openDocumentRequested, this, [] {});

    m_client->send(command.constData(), data);
    // Without the barrier the checks below could run before the command was carried out and pass
    // for the wrong reason.
    QVERIFY(barrier());
    QCOMPARE(m_fixture.symbols().size(), count);
    QCOMPARE(steps()->count(), 0);
    QCOMPARE(opens.count(), 0);
    QCOMPARE(colors->currentColor(), QColor(Qt::yellow));
    QCOMPARE(colors->usedColor(), used);
    QCOMPARE(m_fixture.stage()->background() ? m_fixture.stage()->background()->guidTemplate()
                                             : QString(),
             background);
    QCOMPARE(m_server->state(), int(ZTmTerminal::Linked));
    // The receiver is this test object, which outlives the test. Left connected, it would spoil
    // the part of clientDocumentOpens() that needs the signal to have no receiver.
    disconnect(m_server, &ZTmServer::openDocumentRequested, this, nullptr);
}

void TestZTmDesktopCommands::pictureSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sent");
    // The limit is inclusive and applies to the picture file alone, without the extension and
    // length fields that the payload adds.
    QTest::newRow("16 MiB") << ZTmPayload::kMaxPicture << true;
    QTest::newRow("16 MiB and one byte") << ZTmPayload::kMaxPicture + 1 << false;
    QTest::newRow("17 MiB") << qint64(17 * 1024 * 1024) << false;
}

// The mobile sends a picture file of at most 16 MiB; a larger one is refused before anything
// goes out, and the link stays.
void TestZTmDesktopCommands::pictureSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, sent);
    const QByteArray bytes = pictureBytes("PNG", Qt::red, size);
    // Makes sure that the padding ended at the exact size; otherwise the rows right at the limit
    // would test something else.
    QCOMPARE(qint64(bytes.size()), size);
    const QString path = m_files.filePath(QStringLiteral("large.png"));
    QVERIFY(writeFile(path, bytes));
    const int count = m_fixture.symbols().size();
    if (!sent)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Picture too large"));
    m_client->cmdAddImage(QUrl::fromLocalFile(path));
    if (sent) {
        // A message this large takes longer to travel and to be written, hence the longer wait.
        QTRY_COMPARE_WITH_TIMEOUT(m_fixture.symbols().size(), count + 1, 20000);
        QCOMPARE(readFile(visualFile(m_fixture.symbols().constLast()).toLocalFile()).size(),
                 bytes.size());
    } else {
        // The answered request shows two things: no picture is still on its way, and the link
        // carries messages after the refusal.
        QVERIFY(barrier());
        QCOMPARE(m_fixture.symbols().size(), count);
    }
    QCOMPARE(m_server->state(), int(ZTmTerminal::Linked));
}

// Texture: added once to a symbol, its picture replaced the second time; one step each.
void TestZTmDesktopCommands::addTextureTwiceKeepsOneEffect()
{
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    designer().select(red, true);
    sendPicture(kAddTexture, QStringLiteral(".png"), pictureBytes("PNG", Qt::green));
    // effect() can be null on a symbol that has no effects yet, so it is tested on each try before
    // its content is read.
    QTRY_VERIFY(red->effect() && red->effect()->lastUsedEffect());
    // The pointer is kept across the second command. The wait below reads the new picture through
    // it, so replacing the effect object instead of changing its picture would not pass.
    ZSymbolEffect *texture = red->effect()->lastUsedEffect();
    QCOMPARE(texture->guidTemplate(), kTextureEffect);
    const QUrl firstImage = texture->attribute()->property("image").toUrl();
    QVERIFY(isReceivedFile(firstImage));

    const QByteArray second = pictureBytes("PNG", Qt::blue);
    sendPicture(kAddTexture, QStringLiteral(".png"), second);
    QTRY_VERIFY(texture->attribute()->property("image").toUrl() != firstImage);
    QCOMPARE(readFile(texture->attribute()->property("image").toUrl().toLocalFile()), second);
    QCOMPARE(red->effect()->count(), 1);
    QCOMPARE(steps()->count(), 2);
    QCOMPARE(steps()->text(0), QStringLiteral("SetTextureByTm"));
    QCOMPARE(steps()->text(1), QStringLiteral("SetTextureByTm"));
    QCOMPARE(designer().editSymbol(), red);
    // The texture stays the element being edited after both commands. The cast is needed because
    // QCOMPARE wants both sides to have the same type.
    QCOMPARE(designer().editElement(), static_cast<ZEditable *>(texture));
}

void TestZTmDesktopCommands::setBackgroundIsOneStep()
{
    ZStage *stage = m_fixture.stage();
    // The template id stands for the background, and a page without one gives an empty string. The
    // check after undo thus works whether or not the page had a background to begin with.
    const QString before = stage->background() ? stage->background()->guidTemplate() : QString();
    const QByteArray bytes = pictureBytes("JPG");
    sendPicture(kSetBackground, QStringLiteral(".jpg"), bytes);
    QTRY_VERIFY(stage->background() && stage->background()->guidTemplate() == kPictureBackground);
    const QUrl source = stage->background()->attribute()->property("pagePictureSource").toUrl();
    QVERIFY(isReceivedFile(source));
    QCOMPARE(readFile(source.toLocalFile()), bytes);
    QCOMPARE(steps()->count(), 1);
    QCOMPARE(steps()->text(0), QStringLiteral("SetBackgroundByTm"));
    steps()->undo();
    QCOMPARE(stage->background() ? stage->background()->guidTemplate() : QString(), before);
}

void TestZTmDesktopCommands::createShapeBlueAndCentred()
{
    QPainterPath path;
    // A triangle whose box runs from (-50, -20) to (50, 20), 100 wide and 40 high. It lies around
    // the origin, so the test shows that the shape is moved to the page centre and does not stay
    // at its own coordinates.
    path.moveTo(-50, -20);
    path.lineTo(50, -20);
    path.lineTo(0, 20);
    path.closeSubpath();
    const int count = m_fixture.symbols().size();
    m_client->send(kCreateShape, ZTmPayload::encodePath(path));
    QTRY_COMPARE(m_fixture.symbols().size(), count + 1);
    ZSymbol *shape = m_fixture.symbols().constLast();
    QVERIFY(shape->name().startsWith(QStringLiteral("形状")));
    ZStyleShape *style = qobject_cast<ZStyleShape *>(shape->visual());
    QVERIFY(style);
    QCOMPARE(style->brush().style(), Qt::SolidPattern);
    QCOMPARE(style->brush().color(), QColor(0, 0, 255, 255));
    // With no outline the shape's box is exactly the path's box, so the size below can be compared
    // with 100 x 40 directly.
    QCOMPARE(style->lineWidth(), 0.0);
    const QRectF box = shape->editorRectOnParent();
    QCOMPARE(box.size(), QSizeF(100, 40));
    QCOMPARE(box.center(), kStageCentre);
    // The new shape becomes the only selected symbol, so the user can go on editing it at once.
    QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ shape }));
    QCOMPARE(steps()->count(), 1);
}

void TestZTmDesktopCommands::placedWhereTheUserLooks_data()
{
    QTest::addColumn<bool>("shape");
    QTest::addColumn<QSize>("size");
    // The page offset of the view at zoom 1; the view (1000 x 800) shows the page (800 x 600)
    // whole at (100, 100).
    QTest::addColumn<QPointF>("offset");
    // Where the placed symbol must end up, in page coordinates. For the offset (-400, -300) the
    // view shows the page from (400, 300) to (800, 600), with its centre at (600, 450). A 40 x 30
    // box centred there starts at (580, 435).
    QTest::addColumn<QRectF>("box");
    // Pictures and shapes follow the same placement rules. At the offset -790 the visible strip
    // runs from 790 to 800 with its centre at 795; a box 40 wide would span 775 to 815, so it is
    // pushed back to start at 760. The 1600 x 600 case is halved to 800 x 300, which leaves 150
    // above it.
    for (const bool shape : { false, true }) {
        const char *kind = shape ? "shape" : "picture";
        QTest::addRow("%s, page shown whole", kind)
            << shape << QSize(40, 30) << QPointF(100, 100) << QRectF(380, 285, 40, 30);
        // The view shows the page's lower right quarter, from (400, 300).
        QTest::addRow("%s, lower right quarter shown", kind)
            << shape << QSize(40, 30) << QPointF(-400, -300) << QRectF(580, 435, 40, 30);
        // Only a 10 pixels wide strip at the right edge is shown: the box stays inside.
        QTest::addRow("%s, right edge shown", kind)
            << shape << QSize(40, 30) << QPointF(-790, 100) << QRectF(760, 285, 40, 30);
        // Twice the page's width: scaled to the page's width, keeping its proportions.
        QTest::addRow("%s, wider than the page", kind)
            << shape << QSize(1600, 600) << QPointF(100, 100) << QRectF(0, 150, 800, 300);
    }
}

// A picture or shape from the phone lands centred on the part of the page the view shows, at
// its own size unless larger than the page, and never reaching out of the page.
void TestZTmDesktopCommands::placedWhereTheUserLooks()
{
    QFETCH(bool, shape);
    QFETCH(QSize, size);
    QFETCH(QPointF, offset);
    QFETCH(QRectF, box);
    ZExplorer *view = m_fixture.explorer();
    QVERIFY(view);
    const QPointF before = view->pageOffset();
    view->setPageOffset(offset);
    // Confirms that the view took the offset as given; if it had limited it, the expected boxes
    // would not apply.
    QCOMPARE(view->pageOffset(), offset);
    designer().unselectAll();
    const int count = m_fixture.symbols().size();
    if (shape) {
        QPainterPath path;
        // The rectangle starts at (-7, 3) rather than at the origin, so a placement that carried
        // the path's own position along would miss the expected box.
        path.addRect(QRectF(QPointF(-7, 3), QSizeF(size)));
        m_client->send(kCreateShape, ZTmPayload::encodePath(path));
    } else {
        QImage picture(size, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        sendPicture(kAddImage, QStringLiteral(".png"), bytes);
    }
    QTRY_COMPARE(m_fixture.symbols().size(), count + 1);
    const QRectF placed = m_fixture.symbols().constLast()->editorRectOnParent();
    // Restored before the result is checked, because a failing check leaves the function at once
    // and would otherwise leave the view shifted for the tests that follow.
    view->setPageOffset(before);
    // Scaling and centring are done in floating point, so each value may differ by up to a
    // hundredth of a page unit. The message reports where the box really landed.
    QVERIFY2(qAbs(placed.x() - box.x()) < 0.01 && qAbs(placed.y() - box.y()) < 0.01 &&
                 qAbs(placed.width() - box.width()) < 0.01 &&
                 qAbs(placed.height() - box.height()) < 0.01,
             qPrintable(QStringLiteral("placed at %1, %2, %3 x %4")
                            .arg(placed.x())
                            .arg(placed.y())
                            .arg(placed.width())
                            .arg(placed.height())));
}

void TestZTmDesktopCommands::pickColors_data()
{
    QTest::addColumn<QList<QColor>>("colors");
    QTest::addColumn<QColor>("current");
    QTest::addColumn<QList<QColor>>("used");
    const QColor clear(Qt::transparent);
    // Fully transparent entries count as not picked. With nothing picked the current colour stays
    // yellow, and the empty list tells the test to expect unchanged used colours.
    QTest::newRow("all transparent") << sameColors(clear) << QColor(Qt::yellow) << QList<QColor>();
    QTest::newRow("red ... blue: the last one counts")
        << QList<QColor> { Qt::red, clear, clear, clear, clear, clear, clear, Qt::blue }
        << QColor(Qt::blue) << QList<QColor> { Qt::red, Qt::blue };
    // The last colour that is not fully transparent becomes the current one, wherever it stands
    // among the eight. Alpha 128 still counts as a colour and has to be kept.
    QTest::newRow("transparent after the last colour") << QList<QColor> {
        clear, QColor(10, 20, 30), QColor(40, 50, 60, 128), clear, clear, clear, clear, clear
    } << QColor(40, 50, 60, 128) << QList<QColor> { QColor(10, 20, 30), QColor(40, 50, 60, 128) };
}

void TestZTmDesktopCommands::pickColors()
{
    QFETCH(QList<QColor>, colors);
    QFETCH(QColor, current);
    QFETCH(QList<QColor>, used);
    auto *helper = qobject_cast<ZColorDialogHelper *>(zekra().colorDialogHelper());
    QVERIFY(helper);
    helper->setCurrentColor(Qt::yellow);
    const QVariantList usedBefore = helper->usedColor();
    m_client->send(kPickColors, ZTmPayload::encodeColors(colors));
    // A wait for a changed colour would never end in the row where nothing changes, so the barrier
    // serves all rows alike.
    QVERIFY(barrier());
    QCOMPARE(helper->currentColor(), current);
    const QVariantList usedAfter = helper->usedColor();
    if (used.isEmpty())
        QCOMPARE(usedAfter, usedBefore);
    // The list can hold colours from before, so only the presence of the new ones is checked, not
    // their order or the length of the list.
    for (const QColor &color : used)
        QVERIFY2(usedAfter.contains(QVariant(color)), qPrintable(color.name(QColor::HexArgb)));
}

void TestZTmDesktopCommands::setPenShapeReachesTheBrush()
{
    QImage white(100, 80, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    ZCanvas *canvas = m_canvasPage.addCanvas(QPointF(50, 50), white, 10);
    QVERIFY(canvas);
    // Held by a unique_ptr because removeEditor() at the end takes the pointer itself to take the
    // editor off the page.
    auto editor = std::make_unique<ZCanvasEditor>();
    m_canvasPage.install(*editor, canvas);
    QVERIFY(editor->brush());
    // A black disc 24 wide in a transparent 32 x 32 picture. Drawing inside a lambda ends the
    // painter's life before the picture is saved, so the drawing is complete by then.
    const QImage shape = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(Qt::black);
        painter.drawEllipse(4, 4, 24, 24);
        return image;
    }();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    shape.save(&buffer, "PNG");
    sendPicture(kSetPenShape, QStringLiteral(".png"), bytes);
    // The brush's source moving to a file in the receiving folder is the sign that the command
    // reached the canvas being edited.
    QTRY_VERIFY(isReceivedFile(editor->brush()->source()));
    QCOMPARE(readFile(editor->brush()->source().toLocalFile()), bytes);
    // The editor must be gone when the test ends: the next one requires that no editor instance
    // exists.
    m_canvasPage.removeEditor(editor);
}

// With no canvas being edited the pen shape is refused: the status bar and the mobile say
// why, and nothing is written.
void TestZTmDesktopCommands::setPenShapeWithoutCanvasIsRefused()
{
    QVERIFY(!ZCanvasEditor::instance());
    const QString refusal = QStringLiteral("请先在电脑上打开画布编辑");
    QSignalSpy status(g_logger, &ZLogger::infoChanged);
    // The names are listed before and after the command, since files from earlier tests may still
    // lie in the folder and it cannot be expected to be empty.
    const QStringList filesBefore = QDir(receivedFolder()).entryList(QDir::Files);
    sendPicture(kSetPenShape, QStringLiteral(".png"), pictureBytes("PNG", Qt::black));
    // The wait for the refusal also marks the end of the command, so the status bar and the folder
    // can be checked right after it.
    QTRY_COMPARE(m_client->received("ZEKRA_TM_Refused"), QList<QByteArray> { refusal.toUtf8() });
    QVERIFY(status.contains(QVariantList { refusal }));
    QCOMPARE(QDir(receivedFolder()).entryList(QDir::Files), filesBefore);
}

// The picture is added and then replaced by a rendered picture of it.
void TestZTmDesktopCommands::addCanvasRasterizes()
{
    const int count = m_fixture.symbols().size();
    sendPicture(kAddCanvas, QStringLiteral(".png"), pictureBytes("PNG", Qt::green));
    // The symbol count already rises with the first step, when the picture is added. Waiting for
    // the second step by its text makes sure that the rendered picture is in place.
    QTRY_VERIFY(steps()->count() == 2 && steps()->text(1) == QStringLiteral("Rasterize symbol"));
    QCOMPARE(m_fixture.symbols().size(), count + 1);
    ZSymbol *top = m_fixture.symbols().constLast();
    QVERIFY(top->isImageVisual());
    QCOMPARE(top->editorRectOnParent().center(), kStageCentre);
}

void TestZTmDesktopCommands::shareImage()
{
    m_client->send(kRequestShareImage, QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(m_client->received(kShareImage).size(), 1, 10000);
    QImage picture;
    // The format is named, so an answer in another picture format fails here instead of being
    // recognised from its content.
    QVERIFY(picture.loadFromData(m_client->received(kShareImage).first(), "PNG"));
    // The picture has the page's own size, 800 x 600, whatever part of the page the view shows.
    QCOMPARE(picture.size(), QSize(ZPageViewFixture::kStageWidth, ZPageViewFixture::kStageHeight));
    // The red rectangle at (100, 100).
    QCOMPARE(picture.pixelColor(150, 130), QColor(255, 0, 0));

    // Without a document the answer carries no picture.
    document().close();
    m_client->send(kRequestShareImage, QByteArray());
    // A request without a document still gets its answer, only an empty one. This is also why
    // barrier() does not depend on an open document.
    QTRY_COMPARE(m_client->received(kShareImage).size(), 2);
    QVERIFY(m_client->received(kShareImage).at(1).isEmpty());
}

void TestZTmDesktopCommands::documentName()
{
    // The name has Chinese characters and a space, so it shows that the mobile gets the file name
    // as UTF-8 with its extension and without the folder.
    const QString path = m_files.filePath(QStringLiteral("名字 one.zis"));
    history().save(QUrl::fromLocalFile(path));
    QCOMPARE(document().url(), QUrl::fromLocalFile(path));
    // The empty name sent when the earlier test closed its document can still arrive first.
    QTRY_COMPARE(
        m_client->received(kDocumentName).value(m_client->received(kDocumentName).size() - 1),
        QStringLiteral("名字 one.zis").toUtf8());
    // Forgets the names received so far, so that the empty name checked next can only come from
    // closing the document.
    m_client->messages.clear();
    document().close();
    QTRY_VERIFY(!m_client->received(kDocumentName).isEmpty());
    QCOMPARE(m_client->received(kDocumentName).constLast(), QByteArray());
}

void TestZTmDesktopCommands::favoriteSymbols()
{
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    designer().select(QList<ZSymbol *> { blue, red }, true);
    // With symbols selected, only they are sent, each as a package of its own. The last check of
    // the test makes sure that the whole document does not go out as well.
    m_server->favorite();
    QTRY_COMPARE(m_client->received(kFavoriteSymbol).size(), 1);
    QList<QByteArray> packages;
    QVERIFY(ZTmPayload::decodePackages(m_client->received(kFavoriteSymbol).first(), &packages));
    QCOMPARE(packages.size(), 2);
    const QStringList names { QStringLiteral("Blue"), QStringLiteral("Red") };
    for (int i = 0; i < packages.size(); ++i) {
        const QString file = m_files.filePath(QStringLiteral("favourite%1.zpk").arg(i));
        // loadFromUrl() reads from a file, so each package is written out first. Loading it back
        // shows that it is a complete symbol and not just bytes of plausible size.
        QVERIFY(writeFile(file, packages.at(i)));
        ZSymbol loaded;
        QVERIFY(loaded.loadFromUrl(QUrl::fromLocalFile(file), true));
        QCOMPARE(loaded.name(), names.at(i));
    }
    QVERIFY(m_client->received(kFavoriteDocument).isEmpty());
}

void TestZTmDesktopCommands::favoriteDocument()
{
    // An empty selection makes the same call send the whole document instead of symbols.
    designer().unselectAll();
    m_server->favorite();
    QTRY_COMPARE(m_client->received(kFavoriteDocument).size(), 1);
    const QString file = m_files.filePath(QStringLiteral("favourite.zis"));
    QVERIFY(writeFile(file, m_client->received(kFavoriteDocument).first()));
    QCOMPARE(ZDocument::getStageCountByUrl(QUrl::fromLocalFile(file)) >= 0, true);
    QVERIFY(document().prepareOpen(QUrl::fromLocalFile(file)));
    // A copy was sent: the document keeps having no location.
    QVERIFY(document().url().isEmpty());
}

// Two symbols of 9 MiB each do not fit one message: nothing is sent and the link stays; one
// of them alone is sent.
void TestZTmDesktopCommands::favoriteListTooLarge()
{
    // Two symbols of this size exceed the limit of a message and one stays below it, so the same
    // pictures serve both halves of the test.
    const qint64 nine = 9 * 1024 * 1024;
    ZSymbol *first = addImageFromMobile(pictureBytes("PNG", Qt::red, nine));
    ZSymbol *second = addImageFromMobile(pictureBytes("PNG", Qt::green, nine));
    QVERIFY(first && second);
    designer().select(QList<ZSymbol *> { first, second }, true);
    QTest::ignoreMessage(QtCriticalMsg, "Symbol too large,favorite failed.");
    m_server->favorite();
    // Nothing sent leaves nothing to wait for; after the barrier's answer the absence of a
    // favourite can be relied on.
    QVERIFY(barrier());
    QVERIFY(m_client->received(kFavoriteSymbol).isEmpty());
    QCOMPARE(m_server->state(), int(ZTmTerminal::Linked));

    // Replaces the selection of two by this one symbol, as the single package below confirms.
    designer().select(second, true);
    m_server->favorite();
    QTRY_COMPARE_WITH_TIMEOUT(m_client->received(kFavoriteSymbol).size(), 1, 20000);
    QList<QByteArray> packages;
    QVERIFY(ZTmPayload::decodePackages(m_client->received(kFavoriteSymbol).first(), &packages));
    QCOMPARE(packages.size(), 1);
    QVERIFY(packages.first().size() > nine);
}

// A document of several MiB from the mobile: written as ".zis"; with the shell connected it
// goes to the shell (which asks about unsaved changes); without, it is opened only when
// nothing unsaved would be lost.
void TestZTmDesktopCommands::clientDocumentOpens()
{
    ZSymbol *picture = addImageFromMobile(pictureBytes("PNG", Qt::red, 3 * 1024 * 1024));
    QVERIFY(picture);
    const int symbolCount = m_fixture.symbols().size();
    const QString package = m_files.filePath(QStringLiteral("sent.zpk"));
    // Saving with true only writes a copy: the history still counts as unsaved afterwards, which
    // the second part of the test relies on. The save with false near the end makes the document
    // take the new place.
    QVERIFY(document().save(QUrl::fromLocalFile(package), true));
    const QByteArray bytes = readFile(package);
    QVERIFY(bytes.size() > 3 * 1024 * 1024);

    {
        // The spy itself is the receiver that makes the server hand the document on. It lives in a
        // block of its own so that nothing is connected to the signal once the block ends.
        QSignalSpy requested(m_server, &ZTmServer::openDocumentRequested);
        m_client->send(kClientDocument, bytes);
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 10000);
        const QUrl url = requested.first().first().toUrl();
        QVERIFY(isReceivedFile(url));
        QCOMPARE(QFileInfo(url.toLocalFile()).suffix(), QStringLiteral("zis"));
        QCOMPARE(readFile(url.toLocalFile()), bytes);
    }

    // Nothing connected, unsaved changes: not opened.
    QVERIFY(!history().isSaved());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unsaved changes"));
    m_client->send(kClientDocument, bytes);
    QVERIFY(barrier());
    // Besides the stage being the same, no event may be waiting in the designer, or an opening
    // could still follow after the check.
    QVERIFY(designer().pendingEvents().isEmpty());
    QCOMPARE(document().mainStage(), m_fixture.stage());

    // Nothing connected, nothing unsaved: opened as a new, untitled document. Its file stays
    // in the private folder, out of the recent list, and goes when the document closes.
    history().save(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("saved.zis"))));
    QVERIFY(history().isSaved());
    // Lists the received documents. The sends before this one may have left files of their own, so
    // the new file is found by comparing the lists from before and after.
    const auto received = [] {
        return QDir(receivedFolder()).entryList({ QStringLiteral("*.zis") }, QDir::Files);
    };
    const QStringList before = received();
    // The open document gives way to the received one, whose stage may take the old one's
    // address: the close shows the change.
    QSignalSpy closing(&document(), &ZDocument::closingDocument);
    m_client->send(kClientDocument, bytes);
    // Both conditions are needed: the close alone happens before the new document is there, and a
    // main stage alone could still be the old one.
    QTRY_VERIFY_WITH_TIMEOUT(closing.count() == 1 && document().mainStage(), 10000);
    QCOMPARE(document().url(), QUrl());
    QStringList added = received();
    for (const QString &name : before)
        added.removeAll(name);
    // Exactly one file must have been added; its name is used below to follow what becomes of it.
    QCOMPARE(added.size(), 1);
    const QString file = QDir(receivedFolder()).filePath(added.first());
    QCOMPARE(readFile(file), bytes);
    // There may be no list of recent files yet, which is as good as a list that does not mention
    // the received file.
    QFile recent(document().recentFilesPath());
    QVERIFY(!recent.open(QIODevice::ReadOnly) ||
            !recent.readAll().contains(added.first().toUtf8()));
    ZStage *opened = document().mainStage();
    QVERIFY(opened);
    // The count was taken after the picture was added, so the opened document has to contain that
    // picture too.
    QCOMPARE(opened->symbolChildren().size(), symbolCount);
    // Linked, the phone learns that the document has no name.
    QTRY_COMPARE(m_client->received(kDocumentName).constLast(), QByteArray());

    // Saved where the user chose, the document takes that place and the received file is
    // left as it came.
    const QUrl chosen = QUrl::fromLocalFile(m_files.filePath(QStringLiteral("chosen.zis")));
    QVERIFY(document().save(chosen, false));
    QCOMPARE(document().url(), chosen);
    QCOMPARE(readFile(file), bytes);

    // Closing removes only the file in the receiving folder. The copy the user chose is now the
    // document itself and has to stay.
    document().close();
    QVERIFY(!QFileInfo::exists(file));
    QVERIFY(QFileInfo::exists(chosen.toLocalFile()));
}

// The .moc file included next holds the meta-object code for the test class. It is needed because
// the Q_OBJECT class is declared in a .cpp file, and Qt Test finds the test functions through that
// code.
ZEKRA_TEST_MAIN(TestZTmDesktopCommands)
#include "tst_ztmdesktopcommands.moc"
