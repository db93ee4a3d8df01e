// The military mark templates of the shipped library on the page view, input through the
// window: each template's creator, installed as the tools column installs it, places its mark
// from a row of clicks as one undoable symbol drawn where its outline lies, whose points the
// shape editor then drags, with the handles that reshape it; Escape or a right press drops an
// unfinished mark; a held drag adds points every 30 view pixels; a saved mark reopens with its
// points and shape factors.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestPictures.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "MilitaryMark/ZMilitaryCreator.h"
#include "MilitaryMark/ZMilitaryGeometry.h"
#include "MilitaryMark/ZMilitaryMarkBase.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ShapeEditor/ZShapeEditor.h"
#include "visuals/ZStyleShape.h"

#include <QFileInfo>
#include <QLineF>
#include <QPainterPath>
#include <QPointer>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {

const QString kCurve = QStringLiteral("25D3E1C6-3889-4614-BB59-963B10AF35E7");
const QString kEvenWidth = QStringLiteral("BF527CB3-245D-4CC2-9248-925160F5108F");
const QString kPointedTail = QStringLiteral("C5A1CCE5-9AD3-4BCF-BE25-FFD20D854023");
const QString kSwallow = QStringLiteral("EDE549AD-EEFE-4F93-B99E-D9199D917280");
const QString kTwoFeet = QStringLiteral("A0674095-DB38-4762-847D-6D989E3A7E67");
const QString kTwoFeetClosed = QStringLiteral("39D8347E-0D6F-4A1C-9C67-8577E9A5C4DF");
const QString kAssembly = QStringLiteral("F6EF4FC3-3634-4BFD-9B1F-0A60C6B7F29A");
const QString kPincer = QStringLiteral("9D2512EC-4498-4C64-AC5D-C5140FAAC120");
const QString kMultiHead = QStringLiteral("AE2C89D1-9859-4222-A18B-6B02250F34B6");
const QString kMultiHeadClosed = QStringLiteral("B595E93C-6F84-4B0C-98E1-EB6F78DE7D9D");

// The clicks of a pincer: the ends of its base, then its two tips.
const QList<QPoint> kPincerClicks({ QPoint(500, 160), QPoint(500, 260), QPoint(820, 280),
                                    QPoint(820, 140) });
// The same pincer with its base and its tips given the other way round.
const QList<QPoint> kPincerClicksTurned({ QPoint(500, 260), QPoint(500, 160), QPoint(820, 140),
                                          QPoint(820, 280) });
// The clicks of a two-headed arrow: anchor, middle and tip of each head.
const QList<QPoint> kTwoHeadClicks({ QPoint(500, 170), QPoint(650, 160), QPoint(820, 140),
                                     QPoint(500, 270), QPoint(650, 280), QPoint(820, 300) });

using ZTestCompare::near;
using ZTestCompare::nearScaled;

// A window point beside the stage.
const QPoint kAside(950, 60);

ZSymbol *newSymbolIn(const QList<ZSymbol *> &after, const QList<ZSymbol *> &before)
{
    for (ZSymbol *symbol : after) {
        if (!before.contains(symbol))
            return symbol;
    }
    return nullptr;
}

QList<QPointF> innerPoints(ZGeometry *geometry)
{
    QList<QPointF> points;
    for (int i = 0; i < geometry->controlPointCount(); ++i) {
        if (geometry->controlPointType(i) == ZGeometry::ZP_INNER)
            points << geometry->controlPoint(i);
    }
    return points;
}

QList<QPointF> outerPoints(ZGeometry *geometry)
{
    QList<QPointF> points;
    for (int i = 0; i < geometry->controlPointCount(); ++i) {
        if (geometry->controlPointType(i) == ZGeometry::ZP_OUTER)
            points << geometry->controlPoint(i);
    }
    return points;
}

QString text(const QPointF &point)
{
    return QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y());
}

QString text(const QList<double> &values)
{
    QStringList parts;
    for (double value : values)
        parts << QString::number(value);
    return parts.join(QStringLiteral(", "));
}

// The point at distance length from point in the direction of the vector.
QPointF along(const QPointF &point, const QPointF &vector, double length)
{
    QLineF line(QPointF(0, 0), vector);
    line.setLength(length);
    return point + line.p2();
}

// The mean of the points.
QPointF centroid(const QList<QPointF> &points)
{
    QPointF sum;
    for (const QPointF &point : points)
        sum += point;
    return points.isEmpty() ? sum : sum / points.size();
}

} // namespace

