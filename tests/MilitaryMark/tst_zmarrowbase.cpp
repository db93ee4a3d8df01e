// The mark base (points, handles, cached outline) and the shared arrow outline.
#include "ZTestCompare.h"
#include "ZTestPaths.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMArrowBase.h"
#include "MilitaryMark/ZMArrowCurve.h"

#include <QLineF>
#include <QPainterPath>

using ZTestCompare::near;
using ZTestPoints::describePoint;
using ZTestPoints::describePoints;

namespace {

// The head of the default arrow (0, 0) -> (100, 0): head length 0.334563 of the axis, barbs
// 0.60625 of it apart, the neck at 0.8014 of it, 0.2874 of that wide.
constexpr double kHead = 100 * 0.334563;
constexpr double kNeckX = 100 - kHead * 0.8014;
constexpr double kNeckHalf = kHead * 0.8014 * 0.2874 / 2;
constexpr double kBarbX = 100 - kHead;
constexpr double kBarbHalf = kHead * 0.60625 / 2;

const QList<QPointF> kDefaultOutline {
    QPointF(0, -12.5), QPointF(kNeckX, -kNeckHalf), QPointF(kBarbX, -kBarbHalf),
    QPointF(100, 0),   QPointF(kBarbX, kBarbHalf),  QPointF(kNeckX, kNeckHalf),
    QPointF(0, 12.5)
};

} // namespace

class TestZMArrowBase : public QObject
{
    Q_OBJECT

private slots:
    // Control points run inner points first, then handles; the outline is cached and kept
    // while there are fewer than two points.
    void controlPointsAndCachedPath()
    {
        ZMArrowCurve mark;
        mark.setInnerCps({ QPointF(0, 0) }, false);
        QVERIFY(mark.markPath().isEmpty());
        QCOMPARE(mark.cpCount(), 1);

        mark.setInnerCps({ QPointF(0, 0), QPointF(100, 0) }, false);
        const QPainterPath path = mark.markPath();
        QVERIFY(!path.isEmpty());
        QCOMPARE(mark.cpCount(), 6);
        QCOMPARE(mark.cpType(1), ZGeometry::ZP_INNER);
        QCOMPARE(mark.cpType(2), ZGeometry::ZP_OUTER);
        QVERIFY(near(mark.cp(2), QPointF(kBarbX, -kBarbHalf), 1e-4)); // the first handle
        QCOMPARE(mark.cp(6), QPointF(0, 0));
        QCOMPARE(mark.cpType(6), ZGeometry::ZP_UNKNOW);
        QCOMPARE(mark.cp(-1), QPointF(0, 0));
        QCOMPARE(mark.cpType(-1), ZGeometry::ZP_UNKNOW);

        // A single point keeps the outline of the two before.
        mark.setInnerCps({ QPointF(500, 500) }, false);
        QCOMPARE(describePath(mark.markPath()), describePath(path));

        // Points are inserted before an index and removed by index; other indexes are ignored.
        mark.setInnerCps({ QPointF(0, 0), QPointF(100, 0) }, false);
        mark.insertInnerCps(1, QPointF(50, 20));
        QCOMPARE(mark.innerCps(),
                 (QList<QPointF> { QPointF(0, 0), QPointF(50, 20), QPointF(100, 0) }));
        mark.setInnerCp(3, QPointF(9, 9));
        mark.removeInnerCps(-1);
        QCOMPARE(mark.innerCps().size(), 3);
        mark.setCp(1, QPointF(50, -20));
        QCOMPARE(mark.getInnerCp(1), QPointF(50, -20));
        mark.removeInnerCps(1);
        QCOMPARE(mark.innerCps(), (QList<QPointF> { QPointF(0, 0), QPointF(100, 0) }));
        QCOMPARE(describePath(mark.markPath()), describePath(path));
    }

    // [T0, NL, BL, tip, BR, NR, T1] for a single axis point.
    void threePointOutline()
    {
        const QList<QPointF> outline =
            ZMArrowBase::getArrowPoints({ QPointF(0, -12.5), QPointF(0, 12.5), QPointF(100, 0) },
                                        0.334563, 0.60625, 0.8014, 0.2874, false);
        QVERIFY2(near(outline, kDefaultOutline, 1e-4), qPrintable(describePoints(outline)));
    }

    void outlineCount_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("headLength");
        QTest::addColumn<bool>("bodyMid");
        QTest::addColumn<int>("count");

