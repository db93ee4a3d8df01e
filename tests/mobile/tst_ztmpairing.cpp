// The pairing code of the mobile link: choosing the address, the pairing text, drawing the QR
// code and reading it back from pictures.
#include "ZekraTestMain.h"

#include "mobile/ZQrDecoder.h"
#include "mobile/ZTmPairing.h"

#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

using Modules = QVector<QVector<bool>>;

namespace {

// Sixteen bytes, so 32 hex digits in a pairing text. The leading zero byte and the bytes above
// 0x7f make the comparisons fail if a reader stops at a null byte or drops leading zeros.
const QByteArray kToken = QByteArray::fromHex("00ff10a5c3e7b2d9487f6e5a1b2c3d4e");
// 28 bytes: version 2, 25 modules.
const QString kAddressText = QStringLiteral("ZEKRA_TM_ADDRESS192.168.1.10");

// The code as the link dialog shows it: inside a margin of 4 modules of the background.
QImage padded(const QImage &code, int modulePixels, const QColor &bg)
{
    // The margin goes on both sides: a 256 px code with 7 px modules grows to 256 + 2 * 28 = 312
    // px.
    const int margin = 4 * modulePixels;
    QImage image(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the fill has to come before the code is drawn on it.
    image.fill(bg);
    QPainter painter(&image);
    painter.drawImage(margin, margin, code);
    return image;
}

} // namespace

// Qt Test runs the private slots in order. A slot with a partner ending in _data runs once for
// each row the partner adds, and QFETCH finds a column by its name, so a renamed column must
// change in both. The drawing tests check the picture against the module matrix without the
// decoder; decode() then closes the circle from text to picture and back.
class TestZTmPairing : public QObject
{
    Q_OBJECT

private slots:
    void drawing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("modules");
        QTest::addColumn<QSize>("imageSize");
        QTest::addColumn<QSize>("modulePixels");

        // 256 / 25 gives 10 whole pixels for a module; the modules cover 250 px and the last 6
        // stay background.
        QTest::newRow("address, 0x0 gives 256, 10 px modules and a 6 px band")
            << kAddressText << QSize(0, 0) << 25 << QSize(256, 256) << QSize(10, 10);
        // Port 9090 is left out of the text, so it has 16 + 12 + 1 + 32 = 61 characters. 33
        // modules of 7 px cover 231 of the 256 px.
        QTest::newRow("pairing text, 7 px modules and a 25 px band")
            << ZTmPairing::pairingText("192.168.1.10", 9090, kToken) << QSize(256, 256) << 33
            << QSize(256, 256) << QSize(7, 7);
        // Each direction is divided on its own, so modules need not be square: 310 / 25 = 12 and
        // 210 / 25 = 8, with a band of 10 px both ways.
        QTest::newRow("width and height apart")
            << kAddressText << QSize(310, 210) << 25 << QSize(310, 210) << QSize(12, 8);
    }

    // Every pixel is fg exactly where a dark module lies, bg everywhere else, including the
    // band right of and below the modules.
    void drawing()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(int, modules);
        QFETCH(QSize, imageSize);
        QFETCH(QSize, modulePixels);

        const Modules code = ZTmPairing::qrModules(text);
        QCOMPARE(code.size(), modules);
        // The loops below index code[row][column] up to this size, so a short row has to end the
        // test here.
        for (const QVector<bool> &row : code)
            QCOMPARE(row.size(), modules);
        // The three finder patterns: a dark ring, a light ring, a dark 3x3 centre.
        const int far = modules - 7;
        // The bottom right corner is left out, as a QR code has no finder pattern there. With 25
        // modules the far corners start at 18.
        for (const QPoint corner : { QPoint(0, 0), QPoint(far, 0), QPoint(0, far) }) {
            for (int i = 0; i < 7; ++i) {
                for (int j = 0; j < 7; ++j) {
                    // The distance to the nearest edge of the 7x7 square: 0 is the outer ring, 1
                    // the light ring, 2 and 3 the centre. For i = 1, j = 3 it is min(1, 3, 5, 3) =
                    // 1, so light.
                    const int ring = qMin(qMin(i, j), qMin(6 - i, 6 - j));
                    QCOMPARE(code[corner.y() + i][corner.x() + j], ring != 1);
                }
            }
        }

