// The smooth spline through point lists and the cubic path conversions and cuts.
#include "ZTestCompare.h"
#include "ZTestPaths.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "pathmath/ZMilitaryMath.h"
#include "pathmath/ZPathMath.h"
#include "runtime/ZMath.h"

#include <QPainterPath>

#include <cmath>

// Checks the spline, Bezier and path-cutting calls of ZMilitaryMath and ZPathMath against
// hand-computed points and against geometric properties such as equal length, smooth joints and
// lying on the original curve. A method ending in _data fills a table, and the test method of the
// same name fetches its rows one at a time, so column names and types must agree in both. Paths
// are mostly flattened to point lists with elementPoints or turned into text with describePath
// before they are compared. The metatype declaration here lets a QPainterPath travel as a table
// column.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

using ZTestPoints::allFinite;

// Handle positions go through single-precision unit vectors.
constexpr double kSingle = 1e-3;

// Drops the element types and keeps the positions. For a path of one move and cubics, cubic s
// (counted from 1) has its controls at indices 3s-2 and 3s-1 and its end at 3s, and the index
// arithmetic in the tests below relies on that layout.
QList<QPointF> elementPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << ZPathMath::element2Point(path.elementAt(i));
    return points;
}

using ZTestCompare::near;

// Needs at least one point, since first() must not be called on an empty list.
QPainterPath polyline(const QList<QPointF> &points)
{
    QPainterPath path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

// Two legs of 100 at a right angle, so the total length is 200 and a fraction of it is easy to
// turn into a position.
const QList<QPointF> kCorner { QPointF(0, 0), QPointF(100, 0), QPointF(100, 100) };
// A closed list repeats its first point at the end: five entries, four segments.
const QList<QPointF> kSquare { QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100),
                               QPointF(0, 0) };

// Reaches the split of one cubic.
class ZPathMathAccess : public ZPathMath
{
public:
    using ZPathMath::divideBezier;
};

// Evaluates the cubic directly from its Bernstein weights, which gives the cutting tests a
// reference that does not depend on the code they check. At t = 0 only p0 has weight, at t = 1
// only p3.
QPointF cubicAt(const QPointF &p0, const QPointF &c1, const QPointF &c2, const QPointF &p3,
                double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p3;
}

} // namespace

class TestZPathMath : public QObject
{
    Q_OBJECT

private slots:
    // The spline's element points: the move, then (control 1, control 2, end) per segment.
    void curveElements_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("tension");
        QTest::addColumn<double>("closed");
        QTest::addColumn<QList<QPointF>>("expected");

