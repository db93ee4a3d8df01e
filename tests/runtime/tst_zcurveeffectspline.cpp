// The tone-curve spline: identity for degenerate lists, bounds, a reference natural spline,
// point editing rules, signals, and damaged input.
#include "ZekraTestMain.h"

#include "runtime/ZControlPointValue.h"
#include "runtime/ZCurveEffectSpline.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <cmath>
#include <limits>

// Qt declares the metatype of a list of points itself.
using Points = QList<QPointF>;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Order matters, and the size check comes first so that indexing b stays in range. QPointF's own
// comparison allows a tiny rounding difference. A NaN coordinate is unequal even to itself, so a
// list that holds one never matches, not even its own copy.
bool samePoints(const Points &a, const Points &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}
} // namespace

// Drives ZCurveEffectSpline from outside: tables feed value(), setControlPoint() and the two
// insert methods, and the other tests cover the meta-object, list storage and signals. Each test
// builds its own splines, so no state passes between them. The editing tests compare the stored
// list with an expected one, and several also compare the resulting curve with that of a second
// spline given the same list in one call, which shows that an edit solves the curve again.
class TestZCurveEffectSpline : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a point list, an argument and the expected result. The rows run from lists that
    // define no curve, through straight lines and a true spline, to damaged input.
    void value_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("pos");
        QTest::addColumn<double>("expected");

        // Fewer than two points, or two equal ones: the identity, clamped to [0, 1].
        const Points none;
        for (double p : { 0.0, 0.1, 0.25, 0.5, 0.73, 1.0 })
            QTest::addRow("empty %g", p) << none << p << p;
        QTest::newRow("empty below") << none << -1.0 << 0.0;
        QTest::newRow("empty above") << none << 2.0 << 1.0;
        // A single point has no influence: the result is the argument 0.6, not the point's y of
        // 0.8.
        QTest::newRow("one point") << Points { { 0.3, 0.8 } } << 0.6 << 0.6;
        QTest::newRow("two equal") << Points { { 0.3, 0.8 }, { 0.3, 0.8 } } << 0.6 << 0.6;
        // The x values differ by 1e-13, so an exact comparison would see two distinct points and
        // an almost vertical line. The points have to be compared with a tolerance to get the
        // identity here.
        QTest::newRow("two nearly equal")
            << Points { { 0.3, 0.8 }, { 0.3 + 1e-13, 0.8 } } << 0.6 << 0.6;

        // Two distinct points: a straight line, the argument bounded by their x.
        const Points two { { 0.2, 0.1 }, { 0.8, 0.9 } };
        // The argument 0 is raised to the first x, 0.2, and reads that point's y. The line is not
        // extended beyond its ends.
        QTest::newRow("two at 0") << two << 0.0 << 0.1;
        QTest::newRow("two at 1") << two << 1.0 << 0.9;
        QTest::newRow("two at 0.5") << two << 0.5 << 0.5;
        // The slope is 0.8 / 0.6 = 4/3, so 0.35 gives 0.1 + 0.15 * 4/3 = 0.3.
        QTest::newRow("two at 0.35") << two << 0.35 << 0.3;
        QTest::newRow("two at 0.65") << two << 0.65 << 0.7;

        // All points on one x: that x everywhere, clamped to [0, 1].
        const Points column { { 0.4, 0.1 }, { 0.4, 0.9 }, { 0.4, 0.5 } };
        // The result is the shared x, 0.4, whatever the argument is. None of the y values 0.1, 0.9
        // and 0.5 is used.
        QTest::newRow("one x at 0") << column << 0.0 << 0.4;
        QTest::newRow("one x at 0.9") << column << 0.9 << 0.4;
        // These two points differ in y, so they are not the "two equal" case: the result is their
        // x and not the identity, which would give 0.9.
        QTest::newRow("two on one x") << Points { { 0.4, 0.1 }, { 0.4, 0.9 } } << 0.9 << 0.4;
        QTest::newRow("one x above 1")
            << Points { { 1.7, 0.1 }, { 1.7, 0.2 }, { 1.7, 0.3 } } << 0.5 << 1.0;
        QTest::newRow("one x below 0")
            << Points { { -0.5, 0.1 }, { -0.5, 0.2 }, { -0.5, 0.3 } } << 0.5 << 0.0;

        // A natural cubic spline, against an exact reference solution.
        const Points curve { { 0.0, 0.0 }, { 0.25, 0.4 }, { 0.6, 0.55 }, { 1.0, 1.0 } };
        // On the straight line from (0, 0) to (0.25, 0.4) the value at 0.1 would be 0.16. The
        // spline's bend adds about 0.025. Natural means that the second derivative is zero at both
        // ends, and another end condition would change these numbers.
        QTest::newRow("curve 0.1") << curve << 0.1 << 0.185048435171386;
        QTest::newRow("curve 0.2") << curve << 0.2 << 0.341470087289759;
        // At a knot the curve must return the knot's own y, whatever the solved bends are.
        QTest::newRow("curve knot 0.25") << curve << 0.25 << 0.4;
        QTest::newRow("curve 0.4") << curve << 0.4 << 0.488691109826941;
        QTest::newRow("curve 0.5") << curve << 0.5 << 0.513656513275951;
        QTest::newRow("curve knot 0.6") << curve << 0.6 << 0.55;
        QTest::newRow("curve 0.7") << curve << 0.7 << 0.623513412816691;
        QTest::newRow("curve 0.9") << curve << 0.9 << 0.859652437726208;

        // The result is bounded to [0, 1] even where the curve overshoots.
        const Points overshoot { { 0.0, 0.0 }, { 0.1, 1.0 }, { 0.2, 1.0 }, { 1.0, 1.0 } };
        // Between the knots at 0.1 and 0.2, both with y = 1, the unbounded spline still carries
        // the steep rise before them and reaches about 1.09 at 0.15. The row after this one is the
        // mirror image and would reach about -0.09.
        QTest::newRow("overshoot clamped") << overshoot << 0.15 << 1.0;
        QTest::newRow("undershoot clamped")
            << Points { { 0.0, 1.0 }, { 0.1, 0.0 }, { 0.2, 0.0 }, { 1.0, 0.0 } } << 0.15 << 0.0;

        // Damaged points (non-finite coordinates) do not shape the curve.
        QTest::newRow("infinite x ignored")
            << Points { { 0.0, 0.0 }, { kInf, 0.5 }, { 1.0, 1.0 } } << 0.3 << 0.3;
        QTest::newRow("NaN y ignored")
            << Points { { 0.0, 0.0 }, { 0.5, kNaN }, { 1.0, 1.0 } } << 0.25 << 0.25;
        // With the first point dropped, the lower bound comes from 0.2, the first finite x, so the
        // argument 0 reads y = 0.2. A bound taken from the raw first entry would be NaN.
        QTest::newRow("NaN first point: bounds from the finite ones")
            << Points { { kNaN, kNaN }, { 0.2, 0.2 }, { 0.8, 0.6 } } << 0.0 << 0.2;
        // The upper bound is 0.8, the last finite x, so the argument 1 reads y = 0.6 and not the
        // damaged point's y of 1.
        QTest::newRow("infinite last point: bounds from the finite ones")
            << Points { { 0.2, 0.2 }, { 0.8, 0.6 }, { kInf, 1.0 } } << 1.0 << 0.6;
        // Ordered comparisons with NaN are false, so the outcome of a bounds check depends on how
        // it is written. The expected choice is the lower bound: x = 0.2, y = 0.1.
        QTest::newRow("NaN argument reads at the minimum") << two << kNaN << 0.1;
        // Knots closer together than single precision resolves: the matrix gets a zero
        // diagonal; the curve then runs straight through the knots.
        QTest::newRow("knots below float resolution")
            << Points { { 0.0, 0.0 }, { 1e-46, 1e-46 }, { 2e-46, 2e-46 }, { 1.0, 1.0 } } << 0.5
            << 0.5;
    }

    // Compares one value per row of value_data() with its reference.
    void value()
    {
        QFETCH(Points, points);
        QFETCH(double, pos);
        QFETCH(double, expected);
        ZCurveEffectSpline spline;
        // The empty rows leave the spline as constructed, so they test its initial state and not
        // the effect of setting an empty list.
        if (!points.isEmpty())
            spline.setControlPoints(points);
        const double actual = spline.value(pos);
        // The tolerance is absolute because several expected values are 0, and QCOMPARE's relative
        // tolerance for doubles would be far too tight for a solved curve. The message prints 17
        // significant digits, enough to tell any two doubles apart.
        QVERIFY2(std::abs(actual - expected) <= 1e-6,
                 qPrintable(QStringLiteral("value(%1) = %2, expected %3")
                                .arg(pos, 0, 'g', 17)
                                .arg(actual, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17)));
    }

    void valueIsCallableThroughTheMetaObject()
    {
        ZCurveEffectSpline spline;
        spline.setControlPoints({ { 0.2, 0.1 }, { 0.8, 0.9 } });
        double result = -1;
        // The call goes by name, as QML would make it. invokeMethod() returns false if value() is
        // not invokable or its signature differs, and result then stays at -1, which value()
        // cannot return.
        QVERIFY(QMetaObject::invokeMethod(&spline, "value", Q_RETURN_ARG(double, result),
                                          Q_ARG(double, 0.35)));
        QCOMPARE(result, spline.value(0.35));

        const QMetaProperty property =
            spline.metaObject()->property(spline.metaObject()->indexOfProperty("controlPoints"));
        // The list can be read and watched as a property but not assigned as one. Changes go
        // through the methods, and valueChanged tells bindings to read again.
        QVERIFY(!property.isWritable());
        QCOMPARE(property.notifySignal().name(), QByteArray("valueChanged"));
        QVERIFY(samePoints(property.read(&spline).value<Points>(), spline.controlPoints()));
    }

    // The stored list is what the owner set; the two-point midpoint and skipped points only
    // exist for solving.
    void controlPointsKeepTheListAsSet()
    {
        ZCurveEffectSpline spline;
        QCOMPARE(spline.controlPointCount(), 0);
        const Points two { { 0.2, 0.1 }, { 0.8, 0.9 } };
        spline.setControlPoints(two);
        QVERIFY(samePoints(spline.controlPoints(), two));
        // The x values run 0.5, 0.1, 0.9: setting the list must neither sort it nor drop the entry
        // that steps back.
        const Points unordered { { 0.5, 0.5 }, { 0.1, 0.9 }, { 0.9, 0.1 } };
        spline.setControlPoints(unordered);
        QVERIFY(samePoints(spline.controlPoints(), unordered));
        QCOMPARE(spline.controlPoint(1), QPointF(0.1, 0.9));
        // An index on either side of the range gives (0, 0), so a caller cannot tell it from a
        // real point at the origin without checking controlPointCount().
        QCOMPARE(spline.controlPoint(-1), QPointF(0, 0));
        QCOMPARE(spline.controlPoint(3), QPointF(0, 0));

        const Points damaged { { 0.0, 0.0 }, { kNaN, 0.5 }, { 1.0, 1.0 } };
        spline.setControlPoints(damaged);
        // Only the count is compared, since samePoints() can never match a list that contains NaN.
        QCOMPARE(spline.controlPointCount(), 3);
    }

    // Later points that do not advance in x do not shape the curve, but the argument is
    // still bounded by the first and last entries of the list.
    void outOfOrderPoints()
    {
        // The stray point at x = 0.4 follows x = 0.5 and is skipped. Both lists start at 0 and end
        // at 1, so their bounds agree too and the curves must be identical.
        ZCurveEffectSpline withStray, clean;
        withStray.setControlPoints({ { 0.0, 0.0 }, { 0.5, 0.8 }, { 0.4, 0.0 }, { 1.0, 1.0 } });
        clean.setControlPoints({ { 0.0, 0.0 }, { 0.5, 0.8 }, { 1.0, 1.0 } });
        for (double p : { 0.1, 0.3, 0.45, 0.6, 0.9 })
            QCOMPARE(withStray.value(p), clean.value(p));

        ZCurveEffectSpline lastBack, knotsOnly;
        // The last entry steps back to x = 0.5. It is no knot, yet it sets the upper bound, so 0.8
        // and 0.95 are both lowered to 0.5 and read the curve of the first three points there.
        lastBack.setControlPoints({ { 0.2, 0.2 }, { 0.6, 0.7 }, { 0.9, 0.3 }, { 0.5, 1.0 } });
        knotsOnly.setControlPoints({ { 0.2, 0.2 }, { 0.6, 0.7 }, { 0.9, 0.3 } });
        QCOMPARE(lastBack.value(0.8), lastBack.value(0.5));
        QCOMPARE(lastBack.value(0.95), knotsOnly.value(0.5));
        // Without the bound, 0.8 has to read differently from 0.5. If the curve had equal values
        // there, the checks above could pass with no bound at all.
        QVERIFY(knotsOnly.value(0.8) != knotsOnly.value(0.5));
    }

    // The stored column is the point expected at the index after the call. It has no meaning in
    // rows with a signal count of 0, where the list must stay as it was.
    void setControlPoint_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPointF>("stored");
        QTest::addColumn<int>("signalCount");

        const Points four { { 0.0, 0.0 }, { 0.3, 0.2 }, { 0.6, 0.7 }, { 1.0, 1.0 } };
        QTest::newRow("inside") << four << 1 << QPointF(0.4, 0.5) << QPointF(0.4, 0.5) << 1;
        QTest::newRow("y above 1") << four << 1 << QPointF(0.4, 1.5) << QPointF(0.4, 1.0) << 1;
        QTest::newRow("y below 0") << four << 2 << QPointF(0.5, -0.5) << QPointF(0.5, 0.0) << 1;
        // Sharing an x with a neighbour is allowed, and the moved point keeps its own y.
        QTest::newRow("onto x of neighbour")
            << four << 1 << QPointF(0.6, 0.1) << QPointF(0.6, 0.1) << 1;
        // Moving point 1 to x = 0.8 would pass its neighbour at 0.6. It takes over that
        // neighbour's whole position (0.6, 0.7), so the requested y of 0.1 is lost as well.
        QTest::newRow("past right neighbour lands on it")
            << four << 1 << QPointF(0.8, 0.1) << QPointF(0.6, 0.7) << 1;
        QTest::newRow("past left neighbour lands on it")
            << four << 2 << QPointF(0.1, 0.5) << QPointF(0.3, 0.2) << 1;
        QTest::newRow("first past its neighbour")
            << four << 0 << QPointF(0.9, 0.0) << QPointF(0.3, 0.2) << 1;
        // The first point has no left neighbour and is limited by 0 instead. Here only x changes,
        // unlike the rows that land on a neighbour.
        QTest::newRow("first below 0 keeps its y")
            << four << 0 << QPointF(-0.3, 0.4) << QPointF(0.0, 0.4) << 1;
        QTest::newRow("last beyond 1 keeps its y")
            << four << 3 << QPointF(1.5, 0.5) << QPointF(1.0, 0.5) << 1;
        QTest::newRow("last beyond 1, y clamped")
            << four << 3 << QPointF(1.5, 2.0) << QPointF(1.0, 1.0) << 1;
        // A lone point has no neighbour on either side, so both coordinates are simply clamped:
        // 1.5 to 1 and -1 to 0.
        QTest::newRow("only point")
            << Points { { 0.5, 0.5 } } << 0 << QPointF(1.5, -1.0) << QPointF(1.0, 0.0) << 1;
        // An index outside the list changes nothing and must not signal either.
        QTest::newRow("index -1 ignored") << four << -1 << QPointF(0.5, 0.5) << QPointF() << 0;
        QTest::newRow("index count ignored") << four << 4 << QPointF(0.5, 0.5) << QPointF() << 0;
        QTest::newRow("empty list ignored") << Points() << 0 << QPointF(0.5, 0.5) << QPointF() << 0;
    }

    void setControlPoint()
    {
        QFETCH(Points, points);
        QFETCH(int, index);
        QFETCH(QPointF, point);
        QFETCH(QPointF, stored);
        QFETCH(int, signalCount);

        ZCurveEffectSpline spline;
        spline.setControlPoints(points);
        // The spy is attached after the list is set, because setControlPoints() signals too and
        // would be counted.
        QSignalSpy spy(&spline, &ZCurveEffectSpline::valueChanged);
        spline.setControlPoint(index, point);
        QCOMPARE(spy.count(), signalCount);

        Points expected = points;
        if (signalCount)
            expected[index] = stored;
        QVERIFY(samePoints(spline.controlPoints(), expected));

        // The curve was solved again from the new list.
        ZCurveEffectSpline fresh;
        // A stored list alone does not prove that the curve follows it, so the edited spline is
        // sampled against one that received the final list in one call.
        fresh.setControlPoints(expected);
        for (double p : { 0.0, 0.2, 0.35, 0.5, 0.65, 0.8, 1.0 })
            QCOMPARE(spline.value(p), fresh.value(p));
    }

    // The index column is the return value expected from insertControlPoint(), which picks the
    // position by x.
    void insertControlPoint_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("index");

        const Points three { { 0.0, 0.0 }, { 0.5, 0.5 }, { 1.0, 1.0 } };
        QTest::newRow("into empty") << Points() << QPointF(0.4, 0.6) << 0;
        QTest::newRow("between") << three << QPointF(0.7, 0.9) << 2;
        // The existing point at x = 0.5 has index 1. The new one takes that index and pushes it to
        // 2.
        QTest::newRow("equal x goes before") << three << QPointF(0.5, 0.9) << 1;
        // Unlike setControlPoint(), inserting keeps coordinates outside [0, 1] as given.
        QTest::newRow("first, not clamped") << three << QPointF(-0.2, -1.0) << 0;
        QTest::newRow("after the last, not clamped") << three << QPointF(1.3, 2.0) << 3;
    }

    void insertControlPoint()
    {
        QFETCH(Points, points);
        QFETCH(QPointF, point);
        QFETCH(int, index);

        ZCurveEffectSpline spline;
        spline.setControlPoints(points);
        QSignalSpy spy(&spline, &ZCurveEffectSpline::valueChanged);
        QCOMPARE(spline.insertControlPoint(point), index);
        QCOMPARE(spy.count(), 1);
        Points expected = points;
        expected.insert(index, point);
        QVERIFY(samePoints(spline.controlPoints(), expected));
    }

    // The list has two entries, so valid positions run from 0 to 2. Lower indexes become 0 and
    // higher ones 2: -5 gives 0 and 99 gives 2.
    void insertControlPointAt_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("position");

        QTest::newRow("negative prepends") << -5 << 0;
        QTest::newRow("0 prepends") << 0 << 0;
        QTest::newRow("inside") << 1 << 1;
        QTest::newRow("count appends") << 2 << 2;
        QTest::newRow("past the end appends") << 99 << 2;
    }

    void insertControlPointAt()
    {
        QFETCH(int, index);
        QFETCH(int, position);

        const Points two { { 0.0, 0.0 }, { 1.0, 1.0 } };
        ZCurveEffectSpline spline;
        spline.setControlPoints(two);
        QSignalSpy spy(&spline, &ZCurveEffectSpline::valueChanged);
        const QPointF point(2.0, -1.0); // stored as given, out of order and out of range
        spline.insertControlPointAt(index, point);
        QCOMPARE(spy.count(), 1);
        Points expected = two;
        expected.insert(position, point);
        QVERIFY(samePoints(spline.controlPoints(), expected));
    }

    // Building a curve by appending, as the lookup images do, gives the curve of the list.
    void appendingBuildsTheCurve()
    {
        const Points curve { { 0.0, 0.0 }, { 0.25, 0.4 }, { 0.6, 0.55 }, { 1.0, 1.0 } };
        ZCurveEffectSpline appended, set;
        // Passing the current count appends. The spline goes through lists of one, two and three
        // points on the way, so anything left over from a shorter list would show in the final
        // curve.
        for (const QPointF &point : curve)
            appended.insertControlPointAt(appended.controlPointCount(), point);
        set.setControlPoints(curve);
        // Steps of 1/16 are exact in binary and include both ends, 0 and 1.
        for (int i = 0; i <= 16; ++i)
            QCOMPARE(appended.value(i / 16.0), set.value(i / 16.0));
    }

    void setControlPointsAlwaysSignals()
    {
        ZCurveEffectSpline spline;
        QSignalSpy spy(&spline, &ZCurveEffectSpline::valueChanged);
        const Points two { { 0.2, 0.1 }, { 0.8, 0.9 } };
        spline.setControlPoints(two);
        // The second call sets an identical list and still has to signal: there is no check for an
        // unchanged value.
        spline.setControlPoints(two);
        QCOMPARE(spy.count(), 2);
    }

    // Clearing signals first and solves afterwards: a listener still reads the old curve.
    void clearControlPoints()
    {
        ZCurveEffectSpline spline;
        // A flat line at 0.2 tells the two states apart at 0.5: the old curve reads 0.2, the
        // identity of an empty list reads 0.5.
        spline.setControlPoints({ { 0.0, 0.2 }, { 1.0, 0.2 } });
        double seen = -1;
        int emitted = 0;
        // Sender and receiver live in the same thread, so the lambda runs inside
        // clearControlPoints(), before that call returns.
        connect(&spline, &ZCurveEffectSpline::valueChanged, this, [&]() {
            ++emitted;
            seen = spline.value(0.5);
        });
        spline.clearControlPoints();
        QCOMPARE(emitted, 1);
        QCOMPARE(spline.controlPointCount(), 0);
        QCOMPARE(seen, 0.2);
        QCOMPARE(spline.value(0.5), 0.5);
    }

    void controlPointValueMetaType()
    {
        const int id = qMetaTypeId<ZControlPointValue>();
        // The lookup by name works only once the type is registered, which qMetaTypeId() does on
        // first use. It therefore has to come first.
        QCOMPARE(QMetaType::type("ZControlPointValue"), id);
        const QMetaType::TypeFlags flags = QMetaType::typeFlags(id);
        // Movable lets Qt's containers relocate values by copying their bytes. Construction and
        // destruction are still needed, because the value owns a QVector.
        QVERIFY(flags.testFlag(QMetaType::MovableType));
        QVERIFY(flags.testFlag(QMetaType::NeedsConstruction));
        QVERIFY(flags.testFlag(QMetaType::NeedsDestruction));

        const ZControlPointValue value { { QPointF(0.1, 0.2), QPointF(0.9, 0.8) } };
        const QVariant variant = QVariant::fromValue(value);
        QCOMPARE(variant.userType(), id);
        QCOMPARE(variant.value<ZControlPointValue>().points, value.points);
    }
};

ZEKRA_TEST_MAIN(TestZCurveEffectSpline)
#include "tst_zcurveeffectspline.moc"
