// The geometry that shows one military mark chosen by class name: its mark, its control
// points and their editing, and what it saves and takes back from a document, hostile ones
// included.
#include "ZTestCompare.h"
#include "ZTestPoints.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryGeometry.h"
#include "MilitaryMark/ZMilitaryMarkBase.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <cmath>
#include <memory>

using ZTestCompare::near;
using ZTestPoints::allFinite;
using ZTestPoints::describePoints;

namespace {

// Each element holds a real QPointF, the type that reaches the geometry from a finished drawing.
// Rows that need other element types, such as QPoint or text, build their list by hand.
QVariantList variantPoints(const QList<QPointF> &points)
{
    QVariantList list;
    for (const QPointF &p : points)
        list << p;
    return list;
}

// The name goes in before the points, because a geometry without a mark ignores setArrowInnerCps.
// With no points given the mark stays empty, which is what a load into a fresh geometry starts
// from.
std::unique_ptr<ZMilitaryGeometry> makeGeometry(const QString &name,
                                                const QList<QPointF> &points = {})
{
    auto geometry = std::make_unique<ZMilitaryGeometry>();
    geometry->setMgName(name);
    if (!points.isEmpty())
        geometry->setArrowInnerCps(variantPoints(points), false);
    return geometry;
}

// A geometry without a mark and a mark without points both give an empty list here, so a test that
// has to tell them apart asks mark() itself.
QList<QPointF> innerPoints(const ZMilitaryGeometry &geometry)
{
    return geometry.mark() ? geometry.mark()->innerCps() : QList<QPointF>();
}

// Text that does not parse gives an empty object instead of an error, which is why hostileLoad
// checks the result before using it.
QJsonObject parseObject(const QByteArray &text)
{
    return QJsonDocument::fromJson(text).object();
}

// Builds "point(0,0)", "point(10,1)" up to "point(60,6)", then "point(70,0)" and so on. Neighbours
// are at least 10 apart, so none falls under the 0.1 distance at which points are dropped. The
// expected list in hostileLoad_data repeats the same formula and has to change with it.
QJsonArray pointStrings(int count)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(QStringLiteral("point(%1,%2)").arg(i * 10).arg(i % 7));
    return array;
}

// Three points on one line, so distances from the axis can be read straight from y. Three is also
// the assembly's largest count, and index 3 is therefore the first handle of a mark that has
// handles.
const QList<QPointF> kAxis { { 0, 0 }, { 100, 0 }, { 200, 0 } };
// Tail corners, then the axis.
const QList<QPointF> kTwoFootPoints { { 0, -20 }, { 0, 20 }, { 100, 0 }, { 200, 0 }, { 300, 0 } };

} // namespace

// Qt Test runs the private slots and feeds each one from the slot of the same name ending in
// _data, once per row. Every test builds its own geometry, so the core fixture is the only state
// they share.
class TestZMilitaryGeometry : public QObject
{
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip the test functions, so none of them runs against a core
    // that did not start.
    void initTestCase() { QVERIFY(m_core.start()); }
    void cleanupTestCase() { m_core.stop(); }

