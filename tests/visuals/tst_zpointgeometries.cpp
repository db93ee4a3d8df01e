// The point-list geometries: the polygon, the Bezier chain and the multi-part path. Their
// control points, handle editing, the insertion and removal that the shape editor's undo
// commands rely on, re-fitting into a rectangle, the unit-rectangle path helpers, and saving
// and loading, also of damaged sub-path sizes.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/storage/ZValueString.h"
#include "visuals/CommonGeometry/ZShapeBezier.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/CommonGeometry/ZShapePolygon.h"
#include "visuals/CommonGeometry/ZUnitRectPath.h"
#include "visuals/ZStyleShape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <QSignalSpy>
#include <QVector2D>

#include <memory>

// Builds small polygons, Bezier chains and multi-part paths with known coordinates, then checks
// what they answer after edits, re-fits and a save and load. The helpers finish a geometry as its
// callers do, and create() hands the same shapes by name to several tables. Outlines are compared
// as exact text from elements(). Removal and insertion are tested as a pair: removeControlPoint
// fills in the part index and the three positions that insertControlPoint takes back. Tests build
// their geometries locally, so rows share no state.
Q_DECLARE_METATYPE(QPainterPath)

namespace {

using Points = QList<QPointF>;
using Node = Points; // anchor, incoming, outgoing

// A polygon through points as a creator finishes it: closed when the ends lie within 5.
std::unique_ptr<ZShapePolygon> polygon(const Points &points, double curveRatio = 0)
{
    // On closing, the last stored point becomes a copy of the first: with ends (0,0) and (1,2) the
    // distance is about 2.24, so (1,2) is stored as (0,0). The list keeps that duplicate, but it
    // is not a control point.
    auto geometry = std::make_unique<ZShapePolygon>();
    geometry->setPointList(points, false);
    geometry->setCurveRatio(curveRatio);
    return geometry;
}

// A Bezier chain set from node triples through its script entry, as a creator finishes it.
std::unique_ptr<ZShapeBezier> bezier(const QList<Node> &nodes)
{
    QVariantList list;
    for (const Node &node : nodes)
        list << QVariant(QVariantList { node.at(0), node.at(1), node.at(2) });
    auto geometry = std::make_unique<ZShapeBezier>();
    // The method is looked up by name and argument types at run time, so a mismatch does not fail
    // to compile. It makes invokeMethod return false, and the null result tells the calling test.
    const bool invoked = QMetaObject::invokeMethod(geometry.get(), "setPoints",
                                                   Q_ARG(QVariant, list), Q_ARG(bool, false));
    return invoked ? std::move(geometry) : nullptr;
}

// A Bezier chain of straight segments through the anchors (handles on the anchors).
std::unique_ptr<ZShapeBezier> straightBezier(const Points &anchors)
{
    // With all three positions equal, each segment is straight, so a point between two anchors is
    // known to lie on the outline.
    QList<Node> nodes;
    for (const QPointF &p : anchors)
        nodes << Node { p, p, p };
    return bezier(nodes);
}

// A path geometry that takes the outline where it stands (setPath, then setRect with the
// outline's own box, as the callers do).
std::unique_ptr<ZShapePath> shapePath(const QPainterPath &outline)
{
    // setPath alone stretches the outline into the default rectangle (0, 0, 100, 100), as the
    // first pathPlacement row shows. The setRect call afterwards brings it back to its own
    // coordinates.
    auto geometry = std::make_unique<ZShapePath>();
    geometry->setPath(outline);
    geometry->setRect(outline.boundingRect());
    return geometry;
}

QPainterPath polyline(const Points &points)
{
    // value(0) gives (0,0) for an empty list where at(0) would be out of range.
    QPainterPath path(points.value(0));
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i));
    return path;
}

// A square (0, 0, 100, 100), closed, and an open polyline (200, 0) (300, 0) (300, 100).
QPainterPath twoPartOutline()
{
    // addRect writes a move-to and four line-tos, the last one back at the start, so this part
    // stores five nodes but offers four. Its control points are 0 to 11, and those of the open
    // part 12 to 20.
    QPainterPath outline;
    outline.addRect(0, 0, 100, 100);
    outline.addPath(polyline({ { 200, 0 }, { 300, 0 }, { 300, 100 } }));
    return outline;
}

