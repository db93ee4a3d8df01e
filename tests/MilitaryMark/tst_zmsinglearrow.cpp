// The six single attack arrows: their outlines, handles, handle drags and factor lists.
#include "ZTestCompare.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMSingleArrowBase.h"
#include "visuals/ZClassRegistry.h"

#include <QLineF>
#include <QPainterPath>

#include <memory>

using ZTestCompare::near;
using ZTestPoints::describeFactors;
using ZTestPoints::describePoint;
using ZTestPoints::describePoints;
using ZTestPoints::handlePoints;
using ZTestPoints::nearFactors;

namespace {

// The name must be that of a single arrow. The dynamic cast gives null for another kind of mark,
// and the tests use the result without checking it.
std::unique_ptr<ZMSingleArrowBase> makeArrow(const QByteArray &name)
{
    auto *mark = static_cast<ZMilitaryMarkBase *>(createObjectByClassName(name));
    return std::unique_ptr<ZMSingleArrowBase>(dynamic_cast<ZMSingleArrowBase *>(mark));
}

// The corners of the outline: move, line and cubic end points, repeats dropped.
QList<QPointF> vertices(const QPainterPath &path)
{
    // QPainterPath stores a cubic as one CurveToElement followed by two CurveToDataElements: first
    // control point, second control point, end point. A data element that follows another data
    // element is thus an end point. For a move and one cubic, elements 0 and 3 are kept and 1 and
    // 2 skipped.
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool end = e.type == QPainterPath::MoveToElement ||
            e.type == QPainterPath::LineToElement ||
            (e.type == QPainterPath::CurveToDataElement &&
             path.elementAt(i - 1).type == QPainterPath::CurveToDataElement);
        // Compares with the previous corner alone, so a final corner that returns to the first one
        // stays in the list. The tests of closed outlines need it there.
        if (end && (points.isEmpty() || !near(points.last(), QPointF(e), 1e-12)))
            points << QPointF(e);
    }
    return points;
}

// The default arrow (0, 0) -> (100, 0): see the outline test of the arrow base.
constexpr double kHead = 100 * 0.334563;
// The neck lies f1 * f3 of the length behind the tip: 33.4563 * 0.8014 = 26.81, so x = 73.19.
constexpr double kNeckX = 100 - kHead * 0.8014;
// The neck width is a share of the neck's distance from the tip, not of the head length: 26.81 *
// 0.2874 / 2 = 3.85 on either side.
constexpr double kNeckHalf = kHead * 0.8014 * 0.2874 / 2;
constexpr double kBarbX = 100 - kHead;
// The head width is a share of the head length: 33.4563 * 0.60625 / 2 = 10.14 on either side of
// the axis.
constexpr double kBarbHalf = kHead * 0.60625 / 2;

// A length of 100 makes the factors easy to read as distances: the tail factor 0.25 gives a tail
// 25 wide, hence the corners at -12.5 and 12.5.
const QList<QPointF> kLine { QPointF(0, 0), QPointF(100, 0) };
// In the order of factors(): head length, head width, neck position, neck width, tail width,
// notch. Tests replace entries by index, so the order matters.
const QList<double> kDefaults { 0.334563, 0.60625, 0.8014, 0.2874, 0.25, 0.1 };

} // namespace

// Tests share the pattern of setting or loading points, dragging a handle through setCp() at
// innerCps().size() plus its number, then reading back factors or outline. Handle 0 is the barb, 1
// the barb base, 2 the neck; what follows depends on the arrow.
class TestZMSingleArrow : public QObject
{
    Q_OBJECT

private slots:
    void curveOutline()
    {
        auto arrow = makeArrow("ZMArrowCurve");
        arrow->setInnerCps(kLine, false);
        const QList<QPointF> outline = vertices(arrow->markPath());
        const QList<QPointF> expected {
            QPointF(0, -12.5), QPointF(kNeckX, -kNeckHalf), QPointF(kBarbX, -kBarbHalf),
            QPointF(100, 0),   QPointF(kBarbX, kBarbHalf),  QPointF(kNeckX, kNeckHalf),
            QPointF(0, 12.5)
        };
        // The outline runs from the tail corner at negative y over the tip to the one at positive
        // y. Its corners are exact products of the factors, so 1e-4 leaves room for rounding
        // alone.
        QVERIFY2(near(outline, expected, 1e-4), qPrintable(describePoints(outline)));
        // Barb, barb base, neck corner, right tail corner.
        const QList<QPointF> expectedHandles { QPointF(kBarbX, -kBarbHalf), QPointF(kBarbX, 0),
                                               QPointF(kNeckX, kNeckHalf), QPointF(0, 12.5) };
        QVERIFY2(near(handlePoints(*arrow), expectedHandles, 1e-4),
                 qPrintable(describePoints(handlePoints(*arrow))));
        QVERIFY(nearFactors(arrow->factors(), kDefaults));
    }

