// The JSON text the save writes: byte for byte what QJsonDocument::toJson gives for the same
// object, indented and compact, for awkward numbers, strings, nesting and key orders, for
// every JSON file of the shipped library and for many random numbers and strings.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/storage/ZJsonText.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>

// Compares zss::jsonText with Qt's own writer as the reference, so no expected text is stored
// here. Table rows, files read from disk and generated values all end up in a QJsonObject that
// goes to sameAsLibrary, which tries both layouts and leaves a message about the first difference
// for QVERIFY2. The metatype declaration serves the table, whose typed column carries such objects
// from the data slot to the test.
Q_DECLARE_METATYPE(QJsonObject)

namespace {

// Where the two texts first differ, for the failure message.
QByteArray firstDifference(const QByteArray &expected, const QByteArray &actual)
{
    int at = 0;
    // When one text is a prefix of the other, the loop ends at the shorter one's size, and that
    // excerpt simply stops there.
    while (at < expected.size() && at < actual.size() && expected.at(at) == actual.at(at))
        ++at;
    // The window starts 20 bytes before the difference and is 60 long. For at = 5, mid(-15, 60)
    // loses the part before the start and gives bytes 0 to 44.
    return "at byte " + QByteArray::number(at) + ": expected \"" + expected.mid(at - 20, 60) +
        "\", written \"" + actual.mid(at - 20, 60) + "\"";
}

bool sameAsLibrary(const QJsonObject &object, QByteArray *why)
{
    // Indented runs first. The first layout that differs ends the check, so a message about the
    // indented text says nothing about the compact one.
    for (const bool compact : { false, true }) {
        const QByteArray expected = QJsonDocument(object).toJson(compact ? QJsonDocument::Compact
                                                                         : QJsonDocument::Indented);
        const QByteArray written = zss::jsonText(object, compact);
        if (written != expected) {
            *why = (compact ? "compact " : "indented ") + firstDifference(expected, written);
            return false;
        }
    }
    return true;
}

QJsonObject numbers(const QList<double> &values)
{
    QJsonArray array;
    for (double value : values)
        array.append(value);
    return QJsonObject { { QStringLiteral("n"), array } };
}

// Each string is used as an array element, as a key and as a value, because keys need the same
// escaping. Equal strings would merge in the keyed object but stay separate in the array.
QJsonObject strings(const QStringList &values)
{
    QJsonArray array;
    QJsonObject keyed;
    for (const QString &value : values) {
        array.append(value);
        keyed.insert(value, value);
    }
    return QJsonObject { { QStringLiteral("s"), array }, { QStringLiteral("k"), keyed } };
}

// Builds text from single UTF-16 units, so that it can hold NUL and unpaired surrogates, which do
// not form valid Unicode text.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t u : list)
        text.append(QChar(u));
    return text;
}

} // namespace

class TestZJsonText : public QObject
{
    Q_OBJECT

private slots:
    void matchesLibraryWriter_data();
    void matchesLibraryWriter();
    void matchesOnShippedFiles();
    void matchesOnRandomValues();
};

void TestZJsonText::matchesLibraryWriter_data()
{
    QTest::addColumn<QJsonObject>("object");
    const double inf = std::numeric_limits<double>::infinity();
    const double twoTo64 = 18446744073709551616.0;

    QTest::newRow("empty") << QJsonObject();
    // The values sit around the points where a shortcut through an integer type could go wrong:
    // 2^53, 2^62, and 2^64 with its neighbours 2^64 - 2048 and 2^64 + 4096. -1e19 is below the
    // qint64 range.
    QTest::newRow("integral doubles") << numbers({ 0,
                                                   -0.0,
                                                   1,
                                                   -1,
                                                   7,
                                                   100,
                                                   1e15,
                                                   -123456789,
                                                   9007199254740991.0,
                                                   9007199254740992.0,
                                                   9007199254740994.0,
                                                   1e17,
                                                   -1e19,
                                                   4611686018427387904.0,
                                                   std::nextafter(twoTo64, 0),
                                                   twoTo64,
                                                   std::nextafter(twoTo64, inf),
                                                   1e20,
                                                   -1e20,
                                                   1e21,
                                                   1e300 });
    // Includes the smallest subnormal, the smallest normal and the largest double. 1e16 + 0.5 is
    // really a whole number: doubles near 1e16 are 2 apart, so the half is rounded away.
    QTest::newRow("fractions") << numbers({ 0.1, -0.5, 1.0 / 3, 2.5e-5, 1e-7, 123456.789,
                                            34.68669927922383, 5e-324, 2.2250738585072014e-308,
                                            1.7976931348623157e308, -1.5e-300, 0.30000000000000004,
                                            1e16 + 0.5 });
    // JSON has no notation for these three, so what counts is the library's choice of replacement.
    QTest::newRow("not finite") << numbers({ std::nan(""), inf, -inf });
    // A double cannot hold 2^60 + 1 or 2^63 - 1, so their last digits depend on how the library
    // stores integers. The writer has to follow it either way.
    QTest::newRow("integers") << QJsonObject {
        { QStringLiteral("small"), 42 },
        { QStringLiteral("large"), QJsonValue(qint64(1) << 60) },
        { QStringLiteral("odd large"), QJsonValue((qint64(1) << 60) + 1) },
        { QStringLiteral("lowest"), QJsonValue(std::numeric_limits<qint64>::min()) },
        { QStringLiteral("highest"), QJsonValue(std::numeric_limits<qint64>::max()) },
    };
    QTest::newRow("escapes") << strings(
        { QString(), QStringLiteral("\"quoted\""), QStringLiteral("back\\slash/slash"),
          QStringLiteral("tab\tnew\nreturn\rfeed\fback\b"), units({ 0, 1, 0x1f, 0x7f, 'x' }) });
    // 0x80, 0x7ff and 0x800 are the edges between UTF-8 sequences of different length, and the
    // pair 0xdbff, 0xdfff is the last code point, U+10FFFF. Unpaired halves must be replaced just
    // as the library does it.
    QTest::newRow("unicode") << strings(
        { QStringLiteral("形状1 é ß"), QString::fromUtf8("\xF0\x9F\x98\x80 emoji"),
          units({ 0x80, 0x7ff, 0x800, 0xfffd, 0xffff }),
          units({ 'a', 0xd800 }), // a high surrogate at the end
          units({ 0xd800, 'y', 0xdc00 }), // lone halves
          units({ 0xd83d, 0xd83d, 0xde00 }), // a high one before a pair
          units({ 0xdc00, 0xdc01 }), // two low ones
          units({ 0xdbff, 0xdfff }) });
    QJsonObject nested;
    QJsonObject inner { { QStringLiteral("e"), QJsonObject() },
                        { QStringLiteral("a"), QJsonArray() } };
    // Each pass wraps the previous object once more, so the indentation grows through 40 levels,
    // with empty containers at each of them.
    for (int depth = 0; depth < 40; ++depth)
        inner = QJsonObject { { QStringLiteral("d"), inner },
                              { QStringLiteral("l"),
                                QJsonArray { QJsonObject(), QJsonArray(), depth } } };
    nested.insert(QStringLiteral("deep"), inner);
    QTest::newRow("empty containers, deep nesting") << nested;
    // QJsonObject sorts its keys, so the insertion order here must not show in the text: "10"
    // comes before "9" and "Alpha" before "alpha".
    QJsonObject ordered;
    for (const QString &key :
         { QStringLiteral("zeta"), QStringLiteral("Alpha"), QStringLiteral("alpha"), QString(),
           QStringLiteral("é"), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("a\"b") })
        ordered.insert(key, QJsonArray { QJsonValue(), false, true, key });
    QTest::newRow("key order, mixed arrays") << ordered;
}