    // The counts of each mark, its outline and its control points: inner points first, then
    // the handles, then nothing.
    void marks_data()
    {
        // The type of a column has to match the QFETCH that reads it. Names can be streamed as
        // plain literals because Qt Test turns them into QString for this column.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<int>("simpleCount");
        QTest::addColumn<bool>("interpolate");

        QTest::newRow("curve") << "ZMArrowCurve" << 100 << 2 << true;
        QTest::newRow("equal width") << "ZMArrowCurveEW" << 100 << 2 << true;
        QTest::newRow("swallow") << "ZMArrowCurveSwallow" << 100 << 2 << true;
        QTest::newRow("to large") << "ZMArrowToLarge" << 100 << 2 << true;
        QTest::newRow("two feet") << "ZMArrowTwoFoot2" << 100 << 100 << true;
        QTest::newRow("two feet closed") << "ZMArrowTwoFoot2Close" << 100 << 100 << true;
        QTest::newRow("assembly") << "ZMilitaryAssembly" << 3 << 3 << true;
        // This is the only row that expects no interpolation, and the only one whose mark adds a
        // point of its own.
        QTest::newRow("pincer") << "ZMTwoArrow" << 4 << 2 << false;
        QTest::newRow("multi-head") << "ZMArrowMultiHead" << 60 << 60 << true;
        QTest::newRow("multi-head closed") << "ZMArrowMultiHeadClosed" << 60 << 60 << true;
    }
    void marks()
    {
        QFETCH(QString, name);
        QFETCH(int, maxCount);
        QFETCH(int, simpleCount);
        QFETCH(bool, interpolate);

        ZMilitaryGeometry geometry;
        // Asked before any name is set, so these defaults belong to the geometry and do not depend
        // on a mark.
        QCOMPARE(geometry.enableEditOcp(), true);
        QCOMPARE(geometry.enableTransformEditor(), false);
        QVERIFY(geometry.enableFill() && geometry.enableStroke());
        geometry.setMgName(name);
        QVERIFY(geometry.mark());
        QCOMPARE(geometry.maxCpCount(), maxCount);
        QCOMPARE(geometry.simpleMaxCpCount(), simpleCount);
        QCOMPARE(geometry.needCreatorInterplate(), interpolate);
        // Naming a mark places no points; they come only with setArrowInnerCps or a load.
        QCOMPARE(geometry.controlPointCount(), 0);

        // Three points fit every row, since the smallest maximum is the assembly's 3. The middle
        // one lies off the line between the others, which keeps the assembly's loop from
        // collapsing to no area.
        const QList<QPointF> points { { 0, 0 }, { 120, 40 }, { 240, 0 } };
        geometry.setArrowInnerCps(variantPoints(points), false);
        // The pincer completes its points with the mirrored first tip.
        const int n = innerPoints(geometry).size();
        // From here on n is the border between inner points and handles, so it has to be the
        // completed count: 4 for the pincer, 3 for the others.
        QCOMPARE(n, name == QLatin1String("ZMTwoArrow") ? 4 : 3);
        const QPainterPath outline = geometry.path();
        QVERIFY(!outline.isEmpty());
        QVERIFY(allFinite(outline));

        const int count = geometry.controlPointCount();
        // The geometry's indexes run over the inner points and the handles together. The assembly
        // has no handles, so its count equals n and the handle loop below does not run for it.
        QCOMPARE(count, geometry.mark()->cpCount());
        for (int i = 0; i < n; ++i) {
            QCOMPARE(geometry.controlPointType(i), ZGeometry::ZP_INNER);
            QCOMPARE(geometry.controlPoint(i), innerPoints(geometry).at(i));
            // The pincer's fourth point was never drawn, so there is no input to compare it with
            // at i = 3.
            if (i < points.size())
                QCOMPARE(geometry.controlPoint(i), points.at(i));
        }
        // The mark numbers its handles from zero while the geometry continues after the inner
        // points: with n = 3, control point 4 is the mark's outer point 1.
        for (int i = n; i < count; ++i) {
            QCOMPARE(geometry.controlPointType(i), ZGeometry::ZP_OUTER);
            QCOMPARE(geometry.controlPoint(i), geometry.mark()->getOuterCp(i - n));
        }
        // The first invalid index is count itself. An invalid index answers with (0,0), which is
        // also a real point of this outline, so a caller has to look at the type to know whether
        // the index exists.
        for (int i : { -1, count, count + 5 }) {
            QCOMPARE(geometry.controlPointType(i), ZGeometry::ZP_UNKNOW);
            QCOMPARE(geometry.controlPoint(i), QPointF(0, 0));
        }
    }

