// Value strings: every kind written and read back, the text forms, the parser's fallbacks,
// file references while saving and loading, the Base64 stream codecs and hostile streams.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/storage/ZResourcePaths.h"
#include "document/storage/ZValueString.h"
#include "runtime/ZControlPointValue.h"
#include "runtime/ZGradient.h"
#include "runtime/ZGradientModel.h"
#include "visuals/TextTree/ZTextTree.h"
#include "visuals/TextTree/ZTextTreeNode.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPixmap>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QTemporaryDir>
#include <QTime>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <QtEndian>

#include <functional>

using Points = QVector<QPointF>;

namespace {

// Bytes written by fill into a stream of the given version.
QByteArray streamed(const std::function<void(QDataStream &)> &fill,
                    QDataStream::Version version = QDataStream::Qt_5_5)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // The version decides the layout of the bytes, so it has to be set before fill writes
    // anything.
    stream.setVersion(version);
    fill(stream);
    return bytes;
}

// Encodes a value with Qt's own stream operator, as a reference that does not pass through the zss
// codecs. The version argument lets a test produce an older layout.
template <typename T>
QString base64Of(const T &value, QDataStream::Version version = QDataStream::Qt_5_5)
{
    return QString::fromLatin1(streamed([&](QDataStream &s) { s << value; }, version).toBase64());
}

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Reads a written value the way a loader does: through JSON text and back.
QVariant throughJson(const QVariant &value)
{
    // The value needs a key because the document's top level is an object. Going through real text
    // matters: JSON keeps no C++ types, so whatever the value string does not say is lost here, as
    // it would be in a file.
    QJsonObject object;
    object.insert(QStringLiteral("v"), zss::variantToJson(value));
    const QJsonObject read = QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
    return zss::decodeVariant(read.value(QStringLiteral("v")).toVariant());
}

// QVariant has no comparison of its own for point vectors.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // Both sides must hold point vectors for this branch; a mixed pair goes on to QVariant's
    // comparison.
    if (a.userType() == qMetaTypeId<Points>() && b.userType() == qMetaTypeId<Points>())
        return a.value<Points>() == b.value<Points>();
    return a == b;
}

// Neighbouring pixels differ and the alpha is not opaque, so swapped axes or channels or a lost
// alpha would show. Pixel (1, 2) is red 37, green 118, blue 3, alpha 200.
QImage patternImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 37 % 256, y * 59 % 256, (x + y) % 256, 200));
    return image;
}

QBrush textureBrush(int width, int height)
{
    return QBrush(patternImage(width, height));
}

// CRC-32 as PNG chunks carry it, computed bit by bit. The term 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, which applies the polynomial without a branch.
quint32 pngCrc(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xffffffffu;
}

// A brush stream carrying a real 1 x 1 PNG whose (consistent) IHDR claims width x height, as
// an image bomb would: the size must be refused before anything is decoded.
QByteArray brushWithForgedTextureSize(quint32 width, quint32 height)
{
    QByteArray bytes = streamed([](QDataStream &s) { s << textureBrush(1, 1); });
    // Offsets count from the chunk's type: 4 bytes of type, then 13 of data that begin with width
    // and height, then the checksum, all big-endian.
    const int ihdr = bytes.indexOf("IHDR");
    qToBigEndian(width, bytes.data() + ihdr + 4);
    qToBigEndian(height, bytes.data() + ihdr + 8);
    // Must follow both size writes, as the checksum covers type and data. With a stale one the
    // image could be refused for its checksum and the size check would go untested.
    qToBigEndian(pngCrc(bytes.mid(ihdr, 4 + 13)), bytes.data() + ihdr + 4 + 13);
    return bytes;
}

// Writes the 11 bytes of a streamed QColor: the spec, then alpha, red, green, blue and padding as
// 16-bit numbers. With the default spec this is opaque black; another spec leaves the length as it
// is, so only the spec is wrong.
void writeColor(QDataStream &s, qint8 spec = QColor::Rgb)
{
    s << spec << quint16(0xffff) << quint16(0) << quint16(0) << quint16(0) << quint16(0);
}

void writeTransform(QDataStream &s)
{
    s << QTransform();
}

// A painter path stream from raw elements (type, x, y), subpath start and fill rule.
QByteArray pathStream(qint32 count, const QVector<QPair<qint32, double>> &elements,
                      qint32 subpathStart = 0, qint32 fillRule = Qt::OddEvenFill)
{
    // The count is written as given and not taken from the elements, so a row can claim more
    // elements than follow. The y of each element is fixed at 1.0.
    return streamed([&](QDataStream &s) {
        s << count;
        for (const auto &element : elements)
            s << element.first << element.second << 1.0;
        s << subpathStart << fillRule;
    });
}

// The first point needs the full precision of a double, the ellipse starts a second subpath so
// that the streamed subpath start is not zero, and winding is not the default fill rule.
QPainterPath samplePath()
{
    QPainterPath path;
    path.moveTo(1234.5678, 1e-7);
    path.lineTo(20, 30);
    path.cubicTo(40, 50, 60, 70, 80, 90);
    path.closeSubpath();
    path.addEllipse(QRectF(-5, -5, 10, 10));
    path.setFillRule(Qt::WindingFill);
    return path;
}

