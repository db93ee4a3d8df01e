// The pincer: its completed points, the order of its arms, its handles in both orientations
// of the base, its factors, and points that leave no room for an outline.
#include "ZTestCompare.h"
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMTwoArrow.h"
#include "visuals/ZClassRegistry.h"

#include <QLineF>
#include <QPainterPath>

#include <memory>

using ZTestCompare::near;
using ZTestPoints::allFinite;
using ZTestPoints::describePoint;
using ZTestPoints::describePoints;
using ZTestPoints::handlePoints;
using ZTestPoints::lastPoint;
using ZTestPoints::nearFactors;

namespace {

std::unique_ptr<ZMTwoArrow> makePincer()
{
    auto *mark = static_cast<ZMilitaryMarkBase *>(createObjectByClassName("ZMTwoArrow"));
    return std::unique_ptr<ZMTwoArrow>(dynamic_cast<ZMTwoArrow *>(mark));
}

// The base (0, 100) - (100, 100) with the first tip above it (the base is taken the other way
// round) or below it.
const QList<QPointF> kTipsAbove { { 0, 100 }, { 100, 100 }, { 80, 0 } };
const QList<QPointF> kTipsBelow { { 0, 100 }, { 100, 100 }, { 80, 200 } };
const QPointF kBaseMiddle(50, 100);

} // namespace

class TestZMTwoArrow : public QObject
{
    Q_OBJECT

private slots:
    // Three points gain the first tip mirrored across the base's perpendicular bisector. The
    // outline starts at the end of the base whose half carries the second arm and ends at the
    // other: with the tips above the base its ends are taken the other way round, so the first
    // arm runs from B's half to C and the second from A's half to D.
    void arms_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QPointF>("mirrored");
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QPointF>("secondTip");
        QTest::addColumn<QPointF>("firstTip");