// The three geometries by name, built the same way for every table.
std::unique_ptr<ZNativeGeometry> create(const QString &kind)
{
    // The last point is far from the first, so the polygon stays open and all five points are
    // control points.
    if (kind == "open polygon")
        return polygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 50, 50 } });
    if (kind == "closed polygon")
        return polygon({ { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 1, 2 } }, 0.4);
    if (kind == "open bezier")
        return bezier({ { { 0, 0 }, { -10, 0 }, { 10, 0 } },
                        { { 100, 0 }, { 90, -20 }, { 110, 20 } },
                        { { 100, 100 }, { 120, 90 }, { 80, 110 } },
                        { { 0, 100 }, { 10, 110 }, { -10, 90 } } });
    // The fourth anchor (1,1) lies within the closing distance of (0,0), so that node becomes a
    // copy of node 0. Three nodes remain as control points 0 to 8.
    if (kind == "closed bezier")
        return bezier({ { { 0, 0 }, { -10, 10 }, { 10, -10 } },
                        { { 100, 0 }, { 90, -20 }, { 110, 20 } },
                        { { 100, 100 }, { 120, 90 }, { 80, 110 } },
                        { { 1, 1 }, { 0, 0 }, { 0, 0 } } });
    // Despite its key this outline has three parts: the closed square (control points 0 to 11),
    // the open polyline (12 to 20) and a curve of three nodes (21 to 29). The index numbers in the
    // tables below rest on this layout.
    if (kind == "two-part path") {
        QPainterPath outline = twoPartOutline();
        outline.moveTo(0, 200);
        outline.cubicTo(20, 150, 80, 250, 100, 200);
        outline.cubicTo(150, 150, 150, 250, 200, 220);
        return shapePath(outline);
    }
    // An unknown name gives null, so a mistyped row fails at the test's QVERIFY(geometry).
    return nullptr;
}

QList<int> controlPointTypes(ZGeometry &geometry)
{
    QList<int> types;
    for (int i = 0; i < geometry.controlPointCount(); ++i)
        types << geometry.controlPointType(i);
    return types;
}

// Every element of a path: type and exact position.
QStringList elements(const QPainterPath &path)
{
    // Seventeen significant digits tell any two different doubles apart, so equal text means that
    // no coordinate moved even by a rounding error.
    QStringList list;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        list << QStringLiteral("%1:%2,%3").arg(e.type).arg(e.x, 0, 'g', 17).arg(e.y, 0, 'g', 17);
    }
    return list;
}

using ZTestCompare::near;

QString show(const Points &points)
{
    QStringList parts;
    for (const QPointF &p : points)
        parts << QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
    return parts.join(QLatin1Char(' '));
}

// onSerialize works in both directions: false writes into the object, true reads from it.
QJsonObject saved(ZGeometry &geometry)
{
    QJsonObject json;
    geometry.onSerialize(json, false);
    return json;
}

// Fails when the saved form holds anything that is not a finite number.
void verifyFiniteJson(const QJsonObject &json)
{
    // Qt writes a number that is not finite as null in JSON, while text values such as
    // "point(...)" could carry nan or inf, so all three are searched. The search covers keys too.
    // A failure leaves only this helper; the calling test is marked failed but runs on.
    const QString text = QString::fromUtf8(QJsonDocument(json).toJson()).toLower();
    QVERIFY2(!text.contains("nan") && !text.contains("inf") && !text.contains("null"),
             qPrintable(text));
}

} // namespace

// In the chain and the path, node k owns control points 3k (anchor), 3k + 1 (incoming handle) and
// 3k + 2 (outgoing handle), counted on through all parts of a path. In the polygon each point is
// one control point. A closing duplicate is stored but gets no index, so stored counts and control
// point counts differ for closed outlines.
class TestZPointGeometries : public QObject
{
    Q_OBJECT

private slots:
    // ---- control points ---------------------------------------------------------------

    void controlPoints_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("anchors");