void TestZJsonText::matchesLibraryWriter()
{
    QFETCH(QJsonObject, object);
    QByteArray why;
    QVERIFY2(sameAsLibrary(object, &why), why.constData());
}

void TestZJsonText::matchesOnShippedFiles()
{
    const QString library =
        QDir(ZekraCoreFixture::shippedTemplateFolder()).absoluteFilePath(QStringLiteral(".."));
    int files = 0;
    QDirIterator it(library, { QStringLiteral("*.json") }, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
        // jsonText takes an object, so files with another top level, or that do not parse, are
        // passed over and not counted.
        if (!document.isObject())
            continue;
        QByteArray why;
        QVERIFY2(sameAsLibrary(document.object(), &why),
                 qPrintable(file.fileName() + QStringLiteral(": ") + QString::fromUtf8(why)));
        ++files;
    }
    // Without a lower limit the test would pass on a wrong or empty folder, having compared
    // nothing.
    QVERIFY2(files >= 50, qPrintable(QStringLiteral("%1 files in %2").arg(files).arg(library)));
}

void TestZJsonText::matchesOnRandomValues()
{
    // Numbers from all of the double's bit patterns and from the ranges documents hold, and
    // strings of any UTF-16 units, surrogates included.
    QRandomGenerator random(20261218);
    // One array collects all 82,000 values (20,000 times four numbers, then 2,000 strings) for a
    // single comparison. The fixed seed makes a failure repeat.
    QJsonArray values;
    for (int i = 0; i < 20000; ++i) {
        const quint64 bits = random.generate64();
        double any = 0;
        // Copying the bits also yields NaNs, infinities and subnormals, which arithmetic on random
        // numbers would hardly reach.
        std::memcpy(&any, &bits, sizeof(any));
        values.append(any);
        values.append(random.bounded(10000.0) - 5000.0);
        // Gives numbers with at most two decimals, between -100000 and 100000.
        values.append(std::round(random.bounded(2e7) - 1e7) / 100);
        // A shift of 1 to 63 clears the top bit, so these whole numbers are never negative and
        // range from 0 or 1 up to nearly 2^63.
        values.append(double(qint64(bits >> random.bounded(1, 64))));
    }
    for (int i = 0; i < 2000; ++i) {
        QString text;
        const int length = random.bounded(12);
        for (int k = 0; k < length; ++k) {
            // A quarter of the units is ASCII, a quarter surrogates and half anything, so pairs,
            // lone halves and escapes meet within strings of 0 to 11 units.
            const quint32 pick = random.bounded(4);
            text.append(QChar(char16_t(pick == 0       ? random.bounded(0x80)
                                           : pick == 1 ? 0xd800 + random.bounded(0x800)
                                                       : random.bounded(0x10000))));
        }
        values.append(text);
    }
    QByteArray why;
    QVERIFY2(sameAsLibrary(QJsonObject { { QStringLiteral("values"), values } }, &why),
             why.constData());
}

ZEKRA_TEST_GUILESS_MAIN(TestZJsonText)
#include "tst_zjsontext.moc"
