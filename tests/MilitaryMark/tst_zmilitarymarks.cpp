// The marks made by name: their counts, and degenerate points and factors, which must never
// bring a number that is not finite into a mark's points, factors or outline.
#include "ZTestPoints.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryMarkBase.h"
#include "visuals/ZClassRegistry.h"

#include <QPainterPath>

#include <memory>

namespace {

// The caller owns the mark. The static cast is unchecked, so the name must belong to a class
// derived from ZMilitaryMarkBase. A null from the registry stays null, which registry() catches
// with its first QVERIFY.
std::unique_ptr<ZMilitaryMarkBase> makeMark(const QByteArray &name)
{
    return std::unique_ptr<ZMilitaryMarkBase>(
        static_cast<ZMilitaryMarkBase *>(createObjectByClassName(name)));
}

// The six single arrows first.
const QList<QByteArray> kNames { "ZMArrowCurve",          "ZMArrowCurveEW",  "ZMArrowCurveSwallow",
                                 "ZMArrowToLarge",        "ZMArrowTwoFoot2", "ZMArrowTwoFoot2Close",
                                 "ZMilitaryAssembly",     "ZMTwoArrow",      "ZMArrowMultiHead",
                                 "ZMArrowMultiHeadClosed" };

using ZTestPoints::describeFactors;

} // namespace

