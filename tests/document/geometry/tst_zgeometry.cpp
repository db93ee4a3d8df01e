// Geometry bases: script geometries driven by a QML template through the named functions and
// result properties, their neutral defaults, the path built from point models, refitting into
// a rectangle, anchor and terminal points, the native defaults, the arrow settings and the
// JSON form of a geometry and of its arrow heads.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZSerializable.h"
#include "document/geometry/ZFillGeometry.h"
#include "document/geometry/ZGeometry.h"
#include "document/geometry/ZLineArrow.h"
#include "document/geometry/ZNativeGeometry.h"
#include "document/geometry/ZStrokeGeometry.h"
#include "runtime/ZAttributePoint.h"
#include "runtime/ZAttributePointModel.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainterPath>
#include <QQmlListReference>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QStringList>

namespace {

// A template of three control points (begin, inner, end) kept in `points`; the outline runs
// through them, the reference path joins the two ends, and onSetArgs may replace the points or
// their types. `moves` counts the script's setControlPoint calls.
const QByteArray kTriangleTemplate = R"(
import QtQuick 2.0
import Zekra 1.0

ZGeometry {
    property var points: [Qt.point(0, 0), Qt.point(100, 0), Qt.point(100, 100)]
    property var types: [ZGeometry.ZP_BEGIN, ZGeometry.ZP_INNER, ZGeometry.ZP_END]
    property var lastArgs
    property int moves: 0

    property int geometry_control_point_count
    property point geometry_control_point
    property int geometry_control_point_type
    property ZAttributePointModel geometry_path: ZAttributePointModel {}
    property ZAttributePointModel geometry_ref_path: ZAttributePointModel {}

    QtObject { objectName: "other" }
    QtObject {
        objectName: "attributes"
        property real radius: 4
        property color tint: "#ff0000"
        property string label: "plain"
    }

    function refill(model, indices, kinds) {
        while (model.elements.length > 0)
            model.removeElement(0)
        for (var i = 0; i < indices.length; ++i)
            model.addElement(points[indices[i]], kinds[i])
    }
    function updateGeometryControlPointCount() { geometry_control_point_count = points.length }
    function updateGeometryControlPoint(i) { geometry_control_point = points[i] }
    function updateGeometryControlPointType(i) { geometry_control_point_type = types[i] }
    function updateGeometryPath() { refill(geometry_path, [0, 1, 2], [0, 1, 1]) }
    function updateGeometryRefPath() { refill(geometry_ref_path, [0, 2], [0, 1]) }
    function setControlPoint(i, pos) {
        var copy = points.slice()
        copy[i] = pos
        points = copy
        moves += 1
    }
    function onSetArgs(args) {
        lastArgs = args
        if (args.types !== undefined)
            types = args.types
    }
}
)";

// "M0,0 L10,0 C1,1 2,2 3,3": the elements of a path, for readable comparisons.
QString describe(const QPainterPath &path)
{
    // QPainterPath stores one cubic as three elements: the first control point as CurveToElement,
    // then the second control point and the end point as CurveToDataElement. Only the first gets
    // the letter C, so a cubic reads as "C1,1 2,2 3,3" and two cubics in a row stay
    // distinguishable.
    QStringList parts;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString at = QStringLiteral("%1,%2").arg(e.x).arg(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            parts << QLatin1Char('M') + at;
            break;
        case QPainterPath::LineToElement:
            parts << QLatin1Char('L') + at;
            break;
        case QPainterPath::CurveToElement:
            parts << QLatin1Char('C') + at;
            break;
        case QPainterPath::CurveToDataElement:
            parts << at;
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Fills a point model from "M0,0 L1,1 C2,2 c3,3 U4,4 N": M/L/C add move, line and curve
// points, a lower-case letter adds the point invisible, U adds a point of the unknown type 7
// and N a null entry (a point deleted after it was listed).
void fillModel(ZAttributePointModel &model, const QString &points)
{
    // Skipping empty parts matters for the empty string: it yields no tokens, so the model stays
    // empty instead of failing on a token without coordinates.
    const QStringList tokens = points.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &token : tokens) {
        if (token == QLatin1String("N")) {
            // The new point lands at the end of the model, so count() - 1 finds it. It is deleted
            // directly, not through removeElement, because the entry itself has to stay in the
            // list without its point.
            model.addElement(QPointF(), ZAttributePoint::PT_LINETO);
            delete model.elementAt(model.count() - 1);
            continue;
        }
        // mid(1) drops the kind letter, so "c9,9" gives "9" and "9". A token other than N must
        // hold a comma, since xy.at(1) is read without a check.
        const QStringList xy = token.mid(1).split(QLatin1Char(','));
        const QPointF position(xy.at(0).toDouble(), xy.at(1).toDouble());
        const QChar kind = token.at(0);
        // This value survives the switch for a letter other than M, L and C, which is how "U8,8"
        // becomes a point of an unknown type.
        int type = 7;
        // Folding the case lets "c" and "C" share a type; the original case is only looked at
        // afterwards, to decide the visibility.
        switch (kind.toUpper().toLatin1()) {
        case 'M':
            type = ZAttributePoint::PT_MOVETO;
            break;
        case 'L':
            type = ZAttributePoint::PT_LINETO;
            break;
        case 'C':
            type = ZAttributePoint::PT_CurveTo;
            break;
        default:
            break;
        }
        model.addElement(position, type);
        if (kind.isLower())
            model.elementAt(model.count() - 1)->setVisible(false);
    }
}

// Reads the points back through the public getters, so for a script geometry the comparison covers
// the template functions and their result properties and not just the script's own array.
QList<QPointF> controlPointsOf(ZGeometry &geometry)
{
    QList<QPointF> points;
    for (int i = 0; i < geometry.controlPointCount(); ++i)
        points << geometry.controlPoint(i);
    return points;
}

} // namespace

