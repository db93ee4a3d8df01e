// The callouts, connectors and block arrows built on the reference rectangle: the tip's
// regions and the tail base, the rounded and elliptical callouts, the connector bend, the two
// block arrows, mirrored rectangles, saving and loading, and rectangles without width or
// height.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "visuals/CommonGeometry/ZBezierArc.h"
#include "visuals/CommonGeometry/ZBrokenLine.h"
#include "visuals/CommonGeometry/ZCircleTail.h"
#include "visuals/CommonGeometry/ZPolygonArrow.h"
#include "visuals/CommonGeometry/ZRectangleTail.h"
#include "visuals/CommonGeometry/ZRoundArrow.h"
#include "visuals/CommonGeometry/ZRoundTail.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLineF>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTransform>

#include <cmath>
#include <memory>

namespace {

using GeometryPtr = std::unique_ptr<ZRectRefGeometry>;

// The names are the strings in the data rows below. An unlisted name gives null, and the tests use
// the result without checking it, so a row for a further class needs a branch here first.
GeometryPtr make(const QString &name)
{
    if (name == QLatin1String("ZRectangleTail"))
        return std::make_unique<ZRectangleTail>();
    if (name == QLatin1String("ZRoundTail"))
        return std::make_unique<ZRoundTail>();
    if (name == QLatin1String("ZCircleTail"))
        return std::make_unique<ZCircleTail>();
    if (name == QLatin1String("ZBezierArc"))
        return std::make_unique<ZBezierArc>();
    if (name == QLatin1String("ZBrokenLine"))
        return std::make_unique<ZBrokenLine>();
    if (name == QLatin1String("ZPolygonArrow"))
        return std::make_unique<ZPolygonArrow>();
    if (name == QLatin1String("ZRoundArrow"))
        return std::make_unique<ZRoundArrow>();
    return nullptr;
}

// Off the origin and not square, so a swapped axis, a dropped offset or a ratio taken of the wrong
// side shows in the results. Its far corner is (130, 100) and its centre (70, 60).
const QRectF kRect(10, 20, 120, 80);

// Turns a position in the unit square into a point of r; values outside 0 to 1 land outside it. On
// kRect (1.25, 0.5) becomes (10 + 150, 20 + 40) = (160, 60).
QPointF inRect(const QRectF &r, double ux, double uy)
{
    return QPointF(r.x() + ux * r.width(), r.y() + uy * r.height());
}

// Puts the geometry on kRect and moves every parameter away from its default.
void configure(ZRectRefGeometry *g, const QString &name)
{
    // The rectangle has to come first: the handle positions below are computed on kRect, and the
    // geometry would turn them into other ratios on its default rectangle.
    g->setRect(kRect);
    if (name == QLatin1String("ZRectangleTail") || name == QLatin1String("ZRoundTail")) {
        // The corner first: the tail base end 0.3 lies below the default minimum 0.31.
        if (name == QLatin1String("ZRoundTail"))
            g->setControlPoint(6, inRect(kRect, 0.05 * 80 / 120, 0)); // corner ratio 0.05
        // The tip is level with the centre, the border between regions 3 and 4; the tie counts as
        // the lower half.
        g->setControlPoint(4, inRect(kRect, 1.25, 0.5)); // right of the rectangle, region 4
        // The handle lands at y = 20 + 0.7 * 80 = 76, which is 24 above the bottom edge, and 24 /
        // 80 = 0.3.
        g->setControlPoint(5, inRect(kRect, 1, 0.7)); // tail base end 0.3 from the bottom
    } else if (name == QLatin1String("ZCircleTail")) {
        g->setControlPoint(4, inRect(kRect, -0.3, 0.2));
        // The angle is taken in the unit square, where the ellipse is a circle, and inRect()
        // stretches the point afterwards. The tip lies at about 159.4 degrees; the handle goes 15
        // degrees further counter-clockwise, half of the span of 30.
        const double tipAngle = QLineF(QPointF(0.5, 0.5), QPointF(-0.3, 0.2)).angle();
        const QPointF unit = QLineF::fromPolar(0.5, tipAngle + 15).translated(0.5, 0.5).p2();
        g->setControlPoint(5, inRect(kRect, unit.x(), unit.y())); // span 30
    } else if (name == QLatin1String("ZBezierArc") || name == QLatin1String("ZBrokenLine")) {
        // For the connectors handle 2 sets the bend as a fraction of the width, here x = 10 + 0.8
        // * 120 = 106.
        g->setControlPoint(2, inRect(kRect, 0.8, 0.5));
    } else if (name == QLatin1String("ZPolygonArrow")) {
        g->setControlPoint(4, inRect(kRect, 0.65, 0)); // head 0.35
    } else if (name == QLatin1String("ZRoundArrow")) {
        // The limits noted on the next lines come from the values set here: the head is 0.6 * 80 =
        // 48 high, and 48 / 120 = 0.4 bounds the thickness. With a thickness of 18 the shaft
        // starts (48 - 18) / 2 = 15 below the top, which leaves 80 - 15 = 65 for the radius.
        // Changing one value can therefore clamp another.
        g->setControlPoint(4, inRect(kRect, 1, 0.6)); // head height 0.6
        g->setControlPoint(5, inRect(kRect, 0.75, 0)); // head length 0.25 (at most 1/3)
        g->setControlPoint(6, inRect(kRect, 0.15, 1)); // thickness 0.15 (at most 0.4)
        g->setControlPoint(7, inRect(kRect, 0.3, 0)); // radius 0.3 (at most 65/120)
    }
}

// The same rectangle with its edges swapped on the flipped axes.
QRectF mirroredRect(const QRectF &r, bool flipX, bool flipY)
{
    // Both flips work on m, so they combine: kRect flipped on both axes is (130, 100, -120, -80).
    // The area covered and the centre stay the same; the signs of width and height carry the
    // mirroring.
    QRectF m = r;
    if (flipX)
        m = QRectF(m.x() + m.width(), m.y(), -m.width(), m.height());
    if (flipY)
        m = QRectF(m.x(), m.y() + m.height(), m.width(), -m.height());
    return m;
}

// The index of the corner opposite (x, y): the connectors have only three points.
int bottomRightIndex(const QString &name)
{
    return name == QLatin1String("ZBezierArc") || name == QLatin1String("ZBrokenLine") ? 1 : 2;
}

using ZTestCompare::near;

bool finite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// A path element converts to a point, so the control points of curves are checked along with the
// end points.
bool finitePath(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (!finite(path.elementAt(i)))
            return false;
    }
    return true;
}

