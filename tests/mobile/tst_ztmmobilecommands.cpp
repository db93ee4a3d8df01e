// The mobile terminal's commands in mobile mode, with a raw socket as the desktop: what the
// senders put on the wire, and what the document name, the page picture and the favourites
// from the desktop do on the mobile.
#include "ZContainerTestEntries.h"
#include "ZPageViewFixture.h"
#include "ZTestDesktopPeer.h"
#include "ZTestShell.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZSymbol.h"
#include "document/storage/ZFolderSave.h"
#include "editing/ZDesigner.h"
#include "mobile/ZTmClient.h"
#include "mobile/ZTmPayload.h"
#include "resource/Categorize/ZCategorize.h"
#include "resource/Categorize/ZFavorite.h"
#include "resource/Categorize/ZSubCategorize.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h" // the fixture keeps a guarded pointer to the page view
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QBuffer>
#include <QDataStream>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>

#include <memory>

namespace {

using Library = ZTestTemplateLibrary;
using Message = ZTestDesktopPeer::Message;

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray packageCount(qint32 count, const QByteArray &rest)
{
    QByteArray data(4, '\0');
    qToBigEndian<qint32>(count, data.data());
    return data + rest;
}

} // namespace

class TestZTmMobileCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void documentName_data();
    void documentName();
    void shareImage_data();
    void shareImage();
    void favoriteSymbols();
    void badFavoriteListReadsNothing_data();
    void badFavoriteListReadsNothing();
    void favoriteDocumentOpens();

    void sendPicture_data();
    void sendPicture();
    void pictureSizeLimit_data();
    void pictureSizeLimit();
    void colorsAndShape();
    void sendDocument();

    void pickImageColor_data();
    void pickImageColor();
    void grabbedPicture();

private:
    QStringList toasts() const;
    ZSubCategorize *favoriteSymbolsList() const;
    // A package of a symbol with a rectangle of the test library's shape template, as the
    // desktop sends it.
    QByteArray symbolPackage(const QString &name);

    ZPageViewFixture m_fixture;
    QTemporaryDir m_files;
    std::unique_ptr<ZTestShell> m_toastWindow;
    std::unique_ptr<ZTmClient> m_client;
    std::unique_ptr<ZTestDesktopPeer> m_desktop;
};

void TestZTmMobileCommands::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY(m_fixture.start(true));
    QVERIFY(zekra().isMobile());
    m_toastWindow = std::make_unique<ZTestShell>();
}

void TestZTmMobileCommands::cleanupTestCase()
{
    m_client.reset();
    m_desktop.reset();
    m_toastWindow.reset();
    m_fixture.stop();
}

void TestZTmMobileCommands::init()
{
    QVERIFY(m_fixture.setUpPage());
    m_toastWindow->messages.clear();
    m_client.reset(new ZTmClient);
    m_desktop.reset(new ZTestDesktopPeer);
}

void TestZTmMobileCommands::cleanup()
{
    m_client.reset();
    m_desktop.reset();
    m_fixture.tearDownPage();
}

QStringList TestZTmMobileCommands::toasts() const
{
    QStringList texts;
    for (const auto &message : qAsConst(m_toastWindow->messages))
        texts << message.first + QLatin1Char('/') + QString::number(message.second);
    return texts;
}

ZSubCategorize *TestZTmMobileCommands::favoriteSymbolsList() const
{
    ZResourcePackage *package =
        resource().findPackageByGuid(resource().favoritySymbolPackageGuid());
    ZCategorize *category = package ? package->symbolCategorize() : nullptr;
    return category ? category->querySubCategorize(QString()) : nullptr;
}

QByteArray TestZTmMobileCommands::symbolPackage(const QString &name)
{
    auto *shape = qobject_cast<ZStyleShape *>(
        resource().createVisualByGuid(Library::rectangleShapeGuid(), QVariant()));
    auto *rectangle = shape ? qobject_cast<ZRectangle *>(shape->geometry()) : nullptr;
    if (!rectangle) {
        delete shape;
        return QByteArray();
    }
    rectangle->setControlPoint(2, QPointF(60, 40));
    rectangle->setRadiu(0);
    shape->setEditorRect(QRectF(0, 0, 60, 40));
    shape->setBrush(QBrush(Qt::darkCyan));
    std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
    symbol->setVisual(shape, true);
    symbol->setName(name);
    const QString path = m_files.filePath(name + QStringLiteral(".zpk"));
    if (!symbol->saveToUrl(QUrl::fromLocalFile(path), 0, true))
        return QByteArray();
    return readFile(path);
}