// QTest runs the private slots in turn and calls the slot with the same name plus _data first to
// fill the rows. A new mark is built for every row or name, so no factor or point carries over
// from one case to the next.
class TestZMilitaryMarks : public QObject
{
    Q_OBJECT

private slots:
    // Counts of a fresh mark and of one with three points (the pincer completes them to four);
    // deleted through the base pointer.
    void registry_data()
    {
        // Rows are streamed by position and fetched by name, so a new column needs its value at
        // the same place in all rows below, and a QFETCH with exactly this name and type.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<int>("simpleCount");
        QTest::addColumn<int>("reduce");
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<int>("factorCount");
        QTest::addColumn<int>("innerCount");
        QTest::addColumn<int>("handleCount");

        QTest::newRow("ZMArrowCurve")
            << QByteArray("ZMArrowCurve") << 100 << 2 << 0 << true << 6 << 3 << 4;
        QTest::newRow("ZMArrowCurveEW")
            << QByteArray("ZMArrowCurveEW") << 100 << 2 << 0 << true << 6 << 3 << 3;
        QTest::newRow("ZMArrowCurveSwallow")
            << QByteArray("ZMArrowCurveSwallow") << 100 << 2 << 0 << true << 6 << 3 << 5;
        QTest::newRow("ZMArrowToLarge")
            << QByteArray("ZMArrowToLarge") << 100 << 2 << 0 << true << 6 << 3 << 3;
        QTest::newRow("ZMArrowTwoFoot2")
            << QByteArray("ZMArrowTwoFoot2") << 100 << 100 << 1 << true << 5 << 3 << 3;
        QTest::newRow("ZMArrowTwoFoot2Close")
            << QByteArray("ZMArrowTwoFoot2Close") << 100 << 100 << 1 << true << 5 << 3 << 4;
        QTest::newRow("ZMilitaryAssembly")
            << QByteArray("ZMilitaryAssembly") << 3 << 3 << 0 << true << 0 << 3 << 0;
        // Three points go in and four come back, so with its three handles this mark reports 4 + 3
        // = 7 control points.
        QTest::newRow("ZMTwoArrow")
            << QByteArray("ZMTwoArrow") << 4 << 2 << 0 << false << 3 << 4 << 3;
        // One head: its factors appear with it.
        QTest::newRow("ZMArrowMultiHead")
            << QByteArray("ZMArrowMultiHead") << 60 << 60 << 0 << true << 0 << 3 << 1;
        QTest::newRow("ZMArrowMultiHeadClosed")
            << QByteArray("ZMArrowMultiHeadClosed") << 60 << 60 << 0 << true << 0 << 3 << 1;
    }
    void registry()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, maxCount);
        QFETCH(int, simpleCount);
        QFETCH(int, reduce);
        QFETCH(bool, interpolate);
        QFETCH(int, factorCount);
        QFETCH(int, innerCount);
        QFETCH(int, handleCount);

        std::unique_ptr<ZMilitaryMarkBase> mark = makeMark(name);
        QVERIFY(mark);
        QCOMPARE(mark->maxCpCount(), maxCount);
        QCOMPARE(mark->simpleMaxCpCount(), simpleCount);
        QCOMPARE(mark->editRefCpReduceCount(), reduce);
        QCOMPARE(mark->factors().size(), factorCount);
        QCOMPARE(mark->needCreatorInterplate(), interpolate);
        // A mark without inner points has no handles either, so the total is zero and not the
        // handle count.
        QCOMPARE(mark->cpCount(), 0);
        QVERIFY(mark->markPath().isEmpty());

        mark->setInnerCps({ QPointF(0, 0), QPointF(150, 40), QPointF(300, 0) }, true);
        QVERIFY(!mark->markPath().isEmpty());
        QCOMPARE(mark->innerCps().size(), innerCount);
        // cp() numbers the inner points first and the handles after them. ZMArrowCurve with three
        // points has 3 + 4 = 7, its handles being 3 to 6. The drag tests in both test classes rely
        // on this numbering.
        QCOMPARE(mark->cpCount(), innerCount + handleCount);
    }

    // Every mark with degenerate points or factors, computed while creating and afterwards,
    // then every handle dragged to the tip, the tail, onto itself, a little aside and far
    // away.
    void degenerate_data()
    {
        // The outline column says whether the finished mark must have a path. Coinciding points
        // must give none, while a gap of 1e-9 must still give one, so a tolerance for "equal"
        // points has to stay below that gap.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<int>("factor"); // index into factors(), -1 for none; -2 the last one
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("outline");

        const QList<QPointF> line { QPointF(0, 0), QPointF(60, 30), QPointF(150, 0) };
        for (const QByteArray &name : kNames) {
            // Depends on the order of kNames: the six single arrows fill indexes 0 to 5. A new
            // name put among them would shift the last arrow out of the factor rows.
            const bool arrow = kNames.indexOf(name) < 6;
            // Returns a pointer because newRow() gives a reference, and a lambda with a deduced
            // return type would try to copy the row object instead of passing the reference on.
            auto row = [&](const char *what) {
                return &QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(name, what)));
            };
            *row("all points equal")
                << name << QList<QPointF> { QPointF(5, 5), QPointF(5, 5), QPointF(5, 5) } << -1
                << 0.0 << false;
            *row("two equal points")
                << name << QList<QPointF> { QPointF(5, 5), QPointF(5, 5) } << -1 << 0.0 << false;
            *row("two points 1e-9 apart")
                << name << QList<QPointF> { QPointF(0, 0), QPointF(1e-9, 0) } << -1 << 0.0 << true;
            // The factor rows write to indexes 0 to 2 and to the last entry. A fresh
            // ZMilitaryAssembly or ZMArrowMultiHead has an empty factor list, so those writes
            // would run out of its range.
            if (!arrow)
                continue;
            *row("zero head length") << name << line << 0 << 0.0 << true;
            *row("zero head width") << name << line << 1 << 0.0 << true;
            *row("zero neck position") << name << line << 2 << 0.0 << true;
            *row("notch on the tail line") << name << line << -2 << 0.0 << true;
        }
    }
    void degenerate()
    {
        QFETCH(QByteArray, name);
        QFETCH(QList<QPointF>, points);
        QFETCH(int, factor);
        QFETCH(double, value);
        QFETCH(bool, outline);

        std::unique_ptr<ZMilitaryMarkBase> mark = makeMark(name);
        // A copy is changed here; the mark sees the degenerate value once load() hands the list
        // back.
        QList<double> factors = mark->factors();
        if (factor == -2)
            factors.last() = value;
        else if (factor >= 0)
            factors[factor] = value;

        // QVERIFY2 returns from the lambda, not from the test, so the steps after a failed one
        // still run. The step text is what tells their messages apart.
        auto check = [&](const char *step) {
            QList<QPointF> cps;
            for (int i = 0; i < mark->cpCount(); ++i)
                cps << mark->cp(i);
            // Built before the checks so that a failure in any of them reports the points and
            // factors together.
            const QString where =
                QStringLiteral("%1: points %2, factors %3")
                    .arg(step, ZTestPoints::describePoints(cps), describeFactors(mark->factors()));
            QVERIFY2(ZTestPoints::allFinite(cps), qPrintable(where));
            QVERIFY2(ZTestPoints::allFinite(mark->factors()), qPrintable(where));
            QVERIFY2(ZTestPoints::allFinite(mark->markPath()), qPrintable(where));
            QVERIFY2(ZTestPoints::allFinite(mark->editRefPath()), qPrintable(where));
            // Without an outline there are no handles either.
            if (mark->markPath().isEmpty())
                QCOMPARE(mark->cpCount(), mark->innerCps().size());
        };

        // load() comes first so that the row's factor is checked as given: setting points in
        // creating mode can replace factors, as the head and notch of ZMArrowCurve show. The last
        // call leaves the mark in its finished state, which is the one the outline column
        // describes.
        mark->load(points, factors);
        check("loaded");
        mark->setInnerCps(points, true);
        check("creating");
        mark->setInnerCps(points, false);
        check("created");
        QCOMPARE(!mark->markPath().isEmpty(), outline);

        const int inner = mark->innerCps().size();
        // cpCount() is read anew on each pass because a drag may take the outline away, and the
        // handles go with it.
        for (int h = inner; h < mark->cpCount(); ++h) {
            const QPointF handle = mark->cp(h);
            // The targets are fixed before the first drag of this handle, but the drags build on
            // one another. The third target therefore brings the handle back from the tail to
            // where it started, and later handles begin with whatever factors the earlier ones
            // left.
            const QList<QPointF> targets { mark->innerCps().last(), mark->innerCps().first(),
                                           handle, handle + QPointF(13, -7), QPointF(1e6, -1e6) };
            for (const QPointF &target : targets) {
                // The previous target may have removed this handle, so the index is checked again
                // before it is used.
                if (h >= mark->cpCount())
                    break;
                mark->setCp(h, target);
                check(qPrintable(QStringLiteral("handle %1 to %2")
                                     .arg(h - inner)
                                     .arg(ZTestPoints::describePoint(target))));
            }
        }
    }

    // A barb dragged onto the axis gives no width to scale by: the head keeps its width.
    void barbOntoTheAxis()
    {
        // The first six names are the single arrows, where handle 0 is the barb and factor 1 the
        // head width. The three points serve both kinds: an axis through all of them, or two feet
        // and a tip.
        for (const QByteArray &name : kNames.mid(0, 6)) {
            std::unique_ptr<ZMilitaryMarkBase> mark = makeMark(name);
            mark->setInnerCps({ QPointF(0, -20), QPointF(0, 20), QPointF(150, 0) }, false);
            const QList<double> before = mark->factors();
            const int inner = mark->innerCps().size();
            // Barb base (handle 1) and the axis through it and the tip.
            mark->setCp(inner, mark->cp(inner + 1));
            // Compared with == on purpose: the drag must leave the width factor untouched, not
            // merely close to its old value.
            QVERIFY2(mark->factors().at(1) == before.at(1), name.constData());
            QVERIFY(ZTestPoints::allFinite(mark->markPath()));
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
ZEKRA_TEST_MAIN(TestZMilitaryMarks)
#include "tst_zmilitarymarks.moc"