// Looks through the raw path elements, so a control point of a curve counts as a match too. A
// point in the middle of a straight edge does not.
bool hasVertex(const QPainterPath &path, const QPointF &p, double tolerance = 1e-6)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (near(path.elementAt(i), p, tolerance))
            return true;
    }
    return false;
}

// A subpath starts with a move-to element, so the count tells whether a tail was merged into the
// body's outline (1) or lies beside it as a separate piece (2).
int subpathCount(const QPainterPath &path)
{
    int count = 0;
    for (int i = 0; i < path.elementCount(); ++i)
        count += path.elementAt(i).isMoveTo() ? 1 : 0;
    return count;
}

// The point of the circle inscribed in the default 100 x 100 rectangle at that angle.
QPointF onCircle(double degrees)
{
    // Angles run counter-clockwise as in QLineF::angle(), while y grows downwards, hence the
    // minus: 90 degrees is (50, 0) and 270 degrees is (50, 100).
    const double radians = degrees * M_PI / 180;
    return QPointF(50 + 50 * std::cos(radians), 50 - 50 * std::sin(radians));
}

QJsonObject save(ZGeometry *g)
{
    QJsonObject json;
    // The flag picks the direction: false writes the geometry into json, true reads it back, as
    // roundTrip() does.
    g->onSerialize(json, false);
    return json;
}

// Writes the control point types in index order as one string, such as "B E O", so that a failed
// comparison shows the whole list at once. A type outside the four handled ones becomes "?" and
// matches no row.
QString typesOf(ZGeometry *g)
{
    QStringList types;
    for (int i = 0; i < g->controlPointCount(); ++i) {
        switch (g->controlPointType(i)) {
        case ZGeometry::ZP_INNER:
            types << QStringLiteral("I");
            break;
        case ZGeometry::ZP_OUTER:
            types << QStringLiteral("O");
            break;
        case ZGeometry::ZP_BEGIN:
            types << QStringLiteral("B");
            break;
        case ZGeometry::ZP_END:
            types << QStringLiteral("E");
            break;
        default:
            types << QStringLiteral("?");
            break;
        }
    }
    return types.join(QLatin1Char(' '));
}

} // namespace