QPen samplePen()
{
    QLinearGradient gradient(0, 0, 100, 0);
    gradient.setColorAt(0, QColor(255, 0, 0, 128));
    gradient.setColorAt(1, Qt::blue);
    QPen pen(QBrush(gradient), 2.5, Qt::CustomDashLine, Qt::RoundCap, Qt::BevelJoin);
    pen.setDashPattern({ 1, 2.5, 3, 4 });
    pen.setDashOffset(0.75);
    pen.setMiterLimit(3);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

// Tests the value strings from both ends. Some slots write a value and read it back through
// throughJson, some fix the written text, and some feed hand-made text or streams to the readers.
// The resource map and the load folder belong to zss and outlive a test, so cleanup resets them,
// while the core runs once for the whole class.
class TestZValueString : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them has to check that the
    // core is running.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void cleanup()
    {
        // Runs after each test function and each data row, also after a failed check has left the
        // test early. Otherwise a map still filled by the URL test would change how later tests
        // write their file URLs.
        zss::resourcePathMap().clear();
        zss::setLoadBaseFolder(QDir::currentPath());
    }

    // Every kind of value comes back equal and of the same type through JSON text.
    void roundTrip_data()
    {
        // The expected value has its own column because some types come back as a wider or simpler
        // one; rows made with same() must return unchanged.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");

        auto row = [](const char *name, const QVariant &value, const QVariant &expected) {
            QTest::newRow(name) << value << expected;
        };
        auto same = [&row](const char *name, const QVariant &value) { row(name, value, value); };

        same("bool true", true);
        same("bool false", false);
        same("int", -42);
        row("unsigned int", 42u, 42);
        // 4000000000 is above the int limit of 2147483647, so it is written as a real instead of
        // wrapping to a negative int.
        row("unsigned int above int range", 4000000000u, 4000000000.0);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold; it becomes the even neighbour
        // 9007199254740992.
        row("64-bit integer", Q_INT64_C(9007199254740993), 9007199254740992.0);
        same("real 1234.5678", 1234.5678);
        same("real 1e-7", 1e-7);
        same("real large coordinate", 1234567.891);
        same("real negative", -0.1);
        same("string", QStringLiteral("plain text"));
        same("string with parentheses", QStringLiteral("Hi (there)"));
        same("string empty", QString());
        // The string tag around the text protects it: the reader takes what is inside as plain
        // text and does not parse it again.
        same("string looking like a value", QStringLiteral("rect(1,2,3,4)"));
        same("colour with alpha", QColor(10, 20, 30, 40));
        same("colour opaque", QColor(255, 128, 0));
        // The text holds red, green, blue and alpha but not the colour model. QColor's comparison
        // includes the model, so the expected colour is built from RGB.
        row("colour from hsv", QColor::fromHsv(120, 255, 255), QColor(0, 255, 0));
        same("point", QPointF(1234.5678, 1e-7));
        row("integer point", QPoint(3, -4), QPointF(3, -4));
        same("size", QSizeF(0.5, 1234567.25));
        row("integer size", QSize(640, 480), QSizeF(640, 480));
        same("rect", QRectF(10.25, -20, 300, 1e-7));
        row("integer rect", QRect(1, 2, 3, 4), QRectF(1, 2, 3, 4));
        same("vec2", QVector2D(0.1f, -2.5f));
        // The components are floats, so the text must have enough digits to give the same float
        // back, not those of the widened double.
        same("vec3", QVector3D(1e-7f, 1234.5678f, 3.0f));
        same("vec4", QVector4D(0.3f, 1.0f / 3.0f, -7.0f, 1e20f));
        same("date", QDate(2024, 3, 9));
        // The date form has no place for a time, so 23:59 is dropped and the type becomes QDate.
        row("date and time keeps the date", QDateTime(QDate(1999, 12, 31), QTime(23, 59)),
            QDate(1999, 12, 31));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(12.5);
        font.setBold(true);
        font.setItalic(true);
        same("font", font);
        same("control points", QVariant::fromValue(Points { { 0, 0 }, { 0.25, 1e-7 }, { 1, 1 } }));
        // No points still has to give a point vector, and not an invalid variant or a string.
        same("control points empty", QVariant::fromValue(Points()));
        // The wrapper type is not restored: the reader gives the bare points, so code that reads a
        // document must accept those.
        row("control point value", QVariant::fromValue(ZControlPointValue { { { 0.5, 0.25 } } }),
            QVariant::fromValue(Points { { 0.5, 0.25 } }));
        // Containers have no tag of their own. They become JSON arrays and objects, and their
        // entries are written and read one by one.
        same("list", QVariantList { 1, QStringLiteral("a"), QPointF(1, 2) });
        same("map",
             QVariantMap { { QStringLiteral("rect"), QRectF(1, 2, 3, 4) },
                           { QStringLiteral("nested"),
                             QVariantMap { { QStringLiteral("c"), QColor(Qt::red) } } } });
    }

    void roundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);

        const QVariant read = throughJson(value);
        // Types are compared first because QVariant's comparison converts between numbers: an int
        // 7 equals a real 7.0, and a changed type would go unnoticed.
        QCOMPARE(read.userType(), expected.userType());
        QVERIFY2(sameValue(read, expected), qPrintable(zss::variantToJson(read).toString()));
    }

    // The written form, where the format is fixed (the number form is the shortest one).
    void writtenText_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QJsonValue>("written");

        QTest::newRow("bool") << QVariant(true) << QJsonValue("bool(true)");
        QTest::newRow("int") << QVariant(7) << QJsonValue("int(7)");
        QTest::newRow("real half") << QVariant(0.5) << QJsonValue("real(0.5)");
        QTest::newRow("real shortest") << QVariant(1234.5678) << QJsonValue("real(1234.5678)");
        // The number has no decimal point, so the tag alone keeps it from being read as an int.
        QTest::newRow("real integral") << QVariant(1234567.0) << QJsonValue("real(1234567)");
        QTest::newRow("string") << QVariant(QStringLiteral("Hi (there)"))
                                << QJsonValue("string(Hi (there))");
        // Percent signs in the text must not be taken as QString::arg placeholders when the tag is
        // put around it.
        QTest::newRow("string with placeholders")
            << QVariant(QStringLiteral("%1 %2")) << QJsonValue("string(%1 %2)");
        QTest::newRow("colour") << QVariant(QColor(255, 0, 0, 128))
                                << QJsonValue("color(255,0,0,128)");
        // An invalid colour has no form of its own and is written as opaque black, so it comes
        // back valid.
        QTest::newRow("invalid colour") << QVariant(QColor()) << QJsonValue("color(0,0,0,255)");
        // The numbers are x, y, width and height, not two corners.
        QTest::newRow("rect") << QVariant(QRect(10, 20, 300, 200))
                              << QJsonValue("rect(10,20,300,200)");
        QTest::newRow("point") << QVariant(QPointF(1, 2.5)) << QJsonValue("point(1,2.5)");
        QTest::newRow("size") << QVariant(QSizeF(3, 4)) << QJsonValue("size(3,4)");
        // 0.1f widened to a double is 0.10000000149011612; the writer must give the shortest text
        // for the float, 0.1.
        QTest::newRow("vec2 float") << QVariant(QVector2D(0.1f, 2)) << QJsonValue("vec2(0.1,2)");
        QTest::newRow("vec3") << QVariant(QVector3D(1, 2, 3)) << QJsonValue("vec3(1,2,3)");
        QTest::newRow("control points") << QVariant::fromValue(Points { { 1, 2 }, { 3, 4 } })
                                        << QJsonValue("control_points(1,2,3,4)");
        QTest::newRow("date") << QVariant(QDate(2024, 3, 9)) << QJsonValue("date(Sat Mar 9 2024)");
        // An empty map and an empty list keep their container, while an empty hash in the row
        // below gives null.
        QTest::newRow("empty map") << QVariant(QVariantMap()) << QJsonValue(QJsonObject());
        QTest::newRow("empty list") << QVariant(QVariantList()) << QJsonValue(QJsonArray());
        QTest::newRow("empty hash") << QVariant(QVariantHash()) << QJsonValue();
        QTest::newRow("hash") << QVariant(QVariantHash { { QStringLiteral("a"), 1 } })
                              << QJsonValue(QJsonObject { { QStringLiteral("a"), "int(1)" } });
        // A string list becomes an array of tagged strings, which the reader returns as a general
        // list.
        QTest::newRow("string list") << QVariant(QStringList { QStringLiteral("x") })
                                     << QJsonValue(QJsonArray { "string(x)" });
        // Types without a text form give a null JSON value, not an error. That includes a pen in a
        // variant, although the reader understands pen(...): the Base64 text has to come from
        // penToBase64.
        QTest::newRow("time") << QVariant(QTime(12, 0)) << QJsonValue();
        QTest::newRow("byte array") << QVariant(QByteArray("x")) << QJsonValue();
        QTest::newRow("pen in a variant") << QVariant(QPen()) << QJsonValue();
        QTest::newRow("invalid") << QVariant() << QJsonValue();
    }

    void writtenText()
    {
        QFETCH(QVariant, value);
        QFETCH(QJsonValue, written);

        QCOMPARE(zss::variantToJson(value), written);
    }

    // Single value strings, including the fallbacks for malformed ones.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");

        // Tags match in any case, but the text is not trimmed, so the leading space in the next
        // row turns the whole text into a plain string.
        QTest::newRow("tag in capitals") << "RECT(1,2,3,4)" << QVariant(QRectF(1, 2, 3, 4));
        QTest::newRow("space before tag") << " rect(1,2,3,4)" << QVariant(" rect(1,2,3,4)");
        QTest::newRow("unknown tag") << "circle(1,2)" << QVariant("circle(1,2)");
        QTest::newRow("no parentheses") << "plain" << QVariant("plain");
        // The last closing parenthesis lies before the first opening one, so there are no
        // arguments to take and the text stays a string.
        QTest::newRow("closing before opening") << ")x(" << QVariant(")x(");
        // Arguments run from the first opening to the last closing parenthesis. This allows
        // unescaped parentheses inside, and whatever follows the last one is dropped.
        QTest::newRow("last parenthesis counts")
            << "string(Hi (there)) ignored" << QVariant("Hi (there)");
        QTest::newRow("bool is case-sensitive") << "bool(True)" << QVariant(false);
        // A known tag with bad arguments still gives its own type with a default value, here 0,
        // and does not fall back to a string.
        QTest::newRow("int not a number") << "int(x)" << QVariant(0);
        // Reals written with six significant digits are still read, with the precision they have:
        // 1.23457e+06 gives 1234570.
        QTest::newRow("old six-digit real") << "real(1.23457e+06)" << QVariant(1234570.0);
        // All four components are required; three do not imply an opaque colour but give an
        // invalid one.
        QTest::newRow("colour three numbers") << "color(255,0,0)" << QVariant(QColor());
        QTest::newRow("colour with alpha")
            << "color(255,0,0,128)" << QVariant(QColor(255, 0, 0, 128));
        // Fractions are cut off and not rounded: 10.9 gives 10, 20.5 gives 20 and -0.5 gives 0.
        QTest::newRow("colour truncated components")
            << "color(10.9,20.5,-0.5,255)" << QVariant(QColor(10, 20, 0, 255));
        // Components are limited to 0 to 255. The limit has to apply before the conversion to int,
        // since 1e300 does not fit one and that conversion is undefined.
        QTest::newRow("colour out of range")
            << "color(300,-5,1e300,-1e300)" << QVariant(QColor(255, 0, 255, 0));
        // One bad number voids the whole point; the good x of 1 is not kept.
        QTest::newRow("point not a number") << "point(1,x)" << QVariant(QPointF(0, 0));
        // The fallback is the default QSizeF of -1 by -1, which Qt treats as invalid, and not an
        // empty size of 0 by 0.
        QTest::newRow("size without numbers") << "size()" << QVariant(QSizeF(-1, -1));
        QTest::newRow("rect three numbers") << "rect(1,2,3)" << QVariant(QRectF(0, 0, 0, 0));
        QTest::newRow("vec3 two numbers") << "vec3(1,2)" << QVariant(QVector3D());
        QTest::newRow("vec4 empty piece") << "vec4(1,,3,4)" << QVariant(QVector4D());
        // Control points are more lenient than the other number forms: a number without a partner
        // is dropped and the complete pairs stay, while in the next row an unreadable number
        // counts as 0.
        QTest::newRow("control points odd count")
            << "control_points(1,2,3)" << QVariant::fromValue(Points { { 1, 2 } });
        QTest::newRow("control points not a number")
            << "control_points(1,a)" << QVariant::fromValue(Points { { 1, 0 } });
        QTest::newRow("date") << "date(Sat Mar 9 2024)" << QVariant(QDate(2024, 3, 9));
        QTest::newRow("date malformed") << "date(someday)" << QVariant(QDate());
        // The result is a default pen and not a string, so a caller that expects a pen gets a
        // usable one. The next row does the same for brushes.
        QTest::newRow("pen malformed") << "pen(AAAA)" << QVariant(QPen());
        QTest::newRow("brush malformed") << "brush(%%%)" << QVariant(QBrush());
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, expected);

        const QVariant read = zss::stringToVariant(text);
        QCOMPARE(read.userType(), expected.userType());
        QVERIFY2(sameValue(read, expected), qPrintable(zss::variantToJson(read).toString()));
    }

    void parseNumberList_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QVector<double>>("numbers");

        QTest::newRow("numbers") << "1,-2.5,3e2" << QVector<double> { 1, -2.5, 300 };
        QTest::newRow("empty") << "" << QVector<double>();
        // One bad or empty piece empties the whole list. No arguments and malformed ones therefore
        // look the same to the caller, who can tell them from a good list by its size.
        QTest::newRow("empty piece") << "1,,2" << QVector<double>();
        QTest::newRow("trailing comma") << "1,2," << QVector<double>();
        QTest::newRow("word") << "a,1" << QVector<double>();
    }

    void parseNumberList()
    {
        QFETCH(QString, arguments);
        QFETCH(QVector<double>, numbers);

        QCOMPARE(zss::parseNumberList(arguments), numbers);
    }

    // JSON numbers, bools and nulls pass through the reader unchanged; strings are parsed at
    // any depth.
    void decodeVariantKeepsJsonValues()
    {
        // The raw string needs the delimiter json, because the text contains a closing parenthesis
        // followed by a quote, which would end a plain raw string.
        const QJsonObject json =
            QJsonDocument::fromJson(
                R"json({"n": 2, "b": true, "z": null, "l": ["point(1,2)", 3.5], "m": {"s": "string(x)"}})json")
                .object();
        const QVariantMap read = zss::decodeVariant(json.toVariantMap()).toMap();

        // An untagged JSON number is a double even when it is whole; it is the int tag that gives
        // an int.
        QCOMPARE(read.value(QStringLiteral("n")).userType(), int(QMetaType::Double));
        QCOMPARE(read.value(QStringLiteral("n")), QVariant(2.0));
        QCOMPARE(read.value(QStringLiteral("b")), QVariant(true));
        QVERIFY(read.value(QStringLiteral("z")).isNull());
        QCOMPARE(read.value(QStringLiteral("l")), QVariant(QVariantList { QPointF(1, 2), 3.5 }));
        QCOMPARE(read.value(QStringLiteral("m")).toMap().value(QStringLiteral("s")), QVariant("x"));
        QCOMPARE(zss::variantMapToJson({ { QStringLiteral("k"), 1 } }),
                 QJsonObject({ { QStringLiteral("k"), "int(1)" } }));
    }

    // While saving, used local files are written relative to the saved folder; loading
    // resolves them against the folder the index was read from.
    void urlsFollowResourceMapAndLoadFolder()
    {
        // Two folders are used so that a path resolved against the wrong one cannot match by
        // chance.
        QTemporaryDir saved, loaded;
        QVERIFY(saved.isValid() && loaded.isValid());
        // The space and the parentheses check that the name is written without percent-encoding
        // and that url(...) is read up to its last parenthesis.
        const QString used = saved.filePath(QStringLiteral("photo (1).png"));
        const QUrl usedUrl = QUrl::fromLocalFile(used);

        // Outside a save every URL is its own text.
        QCOMPARE(zss::variantToJson(usedUrl), QJsonValue(usedUrl.url()));
        QCOMPARE(zss::variantToJson(usedUrl.toString()), QJsonValue(usedUrl.url()));

        // A filled map is what marks a save: the key is the absolute local path and the value the
        // path inside the saved folder. The same URL that was plain text above now becomes
        // relative.
        zss::resourcePathMap().insert(used, QStringLiteral("image/photo (1).png"));
        QCOMPARE(zss::variantToJson(usedUrl), QJsonValue("url(image/photo (1).png)"));
        // A string that holds the URL of a used file is treated like the URL itself, so properties
        // that keep URLs as text are saved correctly too.
        QCOMPARE(zss::variantToJson(usedUrl.toString()), QJsonValue("url(image/photo (1).png)"));
        QCOMPARE(zss::urlToJson(usedUrl), QJsonValue("url(image/photo (1).png)"));
        // A local file that is not in the map keeps its full URL, even though it lies in the same
        // folder as the used one.
        const QUrl other = QUrl::fromLocalFile(saved.filePath(QStringLiteral("other.png")));
        QCOMPARE(zss::variantToJson(other), QJsonValue(other.url()));
        const QUrl remote(QStringLiteral("http://example.com/a.png"));
        QCOMPARE(zss::variantToJson(remote), QJsonValue("http://example.com/a.png"));
        // A string that is not a file URL keeps its tag even when it names a used file.
        QCOMPARE(zss::variantToJson(used), QJsonValue(QStringLiteral("string(%1)").arg(used)));

        // The text has to be taken while the map is still filled. Clearing the map and setting the
        // load folder afterwards puts the test in the state of a later load.
        const QJsonValue written = zss::variantToJson(usedUrl);
        zss::resourcePathMap().clear();
        zss::setLoadBaseFolder(loaded.path());
        const QString expected =
            QUrl::fromLocalFile(QDir(loaded.path()).filePath(QStringLiteral("image/photo (1).png")))
                .toString();
        // The reader gives the URL as a string and not as a QUrl, so the expected value is a
        // string as well.
        QCOMPARE(zss::stringToVariant(written.toString()), QVariant(expected));
        // An absolute path stays absolute.
        QCOMPARE(zss::stringToVariant(QStringLiteral("url(%1)").arg(used)),
                 QVariant(usedUrl.toString()));
        // The remote URL written as plain text reads back unchanged.
        QCOMPARE(zss::stringToVariant(QStringLiteral("http://example.com/a.png")),
                 QVariant("http://example.com/a.png"));
    }

    void gradientModelRoundTrip()
    {
        ZGradientModel model;
        // The first two stops are added out of order. The checks below expect 1e-7 before
        // 0.1234567, so the model sorts by position.
        model.addGradient(0.1234567, QColor(255, 0, 0, 128));
        model.addGradient(1e-7, QColor(Qt::blue));
        model.addGradient(1.0, QColor());

        const QJsonValue written = zss::variantToJson(QVariant::fromValue(&model));
        const QString text = written.toString();
        // The prefix has 15 characters; with the closing parenthesis that makes the 16 that are
        // taken off the length below to leave just the JSON.
        QVERIFY(text.startsWith(QLatin1String("gradient_model(")));

        // The arguments are a JSON document of stops with colour value strings.
        const QString arguments = text.mid(15, text.size() - 16);
        const QJsonArray stops =
            QJsonDocument::fromJson(arguments.toUtf8()).object().value("gradients").toArray();
        QCOMPARE(stops.size(), 3);
        QCOMPARE(stops.at(0).toObject().value("position").toDouble(), 1e-7);
        QCOMPARE(stops.at(1).toObject().value("color").toString(),
                 QStringLiteral("color(255,0,0,128)"));

        const QVariant read = zss::stringToVariant(text);
        // Reading creates a new model without a parent, and whoever reads it has to delete it. The
        // pointer takes it before the checks, so it is freed when one of them fails.
        QScopedPointer<ZGradientModel> copy(read.value<ZGradientModel *>());
        QVERIFY(copy);
        QVERIFY(!copy->parent());
        QCOMPARE(copy->gradientList().size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(copy->gradientAt(i)->position(), model.gradientAt(i)->position());
            // An invalid colour is written as opaque black.
            const QColor color = model.gradientAt(i)->color();
            QCOMPARE(copy->gradientAt(i)->color(), color.isValid() ? color : QColor(0, 0, 0));
        }
    }

    void gradientModelMalformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<double>>("positions");
        QTest::addColumn<QList<QColor>>("colors");

        // Text that is not JSON still gives a model, without stops, so a caller gets an empty
        // model and not a null pointer.
        QTest::newRow("not json") << "gradient_model(not json)" << QList<double>()
                                  << QList<QColor>();
        // A missing position counts as 0, a colour name is accepted, and an unknown colour keeps
        // its stop with an invalid colour.
        QTest::newRow("named colour and missing position")
            << R"(gradient_model({"gradients":[{"color":"red"},{"position":0.5,"color":"bogus"}]}))"
            << QList<double> { 0, 0.5 } << QList<QColor> { QColor(Qt::red), QColor() };
    }

    void gradientModelMalformed()
    {
        QFETCH(QString, text);
        QFETCH(QList<double>, positions);
        QFETCH(QList<QColor>, colors);

        QScopedPointer<ZGradientModel> model(zss::stringToVariant(text).value<ZGradientModel *>());
        QVERIFY(model);
        QCOMPARE(model->gradientList().size(), positions.size());
        for (int i = 0; i < positions.size(); ++i) {
            QCOMPARE(model->gradientAt(i)->position(), positions.at(i));
            QCOMPARE(model->gradientAt(i)->color(), colors.at(i));
        }
    }

    // Outline text: levels by leading tabs, written and read back as a value string.
    void outlineText_data()
    {
        // The written column differs from the outline where reading normalises it; topLevel lists
        // the texts of the nodes without a parent node.
        QTest::addColumn<QString>("outline");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QStringList>("topLevel");

        QTest::newRow("nested") << "A\n\tB\n\t\tC\nD"
                                << "A\n\tB\n\t\tC\nD" << QStringList { "A", "D" };
        QTest::newRow("siblings at one level") << "A\n\tB\n\tC"
                                               << "A\n\tB\n\tC" << QStringList { "A" };
        // Only tabs set the level. Leading spaces stay in the text, so B is a second top-level
        // node that begins with two spaces.
        QTest::newRow("spaces are text") << "A\n  B"
                                         << "A\n  B" << QStringList { "A", "  B" };
        // A line can go just one level deeper than the one before it: B has two tabs, becomes a
        // child of A and is written with one.
        QTest::newRow("level skipped") << "A\n\t\tB"
                                       << "A\n\tB" << QStringList { "A" };
        // Empty text still gives one node, with an empty text, and not an empty tree.
        QTest::newRow("empty") << ""
                               << "" << QStringList { "" };
        // The empty first node exists in the tree but leaves no line in the written text, so a
        // copy read from that text has one node fewer. The copy is therefore compared by its text
        // and not by its nodes.
        QTest::newRow("leading empty line") << "\nB"
                                            << "B" << QStringList { "", "B" };
    }

    void outlineText()
    {
        QFETCH(QString, outline);
        QFETCH(QString, written);
        QFETCH(QStringList, topLevel);

        ZTextTree tree;
        tree.setTexts(outline);
        QStringList texts;
        for (const ZTextTreeNode *node : tree.nodeList()) {
            texts << node->text();
            // Top-level nodes are QObject children of the tree, which deletes them, but have no
            // parent node. Code that walks up the outline can stop on that null.
            QCOMPARE(node->parent(), &tree);
            QVERIFY(!node->parentNode());
        }
        QCOMPARE(texts, topLevel);
        QCOMPARE(tree.toString(), written);

        const QJsonValue json = zss::variantToJson(QVariant::fromValue(&tree));
        QCOMPARE(json, QJsonValue(QStringLiteral("texttree_model(%1)").arg(written)));
        // The copy comes without a parent, so the test owns it. The path through JSON text also
        // checks that the tabs and line breaks survive escaping.
        QScopedPointer<ZTextTree> copy(
            throughJson(QVariant::fromValue(&tree)).value<ZTextTree *>());
        QVERIFY(copy);
        QVERIFY(!copy->parent());
        QCOMPARE(copy->toString(), written);
    }

    void outlineTextNesting()
    {
        ZTextTree tree;
        tree.setTexts(QStringLiteral("A\n\tB\n\t\tC\nD"));
        const QList<ZTextTreeNode *> top = tree.nodeList();
        QCOMPARE(top.size(), 2);
        const QList<ZTextTreeNode *> a = top.at(0)->childList();
        QCOMPARE(a.size(), 1);
        QCOMPARE(a.at(0)->text(), QStringLiteral("B"));
        QCOMPARE(a.at(0)->parentNode(), top.at(0));
        // For nested nodes the parent node is the QObject parent as well, so deleting a node
        // deletes everything below it.
        QCOMPARE(a.at(0)->parent(), top.at(0));
        QCOMPARE(a.at(0)->childList().size(), 1);
        QCOMPARE(a.at(0)->childList().at(0)->text(), QStringLiteral("C"));
        QVERIFY(top.at(1)->childList().isEmpty());
    }

    // The outline classes are QML types whose declared children nest.
    void outlineTextInQml()
    {
        // The nested elements have no property name, so this works only while both classes declare
        // a default property that takes child nodes.
        QScopedPointer<QObject> object(
            m_core.createQml("import Zekra 1.0\n"
                             "ZTextTree { ZTextTreeNode { text: 'a'; ZTextTreeNode { text: 'b' } }"
                             " ZTextTreeNode { text: 'c' } }"));
        auto *tree = qobject_cast<ZTextTree *>(object.data());
        QVERIFY(tree);
        QCOMPARE(tree->toString(), QStringLiteral("a\n\tb\nc"));
        // invokeMethod returns false unless setTexts is known to the meta-object, so this checks
        // that QML can call it. The new text replaces the declared nodes and does not add to them.
        QVERIFY(
            QMetaObject::invokeMethod(tree, "setTexts", Q_ARG(QString, QStringLiteral("x\n\ty"))));
        QCOMPARE(tree->toString(), QStringLiteral("x\n\ty"));
    }

    // Pens and brushes of every kind survive their Base64 form and the value string around it.
    void brushRoundTrip_data()
    {
        QTest::addColumn<QBrush>("brush");

        QTest::newRow("none") << QBrush();
        QTest::newRow("solid with alpha") << QBrush(QColor(10, 20, 30, 40));
        QTest::newRow("pattern") << QBrush(Qt::green, Qt::Dense4Pattern);
        QLinearGradient linear(QPointF(1234.5678, 1e-7), QPointF(100, 200));
        linear.setColorAt(0, Qt::red);
        linear.setColorAt(0.25, QColor(0, 255, 0, 128));
        linear.setColorAt(1, Qt::blue);
        linear.setSpread(QGradient::ReflectSpread);
        QBrush linearBrush(linear);
        // The transform is part of the brush stream, and without this row a lost one would go
        // unnoticed, as the other brushes have the identity.
        linearBrush.setTransform(QTransform::fromScale(2, 3).rotate(30));
        QTest::newRow("linear gradient with transform") << linearBrush;
        // The focal point differs from the centre, so mixing up the two in the stream would show.
        QRadialGradient radial(QPointF(10, 20), 30, QPointF(12, 22));
        radial.setColorAt(0.5, Qt::yellow);
        radial.setCoordinateMode(QGradient::ObjectBoundingMode);
        QTest::newRow("radial gradient") << QBrush(radial);
        QConicalGradient conical(QPointF(5, 5), 45);
        conical.setColorAt(1, Qt::cyan);
        QTest::newRow("conical gradient") << QBrush(conical);
        QTest::newRow("texture image") << textureBrush(7, 5);
        // A texture can be held as an image or as a pixmap, and the stream says which, so both are
        // covered.
        QTest::newRow("texture pixmap") << QBrush(QPixmap::fromImage(patternImage(3, 4)));
        // The limit itself is still accepted; the hostile streams below use one pixel more and
        // must be refused.
        QTest::newRow("texture at the size limit") << textureBrush(zss::kMaxTextureSide, 1);
    }

    void brushRoundTrip()
    {
        QFETCH(QBrush, brush);

        const QString text = zss::brushToBase64(brush);
        // The stream is pinned to the Qt 5.5 layout.
        QCOMPARE(text, base64Of(brush));
        // The text made by the codec is put into the tag by hand, because variantToJson writes no
        // brushes.
        const QBrush read = zss::stringToVariant("brush(" + text + ")").value<QBrush>();
        QCOMPARE(read.style(), brush.style());
        QCOMPARE(read.color(), brush.color());
        QCOMPARE(read.transform(), brush.transform());
        // Qt compares texture brushes by the identity of their image and not by its pixels, so a
        // copy that was read back would never be equal. Both images are brought to one format
        // first, since decoding a PNG may pick another.
        if (brush.style() == Qt::TexturePattern) {
            QCOMPARE(read.textureImage().convertToFormat(QImage::Format_ARGB32),
                     brush.textureImage().convertToFormat(QImage::Format_ARGB32));
        } else {
            QCOMPARE(read, brush);
        }
    }

    void penRoundTrip_data()
    {
        QTest::addColumn<QPen>("pen");

        QTest::newRow("default") << QPen();
        QTest::newRow("no pen") << QPen(Qt::NoPen);
        QTest::newRow("wide translucent") << QPen(QColor(1, 2, 3, 4), 1234.5678);
        QTest::newRow("dashed gradient") << samplePen();
        QPen textured(textureBrush(4, 4), 3);
        QTest::newRow("textured") << textured;
    }

    void penRoundTrip()
    {
        QFETCH(QPen, pen);

        const QString text = zss::penToBase64(pen);
        QCOMPARE(text, base64Of(pen));
        const QPen read = zss::stringToVariant("pen(" + text + ")").value<QPen>();
        // The pen's comparison includes its brush, so textured pens need the pixel comparison too.
        if (pen.brush().style() == Qt::TexturePattern) {
            QCOMPARE(read.widthF(), pen.widthF());
            QCOMPARE(read.brush().textureImage().convertToFormat(QImage::Format_ARGB32),
                     pen.brush().textureImage().convertToFormat(QImage::Format_ARGB32));
        } else {
            QCOMPARE(read, pen);
        }
    }

    void otherBase64RoundTrips()
    {
        // Unlike the color(...) text, the Base64 form keeps the colour model, so HSV and CMYK
        // colours and even an invalid one come back equal.
        for (const QColor &color : { QColor(1, 2, 3, 4), QColor::fromHsv(200, 100, 50, 25),
                                     QColor::fromCmyk(1, 2, 3, 4), QColor() }) {
            QCOMPARE(zss::colorToBase64(color), base64Of(color));
            QCOMPARE(zss::colorFromBase64(zss::colorToBase64(color)), color);
        }
        const QSizeF size(1234.5678, 1e-7);
        QCOMPARE(zss::sizeFToBase64(size), base64Of(size));
        QCOMPARE(zss::sizeFFromBase64(zss::sizeFToBase64(size)), size);
        const QPainterPath path = samplePath();
        QCOMPARE(zss::painterPathToBase64(path), base64Of(path));
        const QPainterPath read = zss::painterPathFromBase64(zss::painterPathToBase64(path));
        QCOMPARE(read, path);
        QCOMPARE(read.elementAt(0).x, 1234.5678);
        QCOMPARE(read.fillRule(), Qt::WindingFill);
        // An empty path has to survive as well: its element count of 0 is a valid stream and not
        // an error.
        QVERIFY(zss::painterPathFromBase64(zss::painterPathToBase64(QPainterPath())).isEmpty());
    }

    void emptyTextGivesDefaults()
    {
        // Empty text gives the same values as a damaged stream, so a caller cannot tell a missing
        // property from a broken one.
        QCOMPARE(zss::brushFromBase64(QString()), QBrush());
        QCOMPARE(zss::penFromBase64(QString()), QPen());
        QVERIFY(!zss::colorFromBase64(QString()).isValid());
        QCOMPARE(zss::sizeFFromBase64(QString()), QSizeF(-1, -1));
        QCOMPARE(zss::painterPathFromBase64(QString()).elementCount(), 0);
    }

    // Streams from outside: each yields the default value and nothing is built from it.
    void hostileStreams_data()
    {
        // The kind selects the decoder in hostileStreams. A row with a new kind needs a branch
        // there, since the last branch treats the text as a size.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");

        // Real streams to cut short or damage, so that everything up to the chosen place is well
        // formed and the decoder gets that far.
        const QByteArray brush = streamed([](QDataStream &s) { s << textureBrush(2, 2); });
        const QByteArray pen = streamed([](QDataStream &s) { s << samplePen(); });
        const QByteArray path = streamed([](QDataStream &s) { s << samplePath(); });

        QTest::newRow("not base64") << "brush"
                                    << "!!!*";
        // The stream ends with the transform, nine doubles or 72 bytes, so this cut leaves the
        // image whole. The next row cuts inside the PNG itself.
        QTest::newRow("truncated brush") << "brush" << base64(brush.left(brush.size() - 10));
        QTest::newRow("truncated texture") << "brush" << base64(brush.left(brush.indexOf("IEND")));
        QTest::newRow("truncated pen") << "pen" << base64(pen.left(pen.size() - 1));
        QTest::newRow("truncated path") << "path" << base64(path.left(path.size() - 4));
        // Three of the 11 bytes of a colour: the spec and the alpha are there, red is missing. The
        // size row below has 15 of its 16 bytes.
        QTest::newRow("truncated colour") << "color" << base64(QByteArray("\x01\xff\xff", 3));
        QTest::newRow("truncated size") << "size" << base64(QByteArray(15, '\0'));
        // The older layout does not fit what a Qt 5.5 reader expects, and must give the default
        // and not a brush made of shifted fields.
        QTest::newRow("old version brush")
            << "brush" << base64Of(QBrush(Qt::red), QDataStream::Qt_4_0);
        QTest::newRow("old version pen") << "pen" << base64Of(samplePen(), QDataStream::Qt_4_0);

        // The count claims over two billion elements while one follows, so it must be checked
        // before memory is reserved for it.
        QTest::newRow("huge path element count")
            << "path" << base64(pathStream(0x7fffffff, { { 0, 1.0 } }));
        QTest::newRow("negative path element count")
            << "path" << base64(pathStream(-1, { { 0, 1.0 } }));
        // The element types are 0 for a move, 1 for a line, 2 for a curve and 3 for the further
        // points of a curve; 7 is none of them.
        QTest::newRow("bad path element type")
            << "path" << base64(pathStream(2, { { 0, 1.0 }, { 7, 2.0 } }));
        QTest::newRow("path starting without move")
            << "path" << base64(pathStream(2, { { 1, 1.0 }, { 1, 2.0 } }));
        // A curve element must be followed by two curve data elements, which Qt reads without
        // asking for their type. Here a line follows, and in the next row a data element has no
        // curve before it.
        QTest::newRow("curve without its data")
            << "path" << base64(pathStream(3, { { 0, 1.0 }, { 2, 2.0 }, { 1, 3.0 } }));
        QTest::newRow("stray curve data")
            << "path" << base64(pathStream(2, { { 0, 1.0 }, { 3, 2.0 } }));
        // The subpath start is an index into the elements, and 5 lies outside a path that has two.
        QTest::newRow("subpath start outside")
            << "path" << base64(pathStream(2, { { 0, 1.0 }, { 1, 2.0 } }, 5));
        QTest::newRow("bad fill rule")
            << "path" << base64(pathStream(2, { { 0, 1.0 }, { 1, 2.0 } }, 0, 9));
        // A coordinate that is not a number would spread into the bounds and everything computed
        // from them.
        QTest::newRow("path coordinate not finite")
            << "path" << base64(pathStream(2, { { 0, 1.0 }, { 1, qQNaN() } }));

        QTest::newRow("unknown brush style") << "brush" << base64(streamed([](QDataStream &s) {
            s << quint8(200);
            writeColor(s);
            writeTransform(s);
        }));
        QTest::newRow("unknown colour spec")
            << "color" << base64(streamed([](QDataStream &s) { writeColor(s, 42); }));
        // Here the unknown spec sits inside an otherwise complete brush, so the colour check has
        // to work for nested colours too.
        QTest::newRow("brush with unknown colour spec")
            << "brush" << base64(streamed([](QDataStream &s) {
                   s << quint8(Qt::SolidPattern);
                   writeColor(s, -3);
                   writeTransform(s);
               }));
        // After the four ints of the gradient comes a count of 4294967295 stops, with only 11
        // bytes behind it.
        QTest::newRow("huge gradient stop count") << "brush" << base64(streamed([](QDataStream &s) {
            s << quint8(Qt::LinearGradientPattern);
            writeColor(s);
            s << qint32(0) << qint32(0) << qint32(0) << qint32(0) << quint32(0xffffffff);
            writeColor(s);
        }));
        // The count claims 536870912 dashes, which would take 4 GiB as doubles, but two follow.
        // The fields before it are valid, so the reader really reaches the count.
        QTest::newRow("huge dash count") << "pen" << base64(streamed([](QDataStream &s) {
            s << quint16(Qt::CustomDashLine) << false << 1.0 << QBrush(Qt::red) << 2.0
              << quint32(0x20000000) << 1.0 << 2.0;
        }));
        // One pixel over the limit, first in width and then in height, so that each side has to be
        // checked by itself.
        QTest::newRow("oversized texture wide")
            << "brush" << base64Of(textureBrush(zss::kMaxTextureSide + 1, 1));
        QTest::newRow("oversized texture tall")
            << "brush" << base64Of(textureBrush(1, zss::kMaxTextureSide + 1));
        // At four bytes a pixel, 20000 by 20000 would need 1.6 GB, though the stream holds the
        // data of one pixel.
        QTest::newRow("texture header claims huge size")
            << "brush" << base64(brushWithForgedTextureSize(20000, 20000));
        // A pen streams its brush inside its own data, so the texture limit has to hold on that
        // way as well.
        QTest::newRow("pen with oversized texture")
            << "pen" << base64Of(QPen(textureBrush(zss::kMaxTextureSide + 1, 1), 2));
        // The marker 1 announces an image, but what follows does not begin with the PNG signature.
        QTest::newRow("texture that is not png") << "brush" << base64(streamed([](QDataStream &s) {
            s << quint8(Qt::TexturePattern);
            writeColor(s);
            s << true << qint32(1) << QByteArray("BM not a png at all");
            writeTransform(s);
        }));
        QByteArray brokenPng = brush;
        // Four bytes of type and two of zlib header come first, so this hits the compressed data
        // itself. The header with the size stays valid, and the error appears only while decoding.
        brokenPng[brokenPng.indexOf("IDAT") + 6] = '\x55'; // damages the compressed pixels
        QTest::newRow("texture with damaged pixels") << "brush" << base64(brokenPng);
    }

    void hostileStreams()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);

        if (kind == QLatin1String("brush")) {
            // Brushes go through the decoder and through the value string, because the tag must
            // give a default brush too and not fall back to a string.
            QCOMPARE(zss::brushFromBase64(text), QBrush());
            QCOMPARE(zss::stringToVariant("brush(" + text + ")"), QVariant(QBrush()));
        } else if (kind == QLatin1String("pen")) {
            QCOMPARE(zss::penFromBase64(text), QPen());
        } else if (kind == QLatin1String("path")) {
            // A refused path has no elements at all; those read before the bad one must not be
            // left in it.
            QCOMPARE(zss::painterPathFromBase64(text).elementCount(), 0);
        } else if (kind == QLatin1String("color")) {
            QVERIFY(!zss::colorFromBase64(text).isValid());
        } else {
            QCOMPARE(zss::sizeFFromBase64(text), QSizeF(-1, -1));
        }
    }

private:
    // Shared by all tests of the class: initTestCase starts it, cleanupTestCase stops it, and
    // outlineTextInQml creates its objects through it.
    ZekraCoreFixture m_core;
};

ZEKRA_TEST_MAIN(TestZValueString)
#include "tst_zvaluestring.moc"
