// Lengths between pixels and physical units at the document's resolution: the unit functions
// of zMath, the converter object, its change signals and its use from QML.
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "runtime/ZMath.h"
#include "runtime/ZMeasurementTransform.h"
#include "runtime/ZekraCore.h"

#include <QMetaProperty>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {
// The largest finite double, about 1.8e308. converterDefaults expects it, with either sign, as the
// bounds of a fresh converter, and largestValues pushes it through the conversions in both
// directions.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Exactly equal, NaN equal to NaN (QCOMPARE on doubles is fuzzy).
bool same(double a, double b)
{
    // The first test also accepts two infinities of the same sign, and 0.0 against -0.0. The
    // second is needed because NaN == NaN is false, so without it the NaN rows could not pass.
    return a == b || (std::isnan(a) && std::isnan(b));
}

using ZTestCompare::nearRelative;

// The arguments appear more than once in the expansion, so an expression with side effects may run
// more than once. A failure returns from the calling function, which therefore has to return void.
// Seventeen significant digits are enough to tell any two doubles apart in the message.
#define COMPARE_EXACT(actual, expected)                                                            \
    QVERIFY2(                                                                                      \
        same(actual, expected),                                                                    \
        qPrintable(QStringLiteral("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))
// For results that pass through a rounded factor such as 96 / 2.54. The exact test comes first so
// that equal infinities and zeros pass without relying on a relative distance; otherwise the limit
// is 1e-12 of the size, roughly 1e-10 for a length of 96 pixels.
#define COMPARE_CLOSE(actual, expected)                                                            \
    QVERIFY2(                                                                                      \
        same(actual, expected) || nearRelative(actual, expected, 1e-12),                           \
        qPrintable(QStringLiteral("%1 != %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)))

// Records, in order, the change signals of the converted values.
struct SignalLog
{
    // The lambdas hold a pointer to this log, but their connections end with the converter and not
    // with the log. The converter must therefore emit none of these signals once the log is gone,
    // and the log must not be copied or moved while its names are expected to grow.
    explicit SignalLog(ZMeasurementTransform &t)
    {
        using T = ZMeasurementTransform;
        const QList<QPair<void (T::*)(), QString>> all {
            { &T::valueChanged, "value" },
            { &T::minValueChanged, "minValue" },
            { &T::maxValueChanged, "maxValue" },
        };
        for (const auto &entry : all) {
            // Copied out of the table entry so that the lambda keeps its own string after the
            // table is destroyed at the end of the constructor.
            const QString name = entry.second;
            QObject::connect(&t, entry.first, &t, [this, name] { names.append(name); });
        }
    }
    // Grows by one entry per emitted signal, so a signal sent twice shows twice. A test may clear
    // it to look at a later step alone.
    QStringList names;
};
} // namespace

// Qt Test runs initTestCase once, then init before every test function and every data row, and
// cleanupTestCase at the end. A slot ending in _data fills the table for the slot of the same name
// without that ending, which reads the current row through QFETCH.
class TestZMeasurementTransform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Made before any document exists: it must not stop the process, and converts at the
        // default resolution.
        ZMeasurementTransform early;
        // At 96 pixels per inch 192 pixels are 192 / 96 = 2 inches, and half an inch is 0.5 * 96 =
        // 48 pixels. This has to come before the core is started, or it would no longer cover a
        // converter without a document.
        early.setMeasurement(ZMeasurementTransform::M_Inch);
        early.setPixelSize(192);
        COMPARE_EXACT(early.value(), 2.0);
        COMPARE_EXACT(early.getPixelSize(0.5), 48.0);

        QVERIFY(m_core.start());
    }
    void cleanupTestCase() { m_core.stop(); }
    // Rows set the resolution to 300, 0 or even NaN. Setting it back before each row lets tests
    // such as largestValues and converterDefaults divide by a plain 96, whatever ran before them.
    void init() { document().setDPI(96); }

    // Each row: unit code, document resolution, a value in that unit and its pixels; exact when
    // both directions must give the number itself, not merely a close one.
    void conversions_data()
    {
        // The type of each column has to match both the value streamed into the rows and the type
        // named in QFETCH. That is why the numbers are written as 96.0 and not 96: an int streamed
        // into a double column stops the test.
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<bool>("exact");

        QTest::newRow("pixel") << 0 << 96.0 << 12.5 << 12.5 << true;
        QTest::newRow("inch at 96") << 1 << 96.0 << 1.0 << 96.0 << true;
        QTest::newRow("fractional inch") << 1 << 96.0 << 0.3 << 28.8 << false;
        // One inch is 2.54 cm, so a centimetre is 96 / 2.54 = 37.795... pixels and a millimetre a
        // tenth of that. The A4 row gives 210 * 96 / 25.4 = 793.70... pixels. The factor is not a
        // round binary number, hence the comparison within a tolerance.
        QTest::newRow("centimetre at 96") << 2 << 96.0 << 1.0 << 37.795275590551178 << false;
        QTest::newRow("millimetre at 96") << 3 << 96.0 << 1.0 << 3.7795275590551181 << false;
        QTest::newRow("A4 width in mm") << 3 << 96.0 << 210.0 << 793.70078740157476 << false;
        QTest::newRow("negative centimetres") << 2 << 96.0 << -2.54 << -96.0 << false;
        QTest::newRow("zero inches") << 1 << 96.0 << 0.0 << 0.0 << true;
        // Codes outside the known units, here 7 and -1, pass the number through unchanged, just as
        // code 0 does.
        QTest::newRow("unknown code 7") << 7 << 96.0 << 5.0 << 5.0 << true;
        QTest::newRow("negative code") << -1 << 96.0 << 5.0 << 5.0 << true;
        QTest::newRow("inch at 300") << 1 << 300.0 << 2.0 << 600.0 << true;
        // 96 pixels at 300 per inch are 0.32 inches, and 0.32 * 2.54 = 0.8128 cm.
        // followsDocumentResolution reaches the same number by changing the resolution under a
        // living converter.
        QTest::newRow("centimetre at 300") << 2 << 300.0 << 0.8128 << 96.0 << false;
        QTest::newRow("millimetre at 72") << 3 << 72.0 << 25.4 << 72.0 << false;
        QTest::newRow("pixel at 300") << 0 << 300.0 << 7.0 << 7.0 << true;
    }

    void conversions()
    {
        QFETCH(int, unit);
        QFETCH(double, dpi);
        QFETCH(double, value);
        QFETCH(double, pixels);
        QFETCH(bool, exact);

        document().setDPI(dpi);
        ZMath &math = zMath();
        ZMeasurementTransform converter;
        converter.setMeasurement(unit);
        converter.setPixelSize(pixels);

        const double toPixels = math.getPixelSizeByMeasurement(unit, value);
        const double toValue = math.getMeasurementValueByPixel(unit, pixels);
        if (exact) {
            COMPARE_EXACT(toPixels, pixels);
            COMPARE_EXACT(toValue, value);
        } else {
            COMPARE_CLOSE(toPixels, pixels);
            COMPARE_CLOSE(toValue, value);
        }
        // The converter gives the very numbers of the unit functions.
        COMPARE_EXACT(math.getPixelSizeByMeasurement(unit, value, -1), toPixels);
        COMPARE_EXACT(converter.getPixelSize(value), toPixels);
        COMPARE_EXACT(converter.value(), toValue);
        COMPARE_EXACT(converter.valueFromPixel(pixels), toValue);
        // Back and forth through the unit ends close to where it started.
        COMPARE_CLOSE(math.getMeasurementValueByPixel(unit, toPixels), value);
    }

    void givenResolution_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("setDpi");
        QTest::addColumn<double>("pixels");

        // Two inches at the given 300 are 600 pixels. Had the document's 72 been used, the result
        // would be 144, so the row tells the two sources apart.
        QTest::newRow("inch at 300") << 1 << 2.0 << 300.0 << 600.0;
        QTest::newRow("centimetre at 254") << 2 << 1.0 << 254.0 << 100.0;
        // Zero is taken as given and yields 2 * 0 = 0 pixels. Only a negative argument, as in the
        // last row, falls back to the document: 2 * 72 = 144.
        QTest::newRow("zero is a resolution") << 1 << 2.0 << 0.0 << 0.0;
        QTest::newRow("zero for millimetres") << 3 << 2.0 << 0.0 << 0.0;
        QTest::newRow("pixels ignore it") << 0 << 2.0 << 300.0 << 2.0;
        QTest::newRow("negative means the document's") << 1 << 2.0 << -5.0 << 144.0;
    }

    // An explicit resolution wins over the document's, which is set to 72 here.
    void givenResolution()
    {
        QFETCH(int, unit);
        QFETCH(double, value);
        QFETCH(double, setDpi);
        QFETCH(double, pixels);

        document().setDPI(72);
        COMPARE_CLOSE(zMath().getPixelSizeByMeasurement(unit, value, setDpi), pixels);
    }

    // Infinities and NaN go through the arithmetic untouched; nothing is clamped.
    void nonFiniteAndExtremeValues_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("pixels");

        // Each row is checked in both directions, which works because infinity stays infinity
        // whether it is multiplied or divided by a finite positive factor, and NaN stays NaN.
        QTest::newRow("infinite inches") << 1 << kInf << kInf;
        QTest::newRow("negative infinite mm") << 3 << -kInf << -kInf;
        QTest::newRow("NaN centimetres") << 2 << kNaN << kNaN;
        QTest::newRow("NaN pixels") << 0 << kNaN << kNaN;
    }

    void nonFiniteAndExtremeValues()
    {
        QFETCH(int, unit);
        QFETCH(double, value);
        QFETCH(double, pixels);

        COMPARE_EXACT(zMath().getPixelSizeByMeasurement(unit, value), pixels);
        COMPARE_EXACT(zMath().getMeasurementValueByPixel(unit, pixels), value);
    }

    // The unbounded defaults stay finite in every unit; beyond them lies infinity.
    void largestValues()
    {
        // Dividing by 96 makes the number smaller, so it cannot overflow. The opposite direction,
        // two checks further down, multiplies by 96 and exceeds the range of a double.
        COMPARE_EXACT(zMath().getMeasurementValueByPixel(1, kMax), kMax / 96);
        // The expected value divides by the pixels per millimetre. Multiplying by 25.4 first would
        // already overflow to infinity, so the order of the operations matters for a bound this
        // large.
        COMPARE_EXACT(zMath().getMeasurementValueByPixel(3, -kMax), -kMax / (96 / 25.4));
        COMPARE_EXACT(zMath().getPixelSizeByMeasurement(1, kMax), kInf);
        COMPARE_EXACT(zMath().getPixelSizeByMeasurement(2, -kMax), -kInf);
    }

    // A resolution without a unit length leaves pixel values as pixels instead of dividing
    // by zero; unit to pixel multiplies as usual.
    void unusableDocumentResolution_data()
    {
        QTest::addColumn<double>("dpi");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -96.0;
        QTest::newRow("NaN") << kNaN;
    }

    void unusableDocumentResolution()
    {
        QFETCH(double, dpi);

        document().setDPI(dpi);
        ZMeasurementTransform converter;
        converter.setMeasurement(ZMeasurementTransform::M_CM);
        converter.setPixelSize(50);
        const QRegularExpression warning(QStringLiteral("resolution"));
        // Each ignoreMessage call covers one warning, has to stand before the call that writes it,
        // and makes the test fail if the warning never comes. So both the converter and the unit
        // function have to report the resolution.
        QTest::ignoreMessage(QtWarningMsg, warning);
        COMPARE_EXACT(converter.value(), 50.0);
        QTest::ignoreMessage(QtWarningMsg, warning);
        COMPARE_EXACT(zMath().getMeasurementValueByPixel(1, 50), 50.0);
        // Pixels need no resolution, so no warning is announced for unit 0.
        COMPARE_EXACT(zMath().getMeasurementValueByPixel(0, 50), 50.0);
        // With zero the product is zero whatever the unit factor is. The rows with a negative
        // resolution and with NaN leave this direction unchecked.
        if (dpi == 0)
            COMPARE_EXACT(converter.getPixelSize(3), 0.0);
    }

    void converterDefaults()
    {
        ZMeasurementTransform converter;
        COMPARE_EXACT(converter.pixelSize(), 0.0);
        // The literal is the same number as kMax. The bounds are finite rather than infinite, so
        // they also stay finite after the change to inches below, which divides them by 96.
        COMPARE_EXACT(converter.maxPixelSize(), 1.7976931348623157e308);
        COMPARE_EXACT(converter.minPixelSize(), -1.7976931348623157e308);
        QCOMPARE(converter.measurement(), int(ZMeasurementTransform::M_Pixel));
        COMPARE_EXACT(converter.value(), 0.0);
        COMPARE_EXACT(converter.maxValue(), kMax);
        COMPARE_EXACT(converter.minValue(), -kMax);

        converter.setMeasurement(ZMeasurementTransform::M_Inch);
        COMPARE_EXACT(converter.minValue(), -1.7976931348623157e308 / 96);
        COMPARE_EXACT(converter.maxValue(), 1.7976931348623157e308 / 96);
    }

    // The bounds only give minValue and maxValue; the pixel size is not held inside them.
    void pixelSizeNotClamped()
    {
        ZMeasurementTransform converter;
        converter.setMaxPixelSize(100);
        converter.setMinPixelSize(10);
        // 500 lies far outside the range of 10 to 100 set before it and has to survive unchanged.
        // In inches that reads as about 5.21, while the bounds read as about 1.04 and 0.10.
        converter.setPixelSize(500);
        converter.setMeasurement(ZMeasurementTransform::M_Inch);
        COMPARE_EXACT(converter.pixelSize(), 500.0);
        COMPARE_CLOSE(converter.value(), 500.0 / 96);
        COMPARE_CLOSE(converter.maxValue(), 100.0 / 96);
        COMPARE_CLOSE(converter.minValue(), 10.0 / 96);
    }

    // Each row writes one stored property of a converter holding pixelSize 100, maxPixelSize
    // infinity, minPixelSize -100 and measurement 2: whether the property announces the write,
    // and the converted values announced after it, in order.
    void setters_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("notifies");
        QTest::addColumn<QStringList>("converted");

        // The order counts, because the log keeps the order of emission and the lists are compared
        // entry by entry. A change of unit alters all three converted values, while a change of
        // one size alters only the value derived from it.
        const QStringList all { "maxValue", "minValue", "value" };
        QTest::newRow("pixelSize changes") << QByteArray("pixelSize") << QVariant(120.0)
                                           << QVariant(120.0) << true << QStringList { "value" };
        // A step of 1e-13 on 100 is a different double but only 1e-15 of the size, and counts as
        // no change: the stored number stays exactly 100. The next row's step of 1e-9, which is
        // 1e-11 of the size, is already a change.
        QTest::newRow("pixelSize 1e-13 away") << QByteArray("pixelSize") << QVariant(100 + 1e-13)
                                              << QVariant(100.0) << false << QStringList();
        QTest::newRow("pixelSize 1e-9 away")
            << QByteArray("pixelSize") << QVariant(100 + 1e-9) << QVariant(100 + 1e-9) << true
            << QStringList { "value" };
        QTest::newRow("pixelSize to zero") << QByteArray("pixelSize") << QVariant(0.0)
                                           << QVariant(0.0) << true << QStringList { "value" };
        QTest::newRow("maxPixelSize changes")
            << QByteArray("maxPixelSize") << QVariant(4000.0) << QVariant(4000.0) << true
            << QStringList { "maxValue" };
        // Infinity minus infinity is NaN, so a comparison based on the difference alone would see
        // a change here. Writing the infinity already held must stay silent.
        QTest::newRow("maxPixelSize same infinity") << QByteArray("maxPixelSize") << QVariant(kInf)
                                                    << QVariant(kInf) << false << QStringList();
        QTest::newRow("minPixelSize changes")
            << QByteArray("minPixelSize") << QVariant(1.0) << QVariant(1.0) << true
            << QStringList { "minValue" };
        QTest::newRow("minPixelSize same") << QByteArray("minPixelSize") << QVariant(-100.0)
                                           << QVariant(-100.0) << false << QStringList();
        QTest::newRow("measurement changes")
            << QByteArray("measurement") << QVariant(3) << QVariant(3) << true << all;
        QTest::newRow("measurement same")
            << QByteArray("measurement") << QVariant(2) << QVariant(2) << false << QStringList();
        QTest::newRow("measurement unknown code")
            << QByteArray("measurement") << QVariant(7) << QVariant(7) << true << all;
    }

    void setters()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, written);
        QFETCH(QVariant, stored);
        QFETCH(bool, notifies);
        QFETCH(QStringList, converted);

        // The starting values are written before the spy and the log exist, so their own signals
        // are not counted.
        ZMeasurementTransform converter;
        converter.setPixelSize(100);
        converter.setMaxPixelSize(kInf);
        converter.setMinPixelSize(-100);
        converter.setMeasurement(ZMeasurementTransform::M_CM);
        const QMetaProperty meta =
            converter.metaObject()->property(converter.metaObject()->indexOfProperty(property));
        // Watches the change signal that the property itself declares, found through the
        // meta-object, so one test body serves all four properties.
        QSignalSpy own(&converter, meta.notifySignal());
        SignalLog log(converter);

        // setProperty returns false for a name the class does not declare, which catches a
        // mistyped row. It says nothing about whether the setter accepted or ignored the value;
        // the checks below do that.
        QVERIFY(converter.setProperty(property, written));
        if (stored.userType() == QMetaType::Double)
            COMPARE_EXACT(converter.property(property).toDouble(), stored.toDouble());
        else
            QCOMPARE(converter.property(property), stored);
        QCOMPARE(own.count(), notifies ? 1 : 0);
        QCOMPARE(log.names, converted);
    }

    // NaN is no length: the setters refuse it with a warning and keep what they hold.
    void notANumberRefused_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("pixelSize") << QByteArray("pixelSize");
        QTest::newRow("maxPixelSize") << QByteArray("maxPixelSize");
        QTest::newRow("minPixelSize") << QByteArray("minPixelSize");
    }

    void notANumberRefused()
    {
        QFETCH(QByteArray, property);

        ZMeasurementTransform converter;
        // 42 differs from the defaults of all three properties, so a refusal that keeps the value
        // can be told from one that resets it.
        converter.setProperty(property, 42.0);
        QSignalSpy own(&converter,
                       converter.metaObject()
                           ->property(converter.metaObject()->indexOfProperty(property))
                           .notifySignal());
        SignalLog log(converter);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QString::fromLatin1(property) + ".*not a number"));
        converter.setProperty(property, kNaN);
        COMPARE_EXACT(converter.property(property).toDouble(), 42.0);
        QCOMPARE(own.count(), 0);
        QVERIFY(log.names.isEmpty());
    }

    void followsDocumentResolution()
    {
        ZMeasurementTransform converter;
        converter.setMeasurement(ZMeasurementTransform::M_CM);
        converter.setPixelSize(96);
        // 96 pixels at 96 per inch are one inch, or 2.54 cm. At 300 per inch the same pixels are
        // 0.32 inches, or 0.8128 cm: the pixel size is what is stored, and the centimetres follow
        // from it.
        COMPARE_CLOSE(converter.value(), 2.54);
        SignalLog log(converter);

        document().setDPI(300);
        QCOMPARE(log.names, (QStringList { "maxValue", "minValue", "value" }));
        COMPARE_CLOSE(converter.value(), 0.8128);
        COMPARE_EXACT(converter.pixelSize(), 96.0);
        COMPARE_EXACT(converter.getPixelSize(0.8128), zMath().getPixelSizeByMeasurement(2, 0.8128));

        // An unchanged resolution is no change.
        log.names.clear();
        document().setDPI(300);
        QVERIFY(log.names.isEmpty());
    }

    // The page-size fields bind the converter in QML; bindings follow unit and resolution.
    void bindingsFromQml()
    {
        QScopedPointer<QObject> object(
            m_core.createQml("import QtQml 2.2\n"
                             "import Zekra 1.0\n"
                             "QtObject {\n"
                             "  property int unit: ZMeasurementTransform.M_MM\n"
                             "  property ZMeasurementTransform width: ZMeasurementTransform {\n"
                             "    pixelSize: 960; measurement: unit\n"
                             "  }\n"
                             "  property real shown: width.value\n"
                             "  property real floor: width.minValue\n"
                             "  function pixelsFor(v) { return width.getPixelSize(v) }\n"
                             "}\n"));
        // 960 pixels at 96 per inch are 10 inches, or 254 mm. At 192 per inch they are 5 inches,
        // or 127 mm, and after the change of unit they read as 5. Nobody writes to the converter
        // in between, so the new numbers can only arrive through its change signals.
        QVERIFY(object);
        QCOMPARE(object->property("unit").toInt(), 3);
        COMPARE_CLOSE(object->property("shown").toDouble(), 254.0);
        COMPARE_CLOSE(object->property("floor").toDouble(), -kMax / (96 / 25.4));

        document().setDPI(192);
        COMPARE_CLOSE(object->property("shown").toDouble(), 127.0);

        object->setProperty("unit", int(ZMeasurementTransform::M_Inch));
        COMPARE_EXACT(object->property("shown").toDouble(), 5.0);
        QVariant pixels;
        // A QML function with untyped parameters takes and returns QVariant, so both arguments
        // have to be wrapped as such for the call to be found. The result is 1.5 * 192 = 288
        // pixels.
        QVERIFY(QMetaObject::invokeMethod(object.data(), "pixelsFor",
                                          Q_RETURN_ARG(QVariant, pixels), Q_ARG(QVariant, 1.5)));
        COMPARE_EXACT(pixels.toDouble(), 288.0);
    }

private:
    ZekraCoreFixture m_core;
};

// The class with Q_OBJECT is declared in a .cpp, so the code that moc generates for it has to be
// included below.
ZEKRA_TEST_MAIN(TestZMeasurementTransform)
#include "tst_zmeasurementtransform.moc"
