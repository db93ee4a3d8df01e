// What every built-in geometry answers before anyone edits it: its control points and their
// roles, whether it is closed, whether the rectangle transform handles apply, its anchor
// points, and the answers for indexes it does not have.
#include "ZekraTestMain.h"
#include "visuals/CommonGeometry/ZBezierArc.h"
#include "visuals/CommonGeometry/ZBrokenLine.h"
#include "visuals/CommonGeometry/ZCircleRing.h"
#include "visuals/CommonGeometry/ZCircleTail.h"
#include "visuals/CommonGeometry/ZCubicLine.h"
#include "visuals/CommonGeometry/ZPolygonArrow.h"
#include "visuals/CommonGeometry/ZQuadLine.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/CommonGeometry/ZRectangleTail.h"
#include "visuals/CommonGeometry/ZRegularPolygon.h"
#include "visuals/CommonGeometry/ZRoundArrow.h"
#include "visuals/CommonGeometry/ZRoundTail.h"
#include "visuals/CommonGeometry/ZShape3PArc.h"
#include "visuals/CommonGeometry/ZShapeAngleRing.h"
#include "visuals/CommonGeometry/ZShapeArc.h"
#include "visuals/CommonGeometry/ZShapeCircle.h"
#include "visuals/CommonGeometry/ZShapeCircleSector.h"
#include "visuals/CommonGeometry/ZShapeLine.h"

#include <QStandardPaths>
#include <QTest>

#include <functional>
#include <memory>

using Factory = std::function<ZGeometry *()>;
// QTest stores each table cell by its meta-type, so the factory type has to be declared to Qt
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(Factory)

namespace {
// The roles are held as plain ints so that a row's list stays short and the typePastEnd column can
// also carry kAny, which is not a role.
constexpr int I = ZGeometry::ZP_INNER;
constexpr int O = ZGeometry::ZP_OUTER;
constexpr int B = ZGeometry::ZP_BEGIN;
constexpr int E = ZGeometry::ZP_END;
// No answer is fixed for that index.
constexpr int kAny = -100;

// Nothing is constructed while the table is filled. The returned function makes a new geometry
// when answers() calls it, and the caller owns the result.
template <typename T> Factory make()
{
    return [] { return new T; };
}
} // namespace

