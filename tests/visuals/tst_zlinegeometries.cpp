// The line, quadratic, cubic and three-point geometries: their control points, re-fitting into
// an editor rectangle, and saving and loading.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "visuals/CommonGeometry/ZCubicLine.h"
#include "visuals/CommonGeometry/ZQuadLine.h"
#include "visuals/CommonGeometry/ZShape3PArc.h"
#include "visuals/CommonGeometry/ZShapeLine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Points = QList<QPointF>;
// Serves only as input in the tables, never as an expected value, because a NaN compares unequal
// even to itself.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The kinds are the plain strings used in the tables. Anything other than the first three falls
// through to the three-point figure, for which the rows write "arc".
std::unique_ptr<ZNativeGeometry> create(const QString &kind)
{
    if (kind == QLatin1String("line"))
        return std::make_unique<ZShapeLine>();
    if (kind == QLatin1String("quad"))
        return std::make_unique<ZQuadLine>();
    if (kind == QLatin1String("cubic"))
        return std::make_unique<ZCubicLine>();
    return std::make_unique<ZShape3PArc>();
}

// Puts the points in as the creator does: the three-point figure collects them while creating.
std::unique_ptr<ZNativeGeometry> create(const QString &kind, const Points &points)
{
    std::unique_ptr<ZNativeGeometry> geometry = create(kind);
    // The last argument is the creating flag, true only for "arc". That figure starts without
    // points and stores a missing one only while creating, so its points have to go in by rising
    // index. The other kinds have all their control points from the start and are simply
    // overwritten.
    for (int i = 0; i < points.size(); ++i)
        geometry->setControlPoint(i, points.at(i), 0, kind == QLatin1String("arc"));
    return geometry;
}

// Asks the geometry for its own count, so a three-point figure yields three entries even when it
// stores fewer, the missing ones reading as (0, 0). Tests that care about what is really stored
// use points() instead.
Points controlPoints(ZGeometry &geometry)
{
    Points points;
    for (int i = 0; i < geometry.controlPointCount(); ++i)
        points << geometry.controlPoint(i);
    return points;
}

// Flattens the outline into its raw elements and drops their types. The control points of a curve
// are elements too, so comparing two such lists also compares the curvature, not just the ends.
Points elementPoints(const QPainterPath &path)
{
    Points points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i));
    return points;
}

using ZTestCompare::near;

QString show(const Points &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

// Fails when anything stored in the geometry, or saved from it, is not a finite number.
void verifyFinite(ZGeometry &geometry)
{
    // QVERIFY2 returns from this helper only. A failure is recorded, but the calling test carries
    // on with its next statement.
    for (const QPointF &p : controlPoints(geometry))
        QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()), qPrintable(show({ p })));
    QJsonObject json;
    geometry.onSerialize(json, false);
    // Positions can be saved as text, where a bad number would read nan or inf, while a bad JSON
    // number is written by Qt as null. Lower case lets one search catch every spelling. The search
    // covers keys as well, so a saved key containing "inf" would trip it too.
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson()).toLower();
    QVERIFY2(!text.contains(QLatin1String("nan")) && !text.contains(QLatin1String("inf")) &&
                 !text.contains(QLatin1String("null")),
             qPrintable(text));
}

} // namespace

// Qt Test runs each private slot, and a slot with a matching _data function once per row of that
// table. Rows name the figure by kind, the test builds a fresh geometry from it through create(),
// and so no state passes from one row to the next. Behaviour shared by all four figures is checked
// through ZNativeGeometry; only points(), setPoints() and xdyRatio need the concrete ZShape3PArc.
// The QFETCH names and types must match the addColumn calls of the paired table.
class TestZLineGeometries : public QObject
{
    Q_OBJECT

private slots:
    void controlPointTypes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("types"); // for indexes 0, 1, ...