    // While it is drawn the head grows with the arrow: f1 = f6 = tail width / length of the
    // attached points * f2.
    void curveCreatingGrowsHead()
    {
        auto arrow = makeArrow("ZMArrowCurve");
        arrow->setInnerCps(kLine, true);
        // The tail edge (25) and the line from a tail corner to the tip (100.78) make up the
        // length, so the head factor is 25 / 125.78 * 0.60625 = 0.1205.
        const double expected = 25 / (25 + QLineF(0, 12.5, 100, 0).length()) * 0.60625;
        // Pins the formula above to a plain number, so that a slip in the test's own arithmetic
        // shows up here and not as a fault of the arrow.
        QVERIFY(near(expected, 0.1205, 1e-4));
        QVERIFY(near(arrow->headLengthFactor(), expected, 1e-9));
        QVERIFY(near(arrow->notchFactor(), expected, 1e-9));
        // Corner 2 is the first barb, at 100 - 12.05 = 87.95. This proves that the new factor
        // reached the outline as well as the factor list.
        QVERIFY(near(vertices(arrow->markPath()).at(2).x(), 100 - 100 * expected, 1e-4));
    }

    // The tail is a single point, so the outline starts and ends on the first inner point and
    // there is no handle for a tail corner. The tail factor 0.25 is listed all the same.
    void toLargeWidensFromTheTail()
    {
        auto arrow = makeArrow("ZMArrowToLarge");
        arrow->setInnerCps({ QPointF(10, 10), QPointF(60, 60), QPointF(150, 40) }, false);
        const QList<QPointF> outline = vertices(arrow->markPath());
        QCOMPARE(outline.first(), QPointF(10, 10));
        QCOMPARE(outline.last(), QPointF(10, 10));
        QCOMPARE(handlePoints(*arrow).size(), 3);
        QVERIFY(nearFactors(arrow->factors(), { 0.15, 0.8, 1.0, 0.2874, 0.25, 0.1 }));
    }

    // The tail is as wide as the neck, whatever the axis, also after a handle drag and a
    // moved point.
    void equalWidthTail_data()
    {
        QTest::addColumn<QList<QPointF>>("points");

        QTest::newRow("two points") << kLine;
        QTest::newRow("bent") << QList<QPointF> { QPointF(0, 0), QPointF(80, 60), QPointF(200, 0) };
        QTest::newRow("short last segment")
            << QList<QPointF> { QPointF(0, 0), QPointF(150, 20), QPointF(160, 30) };
        QTest::newRow("zigzag") << QList<QPointF> { QPointF(0, 0), QPointF(40, 90),
                                                    QPointF(120, 60), QPointF(150, 200),
                                                    QPointF(260, 180) };
    }
    void equalWidthTail()
    {
        QFETCH(QList<QPointF>, points);

        auto arrow = makeArrow("ZMArrowCurveEW");
        // The tip is the anchor for finding the other corners: the barbs are one step away on
        // either side and the neck corners two. Requiring an index of at least 2 also rejects -1,
        // the result for a missing tip, before at() is called with it.
        auto check = [&arrow]() {
            const QList<QPointF> outline = vertices(arrow->markPath());
            const int tip = outline.indexOf(arrow->innerCps().last());
            QVERIFY2(tip >= 2, qPrintable(describePoints(outline)));
            // The straight tail edge closes the outline back on the first corner.
            QCOMPARE(outline.last(), outline.first());
            // The last corner repeats the first, so the second tail corner is the one before it.
            const double tail = QLineF(outline.first(), outline.at(outline.size() - 2)).length();
            const double neck = QLineF(outline.at(tip - 2), outline.at(tip + 2)).length();
            // The tolerance grows with the neck but does not shrink below 1e-4 for necks narrower
            // than 1.
            QVERIFY2(near(tail, neck, 1e-4 * qMax(1.0, neck)),
                     qPrintable(QStringLiteral("tail %1, neck %2").arg(tail).arg(neck)));
        };
        arrow->setInnerCps(points, false);
        check();
        const int inner = arrow->innerCps().size();
        const QPointF neck = arrow->cp(inner + 2);
        // Pulls the neck handle away from the tip to one and a half times its distance, which
        // moves it outwards too. The tail has to follow the new neck width.
        arrow->setCp(inner + 2, neck + (neck - arrow->innerCps().last()) * 0.5);
        check();
        arrow->setInnerCp(0, points.first() + QPointF(-30, 10));
        check();
    }

