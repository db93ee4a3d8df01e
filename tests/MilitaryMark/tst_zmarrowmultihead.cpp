// The multi-head arrows, open and closed: how their points are completed and ordered, their
// tails, their head and joint handles, their factors, and points that leave no room for an
// outline.
#include "ZTestCompare.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMArrowMultiHead.h"
#include "visuals/ZClassRegistry.h"

#include <QLineF>
#include <QPainterPath>

#include <memory>

using ZTestCompare::near;
using ZTestPoints::allFinite;
using ZTestPoints::describeFactors;
using ZTestPoints::describePoint;
using ZTestPoints::describePoints;
using ZTestPoints::handlePoints;
using ZTestPoints::lastPoint;

namespace {

std::unique_ptr<ZMArrowMultiHead> makeMark(const QByteArray &name = "ZMArrowMultiHead")
{
    auto *mark = static_cast<ZMilitaryMarkBase *>(createObjectByClassName(name));
    return std::unique_ptr<ZMArrowMultiHead>(dynamic_cast<ZMArrowMultiHead *>(mark));
}

bool passesThrough(const QPainterPath &path, const QPointF &point)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        if (near(QPointF(path.elementAt(i)), point, 1e-6))
            return true;
    }
    return false;
}

// Two heads from the base y = 300, tips up: anchor, middle point, tip for each.
const QList<QPointF> kTwoHeads { { 0, 300 },   { 20, 200 },  { 0, 100 },
                                 { 100, 300 }, { 100, 200 }, { 100, 100 } };
const QList<QPointF> kThreeHeads =
    kTwoHeads + QList<QPointF> { { 200, 300 }, { 180, 200 }, { 220, 120 } };

} // namespace

class TestZMArrowMultiHead : public QObject
{
    Q_OBJECT

private slots:
    // An incomplete last head is completed; heads drawn the other way round are put in order;
    // the result stays as it is when computed again.
    void completion_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<QPointF>>("expected");