// The desktop's document name is shown while linked, also when it comes in the same read as
// the acceptance, and is forgotten when the link ends either way. Only the exact command name
// counts.
void TestZTmMobileCommands::documentName_data()
{
    QTest::addColumn<bool>("withAcceptance");
    QTest::addColumn<bool>("peerStops");
    QTest::newRow("after the acceptance, link closed") << false << false;
    QTest::newRow("with the acceptance, link stopped") << true << true;
}

void TestZTmMobileCommands::documentName()
{
    QFETCH(bool, withAcceptance);
    QFETCH(bool, peerStops);
    const QString name = QStringLiteral("城市 plan.zis");
    QSignalSpy changed(m_client.get(), &ZTmClient::documentNameChanged);

    const QByteArray nameMessage = ZTestDesktopPeer::framed("DocumentNameChanged:" + name.toUtf8());
    QVERIFY(m_desktop->link(*m_client, withAcceptance ? nameMessage : QByteArray()));
    if (!withAcceptance) {
        QCOMPARE(m_client->documentName(), QString());
        m_desktop->send("documentnamechanged", "ignored.zis");
        m_desktop->peer()->write(nameMessage);
    }
    QTRY_COMPARE(m_client->documentName(), name);

    m_desktop->send("DocumentNameChanged", QByteArray());
    QTRY_COMPARE(m_client->documentName(), QString());
    m_desktop->send("DocumentNameChanged", name.toUtf8());
    QTRY_COMPARE(m_client->documentName(), name);
    const int before = changed.count();

    if (peerStops)
        m_desktop->peer()->write("ZEKRA_TM_STOP");
    else
        m_desktop->peer()->abort();
    QTRY_COMPARE(m_client->state(), int(ZTmTerminal::Idle));
    QCOMPARE(m_client->documentName(), QString());
    QCOMPARE(changed.count(), before + 1);
}

// A request empties the picture and reaches the desktop with an empty payload; the answer is
// written to a new ".png" file, and an empty answer says "NULL" first.
void TestZTmMobileCommands::shareImage_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("urls");

    QImage picture(30, 20, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "PNG"));

    QTest::newRow("no page") << QByteArray() << QStringList { "", "NULL", "file" };
    QTest::newRow("a page") << png << QStringList { "", "file" };
}

void TestZTmMobileCommands::shareImage()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, urls);
    QVERIFY(m_desktop->link(*m_client));

    // An earlier picture, so that the request's emptying shows.
    m_desktop->send("ZEKRA_TM_SendShareImage", "old");
    QTRY_VERIFY(m_client->serverShareImage().isLocalFile());
    const QString oldFile = m_client->serverShareImage().toLocalFile();

    QStringList seen;
    connect(m_client.get(), &ZTmClient::serverShareImageChanged, this, [&] {
        const QUrl url = m_client->serverShareImage();
        seen << (url.isLocalFile() ? QStringLiteral("file") : url.toString());
    });
    m_client->cmdRequestShareImage();
    Message request;
    QVERIFY(m_desktop->next(&request));
    QCOMPARE(request.command, QByteArray("ZEKRA_TM_RequestShareImage"));
    QCOMPARE(request.payload, QByteArray());

    m_desktop->send("ZEKRA_TM_SendShareImage", answer);
    QTRY_COMPARE(seen, urls);
    const QString file = m_client->serverShareImage().toLocalFile();
    QVERIFY(file.endsWith(QStringLiteral(".png")));
    QCOMPARE(readFile(file), answer);
    QVERIFY(QFileInfo::exists(file));
    // The picture it replaced is gone.
    QVERIFY(!QFileInfo::exists(oldFile));
}

