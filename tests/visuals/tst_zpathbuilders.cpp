// The two path builders behind the morph effects: the three-point arc and the bezier node path.
#include "ZekraTestMain.h"

#include "visuals/ZPathBuilders.h"

#include <QPainterPath>
#include <QtMath>

#include <cmath>

namespace {

// "M x,y" for a move-to, "L" for a line-to, "C" for a curve-to and "D" for its data points.
QString describe(const QPainterPath &path)
{
    // Seven significant digits turn 10/3 into "3.333333" and keep tiny values such as 2e-12
    // visible. An empty path has no elements and gives an empty string, which is what the rows
    // with QString() expect.
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // QPainterPath stores a cubic as three elements, first control, second control and end
        // point, so one curve reads "C D D". Only the first of them is a curve-to.
        const char *tag = e.isMoveTo() ? "M" : e.isLineTo() ? "L" : e.isCurveTo() ? "C" : "D";
        parts << QStringLiteral("%1%2,%3")
                     .arg(QLatin1String(tag))
                     .arg(e.x, 0, 'g', 7)
                     .arg(e.y, 0, 'g', 7);
    }
    return parts.join(QLatin1Char(' '));
}

// The tolerance is absolute and applies to each axis separately. A coordinate that is not a number
// fails, because its comparison is false.
bool near(const QPointF &a, const QPointF &b, double tolerance = 1e-6)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// Comparing opposite corners checks position and size together, so a shifted box of the right size
// fails too.
bool near(const QRectF &a, const QRectF &b, double tolerance = 1e-6)
{
    return near(a.topLeft(), b.topLeft(), tolerance) &&
        near(a.bottomRight(), b.bottomRight(), tolerance);
}

} // namespace

class TestZPathBuilders : public QObject
{
    Q_OBJECT

private slots:
    void arcThroughThreePoints_data()
    {
        // The order is through-point, start, end: the arc begins at points[1], ends at points[2]
        // and passes points[0] on the way.
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPointF>("middle"); // the point half way along the arc
        QTest::addColumn<QRectF>("bounds");

        // The three points lie on the circle of radius 10 about the origin. With y growing
        // downwards the upper half spans y from -10 to 0, hence a box 20 wide and 10 high.
        QTest::newRow("over the top") << QList<QPointF> { { 0, -10 }, { -10, 0 }, { 10, 0 } }
                                      << QPointF(0, -10) << QRectF(-10, -10, 20, 10);
        QTest::newRow("under the bottom") << QList<QPointF> { { 0, 10 }, { -10, 0 }, { 10, 0 } }
                                          << QPointF(0, 10) << QRectF(-10, 0, 20, 10);
        // From east to north the short way misses the first point, so the arc turns
        // clockwise through south and west: three quarters of the circle.
        QTest::newRow("major arc clockwise")
            << QList<QPointF> { { -10, 0 }, { 10, 0 }, { 0, -10 } }
            << QPointF(-10 * M_SQRT1_2, 10 * M_SQRT1_2) << QRectF(-10, -10, 20, 20);
        // The centre is (105, 50) and the radius 5, so an arc computed about the origin would fail
        // here.
        QTest::newRow("off-centre circle")
            << QList<QPointF> { { 105, 45 }, { 100, 50 }, { 110, 50 } } << QPointF(105, 45)
            << QRectF(100, 45, 10, 5);
    }