    // Two points gain a third, twice their distance from their middle on the left; the
    // corners are ordered so that the first three points are clockwise.
    void twoFootedPoints_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("expected");

        // The middle is (50, 0) and the points are 100 apart, so the tip lies 200 away at (50,
        // -200). The reversed pair below has its left on the other side and gets (50, 200).
        QTest::newRow("two points gain the tip")
            << QByteArray("ZMArrowTwoFoot2") << kLine
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(50, -200) };
        QTest::newRow("reversed pair gains the tip on its left")
            << QByteArray("ZMArrowTwoFoot2Close")
            << QList<QPointF> { QPointF(100, 0), QPointF(0, 0) }
            << QList<QPointF> { QPointF(100, 0), QPointF(0, 0), QPointF(50, 200) };
        // The order shows in the sign of the cross product of the first two edges: 20000 for these
        // points, -20000 once the feet are swapped. It is negative in all four expected lists.
        QTest::newRow("anticlockwise corners swapped")
            << QByteArray("ZMArrowTwoFoot2")
            << QList<QPointF> { QPointF(100, 0), QPointF(0, 0), QPointF(50, -200) }
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(50, -200) };
        QTest::newRow("clockwise corners kept")
            << QByteArray("ZMArrowTwoFoot2Close")
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(60, -100),
                                QPointF(40, -300) }
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(60, -100),
                                QPointF(40, -300) };
    }
    void twoFootedPoints()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, expected);

        auto arrow = makeArrow(name);
        arrow->setInnerCps(points, false);
        QVERIFY2(near(arrow->innerCps(), expected, 1e-9),
                 qPrintable(describePoints(arrow->innerCps())));
        const QList<QPointF> outline = vertices(arrow->markPath());
        QCOMPARE(outline.first(), expected.at(0));
        QCOMPARE(outline.contains(expected.last()), true);
        // ZMArrowTwoFoot2Close has a fourth handle for its notch.
        QCOMPARE(handlePoints(*arrow).size(), name == "ZMArrowTwoFoot2" ? 3 : 4);
        // One fewer than the other single arrows: the feet themselves set the tail width, so there
        // is no factor for it.
        QCOMPARE(arrow->factors().size(), 5);
    }

    // Handle drags on arrows (0, 0) -> (100, 0) with their default factors.
    void handleDrags_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<QList<double>>("expected");

        const QByteArray curve("ZMArrowCurve");
        // Takes the list by value, so changing one entry leaves kDefaults alone.
        auto with = [](int index, double value, QList<double> factors = kDefaults) {
            factors[index] = value;
            return factors;
        };
        // The position asks for (100 + 50) / 100 = 1.5. The cap just below 1 keeps the head
        // shorter than the arrow.
        QTest::newRow("barb base to beyond the tail caps the head length")
            << curve << 1 << QPointF(-50, 0) << with(0, 0.9999);
        QTest::newRow("barb base halfway to the tip")
            << curve << 1 << QPointF(100 - kHead / 2, 0) << with(0, 0.334563 / 2);
        QTest::newRow("barb base beyond the tip stays")
            << curve << 1 << QPointF(120, 0) << kDefaults;
        // The width scales with the distance from the axis: 20.28 / 10.14 doubles 0.60625 to
        // 1.2125.
        QTest::newRow("barb twice as far out")
            << curve << 0 << QPointF(kBarbX, -2 * kBarbHalf) << with(1, 2 * 0.60625);
        QTest::newRow("barb across the axis keeps the width")
            << curve << 0 << QPointF(kBarbX, 5) << kDefaults;
        // The floor is f4 / f3 = 0.3586. Together with the neck's cap of f2 * f3 below, it keeps
        // f4 <= f2 * f3 whichever of the two handles is dragged.
        QTest::newRow("barb no wider than the neck")
            << curve << 0 << QPointF(kBarbX, -1) << with(1, 0.2874 / 0.8014);
        // The position asks for 50 / 33.46, about 1.49, and stops at 1.0, the barb base. The width
        // is scaled from the neck as it was before the drag, so 3.85 beside the axis leaves f4
        // unchanged.
        QTest::newRow("neck beyond the barbs caps its position")
            << curve << 2 << QPointF(50, kNeckHalf) << with(2, 1.0);
        // The position asks for 20 / 3.85 times the width; the cap is 0.60625 * 0.8014 = 0.4858.
        QTest::newRow("neck no wider than the barbs")
            << curve << 2 << QPointF(kNeckX, 20) << with(3, 0.60625 * 0.8014);
        QTest::newRow("neck across the axis keeps the width")
            << curve << 2 << QPointF(kNeckX, -5) << kDefaults;
        QTest::newRow("tail corner twice as far out")
            << curve << 3 << QPointF(0, 25) << with(4, 0.5);
        QTest::newRow("tail corner across the axis keeps the width")
            << curve << 3 << QPointF(0, -5) << kDefaults;
        // Index 2 + 4 is one past the last control point; such a call must change nothing.
        QTest::newRow("no such handle") << curve << 4 << QPointF(0, 50) << kDefaults;

        // The equal-width arrow: head 15 long, neck at the barb base, 2.1555 half wide; its
        // tail factor follows the neck (f4 * f3 * f1).
        const QList<double> ew { 0.15, 0.8, 1.0, 0.2874, 0.2874 * 0.15, 0.1 };
        QTest::newRow("equal width: the neck changes only its width")
            << QByteArray("ZMArrowCurveEW") << 2 << QPointF(70, 2 * 2.1555)
            << QList<double> { 0.15, 0.8, 1.0, 2 * 0.2874, 2 * 0.2874 * 0.15, 0.1 };
        QTest::newRow("equal width: only three handles")
            << QByteArray("ZMArrowCurveEW") << 3 << QPointF(0, 50) << ew;
        // At x = 70 the neck would be 30 behind the tip, twice the head length of 15, so its
        // position stays at the cap of 1.0. Unlike the equal-width arrow, the tail factor keeps
        // its 0.25 when the neck widens.
        QTest::newRow("widening arrow: the neck moves and widens")
            << QByteArray("ZMArrowToLarge") << 2 << QPointF(70, 2 * 2.1555)
            << QList<double> { 0.15, 0.8, 1.0, 2 * 0.2874, 0.25, 0.1 };
    }
    void handleDrags()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, handle);
        QFETCH(QPointF, pos);
        QFETCH(QList<double>, expected);

        auto arrow = makeArrow(name);
        arrow->setInnerCps(kLine, false);
        // The handles start at index 2 because these arrows keep the two points of kLine. A
        // two-footed arrow would add a third point and shift them by one.
        arrow->setCp(2 + handle, pos);
        QVERIFY2(nearFactors(arrow->factors(), expected),
                 qPrintable(describeFactors(arrow->factors())));
    }

    // The notch moves only towards the tip, in proportion to its distance from the tail line.
    // A notch on the tail line gives no proportion and stays.
    void notchDrag_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("notch");
        QTest::addColumn<double>("depth");
        QTest::addColumn<double>("expected");

        const QList<QPointF> feet { QPointF(0, -20), QPointF(0, 20), QPointF(100, 0) };
        const QByteArray swallow("ZMArrowCurveSwallow");
        const QByteArray twoFoot("ZMArrowTwoFoot2Close");
        // depth is the new distance from the tail line as a multiple of the current one, so 0.1 *
        // 2 gives 0.2. A negative value stands for a fixed point behind the line.
        QTest::newRow("swallow: twice as deep") << swallow << kLine << 4 << 0.1 << 2.0 << 0.2;
        QTest::newRow("swallow: behind the tail line stays")
            << swallow << kLine << 4 << 0.1 << -1.0 << 0.1;
        QTest::newRow("swallow: almost onto the tail line")
            << swallow << kLine << 4 << 0.1 << 0.01 << 0.001;
        QTest::newRow("swallow: notch on the tail line stays")
            << swallow << kLine << 4 << 0.0 << 3.0 << 0.0;
        QTest::newRow("two-footed: half as deep") << twoFoot << feet << 3 << 0.1 << 0.5 << 0.05;
        QTest::newRow("two-footed: notch on the tail line stays")
            << twoFoot << feet << 3 << 0.0 << 3.0 << 0.0;
    }
    void notchDrag()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, handle);
        QFETCH(double, notch);
        QFETCH(double, depth);
        QFETCH(double, expected);

        auto arrow = makeArrow(name);
        QList<double> factors = arrow->factors();
        // The notch is the last entry both in the list of six and in the list of five, so one line
        // serves either kind of arrow.
        factors.last() = notch;
        arrow->load(points, factors);
        const int index = arrow->innerCps().size() + handle;
        // The tail line runs along the y axis through the tail's middle (0, 0); the notch lies
        // on the axis towards +x.
        const QPointF current = arrow->cp(index);
        QVERIFY2(near(current.y(), 0, 1e-9) && current.x() >= 0,
                 qPrintable(describePoint(current)));
        const QPointF pos = depth < 0 ? QPointF(-10, 0) : QPointF(current.x() * depth, 0);
        // With a notch of 0 the current x is 0 too, and any multiple of it would be no drag at
        // all. A fixed point at x = 30 makes sure the handle is really pulled.
        arrow->setCp(index, notch == 0 ? QPointF(30, 0) : pos);
        QVERIFY2(near(arrow->notchFactor(), expected, 1e-4),
                 qPrintable(QString::number(arrow->notchFactor())));
        // Scaling by the ratio of two distances would divide by zero for a notch on the tail line;
        // the rows with notch 0 cover that.
        QVERIFY(ZTestPoints::allFinite(arrow->factors()));
    }

    // Factors come back in the order factors() lists them; a list too short for the arrow, or
    // one holding a number that is not finite, is ignored.
    void parseFactors_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<double>>("factors");
        QTest::addColumn<QList<double>>("expected");

        const QList<double> six { 0.3, 0.5, 0.7, 0.2, 0.4, 0.15 };
        // The same values as above without the fifth, the tail width, so the notch 0.15 follows
        // the neck width directly.
        const QList<double> five { 0.3, 0.5, 0.7, 0.2, 0.15 };
        QTest::newRow("six for the curved arrow") << QByteArray("ZMArrowCurve") << six << six;
        QTest::newRow("five are too few for the curved arrow")
            << QByteArray("ZMArrowCurveSwallow") << five << kDefaults;
        QTest::newRow("five for the two-footed arrow")
            << QByteArray("ZMArrowTwoFoot2") << five << five;
        // A short list is refused as a whole: none of its four values may replace a default.
        QTest::newRow("four are too few for the two-footed arrow")
            << QByteArray("ZMArrowTwoFoot2Close") << five.mid(0, 4)
            << QList<double> { 0.334563, 0.60625, 0.8014, 0.2874, 0.1 };
        // The infinite third value discards the five finite ones too, so no half-applied list
        // remains.
        QTest::newRow("not finite")
            << QByteArray("ZMArrowCurve") << QList<double> { 0.3, 0.5, qInf(), 0.2, 0.4, 0.15 }
            << kDefaults;
    }
    void parseFactors()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<double>, factors);
        QFETCH(QList<double>, expected);

        auto arrow = makeArrow(name);
        arrow->load(kLine, factors);
        // Loaded factors come back as given, so load() must not resize the head the way creating
        // mode does.
        QCOMPARE(arrow->factors(), expected);
    }

    // New points go in along the curve the user edits: through the inner points, from the
    // notch of a swallow tail, from the middle (or notch) between two feet.
    void editCurve_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<int>("reduce");

        const QList<QPointF> feet { QPointF(0, -20), QPointF(0, 20), QPointF(100, 0) };
        QTest::newRow("curve") << QByteArray("ZMArrowCurve") << kLine << QPointF(0, 0) << 0;
        QTest::newRow("swallow") << QByteArray("ZMArrowCurveSwallow") << kLine << QPointF(2.8, 0)
                                 << 0;
        // Both feet are inner points, but the curve has a single start between them, at (0, 0).
        // That is why the reduce count is 1 here and 0 for arrows whose curve follows all their
        // points.
        QTest::newRow("two feet") << QByteArray("ZMArrowTwoFoot2") << feet << QPointF(0, 0) << 1;
        // The notch factor 0.1 moves the start from the middle of the feet towards the tip, 100
        // away: x = 10.
        QTest::newRow("two feet, notched")
            << QByteArray("ZMArrowTwoFoot2Close") << feet << QPointF(10, 0) << 1;
    }
    void editCurve()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, start);
        QFETCH(int, reduce);

        auto arrow = makeArrow(name);
        arrow->setInnerCps(points, false);
        const QPainterPath curve = arrow->editRefPath();
        QVERIFY2(near(QPointF(curve.elementAt(0)), start, 0.1),
                 qPrintable(describePoint(curve.elementAt(0))));
        // The curve ends on the tip itself, not at the neck or the barb base. The rows with feet
        // already pass three points, so the last one given is the tip.
        QCOMPARE(curve.currentPosition(), points.last());
        QCOMPARE(arrow->editRefCpReduceCount(), reduce);
    }
};

ZEKRA_TEST_MAIN(TestZMSingleArrow)
#include "tst_zmsinglearrow.moc"