// The tests build their geometries themselves and share no state. Unless configure() is called, a
// geometry starts on the rectangle (0, 0, 100, 100), so coordinates read as percentages. In the
// closed shapes handles 0 to 3 are the corners and the parameters start at 4; in the connectors 0
// and 1 are the ends and 2 is the bend.
class TestZCalloutGeometries : public QObject
{
    Q_OBJECT

private slots:
    void contract_data()
    {
        QTest::addColumn<QString>("name");
        // One letter for each control point, in index order, as typesOf() writes them; the number
        // of letters therefore fixes the number of points as well.
        QTest::addColumn<QString>("types");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("transformEditor");
        QTest::addColumn<bool>("rectGuide"); // the guide is the rectangle's outline, else none

        QTest::newRow("ZRectangleTail") << "ZRectangleTail"
                                        << "I I I I E O" << true << false << true;
        QTest::newRow("ZRoundTail") << "ZRoundTail"
                                    << "I I I I E O O" << true << false << true;
        QTest::newRow("ZCircleTail") << "ZCircleTail"
                                     << "I I I I E O" << true << false << true;
        QTest::newRow("ZBezierArc") << "ZBezierArc"
                                    << "B E O" << false << false << true;
        QTest::newRow("ZBrokenLine") << "ZBrokenLine"
                                     << "B E O" << false << false << true;
        QTest::newRow("ZPolygonArrow") << "ZPolygonArrow"
                                       << "I I I I O" << true << true << false;
        QTest::newRow("ZRoundArrow") << "ZRoundArrow"
                                     << "I I I I O O O O" << true << true << false;
    }

    void contract()
    {
        QFETCH(QString, name);
        QFETCH(QString, types);
        QFETCH(bool, closed);
        QFETCH(bool, transformEditor);
        QFETCH(bool, rectGuide);

        const GeometryPtr g = make(name);
        QCOMPARE(typesOf(g.get()), types);
        QCOMPARE(g->isClosed(), closed);
        QCOMPARE(g->enableTransformEditor(), transformEditor);
        // Only the presence of a guide is checked here, not its outline.
        QCOMPARE(g->editRefPath().isEmpty(), !rectGuide);
        // An index beyond the points is (0, 0).
        QCOMPARE(g->controlPoint(g->controlPointCount()), QPointF(0, 0));
    }

    void tailRegions_data()
    {
        QTest::addColumn<QPointF>("tip"); // unit position
        // Regions 1 to 8 run clockwise from the left half of the top edge. A negative code means
        // that the tip lies inside the rectangle or on its edge; the number still names the side
        // it is nearest to, and handle 5 stays there.
        QTest::addColumn<int>("code");
        // The tail base end is measured from the corner at the tip's half of the edge. So 0.4 is x
        // = 40 in region 1, but x = 100 - 40 = 60 in region 2.
        QTest::addColumn<QPointF>("base"); // handle 5 with the default tail base end 0.4
        QTest::addColumn<QPointF>("dragTo"); // handle 5 dragged to 0.45 along the edge, off it
        QTest::addColumn<QPointF>("dragged");

        // On the default 100 x 100 rectangle.
        QTest::newRow("1 above, left half")
            << QPointF(0.25, -0.2) << 1 << QPointF(40, 0) << QPointF(45, -30) << QPointF(45, 0);
        QTest::newRow("2 above, right half")
            << QPointF(0.75, -0.2) << 2 << QPointF(60, 0) << QPointF(55, 30) << QPointF(55, 0);
        QTest::newRow("3 right, upper half")
            << QPointF(1.2, 0.25) << 3 << QPointF(100, 40) << QPointF(130, 45) << QPointF(100, 45);
        QTest::newRow("4 right, lower half")
            << QPointF(1.2, 0.75) << 4 << QPointF(100, 60) << QPointF(70, 55) << QPointF(100, 55);
        QTest::newRow("5 below, right half")
            << QPointF(0.75, 1.2) << 5 << QPointF(60, 100) << QPointF(55, 130) << QPointF(55, 100);
        QTest::newRow("6 below, left half")
            << QPointF(0.25, 1.2) << 6 << QPointF(40, 100) << QPointF(45, 70) << QPointF(45, 100);
        QTest::newRow("7 left, lower half")
            << QPointF(-0.2, 0.75) << 7 << QPointF(0, 60) << QPointF(-30, 55) << QPointF(0, 55);
        QTest::newRow("8 left, upper half")
            << QPointF(-0.2, 0.25) << 8 << QPointF(0, 40) << QPointF(30, 45) << QPointF(0, 45);
        // At (1.5, 1.5) the tip is as far to the right as it is below, so regions 4 and 5 both
        // touch it; the bottom edge wins.
        QTest::newRow("on the lower right diagonal")
            << QPointF(1.5, 1.5) << 5 << QPointF(60, 100) << QPointF(55, 130) << QPointF(55, 100);
        QTest::newRow("inside, upper right")
            << QPointF(0.7, 0.2) << -2 << QPointF(60, 0) << QPointF(55, -30) << QPointF(55, 0);
        QTest::newRow("inside, lower left")
            << QPointF(0.2, 0.9) << -6 << QPointF(40, 100) << QPointF(45, 130) << QPointF(45, 100);
        // A tip exactly on the edge counts as inside, hence the minus.
        QTest::newRow("on the right edge")
            << QPointF(1, 0.3) << -3 << QPointF(100, 40) << QPointF(130, 45) << QPointF(100, 45);
    }