// Three favourite symbols, one of them damaged and one carrying an entry that climbs out of
// its folder: three toasts, the two readable symbols among the favourites, and nothing written
// outside the folders the packages are unpacked into.
void TestZTmMobileCommands::favoriteSymbols()
{
    const QByteArray good = symbolPackage(QStringLiteral("good"));
    const QByteArray escaping =
        symbolPackage(QStringLiteral("escaping")) + zcontainer_test::entry("../escape", "x");
    QVERIFY(!good.isEmpty());
    ZSubCategorize *list = favoriteSymbolsList();
    const int before = list ? list->count() : 0;

    QVERIFY(m_desktop->link(*m_client));
    m_desktop->send("ZEKRA_TM_ServerFavoriteSymbol",
                    ZTmPayload::encodePackages({ good, "damaged package", escaping }));
    QTRY_COMPARE(toasts().size(), 3);
    const QString kSymbolToast = QStringLiteral("收到一个PC端符号收藏/2000");
    QCOMPARE(toasts(), QStringList({ kSymbolToast, kSymbolToast, kSymbolToast }));

    list = favoriteSymbolsList();
    QVERIFY(list);
    QCOMPARE(list->count(), before + 2);
    // Newest first.
    for (int i = 0; i < 2; ++i) {
        auto *favorite = qobject_cast<ZFavorite *>(list->itemList().at(i));
        QVERIFY(favorite);
        std::unique_ptr<ZSymbol> symbol(ZSymbol::createSymbol());
        QVERIFY(symbol->loadFromUrl(favorite->url(), false));
        QCOMPARE(symbol->name(), i == 0 ? QStringLiteral("escaping") : QStringLiteral("good"));
        // The favourite's icon is rendered from the received symbol.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(favorite->iconUrl().toLocalFile()), 10000);
    }

    // A climbing entry would land beside the unpacked folders, in the temporary folder.
    const QString searched = QDir(zekra().tempPath() + QStringLiteral("..")).absolutePath();
    QDirIterator files(searched, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        QVERIFY2(files.next().section(QLatin1Char('/'), -1) != QStringLiteral("escape"),
                 qPrintable(files.filePath()));
    QCOMPARE(m_client->state(), int(ZTmTerminal::Linked));
}

// Lists whose counts or lengths the bytes cannot hold are dropped whole: no toast, no symbol,
// and the link stays.
void TestZTmMobileCommands::badFavoriteListReadsNothing_data()
{
    QTest::addColumn<QByteArray>("payload");
    QByteArray oneLength(4, '\0');
    qToBigEndian<quint32>(1000, oneLength.data());
    QTest::newRow("count 2^31 - 1 with 8 bytes") << packageCount(0x7fffffff, QByteArray(8, 'x'));
    QTest::newRow("negative count") << packageCount(-1, QByteArray(8, 'x'));
    QTest::newRow("length past the end") << packageCount(1, oneLength + QByteArray(10, 'x'));
    QTest::newRow("three bytes") << QByteArray("\0\0\0", 3);
}

void TestZTmMobileCommands::badFavoriteListReadsNothing()
{
    QFETCH(QByteArray, payload);
    ZSubCategorize *list = favoriteSymbolsList();
    const int before = list ? list->count() : 0;
    QVERIFY(m_desktop->link(*m_client));

    m_desktop->send("ZEKRA_TM_ServerFavoriteSymbol", payload);
    // A document name sent after it shows that the list was handled.
    m_desktop->send("DocumentNameChanged", "after.zis");
    QTRY_COMPARE(m_client->documentName(), QStringLiteral("after.zis"));
    QCOMPARE(toasts(), QStringList());
    list = favoriteSymbolsList();
    QCOMPARE(list ? list->count() : 0, before);
    QCOMPARE(m_client->state(), int(ZTmTerminal::Linked));
}

// A favourite document is written as a ".zis" file and opened as a new, untitled document:
// nothing saves into the temporary folder without asking, and the file goes when the
// document closes.
void TestZTmMobileCommands::favoriteDocumentOpens()
{
    const QString sent = m_files.filePath(QStringLiteral("favourite.zpk"));
    QVERIFY(document().save(QUrl::fromLocalFile(sent), true));
    const QByteArray bytes = readFile(sent);
    QVERIFY(!bytes.isEmpty());
    // Held back while the test reads which file waits to open.
    designer().setDelaying(true);

    QVERIFY(m_desktop->link(*m_client));
    m_desktop->send("ZEKRA_TM_ServerFavoriteDocument", bytes);
    QTRY_VERIFY(!designer().waitingOpen().isEmpty());
    const QUrl url = designer().waitingOpen();
    designer().setDelaying(false);
    // The open runs on the tick that takes it off.
    QTRY_VERIFY(designer().waitingOpen().isEmpty());
    QVERIFY2(url.toLocalFile().endsWith(QStringLiteral(".zis")), qPrintable(url.toString()));
    QCOMPARE(readFile(url.toLocalFile()), bytes);
    QCOMPARE(toasts(), QStringList { QStringLiteral("收到一个PC端文档收藏/2000") });
    QTRY_VERIFY(!document().empty());
    QCOMPARE(document().url(), QUrl());
    QVERIFY(QFileInfo::exists(url.toLocalFile()));
    document().close();
    QVERIFY(!QFileInfo::exists(url.toLocalFile()));
}

// Each picture sender sends the file's extension (".jpg" when it is not 4 characters long)
// and its bytes; a file that cannot be read sends nothing.
void TestZTmMobileCommands::sendPicture_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("extension");

    QTest::newRow("jpeg") << "cmdAddImage"
                          << "photo.jpeg" << QByteArray("ZEKRA_TM_AddImage") << ".jpg";
    QTest::newRow("png") << "cmdAddCanvas"
                         << "sketch.png" << QByteArray("ZEKRA_TM_AddCanvas") << ".png";
    QTest::newRow("upper case") << "cmdAddTexture"
                                << "WOOD.PNG" << QByteArray("ZEKRA_TM_AddTexture") << ".PNG";
    QTest::newRow("no dot") << "cmdSetBackground"
                            << "background" << QByteArray("ZEKRA_TM_SetBackground") << ".jpg";
    QTest::newRow("dot in the folder")
        << "cmdCreateDocument"
        << "v1.2/page" << QByteArray("ZEKRA_TM_CreateDocument") << ".jpg";
    QTest::newRow("gif") << "cmdSetPenShape"
                         << "pen.gif" << QByteArray("ZEKRA_TM_SetPenShape") << ".gif";
    QTest::newRow("missing file") << "cmdAddImage"
                                  << "missing.png" << QByteArray() << QString();
}

