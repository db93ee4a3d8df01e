// The smooth spline through point lists and the cubic path conversions and cuts.
#include "ZTestCompare.h"
#include "ZTestPaths.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/MilitaryMath/ZMilitaryMath.h"
#include "MilitaryMark/MilitaryMath/ZPathMath.h"
#include "runtime/ZMath.h"

#include <QPainterPath>

#include <cmath>

// Checks the spline that curvePoints lays through a point list, the rewriting of a path into
// cubics, and the cutting of a path at a fraction of its length. Paths are compared as lists of
// element points, as text from describePath, or by length and sampled positions. Rows come from
// the _data slots, whose columns the slot of the same name fetches; only the cut of a curved path
// is written as a single case. Declaring QPainterPath as a metatype lets whole paths travel
// through those columns.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

// Handle positions go through single-precision unit vectors.
constexpr double kSingle = 1e-3;

// Control points are listed as well as end points, so a cubic adds three entries. In a path of one
// move followed by cubics, entry 3 * i is therefore the end of segment i.
QList<QPointF> elementPoints(const QPainterPath &path)
{
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << ZPathMath::element2Point(path.elementAt(i));
    return points;
}

using ZTestCompare::near;

// Control points are checked too, because one that is not finite spoils the curve while its ends
// still look right. An empty path passes.
bool allFinite(const QPainterPath &path)
{
    for (const QPointF &p : elementPoints(path)) {
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return false;
    }
    return true;
}