    void tailRegions()
    {
        QFETCH(QPointF, tip);
        QFETCH(int, code);
        QFETCH(QPointF, base);
        QFETCH(QPointF, dragTo);
        QFETCH(QPointF, dragged);

        ZRectangleTail g;
        g.setControlPoint(4, QPointF(tip.x() * 100, tip.y() * 100));
        QCOMPARE(g.regionCode(), code);
        QVERIFY(near(g.controlPoint(4), QPointF(tip.x() * 100, tip.y() * 100), 1e-9));
        QVERIFY(near(g.controlPoint(5), base, 1e-9));
        // The drop point lies 30 off the edge. The handle must take over the position along the
        // edge and drop the distance from it, on whichever side of the edge the drop was.
        g.setControlPoint(5, dragTo);
        QVERIFY(near(g.controlPoint(5), dragged, 1e-9));
        // In half of the regions the ratio comes from the far end, as 1 - 0.55, so the comparison
        // has to allow for rounding.
        QVERIFY(qFuzzyCompare(g.tailBaseEnd(), 0.45));
    }

    void rectangleTailOutline()
    {
        ZRectangleTail g;
        // The default tip is (25, 120), below the rectangle and left of its centre.
        QCOMPARE(g.regionCode(), 6);
        const QPainterPath path = g.path();
        // One outline: the rectangle with the tail from (40, 100) and (10, 100) to the tip.
        QCOMPARE(subpathCount(path), 1);
        // The base lies evenly about 0.25 of the edge: its end at 0.4 is 0.15 beyond that, so it
        // starts at 0.1, which gives x = 40 and x = 10.
        QVERIFY(hasVertex(path, QPointF(40, 100)));
        QVERIFY(hasVertex(path, QPointF(10, 100)));
        QVERIFY(hasVertex(path, QPointF(25, 120)));
        // Halfway down to the tip the tail reaches from x = 17.5 to 32.5, so 25 is inside it and
        // 5, tested below, is not.
        QVERIFY(path.contains(QPointF(25, 110)));
        QVERIFY(path.contains(QPointF(50, 50)));
        QVERIFY(!path.contains(QPointF(5, 110)));

        // A tip inside leaves the bare rectangle.
        g.setControlPoint(4, QPointF(70, 20));
        QPainterPath rectangle;
        rectangle.addRect(QRectF(0, 0, 100, 100));
        QVERIFY(near(g.path(), rectangle, 1e-9));
    }