        const QPointF t0(0, -10), t1(0, 10);
        QTest::newRow("fewer than three points as they are")
            << QList<QPointF> { t0, t1 } << 0.3 << false << 2;
        QTest::newRow("one axis point")
            << QList<QPointF> { t0, t1, QPointF(100, 0) } << 0.3 << false << 7;
        QTest::newRow("two axis points")
            << QList<QPointF> { t0, t1, QPointF(100, 20), QPointF(200, 0) } << 0.3 << false << 9;
        QTest::newRow("four axis points") << QList<QPointF> {
            t0, t1, QPointF(100, 20), QPointF(200, 0), QPointF(300, 40), QPointF(400, 0)
        } << 0.3 << false << 13;
        // The segment behind the neck is longer than twice the head: a middle point is added.
        QTest::newRow("body middle point")
            << QList<QPointF> { t0, t1, QPointF(100, 0), QPointF(200, 0), QPointF(300, 0) } << 0.1
            << true << 13;
        QTest::newRow("no body middle point beside a long head")
            << QList<QPointF> { t0, t1, QPointF(100, 0), QPointF(200, 0), QPointF(300, 0) } << 0.3
            << true << 11;
        QTest::newRow("axis without length")
            << QList<QPointF> { QPointF(5, 5), QPointF(5, 5), QPointF(5, 5) } << 0.3 << false << 0;
    }
    void outlineCount()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, headLength);
        QFETCH(bool, bodyMid);
        QFETCH(int, count);

        const QList<QPointF> outline =
            ZMArrowBase::getArrowPoints(points, headLength, 0.6, 0.8, 0.3, bodyMid);
        QCOMPARE(outline.size(), count);
        if (count < 7)
            return;
        // The outline starts and ends on the tail corners and runs through the tip.
        QCOMPARE(outline.first(), points.at(0));
        QCOMPARE(outline.last(), points.at(1));
        QCOMPARE(outline.at(count / 2), points.last());
    }

    // The head never reaches past the axis point next to the tip: here that point lies 10
    // from the tip of a 110 long axis, so the head is 10 long, not a third of the axis.
    void headLengthCapped()
    {
        const QList<QPointF> head = ZMArrowBase::getHeadPoints(
            { QPointF(0, 0), QPointF(100, 0), QPointF(110, 0) }, 0.334563, 0.60625, 0.8014, 0.2874);
        QCOMPARE(head.size(), 5);
        const QPointF barbBase = (head.at(1) + head.at(3)) / 2;
        QVERIFY2(near(barbBase, QPointF(100, 0), 1e-4), qPrintable(describePoints(head)));
        QVERIFY(near(QLineF(head.at(1), head.at(3)).length(), 10 * 0.60625, 1e-4));
        // The neck lies at its share of the curve as QPainterPath::pointAtPercent finds it,
        // which takes a share of a cubic's length as its parameter: near, not exactly at, the
        // length share.
        const QPointF neck = (head.at(0) + head.at(4)) / 2;
        QVERIFY2(near(neck, QPointF(110 - 10 * 0.8014, 0), 0.05), qPrintable(describePoint(neck)));
    }

    // The axis turns sharply behind a wide tail: the square cross-section at the turn would
    // cut the tail line, so it is laid parallel to that line instead.
    void crossSectionParallelToTail()
    {
        const QPointF t0(0, -50), t1(0, 50);
        const QList<QPointF> outline = ZMArrowBase::getArrowPoints(
            { t0, t1, QPointF(10, 0), QPointF(10, 200) }, 0.2, 0.6, 0.8, 0.3, false);
        QCOMPARE(outline.size(), 9);
        const QPointF left = outline.at(1);
        const QPointF right = outline.at(7);
        QVERIFY2(near(left.x(), 10, 1e-9) && near(right.x(), 10, 1e-9),
                 qPrintable(describePoints(outline)));
        QVERIFY(near(left.y(), -right.y(), 1e-9));
        QVERIFY(left.y() < 0);
        QVERIFY(QLineF(left, right).intersects(QLineF(t0, t1), nullptr) !=
                QLineF::BoundedIntersection);
    }

    // The notch lies at its share of the axis curve (as pointAtPercent finds it, within 0.01 of
    // the length share on these nearly evenly drawn curves), or on the first axis point when
    // that is nearer to the tail.
    void tailNotch_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<double>("notch");
        QTest::addColumn<QPointF>("expected");

        const QPointF t0(0, -10), t1(0, 10);
        QTest::newRow("on the curve")
            << QList<QPointF> { t0, t1, QPointF(50, 0), QPointF(100, 0) } << 0.1 << QPointF(10, 0);
        QTest::newRow("first axis point nearer")
            << QList<QPointF> { t0, t1, QPointF(5, 0), QPointF(100, 0) } << 0.1 << QPointF(5, 0);
        QTest::newRow("no notch") << QList<QPointF> { t0, t1, QPointF(100, 0) } << 0.0
                                  << QPointF(0, 0);
    }
    void tailNotch()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(double, notch);
        QFETCH(QPointF, expected);

        const QList<QPointF> tail = ZMArrowBase::getTailPoints(points, notch);
        QCOMPARE(tail.size(), 3);
        QCOMPARE(tail.at(0), points.at(0));
        QCOMPARE(tail.at(2), points.at(1));
        QVERIFY2(near(tail.at(1), expected, 0.01), qPrintable(describePoint(tail.at(1))));
    }
};

ZEKRA_TEST_MAIN(TestZMArrowBase)
#include "tst_zmarrowbase.moc"