        // With no inner point to take a tangent from, the controls fall on the end points
        // themselves.
        QTest::newRow("two points give one straight cubic")
            << QList<QPointF> { QPointF(10, 20), QPointF(110, 70) } << 1.0 << 0.0
            << QList<QPointF> { QPointF(10, 20), QPointF(10, 20), QPointF(110, 70),
                                QPointF(110, 70) };
        QTest::newRow("one point gives nothing")
            << QList<QPointF> { QPointF(10, 20) } << 1.0 << 0.0 << QList<QPointF>();
        // First and last entry coincide, so only two distinct points remain, too few for a closed
        // curve.
        QTest::newRow("closed list of three points gives nothing")
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(0, 0) } << 1.0 << 1.0
            << QList<QPointF>();
        // A ratio of 0 shrinks the handles to nothing, so each control equals the end point next
        // to it. Two segments give 1 + 2 * 3 = 7 points.
        QTest::newRow("ratio 0 gives straight segments")
            << kCorner << 0.0 << 0.0
            << QList<QPointF> { QPointF(0, 0),    QPointF(0, 0),   QPointF(100, 0),
                                QPointF(100, 0),  QPointF(100, 0), QPointF(100, 100),
                                QPointF(100, 100) };
        // Four segments give 1 + 4 * 3 = 13 points, and the last one returns to the start.
        QTest::newRow("closed with ratio 0 gives straight segments")
            << kSquare << 0.0 << 2.0
            << QList<QPointF> { QPointF(0, 0),     QPointF(0, 0),     QPointF(100, 0),
                                QPointF(100, 0),   QPointF(100, 0),   QPointF(100, 100),
                                QPointF(100, 100), QPointF(100, 100), QPointF(0, 100),
                                QPointF(0, 100),   QPointF(0, 100),   QPointF(0, 0),
                                QPointF(0, 0) };
        // The inner tangent bisects the corner; with a small ratio the end handles lie on the
        // chords, with ratio 1 each end handle mirrors its neighbour's handle across the
        // chord's perpendicular bisector.
        const double k1 = 0.333 * 100 * std::sqrt(0.5);
        // k1 is about 23.55, the x and y share of a handle of length 33.3 at 45 degrees. A tenth
        // of it puts the inner handles at about (97.65, -2.35) and (102.35, 2.35), while the end
        // handles stay on the chords, 0.333 * 0.1 * 100 = 3.33 from their points.
        QTest::newRow("small ratio aims the ends along the chords")
            << kCorner << 0.1 << 0.0
            << QList<QPointF> { QPointF(0, 0),
                                QPointF(3.33, 0),
                                QPointF(100 - k1 / 10, -k1 / 10),
                                QPointF(100, 0),
                                QPointF(100 + k1 / 10, k1 / 10),
                                QPointF(100, 100 - 3.33),
                                QPointF(100, 100) };
        // The first segment's inner handle at about (76.45, -23.55) is mirrored across x = 50 to
        // (23.55, -23.55). The second segment's handle at (123.55, 23.55) is mirrored across y =
        // 50 to (123.55, 76.45).
        QTest::newRow("ratio 1 mirrors the inner handles at the ends")
            << kCorner << 1.0 << 0.0
            << QList<QPointF> { QPointF(0, 0),          QPointF(k1, -k1),
                                QPointF(100 - k1, -k1), QPointF(100, 0),
                                QPointF(100 + k1, k1),  QPointF(100 + k1, 100 - k1),
                                QPointF(100, 100) };
    }
    void curveElements()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, tension);
        QFETCH(double, closed);
        QFETCH(QList<QPointF>, expected);

        const QPainterPath path = ZMilitaryMath::curvePoints(points, tension, closed);
        const QList<QPointF> actual = elementPoints(path);
        // A failed QCOMPARE leaves the method, so the loop below cannot read past the shorter
        // list. For rows that expect nothing the loop does not run at all.
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i) {
            QVERIFY2(near(actual.at(i), expected.at(i), kSingle), qPrintable(describePath(path)));
            // A move, then cubics only.
            const QPainterPath::ElementType type = path.elementAt(i).type;
            // Qt stores a cubic as one CurveToElement for the first control and two
            // CurveToDataElement entries for the second control and the end. Index 4, for example,
            // is the first control of the second cubic.
            QCOMPARE(type,
                     i == 0           ? QPainterPath::MoveToElement
                         : i % 3 == 1 ? QPainterPath::CurveToElement
                                      : QPainterPath::CurveToDataElement);
        }
    }

    // The open spline with its lengths (path length up to every point) and angles (tangent
    // direction at every point, the direction of the handles through it).
    void curveLengthsAndAngles_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("tension");

        // The offsets are 60 and -80, so the chord is 100 long and its QLineF angle, counted
        // counter-clockwise as seen on screen, is about 53.13 degrees.
        QTest::newRow("two points") << QList<QPointF> { QPointF(10, 20), QPointF(70, -60) } << 1.0;
        QTest::newRow("corner") << kCorner << 1.0;
        QTest::newRow("zigzag, small tension")
            << QList<QPointF> { QPointF(0, 0), QPointF(40, 90), QPointF(120, 60),
                                QPointF(150, 200) }
            << 0.1;
    }
    void curveLengthsAndAngles()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, tension);

        QList<double> lengths;
        QList<double> angles;
        // This overload fills lengths and angles with one entry per point, next to returning the
        // path.
        const QPainterPath path = ZMilitaryMath::curvePoints(points, lengths, angles, tension);
        const int n = points.size();
        QCOMPARE(lengths.size(), n);
        QCOMPARE(angles.size(), n);
        // Asking for lengths and angles must not change the curve, so the text has to match that
        // of the plain overload with closed = 0.
        QCOMPARE(describePath(path), describePath(ZMilitaryMath::curvePoints(points, tension, 0)));
        const QList<QPointF> e = elementPoints(path);
        QCOMPARE(lengths.first(), 0.0);
        for (int i = 1; i < n; ++i) {
            // Rebuilt from the start for every point, because lengths holds running totals and not
            // single segments. For i = 2 the prefix takes elements 1 to 6, the first two cubics.
            QPainterPath prefix;
            prefix.moveTo(e.at(0));
            for (int j = 1; j <= i; ++j)
                prefix.cubicTo(e.at(3 * j - 2), e.at(3 * j - 1), e.at(3 * j));
            QVERIFY(near(lengths.at(i), prefix.length(), 1e-9));
        }
        // The two-point case needs its own branch: its first control lies on the start point, so
        // the line between them has no direction and the handle checks further down could not be
        // applied.
        if (n == 2) {
            // A straight cubic along the chord, both angles the chord's.
            QVERIFY(near(e.at(1), points.at(0), 1e-12) && near(e.at(2), points.at(1), 1e-12));
            QVERIFY(near(lengths.at(1), QLineF(points.at(0), points.at(1)).length(), 1e-9));
            const double chord = QLineF(points.at(0), points.at(1)).angle();
            QCOMPARE(angles.at(0), chord);
            QCOMPARE(angles.at(1), chord);
            return;
        }
        // The handles leave the first point along angle 0 and arrive at every other point
        // along its angle.
        QVERIFY(near(QLineF(e.at(0), e.at(1)).angle(), angles.at(0), 1e-4));
        // The arriving direction at point i runs from the second control of segment i to the point
        // itself, for i = 1 from element 2 to element 3.
        for (int i = 1; i < n; ++i)
            QVERIFY(near(QLineF(e.at(3 * i - 1), e.at(3 * i)).angle(), angles.at(i), 1e-4));
    }

    // Handles a sixth of the neighbours' chord from each inner point; ends on their points.
    void catrullRomPath()
    {
        const QList<QPointF> points { QPointF(0, 0), QPointF(60, 0), QPointF(60, 60),
                                      QPointF(120, 60) };
        QList<double> lengths;
        const QPainterPath path = ZMilitaryMath::catrullRomPath(points, lengths, 0);
        // At the inner point (60, 0) the neighbours' chord is (60, 60), so its handles lie 0.167 *
        // 60 = 10.02 away in x and y, at (49.98, -10.02) and (70.02, 10.02). The outer points have
        // just one neighbour, and there the control equals the point.
        const QList<QPointF> expected { QPointF(0, 0),
                                        QPointF(0, 0),
                                        QPointF(60 - 0.167 * 60, -0.167 * 60),
                                        QPointF(60, 0),
                                        QPointF(60 + 0.167 * 60, 0.167 * 60),
                                        QPointF(60 - 0.167 * 60, 60 - 0.167 * 60),
                                        QPointF(60, 60),
                                        QPointF(60 + 0.167 * 60, 60 + 0.167 * 60),
                                        QPointF(120, 60),
                                        QPointF(120, 60) };
        QVERIFY2(near(elementPoints(path), expected, 1e-9), qPrintable(describePath(path)));
        QCOMPARE(lengths.size(), 4);
        QVERIFY(near(lengths.last(), path.length(), 1e-9));

        // A single point still yields a move and one length of 0, unlike curvePoints, which
        // returns an empty path for it.
        QList<double> single;
        QCOMPARE(describePath(ZMilitaryMath::catrullRomPath({ QPointF(5, 6) }, single, 0)),
                 QStringLiteral("M5,6"));
        QCOMPARE(single, QList<double> { 0 });
    }

    // The count is a number of steps, so a count of n yields n + 1 samples, except for two
    // controls, which come back unchanged. In the cubic row, count 2 gives the ends and the
    // middle: x = 3/8 * 80 + 1/8 * 80 = 40 and y = 3/8 * 80 + 3/8 * 80 = 60.
    void getBezierPoints_data()
    {
        QTest::addColumn<QList<QPointF>>("controls");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QPointF>>("expected");

        const QList<QPointF> two { QPointF(3, 4), QPointF(50, 60) };
        QTest::newRow("two controls as they are") << two << 10 << two;
        // B(t) = (1-t)^2 P0 + 2t(1-t) P1 + t^2 P2 with P0 (0,0), P1 (50,100), P2 (100,0).
        QList<QPointF> quadratic;
        for (int k = 0; k <= 10; ++k) {
            const double t = k / 10.0;
            // The formula above reduces to this: x is 2t(1-t) * 50 + t^2 * 100 = 100t, and y is
            // 2t(1-t) * 100. At t = 0.5 the sample is (50, 50).
            quadratic << QPointF(100 * t, 200 * t * (1 - t));
        }
        QTest::newRow("three controls, count 10")
            << QList<QPointF> { QPointF(0, 0), QPointF(50, 100), QPointF(100, 0) } << 10
            << quadratic;
        // A cubic at t = 0, 1/2, 1.
        QTest::newRow("four controls, count 2")
            << QList<QPointF> { QPointF(0, 0), QPointF(0, 80), QPointF(80, 80), QPointF(80, 0) }
            << 2 << QList<QPointF> { QPointF(0, 0), QPointF(40, 60), QPointF(80, 0) };
    }
    void getBezierPoints()
    {
        QFETCH(QList<QPointF>, controls);
        QFETCH(int, count);
        QFETCH(QList<QPointF>, expected);

        QList<QPointF> samples = ZMilitaryMath::getBezierPoints(controls, count);
        // The last control is appended when the single-precision parameter misses it.
        if (samples.size() == expected.size() + 1)
            samples.removeLast();
        QVERIFY(near(samples, expected, 1e-4));
        // Samples may have lost its last entry above, so a fresh call is used to show that the
        // list ends exactly on the last control, without a tolerance.
        QCOMPARE(ZMilitaryMath::getBezierPoints(controls, count).last(), controls.last());
    }

    void isClockWise_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("clockwise");

        // Clockwise with the y axis pointing up: on screen (y down) right then up.
        QTest::newRow("right then down") << kCorner << false;
        QTest::newRow("right then up")
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(100, -100) } << true;
        // Points on one line do not turn and count as not clockwise.
        QTest::newRow("straight on")
            << QList<QPointF> { QPointF(0, 0), QPointF(1, 1), QPointF(2, 2) } << false;
        // The fourth point is chosen to turn the answer round if it were used: twice the signed
        // area is 10000 for the first three points but -110000 for all four.
        QTest::newRow("only the first three count")
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(100, 100),
                                QPointF(300, -900) }
            << false;
        // Fewer than three points form no turn, and the answer is then true, whichever way the
        // line runs.
        QTest::newRow("two points") << QList<QPointF> { QPointF(0, 0), QPointF(100, -5) } << true;
        QTest::newRow("none") << QList<QPointF>() << true;
    }
    void isClockWise()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, clockwise);
        QCOMPARE(ZMilitaryMath::isClockWise(points), clockwise);
    }

    // Through every point and without a kink at the inner points (and, closed, at the seam):
    // the handles on either side of a point lie on one line through it, on opposite sides,
    // each a third of the tension-scaled chord of its segment long.
    void curveIsSmooth_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("tension");
        QTest::addColumn<double>("closed");

        const QList<QPointF> zigzag { QPointF(0, 0), QPointF(40, 90), QPointF(120, 60),
                                      QPointF(150, 200), QPointF(260, 180) };
        QTest::newRow("open zigzag") << zigzag << 1.0 << 0.0;
        QTest::newRow("open zigzag, loose") << zigzag << 2.5 << 0.0;
        QTest::newRow("closed square") << kSquare << 1.0 << 1.0;
        QTest::newRow("closed irregular")
            << QList<QPointF> { QPointF(0, 0), QPointF(90, -20), QPointF(140, 70), QPointF(30, 120),
                                QPointF(0, 0) }
            << 0.7 << 1.0;
    }
    // Works on the joints alone, without expected coordinates, so further rows need only points, a
    // tension and the closed flag. A closed row must repeat its first point at the end.
    void curveIsSmooth()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, tension);
        QFETCH(double, closed);

        const QPainterPath path = ZMilitaryMath::curvePoints(points, tension, closed);
        const QList<QPointF> e = elementPoints(path);
        const int n = points.size();
        // Guards the index arithmetic that follows: five points make four segments and thus 13
        // elements.
        QCOMPARE(e.size(), 1 + 3 * (n - 1));
        for (int i = 0; i < n; ++i)
            QVERIFY(near(e.at(3 * i), points.at(i), 1e-9));

        const double k = 0.333 * tension;
        // Segments count from 1, so segment s joins points s - 1 and s, matching the element
        // layout.
        auto chord = [&](int segment) {
            return QLineF(points.at(segment - 1), points.at(segment)).length();
        };
        // Inner points; closed, the seam joins the last segment to the first.
        QList<int> joints;
        for (int i = 1; i < n - 1; ++i)
            joints << i;
        // First and last point of a closed list are the same place, so joint 0 stands for both.
        if (closed != 0)
            joints << 0;
        for (int i : joints) {
            // The segment number doubles as the index of the point it ends at. At the seam of a
            // five-point list, before is 4 and after is 1, so the handles are elements 11 and 1.
            const int before = i == 0 ? n - 1 : i;
            const int after = i + 1;
            const QPointF p = points.at(i);
            const QPointF in = e.at(3 * before - 1) - p;
            const QPointF out = e.at(3 * after - 2) - p;
            // The cross product equals the two handle lengths times the sine of the angle between
            // their lines. Dividing by both chords leaves k * k * sine, so at tension 1 the limit
            // allows a bend of about half a degree, whatever the segment lengths.
            QVERIFY2(std::abs(in.x() * out.y() - in.y() * out.x()) <
                         kSingle * chord(before) * chord(after),
                     qPrintable(QStringLiteral("kink at point %1").arg(i)));
            // The cross product is also zero when both handles point the same way, which would be
            // a sharp reversal. The negative dot product rules that out.
            QVERIFY(QPointF::dotProduct(in, out) < 0);
            QVERIFY(std::abs(QLineF(QPointF(), in).length() - k * chord(before)) < kSingle);
            QVERIFY(std::abs(QLineF(QPointF(), out).length() - k * chord(after)) < kSingle);
        }
    }

    void forcePathToCurve_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QString>("expected");

        // A line becomes a cubic whose controls sit on its two ends, so the shape stays straight.
        // In the text, M is a move, C a first control and D a second control or end.
        QTest::newRow("two lines")
            << polyline(kCorner) << "M0,0 C0,0 D100,0 D100,0 C100,0 D100,100 D100,100";
        // The line after the cubic starts at (50, 60), so its first control must be that end
        // point, and the line after the second move must start from (200, 0), not from (70, 60).
        QPainterPath mixed;
        mixed.moveTo(0, 0);
        mixed.cubicTo(10, 20, 30, 40, 50, 60);
        mixed.lineTo(70, 60);
        mixed.moveTo(200, 0);
        mixed.lineTo(200, 10);
        QTest::newRow("cubic copied, each move starts anew")
            << mixed
            << "M0,0 C10,20 D30,40 D50,60 C50,60 D70,60 D70,60 M200,0 C200,0 D200,10 D200,10";
    }
    void forcePathToCurve()
    {
        QFETCH(QPainterPath, path);
        QFETCH(QString, expected);
        const QPainterPath curves = ZPathMath::getInstance()->forcePathToCurve(path);
        QCOMPARE(describePath(curves), expected);
        // The element list carries the same cubics back.
        ZPathMath *math = ZPathMath::getInstance();
        // The round trip is checked for a single subpath, so the row with two lines makes it and
        // the mixed row, with its second move, does not.
        if (ZMath::splitSubpaths(path).size() == 1)
            QCOMPARE(describePath(math->beziersToPath(math->pathToBeziers(curves))), expected);
    }

    void cutSinglePath_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QPointF>("cutPoint");
        QTest::addColumn<double>("firstLength");

        QTest::newRow("half a line") << polyline({ QPointF(0, 0), QPointF(100, 0) }) << 0.5 << true
                                     << QPointF(50, 0) << 50.0;
        // The fraction counts along the whole path, not per segment: 0.25 * 200 = 50, which is the
        // middle of the first line.
        QTest::newRow("quarter of two lines")
            << polyline(kCorner) << 0.25 << true << QPointF(50, 0) << 50.0;
        // 0.75 * 200 = 150, so the first line is used up and the cut lies 50 into the second.
        QTest::newRow("within the second line")
            << polyline(kCorner) << 0.75 << true << QPointF(100, 50) << 150.0;
        // The upper bound itself is allowed. The first part is then the whole path and the second
        // still exists, with no length, at (100, 100).
        QTest::newRow("at the very end")
            << polyline(kCorner) << 1.0 << true << QPointF(100, 100) << 200.0;
        // The lower bound is allowed too: the first part has length 0 and the second carries the
        // full 100.
        QTest::newRow("at the start of a segment without length")
            << polyline({ QPointF(0, 0), QPointF(0, 0), QPointF(100, 0) }) << 0.0 << true
            << QPointF(0, 0) << 0.0;
        // For refused rows the last two columns are fillers that the test does not look at.
        QTest::newRow("fraction above 1") << polyline(kCorner) << 1.5 << false << QPointF() << 0.0;
        QTest::newRow("negative fraction")
            << polyline(kCorner) << -0.1 << false << QPointF() << 0.0;
        // A cut needs one connected path, so a second move makes it fail even though the fraction
        // is in range.
        QPainterPath two = polyline(kCorner);
        two.moveTo(300, 0);
        two.lineTo(400, 0);
        QTest::newRow("two subpaths") << two << 0.5 << false << QPointF() << 0.0;
        QTest::newRow("empty path") << QPainterPath() << 0.5 << false << QPointF() << 0.0;
    }
    void cutSinglePath()
    {
        QFETCH(QPainterPath, path);
        QFETCH(double, fraction);
        QFETCH(bool, cut);
        QFETCH(QPointF, cutPoint);
        QFETCH(double, firstLength);

        // The list starts with one stale entry to show that the call clears it on success and on
        // refusal alike. Otherwise a cut would leave three parts, and a refused one would leave
        // one.
        QList<QPainterPath> parts { QPainterPath() }; // emptied first
        QCOMPARE(ZPathMath::getInstance()->cutSinglePath(fraction, path, parts), cut);
        if (!cut) {
            QVERIFY(parts.isEmpty());
            return;
        }
        QCOMPARE(parts.size(), 2);
        // Parts of length 0 occur at fractions 0 and 1, where a division by the length would
        // produce values that are not finite.
        QVERIFY(allFinite(parts.at(0)) && allFinite(parts.at(1)));
        const QPainterPath &first = parts.at(0);
        const QPainterPath &second = parts.at(1);
        QVERIFY(near(first.elementAt(0), path.elementAt(0), 1e-9));
        // Together with the next line this shows that the parts meet at the cut without a gap.
        QVERIFY(near(first.currentPosition(), cutPoint, 1e-9));
        QVERIFY(near(second.elementAt(0), cutPoint, 1e-9));
        QVERIFY(near(second.currentPosition(), path.currentPosition(), 1e-9));
        QVERIFY(std::abs(first.length() - firstLength) < 1e-6);
        // Holds to this fine tolerance because the rows consist of straight lines, whose lengths
        // add up without curve approximation.
        QVERIFY(std::abs(first.length() + second.length() - path.length()) < 1e-6);
    }

    // A path that cannot be cut comes back unchanged.
    void insertPointUncut_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<double>("fraction");

        QTest::newRow("fraction above 1") << polyline(kCorner) << 1.5;
        QTest::newRow("negative fraction") << polyline(kCorner) << -0.5;
        QPainterPath two = polyline(kCorner);
        two.moveTo(300, 0);
        two.lineTo(400, 0);
        QTest::newRow("two subpaths") << two << 0.5;
    }
    // insertPoint returns just a path and no success flag, so an identical text is how a refusal
    // shows.
    void insertPointUncut()
    {
        QFETCH(QPainterPath, path);
        QFETCH(double, fraction);
        QCOMPARE(describePath(ZPathMath::getInstance()->insertPoint(fraction, path)),
                 describePath(path));
    }

    // The refined path has one more cubic; the two that replace the cut one lie exactly on it
    // (de Casteljau), the others are untouched.
    void insertPointKeepsShape()
    {
        const QPointF p0(0, 0), c1(0, 100), c2(200, 100), p3(200, 0);
        QPainterPath curve;
        curve.moveTo(p0);
        curve.cubicTo(c1, c2, p3);
        // A second cubic follows so that the test can tell whether segments beyond the cut stay as
        // they were.
        curve.cubicTo(200, -50, 300, -50, 300, 0);

        const QPainterPath refined = ZPathMath::getInstance()->insertPoint(0.3, curve);
        // One cubic is replaced by two, which adds three elements: 7 become 10.
        QCOMPARE(refined.elementCount(), curve.elementCount() + 3);
        const QList<QPointF> e = elementPoints(refined);
        // The cut's parameter is the first control's share of the first control line.
        const double t = QLineF(p0, e.at(1)).length() / QLineF(p0, c1).length();
        // The split places the first control at (0, 100t), so a length of 40, for instance, would
        // mean t = 0.4. At 0 or 1 one of the halves would shrink to a point and the comparison
        // below would prove little.
        QVERIFY(t > 0 && t < 1);
        for (int i = 0; i <= 4; ++i) {
            const double s = i / 4.0;
            // Each half runs over its own 0 to 1, which must be mapped back to the uncut cubic.
            // With t = 0.4 and s = 0.5 the first half is compared at 0.2 and the second at 0.7.
            QVERIFY(near(cubicAt(e.at(0), e.at(1), e.at(2), e.at(3), s),
                         cubicAt(p0, c1, c2, p3, t * s), 1e-9));
            QVERIFY(near(cubicAt(e.at(3), e.at(4), e.at(5), e.at(6), s),
                         cubicAt(p0, c1, c2, p3, t + (1 - t) * s), 1e-9));
        }
        // The untouched cubic moves from indices 4 to 6 up to 7 to 9, and its points must be
        // exactly equal.
        QCOMPARE(e.mid(7), elementPoints(curve).mid(4));
    }

    void divideBezier()
    {
        const ZPathMath::ZBezierElementEx start { QPointF(0, 0), QPointF(0, 0), QPointF(0, 0) };
        // The controls of a segment are held by its end element, so those of the start element
        // play no part in the shape compared below.
        const ZPathMath::ZBezierElementEx end { QPointF(90, 0), QPointF(0, 60), QPointF(90, 60) };
        const ZPathMath::ZBezierSegment segment { start, end };
        // A derived object is needed because divideBezier is not reachable through the ZPathMath
        // that getInstance returns.
        ZPathMathAccess math;

        // At t = 0 the first half is the start point alone, the second the whole segment.
        QList<ZPathMath::ZBezierSegment> halves;
        QVERIFY(math.divideBezier(0, segment, halves));
        QCOMPARE(halves.size(), 2);
        QCOMPARE(halves.at(0).end.point, QPointF(0, 0));
        QCOMPARE(halves.at(0).end.control1, QPointF(0, 0));
        QCOMPARE(halves.at(0).end.control2, QPointF(0, 0));
        QCOMPARE(halves.at(1).start.point, QPointF(0, 0));
        QCOMPARE(halves.at(1).end.point, end.point);
        QCOMPARE(halves.at(1).end.control1, end.control1);
        QCOMPARE(halves.at(1).end.control2, end.control2);

        // In the middle the halves meet on the curve.
        halves.clear();
        QVERIFY(math.divideBezier(0.5, segment, halves));
        // With t = 0.5 the meeting point is (45, 45): x = 3/8 * 90 + 1/8 * 90 and y = 3/8 * 60 +
        // 3/8 * 60.
        QVERIFY(near(halves.at(0).end.point,
                     cubicAt(start.point, end.control1, end.control2, end.point, 0.5), 1e-9));
        // Compared without a tolerance, since both halves must carry the very same point.
        QCOMPARE(halves.at(1).start.point, halves.at(0).end.point);

        for (double t : { -0.25, 1.5 }) {
            halves.clear();
            // Must come before the call. It also makes the test fail if the debug message does not
            // appear, so the message is part of what is checked.
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^divideBezier t"));
            QVERIFY(!math.divideBezier(t, segment, halves));
            QVERIFY(halves.isEmpty());
        }
    }

    // A cut cubic keeps its shape: both halves lie on the original curve.
    void cutCurveKeepsShape()
    {
        QPainterPath curve;
        curve.moveTo(0, 0);
        curve.cubicTo(0, 100, 200, 100, 200, 0);
        // The cut at 0.3 falls into the first cubic, so this one has to pass whole into the second
        // part.
        curve.cubicTo(200, -50, 300, -50, 300, 0);
        QList<QPainterPath> parts;
        QVERIFY(ZPathMath::getInstance()->cutSinglePath(0.3, curve, parts));
        QCOMPARE(parts.size(), 2);
        // The share of the segment's length serves as the curve parameter, so the cut falls
        // near, not at, 30 % of the length.
        QVERIFY(std::abs(parts.at(0).length() + parts.at(1).length() - curve.length()) < 0.5);
        QVERIFY(std::abs(parts.at(0).length() / curve.length() - 0.3) < 0.1);
        QCOMPARE(parts.at(1).elementCount(), 7); // the second half plus the untouched cubic
        // Measures how far eleven points of each part lie from the nearest of 2001 samples of the
        // uncut curve. The samples are spaced well under 0.5, so the limit is not reached through
        // sampling alone.
        for (const QPainterPath &part : parts) {
            for (int i = 0; i <= 10; ++i) {
                const QPointF p = part.pointAtPercent(i / 10.0);
                // Larger than any distance that can occur here, so the first sample replaces it.
                double best = 1e9;
                for (int j = 0; j <= 2000; ++j)
                    best = qMin(best, QLineF(p, curve.pointAtPercent(j / 2000.0)).length());
                QVERIFY2(best < 0.5, qPrintable(QStringLiteral("%1 off the curve").arg(best)));
            }
        }
    }
};

// The moc include stays at the end because it needs the complete class definition above it.
ZEKRA_TEST_MAIN(TestZPathMath)
#include "tst_zpathmath.moc"