        // The two colours differ in every channel and are not grey, so swapped colours or swapped
        // red and blue show up as wrong pixels.
        const QColor fg(10, 20, 200);
        const QColor bg(250, 240, 100);
        const QImage image = ZTmPairing::drawQrImage(code, size.width(), size.height(), fg, bg);
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(image.size(), imageSize);
        const int mw = modulePixels.width();
        const int mh = modulePixels.height();
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The bounds come first because the index would leave the matrix in the band: x =
                // 250 with 10 px modules gives column 25, one past the last.
                const bool dark = x < modules * mw && y < modules * mh && code[y / mh][x / mw];
                // Alpha is compared too, so both colours have to come out fully opaque.
                if (image.pixel(x, y) != (dark ? fg : bg).rgba())
                    ++wrong;
            }
        }
        QCOMPARE(wrong, 0);
    }

    void drawingRefusals()
    {
        // Both refusals are empty results, so a caller can chain the two calls and test only the
        // final image.
        QVERIFY(ZTmPairing::qrModules(QString()).isEmpty());
        QVERIFY(ZTmPairing::drawQrImage(Modules(), 256, 256, Qt::black, Qt::white).isNull());
    }

    void chooseAddress_data()
    {
        // Address texts; an empty text stands for the null address.
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("expected");

        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("only 127.0.0.1") << QStringList { "127.0.0.1" } << QString();
        QTest::newRow("IPv6 and null skipped")
            << QStringList { "::1", "fe80::1", "", "127.0.0.1", "10.0.0.5" }
            << QStringLiteral("10.0.0.5");
        // The order of the list decides; no address range is preferred to another.
        QTest::newRow("first good IPv4 wins")
            << QStringList { "192.168.1.2", "10.0.0.5" } << QStringLiteral("192.168.1.2");
        QTest::newRow("text with 127.0. skipped")
            << QStringList { "10.127.0.1", "172.16.0.3" } << QStringLiteral("172.16.0.3");
    }

    void chooseAddress()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, expected);
        QList<QHostAddress> list;
        for (const QString &text : addresses) {
            list.append(QHostAddress(text));
            // Guards the rows themselves: a mistyped address would parse to null and be skipped
            // for the wrong reason.
            QCOMPARE(list.last().isNull(), text.isEmpty());
        }
        QCOMPARE(ZTmPairing::chooseAddress(list), expected);
    }

    void localAddressOverride()
    {
        // This address is from a range reserved for documentation, so a match shows that the
        // variable was used and not an interface of the machine.
        qputenv("ZEKRA_LINK_ADDRESS", "203.0.113.7");
        QCOMPARE(ZTmPairing::localAddress(), QStringLiteral("203.0.113.7"));
        qunsetenv("ZEKRA_LINK_ADDRESS");
        const QString chosen = ZTmPairing::localAddress();
        // The result depends on the machine. Without a usable network an empty text is right, so
        // only the kind of address is checked.
        QVERIFY(chosen.isEmpty() ||
                QHostAddress(chosen).protocol() == QAbstractSocket::IPv4Protocol);
        QVERIFY(!chosen.contains(QLatin1String("127.0.")));
    }

    void pairingRoundTrip_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("text");

        const QString hex = QStringLiteral("00ff10a5c3e7b2d9487f6e5a1b2c3d4e");
        // The default port is implied: it is missing from the text, yet reading has to give 9090
        // back.
        QTest::newRow("default port not shown")
            << "192.168.1.10" << 9090 << "ZEKRA_TM_ADDRESS192.168.1.10#" + hex;
        QTest::newRow("other port shown")
            << "192.168.1.10" << 40123 << "ZEKRA_TM_ADDRESS192.168.1.10:40123#" + hex;
        // An empty address is valid here and reads back as empty, with the token still in place.
        QTest::newRow("no address") << "" << 9090 << "ZEKRA_TM_ADDRESS#" + hex;
        // The brackets keep the colons of the address apart from the one before the port.
        QTest::newRow("IPv6 in brackets")
            << "fe80::1" << 5000 << "ZEKRA_TM_ADDRESS[fe80::1]:5000#" + hex;
    }

    void pairingRoundTrip()
    {
        QFETCH(QString, address);
        QFETCH(int, port);
        QFETCH(QString, text);

        QCOMPARE(ZTmPairing::pairingText(address, quint16(port), kToken), text);
        // Starts non-empty so that the "no address" row proves the output was really overwritten
        // with an empty text.
        QString readAddress = QStringLiteral("x");
        quint16 readPort = 0;
        QByteArray readToken;
        QVERIFY(ZTmPairing::parsePairingText(text, &readAddress, &readPort, &readToken));
        QCOMPARE(readAddress, address);
        QCOMPARE(int(readPort), port);
        QCOMPARE(readToken, kToken);
    }

    void parseAccepts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("port");

        const QString hex = QStringLiteral("00ff10a5c3e7b2d9487f6e5a1b2c3d4e");
        // pairingText() leaves this port out, but the reader also takes it when it is spelled out.
        QTest::newRow("9090 written out")
            << "ZEKRA_TM_ADDRESS10.0.0.5:9090#" + hex << "10.0.0.5" << 9090;
        QTest::newRow("upper-case token")
            << "ZEKRA_TM_ADDRESS10.0.0.5:1#" + hex.toUpper() << "10.0.0.5" << 1;
        // Ports 1 and 65535 are the ends of the accepted range; 0 and 65536 are among the refusals
        // below.
        QTest::newRow("host name")
            << "ZEKRA_TM_ADDRESSdesk-1.local:65535#" + hex << "desk-1.local" << 65535;
    }

    void parseAccepts()
    {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        QString readAddress;
        quint16 readPort = 0;
        QByteArray readToken;
        QVERIFY(ZTmPairing::parsePairingText(text, &readAddress, &readPort, &readToken));
        QCOMPARE(readAddress, address);
        QCOMPARE(int(readPort), port);
        // The token is compared as bytes, so upper-case and lower-case digits have to give the
        // same value.
        QCOMPARE(readToken, kToken);
    }

    void parseRefuses_data()
    {
        QTest::addColumn<QString>("text");

        const QString hex = QStringLiteral("00ff10a5c3e7b2d9487f6e5a1b2c3d4e");
        QTest::newRow("empty") << QString();
        QTest::newRow("other prefix") << "ZEKRA_TM_ADDRES10.0.0.5#" + hex;
        QTest::newRow("prefix case") << "zekra_tm_address10.0.0.5#" + hex;
        QTest::newRow("other QR code") << QStringLiteral("https://example.org/");
        QTest::newRow("no token") << QStringLiteral("ZEKRA_TM_ADDRESS10.0.0.5");
        QTest::newRow("empty token") << QStringLiteral("ZEKRA_TM_ADDRESS10.0.0.5#");
        // 31 and 33 digits lie on either side of the only accepted length, 32.
        QTest::newRow("token 31") << "ZEKRA_TM_ADDRESS10.0.0.5#" + hex.left(31);
        QTest::newRow("token 33") << "ZEKRA_TM_ADDRESS10.0.0.5#" + hex + "0";
        // The length is right here, so the digits need a check of their own: QByteArray::fromHex()
        // skips characters that are not hex and reports nothing.
        QTest::newRow("token not hex") << "ZEKRA_TM_ADDRESS10.0.0.5#" + hex.left(31) + "g";
        QTest::newRow("port 0") << "ZEKRA_TM_ADDRESS10.0.0.5:0#" + hex;
        // One more than a quint16 holds; cut to 16 bits it would turn into 0.
        QTest::newRow("port 65536") << "ZEKRA_TM_ADDRESS10.0.0.5:65536#" + hex;
        QTest::newRow("port empty") << "ZEKRA_TM_ADDRESS10.0.0.5:#" + hex;
        // A port is digits only, so a sign is refused even before a number within the range.
        QTest::newRow("port sign") << "ZEKRA_TM_ADDRESS10.0.0.5:+80#" + hex;
        QTest::newRow("port letters") << "ZEKRA_TM_ADDRESS10.0.0.5:90a#" + hex;
        QTest::newRow("two ports") << "ZEKRA_TM_ADDRESS10.0.0.5:80:81#" + hex;
        // Split at the first # the token is not hex, split at the last one the host contains a #;
        // the text is refused either way.
        QTest::newRow("host with #") << "ZEKRA_TM_ADDRESS10.0.0.5#x#" + hex;
        QTest::newRow("host with space") << "ZEKRA_TM_ADDRESS10.0.0 .5#" + hex;
        QTest::newRow("bracket open") << "ZEKRA_TM_ADDRESS[fe80::1:80#" + hex;
        QTest::newRow("IPv4 in brackets") << "ZEKRA_TM_ADDRESS[10.0.0.5]#" + hex;
    }

    // A refused text leaves the outputs as they were.
    void parseRefuses()
    {
        QFETCH(QString, text);
        // None of these values can be mistaken for a default or for a part of the rows' texts.
        QString address = QStringLiteral("kept");
        quint16 port = 7;
        QByteArray token("kept");
        QVERIFY(!ZTmPairing::parsePairingText(text, &address, &port, &token));
        QCOMPARE(address, QStringLiteral("kept"));
        QCOMPARE(int(port), 7);
        QCOMPARE(token, QByteArray("kept"));
    }

    void decode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("fg");
        QTest::addColumn<QColor>("bg");
        QTest::addColumn<double>("scale");

        const QString pairing = ZTmPairing::pairingText("192.168.1.10", 40123, kToken);
        QTest::newRow("pairing code") << pairing << QColor(Qt::black) << QColor(Qt::white) << 1.0;
        QTest::newRow("pairing code in colour")
            << pairing << QColor(20, 40, 120) << QColor(255, 250, 220) << 1.0;
        // Smooth scaling blends the colours at the module edges, so the decoder meets shades
        // between the two.
        QTest::newRow("pairing code scaled down smoothly")
            << pairing << QColor(Qt::black) << QColor(Qt::white) << 0.7;
        QTest::newRow("another QR code") << QStringLiteral("https://example.org/page?id=42")
                                         << QColor(Qt::black) << QColor(Qt::white) << 1.0;
        QTest::newRow("another QR code, UTF-8 text")
            << QStringLiteral("手机互联 https://example.org/") << QColor(Qt::black)
            << QColor(Qt::white) << 1.0;
    }

    void decode()
    {
        QFETCH(QString, text);
        QFETCH(QColor, fg);
        QFETCH(QColor, bg);
        QFETCH(double, scale);

        const Modules code = ZTmPairing::qrModules(text);
        // Also protects the division by code.size() in the next statement.
        QVERIFY(!code.isEmpty());
        // The same whole-number division as in the drawing, so the margin is exactly four drawn
        // modules: 33 modules give 7 px each and a margin of 28.
        QImage image =
            padded(ZTmPairing::drawQrImage(code, 256, 256, fg, bg), 256 / code.size(), bg);
        if (scale != 1.0)
            image = image.scaledToWidth(qRound(image.width() * scale), Qt::SmoothTransformation);

        const QString read = ZQrDecoder::decode(image);
        QCOMPARE(read, text);
        QByteArray token;
        // The address and port outputs may be null when only the token is wanted. Codes that are
        // not pairing texts decode as well; the parser alone tells them apart.
        QCOMPARE(ZTmPairing::parsePairingText(read, nullptr, nullptr, &token),
                 text.startsWith(QLatin1String("ZEKRA_TM_ADDRESS")));
        // The token stays empty for the other codes, as a refused text writes no output.
        if (!token.isEmpty())
            QCOMPARE(token, kToken);

        // Reading from a file must give the same text as reading from memory. PNG is lossless, so
        // the pixels are the same; the directory goes away with dir.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("code.png"));
        QVERIFY(image.save(path));
        QCOMPARE(ZQrDecoder::decodeFile(path), text);
    }

    // Pictures without a readable code give the empty string.
    void decodeNothing()
    {
        // A null image, a plain picture and a missing file all end alike, so the result does not
        // tell a caller which one it was.
        QCOMPARE(ZQrDecoder::decode(QImage()), QString());
        QImage blank(200, 200, QImage::Format_ARGB32);
        blank.fill(Qt::white);
        QCOMPARE(ZQrDecoder::decode(blank), QString());
        QCOMPARE(ZQrDecoder::decodeFile(QStringLiteral("/nonexistent/code.png")), QString());
    }
};

ZEKRA_TEST_MAIN(TestZTmPairing)
#include "tst_ztmpairing.moc"