    void roundTailCorner()
    {
        ZRoundTail g;
        QCOMPARE(g.tailBaseCentre(), 0.3);
        QCOMPARE(g.tailBaseMinimum(), 0.31);

        // A drag far beyond the rectangle is cut to the largest corner ratio, 0.2, which puts the
        // handle at x = 20.
        g.setControlPoint(6, QPointF(1000, 0));
        QCOMPARE(g.cornerRatio(), 0.2);
        // The base is centred midway between the end of the corner and the middle of the edge,
        // (0.2 + 0.5) / 2 = 0.35. Its smallest end lies 0.01 beyond the centre, so that the tail
        // keeps a width.
        QVERIFY(qFuzzyCompare(g.tailBaseCentre(), 0.35));
        QVERIFY(qFuzzyCompare(g.tailBaseMinimum(), 0.36));
        QVERIFY(near(g.controlPoint(6), QPointF(20, 0), 1e-9));

        // The tail base (region 6, bottom edge from the left) stays clear of the corners.
        g.setControlPoint(5, QPointF(0, 100));
        QVERIFY(near(g.controlPoint(5), QPointF(36, 100), 1e-9));
        // The other end of the base mirrors the handle about the centre: 2 * 35 - 36 = 34.
        QVERIFY(hasVertex(g.path(), QPointF(34, 100)));
        g.setControlPoint(5, QPointF(1000, 100));
        // The largest end is 49, and its mirror image 2 * 35 - 49 = 21 stays 1 clear of the
        // corner, which ends at 20.
        QVERIFY(near(g.controlPoint(5), QPointF(49, 100), 1e-9));
        QVERIFY(hasVertex(g.path(), QPointF(21, 100)));

        // Dragged past the left edge the corner is square.
        g.setControlPoint(6, QPointF(-50, 0));
        // QCOMPARE allows a relative error on doubles, which is none at all against zero: the
        // ratio must be exactly 0.
        QCOMPARE(g.cornerRatio(), 0.0);
        QVERIFY(near(g.controlPoint(6), QPointF(0, 0), 1e-9));
    }

    void circleTailOnTheEllipse()
    {
        ZCircleTail g;
        // Tip exactly on the ellipse, straight below the centre: no tail.
        g.setControlPoint(4, QPointF(50, 100));
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(0, 0, 100, 100));
        QVERIFY(near(g.path(), ellipse, 1e-9));