    void arcThroughThreePoints()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, middle);
        QFETCH(QRectF, bounds);

        const QPainterPath path = arcMorphPath(points);
        QVERIFY(!path.isEmpty());
        QVERIFY(near(path.pointAtPercent(0), points.at(1)));
        QVERIFY(near(path.pointAtPercent(1), points.at(2)));
        // QPainterPath stores arcs as cubic curves, which only approximate a circle, so the middle
        // gets a wider tolerance than the ends. For the major arc the middle lies 135 of 270
        // degrees along, at about (-7.07, 7.07).
        QVERIFY2(near(path.pointAtPercent(0.5), middle, 1e-3),
                 qPrintable(QStringLiteral("%1,%2")
                                .arg(path.pointAtPercent(0.5).x())
                                .arg(path.pointAtPercent(0.5).y())));
        // boundingRect() measures the curve itself and not its control points, so the box matches
        // the circle's extent.
        QVERIFY(near(path.boundingRect(), bounds));
    }

    void arcDegenerateInput_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no points") << QList<QPointF>() << QString();
        QTest::newRow("two points") << QList<QPointF> { { 0, 0 }, { 1, 1 } } << QString();
        // The first three points alone would make the "over the top" arc, so this row shows that a
        // longer list is refused and not cut short.
        QTest::newRow("four points")
            << QList<QPointF> { { 0, -10 }, { -10, 0 }, { 10, 0 }, { 0, 10 } } << QString();
        // No circle passes through three points on a line, so the arc becomes a straight line from
        // points[1] to points[2].
        QTest::newRow("collinear between")
            << QList<QPointF> { { 5, 0 }, { 0, 0 }, { 10, 0 } } << QStringLiteral("M0,0 L10,0");
        // The first point lies beyond the end, and the line still stops at (10,10) instead of
        // reaching out to it.
        QTest::newRow("collinear outside")
            << QList<QPointF> { { 20, 20 }, { 0, 0 }, { 10, 10 } } << QStringLiteral("M0,0 L10,10");
        QTest::newRow("coinciding ends")
            << QList<QPointF> { { 5, 5 }, { 0, 0 }, { 0, 0 } } << QStringLiteral("M0,0");
    }

    void arcDegenerateInput()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, expected);
        QCOMPARE(describe(arcMorphPath(points)), expected);
    }

    // Each node is a triple of incoming handle, anchor and outgoing handle. The point geometries
    // number theirs differently, with the anchor first.
    void bezierNodes_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no nodes") << QList<QPointF>() << QString();
        QTest::newRow("one node") << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 1, 0 } } << QString();
        // Five points hold one whole triple, and a single node has no segment, so not even a
        // move-to is written.
        QTest::newRow("one node and a partial one")
            << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 1, 0 }, { 9, 0 }, { 10, 0 } } << QString();
        // The first node's incoming handle (-1,0) and the last node's outgoing handle (11,0)
        // belong to no segment and do not appear.
        QTest::newRow("cubic") << QList<QPointF> { { -1, 0 }, { 0, 0 },  { 1, 1 },
                                                   { 9, 1 },  { 10, 0 }, { 11, 0 } }
                               << QStringLiteral("M0,0 C1,1 D9,1 D10,0");
        QTest::newRow("partial trailing node ignored")
            << QList<QPointF> { { -1, 0 }, { 0, 0 },  { 1, 1 },  { 9, 1 },
                                { 10, 0 }, { 11, 0 }, { 50, 50 } }
            << QStringLiteral("M0,0 C1,1 D9,1 D10,0");
        QTest::newRow("both handles on anchors")
            << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 0, 0 }, { 10, 5 }, { 10, 5 }, { 10, 5 } }
            << QStringLiteral("M0,0 L10,5");
        // A quadratic through control (5,5) is stored as the cubic with controls at two thirds.
        QTest::newRow("out handle on anchor")
            << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 0, 0 }, { 5, 5 }, { 10, 0 }, { 11, 0 } }
            << QStringLiteral("M0,0 C3.333333,3.333333 D6.666667,3.333333 D10,0");
        // Control (5,5) gives 0 + 5 * 2/3 = 3.333333 on the first side and 10 - 5 * 2/3 = 6.666667
        // on the other, the same curve as in the row above.
        QTest::newRow("in handle on anchor")
            << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 5, 5 }, { 10, 0 }, { 10, 0 }, { 11, 0 } }
            << QStringLiteral("M0,0 C3.333333,3.333333 D6.666667,3.333333 D10,0");
        QTest::newRow("handle within tolerance")
            << QList<QPointF> { { 0, 0 },  { 0, 0 },  { 1e-13, -1e-13 },
                                { 10, 0 }, { 10, 0 }, { 10, 0 } }
            << QStringLiteral("M0,0 L10,0");
        // With the previous row this brackets the tolerance: 1e-13 counts as on the anchor, 3e-12
        // does not. The handle then acts as a quadratic control, and two thirds of 3e-12 give the
        // 2e-12.
        QTest::newRow("handle beyond tolerance")
            << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 0, 3e-12 }, { 10, 0 }, { 10, 0 }, { 10, 0 } }
            << QStringLiteral("M0,0 C0,2e-12 D3.333333,2e-12 D10,0");
        // The kind of segment is chosen for each pair of nodes: the first has both handles on its
        // anchors and becomes a line, the second has two free handles and becomes a cubic.
        QTest::newRow("three nodes, mixed segments")
            << QList<QPointF> { { 0, 0 },  { 0, 0 },  { 0, 0 },  { 10, 0 }, { 10, 0 },
                                { 12, 4 }, { 18, 4 }, { 20, 0 }, { 20, 0 } }
            << QStringLiteral("M0,0 L10,0 C12,4 D18,4 D20,0");
    }

    void bezierNodes()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, expected);
        QCOMPARE(describe(bezierNodesToPath(points)), expected);
    }
};

ZEKRA_TEST_MAIN(TestZPathBuilders)
#include "tst_zpathbuilders.moc"