void TestZTmMobileCommands::sendPicture()
{
    QFETCH(QString, sender);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, command);
    QFETCH(QString, extension);

    const QString path = m_files.filePath(fileName);
    const QByteArray bytes = QByteArray("picture bytes of ") + fileName.toUtf8();
    if (!command.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(writeFile(path, bytes));
    }
    QVERIFY(m_desktop->link(*m_client));

    QVERIFY(QMetaObject::invokeMethod(m_client.get(), sender.toLatin1().constData(),
                                      Q_ARG(QUrl, QUrl::fromLocalFile(path))));
    // A request behind it shows whether anything came before.
    m_client->cmdRequestShareImage();
    Message message;
    QVERIFY(m_desktop->next(&message));
    if (command.isEmpty()) {
        QCOMPARE(message.command, QByteArray("ZEKRA_TM_RequestShareImage"));
        return;
    }
    QCOMPARE(message.command, command);
    QString sentExtension;
    QByteArray sentBytes;
    QDataStream stream(message.payload);
    stream.setVersion(QDataStream::Qt_5_5);
    stream >> sentExtension >> sentBytes;
    QCOMPARE(stream.status(), QDataStream::Ok);
    QVERIFY(stream.atEnd());
    QCOMPARE(sentExtension, extension);
    QCOMPARE(sentBytes, bytes);
}

// A picture file of 16 MiB is sent whole; one byte more is refused with the log and nothing
// is sent.
void TestZTmMobileCommands::pictureSizeLimit_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sent");
    QTest::newRow("16 MiB") << ZTmPayload::kMaxPicture << true;
    QTest::newRow("16 MiB + 1") << ZTmPayload::kMaxPicture + 1 << false;
}

void TestZTmMobileCommands::pictureSizeLimit()
{
    QFETCH(qint64, size);
    QFETCH(bool, sent);
    const QString path = m_files.filePath(QStringLiteral("large.png"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(size));
        QVERIFY(file.seek(size - 1));
        QVERIFY(file.putChar('e'));
    }
    QVERIFY(m_desktop->link(*m_client));
    if (!sent)
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Picture too large,send failed\\. .*large\\.png"));
    m_client->cmdAddImage(QUrl::fromLocalFile(path));
    m_client->cmdRequestShareImage();

    Message message;
    QVERIFY(m_desktop->next(&message, 30000));
    if (!sent) {
        QCOMPARE(message.command, QByteArray("ZEKRA_TM_RequestShareImage"));
        return;
    }
    QCOMPARE(message.command, QByteArray("ZEKRA_TM_AddImage"));
    QString extension;
    QByteArray bytes;
    QDataStream stream(message.payload);
    stream.setVersion(QDataStream::Qt_5_5);
    stream >> extension >> bytes;
    QCOMPARE(extension, QStringLiteral(".png"));
    QCOMPARE(qint64(bytes.size()), size);
    QCOMPARE(bytes.back(), 'e');
    QCOMPARE(m_client->state(), int(ZTmTerminal::Linked));
}

