// A page of 2,000 styled rectangles in the page view: during a zoom or pan gesture the painters
// only scale what they rendered before, and once the view settles each painter of a shape in
// view repaints sharp at most once while painters of shapes out of view never paint and are
// hidden. The settled picture and a grab of the stage equal those of painters that refit at
// every step. Shapes smaller on the screen than the detail size keep their pictures at a zoom
// step; those that grow past it render sharp. Shapes that an opaque rectangle above them
// covers are hidden at the settle and paint nothing; a change that could let them show brings
// them back in the next frame.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "runtime/ZGrabImage.h"
#include "view/ZExplorer.h"
#include "visuals/ZStylePainterRefit.h"
#include "visuals/ZStyleShape.h"

#include <QDebug>
#include <QImage>
#include <QQuickView>
#include <QVector>

#include <climits>

namespace {

const int kColumns = 50;
const int kRows = 40;
const double kCellWidth = 16;
const double kCellHeight = 15;
const int kWait = 20000;
// A page with more styled shapes refits after its gestures.
const int kDeferredLimit = 100;
// Long enough that no settle falls between the steps of a gesture.
const int kGestureDelay = 60000;

// What happens to the rectangle lying over part of the grid.
enum class LidChange { None, Moved, Translucent, SymbolOpacity, Hidden, Lowered, Deleted };

// A colour per cell, so that a painter showing the wrong part or scale shows in the picture.
QColor cellColour(int column, int row)
{
    return QColor(40 + (column * 37) % 200, 30 + (row * 53) % 200,
                  60 + ((column + row) * 29) % 180);
}

} // namespace