        QTest::newRow("tips above, base swapped")
            << kTipsAbove << QPointF(20, 0) << QPointF(0, 100) << QPointF(100, 100)
            << QPointF(20, 0) << QPointF(80, 0);
        QTest::newRow("tips below") << kTipsBelow << QPointF(20, 200) << QPointF(100, 100)
                                    << QPointF(0, 100) << QPointF(80, 200) << QPointF(20, 200);
    }
    void arms()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QPointF, mirrored);
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QPointF, secondTip);
        QFETCH(QPointF, firstTip);

        auto pincer = makePincer();
        pincer->setInnerCps(points, false);
        const QList<QPointF> stored = pincer->innerCps();
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.mid(0, 3), points);
        QVERIFY2(near(stored.at(3), mirrored, 1e-4), qPrintable(describePoints(stored)));

        const QPainterPath path = pincer->markPath();
        QVERIFY2(near(path.elementAt(0), start, 1e-4),
                 qPrintable(describePoint(path.elementAt(0))));
        QVERIFY2(near(lastPoint(path), end, 1e-4), qPrintable(describePoint(lastPoint(path))));
        // Both tips are corners of the outline, and each head handle lies on its own arm's head.
        for (const QPointF &tip : { secondTip, firstTip }) {
            bool found = false;
            for (int i = 0; i < path.elementCount() && !found; ++i)
                found = near(QPointF(path.elementAt(i)), tip, 1e-9);
            QVERIFY2(found, qPrintable(describePoint(tip)));
        }
        const QList<QPointF> h = handlePoints(*pincer);
        QCOMPARE(h.size(), 3);
        QVERIFY2(QLineF(h.at(0), secondTip).length() < 30, qPrintable(describePoints(h)));
        QVERIFY2(QLineF(h.at(1), firstTip).length() < 30, qPrintable(describePoints(h)));
        // Joint offset 0: the joint is the base midpoint.
        QVERIFY2(near(h.at(2), kBaseMiddle, 1e-9), qPrintable(describePoints(h)));
        QVERIFY(near(pincer->jointPoint(), kBaseMiddle, 1e-9));
    }

    // Two points gain a tip a base length away on the right of the direction from the second
    // point back to the first, then its mirror image.
    void twoPointsStoreFour()
    {
        auto pincer = makePincer();
        pincer->setInnerCps({ { 0, 0 }, { 100, 0 } }, true);
        const QList<QPointF> expected { { 0, 0 }, { 100, 0 }, { 100, -100 }, { 0, -100 } };
        QVERIFY2(near(pincer->innerCps(), expected, 1e-4),
                 qPrintable(describePoints(pincer->innerCps())));
        QCOMPARE(pincer->cpCount(), 7);
        QVERIFY(!pincer->markPath().isEmpty());
        // Computing again keeps the four points.
        pincer->update(false);
        QVERIFY(near(pincer->innerCps(), expected, 1e-9));
    }

    // Each head handle changes its own arm's factor, measured against that arm's tip: dragged
    // halfway from its place to the tip it halves the head. The joint point follows its
    // handle to (50, 60) above the base. Both hold whichever way round the base is taken.
    void handleDrags_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("handle");
        QTest::addColumn<QList<double>>("factors");

        const QList<QPair<const char *, QList<QPointF>>> bases { { "tips above", kTipsAbove },
                                                                 { "tips below", kTipsBelow } };
        for (const auto &base : bases) {
            const QString name = QString::fromLatin1(base.first);
            QTest::newRow(qPrintable(name + QStringLiteral(", second head")))
                << base.second << 0 << QList<double> { 0.1, 0.2, 0 };
            QTest::newRow(qPrintable(name + QStringLiteral(", first head")))
                << base.second << 1 << QList<double> { 0.2, 0.1, 0 };
            // Above the base lies on the left of the base as the outline takes it when the
            // tips are below, on its right when they are above.
            const double offset = base.second == kTipsAbove ? -40 : 40;
            QTest::newRow(qPrintable(name + QStringLiteral(", joint")))
                << base.second << 2 << QList<double> { 0.2, 0.2, offset };
        }
    }
    void handleDrags()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(int, handle);
        QFETCH(QList<double>, factors);

        auto pincer = makePincer();
        pincer->setInnerCps(points, false);
        const int index = pincer->innerCps().size() + handle;
        const QPointF at = pincer->cp(index);
        QPointF target(50, 60);
        if (handle < 2) {
            // The tip of the arm whose head carries the handle: the nearer tip.
            const QPointF tipA = pincer->innerCps().at(2);
            const QPointF tipB = pincer->innerCps().at(3);
            const QPointF tip = QLineF(at, tipA).length() < QLineF(at, tipB).length() ? tipA : tipB;
            target = (at + tip) / 2;
        }
        pincer->setCp(index, target);
        QVERIFY2(nearFactors(pincer->factors(), factors),
                 qPrintable(QStringLiteral("%1 %2 %3")
                                .arg(pincer->factors().at(0))
                                .arg(pincer->factors().at(1))
                                .arg(pincer->factors().at(2))));
        if (handle == 2)
            QVERIFY2(near(pincer->jointPoint(), target, 1e-9),
                     qPrintable(describePoint(pincer->jointPoint())));
        // Dragging a head handle past the base keeps its factor below 1.
        if (handle < 2) {
            pincer->setCp(index, QPointF(50, 100) + (at - QPointF(50, 100)) * -20);
            QVERIFY(pincer->factors().at(handle) < 1);
            QVERIFY(allFinite(pincer->markPath()));
        }
    }

    // The factors come back as they were saved; a list of fewer than three is ignored.
    void factorRoundTrip()
    {
        auto pincer = makePincer();
        pincer->load(kTipsAbove, { 0.3, 0.15, -12.5 });
        QCOMPARE(pincer->factors(), (QList<double> { 0.3, 0.15, -12.5 }));
        auto copy = makePincer();
        copy->load(pincer->innerCps(), pincer->factors());
        QCOMPARE(copy->factors(), pincer->factors());
        QCOMPARE(copy->innerCps(), pincer->innerCps());
        QVERIFY(near(copy->jointPoint(), QPointF(50, 87.5), 1e-9));
        copy->load(pincer->innerCps(), { 0.5, 0.5 });
        QCOMPARE(copy->factors(), pincer->factors());
    }

    // Points that leave no outline (an arm without length, a base without length) give an
    // empty path and no handles; a tip on the base midpoint still has room for both arms; a head of
    // no length keeps an outline, and its handle, which then lies on the tip, leaves the factor as
    // it is wherever it goes. Nothing is ever not finite.
    void degenerate_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<QList<double>>("factors");
        QTest::addColumn<bool>("outline");

        QTest::newRow("all points equal")
            << QList<QPointF> { { 5, 5 }, { 5, 5 }, { 5, 5 } } << QList<double> {} << false;
        // Each arm starts from the middle of its half of the base.
        QTest::newRow("tip on the base midpoint")
            << QList<QPointF> { { 0, 100 }, { 100, 100 }, { 50, 100 } } << QList<double> {} << true;
        QTest::newRow("tip on the middle of its half of the base")
            << QList<QPointF> { { 0, 100 }, { 100, 100 }, { 80, 0 }, { 25, 100 } }
            << QList<double> {} << false;
        QTest::newRow("base without length")
            << QList<QPointF> { { 0, 100 }, { 0, 100 }, { 80, 0 }, { 20, 0 } } << QList<double> {}
            << false;
        QTest::newRow("heads of no length") << kTipsAbove << QList<double> { 0, 0, 0 } << true;
    }
    void degenerate()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(QList<double>, factors);
        QFETCH(bool, outline);

        auto pincer = makePincer();
        pincer->load(points, factors);
        auto check = [&](const QString &step) {
            QList<QPointF> cps;
            for (int i = 0; i < pincer->cpCount(); ++i)
                cps << pincer->cp(i);
            const QString where = step + QStringLiteral(": ") + describePoints(cps);
            QVERIFY2(allFinite(cps), qPrintable(where));
            QVERIFY2(allFinite(pincer->factors()), qPrintable(where));
            QVERIFY2(allFinite(pincer->markPath()), qPrintable(where));
            QCOMPARE(!pincer->markPath().isEmpty(), outline);
            if (!outline)
                QCOMPARE(pincer->cpCount(), pincer->innerCps().size());
        };
        check(QStringLiteral("loaded"));

        const QList<double> before = pincer->factors();
        const int inner = pincer->innerCps().size();
        for (int h = inner; h < pincer->cpCount(); ++h) {
            for (const QPointF &target :
                 { pincer->cp(h), pincer->innerCps().at(2), QPointF(1e6, -1e6) }) {
                pincer->setCp(h, target);
                check(QStringLiteral("handle %1 to %2").arg(h - inner).arg(describePoint(target)));
            }
        }
        // Heads of no length give nothing to scale by.
        if (before.mid(0, 2) == QList<double> { 0, 0 })
            QCOMPARE(pincer->factors().mid(0, 2), before.mid(0, 2));
    }
};

ZEKRA_TEST_MAIN(TestZMTwoArrow)
#include "tst_zmtwoarrow.moc"