// The eight colours go in their order, transparent ones included; a shape goes as its path.
void TestZTmMobileCommands::colorsAndShape()
{
    const QList<QColor> colors {
        Qt::red,   QColor(0, 0, 0, 0), Qt::transparent, Qt::green, QColor(10, 20, 30, 40),
        Qt::white, Qt::black,          Qt::blue
    };
    QPainterPath path;
    path.moveTo(10, 10);
    path.lineTo(60, 10);
    path.cubicTo(70, 30, 40, 50, 10, 40);
    path.closeSubpath();
    QVERIFY(m_desktop->link(*m_client));

    m_client->cmdPickColors(colors[0], colors[1], colors[2], colors[3], colors[4], colors[5],
                            colors[6], colors[7]);
    m_client->cmdCreateShape(path);

    Message message;
    QVERIFY(m_desktop->next(&message));
    QCOMPARE(message.command, QByteArray("ZEKRA_TM_PickColors"));
    QList<QColor> read;
    QVERIFY(ZTmPayload::decodeColors(message.payload, &read));
    QCOMPARE(read, colors);

    QVERIFY(m_desktop->next(&message));
    QCOMPARE(message.command, QByteArray("ZEKRA_TM_CreateShape"));
    QPainterPath readPath;
    QVERIFY(ZTmPayload::decodePath(message.payload, &readPath));
    QCOMPARE(readPath, path);
}

// The open document goes as a package that loads again, and keeps its own location.
void TestZTmMobileCommands::sendDocument()
{
    const QUrl location = document().url();
    QVERIFY(m_desktop->link(*m_client));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^SENDING: \\d+$"));
    m_client->cmdSendDocument();
    Message message;
    QVERIFY(m_desktop->next(&message));
    QCOMPARE(message.command, QByteArray("ZEKRA_TM_ClientDocument"));
    QCOMPARE(document().url(), location);

    const QString received = m_files.filePath(QStringLiteral("received.zpk"));
    QVERIFY(writeFile(received, message.payload));
    zss::ReadIndex index;
    QVERIFY(zss::readIndex(QUrl::fromLocalFile(received), true, -1, -1, index));
    QVERIFY(!index.unpackedFolder.isEmpty());
    QVERIFY(!index.json.isEmpty());
    zss::discardReadIndex(index);
}