    // The same name twice keeps the mark and announces once; another name replaces it, and
    // the announcement already sees the new mark.
    void markName()
    {
        ZMilitaryGeometry geometry;
        QSignalSpy changed(&geometry, &ZMilitaryGeometry::mgChanged);
        geometry.setMgName(QStringLiteral("ZMArrowCurve"));
        // Comparing the pointer after the second call shows that the mark object was kept, not
        // replaced by an equal one. That matters because a replacement would lose the points
        // already placed.
        ZMilitaryMarkBase *mark = geometry.mark();
        QVERIFY(mark);
        geometry.setMgName(QStringLiteral("ZMArrowCurve"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(geometry.mark(), mark);

        // Points are placed so that the replacement has something to drop; the later checks for no
        // control points and an empty path would otherwise prove nothing.
        geometry.setArrowInnerCps(variantPoints(kAxis), false);
        // The lambda runs while the signal is being emitted. It would read 100 if the old curve
        // were still in place and reads 3 from the assembly; -1 would mean that it never ran.
        int maxSeen = -1;
        connect(&geometry, &ZMilitaryGeometry::mgChanged, this,
                [&] { maxSeen = geometry.maxCpCount(); });
        geometry.setMgName(QStringLiteral("ZMilitaryAssembly"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(maxSeen, 3);
        QCOMPARE(geometry.controlPointCount(), 0);
        QVERIFY(geometry.path().isEmpty());
    }

    // Without a mark every question has its neutral answer and nothing is changed, saved or
    // read. A class the registry makes that is not a mark gives no mark either.
    void withoutMark_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("unknown") << QStringLiteral("ZMNoSuchArrow");
        QTest::newRow("line-end builder") << QStringLiteral("ZLAOperator1");
    }
    void withoutMark()
    {
        QFETCH(QString, name);

        ZMilitaryGeometry geometry;
        // A real mark comes first, so each row has to clear an existing one and not merely fail to
        // make one.
        geometry.setMgName(QStringLiteral("ZMArrowCurve"));
        geometry.setMgName(name);
        // The name is stored even when it gives no mark, so a name that is set says nothing about
        // whether mark() is null.
        QCOMPARE(geometry.mgName(), name);
        QVERIFY(!geometry.mark());
        QCOMPARE(geometry.maxCpCount(), 0);
        QCOMPARE(geometry.simpleMaxCpCount(), 0);
        QCOMPARE(geometry.needCreatorInterplate(), false);

        // Created after the names are set, so it counts only what the four editing calls below
        // announce.
        QSignalSpy changed(&geometry, &ZGeometry::controlPointChanged);
        geometry.setArrowInnerCps(variantPoints(kAxis));
        geometry.setControlPoint(0, QPointF(5, 5));
        geometry.resetEditorRect(QRectF(0, 0, 10, 10), false);
        geometry.insertControlPoint(0, 0, QPointF(1, 1), QPointF(), QPointF());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(geometry.controlPointCount(), 0);
        QCOMPARE(geometry.controlPoint(0), QPointF(0, 0));
        QCOMPARE(geometry.controlPointType(0), ZGeometry::ZP_UNKNOW);
        QVERIFY(geometry.path().isEmpty());
        QVERIFY(geometry.editRefPath().isEmpty());

        // 7 is neither a result nor the neutral -1, so the checks show that both outputs are
        // written even when the call returns false.
        int index = 7;
        int sub = 7;
        QVERIFY(!geometry.insertControlPointTest(QPointF(), false, index, sub));
        QCOMPARE(index, -1);
        QCOMPARE(sub, -1);
        QPointF a, b, c;
        QVERIFY(!geometry.removeControlPoint(1, sub, true, a, b, c));

        // Refusing to save leaves the object untouched: not even empty lists are written.
        QJsonObject json;
        QVERIFY(!geometry.onSerialize(json, false));
        QVERIFY(json.isEmpty());
        // The stored points are well formed, so the refusal can only come from the absent mark.
        QJsonObject stored { { "control_point", pointStrings(3) } };
        QVERIFY(!geometry.onSerialize(stored, true));
        QCOMPARE(geometry.controlPointCount(), 0);
    }

    // Points closer than 0.1 to the last point kept are dropped; elements that are not finite
    // points are skipped; a list without a point changes nothing.
    void innerPointsFromCreator_data()
    {
        QTest::addColumn<QVariantList>("input");
        QTest::addColumn<QList<QPointF>>("expected");

        // The points the geometry holds before each call; the rows without a usable point expect
        // exactly these to stay.
        const QList<QPointF> before = kAxis;
        const double nan = std::nan("");
        QTest::newRow("close point dropped") << variantPoints({ { 0, 0 }, { 0.05, 0 }, { 10, 0 } })
                                             << QList<QPointF> { { 0, 0 }, { 10, 0 } };
        // The limit itself is kept: a point is dropped only when it is closer than 0.1.
        QTest::newRow("0.1 apart kept")
            << variantPoints({ { 0, 0 }, { 0.1, 0 } }) << QList<QPointF> { { 0, 0 }, { 0.1, 0 } };
        // 0.06 is dropped because it lies 0.06 from the kept 0. The next point is only 0.06 from
        // the dropped one but 0.12 from the last kept, so it stays. Measuring between neighbours
        // would drop both.
        QTest::newRow("measured from the last kept")
            << variantPoints({ { 0, 0 }, { 0.06, 0 }, { 0.12, 0 }, { 5, 0 } })
            << QList<QPointF> { { 0, 0 }, { 0.12, 0 }, { 5, 0 } };
        // QPoint is accepted and converted. Text is not read as a point here, although the same
        // "point(1,1)" form is what a document stores and onSerialize reads.
        QTest::newRow("integer points and others skipped")
            << QVariantList { QPoint(0, 0), QStringLiteral("point(1,1)"), 3, QPointF(20, 5) }
            << QList<QPointF> { { 0, 0 }, { 20, 5 } };
        // The skip has to come before the distance test: measured from a NaN point every distance
        // is NaN, and no comparison with 0.1 would hold.
        QTest::newRow("not finite first point skipped")
            << variantPoints({ { nan, 0 }, { 0, 0 }, { 10, 0 } })
            << QList<QPointF> { { 0, 0 }, { 10, 0 } };
        QTest::newRow("empty list") << QVariantList() << before;
        QTest::newRow("no point") << QVariantList { QStringLiteral("x"), 1.5 } << before;
    }
    void innerPointsFromCreator()
    {
        QFETCH(QVariantList, input);
        QFETCH(QList<QPointF>, expected);

        // Starting with three points makes "unchanged" different from "emptied" for the rows
        // without a usable point.
        auto geometry = makeGeometry(QStringLiteral("ZMArrowCurve"), kAxis);
        geometry->setArrowInnerCps(input, true);
        QVERIFY2(innerPoints(*geometry) == expected,
                 qPrintable(describePoints(innerPoints(*geometry))));
    }

    // Only points strictly inside the axis may go, and only while at least three stay on it
    // (two-footed arrows: past their two tail corners). Removing one takes it out.
    void removal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<int>>("removable");

        // The ends, 0 and 3, carry the tail and the tip and stay.
        QTest::newRow("four points")
            << "ZMArrowCurve" << QList<QPointF> { { 0, 0 }, { 100, 0 }, { 200, 0 }, { 300, 0 } }
            << QList<int> { 1, 2 };
        // The count is taken before the removal: three points on the axis may lose the middle one,
        // which leaves two, and two may lose none.
        QTest::newRow("three points") << "ZMArrowCurve" << kAxis << QList<int> { 1 };
        QTest::newRow("two points")
            << "ZMArrowCurve" << QList<QPointF> { { 0, 0 }, { 100, 0 } } << QList<int> {};
        // The corners 0 and 1 and the tip 4 stay, so 2 is the first index that may go. The rows
        // below shorten the list: four points still give up index 2, three give up nothing.
        QTest::newRow("two feet, five points")
            << "ZMArrowTwoFoot2" << kTwoFootPoints << QList<int> { 2, 3 };
        QTest::newRow("two feet, four points")
            << "ZMArrowTwoFoot2" << kTwoFootPoints.mid(0, 4) << QList<int> { 2 };
        QTest::newRow("two feet, three points")
            << "ZMArrowTwoFoot2" << kTwoFootPoints.mid(0, 3) << QList<int> {};
        QTest::newRow("assembly") << "ZMilitaryAssembly" << kAxis << QList<int> { 1 };
    }
    void removal()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<int>, removable);

        auto geometry = makeGeometry(name, points);
        // Makes sure that the mark took the points as given, neither dropped nor completed, so the
        // row's indexes mean what they say.
        QCOMPARE(innerPoints(*geometry), points);
        int sub = 0;
        QPointF a, b, c;
        // Runs from one before the first index to one past the last, so both out-of-range sides
        // must be refused as well.
        for (int index = -1; index <= points.size(); ++index) {
            QCOMPARE(geometry->removeControlPoint(index, sub, true, a, b, c),
                     removable.contains(index));
        }
        // With true as its third argument removeControlPoint only answers whether the point may
        // go; after asking about every index the points are still all there.
        QCOMPARE(innerPoints(*geometry), points);

        if (removable.isEmpty())
            return;
        // Created after the questions above, so it counts only the real removal.
        QSignalSpy changed(geometry.get(), &ZGeometry::controlPointChanged);
        const int index = removable.first();
        QVERIFY(geometry->removeControlPoint(index, sub, false, a, b, c));
        QList<QPointF> expected = points;
        expected.removeAt(index);
        QCOMPARE(innerPoints(*geometry), expected);
        // At least one announcement is required; the exact number is left open.
        QVERIFY(changed.count() >= 1);
    }