        QTest::newRow("anchor and middle point gain a tip at twice their distance")
            << QList<QPointF> { { 0, 200 }, { 60, 150 } }
            << QList<QPointF> { { 0, 200 }, { 60, 150 }, { 120, 100 } };
        QTest::newRow("an anchor alone gains a middle point and a tip")
            << kTwoHeads.mid(0, 4) << kTwoHeads;
        QTest::newRow("anchor and middle point of the second head gain a tip")
            << kThreeHeads.mid(0, 5)
            << kTwoHeads.mid(0, 3) + QList<QPointF> { { 100, 300 }, { 100, 200 }, { 100, 100 } };
        QTest::newRow("drawn right to left, anchor and middle point") << QList<QPointF> {
            { 200, 300 }, { 180, 200 }, { 200, 100 }, { 100, 300 }, { 120, 200 }
        } << QList<QPointF> { { 100, 300 }, { 120, 200 }, { 140, 100 },
                              { 200, 300 }, { 180, 200 }, { 200, 100 } };
        QTest::newRow("drawn right to left, an anchor alone")
            << QList<QPointF> { { 200, 300 }, { 180, 200 }, { 200, 100 }, { 100, 300 } }
            << QList<QPointF> { { 100, 300 }, { 100, 200 }, { 100, 100 },
                                { 200, 300 }, { 180, 200 }, { 200, 100 } };
        QTest::newRow("complete heads in order are kept") << kThreeHeads << kThreeHeads;
        // Either order would be reversed by the first heads' turn: the order stays.
        const QList<QPointF> opposite { { 0, 300 },   { 0, 400 },   { 0, 500 },
                                        { 100, 300 }, { 100, 200 }, { 100, 100 } };
        QTest::newRow("tips on both sides of the base") << opposite << opposite;
        const QList<QPointF> onTheBase { { 0, 300 },   { 50, 300 },  { 100, 300 },
                                         { 200, 300 }, { 250, 300 }, { 300, 300 } };
        QTest::newRow("tips on the base line") << onTheBase << onTheBase;
    }
    void completion()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<QPointF>, expected);

        auto mark = makeMark();
        mark->setInnerCps(points, true);
        QVERIFY2(near(mark->innerCps(), expected, 1e-4),
                 qPrintable(describePoints(mark->innerCps())));
        mark->update(false);
        QVERIFY2(near(mark->innerCps(), expected, 1e-4),
                 qPrintable(describePoints(mark->innerCps())));
        QCOMPARE(mark->headFactors().size(), expected.size() / 3);
        QCOMPARE(mark->jointFactors().size(), expected.size() / 3 - 1);
    }

    // A single head has its tail corners len * 0.125 on either side of its anchor, square to
    // the direction to its middle point: the outline starts at the left one and ends at the
    // right one.
    void singleHeadTail()
    {
        auto mark = makeMark();
        mark->setInnerCps({ { 0, 200 }, { 0, 100 }, { 0, 0 } }, false);
        const QPainterPath path = mark->markPath();
        QVERIFY2(near(path.elementAt(0), QPointF(-25, 200), 1e-4),
                 qPrintable(describePoint(path.elementAt(0))));
        QVERIFY2(near(lastPoint(path), QPointF(25, 200), 1e-4),
                 qPrintable(describePoint(lastPoint(path))));
        QVERIFY(passesThrough(path, QPointF(0, 0)));
        QCOMPARE(handlePoints(*mark).size(), 1);
    }

    // Two heads: a handle on each head and one on the joint, which lies in the middle of the
    // two tails while its offset is 0. Dragged towards the middle points by 30 the offset is
    // 30 and the joint point moves 30 from there; dragged the other way it is negative. A head
    // handle dragged halfway to its tip halves that head's factor only.
    void jointAndHeadHandles_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<double>("towardsMiddles"); // joint drag, along the middles' direction
        QTest::addColumn<QList<double>>("factors");

        QTest::newRow("joint towards the middle points")
            << 2 << 30.0 << QList<double> { 0.16666667, 0.16666667, 30 };
        QTest::newRow("joint away from them")
            << 2 << -20.0 << QList<double> { 0.16666667, 0.16666667, -20 };
        QTest::newRow("first head") << 0 << 0.0 << QList<double> { 0.083333335, 0.16666667, 0 };
        QTest::newRow("second head") << 1 << 0.0 << QList<double> { 0.16666667, 0.083333335, 0 };
    }
    void jointAndHeadHandles()
    {
        QFETCH(int, handle);
        QFETCH(double, towardsMiddles);
        QFETCH(QList<double>, factors);

        for (const QByteArray &name :
             { QByteArray("ZMArrowMultiHead"), QByteArray("ZMArrowMultiHeadClosed") }) {
            auto mark = makeMark(name);
            mark->setInnerCps(kTwoHeads, false);
            const QList<QPointF> before = handlePoints(*mark);
            QCOMPARE(before.size(), 3);
            const QPointF tails(50, 300);
            QVERIFY2(near(before.at(2), tails, 1e-9), qPrintable(describePoints(before)));

            const int index = kTwoHeads.size() + handle;
            QPointF target;
            if (handle == 2) {
                // The middle of the anchors towards the middle of the middle points (60, 200).
                const QLineF direction(tails, QPointF(60, 200));
                target =
                    tails + (direction.p2() - direction.p1()) / direction.length() * towardsMiddles;
            } else {
                target = (before.at(handle) + kTwoHeads.at(3 * handle + 2)) / 2;
            }
            mark->setCp(index, target);
            const QList<double> actual = mark->factors();
            QCOMPARE(actual.size(), factors.size());
            for (int i = 0; i < actual.size(); ++i)
                QVERIFY2(near(actual.at(i), factors.at(i), 1e-6),
                         qPrintable(name + ": " + describeFactors(actual)));
            if (handle == 2) {
                const QPointF joint = handlePoints(*mark).at(2);
                QVERIFY2(near(QLineF(tails, joint).length(), std::abs(towardsMiddles), 1e-6),
                         qPrintable(describePoint(joint)));
                QCOMPARE(joint.y() < 300, towardsMiddles > 0);
            }
            QVERIFY(allFinite(mark->markPath()));
        }
    }

    // The closed mark's outline returns along the tails, through the anchors, to its start;
    // the open one ends at the last head's right tail corner.
    void closedOutline()
    {
        auto open = makeMark();
        open->setInnerCps(kThreeHeads, false);
        auto closed = makeMark("ZMArrowMultiHeadClosed");
        closed->setInnerCps(kThreeHeads, false);

        const QPainterPath openPath = open->markPath();
        const QPainterPath closedPath = closed->markPath();
        QVERIFY(!near(lastPoint(openPath), openPath.elementAt(0), 1));
        QVERIFY2(near(lastPoint(closedPath), closedPath.elementAt(0), 1e-9),
                 qPrintable(describePoint(lastPoint(closedPath))));
        // The same outline up to the open mark's end, then the tail edge.
        QVERIFY(closedPath.elementCount() > openPath.elementCount());
        for (int i = 0; i < openPath.elementCount(); ++i)
            QVERIFY(near(QPointF(closedPath.elementAt(i)), QPointF(openPath.elementAt(i)), 1e-9));
        QCOMPARE(handlePoints(*closed), handlePoints(*open));
        const QPainterPath tail = [&] {
            QPainterPath part;
            for (int i = openPath.elementCount(); i < closedPath.elementCount(); ++i)
                part.lineTo(closedPath.elementAt(i));
            return part;
        }();
        for (const QPointF &anchor : { kThreeHeads.at(0), kThreeHeads.at(3) })
            QVERIFY2(passesThrough(tail, anchor), qPrintable(describePoint(anchor)));
    }

    // factors() gives the head factors, then the joint factors, and takes them back: of n
    // values the first n / 2 + 1 are head factors. Factors of heads that are removed stay,
    // are saved, and serve the heads that come back.
    void factors_data()
    {
        QTest::addColumn<QList<double>>("loaded");
        QTest::addColumn<QList<double>>("heads");
        QTest::addColumn<QList<double>>("joints");

        QTest::newRow("three heads") << QList<double> { 0.1, 0.2, 0.3, 5, -5 }
                                     << QList<double> { 0.1, 0.2, 0.3 } << QList<double> { 5, -5 };
        QTest::newRow("four values") << QList<double> { 0.1, 0.2, 0.3, 5 }
                                     << QList<double> { 0.1, 0.2, 0.3 } << QList<double> { 5, 0 };
        QTest::newRow("more than the heads")
            << QList<double> { 0.1, 0.2, 0.3, 0.4, 5, -5, 7 }
            << QList<double> { 0.1, 0.2, 0.3, 0.4 } << QList<double> { 5, -5, 7 };
        QTest::newRow("none: the defaults")
            << QList<double> {} << QList<double> { 0.16666667, 0.16666667, 0.16666667 }
            << QList<double> { 0, 0 };
    }
    void factors()
    {
        QFETCH(QList<double>, loaded);
        QFETCH(QList<double>, heads);
        QFETCH(QList<double>, joints);

        auto mark = makeMark("ZMArrowMultiHeadClosed");
        mark->load(kThreeHeads, loaded);
        QCOMPARE(mark->headFactors(), heads);
        QCOMPARE(mark->jointFactors(), joints);
        QCOMPARE(mark->factors(), heads + joints);

        auto copy = makeMark("ZMArrowMultiHeadClosed");
        copy->load(mark->innerCps(), mark->factors());
        QCOMPARE(copy->factors(), mark->factors());
        QCOMPARE(handlePoints(*copy), handlePoints(*mark));

        // The third head removed and added again.
        copy->setInnerCps(kThreeHeads.mid(0, 6), false);
        QCOMPARE(copy->factors(), mark->factors());
        QCOMPARE(handlePoints(*copy).size(), 3);
        copy->setInnerCps(kThreeHeads, false);
        QCOMPARE(copy->factors(), mark->factors());
        QCOMPARE(handlePoints(*copy), handlePoints(*mark));
    }

    // Points without room for a head (all equal, a head of no length) give no outline for it;
    // coinciding anchors and heads of no length factor keep an outline. Every handle is then
    // dragged onto itself, onto its tip and far away: nothing is ever not finite, and without
    // an outline there are no handles.
    void degenerate_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<double>>("factors");
        QTest::addColumn<int>("handleCount");

        for (const QByteArray &name :
             { QByteArray("ZMArrowMultiHead"), QByteArray("ZMArrowMultiHeadClosed") }) {
            auto row = [&](const char *what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)));
            };
            *row("all points equal")
                << name << QList<QPointF> { { 5, 5 }, { 5, 5 }, { 5, 5 } } << QList<double> {} << 0;
            *row("six points equal")
                << name << QVector<QPointF>(6, QPointF(5, 5)).toList() << QList<double> {} << 0;
            *row("a head of no length beside another")
                << name << QList<QPointF> { { 0, 300 },   { 0, 300 },   { 0, 300 },
                                            { 100, 300 }, { 100, 200 }, { 100, 100 } }
                << QList<double> {} << 1;
            *row("two anchors coinciding")
                << name << QList<QPointF> { { 0, 300 }, { 0, 200 },  { 0, 100 },
                                            { 0, 300 }, { 40, 200 }, { 60, 100 } }
                << QList<double> {} << 3;
            *row("heads of no length") << name << kTwoHeads << QList<double> { 0, 0, 0 } << 3;
            *row("a single head of no length")
                << name << kTwoHeads.mid(0, 3) << QList<double> { 0 } << 1;
            *row("two points 1e-9 apart")
                << name << QList<QPointF> { { 0, 0 }, { 1e-9, 0 } } << QList<double> {} << 1;
        }
    }
    void degenerate()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<double>, factors);
        QFETCH(int, handleCount);

        auto mark = makeMark(name);
        auto check = [&](const QString &step) {
            QList<QPointF> cps;
            for (int i = 0; i < mark->cpCount(); ++i)
                cps << mark->cp(i);
            const QString where =
                QStringLiteral("%1: points %2, factors %3")
                    .arg(step, describePoints(cps), describeFactors(mark->factors()));
            QVERIFY2(allFinite(cps), qPrintable(where));
            QVERIFY2(allFinite(mark->factors()), qPrintable(where));
            QVERIFY2(allFinite(mark->markPath()), qPrintable(where));
            QVERIFY2(mark->markPath().isEmpty() == (handleCount == 0), qPrintable(where));
        };
        mark->load(points, factors);
        check(QStringLiteral("loaded"));
        QCOMPARE(handlePoints(*mark).size(), handleCount);

        const QList<double> before = mark->factors();
        const int inner = mark->innerCps().size();
        for (int h = inner; h < mark->cpCount(); ++h) {
            for (const QPointF &target :
                 { mark->cp(h), mark->innerCps().at(2), QPointF(1e6, -1e6) }) {
                mark->setCp(h, target);
                check(QStringLiteral("handle %1 to %2").arg(h - inner).arg(describePoint(target)));
            }
        }
        // A head of no length has its handle on its tip: nothing to scale its factor by.
        for (int i = 0; i < before.size(); ++i) {
            if (i < mark->headFactors().size() && before.at(i) == 0)
                QCOMPARE(mark->factors().at(i), 0.0);
        }
    }
};

ZEKRA_TEST_MAIN(TestZMArrowMultiHead)
#include "tst_zmarrowmultihead.moc"