class TestZLargePageView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        m_limit = ZStylePainterRefit::immediateLimit();
        m_delay = ZStylePainterRefit::settleDelay();
        m_detail = ZStylePainterRefit::detailSize();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        // The deferred refit on (the grid is far above the limit).
        ZStylePainterRefit::setImmediateLimit(kDeferredLimit);
        ZStylePainterRefit::setSettleDelay(m_delay);
        ZStylePainterRefit::setDetailSize(m_detail);
        QVERIFY(m_fixture.setUpPage());
        // Only the grid: the standard symbols go.
        for (ZSymbol *symbol : m_fixture.symbols())
            delete symbol;
        m_shapes.clear();
        m_cells.clear();
    }

    void cleanup()
    {
        m_shapes.clear();
        m_cells.clear();
        m_fixture.tearDownPage();
        ZStylePainterRefit::setImmediateLimit(m_limit);
        ZStylePainterRefit::setSettleDelay(m_delay);
        ZStylePainterRefit::setDetailSize(m_detail);
    }

    // Zooming in about the view centre in five steps from the fitted view: no painter paints
    // during the gesture; after it, each shape in view is painted sharp exactly once and none
    // outside the view is painted.
    void zoomGesture()
    {
        QVERIFY(addGrid());
        settleAt(1.0, QPointF(100, 100));
        const QVector<int> before = paintCounts();
        ZStylePainterRefit::setSettleDelay(kGestureDelay);
        double zoom = 1.0;
        for (int step = 0; step < 5; ++step) {
            zoom *= 1.25;
            m_fixture.explorer()->setPageZoomRatio(zoom);
            QVERIFY(waitForFrame(m_fixture.window()));
            QCOMPARE(paintCounts(), before);
        }
        QVERIFY(refitPending());
        ZStylePainterRefit::setSettleDelay(0);
        waitForSettle();

        const QVector<int> after = paintCounts();
        int inView = 0;
        for (int i = 0; i < m_shapes.size(); ++i) {
            const bool shown = showsInView(i);
            inView += shown ? 1 : 0;
            if (after.at(i) != before.at(i) + (shown ? 1 : 0)) {
                qWarning() << "cell" << m_cells.at(i) << (shown ? "in view" : "out of view")
                           << "painted" << after.at(i) - before.at(i) << "times";
                QFAIL("a painter repainted other than once in view, never out of it");
            }
        }
        QVERIFY(inView > 100);
        QVERIFY(inView < m_shapes.size() / 2);
    }

    // Panning at zoom 4: no painter paints during the gesture; after it only the shapes that
    // came into view (or show another part now) paint, once; shapes that stayed wholly in view
    // and shapes out of view do not.
    void panGesture()
    {
        QVERIFY(addGrid());
        settleAt(4.0, QPointF(-1100, -800));
        const QVector<int> before = paintCounts();
        QVector<bool> wasInside;
        QVector<bool> wasShown;
        for (int i = 0; i < m_shapes.size(); ++i) {
            wasInside.append(liesInside(i));
            wasShown.append(showsInView(i));
        }
        ZStylePainterRefit::setSettleDelay(kGestureDelay);
        QPointF offset = m_fixture.explorer()->pageOffset();
        for (int step = 0; step < 4; ++step) {
            offset += QPointF(-37, -23);
            m_fixture.explorer()->setPageOffset(offset);
            QVERIFY(waitForFrame(m_fixture.window()));
            QCOMPARE(paintCounts(), before);
        }
        ZStylePainterRefit::setSettleDelay(0);
        waitForSettle();

        const QVector<int> after = paintCounts();
        int entered = 0;
        for (int i = 0; i < m_shapes.size(); ++i) {
            const int paints = after.at(i) - before.at(i);
            if (!showsInView(i)) {
                QCOMPARE(paints, 0);
            } else if (wasInside.at(i) && liesInside(i)) {
                QCOMPARE(paints, 0);
            } else {
                QVERIFY(paints <= 1);
                if (!wasShown.at(i))
                    QCOMPARE(paints, 1);
                entered += paints;
            }
        }
        QVERIFY(entered > 0);
    }

    // After a gesture from the fitted view to a corner at zoom 4, the painters of shapes out of
    // view are hidden, those in view shown.
    void outOfViewHidden()
    {
        QVERIFY(addGrid());
        settleAt(1.0, QPointF(100, 100));
        ZStylePainterRefit::setSettleDelay(kGestureDelay);
        m_fixture.showPage(4.0, QPointF(-1100, -800));
        QVERIFY(waitForFrame(m_fixture.window()));
        ZStylePainterRefit::setSettleDelay(0);
        waitForSettle();
        int shown = 0;
        for (int i = 0; i < m_shapes.size(); ++i) {
            QCOMPARE(m_shapes.at(i)->painter()->isVisible(), showsInView(i));
            shown += showsInView(i) ? 1 : 0;
        }
        QVERIFY(shown > 100);
        QVERIFY(shown < m_shapes.size() / 4);
    }

    // The settled picture and a grab of the stage equal, within 1 per channel, those of
    // painters refitted at every step (the deferred refit switched off).
    void settledPictureEqualsImmediateRefit_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        QTest::newRow("fitted") << 1.0 << QPointF(100, 100);
        QTest::newRow("zoom 4") << 4.0 << QPointF(-1103.5, -797.25);
    }

    void settledPictureEqualsImmediateRefit()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        const QString row = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');
        QVERIFY(addGrid());

        // Deferred: a gesture from the other end of the zoom range, then the settle.
        settleAt(zoom == 1.0 ? 4.0 : 1.0, QPointF(100, 100));
        ZStylePainterRefit::setSettleDelay(kGestureDelay);
        m_fixture.showPage((zoom + 1.0) / 2, offset / 2);
        QVERIFY(waitForFrame(m_fixture.window()));
        m_fixture.showPage(zoom, offset);
        ZStylePainterRefit::setSettleDelay(0);
        waitForSettle();
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage deferred = m_fixture.grabWindow();
        const QImage deferredGrab = grabStage();
        m_fixture.saveScreenshot(deferred, QStringLiteral("largepage-deferred-") + row);

        // Immediate: the same steps with every painter refitting at each.
        ZStylePainterRefit::setImmediateLimit(INT_MAX);
        m_fixture.showPage(zoom == 1.0 ? 4.0 : 1.0, QPointF(100, 100));
        QVERIFY(waitForFrame(m_fixture.window()));
        m_fixture.showPage((zoom + 1.0) / 2, offset / 2);
        QVERIFY(waitForFrame(m_fixture.window()));
        m_fixture.showPage(zoom, offset);
        QVERIFY(!refitPending());
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage immediate = m_fixture.grabWindow();
        const QImage immediateGrab = grabStage();
        m_fixture.saveScreenshot(immediate, QStringLiteral("largepage-immediate-") + row);

        QVERIFY(!deferred.isNull());
        QCOMPARE(ZTestPictures::differingPixels(deferred, immediate, 1), 0);
        QVERIFY(!deferredGrab.isNull());
        QCOMPARE(ZTestPictures::differingPixels(deferredGrab, immediateGrab, 1), 0);
        // The grab shows every shape, also those out of view (whose painters were blank).
        const double grabScale = deferredGrab.width() / double(ZPageViewFixture::kStageWidth);
        for (const QPoint &cell : { QPoint(0, 0), QPoint(kColumns - 1, kRows - 1) }) {
            const QPointF centre(cell.x() * kCellWidth + 8, cell.y() * kCellHeight + 7);
            const QColor shown = deferredGrab.pixelColor((centre * grabScale).toPoint());
            const QColor expected = cellColour(cell.x(), cell.y());
            QVERIFY2(ZTestCompare::nearRgb(shown, expected, 2), qPrintable(shown.name()));
        }
    }

    // A zoom step on the grid (paint rectangles of 15 x 13 units) from pictures rendered at
    // from to the view at to, with the detail size of 12 pixels. Cells that stay below it,
    // with pictures within a factor of 2 of the new magnification, keep them: no painter
    // paints, and each cell still shows its colour. Otherwise every cell paints once and the
    // window equals painters rendered at to. The stage's grab equals that of painters
    // rendered at to either way: a grab never uses a kept picture.
    void smallShapesKeepPictures_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("renders");
        QTest::newRow("stays small") << 0.6 << 0.75 << false;
        QTest::newRow("zoomed out, small") << 0.75 << 0.5 << false;
        QTest::newRow("grows past the detail size") << 0.75 << 1.0 << true;
        QTest::newRow("picture too coarse") << 0.2 << 0.5 << true;
        QTest::newRow("picture too fine") << 0.8 << 0.35 << true;
    }

    void smallShapesKeepPictures()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, renders);
        const QPointF offset(100, 100);
        ZStylePainterRefit::setDetailSize(12);
        QVERIFY(addGrid());
        // Every painter rendered at from.
        ZStylePainterRefit::setDetailSize(0);
        settleAt(from, offset);
        ZStylePainterRefit::setDetailSize(12);
        const QVector<int> before = paintCounts();
        settleAt(to, offset);
        const QVector<int> after = paintCounts();
        for (int i = 0; i < m_shapes.size(); ++i) {
            QVERIFY(liesInside(i));
            if (after.at(i) != before.at(i) + (renders ? 1 : 0)) {
                qWarning() << "cell" << m_cells.at(i) << "painted" << after.at(i) - before.at(i)
                           << "times";
                QFAIL("a painter did not keep its picture or did not render sharp once");
            }
        }
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage deferred = m_fixture.grabWindow();
        const QImage deferredGrab = grabStage();

        // Painters rendered at to.
        ZStylePainterRefit::setImmediateLimit(INT_MAX);
        ZStylePainterRefit::setDetailSize(0);
        m_fixture.showPage(from, offset);
        QVERIFY(waitForFrame(m_fixture.window()));
        m_fixture.showPage(to, offset);
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage direct = m_fixture.grabWindow();
        const QImage directGrab = grabStage();

        QVERIFY(!deferred.isNull() && !direct.isNull());
        if (renders) {
            QCOMPARE(ZTestPictures::differingPixels(deferred, direct, 1), 0);
        } else {
            // A kept picture lies where the shape is: the middle of each cell shows its fill.
            const double ratio = deferred.width() / double(ZPageViewFixture::kViewWidth);
            for (int i = 0; i < m_shapes.size(); ++i) {
                const QPointF middle = viewRectOf(i).center() * ratio;
                const QColor shown = deferred.pixelColor(middle.toPoint());
                const QColor expected = direct.pixelColor(middle.toPoint());
                QVERIFY2(ZTestCompare::nearRgb(shown, expected, 2),
                         qPrintable(shown.name() + QLatin1Char(' ') + expected.name()));
            }
        }
        QVERIFY(!deferredGrab.isNull());
        QCOMPARE(ZTestPictures::differingPixels(deferredGrab, directGrab, 1), 0);
    }

    // An opaque rectangle over part of the grid: the cells it covers are hidden at the settle
    // and paint nothing at the next one, nor for a grab of the stage, while the window and the
    // grab show the same as with every painter refitted. After a change to the rectangle, one
    // frame later, the window and the grab again show the same as painters refitted at once.
    void coveredShapesHidden_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("unchanged") << int(LidChange::None);
        QTest::newRow("moved away") << int(LidChange::Moved);
        QTest::newRow("fill made translucent") << int(LidChange::Translucent);
        QTest::newRow("symbol made translucent") << int(LidChange::SymbolOpacity);
        QTest::newRow("hidden") << int(LidChange::Hidden);
        QTest::newRow("lowered below the grid") << int(LidChange::Lowered);
        QTest::newRow("deleted") << int(LidChange::Deleted);
    }

    void coveredShapesHidden()
    {
        QFETCH(int, change);
        QVERIFY(addGrid());
        const QRectF lidRect(0, 0, 180, 170);
        ZSymbol *lid = lidSymbol(lidRect);
        m_fixture.stage()->appendSymbol(lid);
        ZStyleShape *lidShape = ZPageViewFixture::shapeOf(lid);
        QVERIFY(lidShape);
        const QPointF offset(100, 100);
        settleAt(1.0, offset);

        // Well inside the lid, and well clear of it.
        QVector<int> covered;
        QVector<int> clear;
        for (int i = 0; i < m_shapes.size(); ++i) {
            if (lidRect.contains(m_cells.at(i).adjusted(-20, -20, 20, 20)))
                covered.append(i);
            else if (!lidRect.intersects(m_cells.at(i).adjusted(-3, -3, 3, 3)) && showsInView(i))
                clear.append(i);
        }
        QVERIFY(covered.size() > 50);
        for (int i : qAsConst(covered))
            QVERIFY2(!m_shapes.at(i)->painter()->isVisible(), qPrintable(QString::number(i)));
        for (int i : qAsConst(clear))
            QVERIFY(m_shapes.at(i)->painter()->isVisible());
        const QVector<int> before = paintCounts();
        settleAt(1.25, offset);
        const QVector<int> after = paintCounts();
        for (int i : qAsConst(covered))
            QCOMPARE(after.at(i), before.at(i));

        // The frames after the change alone must show it: no settle runs before the grabs. (A
        // symbol's new box is also reported as a step of the view, and the settle that step
        // would start could otherwise run before, during or after the grabs, as the machine's
        // load has it.)
        ZStylePainterRefit::setSettleDelay(kGestureDelay);
        switch (LidChange(change)) {
        case LidChange::None:
            break;
        case LidChange::Moved:
            lid->setPosition(QPointF(500, 300));
            break;
        case LidChange::Translucent:
            lidShape->setBrush(QBrush(QColor(30, 90, 160, 120)));
            break;
        case LidChange::SymbolOpacity:
            lid->setOpacity(0.5);
            break;
        case LidChange::Hidden:
            lid->setVisible(false);
            break;
        case LidChange::Lowered:
            lid->setZ(0);
            break;
        case LidChange::Deleted:
            delete lid;
            break;
        }
        QVERIFY(waitForFrame(m_fixture.window()));
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage deferred = m_fixture.grabWindow();
        const QVector<int> beforeGrab = paintCounts();
        const QImage deferredGrab = grabStage();
        QVERIFY(waitForStillWindow(m_fixture.window()));
        if (LidChange(change) == LidChange::None) {
            const QVector<int> afterGrab = paintCounts();
            for (int i : qAsConst(covered)) {
                QCOMPARE(afterGrab.at(i), beforeGrab.at(i));
                QVERIFY(!m_shapes.at(i)->painter()->isVisible());
            }
        }

        ZStylePainterRefit::setImmediateLimit(INT_MAX);
        m_fixture.showPage(1.0, offset);
        QVERIFY(waitForFrame(m_fixture.window()));
        m_fixture.showPage(1.25, offset);
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage immediate = m_fixture.grabWindow();
        const QImage immediateGrab = grabStage();
        QVERIFY(!deferredGrab.isNull());
        QCOMPARE(ZTestPictures::differingPixels(deferredGrab, immediateGrab, 1), 0);
        QVERIFY(!deferred.isNull());
        m_fixture.saveScreenshot(
            deferred,
            QStringLiteral("largepage-covered-") +
                QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        QCOMPARE(ZTestPictures::differingPixels(deferred, immediate, 1), 0);
    }

    // A page whose shapes lie apart hides nothing at any zoom; once a rectangle moves over
    // others, the next settle hides those it covers, and moved away again it shows them.
    void coveringOnceShapesMeet()
    {
        QVERIFY(addGrid());
        const QRectF lidRect(0, 0, 180, 170);
        ZSymbol *lid = lidSymbol(lidRect);
        lid->setPosition(QPointF(kColumns * kCellWidth + 40, 0));
        m_fixture.stage()->appendSymbol(lid);
        ZStylePainterRefit *refit = ZStylePainterRefit::forView(m_fixture.explorer());
        QVERIFY(refit);
        const QPointF offset(100, 100);
        settleAt(1.0, offset);
        QCOMPARE(refit->coveredCount(), 0);
        settleAt(2.0, offset);
        QCOMPARE(refit->coveredCount(), 0);

        QVector<int> covered;
        for (int i = 0; i < m_shapes.size(); ++i) {
            if (lidRect.contains(m_cells.at(i).adjusted(-20, -20, 20, 20)))
                covered.append(i);
        }
        QVERIFY(covered.size() > 50);
        lid->setPosition(lidRect.topLeft());
        settleAt(1.25, offset);
        for (int i : qAsConst(covered))
            QVERIFY2(refit->hidesCovered(m_shapes.at(i)), qPrintable(QString::number(i)));

        lid->setPosition(QPointF(kColumns * kCellWidth + 40, 0));
        settleAt(1.0, offset);
        QCOMPARE(refit->coveredCount(), 0);
        for (int i : qAsConst(covered)) {
            if (showsInView(i))
                QVERIFY(m_shapes.at(i)->painter()->isVisible());
        }
    }

    // A symbol moved while the view stays (a selection drag re-applies the view at each move)
    // starts no covering pass: what the moved rectangle covered shows again in the next frame,
    // the shapes it lies over now stay shown, and the next zoom step hides them.
    void movedSymbolStartsNoCovering()
    {
        QVERIFY(addGrid());
        const QRectF lidRect(0, 0, 180, 170);
        ZSymbol *lid = lidSymbol(lidRect);
        m_fixture.stage()->appendSymbol(lid);
        ZStylePainterRefit *refit = ZStylePainterRefit::forView(m_fixture.explorer());
        QVERIFY(refit);
        const QPointF offset(100, 100);
        settleAt(1.25, offset);
        const QPointF moved(300, 200);
        QVector<int> before;
        QVector<int> after;
        for (int i = 0; i < m_shapes.size(); ++i) {
            if (lidRect.contains(m_cells.at(i).adjusted(-20, -20, 20, 20)))
                before.append(i);
            if (lidRect.translated(moved).contains(m_cells.at(i).adjusted(-20, -20, 20, 20)))
                after.append(i);
        }
        QVERIFY(before.size() > 50 && after.size() > 50);
        for (int i : qAsConst(before))
            QVERIFY(refit->hidesCovered(m_shapes.at(i)));

        for (int step = 1; step <= 4; ++step) {
            lid->setPosition(moved * step / 4);
            m_fixture.explorer()->updateView();
            QVERIFY(waitForFrame(m_fixture.window()));
        }
        waitForSettle();
        for (int i : qAsConst(before))
            QVERIFY2(m_shapes.at(i)->painter()->isVisible(), qPrintable(QString::number(i)));
        for (int i : qAsConst(after)) {
            QVERIFY2(!refit->hidesCovered(m_shapes.at(i)), qPrintable(QString::number(i)));
            QVERIFY(m_shapes.at(i)->painter()->isVisible());
        }

        settleAt(1.0, offset);
        for (int i : qAsConst(after))
            QVERIFY2(refit->hidesCovered(m_shapes.at(i)), qPrintable(QString::number(i)));
    }

    // A grab at a quarter pixel per unit (a preview's scale, coarser than the view's covering
    // allows) leaves out the shapes covered with room to spare at its own scale, and shows the
    // same picture as with every shape rendered whole.
    void smallGrabLeavesCoveredShapes()
    {
        QVERIFY(addGrid());
        const QRectF lidRect(0, 0, 180, 170);
        ZSymbol *lid = lidSymbol(lidRect);
        m_fixture.stage()->appendSymbol(lid);
        // At zoom 2 a whole shape's picture (one pixel per unit) differs from the view's.
        const QPointF offset(100, 100);
        settleAt(2.0, offset);
        // Room to spare at a quarter pixel: 3 pixels are 12 units, inside the lid's outline and
        // around the cell's paint rectangle.
        QVector<int> covered;
        for (int i = 0; i < m_shapes.size(); ++i) {
            if (lidRect.contains(m_cells.at(i).adjusted(-30, -30, 30, 30)))
                covered.append(i);
        }
        QVERIFY(covered.size() > 20);
        const QSize size(qRound(m_fixture.stage()->width() / 4),
                         qRound(m_fixture.stage()->height() / 4));

        const QVector<int> before = paintCounts();
        const QImage deferred = grabStage(size);
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QVector<int> after = paintCounts();
        for (int i : qAsConst(covered))
            QCOMPARE(after.at(i), before.at(i));

        ZStylePainterRefit::setImmediateLimit(INT_MAX);
        m_fixture.showPage(1.0, offset);
        QVERIFY(waitForFrame(m_fixture.window()));
        m_fixture.showPage(2.0, offset);
        QVERIFY(waitForStillWindow(m_fixture.window()));
        const QImage whole = grabStage(size);
        QVERIFY(!deferred.isNull());
        QCOMPARE(deferred.size(), whole.size());
        QCOMPARE(ZTestPictures::differingPixels(deferred, whole, 1), 0);
    }

private:
    // An opaque blue rectangle above every cell of the grid; the caller puts it on the page.
    static ZSymbol *lidSymbol(const QRectF &rect)
    {
        ZSymbol *lid = ZPageViewFixture::rectangleSymbol(rect, QBrush(QColor(30, 90, 160)),
                                                         QPen(Qt::black, 1));
        lid->setZ(kColumns * kRows + 10);
        return lid;
    }

    // The grid of 50 x 40 rectangles, each filled with its own colour and outlined.
    bool addGrid()
    {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const QRectF cell(column * kCellWidth + 2, row * kCellHeight + 2, 12, 10);
                ZSymbol *symbol = ZPageViewFixture::rectangleSymbol(
                    cell, QBrush(cellColour(column, row)), QPen(Qt::black, 1));
                symbol->setZ(row * kColumns + column + 1);
                m_fixture.stage()->appendSymbol(symbol);
                m_shapes.append(ZPageViewFixture::shapeOf(symbol));
                m_cells.append(cell);
            }
        }
        return m_shapes.size() == kColumns * kRows;
    }

    void settleAt(double zoom, const QPointF &offset)
    {
        m_fixture.showPage(zoom, offset);
        waitForSettle();
    }

    void waitForSettle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!refitPending(), kWait);
        QVERIFY(waitForFrame(m_fixture.window()));
    }

    QVector<int> paintCounts() const
    {
        QVector<int> counts;
        counts.reserve(m_shapes.size());
        for (ZStyleShape *shape : m_shapes)
            counts.append(shape->painter()->paintCount());
        return counts;
    }

    // The cell's paint rectangle (one unit around its box) in view coordinates.
    QRectF viewRectOf(int i) const
    {
        const QRectF paint = m_cells.at(i).adjusted(-1.5, -1.5, 1.5, 1.5);
        return m_fixture.explorer()->mapRectFromStage(paint);
    }

    bool showsInView(int i) const
    {
        const QRectF rect = viewRectOf(i);
        return rect.right() > 0 && rect.bottom() > 0 &&
            rect.left() < ZPageViewFixture::kViewWidth &&
            rect.top() < ZPageViewFixture::kViewHeight;
    }

    bool liesInside(int i) const
    {
        return QRectF(0, 0, ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight)
            .contains(viewRectOf(i));
    }

    QImage grabStage(const QSize &size = QSize())
    {
        QImage image;
        bool done = false;
        if (!ZGrabImage::instance().grabItem(
                m_fixture.stage(),
                [&](QImage grabbed) {
                    image = grabbed;
                    done = true;
                },
                true, size))
            return QImage();
        if (!QTest::qWaitFor([&] { return done; }, kWait))
            return QImage();
        return image;
    }

    bool refitPending() const
    {
        ZStylePainterRefit *refit = ZStylePainterRefit::forView(m_fixture.explorer());
        return refit && refit->pending();
    }

    ZPageViewFixture m_fixture;
    QVector<ZStyleShape *> m_shapes;
    QVector<QRectF> m_cells;
    int m_limit = 0;
    int m_delay = 0;
    int m_detail = 0;
};

ZEKRA_TEST_MAIN(TestZLargePageView)
#include "tst_zlargepageview.moc"
