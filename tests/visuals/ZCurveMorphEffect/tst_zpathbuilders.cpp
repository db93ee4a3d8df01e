// The path maths behind the morph effects: the three-point arc, the bezier node path and back,
// and the lookup image that records samples along a path.
#include "ZTestCompare.h"
#include "ZTestPaths.h"
#include "ZekraTestMain.h"

#include "runtime/ZPathBuilders.h"
#include "visuals/ZCurveMorphEffect/ZMorphImage.h"

#include <QPainterPath>
#include <QtMath>

#include <cmath>

// Checks the functions that turn points into painter paths, paths into bezier nodes, and paths
// into images of encoded samples. Most tests are tables of inputs with expected results: arcs are
// measured at their start, middle, end and bounds, while degenerate arcs and node paths are
// compared as text through describePath. The image tests read pixels back into numbers with a
// decoder kept here, which has to follow the layout that encodeMorphNumber writes. The class has
// no fields, so no test depends on another having run. QPainterPath is declared as a metatype
// because two tables use it as a column.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

using ZTestCompare::near;

} // namespace

// Qt Test pairs a slot with its table through the name plus _data, so both must be renamed
// together. Values in a row follow the order of the addColumn calls, and a QFETCH must repeat the
// column's name and exact type, or the test aborts at run time.
class TestZPathBuilders : public QObject
{
    Q_OBJECT

private slots:
    void arcThroughThreePoints_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        // For the three-quarter circle this is 135 degrees clockwise from the start in the east,
        // thus (-7.07, 7.07) with y growing downwards.
        QTest::addColumn<QPointF>("middle"); // the point half way along the arc
        QTest::addColumn<QRectF>("bounds");