// One table row describes one geometry class, and answers() puts the same questions to each. A new
// built-in geometry therefore needs a row here and no code of its own.
class TestZNativeGeometries : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points the standard writable locations at separate test directories, so a run does
    // not touch the user's own settings or data.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void answers_data()
    {
        QTest::addColumn<Factory>("factory");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("transformEditor");
        // Without an owning shape: the classes that keep the grid of the shape answer 0.
        QTest::addColumn<int>("anchors");
        // The type of the first index past the last control point, or kAny.
        QTest::addColumn<int>("typePastEnd");
        // Whether an anchor index past the last answers (-1, -1).
        QTest::addColumn<bool>("anchorPastEndInvalid");

        // Five control points have indexes 0 to 4, so typePastEnd is asked at index 5, which
        // answers the inner role here although the last real point is an outer one.
        QTest::newRow("ZRectangle") << make<ZRectangle>() << QList<int> { I, I, I, I, O } << true
                                    << true << 0 << I << false;
        QTest::newRow("ZShapeCircle") << make<ZShapeCircle>() << QList<int> { I, I, I, I } << true
                                      << true << 9 << kAny << true;
        QTest::newRow("ZRegularPolygon") << make<ZRegularPolygon>() << QList<int> { I, I, I, I }
                                         << true << true << 11 << O << true;
        QTest::newRow("ZCircleRing") << make<ZCircleRing>() << QList<int> { I, I, I, I, O } << true
                                     << true << 9 << O << true;
        QTest::newRow("ZShapeAngleRing")
            << make<ZShapeAngleRing>() << QList<int> { I, I, I, I, O, O, O } << true << true << 9
            << O << true;
        // The one row that is open and still takes the rectangle transform handles; the other open
        // geometries refuse them.
        QTest::newRow("ZShapeArc") << make<ZShapeArc>() << QList<int> { I, I, I, I, O, O } << false
                                   << true << 2 << O << false;
        QTest::newRow("ZShapeCircleSector")
            << make<ZShapeCircleSector>() << QList<int> { I, I, I, I, I, I, I, I, O, O } << true
            << true << 0 << O << false;
        // The tail shapes are closed, yet they refuse the transform handles and carry an end role
        // at index 4 without a begin role.
        QTest::newRow("ZRectangleTail") << make<ZRectangleTail>() << QList<int> { I, I, I, I, E, O }
                                        << true << false << 0 << kAny << false;
        QTest::newRow("ZRoundTail") << make<ZRoundTail>() << QList<int> { I, I, I, I, E, O, O }
                                    << true << false << 0 << kAny << false;
        QTest::newRow("ZCircleTail") << make<ZCircleTail>() << QList<int> { I, I, I, I, E, O }
                                     << true << false << 0 << kAny << false;
        QTest::newRow("ZBezierArc")
            << make<ZBezierArc>() << QList<int> { B, E, O } << false << false << 3 << kAny << true;
        QTest::newRow("ZBrokenLine")
            << make<ZBrokenLine>() << QList<int> { B, E, O } << false << false << 3 << kAny << true;
        QTest::newRow("ZPolygonArrow") << make<ZPolygonArrow>() << QList<int> { I, I, I, I, O }
                                       << true << true << 0 << kAny << false;
        QTest::newRow("ZRoundArrow") << make<ZRoundArrow>() << QList<int> { I, I, I, I, O, O, O, O }
                                     << true << true << 0 << kAny << false;
        QTest::newRow("ZShapeLine")
            << make<ZShapeLine>() << QList<int> { B, E } << false << false << 3 << kAny << true;
        // Closed cannot be read off the roles: this geometry has a begin and an end point and
        // still answers true. Past the end it gives plain 0 rather than one of the four named
        // roles.
        QTest::newRow("ZQuadLine")
            << make<ZQuadLine>() << QList<int> { B, O, E } << true << false << 2 << 0 << true;
        QTest::newRow("ZCubicLine")
            << make<ZCubicLine>() << QList<int> { B, O, O, E } << true << false << 2 << O << true;
        QTest::newRow("ZShape3PArc")
            << make<ZShape3PArc>() << QList<int> { O, O, O } << false << false << 2 << O << true;
    }

    // The geometry is asked just as its constructor leaves it, with no owning shape, no rectangle
    // set and no active control point.
    void answers()
    {
        QFETCH(Factory, factory);
        QFETCH(QList<int>, types);
        QFETCH(bool, closed);
        QFETCH(bool, transformEditor);
        QFETCH(int, anchors);
        QFETCH(int, typePastEnd);
        QFETCH(bool, anchorPastEndInvalid);

        std::unique_ptr<ZGeometry> geometry(factory());
        // The count is compared first, since a failed QCOMPARE leaves the function. The loop below
        // then stays within both the geometry's points and the expected list.
        QCOMPARE(geometry->controlPointCount(), types.size());
        for (int i = 0; i < types.size(); ++i)
            QCOMPARE(int(geometry->controlPointType(i)), types.at(i));
        QCOMPARE(geometry->isClosed(), closed);
        QCOMPARE(geometry->enableTransformEditor(), transformEditor);
        QCOMPARE(geometry->getAnchorPointCount(), anchors);

        // One past the last index. ZRectangle has five types, so the loop reads indexes 5, 12 and
        // -1.
        const int end = types.size();
        // An index the geometry does not have moves nothing and reads (0, 0).
        for (int index : { end, end + 7, -1 })
            QCOMPARE(geometry->controlPoint(index), QPointF(0, 0));
        if (typePastEnd != kAny)
            QCOMPARE(int(geometry->controlPointType(end)), typePastEnd);
        // A false flag only skips this check; it does not claim that the geometry answers
        // something else. With 9 anchors the valid indexes are 0 to 8, so index 9 is asked.
        if (anchorPastEndInvalid) {
            QCOMPARE(geometry->getAnchorPointByIndex(anchors), QPointF(-1, -1));
        }
        // The base behaviour they all keep.
        QVERIFY(geometry->canEqualRadioModify());
        // The Bezier chain and the multi-part path answer true to isCurve(), and callers then step
        // over three control points per node. Here each control point stands for itself.
        QVERIFY(!geometry->isCurve());
        QVERIFY(!geometry->useGLPainter());
        // No control point has been made active, so none may be hidden at this stage.
        for (int i = 0; i < end; ++i)
            QVERIFY(geometry->isControlPointEnable(i));
    }
};

// The .moc include after this line is required because the Q_OBJECT class is declared in this
// source file and not in a header.
ZEKRA_TEST_MAIN(TestZNativeGeometries)
#include "tst_znativegeometries.moc"
