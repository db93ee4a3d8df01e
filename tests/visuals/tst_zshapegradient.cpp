// Shape gradients: the value string of the gradient parameters, the list form that the
// "gradient" and "penGradient" properties exchange, the four gradient types built from it, the
// ends of the linear gradient, and the parameters in a shape's "style_data".
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "visuals/ZGradientPara.h"
#include "visuals/ZStyleShape.h"

#include <QConicalGradient>
#include <QJsonObject>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QSignalSpy>

#include <cmath>
#include <limits>

namespace {

// Takes the numbers in the order of the text form: x, y, indent, angle, type. The list form runs
// type, angle, indent, x, y, so the same values change places between para() and redToBlue().
ZGradientParaFill para(double x, double y, double indent, double angle, int type)
{
    ZGradientParaFill p;
    p.locationX = x;
    p.locationY = y;
    p.indent = indent;
    p.angle = angle;
    p.type = type;
    return p;
}

QVariantList stop(double position, const QColor &color)
{
    return QVariantList { position, color };
}

// The list form of a gradient from red to blue.
QVariantList redToBlue(int type, double angle = 0, double indent = 100, double x = 0.5,
                       double y = 0.5)
{
    // Five numbers come first, then one nested list per stop. redToBlue(0) gives 0, 0, 100, 0.5,
    // 0.5, [0, red], [1, blue].
    return QVariantList { type, angle, indent, x, y, stop(0, Qt::red), stop(1, Qt::blue) };
}

using ZTestCompare::near;

} // namespace