        // The list may be longer than the count: the entries after it are indexes past the end,
        // whose type must be 0. Here index 2 is such an entry, and the quad row has three of them.
        QTest::newRow("line") << "line" << 2 << QList<int> { 17, 33, 0 };
        QTest::newRow("quad") << "quad" << 3 << QList<int> { 17, 2, 33, 0, 0, 0 };
        QTest::newRow("cubic") << "cubic" << 4 << QList<int> { 17, 2, 2, 33 };
        QTest::newRow("three points") << "arc" << 3 << QList<int> { 2, 2, 2 };
    }
    void controlPointTypes()
    {
        QFETCH(QString, kind);
        QFETCH(int, count);
        QFETCH(QList<int>, types);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind);
        QCOMPARE(geometry->controlPointCount(), count);
        // Runs over the expected types rather than over the count, which is what lets a row probe
        // indexes past the end.
        for (int i = 0; i < types.size(); ++i)
            QCOMPARE(int(geometry->controlPointType(i)), types.at(i));
        // Reading one past the end, or before the start, must give the origin.
        QCOMPARE(geometry->controlPoint(count), QPointF(0, 0));
        QCOMPARE(geometry->controlPoint(-1), QPointF(0, 0));
    }

    void fixedAnswers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("fill");
        QTest::addColumn<Points>("anchors"); // with one index past the end
        QTest::addColumn<Points>("refPath");

        const Points four { QPointF(1, 2), QPointF(30, -40), QPointF(70, 90), QPointF(120, 8) };
        // The line has an extra anchor in its middle: ((1 + 30) / 2, (2 - 40) / 2) = (15.5, -19).
        // It also has no reference path for editing, hence the empty list.
        QTest::newRow("line") << "line" << four.mid(0, 2) << false << false
                              << Points { four.at(0), QPointF(15.5, -19), four.at(1),
                                          QPointF(-1, -1) }
                              << Points();
        // The anchors are the two ends of the curve; the control point between them is left out,
        // though it does appear in the reference path.
        QTest::newRow("quad") << "quad" << four.mid(0, 3) << true << true
                              << Points { four.at(0), four.at(2), QPointF(-1, -1) }
                              << four.mid(0, 3);
        QTest::newRow("cubic") << "cubic" << four << true << true
                               << Points { four.at(0), four.at(3), QPointF(-1, -1) } << four;
        // Only the first two points are anchors here, even though the outline ends at the third.
        QTest::newRow("three points")
            << "arc" << four.mid(0, 3) << false << true
            << Points { four.at(0), four.at(1), QPointF(-1, -1) } << Points();
    }
    void fixedAnswers()
    {
        QFETCH(QString, kind);
        QFETCH(Points, points);
        QFETCH(bool, closed);
        QFETCH(bool, fill);
        QFETCH(Points, anchors);
        QFETCH(Points, refPath);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind, points);
        QCOMPARE(controlPoints(*geometry).mid(0, points.size()), points);
        QCOMPARE(geometry->isClosed(), closed);
        QCOMPARE(geometry->enableFill(), fill);
        QVERIFY(geometry->enableStroke());
        QVERIFY(!geometry->enableTransformEditor());
        // The last entry of anchors is the answer for an index past the end, so the real count is
        // one less. That answer is (-1, -1), unlike the (0, 0) of a missing control point.
        QCOMPARE(geometry->getAnchorPointCount(), anchors.size() - 1);
        for (int i = 0; i < anchors.size(); ++i)
            QCOMPARE(geometry->getAnchorPointByIndex(i), anchors.at(i));
        QCOMPARE(elementPoints(geometry->editRefPath()), refPath);
        // The outline runs from the first point to the last.
        const QPainterPath path = geometry->path();
        QCOMPARE(QPointF(path.elementAt(0)), points.first());
        // This holds for the closed quad and cubic as well: being closed adds no segment back to
        // the start, which would have moved the current position there.
        QCOMPARE(path.currentPosition(), points.last());
    }

    void setControlPoint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<Points>("expected"); // the stored points afterwards
        // One number for both controlPointChanged and needUpdateBBX, which must be emitted equally
        // often.
        QTest::addColumn<int>("signalCount");

        const Points two { QPointF(0, 0), QPointF(100, 0) };
        const Points three { QPointF(0, 0), QPointF(100, 0), QPointF(50, 50) };
        const QPointF p(7, 8);
        QTest::newRow("line end") << "line" << two << 1 << p << false << Points { two.at(0), p }
                                  << 1;
        // The line emits its signals even for an index it does not have, while the quad, cubic and
        // three-point rows below stay silent in that case.
        QTest::newRow("line, other index still announced")
            << "line" << two << 5 << p << false << two << 1;
        QTest::newRow("quad, outer point")
            << "quad" << three << 1 << p << false << Points { three.at(0), p, three.at(2) } << 1;
        QTest::newRow("quad, index past the end ignored")
            << "quad" << three << 3 << p << false << three << 0;
        QTest::newRow("cubic, negative index ignored")
            << "cubic" << three + Points { QPointF(9, 9) } << -1 << p << false
            << three + Points { QPointF(9, 9) } << 0;
        // The bad position is not stored, yet the signals are still emitted. The three-point
        // figure differs: it refuses such a position silently.
        QTest::newRow("quad, position not a number")
            << "quad" << three << 0 << QPointF(kNaN, 1) << false << three << 1;
        // Two points are stored, so index 2 is the next free one and the point is appended.
        QTest::newRow("three points, creating appends")
            << "arc" << two << 2 << p << true << two + Points { p } << 1;
        // While creating, an index that is already stored is left alone; moving it takes a call
        // with creating off, as in the next row.
        QTest::newRow("three points, creating a stored index")
            << "arc" << two << 1 << p << true << two << 0;
        QTest::newRow("three points, moving")
            << "arc" << three << 2 << p << false << Points { three.at(0), three.at(1), p } << 1;
        QTest::newRow("three points, moving a missing point")
            << "arc" << two << 2 << p << false << two << 0;
        QTest::newRow("three points, index 3") << "arc" << three << 3 << p << false << three << 0;
        QTest::newRow("three points, position not a number")
            << "arc" << two << 2 << QPointF(1, qInf()) << true << two << 0;
    }
    void setControlPoint()
    {
        QFETCH(QString, kind);
        QFETCH(Points, points);
        QFETCH(int, index);
        QFETCH(QPointF, pos);
        QFETCH(bool, creating);
        QFETCH(Points, expected);
        QFETCH(int, signalCount);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind, points);
        // The spies are attached after create() has put the points in, so only the one call under
        // test is counted.
        QSignalSpy changed(geometry.get(), &ZGeometry::controlPointChanged);
        QSignalSpy bounds(geometry.get(), &ZGeometry::needUpdateBBX);
        geometry->setControlPoint(index, pos, 0, creating);
        QCOMPARE(changed.count(), signalCount);
        QCOMPARE(bounds.count(), signalCount);
        // controlPoints() would report three entries for a figure holding two, so the stored list
        // is compared directly.
        const auto *arc = dynamic_cast<ZShape3PArc *>(geometry.get());
        QCOMPARE(arc ? arc->points() : controlPoints(*geometry), expected);
    }

    void setPoints_data()
    {
        QTest::addColumn<QVariant>("pts");
        QTest::addColumn<Points>("expected");

        // Packs the points into a list of variants inside a single variant, the form in which
        // setPoints receives them.
        auto list = [](const Points &points) {
            QVariantList values;
            for (const QPointF &p : points)
                values << p;
            return QVariant(values);
        };
        // The third point is the middle of the two, (50, 0), moved 25 to the side. The direction
        // (dx, dy) is turned to (dy, -dx): here (100, 0) points to negative y, which is up on
        // screen, and in the next row (0, 100) points to positive x.
        QTest::newRow("two points get a third above")
            << list({ QPointF(0, 0), QPointF(100, 0) })
            << Points { QPointF(0, 0), QPointF(100, 0), QPointF(50, -25) };
        QTest::newRow("downwards line gets a third to the right")
            << list({ QPointF(0, 0), QPointF(0, 100) })
            << Points { QPointF(0, 0), QPointF(0, 100), QPointF(25, 50) };
        QTest::newRow("three points kept")
            << list({ QPointF(1, 2), QPointF(3, 4), QPointF(5, 6) })
            << Points { QPointF(1, 2), QPointF(3, 4), QPointF(5, 6) };
        QTest::newRow("one point kept") << list({ QPointF(1, 2) }) << Points { QPointF(1, 2) };
        QTest::newRow("not a list empties") << QVariant(5) << Points();
        // One bad point refuses the whole list, so the point stored beforehand remains.
        QTest::newRow("point not a number refused")
            << list({ QPointF(0, 0), QPointF(kNaN, 0) }) << Points { QPointF(9, 9) };
    }
    void setPoints()
    {
        QFETCH(QVariant, pts);
        QFETCH(Points, expected);

        ZShape3PArc arc;
        // This earlier point tells the outcomes apart: it is gone when the list is replaced or
        // emptied, and still there when the list is refused.
        arc.setControlPoint(0, QPointF(9, 9), 0, true);
        QSignalSpy changed(&arc, &ZGeometry::controlPointChanged);
        // Calls by name through the meta-object, which fails if setPoints is not invokable with
        // exactly these argument types.
        QVERIFY(
            QMetaObject::invokeMethod(&arc, "setPoints", Q_ARG(QVariant, pts), Q_ARG(bool, true)));
        QVERIFY2(near(arc.points(), expected, 1e-9), qPrintable(show(arc.points())));
        // Replacing the points this way does not emit controlPointChanged, even when they differ.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(arc.path().isEmpty(), expected.size() < 3);
    }

    // Fewer than three points draw nothing, yet three control points are offered.
    void threePointsWhileIncomplete()
    {
        ZShape3PArc arc;
        arc.setControlPoint(0, QPointF(10, 10), 0, true);
        arc.setControlPoint(1, QPointF(20, 10), 0, true);
        QVERIFY(arc.path().isEmpty());
        QCOMPARE(arc.controlPointCount(), 3);
        QCOMPARE(arc.controlPoint(2), QPointF(0, 0));
        arc.setControlPoint(2, QPointF(15, 30), 0, true);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(elementPoints(arc.path()),
                 (Points { QPointF(10, 10), QPointF(20, 10), QPointF(15, 30) }));
    }

    // Every point is mapped by one affine map from the outline's box into the rectangle, so
    // curves keep their shape; a box or rectangle without extent stores nothing unusable.
    void resetEditorRect_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Points>("points");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<Points>("expected");

        // The box spans 0 to 100, so x becomes 200 + x / 100 * -50: 0 goes to 200 and 100 goes to
        // 150.
        QTest::newRow("line mirrored by a negative width")
            << "line" << Points { QPointF(0, 0), QPointF(100, 100) } << QRectF(200, 0, -50, 50)
            << Points { QPointF(200, 0), QPointF(150, 50) };
        // With no width to scale by, x goes to the rectangle's left edge, while y is still scaled
        // by 200 / 100.
        QTest::newRow("line from a box without width")
            << "line" << Points { QPointF(10, 0), QPointF(10, 100) } << QRectF(0, 0, 50, 200)
            << Points { QPointF(0, 0), QPointF(0, 200) };
        QTest::newRow("line into a rectangle without width")
            << "line" << Points { QPointF(0, 0), QPointF(100, 100) } << QRectF(5, 5, 0, 40)
            << Points { QPointF(5, 5), QPointF(5, 45) };
        QTest::newRow("line into a rectangle that is not a number")
            << "line" << Points { QPointF(0, 0), QPointF(100, 100) } << QRectF(kNaN, 0, 10, 10)
            << Points { QPointF(0, 0), QPointF(100, 100) };
        // The box is that of the curve, not of its control points: the curve peaks at y = -50, so
        // the box is 100 by 50 and both scales are 2. The control point maps to 10 + (-100 + 50) *
        // 2 = -90 and lies outside the rectangle.
        QTest::newRow("quad keeps its shape")
            << "quad" << Points { QPointF(0, 0), QPointF(50, -100), QPointF(100, 0) }
            << QRectF(10, 10, 200, 100)
            << Points { QPointF(10, 110), QPointF(110, -90), QPointF(210, 110) };
        QTest::newRow("quad from a box without height")
            << "quad" << Points { QPointF(0, 0), QPointF(10, 0), QPointF(20, 0) }
            << QRectF(0, 0, 40, 30) << Points { QPointF(0, 0), QPointF(20, 0), QPointF(40, 0) };
        // The curve reaches only y = 75, so the box is 100 by 75 and both scales are -2. The inner
        // points at y = 100 therefore land at -200, beyond the rectangle's -150.
        QTest::newRow("cubic mirrored both ways keeps its shape")
            << "cubic"
            << Points { QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0) }
            << QRectF(0, 0, -200, -150)
            << Points { QPointF(0, 0), QPointF(0, -200), QPointF(-200, -200), QPointF(-200, 0) };
        QTest::newRow("cubic into a point")
            << "cubic"
            << Points { QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0) }
            << QRectF(3, 4, 0, 0)
            << Points { QPointF(3, 4), QPointF(3, 4), QPointF(3, 4), QPointF(3, 4) };
        QTest::newRow("three points stay")
            << "arc" << Points { QPointF(0, 0), QPointF(10, 0), QPointF(5, 5) }
            << QRectF(100, 100, 50, 50) << Points { QPointF(0, 0), QPointF(10, 0), QPointF(5, 5) };
    }
    void resetEditorRect()
    {
        QFETCH(QString, kind);
        QFETCH(Points, points);
        QFETCH(QRectF, rect);
        QFETCH(Points, expected);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind, points);
        // Has to be taken before the call, since the check at the end needs to know whether the
        // old outline had any extent.
        const QRectF before = geometry->path().boundingRect();
        QSignalSpy changed(geometry.get(), &ZGeometry::controlPointChanged);
        geometry->resetEditorRect(rect, false);
        const Points actual = controlPoints(*geometry);
        QVERIFY2(near(actual, expected, 1e-9), qPrintable(show(actual)));
        // A single signal covers the whole change however many points moved, and none is sent when
        // nothing did.
        QCOMPARE(changed.count(), actual == points ? 0 : 1);
        verifyFinite(*geometry);
        // A rectangle with area is filled exactly by the new outline.
        const QRectF target = rect.normalized();
        // A flat box or rectangle cannot be filled exactly, and figures that ignored the call have
        // nothing to check.
        if (changed.count() == 1 && target.width() > 0 && target.height() > 0 &&
            before.width() > 0 && before.height() > 0) {
            const QRectF box = geometry->path().boundingRect();
            QVERIFY(near(Points { box.topLeft(), box.bottomRight() },
                         { target.topLeft(), target.bottomRight() }, 1e-6));
        }
    }

    // Saving and loading into a fresh geometry gives back its points and its outline.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Points>("points");
        QTest::addColumn<bool>("closed");

        // The values mix signs, sizes and long fractions so that lost digits show:
        // 333.3333333333333 saved with six digits would come back about 0.0003 off, far beyond the
        // tolerance of 1e-9.
        const Points four { QPointF(-12.25, 3.5), QPointF(40.125, -77), QPointF(1e-3, 250.75),
                            QPointF(333.3333333333333, 0.1) };
        QTest::newRow("line") << "line" << four.mid(0, 2) << false;
        QTest::newRow("quad") << "quad" << four.mid(0, 3) << true;
        // Quads and cubics start out closed, so the open rows prove that the flag is really read
        // back and not just left at its default.
        QTest::newRow("open quad") << "quad" << four.mid(0, 3) << false;
        QTest::newRow("cubic") << "cubic" << four << true;
        QTest::newRow("open cubic") << "cubic" << four << false;
        QTest::newRow("three points") << "arc" << four.mid(0, 3) << false;
    }
    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(Points, points);
        QFETCH(bool, closed);

        const std::unique_ptr<ZNativeGeometry> source = create(kind, points);
        source->setIsClosed(closed);
        source->setArrowEndType(3);
        if (auto *arc = qobject_cast<ZShape3PArc *>(source.get()))
            arc->setXdyRatio(2.75);
        QJsonObject json;
        // The second argument of onSerialize chooses the direction: false writes into the JSON
        // object, true reads from it.
        QVERIFY(source->onSerialize(json, false));

        const std::unique_ptr<ZNativeGeometry> copy = create(kind);
        QVERIFY(copy->onSerialize(json, true));
        QVERIFY(near(controlPoints(*copy), controlPoints(*source), 1e-9));
        QVERIFY(near(elementPoints(copy->path()), elementPoints(source->path()), 1e-9));
        // Compared with the source rather than the column, so what counts is that both geometries
        // agree.
        QCOMPARE(copy->isClosed(), source->isClosed());
        // The arrow type 3 set above comes back only for an open outline; a closed one reports 0
        // after loading.
        QCOMPARE(copy->arrowEndType(), source->isClosed() ? 0 : 3);
        if (auto *arc = qobject_cast<ZShape3PArc *>(copy.get()))
            QCOMPARE(arc->xdyRatio(), 2.75);
    }

    // A damaged document with positions that are not numbers loads without storing them.
    void loadRefusesNonFinite_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("line") << "line";
        QTest::newRow("quad") << "quad";
        QTest::newRow("cubic") << "cubic";
        QTest::newRow("three points") << "arc";
    }
    void loadRefusesNonFinite()
    {
        QFETCH(QString, kind);
        // Each entry has exactly one bad coordinate, so NaN is tried in x and in y, and both
        // infinities occur. Four entries are enough for the cubic, the figure with the most
        // points.
        QJsonObject json {
            { QStringLiteral("control_point"),
              QJsonArray { QStringLiteral("point(nan,1)"), QStringLiteral("point(2,inf)"),
                           QStringLiteral("point(-inf,3)"), QStringLiteral("point(4,nan)") } }
        };
        const std::unique_ptr<ZNativeGeometry> geometry = create(kind);
        // Loading still reports success; the bad positions are skipped rather than making the
        // whole load fail.
        QVERIFY(geometry->onSerialize(json, true));
        verifyFinite(*geometry);
    }

    void xdyRatio()
    {
        ZShape3PArc arc;
        QSignalSpy changed(&arc, &ZShape3PArc::xdyRatioChanged);
        QCOMPARE(arc.property("xdyRatio").toDouble(), 1.0);
        QVERIFY(arc.setProperty("xdyRatio", 0.5));
        // Setting the same value again, and the NaN after it, must not emit the signal, which is
        // why the count below stays at 1.
        QVERIFY(arc.setProperty("xdyRatio", 0.5));
        arc.setXdyRatio(kNaN);
        QCOMPARE(arc.xdyRatio(), 0.5);
        QCOMPARE(changed.count(), 1);

        // The angles are fixed.
        arc.setProperty("startAngle", 10);
        arc.setProperty("endAngle", 20);
        QCOMPARE(arc.property("startAngle").toDouble(), 90.0);
        QCOMPARE(arc.property("endAngle").toDouble(), 180.0);

        QJsonObject json;
        arc.onSerialize(json, false);
        QCOMPARE(json.value(QStringLiteral("xdyRatio")).toDouble(), 0.5);
        // Replaces the saved number with text. The fresh figure must then keep its default of 1.0,
        // neither converting the text to 3 nor falling to 0.
        json.insert(QStringLiteral("xdyRatio"), QStringLiteral("3"));
        ZShape3PArc copy;
        copy.onSerialize(json, true);
        QCOMPARE(copy.xdyRatio(), 1.0); // only a number is read
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included below; without
// it the meta-object would be undefined when linking.
ZEKRA_TEST_MAIN(TestZLineGeometries)
#include "tst_zlinegeometries.moc"