// The list must hold at least one point, since first() has no answer for an empty one.
QPainterPath polyline(const QList<QPointF> &points)
{
    QPainterPath path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

// Two chords of 100 at a right angle: the total length of 200 makes the cut positions below easy
// to work out.
const QList<QPointF> kCorner { QPointF(0, 0), QPointF(100, 0), QPointF(100, 100) };
// The last entry repeats the first, so four corners take five entries. The closed cases expect
// their lists in this form.
const QList<QPointF> kSquare { QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100),
                               QPointF(0, 0) };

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
        // A number rather than a flag: the closed rows use both 1 and 2, and the smoothness test
        // takes a value other than 0 as closed.
        QTest::addColumn<double>("closed");
        QTest::addColumn<QList<QPointF>>("expected");

        // With no inner point there is no tangent to derive, so each control point coincides with
        // the end next to it.
        QTest::newRow("two points give one straight cubic")
            << QList<QPointF> { QPointF(10, 20), QPointF(110, 70) } << 1.0 << 0.0
            << QList<QPointF> { QPointF(10, 20), QPointF(10, 20), QPointF(110, 70),
                                QPointF(110, 70) };
        QTest::newRow("one point gives nothing")
            << QList<QPointF> { QPointF(10, 20) } << 1.0 << 0.0 << QList<QPointF>();
        // The third entry only closes the list, which leaves two distinct points and no area to go
        // round.
        QTest::newRow("closed list of three points gives nothing")
            << QList<QPointF> { QPointF(0, 0), QPointF(100, 0), QPointF(0, 0) } << 1.0 << 1.0
            << QList<QPointF>();
        // The ratio scales the handle lengths, so 0 collapses each control point onto its own end
        // point. Two segments give 1 + 3 * 2 = 7 entries.
        QTest::newRow("ratio 0 gives straight segments")
            << kCorner << 0.0 << 0.0
            << QList<QPointF> { QPointF(0, 0),    QPointF(0, 0),   QPointF(100, 0),
                                QPointF(100, 0),  QPointF(100, 0), QPointF(100, 100),
                                QPointF(100, 100) };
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
        // k1 is about 23.55, the share on each axis of a 33.3 long handle at 45 degrees. Ratio 0.1
        // leaves about 2.35, so the handles at (100, 0) end near (97.65, -2.35) and (102.35,
        // 2.35), while the end handles measure 0.333 * 0.1 * 100 = 3.33 along the chords.
        QTest::newRow("small ratio aims the ends along the chords")
            << kCorner << 0.1 << 0.0
            << QList<QPointF> { QPointF(0, 0),
                                QPointF(3.33, 0),
                                QPointF(100 - k1 / 10, -k1 / 10),
                                QPointF(100, 0),
                                QPointF(100 + k1 / 10, k1 / 10),
                                QPointF(100, 100 - 3.33),
                                QPointF(100, 100) };
        // The first chord's bisector is x = 50, so the inner handle at about (76.45, -23.55) is
        // mirrored to (23.55, -23.55). For the second chord it is y = 50, which takes (123.55,
        // 23.55) to (123.55, 76.45).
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
        // The sizes must agree before the loop, which uses one index for both lists.
        QCOMPARE(actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i) {
            QVERIFY2(near(actual.at(i), expected.at(i), kSingle), qPrintable(describePath(path)));
            // A move, then cubics only.
            const QPainterPath::ElementType type = path.elementAt(i).type;
            // Qt stores a cubic as one CurveToElement for its first control point and two
            // CurveToDataElement entries, so the indices 1, 4, 7 and so on open a segment.
            QCOMPARE(type,
                     i == 0           ? QPainterPath::MoveToElement
                         : i % 3 == 1 ? QPainterPath::CurveToElement
                                      : QPainterPath::CurveToDataElement);
        }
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
    void curveIsSmooth()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, tension);
        QFETCH(double, closed);

        const QPainterPath path = ZMilitaryMath::curvePoints(points, tension, closed);
        const QList<QPointF> e = elementPoints(path);
        const int n = points.size();
        // One move plus three entries per segment: five points give 13. The fixed index arithmetic
        // below relies on this layout.
        QCOMPARE(e.size(), 1 + 3 * (n - 1));
        for (int i = 0; i < n; ++i)
            QVERIFY(near(e.at(3 * i), points.at(i), 1e-9));

        const double k = 0.333 * tension;
        // Segments count from 1: segment s joins points s - 1 and s, and its controls are entries
        // 3 * s - 2 and 3 * s - 1.
        auto chord = [&](int segment) {
            return QLineF(points.at(segment - 1), points.at(segment)).length();
        };
        // Inner points; closed, the seam joins the last segment to the first.
        QList<int> joints;
        for (int i = 1; i < n - 1; ++i)
            joints << i;
        // Only index 0 is added, because the last point is the same place and has no segment after
        // it.
        if (closed != 0)
            joints << 0;
        for (int i : joints) {
            // At the seam the arriving segment is the last one. With n = 5, point 0 takes its
            // incoming handle from entry 11 and its outgoing one from entry 1; the inner point 2
            // uses entries 5 and 7.
            const int before = i == 0 ? n - 1 : i;
            const int after = i + 1;
            const QPointF p = points.at(i);
            const QPointF in = e.at(3 * before - 1) - p;
            const QPointF out = e.at(3 * after - 2) - p;
            // The cross product grows with both handle lengths, so the limit is scaled by both
            // chords and bounds the angle rather than the size of the figure.
            QVERIFY2(std::abs(in.x() * out.y() - in.y() * out.x()) <
                         kSingle * chord(before) * chord(after),
                     qPrintable(QStringLiteral("kink at point %1").arg(i)));
            // The cross product also vanishes when both handles point the same way, which would be
            // a cusp; a negative dot product rules that out.
            QVERIFY(QPointF::dotProduct(in, out) < 0);
            // Each handle is measured against its own chord, so neighbouring segments of unequal
            // length must get unequal handles.
            QVERIFY(std::abs(QLineF(QPointF(), in).length() - k * chord(before)) < kSingle);
            QVERIFY(std::abs(QLineF(QPointF(), out).length() - k * chord(after)) < kSingle);
        }
    }

    void forcePathToCurve_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QString>("expected");

        // A line becomes a cubic whose control points sit on its two ends: (0, 0) to (100, 0)
        // reads C0,0 D100,0 D100,0.
        QTest::newRow("two lines")
            << polyline(kCorner) << "M0,0 C0,0 D100,0 D100,0 C100,0 D100,100 D100,100";
        // The line after the cubic must start from the cubic's end (50, 60), and the one after the
        // second move from (200, 0), not from (70, 60).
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
        // The way through the element list is checked only for a path with a single subpath.
        if (ZMath::splitSubpaths(path).size() == 1)
            QCOMPARE(describePath(math->beziersToPath(math->pathToBeziers(curves))), expected);
    }

    void cutSinglePath_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("cut");
        // The cut point and first length are placeholders in rows that expect no cut; the test
        // returns before it reads them.
        QTest::addColumn<QPointF>("cutPoint");
        QTest::addColumn<double>("firstLength");

        QTest::newRow("half a line") << polyline({ QPointF(0, 0), QPointF(100, 0) }) << 0.5 << true
                                     << QPointF(50, 0) << 50.0;
        QTest::newRow("quarter of two lines")
            << polyline(kCorner) << 0.25 << true << QPointF(50, 0) << 50.0;
        // 0.75 of 200 is 150: the first line uses up 100, and the remaining 50 lead down the
        // second line to (100, 50).
        QTest::newRow("within the second line")
            << polyline(kCorner) << 0.75 << true << QPointF(100, 50) << 150.0;
        // The upper limit itself is accepted. The second part then has no length but must still
        // start at (100, 100).
        QTest::newRow("at the very end")
            << polyline(kCorner) << 1.0 << true << QPointF(100, 100) << 200.0;
        QTest::newRow("at the start of a segment without length")
            << polyline({ QPointF(0, 0), QPointF(0, 0), QPointF(100, 0) }) << 0.0 << true
            << QPointF(0, 0) << 0.0;
        QTest::newRow("fraction above 1") << polyline(kCorner) << 1.5 << false << QPointF() << 0.0;
        QTest::newRow("negative fraction")
            << polyline(kCorner) << -0.1 << false << QPointF() << 0.0;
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

        // The stale entry shows that a refused cut clears the list and that a successful one
        // replaces its content instead of appending to it.
        QList<QPainterPath> parts { QPainterPath() }; // emptied first
        QCOMPARE(ZPathMath::getInstance()->cutSinglePath(fraction, path, parts), cut);
        if (!cut) {
            QVERIFY(parts.isEmpty());
            return;
        }
        QCOMPARE(parts.size(), 2);
        QVERIFY(allFinite(parts.at(0)) && allFinite(parts.at(1)));
        const QPainterPath &first = parts.at(0);
        const QPainterPath &second = parts.at(1);
        // Together these four checks require the parts to keep the path's outer ends and to meet
        // at the cut point without a gap.
        QVERIFY(near(first.elementAt(0), path.elementAt(0), 1e-9));
        QVERIFY(near(first.currentPosition(), cutPoint, 1e-9));
        QVERIFY(near(second.elementAt(0), cutPoint, 1e-9));
        QVERIFY(near(second.currentPosition(), path.currentPosition(), 1e-9));
        QVERIFY(std::abs(first.length() - firstLength) < 1e-6);
        QVERIFY(std::abs(first.length() + second.length() - path.length()) < 1e-6);
    }

    // A cut cubic keeps its shape: both halves lie on the original curve.
    void cutCurveKeepsShape()
    {
        // The first cubic is much the longer, so the cut at 0.3 falls inside it and the second
        // cubic must pass into the second part whole.
        QPainterPath curve;
        curve.moveTo(0, 0);
        curve.cubicTo(0, 100, 200, 100, 200, 0);
        curve.cubicTo(200, -50, 300, -50, 300, 0);
        QList<QPainterPath> parts;
        QVERIFY(ZPathMath::getInstance()->cutSinglePath(0.3, curve, parts));
        QCOMPARE(parts.size(), 2);
        // The share of the segment's length serves as the curve parameter, so the cut falls
        // near, not at, 30 % of the length.
        QVERIFY(std::abs(parts.at(0).length() + parts.at(1).length() - curve.length()) < 0.5);
        QVERIFY(std::abs(parts.at(0).length() / curve.length() - 0.3) < 0.1);
        QCOMPARE(parts.at(1).elementCount(), 7); // the second half plus the untouched cubic
        for (const QPainterPath &part : parts) {
            for (int i = 0; i <= 10; ++i) {
                const QPointF p = part.pointAtPercent(i / 10.0);
                double best = 1e9;
                // The control polygons total 600, so 2000 steps lie 0.3 apart or less on average.
                // That keeps the gaps between samples from being taken for a deviation of 0.5.
                for (int j = 0; j <= 2000; ++j)
                    best = qMin(best, QLineF(p, curve.pointAtPercent(j / 2000.0)).length());
                QVERIFY2(best < 0.5, qPrintable(QStringLiteral("%1 off the curve").arg(best)));
            }
        }
    }
};

// The class is declared in a source file, so its moc output has to be included after it, in the
// same file.
ZEKRA_TEST_MAIN(TestZPathMath)
#include "tst_zpathmath.moc"