// What the geometry needs of the shape that shows it: an editor rectangle and a signal for
// arrow changes.
class FakeShape : public ZSerializable
{
    Q_OBJECT
    Q_PROPERTY(QRectF editorRect READ editorRect WRITE setEditorRect NOTIFY editorRectChanged)
public:
    QRectF editorRect() const { return m_rect; }
    void setEditorRect(const QRectF &rect)
    {
        // The rectangle is stored and announced without comparing it with the old one, so setting
        // an equal rectangle emits again.
        m_rect = rect;
        emit editorRectChanged();
    }
signals:
    void editorRectChanged();
    // The shape itself does not emit this; the geometry it is attached to raises it when an arrow
    // setting changes.
    void arrowChanged();

private:
    // The starting size is what the anchor checks count on: its centre is (50, 25) and its bottom
    // right corner (100, 50).
    QRectF m_rect { 0, 0, 100, 50 };
};

// A native geometry with an outline of its own that a shape can take, and that can load
// another geometry from inside its own load.
class ShapedGeometry : public ZNativeGeometry
{
    Q_OBJECT
public:
    using ZGeometry::setShape;

    // The bounding box of this outline is exactly m_outline, so a test can predict the editor
    // rectangle that is fitted to it.
    QPainterPath path() override
    {
        QPainterPath outline;
        outline.addRect(m_outline);
        return outline;
    }
    void setControlPoint(int index, const QPointF &pos, int modifiers, bool creating) override
    {
        // The nested load runs before this geometry's own change is announced. When this call is
        // itself part of a load, the inner load has therefore started and ended before the base
        // call below, which is the order nestedLoadKeepsOuterSilent depends on.
        if (inner) {
            QJsonObject json { { QStringLiteral("control_point"),
                                 QJsonArray { QStringLiteral("point(1,1)") } } };
            inner->onSerialize(json, true);
        }
        // The outline has to move before the base class is called, because the base call announces
        // the change and fits the shape's editor rectangle to path(). In the other order the
        // rectangle would be fitted to the old outline.
        m_outline = QRectF(pos, QSizeF(20, 10));
        ZNativeGeometry::setControlPoint(index, pos, modifiers, creating);
    }

    // Not owned. While it is set, each setControlPoint call loads one point into it, so it must
    // outlive those calls or be reset to null first.
    ZGeometry *inner = nullptr;

private:
    QRectF m_outline { 0, 0, 10, 10 };
};

// Qt Test runs the private slots in the order of their declaration, and a slot whose name ends in
// _data fills the table for the slot of the same name without the ending. The core fixture is
// shared by all tests, while geometries, shapes and models are built anew in each test or row.
class TestZGeometry : public QObject
{
    Q_OBJECT

    ZekraCoreFixture m_core;