        // Just outside, the tangents almost meet; the tail keeps one degree.
        g.setControlPoint(4, QPointF(50, 100.000001));
        // The true tangents here are about 0.02 degrees apart, 2 acos(0.5 / 0.50000001), so the
        // value tested is the lower bound of the span.
        QCOMPARE(g.effectiveTailSpan(), 1.0);
        // The tip points to 270 degrees and the handle sits half a span further counter-clockwise,
        // at 270 + 0.5.
        QVERIFY(near(g.controlPoint(5), onCircle(270.5), 1e-9));
        // The tip is 0.000001 from the ellipse's lowest point, as far as the default tolerance
        // reaches. The tighter one tells the two points apart.
        QVERIFY(hasVertex(g.path(), QPointF(50, 100.000001), 1e-9));
        QCOMPARE(subpathCount(g.path()), 1);
    }

    void circleTailSpan_data()
    {
        // The handle marks one end of a span centred on the tip's direction, so a turn of 20
        // degrees asks for a span of 40.
        QTest::addColumn<double>("turn"); // from the tip's direction, counter-clockwise
        QTest::addColumn<double>("span");

        // The default tip (1.1, 1.2) allows 2 acos(0.5 / d) with d = sqrt(0.85).
        const double largest = 2 * std::acos(0.5 / std::sqrt(0.85)) * 180 / M_PI;
        QTest::newRow("counter-clockwise") << 20.0 << 40.0;
        QTest::newRow("clockwise counts as none") << -20.0 << 1.0;
        // The turn asks for 160 degrees, but the tangents from the tip touch the ellipse about
        // 114.3 degrees apart, and the span stops there.
        QTest::newRow("beyond the tangents") << 80.0 << largest;
    }

    void circleTailSpan()
    {
        QFETCH(double, turn);
        QFETCH(double, span);

        ZCircleTail g;
        const QPointF centre(0.5, 0.5);
        const double tipAngle = QLineF(centre, QPointF(1.1, 1.2)).angle();
        // The radius 0.4 puts the drop point inside the ellipse, whose radius is 0.5 in the unit
        // square: only the direction from the centre may count. The handle is expected back on the
        // ellipse itself.
        const QPointF unit = QLineF::fromPolar(0.4, tipAngle + turn).translated(centre).p2();
        g.setControlPoint(5, unit * 100);
        QVERIFY2(std::abs(g.effectiveTailSpan() - span) < 1e-9,
                 qPrintable(QString::number(g.effectiveTailSpan(), 'g', 17)));
        // The handle sits on the ellipse at the span's counter-clockwise end.
        QVERIFY(near(g.controlPoint(5), onCircle(tipAngle + span / 2), 1e-9));
    }

    void connectorBend()
    {
        ZBezierArc arc;
        // Only x sets the bend, 150 / 100 = 1.5, and it may lie outside the rectangle. The y of
        // the drop is ignored: the handle returns to half the height.
        arc.setControlPoint(2, QPointF(150, 10));
        QCOMPARE(arc.bend(), 1.5);
        QVERIFY(near(arc.controlPoint(2), QPointF(150, 50), 1e-9));

        // Two quadratic curves meeting at the bend; each comes back as a cubic whose first
        // control lies two thirds of the way to the quadratic control.
        const QPainterPath path = arc.path();
        // One move-to and three elements for each of the two cubics. Element 3 ends the first
        // curve and starts the second; element 6 is the end of the connector.
        QCOMPARE(path.elementCount(), 7);
        QVERIFY(path.elementAt(1).isCurveTo());
        QVERIFY(path.elementAt(4).isCurveTo());
        QVERIFY(near(path.elementAt(3), QPointF(150, 50), 1e-9));
        QVERIFY(near(path.elementAt(6), QPointF(100, 100), 1e-9));
        // Solves c = p + 2/3 (q - p) for the quadratic control q. With p = (0, 0) and c = (100, 0)
        // this gives q = (150, 0).
        const QPointF q1 = (3 * QPointF(path.elementAt(1)) - QPointF(path.elementAt(0))) / 2;
        const QPointF q2 = (3 * QPointF(path.elementAt(4)) - QPointF(path.elementAt(3))) / 2;
        QVERIFY(near(q1, QPointF(150, 0), 1e-9));
        QVERIFY(near(q2, QPointF(150, 100), 1e-9));

        // The elbow turns at the bend.
        ZBrokenLine elbow;
        elbow.setControlPoint(2, QPointF(150, 10));
        QPainterPath expected;
        expected.moveTo(0, 0);
        expected.lineTo(150, 0);
        expected.lineTo(150, 100);
        expected.lineTo(100, 100);
        QVERIFY(near(elbow.path(), expected, 1e-9));

        // Lines attach to the three control points.
        QCOMPARE(elbow.getAnchorPointCount(), 3);
        // Anchor indexes count from 0 as the control points do, but an index beyond them gives
        // (-1, -1) where controlPoint() gives (0, 0).
        QCOMPARE(elbow.getAnchorPointByIndex(1), QPointF(100, 100));
        QCOMPARE(elbow.getAnchorPointByIndex(2), QPointF(150, 50));
        QCOMPARE(elbow.getAnchorPointByIndex(3), QPointF(-1, -1));
    }

    void polygonArrowHead_data()
    {
        QTest::addColumn<double>("handleX");
        QTest::addColumn<double>("ratio");

        // The head ratio is the part of the width to the right of the handle. Here that would be 1
        // and is cut to 0.9; at the right edge it would be 0 and is raised to 0.05.
        QTest::newRow("left edge") << 0.0 << 0.9;
        QTest::newRow("right edge") << 100.0 << 0.05;
        QTest::newRow("between") << 70.0 << 0.3;
    }

    void polygonArrowHead()
    {
        QFETCH(double, handleX);
        QFETCH(double, ratio);

        ZPolygonArrow g;
        g.setControlPoint(4, QPointF(handleX, 40));
        QVERIFY(qFuzzyCompare(g.headRatio(), ratio));
        // The x at which the head begins: 70 for a ratio of 0.3. The handle sits there on the top
        // edge, although it was dropped at y = 40.
        const double neck = 100 * (1 - ratio);
        QVERIFY(near(g.controlPoint(4), QPointF(neck, 0), 1e-9));
        const QPainterPath path = g.path();
        // The upper edge of the shaft meets the head at 30 % of the height, whatever the head's
        // length.
        QVERIFY(hasVertex(path, QPointF(neck, 30)));
        QVERIFY(hasVertex(path, QPointF(neck, 100)));
        QVERIFY(hasVertex(path, QPointF(100, 50)));
    }

    void roundArrowDefaults()
    {
        // 100 x 100: head height 50, head length 20, thickness 20, outer radius 40 (of at most
        // 80), inner radius 20.
        ZRoundArrow g;
        QVERIFY(near(g.controlPoint(4), QPointF(100, 50), 1e-9));
        QVERIFY(near(g.controlPoint(5), QPointF(80, 0), 1e-9));
        QVERIFY(near(g.controlPoint(6), QPointF(20, 100), 1e-9));
        QVERIFY(near(g.controlPoint(7), QPointF(40, 0), 1e-9));

        const QPainterPath path = g.path();
        QCOMPARE(subpathCount(path), 1);
        // The tip is at half the head height, y = 25. The shaft is centred on it with a thickness
        // of 20, so it spans y = 15 to 35.
        QVERIFY(hasVertex(path, QPointF(100, 25))); // the tip
        QVERIFY(hasVertex(path, QPointF(80, 0)));
        QVERIFY(hasVertex(path, QPointF(80, 50)));
        QVERIFY(path.contains(QPointF(10, 90))); // stem
        QVERIFY(path.contains(QPointF(60, 25))); // shaft
        // Both roundings have their centre at (40, 55). This point is about 25.5 from it, between
        // the inner radius 20 and the outer radius 40, so it is filled. The next point is about 7
        // away, within the inner radius, and (3, 18) is about 52 away, beyond the outer one.
        QVERIFY(path.contains(QPointF(22, 37))); // inside the inner rounding
        QVERIFY(!path.contains(QPointF(35, 50))); // below the inner rounding
        QVERIFY(!path.contains(QPointF(3, 18))); // outside the outer rounding
        QVERIFY(!path.contains(QPointF(60, 45))); // under the shaft

        // The radius handle cannot go past the head.
        g.setControlPoint(7, QPointF(95, 0));
        // The head begins at x = 100 - 20 = 80, which limits the radius here.
        QVERIFY(near(g.controlPoint(7), QPointF(80, 0), 1e-9));
    }

    void mirrored_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("flipX");
        QTest::addColumn<bool>("flipY");

        // The shapes that enclose an area; the two open connectors are left out because the test
        // compares what is filled.
        for (const char *name :
             { "ZRectangleTail", "ZRoundTail", "ZCircleTail", "ZPolygonArrow", "ZRoundArrow" }) {
            QTest::addRow("%s left-right", name) << QString::fromLatin1(name) << true << false;
            QTest::addRow("%s top-bottom", name) << QString::fromLatin1(name) << false << true;
            QTest::addRow("%s both", name) << QString::fromLatin1(name) << true << true;
        }
    }

    // A mirrored rectangle fills the mirror image of what the plain one fills.
    void mirrored()
    {
        QFETCH(QString, name);
        QFETCH(bool, flipX);
        QFETCH(bool, flipY);

        const GeometryPtr g = make(name);
        configure(g.get(), name);
        const QPainterPath plain = g->path();
        const QRectF flipped = mirroredRect(kRect, flipX, flipY);
        // The same geometry is reused: its parameters are ratios and have to survive the change to
        // a rectangle with negative width or height.
        g->setRect(flipped);
        const QPainterPath mirrored = g->path();

        const QPointF c = kRect.center();
        QTransform mirror;
        // QTransform applies the last call first: a point moves by -c, is scaled and moves back,
        // so x becomes 2 * 70 - x when flipped left to right, and 30 maps to 110.
        mirror.translate(c.x(), c.y());
        mirror.scale(flipX ? -1 : 1, flipY ? -1 : 1);
        mirror.translate(-c.x(), -c.y());
        int mismatches = 0;
        // The grid reaches beyond the farthest tips, x = 160 and x = -26, and their mirror images.
        // Its uneven start and step keep the samples off the rectangle's edges, where a point
        // could count as inside or outside.
        for (double x = -60.13; x < 200; x += 3.7) {
            for (double y = -40.27; y < 160; y += 3.7) {
                const QPointF p(x, y);
                if (plain.contains(p) != mirrored.contains(mirror.map(p)))
                    ++mismatches;
            }
        }
        // Counting the mismatches instead of stopping at the first one lets a failure show how
        // much of the shape is wrong.
        QCOMPARE(mismatches, 0);
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : { "ZRectangleTail", "ZRoundTail", "ZCircleTail", "ZBezierArc",
                                  "ZBrokenLine", "ZPolygonArrow", "ZRoundArrow" })
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void roundTrip()
    {
        QFETCH(QString, name);

        const GeometryPtr g = make(name);
        configure(g.get(), name);
        QJsonObject json = save(g.get());
        // The line arrow is saved for open shapes alone.
        QCOMPARE(json.contains(QStringLiteral("lineArrow")), !g->isClosed());

        // A new geometry still has the default rectangle and parameters, so what matches below can
        // only have come from json.
        const GeometryPtr loaded = make(name);
        QVERIFY(loaded->onSerialize(json, true));
        QCOMPARE(loaded->controlPointCount(), g->controlPointCount());
        for (int i = 0; i < g->controlPointCount(); ++i)
            QVERIFY2(near(loaded->controlPoint(i), g->controlPoint(i), 1e-9),
                     qPrintable(QString::number(i)));
        QVERIFY(near(loaded->path(), g->path(), 1e-9));
        QCOMPARE(loaded->isClosed(), g->isClosed());
    }

    void zeroSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("handle");
        QTest::addColumn<bool>("zeroWidth");
        // Whether the moved handle must leave its parameter as it was while the rectangle is flat.
        QTest::addColumn<bool>("keeps");

        const struct
        {
            const char *name;
            QList<int> handles;
        } classes[] = {
            { "ZRectangleTail", { 4, 5 } },    { "ZRoundTail", { 4, 5, 6 } },
            { "ZCircleTail", { 4, 5 } },       { "ZBezierArc", { 2 } },
            { "ZBrokenLine", { 2 } },          { "ZPolygonArrow", { 4 } },
            { "ZRoundArrow", { 4, 5, 6, 7 } },
        };
        for (const auto &c : classes) {
            // The prefix matches ZBezierArc and ZBrokenLine and no other name in the table.
            const bool connector = QByteArray(c.name).startsWith("ZB");
            for (int handle : c.handles) {
                QTest::addRow("%s handle %d, zero width", c.name, handle)
                    << QString::fromLatin1(c.name) << handle << true << true;
                // The connector's bend is a ratio of the width alone: a flat connector still
                // takes it.
                QTest::addRow("%s handle %d, zero height", c.name, handle)
                    << QString::fromLatin1(c.name) << handle << false << !connector;
            }
        }
    }

    // Handles moved while the rectangle has no width or height store nothing that is not a
    // number and keep their parameters, so the shape comes back when the size does.
    void zeroSize()
    {
        QFETCH(QString, name);
        QFETCH(int, handle);
        QFETCH(bool, zeroWidth);
        QFETCH(bool, keeps);

        const GeometryPtr g = make(name);
        // Parameters other than the defaults are needed: a geometry that fell back to its defaults
        // while flat would otherwise pass the last comparison.
        configure(g.get(), name);
        const QPainterPath before = g->path();
        const int corner = bottomRightIndex(name);
        // QRectF gives the true corner, (130, 100), without the offset of one that QRect has.
        const QPointF bottomRight = kRect.bottomRight();
        // The size is taken away by dragging a corner, as an edit would do it: onto the left edge
        // for zero width, onto the top edge for zero height.
        g->setControlPoint(corner,
                           zeroWidth ? QPointF(kRect.left(), bottomRight.y())
                                     : QPointF(bottomRight.x(), kRect.top()));

        // Onto the handle itself (0 / 0) and away from it (x / 0).
        const QPointF at = g->controlPoint(handle);
        g->setControlPoint(handle, at);
        // Both offsets differ from zero, so the move counts on whichever axis the handle uses.
        const QPointF away = at + QPointF(17, 11);
        g->setControlPoint(handle, away);

        for (int i = 0; i < g->controlPointCount(); ++i)
            QVERIFY2(finite(g->controlPoint(i)), qPrintable(QString::number(i)));
        QVERIFY(finitePath(g->path()));
        const QByteArray text = QJsonDocument(save(g.get())).toJson(QJsonDocument::Compact);
        // Matched as whole words, so a key that merely contains these letters does not fail the
        // test.
        QVERIFY2(!QString::fromUtf8(text).contains(QRegularExpression(
                     QStringLiteral("\\b(nan|inf)\\b"), QRegularExpression::CaseInsensitiveOption)),
                 text.constData());

        if (!keeps) {
            // The width is still 120, so the bend follows the handle: from x = 106 to 123, a ratio
            // of 113 / 120. The shape has changed for good, and the comparison with the earlier
            // path is skipped.
            QCOMPARE(g->controlPoint(handle).x(), away.x());
            return;
        }
        // Dragging the corner back restores kRect; the path can match the earlier one only if the
        // parameters came through the flat state unchanged.
        g->setControlPoint(corner, bottomRight);
        QVERIFY(near(g->path(), before, 1e-9));
    }
};

ZEKRA_TEST_MAIN(TestZCalloutGeometries)

#include "tst_zcalloutgeometries.moc"