// Colour picking on a 20 x 20 picture, black but for the square (9..11, 9..11), whose pixels
// have green 200, red 30 only at (10, 10) and blue 255 at (9, 9) and (11, 11); the pixels
// around that square are white, so a square one pixel too large shows.
void TestZTmMobileCommands::pickImageColor_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QColor>("color");

    QImage image(20, 20, QImage::Format_ARGB32);
    image.fill(Qt::black);
    for (int y = 8; y <= 12; ++y) {
        for (int x = 8; x <= 12; ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    }
    for (int y = 9; y <= 11; ++y) {
        for (int x = 9; x <= 11; ++x)
            image.setPixel(x, y, qRgb(0, 200, 0));
    }
    image.setPixel(10, 10, qRgb(30, 200, 0));
    image.setPixel(9, 9, qRgb(0, 200, 255));
    image.setPixel(11, 11, qRgb(0, 200, 255));
    const QColor none(255, 255, 255, 0);

    QTest::newRow("3 around the centre") << image << QPoint(10, 10) << 3 << QColor(3, 200, 56);
    QTest::newRow("2: left and up of the centre")
        << image << QPoint(10, 10) << 2 << QColor(7, 200, 63);
    QTest::newRow("1: the pixel") << image << QPoint(10, 10) << 1 << QColor(30, 200, 0);
    QTest::newRow("0 as 1") << image << QPoint(10, 10) << 0 << QColor(30, 200, 0);
    QTest::newRow("negative as 1") << image << QPoint(10, 10) << -4 << QColor(30, 200, 0);
    QTest::newRow("top left corner reaching out") << image << QPoint(0, 0) << 3 << none;
    QTest::newRow("top left corner inside") << image << QPoint(1, 1) << 3 << QColor(Qt::black);
    QTest::newRow("bottom right pixel") << image << QPoint(19, 19) << 1 << QColor(Qt::black);
    QTest::newRow("bottom right reaching out") << image << QPoint(19, 19) << 3 << none;
    QTest::newRow("whole picture") << image << QPoint(10, 10) << 20 << QColor(10, 14, 11);
    QTest::newRow("larger than the picture") << image << QPoint(10, 10) << 21 << none;
    QTest::newRow("radius at the int limit") << image << QPoint(10, 10) << INT_MAX << none;
    QTest::newRow("point at the int limit") << image << QPoint(INT_MAX, INT_MIN) << 3 << none;
    QTest::newRow("no picture") << QImage() << QPoint(0, 0) << 1 << none;

    // Premultiplied pixels are averaged as the colours they show.
    QImage premultiplied(4, 4, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(qRgba(50, 20, 10, 51));
    QTest::newRow("premultiplied") << premultiplied << QPoint(2, 2) << 3 << QColor(250, 100, 50);

    // A transparent point has no colour, and transparent pixels lend none to their square.
    QImage clear(6, 6, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QTest::newRow("transparent") << clear << QPoint(2, 2) << 3 << none;
    QImage edge = clear;
    edge.setPixel(2, 2, qRgba(200, 40, 0, 255));
    edge.setPixel(3, 2, qRgba(0, 40, 200, 85));
    QTest::newRow("transparent around a colour")
        << edge << QPoint(2, 2) << 3 << QColor(150, 40, 50);
}

void TestZTmMobileCommands::pickImageColor()
{
    QFETCH(QImage, image);
    QFETCH(QPoint, at);
    QFETCH(int, radius);
    QFETCH(QColor, color);
    QCOMPARE(ZTmClient::pickImageColor(image, at.x(), at.y(), radius), color);
}

// Through a real grab of an item: the colour under a point, and the picture saved to a new
// temporary file, to a path or file URL in the format of its suffix, or to nowhere.
void TestZTmMobileCommands::grabbedPicture()
{
    std::unique_ptr<QObject> made(m_fixture.core().createQml(
        "import QtQuick 2.5\nRectangle { width: 40; height: 30; color: '#3366cc'\n"
        "  Rectangle { x: 20; width: 20; height: 30; color: '#ff8000' } }"));
    auto *item = qobject_cast<QQuickItem *>(made.get());
    QVERIFY(item);
    item->setParentItem(m_fixture.window()->contentItem());
    item->setZ(1000);
    QSharedPointer<QQuickItemGrabResult> result = item->grabToImage();
    QVERIFY(result);
    QSignalSpy ready(result.data(), &QQuickItemGrabResult::ready);
    QVERIFY(ready.wait(10000));
    QCOMPARE(result->image().size(), QSize(40, 30));

    QCOMPARE(m_client->pickColor(result.data(), 5, 5), QColor(0x33, 0x66, 0xcc));
    QCOMPARE(m_client->pickColor(result.data(), 30, 15, 5), QColor(0xff, 0x80, 0x00));
    QCOMPARE(m_client->pickColor(result.data(), 0, 15), QColor(255, 255, 255, 0));
    QCOMPARE(m_client->pickColor(nullptr, 5, 5), QColor(255, 255, 255, 0));

    const QUrl temporary = m_client->saveGrabResult(result.data());
    QVERIFY(temporary.toLocalFile().endsWith(QStringLiteral(".png")));
    QCOMPARE(QImage(temporary.toLocalFile()).pixelColor(30, 15), QColor(0xff, 0x80, 0x00));

    const QString jpeg = m_files.filePath(QStringLiteral("grab.jpg"));
    QCOMPARE(m_client->saveGrabResult(result.data(), jpeg), QUrl::fromLocalFile(jpeg));
    QCOMPARE(QImageReader(jpeg).format(), QByteArray("jpeg"));
    const QString bmp = m_files.filePath(QStringLiteral("grab.bmp"));
    QCOMPARE(m_client->saveGrabResult(result.data(), QUrl::fromLocalFile(bmp).toString()),
             QUrl::fromLocalFile(bmp));
    QCOMPARE(QImageReader(bmp).format(), QByteArray("bmp"));
    QCOMPARE(QImage(bmp).pixelColor(5, 5), QColor(0x33, 0x66, 0xcc));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("can't save the grabbed picture"));
    QCOMPARE(m_client->saveGrabResult(result.data(), m_files.filePath("none/grab.png")), QUrl());
    QCOMPARE(m_client->saveGrabResult(nullptr), QUrl());
}

ZEKRA_TEST_MAIN(TestZTmMobileCommands)
#include "tst_ztmmobilecommands.moc"
