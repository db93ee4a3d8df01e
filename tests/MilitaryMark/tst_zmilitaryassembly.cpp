// The assembly area: a closed loop over a base of two points and a third point.
#include "ZTestCompare.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryAssembly.h"

#include <QPainterPath>

using ZTestCompare::near;

class TestZMilitaryAssembly : public QObject
{
    Q_OBJECT

private slots:
    // With two points the third lies a third of the base below the base's middle (on its
    // right, y down); with three the third is the user's.
    void loop_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPointF>("third");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<QPointF>("outside");

        QTest::newRow("two points") << QList<QPointF> { QPointF(0, 0), QPointF(90, 0) }
                                    << QPointF(45, 30) << QPointF(45, 20) << QPointF(45, -20);
        QTest::newRow("three points")
            << QList<QPointF> { QPointF(0, 0), QPointF(90, 0), QPointF(45, -60) }
            << QPointF(45, -60) << QPointF(45, -40) << QPointF(45, 20);
    }
    void loop()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, third);
        QFETCH(QPointF, inside);
        QFETCH(QPointF, outside);

        ZMilitaryAssembly mark;
        mark.setInnerCps(points, false);
        const QPainterPath path = mark.markPath();
        // Through P0, the base's middle, P1, the third point and back to P0.
        QCOMPARE(path.elementCount(), 1 + 3 * 4);
        const QList<QPointF> through { points.at(0), (points.at(0) + points.at(1)) / 2,
                                       points.at(1), third, points.at(0) };
        for (int i = 0; i < through.size(); ++i)
            QVERIFY2(near(QPointF(path.elementAt(3 * i)), through.at(i), 1e-9),
                     qPrintable(ZTestPoints::describePoint(path.elementAt(3 * i))));
        QVERIFY(path.contains(inside));
        QVERIFY(!path.contains(outside));
        QCOMPARE(mark.cpCount(), points.size()); // no handles
        QVERIFY(mark.factors().isEmpty());
        QVERIFY(mark.editRefPath().isEmpty());
    }

    void onePointHasNoLoop()
    {
        ZMilitaryAssembly mark;
        mark.setInnerCps({ QPointF(10, 10) }, false);
        QVERIFY(mark.markPath().isEmpty());
        QCOMPARE(mark.maxCpCount(), 3);
        QCOMPARE(mark.simpleMaxCpCount(), 3);
    }
};

ZEKRA_TEST_MAIN(TestZMilitaryAssembly)
#include "tst_zmilitaryassembly.moc"