// Qt Test runs each private slot as a case, and repeats a slot once per row of the slot with the
// same name plus "_data". Shapes and records are locals of their case, so no case depends on
// another having run first.
class TestZShapeGradient : public QObject
{
    Q_OBJECT

private slots:
    void readValueString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<ZGradientParaFill>("expected");
        // The record that readValueString() fills starts with 9 in all five fields. A rejected row
        // expects those nines back, which also catches a reader that stores the first numbers
        // before it meets the bad one.
        const ZGradientParaFill unchanged = para(9, 9, 9, 9, 9);
        QTest::newRow("five numbers")
            << "gradient_para(0.5,0.5,60,45,0)" << true << para(0.5, 0.5, 60, 45, 0);
        QTest::newRow("another tag") << "para(1,2,3,4,1)" << true << para(1, 2, 3, 4, 1);
        // 2.9 has to become 2. Rounding would give 3, which is a different gradient type.
        QTest::newRow("type truncated")
            << "gradient_para(0,0,0,0,2.9)" << true << para(0, 0, 0, 0, 2);
        QTest::newRow("four numbers") << "gradient_para(1,2,3,4)" << false << unchanged;
        QTest::newRow("six numbers") << "gradient_para(1,2,3,4,5,6)" << false << unchanged;
        QTest::newRow("not a number") << "gradient_para(1,2,x,4,5)" << false << unchanged;
        QTest::newRow("empty piece") << "gradient_para(1,2,,4,5)" << false << unchanged;
        QTest::newRow("no parentheses") << "gradient_para 1,2,3,4,5" << false << unchanged;
        // Both parentheses are present here, so finding them is not enough; the opening one has to
        // come first.
        QTest::newRow("reversed parentheses") << ")1,2,3,4,5(" << false << unchanged;
        // Qt's number conversion accepts "nan" and "inf" as doubles, so these two rows need a
        // check for finite values and not just for a failed conversion.
        QTest::newRow("nan") << "gradient_para(nan,2,3,4,5)" << false << unchanged;
        QTest::newRow("infinity") << "gradient_para(1,2,inf,4,5)" << false << unchanged;
    }

    void readValueString()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(ZGradientParaFill, expected);
        ZGradientParaFill fill = para(9, 9, 9, 9, 9);
        QCOMPARE(zss::gradientParaFromString(text, fill), accepted);
        QCOMPARE(fill, expected);

        // The pen record reads the same text the same way.
        ZGradientParaPen pen;
        // Matches the 9 that rejected rows carry in expected.type, so the type comparison below
        // works for both outcomes.
        pen.type = 9;
        zss::gradientParaFromString(text, pen);
        QCOMPARE(pen.type, expected.type);
        // The indent was not preset, so a rejected text must leave the 0 that a new pen record
        // starts with. Accepted rows give their own value, such as 60 in the first row.
        QCOMPARE(pen.indent, accepted ? expected.indent : 0.0);
    }

    void writeValueString()
    {
        QCOMPARE(zss::gradientParaToString(para(0.5, 0.5, 60, 45, 0)),
                 QStringLiteral("gradient_para(0.5,0.5,60,45,0)"));
        // The angle is left unset on purpose: the fourth number of the expected text is the 0 of a
        // new record.
        ZGradientParaPen pen;
        pen.locationX = 0.5;
        pen.locationY = 0.5;
        pen.indent = 80;
        pen.type = 1;
        QCOMPARE(zss::gradientParaToString(pen), QStringLiteral("gradient_para(0.5,0.5,80,0,1)"));

        // Every number survives a save and a load exactly.
        const ZGradientParaFill precise = para(0.1234567, 1.0 / 3, -2.5e-7, 359.99999999, 3);
        const QString text = zss::gradientParaToString(precise);
        // The comma right after the 7 shows that extra precision does not turn 0.1234567 into a
        // longer run of digits.
        QVERIFY2(text.startsWith(QLatin1String("gradient_para(0.1234567,")), qPrintable(text));
        ZGradientParaFill back;
        QVERIFY(zss::gradientParaFromString(text, back));
        QCOMPARE(back, precise);
    }

    void linearList()
    {
        ZStyleShape shape(false);
        QSignalSpy fill(&shape, &ZStyleShape::fillChanged);
        shape.setGradient(redToBlue(0));
        // One call changes both the brush and the parameters but must be announced once.
        QCOMPARE(fill.count(), 1);
        QCOMPARE(shape.fillStyle(), int(Qt::LinearGradientPattern));
        // The cast is not checked at run time. It relies on the style comparison above, which
        // leaves the case on failure before a brush of another kind could be misread.
        const auto *linear = static_cast<const QLinearGradient *>(shape.brush().gradient());
        QCOMPARE(linear->coordinateMode(), QGradient::ObjectBoundingMode);
        QVERIFY(near(linear->start(), QPointF(0, 0.5), 1e-9));
        QVERIFY(near(linear->finalStop(), QPointF(1, 0.5), 1e-9));
        QCOMPARE(linear->stops(),
                 (QGradientStops { { 0, QColor(Qt::red) }, { 1, QColor(Qt::blue) } }));
        QCOMPARE(shape.gradient(), redToBlue(0));
        QCOMPARE(shape.fillGradientPara(), para(0.5, 0.5, 100, 0, 0));
    }

    // Type 3 mirrors the ramp; the list form gives back only the stops that were set.
    void reflectedList()
    {
        ZStyleShape shape(false);
        shape.setGradient(redToBlue(3));
        QCOMPARE(shape.fillStyle(), int(Qt::LinearGradientPattern));
        const QGradientStops stops = shape.brush().gradient()->stops();
        // Each stop at p appears at p / 2 and again near 1 - p / 2. Red at 0 lands on 0 and 1,
        // blue at 1 lands on both sides of the middle, so two stops become four.
        QCOMPARE(stops.size(), 4);
        QCOMPARE(stops.at(0), QGradientStop(0, QColor(Qt::red)));
        QCOMPARE(stops.at(1), QGradientStop(0.5, QColor(Qt::blue)));
        QCOMPARE(stops.at(2).second, QColor(Qt::blue));
        // The second blue sits just past the middle because QGradient keeps one stop per position;
        // at exactly 0.5 it would replace the first blue and leave three stops.
        QVERIFY(stops.at(2).first > 0.5 && stops.at(2).first < 0.50001);
        QCOMPARE(stops.at(3), QGradientStop(1, QColor(Qt::red)));
        // Reading back has to undo the mirroring: two stops at 0 and 1, not the four held by the
        // brush.
        QCOMPARE(shape.gradient(), redToBlue(3));
    }

    void radialAndConical()
    {
        ZStyleShape shape(false);
        shape.setGradient(redToBlue(1, 0, 100, 0.25, 0.75));
        QCOMPARE(shape.fillStyle(), int(Qt::RadialGradientPattern));
        const auto *radial = static_cast<const QRadialGradient *>(shape.brush().gradient());
        // Indent 100 gives a fill radius of 0.5, half the bounding box. The same indent gives 1.0
        // for the pen further down.
        QCOMPARE(radial->radius(), 0.5);
        QCOMPARE(radial->center(), QPointF(0.25, 0.75));
        QCOMPARE(radial->focalPoint(), QPointF(0.25, 0.75));
        QCOMPARE(radial->coordinateMode(), QGradient::ObjectBoundingMode);
        QCOMPARE(shape.gradient().first().toInt(), 1);

        // A pen's radial radius is twice a fill's; the pen keeps its width and cap.
        shape.setRoundPen(true);
        // Created after setRoundPen(), so only what setPenGradient() emits is counted.
        QSignalSpy stroke(&shape, &ZStyleShape::strokeChanged);
        shape.setPenGradient(redToBlue(1, 0, 100, 0.5, 0.5));
        QCOMPARE(stroke.count(), 1);
        const auto *penRadial =
            static_cast<const QRadialGradient *>(shape.pen().brush().gradient());
        QCOMPARE(penRadial->radius(), 1.0);
        // 1.5 is the width of a new shape, as this case never sets one. It would be lost if the
        // gradient were put into a fresh pen instead of the existing one.
        QCOMPARE(shape.lineWidth(), 1.5);
        QVERIFY(shape.roundPen());
        QCOMPARE(shape.penGradient(), redToBlue(1, 0, 100, 0.5, 0.5));

        shape.setGradient(redToBlue(2, 90));
        QCOMPARE(shape.fillStyle(), int(Qt::ConicalGradientPattern));
        const auto *conical = static_cast<const QConicalGradient *>(shape.brush().gradient());
        // Angle 90 in the list becomes 360 on the Qt gradient, while the list read back must still
        // say 90. The getter therefore cannot hand out Qt's angle unchanged.
        QCOMPARE(conical->angle(), 360.0);
        QCOMPARE(conical->center(), QPointF(0.5, 0.5));
        QCOMPARE(shape.gradient(), redToBlue(2, 90));
    }

    // Lists the shape cannot build from change nothing, or only the parameters.
    void listsWithoutGradient_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<bool>("storesParameters");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // Type 7 has no gradient, but its five numbers are valid and are kept: x 0.1, y 0.2,
        // indent 20, angle 10, type 7.
        QTest::newRow("type 7") << redToBlue(7, 10, 20, 0.1, 0.2) << true;
        // The parameters need five leading numbers, so this list is one short and nothing is
        // stored.
        QTest::newRow("four items") << QVariantList { 0, 0, 100, 0.5 } << false;
        QTest::newRow("three items") << QVariantList { 1, 0, 100 } << false;
        QTest::newRow("angle not a number") << redToBlue(0, nan) << false;
        QVariantList huge = redToBlue(0);
        // 1e12 is finite but far above the largest 32-bit int, 2147483647, so the range has to be
        // checked before the type is converted.
        huge.replace(0, 1e12);
        QTest::newRow("type out of range") << huge << false;
    }

    void listsWithoutGradient()
    {
        QFETCH(QVariantList, list);
        QFETCH(bool, storesParameters);
        ZStyleShape shape(false);
        const QBrush before = shape.brush();
        QSignalSpy fill(&shape, &ZStyleShape::fillChanged);
        shape.setGradient(list);
        QCOMPARE(shape.brush(), before);
        // No signal is expected even for type 7, where the parameters do change, because the brush
        // stays the same.
        QCOMPARE(fill.count(), 0);
        QCOMPARE(shape.fillGradientPara(),
                 storesParameters ? para(0.1, 0.2, 20, 10, 7) : ZGradientParaFill());
        // Stored parameters alone do not make a list: without a gradient brush the result is
        // empty, for type 7 too.
        QVERIFY(shape.gradient().isEmpty());
    }

    void stopsOutsideTheRamp()
    {
        QLinearGradient gradient;
        const double nan = std::numeric_limits<double>::quiet_NaN();
        ZStyleShape::applyGradientStops(gradient,
                                        { 0, 1, 2, stop(-0.5, Qt::red), stop(nan, Qt::red),
                                          stop(0.25, Qt::green), stop(1.5, Qt::red),
                                          QVariantList { 0.75 } },
                                        false);
        // Of the eight items only green at 0.25 remains. The plain numbers, the positions -0.5,
        // nan and 1.5, and the item without a colour add no stop. With no stop set at all,
        // QGradient would report its default black to white pair.
        QCOMPARE(gradient.stops(), (QGradientStops { { 0.25, QColor(Qt::green) } }));
    }

    // The ends of the linear gradient: indent 100 spans the whole box, one angle per quarter
    // and one outside 0 to 360; a smaller indent and a moved location on the last rows.
    void linearEnds_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("indent");
        QTest::addColumn<QPointF>("location");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        const QPointF middle(0.5, 0.5);
        QTest::newRow("0") << 0.0 << 100.0 << middle << QPointF(0, 0.5) << QPointF(1, 0.5);
        // Projections of (0, 0) and (100, 100) onto the axis at 30 degrees.
        QTest::newRow("30") << 30.0 << 100.0 << middle << QPointF(-0.0915063509, 0.1584936491)
                            << QPointF(1.0915063509, 0.8415063509);
        QTest::newRow("90") << 90.0 << 100.0 << middle << QPointF(0.5, 0) << QPointF(0.5, 1);
        // At 135 degrees the axis points left and down, as y grows downwards, so the ramp starts
        // at the top right corner and ends at the bottom left.
        QTest::newRow("135") << 135.0 << 100.0 << middle << QPointF(1, 0) << QPointF(0, 1);
        QTest::newRow("225") << 225.0 << 100.0 << middle << QPointF(1, 1) << QPointF(0, 0);
        QTest::newRow("315") << 315.0 << 100.0 << middle << QPointF(0, 1) << QPointF(1, 0);
        // Outside 0 to 360 the angle is not wrapped to 40; both ends stay at (0, 0).
        QTest::newRow("400") << 400.0 << 100.0 << middle << QPointF(0, 0) << QPointF(0, 0);
        // The ends are again both (0, 0) before the move. A location 0.25 right of the middle
        // shifts them by twice that, to x 0.5.
        QTest::newRow("-10, moved")
            << -10.0 << 100.0 << QPointF(0.75, 0.5) << QPointF(0.5, 0) << QPointF(0.5, 0);
        // Indent 50 gives a ramp 0.5 long, from 0.25 to 0.75 around the middle. Location 0.6 is
        // 0.1 off the middle and shifts it by 0.2, to 0.45 and 0.95.
        QTest::newRow("indent 50, moved")
            << 0.0 << 50.0 << QPointF(0.6, 0.5) << QPointF(0.45, 0.5) << QPointF(0.95, 0.5);
        QTest::newRow("indent 0") << 0.0 << 0.0 << middle << QPointF(0.5, 0.5) << QPointF(0.5, 0.5);
    }

    void linearEnds()
    {
        QFETCH(double, angle);
        QFETCH(double, indent);
        QFETCH(QPointF, location);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        const QLinearGradient gradient =
            ZStyleShape::makeLinearGradient(angle, indent, location.x(), location.y());
        QCOMPARE(gradient.coordinateMode(), QGradient::ObjectBoundingMode);
        QVERIFY2(
            near(gradient.start(), start, 1e-9),
            qPrintable(
                QStringLiteral("start %1,%2").arg(gradient.start().x()).arg(gradient.start().y())));
        QVERIFY2(near(gradient.finalStop(), end, 1e-9),
                 qPrintable(QStringLiteral("end %1,%2")
                                .arg(gradient.finalStop().x())
                                .arg(gradient.finalStop().y())));
    }

    // The parameters are saved beside gradient brushes only, in their exact values.
    void styleData()
    {
        ZStyleShape shape(false);
        shape.setGradient(redToBlue(3, 0.1234567, 80, 0.3, 0.7));
        QJsonObject json;
        // The flag selects the direction: false writes the shape into json, true further down
        // reads json into the shape.
        shape.onSerialize(json, false);
        QJsonObject style = json.value("style_data").toObject();
        QCOMPARE(style.value("fillGradientPara").toString(),
                 QStringLiteral("gradient_para(0.3,0.7,80,0.1234567,3)"));
        // The pen has no gradient here, so its key must be absent, not present with default
        // numbers.
        QVERIFY(!style.contains("penGradientPara"));

        ZStyleShape copy(false);
        copy.onSerialize(json, true);
        QCOMPARE(copy.fillGradientPara(), shape.fillGradientPara());
        QCOMPARE(copy.brush(), shape.brush());
        QCOMPARE(copy.gradient(), shape.gradient());

        // A value that does not parse leaves the record as it was.
        style.insert("fillGradientPara", "gradient_para(1,2,3,4)");
        // QJsonObject is a value type, so style is a separate copy and the edit takes effect only
        // once it is put back into json.
        json.insert("style_data", style);
        copy.onSerialize(json, true);
        // The copy still holds the values of the first load, so equality with the source shape
        // shows that the four-number text changed nothing.
        QCOMPARE(copy.fillGradientPara(), shape.fillGradientPara());

        // Records with numbers that are not finite are never stored.
        ZGradientParaFill bad = para(0, 0, 0, 0, 0);
        // Only the angle is infinite. The other fields are valid zeros that differ from the stored
        // 0.3, 0.7, 80 and 3, so storing just the finite part would be noticed too.
        bad.angle = std::numeric_limits<double>::infinity();
        copy.setFillGradientPara(bad);
        QCOMPARE(copy.fillGradientPara(), shape.fillGradientPara());
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after the class for
// Q_OBJECT to link.
ZEKRA_TEST_MAIN(TestZShapeGradient)

#include "tst_zshapegradient.moc"