class TestZLibraryMilitary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QString library = ZekraCoreFixture::shippedTemplateFolder();
        QVERIFY2(QFileInfo(library).isDir(), qPrintable(library));
        QVERIFY(m_fixture.startOnLibrary(library));
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    // Clicks are window points right of the standard symbols (stage point p is window point
    // p + (100, 100)); the last one is a double click when doubleClick is set.
    void clicksDrawOneMark_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<int>("maxCpCount");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<bool>("doubleClick");

        const QList<QPoint> axis({ QPoint(480, 240), QPoint(620, 170), QPoint(820, 210) });
        // Two tail corners, then the head.
        const QList<QPoint> feet({ QPoint(500, 150), QPoint(500, 270), QPoint(820, 210) });
        QTest::newRow("curved arrow") << kCurve << "ZMArrowCurve" << 100 << axis << true;
        QTest::newRow("curved arrow, four points")
            << kCurve << "ZMArrowCurve" << 100
            << QList<QPoint>(
                   { QPoint(480, 250), QPoint(580, 170), QPoint(700, 250), QPoint(840, 180) })
            << true;
        QTest::newRow("even width") << kEvenWidth << "ZMArrowCurveEW" << 100 << axis << true;
        QTest::newRow("pointed tail") << kPointedTail << "ZMArrowToLarge" << 100 << axis << true;
        QTest::newRow("swallow tail") << kSwallow << "ZMArrowCurveSwallow" << 100 << axis << true;
        QTest::newRow("two feet") << kTwoFeet << "ZMArrowTwoFoot2" << 100 << feet << true;
        QTest::newRow("two feet, notched")
            << kTwoFeetClosed << "ZMArrowTwoFoot2Close" << 100 << feet << true;
        // The third click ends the area.
        QTest::newRow("assembly area")
            << kAssembly << "ZMilitaryAssembly" << 3
            << QList<QPoint>({ QPoint(520, 260), QPoint(780, 260), QPoint(650, 140) }) << false;
        // A double click after two points ends it; the mark adds the third.
        QTest::newRow("assembly area, two points")
            << kAssembly << "ZMilitaryAssembly" << 3
            << QList<QPoint>({ QPoint(520, 260), QPoint(780, 260) }) << true;
        // The fourth click ends the pincer; a drag adds no points to it.
        QTest::newRow("pincer") << kPincer << "ZMTwoArrow" << 4 << kPincerClicks << false;
        // Two heads of three points each, the last placed with a double click.
        QTest::newRow("two heads")
            << kMultiHead << "ZMArrowMultiHead" << 60 << kTwoHeadClicks << true;
        QTest::newRow("two heads, closed")
            << kMultiHeadClosed << "ZMArrowMultiHeadClosed" << 60 << kTwoHeadClicks << true;
    }

    void clicksDrawOneMark()
    {
        QFETCH(QString, guid);
        QFETCH(QString, mark);
        QFETCH(int, maxCpCount);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(bool, doubleClick);

        const QList<ZSymbol *> before = m_fixture.symbols();
        const int steps = history().undoStack()->index();
        // The frames are compared with the pointer away from the stage, where the selection
        // tool outlines no symbol under it.
        QTest::mouseMove(m_window, kAside);
        const QImage empty = m_fixture.grabWindow();
        QVERIFY(!empty.isNull());
        QVERIFY(m_fixture.chooseCreator(guid));
        auto *creator = qobject_cast<ZMilitaryCreator *>(m_view->creator());
        QVERIFY(creator);
        QCOMPARE(creator->guidTemplate(), guid);
        QCOMPARE(creator->maxCpCount(), maxCpCount);

        enter(clicks, doubleClick);

        // One new symbol, selected alone, with the selector back: one undo step.
        const QList<ZSymbol *> after = m_fixture.symbols();
        QCOMPARE(after.size(), before.size() + 1);
        QPointer<ZSymbol> drawn = newSymbolIn(after, before);
        QVERIFY(drawn);
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *>({ drawn.data() }));
        QCOMPARE(history().undoStack()->index(), steps + 1);
        QPointer<ZStyleShape> shape = qobject_cast<ZStyleShape *>(drawn->visual());
        QVERIFY(shape);
        QCOMPARE(shape->guidTemplate(), guid);
        auto *geometry = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
        QVERIFY(geometry);
        QCOMPARE(geometry->mgName(), mark);

        // Every click is one of the mark's points, where it was clicked.
        const QList<QPointF> inner = innerPoints(geometry);
        QCOMPARE(inner.size(), clicks.size());
        for (const QPoint &click : clicks) {
            bool found = false;
            for (const QPointF &point : inner)
                found = found || near(QPointF(ZPageViewFixture::toWindow(shape, point)), click, 1);
            QVERIFY2(found, qPrintable(QStringLiteral("no point at ") + text(click)));
        }

        // The outline is drawn where the path lies, and undone with the mark.
        const QPainterPath path = geometry->path();
        QVERIFY(!path.isEmpty());
        QList<QPoint> outline;
        for (int i = 0; i < 20; ++i)
            outline << ZPageViewFixture::toWindow(shape, path.pointAtPercent((i + 0.5) / 20));
        designer().unselectAll();
        QTest::mouseMove(m_window, kAside);
        m_fixture.saveScreenshot(QStringLiteral("tst_zlibrarymilitary-") +
                                 QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        const QImage drawnFrame = m_fixture.grabWindow();
        for (const QPoint &point : outline)
            QVERIFY2(ZTestPictures::changedNear(drawnFrame, empty, point, 2),
                     qPrintable(text(point)));
        history().undo();
        QVERIFY(!m_fixture.symbols().contains(drawn.data()));
        const QImage undone = m_fixture.grabWindow();
        for (const QPoint &point : outline)
            QVERIFY2(!ZTestPictures::changedNear(undone, empty, point, 2), qPrintable(text(point)));
        history().redo();
        QCOMPARE(m_fixture.symbols().size(), before.size() + 1);

        // The shape editor offers the mark's points: dragging the last one moves it, as one
        // undo step.
        designer().select(drawn.data(), true);
        designer().enterEdit();
        auto *editor = qobject_cast<ZShapeEditor *>(m_view->currentTool());
        QVERIFY(editor);
        QCOMPARE(editor->target(), static_cast<ZEditable *>(shape.data()));
        QVERIFY(m_fixture.renderFrame());
        const int last = inner.size() - 1;
        const QPointF start = geometry->controlPoint(last);
        const QPoint from = ZPageViewFixture::toWindow(shape, start);
        const QPoint to = from + QPoint(0, 40);
        const int editSteps = history().undoStack()->index();
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(m_window, from + QPoint(0, 20));
        QTest::mouseMove(m_window, to);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY2(
            near(QPointF(ZPageViewFixture::toWindow(shape, geometry->controlPoint(last))), to, 1),
            qPrintable(text(geometry->controlPoint(last))));
        QCOMPARE(history().undoStack()->index(), editSteps + 1);
        history().undo();
        QVERIFY(near(geometry->controlPoint(last), start, 1e-6));
    }

    // Escape or a right press while a mark is being placed drops it and keeps the creator,
    // which places the next mark with every click.
    void cancelDropsTheUnfinishedMark_data()
    {
        QTest::addColumn<bool>("rightPress");
        QTest::newRow("escape") << false;
        QTest::newRow("right press") << true;
    }

    void cancelDropsTheUnfinishedMark()
    {
        QFETCH(bool, rightPress);
        const QList<ZSymbol *> before = m_fixture.symbols();
        const int steps = history().undoStack()->index();
        QVERIFY(m_fixture.chooseCreator(kCurve));
        QPointer<ZCreator> creator = m_view->creator();
        QVERIFY(creator);

        enter({ QPoint(480, 240), QPoint(620, 170) }, false);
        QTest::mouseMove(m_window, QPoint(800, 210));
        QVERIFY(creator->editable());
        if (rightPress) {
            QTest::mousePress(m_window, Qt::RightButton, Qt::NoModifier, QPoint(800, 210));
            QTest::mouseRelease(m_window, Qt::RightButton, Qt::NoModifier, QPoint(800, 210));
        } else {
            QTest::keyClick(m_window, Qt::Key_Escape);
        }

        QCOMPARE(m_view->currentTool(), creator.data());
        QVERIFY(!creator->editable());
        QCOMPARE(m_fixture.symbols(), before);
        QCOMPARE(history().undoStack()->index(), steps);

        enter({ QPoint(480, 240), QPoint(620, 170), QPoint(820, 210) }, true);
        QCOMPARE(m_fixture.symbols().size(), before.size() + 1);
        QCOMPARE(history().undoStack()->index(), steps + 1);
        auto *shape = qobject_cast<ZStyleShape *>(m_fixture.symbols().last()->visual());
        QVERIFY(shape && shape->geometry());
        QCOMPARE(innerPoints(shape->geometry()).size(), 3);
    }

    // A drag with the button held adds a point each 30 view pixels from the last one, at any
    // zoom; the release and the pointer's moves after it add none, and the double click ends
    // the arrow at its point.
    void dragAddsPointsOnTheWay_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 2") << 2.0;
    }

    void dragAddsPointsOnTheWay()
    {
        QFETCH(double, zoom);
        if (zoom != 1)
            m_fixture.showPage(zoom, QPointF(100, 100));
        QVERIFY(m_fixture.chooseCreator(kCurve));
        QVERIFY(m_view->creator());
        const int steps = history().undoStack()->index();

        const QPoint start(480, 200);
        QTest::mouseMove(m_window, start);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
        for (int dx = 10; dx <= 305; dx += 10)
            QTest::mouseMove(m_window, start + QPoint(dx, 0));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, start + QPoint(305, 0));
        // The pointer moved without a button shows the next point and adds none.
        for (int d = 5; d <= 60; d += 5)
            QTest::mouseMove(m_window, start + QPoint(305 + d, d));
        enter({ QPoint(850, 260) }, true);

        QCOMPARE(history().undoStack()->index(), steps + 1);
        auto *shape = qobject_cast<ZStyleShape *>(m_fixture.symbols().last()->visual());
        QVERIFY(shape && shape->geometry());
        const QList<QPointF> inner = innerPoints(shape->geometry());
        QList<QPointF> expected;
        for (int i = 0; i <= 10; ++i)
            expected << QPointF(start + QPoint(30 * i, 0));
        expected << QPointF(850, 260);
        QCOMPARE(inner.size(), expected.size());
        for (int i = 0; i < inner.size(); ++i) {
            const QPoint shown = ZPageViewFixture::toWindow(shape, inner.at(i));
            QVERIFY2(near(QPointF(shown), expected.at(i), 1),
                     qPrintable(QStringLiteral("point %1 at ").arg(i) + text(shown)));
        }
    }

    // The pincer takes clicks only: a held drag from its first point adds none on the way, and
    // the next three clicks end it with exactly the four points placed.
    void pincerDragAddsNoPoints()
    {
        QVERIFY(m_fixture.chooseCreator(kPincer));
        QVERIFY(m_view->creator());
        const int steps = history().undoStack()->index();
        const QPoint start = kPincerClicks.first();
        const QPoint end = kPincerClicks.at(1);
        QTest::mouseMove(m_window, start);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, start);
        for (int dy = 10; dy <= end.y() - start.y(); dy += 10)
            QTest::mouseMove(m_window, start + QPoint(0, dy));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, end);
        QCOMPARE(history().undoStack()->index(), steps);
        enter(kPincerClicks.mid(1), false);

        QCOMPARE(history().undoStack()->index(), steps + 1);
        auto *shape = qobject_cast<ZStyleShape *>(m_fixture.symbols().last()->visual());
        QVERIFY(shape && shape->geometry());
        const QList<QPointF> inner = innerPoints(shape->geometry());
        QCOMPARE(inner.size(), kPincerClicks.size());
        for (int i = 0; i < inner.size(); ++i) {
            const QPoint shown = ZPageViewFixture::toWindow(shape, inner.at(i));
            QVERIFY2(near(QPointF(shown), kPincerClicks.at(i), 1),
                     qPrintable(QStringLiteral("point %1 at ").arg(i) + text(shown)));
        }
    }

    // The shape editor offers a pincer's and a two-headed arrow's handles: one on each head and
    // one on the joint between them, whichever way round the pincer's base was given. Dragging a
    // head handle away from its tip lengthens that head alone; dragging the joint handle towards
    // the heads moves the joint with the pointer (a multi-head mark's joint factor then turns
    // positive). Each drag redraws the mark and is one undo step, whose undo puts the factors and
    // the pixels back.
    void handlesReshapeTheMark_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<int>("handle");
        QTest::addColumn<bool>("joint");
        QTest::addColumn<bool>("positive");

        QTest::newRow("pincer, first head")
            << kPincer << kPincerClicks << false << 0 << false << true;
        QTest::newRow("pincer, second head")
            << kPincer << kPincerClicks << false << 1 << false << true;
        QTest::newRow("pincer, joint") << kPincer << kPincerClicks << false << 2 << true << false;
        QTest::newRow("pincer turned, first head")
            << kPincer << kPincerClicksTurned << false << 0 << false << true;
        QTest::newRow("pincer turned, second head")
            << kPincer << kPincerClicksTurned << false << 1 << false << true;
        QTest::newRow("pincer turned, joint")
            << kPincer << kPincerClicksTurned << false << 2 << true << false;
        QTest::newRow("two heads, second head")
            << kMultiHead << kTwoHeadClicks << true << 1 << false << true;
        QTest::newRow("two heads, joint")
            << kMultiHead << kTwoHeadClicks << true << 2 << true << true;
        QTest::newRow("two heads closed, joint")
            << kMultiHeadClosed << kTwoHeadClicks << true << 2 << true << true;
    }

    void handlesReshapeTheMark()
    {
        QFETCH(QString, guid);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(bool, doubleClick);
        QFETCH(int, handle);
        QFETCH(bool, joint);
        QFETCH(bool, positive);

        QVERIFY(m_fixture.chooseCreator(guid));
        enter(clicks, doubleClick);
        QPointer<ZSymbol> drawn = designer().symbolSelection().value(0);
        QVERIFY(drawn);
        auto *shape = qobject_cast<ZStyleShape *>(drawn->visual());
        QVERIFY(shape);
        auto *geometry = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
        QVERIFY(geometry && geometry->mark());
        const QList<QPointF> inner = innerPoints(geometry);
        QCOMPARE(inner.size(), clicks.size());
        // Two head handles and one joint handle.
        QCOMPARE(outerPoints(geometry).size(), 3);

        designer().unselectAll();
        QTest::mouseMove(m_window, kAside);
        const QImage shown = m_fixture.grabWindow();
        const QList<double> factors = geometry->mark()->factors();

        designer().select(drawn.data(), true);
        designer().enterEdit();
        QVERIFY(qobject_cast<ZShapeEditor *>(m_view->currentTool()));
        QVERIFY(m_fixture.renderFrame());
        const int index = inner.size() + handle;
        const QPointF start = geometry->controlPoint(index);
        QPointF end;
        if (joint) {
            // Towards the heads: from the base into the middle of the mark.
            end = along(start, centroid(inner) - start, 30);
        } else {
            // Away from the head's tip, the inner point nearest the handle.
            QPointF tip = inner.first();
            for (const QPointF &point : inner) {
                if (QLineF(point, start).length() < QLineF(tip, start).length())
                    tip = point;
            }
            end = along(start, start - tip, 20);
        }
        const QPoint from = ZPageViewFixture::toWindow(shape, start);
        const QPoint to = ZPageViewFixture::toWindow(shape, end);
        const int steps = history().undoStack()->index();
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(m_window, (from + to) / 2);
        QTest::mouseMove(m_window, to);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(history().undoStack()->index(), steps + 1);

        // One factor changed: a head's grew, the joint's took the pointer's side.
        const QList<double> changed = geometry->mark()->factors();
        QCOMPARE(changed.size(), factors.size());
        QList<int> differing;
        for (int i = 0; i < factors.size(); ++i) {
            QVERIFY2(qIsFinite(changed.at(i)), qPrintable(text(changed)));
            if (!qFuzzyCompare(1 + changed.at(i), 1 + factors.at(i)))
                differing << i;
        }
        QVERIFY2(differing.size() == 1, qPrintable(text(factors) + " -> " + text(changed)));
        const double before = factors.at(differing.first());
        const double after = changed.at(differing.first());
        if (joint) {
            QVERIFY2(near(geometry->controlPoint(index), end, 2),
                     qPrintable(text(geometry->controlPoint(index))));
            if (positive)
                QVERIFY2(after > 0, qPrintable(text(changed)));
        } else {
            QVERIFY2(after > before, qPrintable(text(factors) + " -> " + text(changed)));
        }
        QCOMPARE(innerPoints(geometry), inner);

        designer().unselectAll();
        QTest::mouseMove(m_window, kAside);
        const QImage reshaped = m_fixture.grabWindow();
        const int differingCount = ZTestPictures::differingPixels(reshaped, shown, 0);
        QVERIFY2(differingCount > 50, qPrintable(QString::number(differingCount)));
        // The undo puts the handle back where it was; the factor follows it up to the precision
        // of the view's mapping of the pointer.
        history().undo();
        const QList<double> undone = geometry->mark()->factors();
        QCOMPARE(undone.size(), factors.size());
        for (int i = 0; i < factors.size(); ++i)
            QVERIFY2(nearScaled(undone.at(i), factors.at(i), 1e-4), qPrintable(text(undone)));
        QVERIFY(near(geometry->controlPoint(index), start, 1e-3));
        QCOMPARE(m_fixture.grabWindow(), shown);
    }

    // A mark drawn and reshaped through its handles, saved and opened again, has the points
    // and factors it was saved with and shows the same pixels.
    void savedMarkReopens_data()
    {
        QTest::addColumn<QString>("guid");
        QTest::addColumn<QList<QPoint>>("clicks");
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("pincer") << kPincer << kPincerClicks << false;
        QTest::newRow("two heads") << kMultiHead << kTwoHeadClicks << true;
        QTest::newRow("two heads, closed") << kMultiHeadClosed << kTwoHeadClicks << true;
    }

    void savedMarkReopens()
    {
        QFETCH(QString, guid);
        QFETCH(QList<QPoint>, clicks);
        QFETCH(bool, doubleClick);

        // The frames compare the mark alone.
        for (ZSymbol *symbol : m_fixture.symbols())
            symbol->setVisibleVs(false);
        QVERIFY(m_fixture.chooseCreator(guid));
        enter(clicks, doubleClick);
        ZSymbol *drawn = designer().symbolSelection().value(0);
        QVERIFY(drawn);
        auto *geometry = qobject_cast<ZMilitaryGeometry *>(
            qobject_cast<ZStyleShape *>(drawn->visual())->geometry());
        QVERIFY(geometry && geometry->mark());
        // Every factor away from its default: both heads longer, the joint moved in.
        const QList<double> defaults = geometry->mark()->factors();
        const QList<QPointF> inner = innerPoints(geometry);
        const QList<QPointF> handles = outerPoints(geometry);
        QCOMPARE(handles.size(), 3);
        for (int i = 0; i < 2; ++i) {
            QPointF tip = inner.first();
            for (const QPointF &point : inner) {
                if (QLineF(point, handles.at(i)).length() < QLineF(tip, handles.at(i)).length())
                    tip = point;
            }
            geometry->setControlPoint(
                inner.size() + i, along(handles.at(i), handles.at(i) - tip, 15 + 10 * i), 0, false);
        }
        geometry->setControlPoint(
            inner.size() + 2, along(handles.at(2), centroid(inner) - handles.at(2), 25), 0, false);
        const QList<double> factors = geometry->mark()->factors();
        QCOMPARE(factors.size(), defaults.size());
        for (int i = 0; i < factors.size(); ++i)
            QVERIFY2(factors.at(i) != defaults.at(i), qPrintable(text(factors)));
        const QList<QPointF> points = innerPoints(geometry);

        designer().unselectAll();
        QTest::mouseMove(m_window, kAside);
        const QImage saved = m_fixture.grabWindow();
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QUrl file = QUrl::fromLocalFile(folder.filePath(QStringLiteral("marks.zis")));
        QVERIFY(document().save(file));
        document().close();
        QVERIFY(document().open(file));
        m_fixture.showPage(1.0, QPointF(100, 100));

        ZMilitaryGeometry *reopened = nullptr;
        QVERIFY(document().mainStage());
        for (ZSymbol *symbol : document().mainStage()->symbolChildren()) {
            auto *shape = qobject_cast<ZStyleShape *>(symbol->visual());
            if (shape && shape->guidTemplate() == guid)
                reopened = qobject_cast<ZMilitaryGeometry *>(shape->geometry());
        }
        QVERIFY(reopened && reopened->mark());
        QCOMPARE(reopened->mark()->factors(), factors);
        QCOMPARE(innerPoints(reopened), points);
        QTest::mouseMove(m_window, kAside);
        QCOMPARE(m_fixture.grabWindow(), saved);
    }

private:
    // A click at each point, the last one a double click when doubleClick is set.
    void enter(const QList<QPoint> &points, bool doubleClick)
    {
        for (int i = 0; i < points.size(); ++i) {
            QTest::mouseMove(m_window, points.at(i));
            if (doubleClick && i == points.size() - 1)
                QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, points.at(i));
            else
                QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, points.at(i));
        }
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZLibraryMilitary)
#include "tst_zlibrarymilitary.moc"