        // The first point is the one to pass through, the second the start and the third the end.
        // Here they lie on a circle of radius 10 about (0,0), and the half above the x axis gives
        // bounds of height 10.
        QTest::newRow("over the top") << QList<QPointF> { { 0, -10 }, { -10, 0 }, { 10, 0 } }
                                      << QPointF(0, -10) << QRectF(-10, -10, 20, 10);
        QTest::newRow("through the origin about (0,10)")
            << QList<QPointF> { { 0, 0 }, { -10, 10 }, { 10, 10 } } << QPointF(0, 0)
            << QRectF(-10, 0, 20, 10);
        QTest::newRow("under the bottom") << QList<QPointF> { { 0, 10 }, { -10, 0 }, { 10, 0 } }
                                          << QPointF(0, 10) << QRectF(-10, 0, 20, 10);
        // From east to north the short way misses the first point, so the arc turns
        // clockwise through south and west: three quarters of the circle.
        QTest::newRow("major arc clockwise")
            << QList<QPointF> { { -10, 0 }, { 10, 0 }, { 0, -10 } }
            << QPointF(-10 * M_SQRT1_2, 10 * M_SQRT1_2) << QRectF(-10, -10, 20, 20);
        // The centre is (105,50) and the radius 5, so a mix-up between centre-relative and
        // absolute coordinates would show here.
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
        QVERIFY(near(path.pointAtPercent(0), points.at(1), 1e-6));
        QVERIFY(near(path.pointAtPercent(1), points.at(2), 1e-6));
        // The middle gets a wider tolerance than the ends, as a painter path stores curves as
        // cubics, which only approximate a circle. The message prints the point that was reached.
        QVERIFY2(near(path.pointAtPercent(0.5), middle, 1e-3),
                 qPrintable(QStringLiteral("%1,%2")
                                .arg(path.pointAtPercent(0.5).x())
                                .arg(path.pointAtPercent(0.5).y())));
        // boundingRect follows the curve itself; controlPointRect would also take in control
        // points lying outside the arc.
        QVERIFY(near(path.boundingRect(), bounds, 1e-6));
    }

    // An arc needs exactly three points, and other counts give an empty path. Three points on one
    // line have no circle, so the result is a straight line from the second point to the third.
    void arcDegenerateInput_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no points") << QList<QPointF>() << QString();
        QTest::newRow("two points") << QList<QPointF> { { 0, 0 }, { 1, 1 } } << QString();
        QTest::newRow("four points")
            << QList<QPointF> { { 0, -10 }, { -10, 0 }, { 10, 0 }, { 0, 10 } } << QString();
        QTest::newRow("collinear between")
            << QList<QPointF> { { 5, 0 }, { 0, 0 }, { 10, 0 } } << QStringLiteral("M0,0 L10,0");
        // The first point is not visited: the line ends at (5,0) although the first point lies
        // further on, at (10,0).
        QTest::newRow("collinear, first point last")
            << QList<QPointF> { { 10, 0 }, { 0, 0 }, { 5, 0 } } << QStringLiteral("M0,0 L5,0");
        QTest::newRow("collinear, first point first")
            << QList<QPointF> { { 0, 0 }, { 5, 0 }, { 10, 0 } } << QStringLiteral("M5,0 L10,0");
        QTest::newRow("collinear outside")
            << QList<QPointF> { { 20, 20 }, { 0, 0 }, { 10, 10 } } << QStringLiteral("M0,0 L10,10");
        // Just the move is left. QPainterPath::isEmpty is true for a lone move as well as for no
        // elements, so it takes the text to tell this result from the empty ones above.
        QTest::newRow("coinciding ends")
            << QList<QPointF> { { 5, 5 }, { 0, 0 }, { 0, 0 } } << QStringLiteral("M0,0");
    }

    void arcDegenerateInput()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, expected);
        QCOMPARE(describePath(arcMorphPath(points)), expected);
    }

    // A node is three points: in-handle, anchor, out-handle. A segment runs between two anchors
    // and uses the out-handle of the first and the in-handle of the second, so fewer than two
    // whole nodes draw nothing. In the expected text C is the first control of a cubic, and the
    // two D entries are its second control and its end.
    void bezierNodes_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QString>("expected");

        QTest::newRow("no nodes") << QList<QPointF>() << QString();
        QTest::newRow("one node") << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 1, 0 } } << QString();
        QTest::newRow("one node and a partial one")
            << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 1, 0 }, { 9, 0 }, { 10, 0 } } << QString();
        // The outermost handles, (-1,0) and (11,0), belong to no segment and leave no trace in the
        // path.
        QTest::newRow("cubic") << QList<QPointF> { { -1, 0 }, { 0, 0 },  { 1, 1 },
                                                   { 9, 1 },  { 10, 0 }, { 11, 0 } }
                               << QStringLiteral("M0,0 C1,1 D9,1 D10,0");
        // Seven points make two whole nodes, and the seventh is dropped.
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
        // Whichever handle is off its anchor becomes the single control, so this gives the same
        // curve as the row before. The controls are 0 + 2/3 * 5 = 3.33 and 10 + 2/3 * (5 - 10) =
        // 6.67.
        QTest::newRow("in handle on anchor")
            << QList<QPointF> { { -1, 0 }, { 0, 0 }, { 5, 5 }, { 10, 0 }, { 10, 0 }, { 11, 0 } }
            << QStringLiteral("M0,0 C3.333333,3.333333 D6.666667,3.333333 D10,0");
        // An offset of 1e-13 still counts as lying on the anchor, so the segment stays a line; the
        // next row shows that 3e-12 no longer does.
        QTest::newRow("handle within tolerance")
            << QList<QPointF> { { 0, 0 },  { 0, 0 },  { 1e-13, -1e-13 },
                                { 10, 0 }, { 10, 0 }, { 10, 0 } }
            << QStringLiteral("M0,0 L10,0");
        // The control (0, 3e-12) is raised to a cubic: two thirds of 3e-12 is 2e-12 for both y
        // values, and the second x is 10 - 2/3 * 10 = 3.33.
        QTest::newRow("handle beyond tolerance")
            << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 0, 3e-12 }, { 10, 0 }, { 10, 0 }, { 10, 0 } }
            << QStringLiteral("M0,0 C0,2e-12 D3.333333,2e-12 D10,0");
        // The kind of segment is chosen for each pair of anchors separately: the first pair has
        // both handles on the anchors and gives a line, the second has both off and gives a cubic.
        QTest::newRow("three nodes, mixed segments")
            << QList<QPointF> { { 0, 0 },  { 0, 0 },  { 0, 0 },  { 10, 0 }, { 10, 0 },
                                { 12, 4 }, { 18, 4 }, { 20, 0 }, { 20, 0 } }
            << QStringLiteral("M0,0 L10,0 C12,4 D18,4 D20,0");
    }

    void bezierNodes()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QString, expected);
        QCOMPARE(describePath(bezierNodesToPath(points)), expected);
    }

    // The nodes of a path: a move and a cubic give the start twice, both controls and the end
    // twice; lines give nodes with their handles on the anchor; converting back redraws it.
    void pathToNodes_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QList<QPointF>>("nodes");

        QPainterPath cubic(QPointF(0, 0));
        cubic.cubicTo(10, 20, 30, 20, 40, 0);
        QTest::newRow("move and cubic")
            << cubic
            << QList<QPointF> { { 0, 0 }, { 0, 0 }, { 10, 20 }, { 30, 20 }, { 40, 0 }, { 40, 0 } };
        QPainterPath lines(QPointF(1, 2));
        lines.lineTo(5, 2);
        lines.lineTo(5, 9);
        QTest::newRow("lines") << lines
                               << QList<QPointF> { { 1, 2 }, { 1, 2 }, { 1, 2 }, { 5, 2 }, { 5, 2 },
                                                   { 5, 2 }, { 5, 9 }, { 5, 9 }, { 5, 9 } };
        QPainterPath mixed(QPointF(0, 0));
        mixed.lineTo(10, 0);
        mixed.cubicTo(12, 4, 18, 4, 20, 0);
        QTest::newRow("line then cubic")
            << mixed << QList<QPointF> { { 0, 0 },  { 0, 0 },  { 0, 0 },  { 10, 0 }, { 10, 0 },
                                         { 12, 4 }, { 18, 4 }, { 20, 0 }, { 20, 0 } };
        QTest::newRow("empty") << QPainterPath() << QList<QPointF>();
    }

    void pathToNodes()
    {
        QFETCH(QPainterPath, path);
        QFETCH(QList<QPointF>, nodes);
        const QVariantList list = pathToBezierNodes(path);
        QList<QPointF> points;
        for (const QVariant &value : list) {
            // toPointF would quietly convert a QPoint and turn an unsuitable value into (0,0), so
            // the stored type is checked first.
            QCOMPARE(value.userType(), int(QMetaType::QPointF));
            points << value.toPointF();
        }
        QCOMPARE(points, nodes);
        // The way back keeps lines as lines, because their handles lie on the anchors and
        // bezierNodesToPath draws such a segment with L.
        if (!path.isEmpty())
            QCOMPARE(describePath(bezierNodesToPath(points)), describePath(path));
    }

    // The whole part fills four bytes: bits 8 to 15 and 0 to 7 are red and green of the low pixel,
    // bits 24 to 31 and 16 to 23 are green and blue of the high one. Blue of the low pixel holds
    // the fraction times 255, cut off: 0.5 gives 127, not 128. Red of the high pixel is the sign,
    // 255 for values not above zero.
    void numberEncoding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QRgb>("low");
        QTest::addColumn<QRgb>("high");

        QTest::newRow("3.5") << 3.5 << qRgba(0, 3, 127, 255) << qRgba(0, 0, 0, 255);
        QTest::newRow("-3.5") << -3.5 << qRgba(0, 3, 127, 255) << qRgba(255, 0, 0, 255);
        QTest::newRow("zero carries the sign pixel of a negative")
            << 0.0 << qRgba(0, 0, 0, 255) << qRgba(255, 0, 0, 255);
        QTest::newRow("all four bytes")
            << double(0x01020304) + 0.25 << qRgba(3, 4, 63, 255) << qRgba(0, 1, 2, 255);
        // The whole part saturates at 4294967295, all four bytes 255, and the fraction is dropped.
        QTest::newRow("beyond 32 bits")
            << 1e12 << qRgba(255, 255, 0, 255) << qRgba(0, 255, 255, 255);
        // This gives the same pixels as zero, so a reader of the image cannot tell the two apart.
        QTest::newRow("not a number") << qQNaN() << qRgba(0, 0, 0, 255) << qRgba(255, 0, 0, 255);
    }

    void numberEncoding()
    {
        QFETCH(double, value);
        QFETCH(QRgb, low);
        QFETCH(QRgb, high);
        // The expected pixels are opaque and so never 0: an output that was not written fails the
        // comparison.
        QRgb encodedLow = 0;
        QRgb encodedHigh = 0;
        encodeMorphNumber(value, &encodedLow, &encodedHigh);
        QCOMPARE(encodedLow, low);
        QCOMPARE(encodedHigh, high);
    }

    // Samples of a straight path moved across it: spaced by length or by the path's own
    // parameter, the offset to the right of the direction, the angle plus 90 in the image.
    void morphImageSamples_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<bool>("useDensity");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("height");
        QTest::addColumn<QList<QPointF>>("offsets");
        QTest::addColumn<double>("angle");

        QPainterPath right(QPointF(0, 0));
        right.lineTo(90, 0);
        // Eight columns hold four samples, two columns each, so the samples lie 90 / 3 = 30 apart
        // with both ends of the path included.
        QTest::newRow("along x, on the path")
            << right << true << 0.5 << 100.0
            << QList<QPointF> { { 0, 0 }, { 30, 0 }, { 60, 0 }, { 90, 0 } } << 90.0;
        // d = (0.5 - 0.25) * 40 = 10, turned to θ - 90 = -90 degrees: downwards on screen.
        QTest::newRow("moved across")
            << right << true << 0.25 << 40.0
            << QList<QPointF> { { 0, 10 }, { 30, 10 }, { 60, 10 }, { 90, 10 } } << 90.0;
        // Qt measures angles counter-clockwise, so downwards is 270; adding 90 gives 360, which is
        // not wrapped to 0.
        QPainterPath down(QPointF(5, 0));
        down.lineTo(5, 30);
        QTest::newRow("downwards")
            << down << false << 0.5 << 10.0
            << QList<QPointF> { { 5, 0 }, { 5, 10 }, { 5, 20 }, { 5, 30 } } << 360.0;
    }

    void morphImageSamples()
    {
        QFETCH(QPainterPath, path);
        QFETCH(bool, useDensity);
        QFETCH(double, percent);
        QFETCH(double, height);
        QFETCH(QList<QPointF>, offsets);
        QFETCH(double, angle);

        // A size no call asks for, so it shows whether renderMorphImage wrote to it.
        QSize size(-5, -5);
        const QImage image =
            renderMorphImage(path, &size, QSize(8, 3), useDensity, percent, height);
        // The image has 16 rows although 3 were requested, while the size handed back is the
        // requested 8 by 3.
        QCOMPARE(image.size(), QSize(8, 16));
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(size, QSize(8, 3));
        for (int f = 0; f < 4; ++f) {
            for (int column : { 2 * f, 2 * f + 1 }) {
                // Four numbers are stacked in a column, four rows each: x, y, angle and the length
                // covered so far. The fraction has steps of 1/255, about 0.004, so 0.01 leaves
                // room for the cut-off. A NaN from decode fails these comparisons too.
                QVERIFY(std::abs(decode(image, column, 0) - offsets.at(f).x()) < 0.01);
                QVERIFY(std::abs(decode(image, column, 4) - offsets.at(f).y()) < 0.01);
                QVERIFY2(std::abs(decode(image, column, 8) - angle) < 0.01,
                         qPrintable(QString::number(decode(image, column, 8))));
                QVERIFY(std::abs(decode(image, column, 12) - path.length() * f / 3) < 0.01);
            }
        }
    }

    // An empty path leaves the image transparent and the size as it was; widths below 2 hold
    // no sample, an odd width leaves its last column transparent.
    void morphImageEdges()
    {
        QPainterPath line(QPointF(0, 0));
        line.lineTo(10, 0);
        QSize size(-5, -5);
        QImage image = renderMorphImage(QPainterPath(), &size, QSize(6, 16), true, 0.5, 10);
        QCOMPARE(image.size(), QSize(6, 16));
        QCOMPARE(size, QSize(-5, -5));
        QVERIFY(transparent(image, 0, 6));

        QVERIFY(renderMorphImage(line, &size, QSize(-1, -1), true, 0.5, 10).isNull());
        // Half of one column is no sample: the image exists, with nothing drawn in it.
        image = renderMorphImage(line, &size, QSize(1, 16), true, 0.5, 10);
        QCOMPARE(image.size(), QSize(1, 16));
        QVERIFY(transparent(image, 0, 1));

        // Five columns hold two samples in columns 0 to 3, and column 4 stays empty.
        image = renderMorphImage(line, &size, QSize(5, 16), true, 0.5, 10);
        QVERIFY(!transparent(image, 0, 4));
        QVERIFY(transparent(image, 4, 5));
    }