    // Gives null both when nothing was created and when the root object is not a ZGeometry, so
    // callers check the result before using it. The caller owns the geometry and holds it in a
    // QScopedPointer.
    ZGeometry *createGeometry(const QByteArray &source)
    {
        return qobject_cast<ZGeometry *>(m_core.createQml(source));
    }

private slots:
    // A failed check in initTestCase makes Qt Test skip the test functions, so none of them runs
    // without a started core.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    void scriptGeometryFollowsItsTemplate()
    {
        QScopedPointer<ZGeometry> geometry(createGeometry(kTriangleTemplate));
        QVERIFY(geometry);

        QCOMPARE(geometry->controlPointCount(), 3);
        // The extra parentheses around the list are needed because QCOMPARE is a macro: the
        // preprocessor would otherwise split its arguments at the commas inside the braces.
        QCOMPARE(controlPointsOf(*geometry),
                 (QList<QPointF> { { 0, 0 }, { 100, 0 }, { 100, 100 } }));
        QCOMPARE(geometry->controlPointType(0), ZGeometry::ZP_BEGIN);
        QCOMPARE(geometry->controlPointType(1), ZGeometry::ZP_INNER);
        QCOMPARE(geometry->controlPointType(2), ZGeometry::ZP_END);
        // The numbers themselves matter as well as the names, since terminalPoints hands 17 to the
        // script as a plain number to mark a begin point.
        QCOMPARE(int(ZGeometry::ZP_BEGIN), 17);
        QCOMPARE(int(ZGeometry::ZP_END), 33);
        // The template fills its path with the kinds 0, 1, 1, which come out as one move and two
        // lines. The reference path takes only points 0 and 2, so the inner point does not show up
        // in it.
        QCOMPARE(describe(geometry->path()), QStringLiteral("M0,0 L100,0 L100,100"));
        QCOMPARE(describe(geometry->editRefPath()), QStringLiteral("M0,0 L100,100"));

        // Moving a point goes through the script, and the outline follows.
        QSignalSpy bbx(geometry.data(), &ZGeometry::needUpdateBBX);
        // Both spies are created after the reads above, so the counts below cover only the changes
        // made from here on.
        QSignalSpy changed(geometry.data(), &ZGeometry::controlPointChanged);
        // The template's setControlPoint takes just the index and the position, and it is still
        // called although the C++ side also passes modifiers and a creating flag.
        geometry->setControlPoint(1, QPointF(40, -5), Qt::ShiftModifier, true);
        QCOMPARE(geometry->property("moves").toInt(), 1);
        QCOMPARE(geometry->controlPoint(1), QPointF(40, -5));
        QCOMPARE(describe(geometry->path()), QStringLiteral("M0,0 L40,-5 L100,100"));
        QCOMPARE(bbx.count(), 1);
        QCOMPARE(changed.count(), 1);

        // The declared objects form the data list; the attribute object is found by name.
        QQmlListReference data(geometry.data(), "data");
        // Only the two bare QtObjects go to the default list. The point models are values of named
        // properties and are not counted. "other" is declared first, so taking the first entry as
        // the attribute object would fail the check below.
        QCOMPARE(data.count(), 2);
        QVERIFY(geometry->attribute());
        QCOMPARE(geometry->attribute()->objectName(), QStringLiteral("attributes"));
        QCOMPARE(geometry->name(), QStringLiteral("GEOMETRY"));

        // Creation arguments reach the script, and the outline is announced as changed.
        geometry->setArgs(QVariantMap { { QStringLiteral("size"), 3 } });
        QCOMPARE(geometry->property("lastArgs").toMap().value(QStringLiteral("size")).toInt(), 3);
        // The counts are running totals: one announcement came from setControlPoint and the second
        // comes from setArgs.
        QCOMPARE(bbx.count(), 2);
        QCOMPARE(changed.count(), 2);
    }

    // Each row is a template whose functions or results do not serve; every read gives the
    // neutral value and moving a point or passing arguments still announces the change.
    void missingFunctionsGiveNeutralValues_data()
    {
        QTest::addColumn<QByteArray>("source");

        QTest::newRow("no functions") << QByteArray("import Zekra 1.0\nZGeometry {}");
        // Here the functions exist with the right arguments, but the results are strings or a
        // plain QtObject, and geometry_control_point_type is not declared at all. Each getter must
        // notice that its own result does not serve.
        QTest::newRow("results missing or of another type") << QByteArray(R"(
import QtQuick 2.0
import Zekra 1.0
ZGeometry {
    property string geometry_control_point_count: "many"
    property string geometry_control_point: "here"
    property string geometry_path: "no model"
    property QtObject geometry_ref_path: QtObject {}
    function updateGeometryControlPointCount() {}
    function updateGeometryControlPoint(i) {}
    function updateGeometryControlPointType(i) {}
    function updateGeometryPath() {}
    function updateGeometryRefPath() {}
})");
        // The results are there, but the functions take other arguments, so none is called
        // and the results are not read.
        QTest::newRow("functions of another arity") << QByteArray(R"(
import QtQuick 2.0
import Zekra 1.0
ZGeometry {
    property int geometry_control_point_count: 4
    property point geometry_control_point: Qt.point(5, 5)
    property int geometry_control_point_type: ZGeometry.ZP_INNER
    property ZAttributePointModel geometry_path: ZAttributePointModel {
        Component.onCompleted: addElement(Qt.point(1, 1), 0)
    }
    function updateGeometryControlPointCount(extra) {}
    function updateGeometryControlPoint() {}
    function updateGeometryControlPointType(i, extra) {}
    function updateGeometryPath(extra) {}
    function setControlPoint(i) { throw "not called" }
    function onSetArgs() { throw "not called" }
})");
    }

    // The same checks run for all templates, so a row passes only if a missing function, an
    // unsuitable result and a wrong argument count end in the same neutral values. In the arity
    // row the results hold 4 and (5, 5), so a result that was read after all would show up here.
    void missingFunctionsGiveNeutralValues()
    {
        QFETCH(QByteArray, source);
        QScopedPointer<ZGeometry> geometry(createGeometry(source));
        QVERIFY(geometry);

        QCOMPARE(geometry->controlPointCount(), 0);
        QCOMPARE(geometry->controlPoint(0), QPointF(0, 0));
        QCOMPARE(geometry->controlPointType(0), ZGeometry::ZP_UNKNOW);
        QVERIFY(geometry->path().isEmpty());
        QVERIFY(geometry->editRefPath().isEmpty());
        // With a count of 0 there is no begin point to find, and passing no output pointer is
        // allowed.
        QVERIFY(!geometry->getTerminalPoint(true, nullptr));

        QSignalSpy changed(geometry.data(), &ZGeometry::controlPointChanged);
        geometry->setControlPoint(0, QPointF(3, 3));
        // A plain number instead of a map is enough here, because no script function is there to
        // receive it. The total of 2 below is one announcement for the moved point and one for the
        // arguments.
        geometry->setArgs(QVariant(1));
        QCOMPARE(changed.count(), 2);
    }