    // Where a new point goes: after the axis point that starts the segment near the
    // position, moved past the tail corners of the two-footed arrows; -1 (past the corners)
    // off the axis. The whole-path test only says whether the axis is near.
    void insertPosition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<int>("index");

        // (50,3) lies 3 beside the stretch from point 0 to point 1. The result is the index the
        // new point will take, 1, not the index of the segment, 0.
        QTest::newRow("curve, first segment") << "ZMArrowCurve" << kAxis << QPointF(50, 3) << 1;
        QTest::newRow("curve, second segment") << "ZMArrowCurve" << kAxis << QPointF(150, -3) << 2;
        QTest::newRow("curve, off the axis") << "ZMArrowCurve" << kAxis << QPointF(100, 60) << -1;
        QTest::newRow("swallow, second segment")
            << "ZMArrowCurveSwallow" << kAxis << QPointF(150, 0) << 2;
        // (150,0) lies between (100,0) at index 2 and (200,0) at index 3, so the new point takes
        // index 3 in the full list, tail corners included.
        QTest::newRow("two feet, first axis segment")
            << "ZMArrowTwoFoot2" << kTwoFootPoints << QPointF(150, 0) << 3;
        QTest::newRow("two feet, last segment")
            << "ZMArrowTwoFoot2" << kTwoFootPoints << QPointF(250, 2) << 4;
        // The shift for the corners is applied to the miss as well, turning -1 into 0. A caller
        // that tests for -1 alone would take this for a position.
        QTest::newRow("two feet, off the axis")
            << "ZMArrowTwoFoot2" << kTwoFootPoints << QPointF(150, 80) << 0;
        // The position lies right between two of the assembly's points, but that mark offers no
        // edit reference path, so nothing counts as near.
        QTest::newRow("assembly has no axis")
            << "ZMilitaryAssembly" << kAxis << QPointF(50, 0) << -1;
    }
    void insertPosition()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, pos);
        QFETCH(int, index);

        auto geometry = makeGeometry(name, points);
        // 99 is no possible answer here, so a call that left its outputs alone would be noticed.
        int found = 99;
        int sub = 99;
        // With false as the second argument the call returns true for every row with a mark, off
        // the axis too. Only the index tells whether a place was found.
        QVERIFY(geometry->insertControlPointTest(pos, false, found, sub));
        QCOMPARE(found, index);
        QCOMPARE(sub, -1);

        // The smallest valid index depends on the mark's shift: the two-footed arrow's miss of 0
        // has to fall below editRefCpReduceCount while its hits, 3 and 4, do not. For the curve
        // the miss is -1.
        const bool onAxis = index >= geometry->mark()->editRefCpReduceCount();
        found = 99;
        QCOMPARE(geometry->insertControlPointTest(pos, true, found, sub), onAxis);
        // In this mode the index is a mere yes or no, 0 or -1, and must not be used as a place to
        // insert.
        QCOMPARE(found, onAxis ? 0 : -1);
    }

    // A point inserted where the test says goes into the axis, and removing it at the same
    // index (what undo does) restores the mark. Where removal could not take it back (before
    // the first axis point, after the last, past the mark's largest count) nothing is
    // inserted.
    void insertion_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("inserted");

        QTest::newRow("curve, inside") << "ZMArrowCurve" << kAxis << 2 << true;
        QTest::newRow("curve, before the tail") << "ZMArrowCurve" << kAxis << 0 << false;
        // Index 3 equals the list's size, so the point would become the new tip, an end that
        // removeControlPoint refuses to take.
        QTest::newRow("curve, after the tip") << "ZMArrowCurve" << kAxis << 3 << false;
        QTest::newRow("two feet, inside") << "ZMArrowTwoFoot2" << kTwoFootPoints << 3 << true;
        QTest::newRow("two feet, among the corners")
            << "ZMArrowTwoFoot2" << kTwoFootPoints << 1 << false;
        QTest::newRow("two feet, before the corners")
            << "ZMArrowTwoFoot2" << kTwoFootPoints << 0 << false;
        // Index 1 would be inside, but the assembly already holds its maximum of 3 points.
        QTest::newRow("assembly, full") << "ZMilitaryAssembly" << kAxis << 1 << false;
    }
    void insertion()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, index);
        QFETCH(bool, inserted);

        auto geometry = makeGeometry(name, points);
        QSignalSpy changed(geometry.get(), &ZGeometry::controlPointChanged);
        // The new point is set off from the one before it, or from the first when the index is 0.
        // For the curve at index 2 that is (100,0) + (10,5) = (110,5), far enough from its
        // neighbours not to count as a duplicate.
        const QPointF at(points.at(index == 0 ? 0 : index - 1) + QPointF(10, 5));
        geometry->insertControlPoint(index, -1, at, QPointF(), QPointF());
        // A refused insertion has to be silent too: a change announced here would report an edit
        // that never took place.
        if (!inserted) {
            QCOMPARE(innerPoints(*geometry), points);
            QCOMPARE(changed.count(), 0);
            return;
        }
        QList<QPointF> expected = points;
        expected.insert(index, at);
        QCOMPARE(innerPoints(*geometry), expected);
        QVERIFY(changed.count() >= 1);

        int sub = 0;
        QPointF a, b, c;
        // The same index is used without any correction for the corners, so insertion and removal
        // have to count in the same full list.
        QVERIFY(geometry->removeControlPoint(index, sub, false, a, b, c));
        QCOMPARE(innerPoints(*geometry), points);
    }

    // The inner points are mapped from the outline's box into the new rectangle; a negative
    // width or height mirrors along that axis.
    void editorRect_data()
    {
        QTest::addColumn<int>("xSign");
        QTest::addColumn<int>("ySign");
        QTest::addColumn<double>("scale");

        QTest::newRow("same box") << 1 << 1 << 1.0;
        QTest::newRow("twice as large") << 1 << 1 << 2.0;
        QTest::newRow("negative width mirrors in x") << -1 << 1 << 1.0;
        QTest::newRow("negative height mirrors in y") << 1 << -1 << 1.0;
    }
    void editorRect()
    {
        QFETCH(int, xSign);
        QFETCH(int, ySign);
        QFETCH(double, scale);

        const QList<QPointF> points { { 0, 0 }, { 120, 40 }, { 240, 10 } };
        auto geometry = makeGeometry(QStringLiteral("ZMArrowCurve"), points);
        // This is the box of the drawn outline, not of the inner points, and the two differ
        // because the arrow has width and a head. Scaling by the points' own box would give other
        // results.
        const QRectF box = geometry->path().boundingRect();
        // The expected points are found by dividing by both extents, so a flat box would fill them
        // with values that are not finite.
        QVERIFY(box.width() > 0 && box.height() > 0);

        // The target rectangle has the box's top-left corner; a negative extent starts at the
        // far edge so that its normalised form is the scaled box again.
        const double w = box.width() * scale;
        const double h = box.height() * scale;
        // For a box from 0 to 250 and xSign = -1 the rectangle starts at 250 with width -250,
        // which normalises to 0 to 250 again. Only the sign is left to ask for the mirroring.
        const QRectF target(xSign > 0 ? box.left() : box.left() + w,
                            ySign > 0 ? box.top() : box.top() + h, xSign * w, ySign * h);
        QSignalSpy changed(geometry.get(), &ZGeometry::controlPointChanged);
        geometry->resetEditorRect(target, true);
        QVERIFY(changed.count() >= 1);

        // Each point becomes a fraction of the old box and is placed at the same fraction of the
        // new one. With left at 0 and a width of 200, x = 50 gives u = 0.25: at twice the size it
        // goes to 0.25 * 400 = 100, and mirrored at the same size to 0.75 * 200 = 150.
        QList<QPointF> expected;
        for (const QPointF &p : points) {
            const double u = (p.x() - box.left()) / box.width();
            const double v = (p.y() - box.top()) / box.height();
            expected << QPointF(box.left() + w * (xSign > 0 ? u : 1 - u),
                                box.top() + h * (ySign > 0 ? v : 1 - v));
        }
        QVERIFY2(near(innerPoints(*geometry), expected, 1e-9),
                 qPrintable(describePoints(innerPoints(*geometry))));
    }

    // Dragging an inner point moves it; dragging a handle reshapes the mark through its
    // factors; both announce the change.
    void dragControlPoints()
    {
        auto geometry = makeGeometry(QStringLiteral("ZMArrowCurve"), kAxis);
        QSignalSpy changed(geometry.get(), &ZGeometry::controlPointChanged);
        geometry->setControlPoint(1, QPointF(100, 30));
        QCOMPARE(geometry->controlPoint(1), QPointF(100, 30));
        QCOMPARE(changed.count(), 1);

        const QList<double> before = geometry->mark()->factors();
        // Handles follow the inner points, so the number of inner points, 3, is the index of the
        // first handle.
        const int handle = kAxis.size();
        QCOMPARE(geometry->controlPointType(handle), ZGeometry::ZP_OUTER);
        // The drag is relative to where the handle stands now, so it is a real move whatever
        // position the default factors give it. What is compared afterwards is the factors, not
        // the place where the handle ends up.
        geometry->setControlPoint(handle, geometry->controlPoint(handle) + QPointF(4, 9));
        QCOMPARE(changed.count(), 2);
        QVERIFY(geometry->mark()->factors() != before);
        QVERIFY(allFinite(geometry->mark()->factors()));
    }

    // Saved: the inner points as point value strings, the factors and the attribute object's
    // properties, and nothing else; read back into a fresh geometry of the same mark they
    // give the same points, factors, attributes and outline.
    void roundTrip()
    {
        // The nested QtObject becomes the geometry's attribute object. createQml hands over an
        // object that the caller owns, hence the unique_ptr.
        std::unique_ptr<QObject> source(m_core.createQml(R"(
            import Zekra 1.0
            import QtQuick 2.15
            ZMilitaryGeometry {
                mgName: "ZMArrowCurve"
                QtObject { objectName: "attributes"; property real gap: 2.5; property color tint: "red" }
            })"));
        auto *saved = qobject_cast<ZMilitaryGeometry *>(source.get());
        QVERIFY(saved);
        // 80.25 and -12.5 are exact in binary, so the saved text and the points read back can be
        // compared without a tolerance.
        saved->setArrowInnerCps(variantPoints({ { 0, 0 }, { 80.25, 30 }, { 200, -12.5 } }), false);
        // Moving a handle takes the factors away from their defaults; a load that skipped them
        // would otherwise still match.
        const int handle = saved->mark()->innerCps().size();
        saved->setControlPoint(handle, saved->controlPoint(handle) + QPointF(3, 7));
        // 7.75 differs from the 2.5 declared here and from the 0 declared in the target, so it can
        // only arrive there through the saved object.
        saved->attribute()->setProperty("gap", 7.75);

        QJsonObject json;
        QVERIFY(saved->onSerialize(json, false));
        // QJsonObject returns its keys sorted, so the expected list is in alphabetical order, not
        // in the order of writing. Comparing the whole list also rules out extra keys.
        QCOMPARE(json.keys(), (QStringList { "control_point", "factors", "geometry_attributes" }));
        QCOMPARE(json.value("control_point").toArray(),
                 (QJsonArray { "point(0,0)", "point(80.25,30)", "point(200,-12.5)" }));
        QCOMPARE(json.value("factors").toArray().size(), 6);
        const QJsonObject attributes = json.value("geometry_attributes").toObject();
        // objectName is a property of every QObject, so it has to be left out on purpose when the
        // properties are collected.
        QVERIFY(!attributes.contains("objectName"));
        QVERIFY(attributes.contains("gap") && attributes.contains("tint"));

        std::unique_ptr<QObject> target(m_core.createQml(R"(
            import Zekra 1.0
            import QtQuick 2.15
            ZMilitaryGeometry {
                mgName: "ZMArrowCurve"
                QtObject { objectName: "attributes"; property real gap: 0; property color tint }
            })"));
        auto *loaded = qobject_cast<ZMilitaryGeometry *>(target.get());
        QVERIFY(loaded);
        QSignalSpy changed(loaded, &ZGeometry::controlPointChanged);
        QVERIFY(loaded->onSerialize(json, true));
        // Points, factors and attributes arrive together in a single announcement, so a listener
        // is not called for each part of the load.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(innerPoints(*loaded), innerPoints(*saved));
        QCOMPARE(loaded->mark()->factors(), saved->mark()->factors());
        QVERIFY(near(loaded->path(), saved->path(), 1e-9));
        QCOMPARE(loaded->attribute()->property("gap").toDouble(), 7.75);
        // JSON has no colour type, so the value has to come back as a colour from whatever form it
        // was saved in.
        QCOMPARE(loaded->attribute()->property("tint").value<QColor>(), QColor(Qt::red));
    }

    // The marks that complete their points save the completed points, and the multi-head
    // marks save the factors of heads that were removed: all of it comes back.
    void completedMarksRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QPointF>>("drawn");
        QTest::addColumn<int>("kept"); // inner points kept before saving, -1 all
        QTest::addColumn<int>("pointCount");
        QTest::addColumn<int>("factorCount");

        // Seven points, of which the rows below keep six: cutting off (200,300) removes the head
        // that it had started.
        const QList<QPointF> heads { { 0, 300 },   { 20, 200 },  { 0, 100 },  { 100, 300 },
                                     { 100, 200 }, { 100, 100 }, { 200, 300 } };
        // Two drawn points are saved as four; loading must take those four as they are and not
        // complete them once more.
        QTest::newRow("pincer from two points")
            << "ZMTwoArrow" << QList<QPointF> { { 0, 100 }, { 100, 100 } } << -1 << 4 << 3;
        QTest::newRow("multi-head, a head removed") << "ZMArrowMultiHead" << heads << 6 << 6 << 5;
        QTest::newRow("closed multi-head, a head removed")
            << "ZMArrowMultiHeadClosed" << heads << 6 << 6 << 5;
    }
    void completedMarksRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QList<QPointF>, drawn);
        QFETCH(int, kept);
        QFETCH(int, pointCount);
        QFETCH(int, factorCount);

        auto saved = makeGeometry(name, drawn);
        // Every handle dragged a little, so no factor keeps its default.
        const int inner = innerPoints(*saved).size();
        for (int h = inner; h < saved->controlPointCount(); ++h)
            saved->setControlPoint(h, saved->controlPoint(h) + QPointF(2, -3), 0, false);
        // Cutting the points after the drag leaves the removed head with factors that are no
        // longer defaults, so their loss in saving or loading would show.
        if (kept >= 0)
            saved->setArrowInnerCps(variantPoints(innerPoints(*saved).mid(0, kept)), false);

        QJsonObject json;
        QVERIFY(saved->onSerialize(json, false));
        QCOMPARE(json.value("control_point").toArray().size(), pointCount);
        QCOMPARE(json.value("factors").toArray().size(), factorCount);

        // Only the name is given: the points and factors compared below can come from nowhere but
        // the saved object.
        auto loaded = makeGeometry(name);
        QVERIFY(loaded->onSerialize(json, true));
        QCOMPARE(innerPoints(*loaded), innerPoints(*saved));
        QCOMPARE(loaded->mark()->factors(), saved->mark()->factors());
        QVERIFY(near(loaded->path(), saved->path(), 1e-9));
    }

    // A document is outside input. Points that are not finite point value strings are
    // skipped, no more than the mark takes are read, a "control_point" that is not a list
    // keeps the points, and a factor list with anything but finite numbers is ignored whole
    // (the factors are positional), as is a missing one. Nothing that is not finite reaches
    // the mark or what it saves next.
    void hostileLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("factorsRead");

        // A valid list of the curve's six factors. hostileLoad compares with the same six numbers,
        // so both places have to change together.
        const QByteArray factors = R"json("factors": [0.3, 0.5, 0.7, 0.2, 0.2, 0.15])json";
        const QList<QPointF> two { { 0, 0 }, { 10, 0 } };
        // The two keys are judged separately: the unusable point list leaves the old points in
        // place while the good factors are still taken.
        QTest::newRow("control points not a list")
            << "ZMArrowCurve"
            << QByteArray(R"json({"control_point": "point(1,2)", )json" + factors + "}") << kAxis
            << true;
        QTest::newRow("a number among the points")
            << "ZMArrowCurve"
            << QByteArray(R"json({"control_point": ["point(0,0)", 5, "point(10,0)"], )json" +
                          factors + "}")
            << two << true;
        QTest::newRow("point(nan,0) and other texts")
            << "ZMArrowCurve"
            << QByteArray(R"json({"control_point": ["point(nan,0)", "point(0,0)", "point(inf,1)",
                "rect(0,0,1,1)", "hello", "point(10,0)"]})json")
            << two << false;
        // Skipping just the "x" would move 0.2 into its place and shift everything after it, so
        // one bad entry makes the whole list unusable.
        QTest::newRow("a text third among the factors")
            << "ZMArrowCurve" << QByteArray(R"json({"control_point": ["point(0,0)", "point(10,0)"],
                "factors": [0.3, 0.5, "x", 0.2, 0.2, 0.15]})json")
            << two << false;
        QTest::newRow("a null among the factors")
            << "ZMArrowCurve" << QByteArray(R"json({"control_point": ["point(0,0)", "point(10,0)"],
                "factors": [0.3, null, 0.7, 0.2, 0.2, 0.15]})json")
            << two << false;
        QTest::newRow("factors not a list")
            << "ZMArrowCurve"
            << QByteArray(
                   R"json({"control_point": ["point(0,0)", "point(10,0)"], "factors": 0.3})json")
            << two << false;
        QTest::newRow("no factors")
            << "ZMArrowCurve"
            << QByteArray(R"json({"control_point": ["point(0,0)", "point(10,0)"]})json") << two
            << false;

        // What must remain of the oversized list below: its first 100 points, the curve's maximum,
        // in their stored order.
        QList<QPointF> hundred;
        for (int i = 0; i < 100; ++i)
            hundred << QPointF(i * 10, i % 7);
        QJsonObject many { { "control_point", pointStrings(100000) } };
        QTest::newRow("100000 points")
            << "ZMArrowCurve" << QJsonDocument(many).toJson(QJsonDocument::Compact) << hundred
            << false;
        // The limit is the mark's own, so the assembly keeps the first three of the five.
        QJsonObject five { { "control_point", pointStrings(5) } };
        QTest::newRow("assembly with five points")
            << "ZMilitaryAssembly" << QJsonDocument(five).toJson(QJsonDocument::Compact)
            << hundred.mid(0, 3) << false;
    }
    void hostileLoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, json);
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, factorsRead);

        const QJsonObject stored = parseObject(json);
        // A slip in a row's JSON text would parse to an empty object, and the row would then pass
        // or fail for the wrong reason.
        QVERIFY(!stored.isEmpty());
        auto geometry = makeGeometry(name, kAxis);
        // Factors of the geometry's own that differ from the mark's defaults.
        if (geometry->controlPointCount() > kAxis.size())
            geometry->setControlPoint(kAxis.size(),
                                      geometry->controlPoint(kAxis.size()) + QPointF(2, 6));
        const QList<double> before = geometry->mark()->factors();

        // onSerialize takes the object by non-const reference because the same call writes when
        // saving, so it gets a copy.
        QJsonObject input = stored;
        // Skipped points or factors do not make the load fail: it returns true and carries on with
        // what was usable.
        QVERIFY(geometry->onSerialize(input, true));
        QVERIFY2(innerPoints(*geometry) == points,
                 qPrintable(describePoints(innerPoints(*geometry))));
        const QList<double> after = geometry->mark()->factors();
        const QList<double> read { 0.3, 0.5, 0.7, 0.2, 0.2, 0.15 };
        QCOMPARE(after, factorsRead ? read : before);
        QVERIFY(allFinite(geometry->path()));

        QJsonObject again;
        QVERIFY(geometry->onSerialize(again, false));
        const QByteArray text = QJsonDocument(again).toJson(QJsonDocument::Compact);
        // Qt writes a number that is not finite as null, while inside a point string it would
        // appear as nan or inf, so all three texts are searched for.
        QVERIFY(!text.contains("nan") && !text.contains("inf") && !text.contains("null"));
    }

    // The type is published to QML, where a template names its mark and hands the creator's
    // points over as a script array.
    void qmlType()
    {
        // The property countFromScript calls a method, which gives the engine no property to
        // watch. Its value of 100 therefore shows that the mark was already named when the binding
        // ran.
        std::unique_ptr<QObject> object(m_core.createQml(R"(
            import Zekra 1.0
            ZMilitaryGeometry {
                mgName: "ZMArrowCurve"
                property int countFromScript: maxCpCount()
                function place() {
                    setArrowInnerCps([Qt.point(0, 0), Qt.point(60, 20), Qt.point(140, 0)])
                    setArrowInnerCps([Qt.point(0, 0), Qt.point(60, 20), Qt.point(140, 0)], false)
                    return controlPointCount()
                }
            })"));
        auto *geometry = qobject_cast<ZMilitaryGeometry *>(object.get());
        QVERIFY(geometry);
        QCOMPARE(geometry->mgName(), QStringLiteral("ZMArrowCurve"));
        QCOMPARE(geometry->property("countFromScript").toInt(), 100);
        QVariant count;
        // A function declared in QML without types returns a QVariant to C++, so the result is
        // fetched as one and converted afterwards.
        QVERIFY(QMetaObject::invokeMethod(geometry, "place", Q_RETURN_ARG(QVariant, count)));
        QVERIFY(count.toInt() > 3);
        // place() hands over the points twice; three and not six shows that each call replaces the
        // earlier points. The control point count above 3 comes from the handles.
        QCOMPARE(innerPoints(*geometry).size(), 3);
        QVERIFY(!geometry->path().isEmpty());
    }

private:
    // Started once for all tests. Objects made with createQml are held in local unique_ptrs, so
    // they are gone before cleanupTestCase stops the core.
    ZekraCoreFixture m_core;
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included
// below, after the declaration. Without it the class would have no meta-object and the program
// would not link.
ZEKRA_TEST_MAIN(TestZMilitaryGeometry)
#include "tst_zmilitarygeometry.moc"