private:
    // The number stored at rows row..row+3 of a column.
    static double decode(const QImage &image, int column, int row)
    {
        const QRgb low = image.pixel(column, row);
        const QRgb high = image.pixel(column, row + 2);
        // A pixel is stored twice, one row below the other. A pair that differs gives NaN instead
        // of a plausible number.
        if (image.pixel(column, row + 1) != low || image.pixel(column, row + 3) != high)
            return qQNaN();
        const double n = double(qGreen(high)) * 16777216.0 + qBlue(high) * 65536.0 +
            qRed(low) * 256.0 + qGreen(low);
        // The fraction comes back slightly small: 3.5 was stored as 3 and 127, which reads as
        // 3.498.
        const double magnitude = n + qBlue(low) / 255.0;
        // Zero carries the negative sign and comes back as -0.0, which compares equal to 0.
        return qRed(high) == 255 ? -magnitude : magnitude;
    }

    // The columns run from fromColumn up to but not including toColumn. The test is for pixel
    // value 0, colour included, and encoded numbers are opaque, so even a stored zero counts as
    // drawn.
    static bool transparent(const QImage &image, int fromColumn, int toColumn)
    {
        for (int x = fromColumn; x < toColumn; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (image.pixel(x, y) != 0)
                    return false;
            }
        }
        return true;
    }
};

// The moc file is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
ZEKRA_TEST_MAIN(TestZPathBuilders)
#include "tst_zpathbuilders.moc"