    // The outline built from a point model (see fillModel for the notation).
    void pathFromPointModel_data()
    {
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("expected");

        // A model without points gives a path without elements, which describe() turns into an
        // empty string.
        QTest::newRow("empty model") << ""
                                     << "";
        QTest::newRow("move and lines") << "M0,0 L10,0 L10,10"
                                        << "M0,0 L10,0 L10,10";
        // Curve points are collected until there are three, which then form one cubic. The fourth
        // opens a new group that never fills up, so it leaves no trace in the path.
        QTest::newRow("four curve points: one cubic, the fourth dropped")
            << "M0,0 C1,1 C2,2 C3,3 C4,4"
            << "M0,0 C1,1 2,2 3,3";
        QTest::newRow("six curve points: two cubics") << "M0,0 C1,1 C2,2 C3,3 C4,4 C5,5 C6,6"
                                                      << "M0,0 C1,1 2,2 3,3 C4,4 5,5 6,6";
        // Hidden points are passed over before the grouping: c9,9 does not use up a place among
        // the three curve points, and l8,8 draws no line.
        QTest::newRow("invisible point skipped") << "M0,0 C1,1 c9,9 C2,2 l8,8 C3,3"
                                                 << "M0,0 C1,1 2,2 3,3";
        QTest::newRow("null entry skipped") << "M0,0 L5,5 N L6,6"
                                            << "M0,0 L5,5 L6,6";
        QTest::newRow("unknown type skipped") << "M0,0 U8,8 L1,1"
                                              << "M0,0 L1,1";
        // The collected curve points are kept while lines and moves are added. (1, 1) and (2, 2)
        // wait until (3, 3) completes the group, and the cubic then starts at (7, 7), the current
        // position at that moment, not where its first point was listed.
        QTest::newRow("pending curve points survive move and line")
            << "M0,0 C1,1 L5,5 C2,2 M7,7 C3,3"
            << "M0,0 L5,5 M7,7 C1,1 2,2 3,3";
    }

    void pathFromPointModel()
    {
        QFETCH(QString, points);
        QFETCH(QString, expected);

        // The model reaches the geometry through a var property, as a template may hold it.
        QScopedPointer<ZGeometry> geometry(createGeometry(R"(
import Zekra 1.0
ZGeometry {
    property var geometry_path
    property var geometry_ref_path
    function updateGeometryPath() {}
    function updateGeometryRefPath() {}
})"));
        QVERIFY(geometry);
        // The model lives on the stack and is declared after the geometry, so it is destroyed
        // first. Both paths must be read before the end of the function, while the properties
        // still refer to a live object.
        ZAttributePointModel model;
        fillModel(model, points);
        geometry->setProperty("geometry_path", QVariant::fromValue<QObject *>(&model));
        geometry->setProperty("geometry_ref_path", QVariant::fromValue<QObject *>(&model));

        // The same model is behind both properties, so the outline and the reference path have to
        // follow the same rules for building a path.
        QCOMPARE(describe(geometry->path()), expected);
        QCOMPARE(describe(geometry->editRefPath()), expected);
    }

    // Points 0 and 2 of the template span the outline's box (0, 0, 100, 100).
    void resetEditorRect_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p2");

        // Both axes are halved and shifted by 10, so point 2 at (100, 100) goes to 10 + 100 * 0.5
        // = 60 in x and y.
        QTest::newRow("smaller rectangle")
            << QRectF(10, 10, 50, 50) << QPointF(10, 10) << QPointF(60, 60);
        // The width keeps its sign in the scaling: x = 60 + 100 * (-50 / 100) = 10 for point 2,
        // while point 0 lands on the rectangle's x of 60.
        QTest::newRow("negative width mirrors x")
            << QRectF(60, 10, -50, 50) << QPointF(60, 10) << QPointF(10, 60);
        // The same holds for y: 200 + 100 * (-100 / 100) = 100 for point 2, so the end that was
        // lower comes out above the begin point.
        QTest::newRow("negative height mirrors y")
            << QRectF(0, 200, 40, -100) << QPointF(0, 200) << QPointF(40, 100);
    }

    void resetEditorRect()
    {
        QFETCH(QRectF, rect);
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p2);