        // The first and last point of an open outline have their own types, 17 and 33. Once the
        // outline closes there are no ends, and the next row has type 1 throughout.
        QTest::newRow("open polygon of three points")
            << "polygon3" << false << QList<int> { 17, 1, 33 } << 3;
        QTest::newRow("four clicks closing on the first")
            << "polygon4" << true << QList<int> { 1, 1, 1 } << 3;
        QTest::newRow("bezier chain of three nodes")
            << "bezier3" << false << QList<int> { 17, 2, 2, 1, 2, 2, 33, 2, 2 } << 3;
        QTest::newRow("bezier chain closing on a fourth node")
            << "bezier4" << true << QList<int> { 1, 2, 2, 1, 2, 2, 1, 2, 2 } << 3;
        // The rectangle stores five nodes and offers four, hence twelve control points.
        QTest::newRow("rectangle path")
            << "rectangle" << true << QList<int> { 1, 2, 2, 1, 2, 2, 1, 2, 2, 1, 2, 2 } << 0;
    }
    void controlPoints()
    {
        QFETCH(QString, kind);
        QFETCH(bool, closed);
        QFETCH(QList<int>, types);
        QFETCH(int, anchors);

        std::unique_ptr<ZNativeGeometry> geometry;
        if (kind == "polygon3") {
            geometry = polygon({ { 0, 0 }, { 50, 0 }, { 50, 50 } });
        } else if (kind == "polygon4") {
            // Through the script entry, as the creator hands over its clicks.
            auto closing = std::make_unique<ZShapePolygon>();
            // The fourth click (13,10) is 3 away from the first, within the closing distance of 5,
            // so it is stored as exactly (10,10).
            const QVariantList clicks { QPointF(10, 10), QPointF(100, 10), QPointF(60, 80),
                                        QPointF(13, 10) };
            QVERIFY(QMetaObject::invokeMethod(closing.get(), "setPoints", Q_ARG(QVariant, clicks),
                                              Q_ARG(bool, false)));
            QCOMPARE(closing->points(),
                     (Points { { 10, 10 }, { 100, 10 }, { 60, 80 }, { 10, 10 } }));
            geometry = std::move(closing);
        } else if (kind == "bezier3") {
            geometry = straightBezier({ { 0, 0 }, { 50, 0 }, { 50, 50 } });
        } else if (kind == "bezier4") {
            // (2,2) is about 2.83 from the first anchor, so four nodes are stored and the last
            // equals the first, handles included.
            auto closing = straightBezier({ { 0, 0 }, { 50, 0 }, { 50, 50 }, { 2, 2 } });
            QVERIFY(closing);
            QCOMPARE(closing->beziers().size(), 4);
            QVERIFY(closing->beziers().last() == closing->beziers().first());
            geometry = std::move(closing);
        } else {
            QPainterPath rectangle;
            rectangle.addRect(0, 0, 100, 100);
            auto path = shapePath(rectangle);
            QCOMPARE(path->subPaths().size(), 1);
            QCOMPARE(path->subPaths().first().beziers.size(), 5);
            QVERIFY(path->subPaths().first().endToEnd);
            geometry = std::move(path);
        }
        QVERIFY(geometry);
        QCOMPARE(geometry->isClosed(), closed);
        QCOMPARE(controlPointTypes(*geometry), types);
        QCOMPARE(geometry->getAnchorPointCount(), anchors);
        // types.size() is the first index past the end, which reads as the default point.
        QCOMPARE(geometry->controlPoint(types.size()), QPointF());
    }

    // ---- editing ----------------------------------------------------------------------

    void polygonRemoval_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<Points>("after"); // the stored points after the removal

        // Four stored points are the minimum: the polygon refuses to lose one even when, as here,
        // it is open and all four are distinct.
        QTest::newRow("four stored points")
            << Points { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 } } << 1 << false << Points {};
        const Points closed { { 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, { 2, 0 } };
        // Removing the first point makes (100,0) the new start, and the closing copy has to follow
        // it. Otherwise the outline would still end at the removed (0,0).
        QTest::newRow("point 0 of a closed polygon of five")
            << closed << 0 << true << Points { { 100, 0 }, { 100, 100 }, { 0, 100 }, { 100, 0 } };
        // Index 4 addresses the stored duplicate, which is past the control points 0 to 3 and
        // cannot be removed by itself.
        QTest::newRow("the duplicate of a closed polygon") << closed << 4 << false << Points {};
        QTest::newRow("outside") << closed << -1 << false << Points {};
    }
    void polygonRemoval()
    {
        QFETCH(Points, points);
        QFETCH(int, index);
        QFETCH(bool, allowed);
        QFETCH(Points, after);

        auto geometry = polygon(points);
        const Points before = geometry->points();
        int subIndex = -1;
        QPointF anchor, in, out;
        // With true the call only tells whether the removal is possible and leaves the points
        // alone; the same call with false carries it out. Both must give the same answer.
        QCOMPARE(geometry->removeControlPoint(index, subIndex, true, anchor, in, out), allowed);
        QCOMPARE(geometry->points(), before);
        QCOMPARE(geometry->removeControlPoint(index, subIndex, false, anchor, in, out), allowed);
        if (!allowed) {
            QCOMPARE(geometry->points(), before);
            return;
        }
        QCOMPARE(anchor, before.at(index));
        QCOMPARE(geometry->points(), after);
        QVERIFY(geometry->isClosed());
        QCOMPARE(geometry->controlPointCount(), 3);
    }

    void handleDrag_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("handle"); // an incoming handle (3k + 1)
        QTest::addColumn<bool>("ctrl");

        QTest::newRow("bezier without ctrl") << "open bezier" << 4 << false;
        QTest::newRow("bezier with ctrl") << "open bezier" << 4 << true;
        // 25 is 3 * 8 + 1, the incoming handle of node 8 counted over all parts, which is the
        // middle node of the third part.
        QTest::newRow("path without ctrl") << "two-part path" << 25 << false;
        QTest::newRow("path with ctrl") << "two-part path" << 25 << true;
    }
    void handleDrag()
    {
        QFETCH(QString, kind);
        QFETCH(int, handle);
        QFETCH(bool, ctrl);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind);
        QVERIFY(geometry);
        QCOMPARE(geometry->controlPointType(handle), ZGeometry::ZP_OUTER);
        const QPointF anchor = geometry->controlPoint(handle - 1);
        const QPointF outgoing = geometry->controlPoint(handle + 1);
        // The offset (-30, -40) has length 50, which gives the divisor in the expected position
        // below.
        const QPointF dragged = anchor + QPointF(-30, -40);

        geometry->setControlPoint(handle, dragged, ctrl ? int(Qt::ControlModifier) : 0, false);
        QCOMPARE(geometry->controlPoint(handle), dragged);
        QCOMPARE(geometry->controlPoint(handle - 1), anchor);
        // Ctrl breaks the link between the two handles: only the dragged one moves.
        if (ctrl) {
            QCOMPARE(geometry->controlPoint(handle + 1), outgoing);
            return;
        }
        // Same length, on the line through the anchor, on the other side.
        const double length = QVector2D(outgoing - anchor).length();
        // For the chain the anchor is (100,0) and the outgoing handle (110,20), about 22.36 long.
        // Scaling (30,40) by 22.36 / 50 gives about (113.4, 17.9). QVector2D holds floats, which
        // is why the comparison allows 1e-4.
        const QPointF expected = anchor + QPointF(30, 40) * (length / 50);
        QVERIFY2(near(geometry->controlPoint(handle + 1), expected, 1e-4),
                 qPrintable(show({ geometry->controlPoint(handle + 1), expected })));
    }

    void endToEndNodeZero_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("bezier") << "closed bezier";
        QTest::newRow("path") << "two-part path";
    }
    void endToEndNodeZero()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<ZNativeGeometry> geometry = create(kind);
        QVERIFY(geometry && geometry->isCurve());

        geometry->setControlPoint(0, QPointF(-20, -30), 0, false);
        // Ctrl keeps the outgoing handle out of this step, so only the incoming handle of node 0
        // changes after the anchor has moved.
        geometry->setControlPoint(1, QPointF(-40, -30), Qt::ControlModifier, false);
        const QPainterPath outline = geometry->path();
        // The closing segment of the first sub-path ends on the moved anchor, arriving through
        // the incoming handle of node 0.
        int closing = 1;
        // Starting at 1 skips the opening move-to, and the loop stops at the next one or at the
        // end of the path. So closing - 1 is the end point of the last curve and closing - 2 its
        // second control point.
        while (closing < outline.elementCount() && !outline.elementAt(closing).isMoveTo())
            ++closing;
        QCOMPARE(QPointF(outline.elementAt(closing - 1)), QPointF(-20, -30));
        QCOMPARE(QPointF(outline.elementAt(closing - 2)), QPointF(-40, -30));
    }

    void handleVisibility_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("active");
        QTest::addColumn<QList<int>>("enabled");
        QTest::addColumn<int>("guideElements"); // -1: not checked

        // Node 1 active: node 0's outgoing handle, node 1's handles, node 2's incoming one,
        // and the inner anchors; the chain's two ends are terminals, not inner points.
        const QList<int> nearNode1 { 2, 3, 4, 5, 6, 7 };
        QTest::newRow("bezier, node 1") << "open bezier" << 3 << nearNode1 << 7;
        // Choosing a handle activates its whole node: index 4 belongs to node 1 just as index 3
        // does, and the same points are enabled.
        QTest::newRow("bezier, a handle of node 1") << "open bezier" << 4 << nearNode1 << 7;
        // Neighbours count only within a part: index 16 of the next node is enabled, but 11, the
        // outgoing handle of the closed part's last node, is not. Unlike the chain, the path keeps
        // all its anchors enabled, the ends of open parts too.
        QTest::newRow("path, first node of the second part")
            << "two-part path" << 12
            << QList<int> { 0, 3, 6, 9, 12, 13, 14, 15, 16, 18, 21, 24, 27 } << -1;
        // Besides the anchors this enables the node's own handles 25 and 26, the previous node's
        // outgoing handle 23 and the next node's incoming handle 28.
        QTest::newRow("path, middle node of the third part")
            << "two-part path" << 24
            << QList<int> { 0, 3, 6, 9, 12, 15, 18, 21, 23, 24, 25, 26, 27, 28 } << 7;
    }
    void handleVisibility()
    {
        QFETCH(QString, kind);
        QFETCH(int, active);
        QFETCH(QList<int>, enabled);
        QFETCH(int, guideElements);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind);
        QVERIFY(geometry);
        // The active point has to be set before the queries below, since both the enabled points
        // and the guide path depend on it.
        geometry->setActivityControlPoint(active);
        QList<int> found;
        for (int i = 0; i < geometry->controlPointCount(); ++i) {
            if (geometry->isControlPointEnable(i))
                found << i;
        }
        QCOMPARE(found, enabled);
        if (guideElements >= 0)
            QCOMPARE(geometry->editRefPath().elementCount(), guideElements);
    }

    // The undo commands remove a point and put it back with insertControlPoint and what the
    // removal returned; the outline must come back exactly.
    void removeThenInsertRestores_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("index");

        QTest::newRow("open polygon, inner point") << "open polygon" << 2;
        QTest::newRow("open polygon, last point") << "open polygon" << 4;
        // Point 0 is the delicate case in a closed outline, as the duplicate at the end has to
        // change with it on removal and again on insertion.
        QTest::newRow("closed polygon, point 0") << "closed polygon" << 0;
        QTest::newRow("closed polygon, last point") << "closed polygon" << 3;
        QTest::newRow("open bezier, node 0") << "open bezier" << 0;
        QTest::newRow("open bezier, last node") << "open bezier" << 9;
        QTest::newRow("closed bezier, node 0") << "closed bezier" << 0;
        QTest::newRow("closed bezier, last node") << "closed bezier" << 6;
        QTest::newRow("path, node 0 of the closed part") << "two-part path" << 0;
        QTest::newRow("path, last node of the closed part") << "two-part path" << 9;
        // Index 18 is the last node of the second part. Once it is gone, 18 is also where the
        // third part starts, so only the part index can send the node back to the right place.
        QTest::newRow("path, last node of an open part") << "two-part path" << 18;
        QTest::newRow("path, node 0 of the last part") << "two-part path" << 21;
    }
    void removeThenInsertRestores()
    {
        QFETCH(QString, kind);
        QFETCH(int, index);

        const std::unique_ptr<ZNativeGeometry> geometry = create(kind);
        QVERIFY(geometry);
        const QStringList before = elements(geometry->path());
        const int count = geometry->controlPointCount();
        QVERIFY(index < count);

        int subIndex = -1;
        QPointF anchor, in, out;
        // The asking call must leave the outline exactly as it was; the next call does the removal
        // and fills in the values for the insertion.
        QVERIFY(geometry->removeControlPoint(index, subIndex, true, anchor, in, out));
        QCOMPARE(elements(geometry->path()), before);
        QVERIFY(geometry->removeControlPoint(index, subIndex, false, anchor, in, out));
        QVERIFY(geometry->controlPointCount() < count);
        // Taking out a point neither opens nor closes an outline. The expected value is read from
        // the row's name; the path counts as closed, its first part being the closed square.
        QCOMPARE(geometry->isClosed(), kind.startsWith("closed") || kind.endsWith("path"));

        // The index counts over the whole outline and subIndex names the part, both just as the
        // removal left them.
        geometry->insertControlPoint(index, subIndex, anchor, in, out);
        QCOMPARE(geometry->controlPointCount(), count);
        QCOMPARE(elements(geometry->path()), before);
    }

    void bezierRemovalKeepsThreeNodes()
    {
        // Three nodes may lose one, here node 1 at index 3, but the two that remain may not lose
        // another.
        auto chain = straightBezier({ { 0, 0 }, { 50, 0 }, { 50, 50 } });
        int subIndex = -1;
        QPointF anchor, in, out;
        QVERIFY(chain->removeControlPoint(3, subIndex, false, anchor, in, out));
        QCOMPARE(anchor, QPointF(50, 0));
        // Two nodes left; handles are never removed.
        QVERIFY(!chain->removeControlPoint(0, subIndex, true, anchor, in, out));
        // A fresh chain of three nodes is needed here: it could still lose a node, so the refusal
        // can only come from index 4 being a handle.
        auto longer = straightBezier({ { 0, 0 }, { 50, 0 }, { 50, 50 } });
        QVERIFY(!longer->removeControlPoint(4, subIndex, true, anchor, in, out));
    }

    void insertionTest_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("wholePath");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("subIndex");
        QTest::addColumn<int>("inserted"); // control points a following insertion adds

        const QPointF onSegment2(100, 50);
        QTest::newRow("bezier without a style shape")
            << "bezier" << false << onSegment2 << false << false << -1 << -1 << 0;
        QTest::newRow("polygon without a style shape")
            << "polygon" << false << onSegment2 << false << false << -1 << -1 << 0;
        // The answer is the index the new node will take, not that of the segment's start. Between
        // node 1 (index 3) and node 2 (index 6) it is 6, and the old node 2 moves on to 9.
        QTest::newRow("bezier segment 2")
            << "bezier" << true << onSegment2 << false << true << 6 << -1 << 3;
        QTest::newRow("bezier missed")
            << "bezier" << true << QPointF(40, 60) << false << false << -1 << -1 << 0;
        // The position is 3 beside the line and still counts as a hit. For the whole outline the
        // index is simply 0 and marks no place to insert.
        QTest::newRow("bezier whole outline")
            << "bezier" << true << QPointF(50, 3) << true << true << 0 << -1 << 0;
        QTest::newRow("path open part, segment 2")
            << "path" << true << QPointF(300, 50) << false << true << 18 << 1 << 3;
        // The left side runs from the last node at 9 back to node 0, so the new node goes to 12,
        // behind the last one. Index 12 is also the first node of the next part, and part index 0
        // tells the two apart.
        QTest::newRow("path closing segment")
            << "path" << true << QPointF(0, 50) << false << true << 12 << 0 << 3;
        // A miss on the path still writes indexes other than -1, so a caller has to go by the
        // answer. Inserting with these values adds nothing.
        QTest::newRow("path missed")
            << "path" << true << QPointF(150, 50) << false << false << 7 << 2 << 0;
        QTest::newRow("polygon segment 2")
            << "polygon" << true << onSegment2 << false << true << 2 << -1 << 1;
        // The polygon answers true even off its outline, and index -1 marks the miss. Inserting at
        // -1 leaves it unchanged, so the answer alone does not mean a point will be added.
        QTest::newRow("beside a polygon")
            << "polygon" << true << QPointF(40, 60) << false << true << -1 << -1 << 0;
    }
    void insertionTest()
    {
        QFETCH(QString, kind);
        QFETCH(bool, owned);
        QFETCH(QPointF, pos);
        QFETCH(bool, wholePath);
        QFETCH(bool, answer);
        QFETCH(int, index);
        QFETCH(int, subIndex);
        QFETCH(int, inserted);

        const Points corner { { 0, 0 }, { 100, 0 }, { 100, 100 } };
        ZNativeGeometry *geometry = nullptr;
        if (kind == "bezier")
            geometry = straightBezier(corner).release();
        else if (kind == "polygon")
            geometry = polygon(corner).release();
        else
            geometry = shapePath(twoPartOutline()).release();
        ZStyleShape shape(false);
        if (owned)
            shape.setGeometry(geometry, true);
        // The released pointer needs exactly one owner: the shape where setGeometry was called,
        // otherwise this pointer. Holding it in both would delete it twice.
        std::unique_ptr<ZNativeGeometry> unowned(owned ? nullptr : geometry);

        // 99 is an answer no row expects, so the comparisons below also prove that both indexes
        // are written on a miss.
        int foundIndex = 99;
        int foundSubIndex = 99;
        QCOMPARE(geometry->insertControlPointTest(pos, wholePath, foundIndex, foundSubIndex),
                 answer);
        QCOMPARE(foundIndex, index);
        QCOMPARE(foundSubIndex, subIndex);
        if (wholePath)
            return;

        // What the editor then records: the node at the found place, all three points at pos.
        const int count = geometry->controlPointCount();
        const bool closed = geometry->isClosed();
        // All three positions are equal, so a new curve node starts with its handles on the
        // anchor. For the polygon one control point is added instead of three.
        geometry->insertControlPoint(foundIndex, foundSubIndex, pos, pos, pos);
        QCOMPARE(geometry->controlPointCount(), count + inserted);
        QCOMPARE(geometry->isClosed(), closed);
        if (inserted)
            QCOMPARE(geometry->controlPoint(foundIndex), pos);
    }

    // ---- re-fit -------------------------------------------------------------------------

    void refitMirrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("polygon") << "polygon";
        QTest::newRow("bezier") << "bezier";
        QTest::newRow("path") << "path";
    }
    void refitMirrors()
    {
        QFETCH(QString, kind);
        const Points corner { { 0, 0 }, { 100, 0 }, { 0, 100 } };
        std::unique_ptr<ZNativeGeometry> geometry;
        if (kind == "polygon")
            geometry = polygon(corner);
        else if (kind == "bezier")
            geometry = straightBezier(corner);
        else
            geometry = shapePath(polyline(corner));
        QVERIFY(geometry);

        // As the straight line: the box (0, 0, 100, 100) into (200, 0) with width -50 and
        // height 50 maps x to 200 - x / 2.
        geometry->resetEditorRect(QRectF(200, 0, -50, 50), false);
        Points anchors;
        // Handles are skipped for the curves, so that the same three anchors can be expected of
        // each kind.
        const int step = geometry->isCurve() ? 3 : 1;
        for (int i = 0; i < geometry->controlPointCount(); i += step)
            anchors << geometry->controlPoint(i);
        QVERIFY2(near(anchors, { { 200, 0 }, { 150, 0 }, { 200, 50 } }, 1e-9),
                 qPrintable(show(anchors)));
        // The mirrored outline reports a normal box with its left edge at 150 and a positive
        // width, not the negative width that was passed in.
        QCOMPARE(geometry->path().boundingRect(), QRectF(150, 0, 50, 50));
    }

    void pathPlacement_data()
    {
        QTest::addColumn<QPainterPath>("outline");
        QTest::addColumn<QRectF>("rect"); // after setPath, or none
        QTest::addColumn<Points>("anchors");

        // The x range 10 to 60 is stretched over the default width of 100. The y axis has no
        // extent to scale by, so y = 7 goes to the top edge, 0.
        QTest::newRow("horizontal line at y = 7")
            << polyline({ { 10, 7 }, { 60, 7 } }) << QRectF() << Points { { 0, 0 }, { 100, 0 } };
        // Without an extent in x the line goes to the left edge, 50, while y from 10 to 30 is
        // stretched to 60 to 100.
        QTest::newRow("vertical line into a rectangle")
            << polyline({ { 3, 10 }, { 3, 30 } }) << QRectF(50, 60, 20, 40)
            << Points { { 50, 60 }, { 50, 100 } };

        QPainterPath shapes;
        shapes.addRect(30, 40, 200, 100);
        shapes.moveTo(300, 40);
        shapes.cubicTo(320, 0, 380, 200, 400, 140);
        QTest::newRow("own box keeps it in place")
            << shapes << shapes.boundingRect() << Points { { 30, 40 },  { 230, 40 }, { 230, 140 },
                                                           { 30, 140 }, { 300, 40 }, { 400, 140 } };
    }
    void pathPlacement()
    {
        QFETCH(QPainterPath, outline);
        QFETCH(QRectF, rect);
        QFETCH(Points, anchors);

        ZShapePath geometry;
        // The spy has to be attached before setPath to catch its signal. One is expected from
        // setPath and one more from setRect.
        QSignalSpy bbx(&geometry, &ZGeometry::needUpdateBBX);
        geometry.setPath(outline);
        QCOMPARE(bbx.count(), 1);
        if (!rect.isNull()) {
            geometry.setRect(rect);
            QCOMPARE(geometry.rect(), rect);
            QCOMPARE(bbx.count(), 2);
        }
        Points found;
        for (int i = 0; i < geometry.controlPointCount(); i += 3)
            found << geometry.controlPoint(i);
        QVERIFY2(near(found, anchors, 1e-9), qPrintable(show(found)));
        // The box check is left out for the straight lines: they collapse on one axis, so their
        // box cannot fill the rectangle.
        if (outline.boundingRect().width() > 0 && outline.boundingRect().height() > 0) {
            const QRectF box = geometry.path().boundingRect();
            QVERIFY2(near(box.topLeft(), rect.topLeft(), 1e-9) &&
                         near(box.bottomRight(), rect.bottomRight(), 1e-9),
                     qPrintable(show({ box.topLeft(), box.bottomRight() })));
        }
    }

    void unitRectHelpers()
    {
        // An axis without extent goes to 0.
        QPainterPath line = polyline({ { 10, 7 }, { 60, 7 } });
        normalizePathToUnitRect(line);
        QCOMPARE(elements(line), elements(polyline({ { 0, 0 }, { 1, 0 } })));

        QPainterPath unit = polyline({ { -100, 0 }, { 100, 4 }, { 0, 8 } });
        // x runs from -100 to 100 and y from 0 to 8, so (100,4) becomes (1, 0.5) and (0,8) becomes
        // (0.5, 1).
        normalizePathToUnitRect(unit);
        QCOMPARE(elements(unit), elements(polyline({ { 0, 0 }, { 1, 0.5 }, { 0.5, 1 } })));
        // x becomes 10 - 4u and y 20 + 8v, so (1, 0.5) goes to (6,24). A negative width mirrors
        // and is not refused.
        QVERIFY(mapPathFromUnitRect(QRectF(10, 20, -4, 8), unit));
        QCOMPARE(elements(unit), elements(polyline({ { 10, 20 }, { 6, 24 }, { 8, 28 } })));

        // A rectangle that would give positions that are not numbers changes nothing.
        const QStringList before = elements(unit);
        // Each number of this rectangle is finite, but its right edge of 2e308 is beyond the
        // largest double, about 1.8e308. Looking at the four fields alone would not catch it.
        QVERIFY(!mapPathFromUnitRect(QRectF(1e308, 0, 1e308, 1), unit));
        QVERIFY(!mapPathFromUnitRect(QRectF(0, 0, qInf(), 1), unit));
        QCOMPARE(elements(unit), before);

        ZShapePath geometry;
        geometry.setPath(polyline({ { 0, 0 }, { 10, 10 } }));
        const QStringList placed = elements(geometry.path());
        geometry.setRect(QRectF(0, 0, qQNaN(), 10));
        // Both refused rectangles must leave the stored rectangle as well as the outline. If only
        // one of them changed, the saved "rect" would no longer fit the path.
        geometry.setRect(QRectF(1e308, 0, 1e308, 10));
        QCOMPARE(elements(geometry.path()), placed);
        QCOMPARE(geometry.rect(), QRectF(0, 0, 100, 100));
    }

    // ---- saving and loading -----------------------------------------------------------

    void saveAndLoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("closed polygon with a curve ratio") << "closed polygon";
        QTest::newRow("open polygon") << "open polygon";
        QTest::newRow("end-to-end bezier") << "closed bezier";
        QTest::newRow("path of three parts") << "two-part path";
    }
    void saveAndLoad()
    {
        QFETCH(QString, kind);
        const std::unique_ptr<ZNativeGeometry> original = create(kind);
        QVERIFY(original);
        // A dragged handle without Ctrl is where the restore must not round it again.
        if (original->isCurve())
            original->setControlPoint(4, QPointF(77.3, -12.9), 0, false);

        QJsonObject json = saved(*original);
        verifyFiniteJson(json);
        // Through the text form, as a document stores it.
        json = QJsonDocument::fromJson(QJsonDocument(json).toJson()).object();

        // Creating the object through the meta-object gives the same class as the original without
        // naming it. newInstance needs an invokable constructor and returns null without one,
        // which the next line catches.
        const std::unique_ptr<ZNativeGeometry> loaded(
            qobject_cast<ZNativeGeometry *>(original->metaObject()->newInstance()));
        QVERIFY(loaded);
        QVERIFY(loaded->onSerialize(json, true));
        // The comparison is exact, so even the odd handle position must survive being written as
        // text and read back.
        QCOMPARE(elements(loaded->path()), elements(original->path()));
        QCOMPARE(loaded->isClosed(), original->isClosed());
        QCOMPARE(controlPointTypes(*loaded), controlPointTypes(*original));
        // The cast gives null for the other kinds, so this block runs for the polygons only; the
        // next one does the same for the path.
        if (auto *polygonOriginal = qobject_cast<ZShapePolygon *>(original.get())) {
            auto *polygonLoaded = qobject_cast<ZShapePolygon *>(loaded.get());
            QCOMPARE(polygonLoaded->curveRatio(), polygonOriginal->curveRatio());
            QCOMPARE(polygonLoaded->points(), polygonOriginal->points());
        }
        if (auto *pathOriginal = qobject_cast<ZShapePath *>(original.get())) {
            auto *pathLoaded = qobject_cast<ZShapePath *>(loaded.get());
            QCOMPARE(pathLoaded->rect(), pathOriginal->rect());
            QCOMPARE(pathLoaded->subPaths().size(), 3);
            // Each part has to get its own closed flag back: the square is end to end and the
            // polyline after it is not.
            QVERIFY(pathLoaded->subPaths().at(0).endToEnd);
            QVERIFY(!pathLoaded->subPaths().at(1).endToEnd);
        }

        // Loading again into the loaded object gives the same outline, not more nodes.
        QVERIFY(loaded->onSerialize(json, true));
        QCOMPARE(elements(loaded->path()), elements(original->path()));
    }

    void savedKeys()
    {
        auto path = create("two-part path");
        static_cast<ZShapePath &>(*path).setRect(QRectF(0, 0, 400, 250));
        const QJsonObject data = saved(*path).value("shape_path_data").toObject();
        // keys() comes back sorted, and the list is complete: a "path" entry is not written,
        // although loading still reads one, as damagedSubPathSizes shows.
        QCOMPARE(data.keys(), (QStringList { "bezier_path", "rect" }));
        QCOMPARE(data.value("rect").toString(), QStringLiteral("rect(0,0,400,250)"));
        const QJsonArray parts = data.value("bezier_path").toArray();
        QCOMPARE(parts.size(), 3);
        // The size counts stored nodes, so the square has 5 with its closing duplicate. A reader
        // needs that number to find where the next part's points begin.
        QCOMPARE(parts.at(0).toObject(),
                 (QJsonObject { { "end_to_end", true }, { "bezier_size", 5 } }));

        auto chain = create("closed bezier");
        const QJsonObject json = saved(*chain);
        QCOMPARE(json.value("bezier_end_to_end"), QJsonValue(true));
        // Every node, the closing duplicate too.
        QCOMPARE(json.value("control_point").toArray().size(), 12);

        auto smooth = create("closed polygon");
        QCOMPARE(saved(*smooth).value("curveRatio"), QJsonValue(0.4));
    }

    void damagedSubPathSizes_data()
    {
        QTest::addColumn<QJsonValue>("size");
        QTest::newRow("10^9 nodes") << QJsonValue(1e9);
        QTest::newRow("-1 nodes") << QJsonValue(-1);
        // The six points in the data below make two nodes. Three nodes would need nine points, so
        // trusting the size would read past the end of the array.
        QTest::newRow("one node more than stored") << QJsonValue(3);
    }
    void damagedSubPathSizes()
    {
        QFETCH(QJsonValue, size);

        QPainterPath rectangle;
        rectangle.addRect(0, 0, 10, 10);
        QJsonObject data {
            { "path", zss::painterPathToBase64(rectangle) },
            { "rect", "rect(5,5,20,20)" },
            { "bezier_path",
              QJsonArray { QJsonObject { { "end_to_end", false }, { "bezier_size", size } } } },
        };
        // These points lie far from the rectangle's corners, so if they were taken over even in
        // part, the checks on the outline would show it.
        QJsonObject json {
            { "shape_path_data", data },
            { "control_point",
              QJsonArray { "point(1,2)", "point(3,4)", "point(5,6)", "point(7,8)", "point(9,10)",
                           "point(11,12)" } },
            { "isClosed", false },
        };

        ZShapePath geometry;
        // A part size that does not fit the points does not fail the load. The outline built from
        // "path" and "rect" stays in place instead.
        QVERIFY(geometry.onSerialize(json, true));
        // The outline that "path" and "rect" gave, untouched by the refused points.
        QCOMPARE(geometry.subPaths().size(), 1);
        // Twelve control points are the rectangle's four nodes; the two nodes in the array would
        // have given six.
        QCOMPARE(geometry.controlPointCount(), 12);
        QCOMPARE(geometry.controlPoint(0), QPointF(5, 5));
        // The saved outline is 10 by 10 at the origin, and "rect" stretches it to 20 by 20 at
        // (5,5).
        QCOMPARE(geometry.path().boundingRect(), QRectF(5, 5, 20, 20));
        QVERIFY(!geometry.isClosed());
        verifyFiniteJson(saved(geometry));
    }
};

ZEKRA_TEST_MAIN(TestZPointGeometries)

#include "tst_zpointgeometries.moc"