        QScopedPointer<ZGeometry> geometry(createGeometry(kTriangleTemplate));
        QVERIFY(geometry);
        geometry->resetEditorRect(rect, false);
        QCOMPARE(geometry->controlPoint(0), p0);
        // The inner point keeps its place in all rows. Scaled like the two ends, it would move to
        // (60, 10) in the first row.
        QCOMPARE(geometry->controlPoint(1), QPointF(100, 0));
        QCOMPARE(geometry->controlPoint(2), p2);
    }

    // The first argument selects the end: true looks for the point of type ZP_BEGIN, false for the
    // one of type ZP_END. The search goes by type and not by position in the list, which is why
    // changing the types below makes the end point disappear.
    void terminalPoints()
    {
        QScopedPointer<ZGeometry> geometry(createGeometry(kTriangleTemplate));
        QVERIFY(geometry);

        QPointF at;
        QVERIFY(geometry->getTerminalPoint(true, &at));
        QCOMPARE(at, QPointF(0, 0));
        QVERIFY(geometry->getTerminalPoint(false, &at));
        QCOMPARE(at, QPointF(100, 100));

        geometry->setTerminalPoint(false, QPointF(70, 80));
        QCOMPARE(controlPointsOf(*geometry), (QList<QPointF> { { 0, 0 }, { 100, 0 }, { 70, 80 } }));

        // Without an end point nothing is found and nothing moves.
        geometry->setArgs(QVariantMap { { QStringLiteral("types"), QVariantList { 17, 1, 1 } } });
        // The spy has to come after setArgs, which announces a change itself and would spoil the
        // expected count of 0.
        QSignalSpy changed(geometry.data(), &ZGeometry::controlPointChanged);
        // A position that no point has, so a write to the output on a failed search would be
        // noticed.
        at = QPointF(-1, -1);
        QVERIFY(!geometry->getTerminalPoint(false, &at));
        QCOMPARE(at, QPointF(-1, -1));
        geometry->setTerminalPoint(false, QPointF(5, 5));
        QCOMPARE(controlPointsOf(*geometry), (QList<QPointF> { { 0, 0 }, { 100, 0 }, { 70, 80 } }));
        QCOMPARE(changed.count(), 0);
        // The begin point still has type 17 and is found, and a null output pointer only asks
        // whether it exists.
        QVERIFY(geometry->getTerminalPoint(true, nullptr));
    }

    void shapeAnchorsAndEditorRect()
    {
        ShapedGeometry geometry;
        FakeShape shape;
        // Anchors come from the shape's editor rectangle. Without a shape the count is 0 and an
        // index gives the neutral point instead of failing.
        QCOMPARE(geometry.getAnchorPointCount(), 0);
        QCOMPARE(geometry.getAnchorPointByIndex(4), QPointF(0, 0));
        QVERIFY(!geometry.parentNamable());

        QSignalSpy shapeChanged(&geometry, &ZGeometry::shapeChanged);
        geometry.setShape(&shape);
        // Setting the same shape again is announced again; the setter does not filter out equal
        // values, hence the count of 2.
        geometry.setShape(&shape);
        QCOMPARE(shapeChanged.count(), 2);
        QCOMPARE(geometry.shape(), &shape);
        QCOMPARE(geometry.parentNamable(), static_cast<ZNamable *>(&shape));

        // The anchors form a grid of three by three over the editor rectangle (0, 0, 100, 50):
        // index 0 is the top left corner, 4 the centre and 8 the bottom right corner. Index 9 is
        // one past the end and gives the neutral point.
        QCOMPARE(geometry.getAnchorPointCount(), 9);
        QCOMPARE(geometry.getAnchorPointByIndex(0), QPointF(0, 0));
        QCOMPARE(geometry.getAnchorPointByIndex(4), QPointF(50, 25));
        QCOMPARE(geometry.getAnchorPointByIndex(8), QPointF(100, 50));
        QCOMPARE(geometry.getAnchorPointByIndex(9), QPointF(0, 0));

        // A moved point fits the shape's editor rectangle to the outline.
        geometry.setControlPoint(0, QPointF(30, 40), 0, false);
        QCOMPARE(shape.editorRect(), QRectF(30, 40, 20, 10));

        // Arrow changes reach the shape.
        QSignalSpy shapeArrow(&shape, &FakeShape::arrowChanged);
        geometry.setArrowEndType(2);
        QCOMPARE(shapeArrow.count(), 1);

        // Detaching takes the anchors away again. It also leaves the geometry without a pointer to
        // the shape, which is declared later and therefore destroyed first.
        geometry.setShape(nullptr);
        QCOMPARE(geometry.getAnchorPointCount(), 0);
    }

    void nativeGeometryDefaults()
    {
        ZNativeGeometry geometry;
        QCOMPARE(geometry.controlPointCount(), 0);
        QCOMPARE(geometry.controlPoint(0), QPointF(0, 0));
        QCOMPARE(geometry.controlPointType(0), ZGeometry::ZP_UNKNOW);
        QVERIFY(geometry.path().isEmpty());
        QVERIFY(geometry.editRefPath().isEmpty());
        QVERIFY(geometry.isClosed());
        QVERIFY(geometry.enableFill());
        QVERIFY(geometry.enableStroke());
        QVERIFY(geometry.enableEditOcp());
        QVERIFY(geometry.enableTransformEditor());
        QVERIFY(!geometry.attribute());
        QVERIFY(geometry.guidTemplate().isEmpty());
        QCOMPARE(geometry.name(), QStringLiteral("GEOMETRY"));
        // As a child object, the line arrow is destroyed together with its geometry.
        QCOMPARE(geometry.lineArrow()->parent(), &geometry);
        QCOMPARE((QList<int> { geometry.arrowBeginType(), geometry.arrowEndType(),
                               geometry.arrowBeginSize(), geometry.arrowEndSize() }),
                 (QList<int> { 0, 0, 5, 5 }));

        // Two unusual starting values show that a failed test leaves both output arguments alone.
        int index = -7, subIndex = -8;
        QVERIFY(!geometry.insertControlPointTest(QPointF(1, 1), false, index, subIndex));
        QCOMPARE(index, -7);
        QCOMPARE(subIndex, -8);

        // Moving a point only announces it.
        QSignalSpy bbx(&geometry, &ZGeometry::needUpdateBBX);
        QSignalSpy changed(&geometry, &ZGeometry::controlPointChanged);
        // The geometry has no point 0, yet the call is accepted and both signals are sent, since
        // the base class keeps no points and checks no index.
        geometry.setControlPoint(0, QPointF(1, 2));
        QCOMPARE(bbx.count(), 1);
        QCOMPARE(changed.count(), 1);

        const ZFillGeometry fill;
        QVERIFY(fill.enableFill());
        QVERIFY(!fill.enableStroke());
        const ZStrokeGeometry stroke;
        QVERIFY(!stroke.enableFill());
        QVERIFY(stroke.enableStroke());
        // The first constructor argument governs the fill and the second the stroke. Without
        // arguments both are on, as checked above.
        const ZNativeGeometry unfilled(false, true);
        QVERIFY(!unfilled.enableFill());
    }

    void closedAndEditOcpSetters()
    {
        ZNativeGeometry geometry;
        QSignalSpy shapeChanged(&geometry, &ZGeometry::shapeChanged);
        // The geometry starts closed, so this changes nothing and must stay silent.
        geometry.setIsClosed(true);
        QCOMPARE(shapeChanged.count(), 0);
        // QObject::setProperty returns false for a name that is not a declared property, so the
        // check also proves that isClosed can be written from QML.
        QVERIFY(geometry.setProperty("isClosed", false));
        QVERIFY(!geometry.isClosed());
        QCOMPARE(shapeChanged.count(), 1);

        QSignalSpy ocpChanged(&geometry, &ZGeometry::enableEditOcpChanged);
        QVERIFY(geometry.setProperty("enableEditOcp", true));
        QCOMPARE(ocpChanged.count(), 0);
        QVERIFY(geometry.setProperty("enableEditOcp", false));
        QVERIFY(!geometry.enableEditOcp());
        QCOMPARE(ocpChanged.count(), 1);
    }

    void arrowSettings_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");

        QTest::newRow("begin type") << QByteArray("arrowBeginType") << "beginType";
        QTest::newRow("end type") << QByteArray("arrowEndType") << "endType";
        QTest::newRow("begin size") << QByteArray("arrowBeginSize") << "beginSize";
        QTest::newRow("end size") << QByteArray("arrowEndSize") << "endSize";
    }

    void arrowSettings()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);

        ZNativeGeometry geometry;
        // A closed geometry leaves "lineArrow" out of its JSON, so it has to be open for the saved
        // value at the end to be found.
        geometry.setIsClosed(false);
        QSignalSpy arrow(&geometry, &ZGeometry::arrowChanged);
        QSignalSpy bbx(&geometry, &ZGeometry::needUpdateBBX);

        QVERIFY(geometry.setProperty(property.constData(), 9));
        // The second call sets the value already held, so both counts stay at 1.
        QVERIFY(geometry.setProperty(property.constData(), 9));
        QCOMPARE(arrow.count(), 1);
        QCOMPARE(bbx.count(), 1);
        QCOMPARE(geometry.property(property.constData()).toInt(), 9);

        // The value lives in the line arrow and is saved from there.
        QJsonObject json;
        QVERIFY(geometry.onSerialize(json, false));
        QCOMPARE(json.value(QStringLiteral("lineArrow")).toObject().value(key).toInt(), 9);
    }

    // The arrow heads are written only for an open geometry, even when they still have their
    // default values. "control_point" is written in both cases, as an empty array when there are
    // no points.
    void nativeJson()
    {
        ZNativeGeometry geometry;
        QJsonObject json;
        QVERIFY(geometry.onSerialize(json, false));
        QCOMPARE(json,
                 (QJsonObject { { QStringLiteral("control_point"), QJsonArray() },
                                { QStringLiteral("isClosed"), true } }));

        geometry.setIsClosed(false);
        // Saving writes into the object it is given, so a fresh one keeps entries of the first
        // save out of the second comparison.
        json = QJsonObject();
        QVERIFY(geometry.onSerialize(json, false));
        const QJsonObject arrow { { QStringLiteral("beginType"), 0 },
                                  { QStringLiteral("endType"), 0 },
                                  { QStringLiteral("beginSize"), 5 },
                                  { QStringLiteral("endSize"), 5 } };
        QCOMPARE(json,
                 (QJsonObject { { QStringLiteral("lineArrow"), arrow },
                                { QStringLiteral("control_point"), QJsonArray() },
                                { QStringLiteral("isClosed"), false } }));
    }

    // An open geometry with moved points, arrow heads and changed attributes, saved and loaded
    // into a fresh (closed) geometry of the same template, saves the same JSON again.
    void scriptJsonRoundTrip()
    {
        QScopedPointer<ZGeometry> source(createGeometry(kTriangleTemplate));
        QVERIFY(source);
        // Being open matters twice: the arrow heads are saved only then, and the flag differs from
        // that of a fresh geometry, so the load has something to change.
        source->setIsClosed(false);
        source->setArrowBeginType(2);
        source->setArrowEndType(3);
        source->setArrowBeginSize(8);
        source->setArrowEndSize(12);
        source->setControlPoint(1, QPointF(30.25, -40));
        source->attribute()->setProperty("radius", 7.5);
        source->attribute()->setProperty("tint", QColor(0, 128, 255));
        // The text contains a comma, a space and parentheses, the characters that also structure
        // values such as "point(0,0)", so it must come back whole and not be cut at one of them.
        source->attribute()->setProperty("label", QStringLiteral("a, b (c)"));

        QJsonObject saved;
        QVERIFY(source->onSerialize(saved, false));
        QCOMPARE(saved.value(QStringLiteral("control_point")).toArray(),
                 (QJsonArray { "point(0,0)", "point(30.25,-40)", "point(100,100)" }));
        const QJsonObject attributes =
            saved.value(QStringLiteral("geometry_attributes")).toObject();
        // QJsonObject keeps its keys sorted. The object name "attributes" is not among them, so
        // only the properties declared by the template are saved.
        QCOMPARE(attributes.keys(),
                 (QStringList { QStringLiteral("label"), QStringLiteral("radius"),
                                QStringLiteral("tint") }));
        QCOMPARE(attributes.value(QStringLiteral("radius")).toString(),
                 QStringLiteral("real(7.5)"));

        QScopedPointer<ZGeometry> copy(createGeometry(kTriangleTemplate));
        QVERIFY(copy);
        QVERIFY(copy->isClosed());
        QSignalSpy changed(copy.data(), &ZGeometry::controlPointChanged);
        QSignalSpy bbx(copy.data(), &ZGeometry::needUpdateBBX);
        QSignalSpy shapeChanged(copy.data(), &ZGeometry::shapeChanged);
        // onSerialize takes the object by non-const reference, so the load gets a copy and the
        // saved one stays untouched for the last comparison.
        QJsonObject input = saved;
        QVERIFY(copy->onSerialize(input, true));

        // One announcement for the whole load, however many points it set.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bbx.count(), 1);
        // The load turns isClosed from true to false without sending shapeChanged, unlike
        // setIsClosed; listeners learn of a load through controlPointChanged and needUpdateBBX.
        QCOMPARE(shapeChanged.count(), 0);
        // Each saved point goes through the script's setControlPoint once, including the two that
        // do not differ from the template.
        QCOMPARE(copy->property("moves").toInt(), 3);
        QVERIFY(!copy->isClosed());
        QCOMPARE(copy->arrowEndSize(), 12);
        QCOMPARE(copy->controlPoint(1), QPointF(30.25, -40));
        QCOMPARE(copy->attribute()->property("tint").value<QColor>(), QColor(0, 128, 255));
        QCOMPARE(copy->attribute()->property("label").toString(), QStringLiteral("a, b (c)"));

        QJsonObject again;
        QVERIFY(copy->onSerialize(again, false));
        QCOMPARE(QJsonDocument(again).toJson(), QJsonDocument(saved).toJson());
    }

    void jsonLoadIgnoresWrongTypes()
    {
        QScopedPointer<ZGeometry> geometry(createGeometry(kTriangleTemplate));
        QVERIFY(geometry);
        // The flag is a string and the points are not in an array, so both are ignored and the
        // call still succeeds. Wrong entries are passed over one by one: the radius next to
        // "objectName" is applied, while the name is kept. Renaming would hide the object from the
        // lookup by name in attribute().
        QJsonObject json = QJsonDocument::fromJson(R"j({
            "isClosed": "no",
            "control_point": "point(5,5)",
            "geometry_attributes": { "radius": "real(9)", "objectName": "renamed" }
        })j")
                               .object();
        QVERIFY(geometry->onSerialize(json, true));
        QVERIFY(geometry->isClosed());
        QCOMPARE(geometry->property("moves").toInt(), 0);
        QVERIFY(geometry->attribute());
        QCOMPARE(geometry->attribute()->property("radius").toDouble(), 9.0);

        // The place in the array is the point's index. The number 7 is no point, so point 0 is
        // left alone, but it still takes up index 0 and (1, 2) goes to point 1.
        json = QJsonDocument::fromJson(R"j({ "geometry_attributes": 3,
                                              "control_point": [7, "point(1,2)"] })j")
                   .object();
        QVERIFY(geometry->onSerialize(json, true));
        QCOMPARE(geometry->controlPoint(0), QPointF(0, 0));
        QCOMPARE(geometry->controlPoint(1), QPointF(1, 2));
        QCOMPARE(geometry->attribute()->property("radius").toDouble(), 9.0);
    }

    // A load that runs while another geometry loads does not unmute the outer one.
    void nestedLoadKeepsOuterSilent()
    {
        ShapedGeometry inner;
        ShapedGeometry outer;
        outer.inner = &inner;
        QSignalSpy outerChanged(&outer, &ZGeometry::controlPointChanged);
        QSignalSpy innerChanged(&inner, &ZGeometry::controlPointChanged);

        // Each of the three outer points starts a load of its own in the inner geometry. Each
        // inner load announces once, which gives 3, and the outer load announces once at its end.
        // If the end of an inner load lifted the outer silence, the base call that follows it
        // would add further announcements.
        QJsonObject json { { QStringLiteral("control_point"),
                             QJsonArray { "point(1,1)", "point(2,2)", "point(3,3)" } } };
        QVERIFY(outer.onSerialize(json, true));
        QCOMPARE(innerChanged.count(), 3);
        QCOMPARE(outerChanged.count(), 1);

        // Afterwards the signals flow again.
        outer.inner = nullptr;
        outer.setControlPoint(0, QPointF(4, 4), 0, false);
        QCOMPARE(outerChanged.count(), 2);
    }

    // Loading "lineArrow" into arrow heads set to 1, 2, 3, 4.
    void lineArrowLoad_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<int>>("expected");

        // A missing object is no error: the load succeeds and the four values stay as they were.
        QTest::newRow("no lineArrow") << QByteArray("{}") << QList<int> { 1, 2, 3, 4 };
        QTest::newRow("lineArrow not an object")
            << QByteArray(R"({"lineArrow": [5, 6, 7, 8]})") << QList<int> { 1, 2, 3, 4 };
        QTest::newRow("all four")
            << QByteArray(R"({"lineArrow": {"beginType": 5, "endType": 6, "beginSize": 7,
                                            "endSize": 8}})")
            << QList<int> { 5, 6, 7, 8 };
        QTest::newRow("one member")
            << QByteArray(R"({"lineArrow": {"endSize": 20}})") << QList<int> { 1, 2, 3, 20 };
        // None of these is a JSON number, and they are not converted: "5" does not become 5 and
        // true does not become 1. Each member keeps its former value.
        QTest::newRow("members of other types")
            << QByteArray(R"({"lineArrow": {"beginType": "5", "endType": true, "beginSize": null,
                                            "endSize": {}}})")
            << QList<int> { 1, 2, 3, 4 };
        // A number with a fraction is neither cut nor rounded but read as 0, so 2.9 gives 0 and
        // not 2. 7.0 has no fractional part and counts as 7.
        QTest::newRow("fractions read as 0")
            << QByteArray(R"({"lineArrow": {"beginType": 2.9, "endType": -2.9, "beginSize": 0.5,
                                            "endSize": 7.0}})")
            << QList<int> { 0, 0, 0, 7 };
        // Too large a number stops at the nearest int limit. The lower limit is written as a
        // subtraction because 2147483648 does not fit into an int, and its negation would be of a
        // wider type. The two types are absent here and stay 1 and 2.
        QTest::newRow("out of the int range limited")
            << QByteArray(R"({"lineArrow": {"beginSize": 1e300, "endSize": -1e300}})")
            << QList<int> { 1, 2, 2147483647, -2147483647 - 1 };
    }

    void lineArrowLoad()
    {
        QFETCH(QByteArray, json);
        QFETCH(QList<int>, expected);

        ZLineArrow arrow;
        // Four different starting values make it visible which members a load left alone and
        // whether two of them were swapped.
        arrow.setBeginType(1);
        arrow.setEndType(2);
        arrow.setBeginSize(3);
        arrow.setEndSize(4);
        QJsonObject object = QJsonDocument::fromJson(json).object();
        QVERIFY(arrow.onSerialize(object, true));
        QCOMPARE(
            (QList<int> { arrow.beginType(), arrow.endType(), arrow.beginSize(), arrow.endSize() }),
            expected);

        // What is loaded saves back the same.
        QJsonObject saved;
        QVERIFY(arrow.onSerialize(saved, false));
        // The second arrow starts from its defaults, so the two saves can only agree if all four
        // values were written and read back, including the limits of the int range.
        ZLineArrow copy;
        QVERIFY(copy.onSerialize(saved, true));
        QJsonObject again;
        QVERIFY(copy.onSerialize(again, false));
        QCOMPARE(again, saved);
    }
};

// The generated moc code has to be included below, after the classes, because FakeShape,
// ShapedGeometry and TestZGeometry use Q_OBJECT in a source file and no header declares them.
ZEKRA_TEST_MAIN(TestZGeometry)
#include "tst_zgeometry.moc"
