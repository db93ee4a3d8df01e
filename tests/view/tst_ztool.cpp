// The tool base on the page view of a shown window: hit tests of the design page's symbols,
// the handle points and the accumulated rotation, the painted overlay (checked by the pixels
// of a window grab) and the install protocol.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZEditor.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZCreator.h"
#include "view/ZExplorer.h"
#include "view/ZPan.h"
#include "visuals/ZStyleShape.h"

#include <QAtomicInteger>
#include <QPainter>
#include <QQmlProperty>
#include <QQuickView>
#include <QSignalSpy>

#include <memory>

namespace {

// A tool whose protected hit tests the test calls.
class ProbeTool : public ZTool
{
public:
    using ZTool::hitTest;
    using ZTool::hitTests;
    using ZTool::ZTool;
};

// A tool that fills one rectangle of its overlay with a colour the test sets.
class PaintTool : public ZTool
{
public:
    // In overlay coordinates, which equal view pixels once the tool fills the view, so the test
    // can look up the same numbers in a window grab. The centre is (239, 234), as QRect rounds the
    // middle of 220 to 259 and of 220 to 249 down.
    static constexpr QRect kArea = QRect(220, 220, 40, 30);

    // With the overlay made at construction, installing the tool is enough to get paint() called.
    PaintTool() { setUsePaintedCanvas(true); }
    // Stores the colour and requests no repaint: the caller must call update() or change the view
    // before the new colour shows. The release here pairs with the acquire in paint().
    void setColor(const QColor &color) { m_rgb.storeRelease(color.rgb()); }
    void paint(QPainter *painter) override
    {
        // On the render thread: only the atomic colour is read.
        painter->fillRect(kArea, QColor::fromRgb(m_rgb.loadAcquire()));
    }

private:
    // Packed into 32 bits because a QColor does not fit an atomic integer. The starting value is
    // what the first frame shows before a test sets a colour.
    QAtomicInteger<quint32> m_rgb { QColor(Qt::magenta).rgb() };
};

// A plain visual of the given size whose box is its own rectangle: hit tests use that box.
ZSymbol *boxSymbol(ZPage *page, const QRectF &rect)
{
    auto *visual = new ZSymbolVisual();
    visual->setSize(rect.size());
    // The box is in the visual's own coordinates and so starts at (0, 0); the place on the page
    // goes into the symbol's position. For (700, 200, 4, 4) the box is (0, 0, 4, 4) and the
    // position (700, 200).
    visual->setBbxOnSelf(QRectF(QPointF(0, 0), rect.size()));
    visual->setEditorRect(QRectF(QPointF(0, 0), rect.size()));
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    symbol->setSize(rect.size());
    symbol->setPosition(rect.topLeft());
    // Read before the symbol is appended, so the z comes from what the page already holds.
    symbol->setZ(page->topLayerZ());
    page->appendSymbol(symbol);
    return symbol;
}

using ZTestCompare::near;
using ZTestCompare::nearRgb;

} // namespace

// One window serves the whole class, while init() and cleanup() give each test, and each data row,
// a page of its own. A slot ending in _data fills the table for the slot of the same name, which
// then runs once per row.
class TestZTool : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A tool made before the core starts has no engine to belong to.
        {
            // The inner scope destroys this tool before the fixture starts the core.
            ProbeTool early;
            QCOMPARE(early.parent(), nullptr);
        }
        // If this fails, Qt Test runs none of the test functions, so they may rely on a started
        // window.
        QVERIFY(m_fixture.start());
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    void shapeHitNearOutline_data();
    void shapeHitNearOutline();
    void wideStrokeHitBeyondPath_data();
    void wideStrokeHitBeyondPath();
    void smallSymbolOffersTwentyPixels_data();
    void smallSymbolOffersTwentyPixels();
    void groupIsHitAsAWhole();
    void topmostFirstSkippingLockedAndHidden_data();
    void topmostFirstSkippingLockedAndHidden();
    void pathHitTest();

    void handlePoints_data();
    void handlePoints();
    void handlesFollowATurnedGroup();
    void accumulatedRotation_data();
    void accumulatedRotation();
    void cachedHandlesAndSnapshot();

    void overlayCreatedOnceInWholePixels();
    void overlayDrawnAboveThePage();

    void installProtocol_data();
    void installProtocol();
    void isUsingFalseOnAnotherToolChangesNothing();
    void nameParentAndKind();
    void qmlToolInstallsByIsUsing();

private:
    ZStage *stage() const { return m_fixture.stage(); }
    // Maps through the item's position, rotation and the page's zoom to view pixels, the unit the
    // hit tests and handle points work in.
    QPointF viewPoint(QQuickItem *item, const QPointF &point) const
    {
        return m_fixture.explorer()->mapFromItem(item, point);
    }

    // Shared by all tests; what a test changes on the page must be undone by tearDownPage() and
    // setUpPage(), not by a new fixture.
    ZPageViewFixture m_fixture;
};

// Shape outlines ------------------------------------------------------------------------------

void TestZTool::shapeHitNearOutline_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<int>("penBrushSize"); // 0: the hairline pen
    QTest::addColumn<QPointF>("anchor"); // in the rectangle's coordinates
    // Negative is outside, since the anchor used with an offset is the middle of the left edge.
    QTest::addColumn<double>("dx"); // view pixels from the anchor
    QTest::addColumn<bool>("hit");

    const QPointF left(0, 50);
    const QPointF centre(50, 50);
    // The reach is half the 5 pixel square plus half the stroke: 2.5 + 0.5 = 3 view pixels at zoom
    // 1, so 2 hits on either side of the edge and 4 misses.
    QTest::newRow("hairline, 2 px outside") << 1.0 << false << 0 << left << -2.0 << true;
    QTest::newRow("hairline, 2 px inside") << 1.0 << false << 0 << left << 2.0 << true;
    QTest::newRow("hairline, 4 px outside") << 1.0 << false << 0 << left << -4.0 << false;
    // An unfilled shape is hit on its stroke and not in its interior; the next row shows that a
    // fill changes this.
    QTest::newRow("hairline, centre") << 1.0 << false << 0 << centre << 0.0 << false;
    QTest::newRow("filled, centre") << 1.0 << true << 0 << centre << 0.0 << true;
    QTest::newRow("filled, 4 px outside") << 1.0 << true << 0 << left << -4.0 << false;
    // The square stays 5 view pixels while the hairline grows to 4 pixels at zoom 4.
    QTest::newRow("zoom 4, hairline, 4 px outside") << 4.0 << false << 0 << left << -4.0 << true;
    // Half the square plus half the scaled hairline is 2.5 + 2 = 4.5 view pixels, which lies
    // between this row's 6 and the previous row's 4.
    QTest::newRow("zoom 4, hairline, 6 px outside") << 4.0 << false << 0 << left << -6.0 << false;
    // The pen brush strokes brushSize wide.
    QTest::newRow("pen brush 20, 11 px outside") << 1.0 << false << 20 << left << -11.0 << true;
    // Half of brush size 20 plus half the square is 12.5, so 11 pixels hit and 14 miss.
    QTest::newRow("pen brush 20, 14 px outside") << 1.0 << false << 20 << left << -14.0 << false;
}

void TestZTool::shapeHitNearOutline()
{
    QFETCH(double, zoom);
    QFETCH(bool, filled);
    QFETCH(int, penBrushSize);
    QFETCH(QPointF, anchor);
    QFETCH(double, dx);
    QFETCH(bool, hit);

    // Placed clear of the page's other symbols: a miss is expected to return null, and a neighbour
    // under the point would be returned instead.
    ZSymbol *rect = m_fixture.addRectangle(QRectF(600, 50, 100, 100),
                                           filled ? QBrush(Qt::yellow) : QBrush(Qt::NoBrush),
                                           QPen(Qt::black, 0));
    // Size 0 leaves the hairline pen from above in use; a positive size switches the shape to
    // stroking with its brush size.
    if (penBrushSize > 0) {
        ZStyleShape *shape = ZPageViewFixture::shapeOf(rect);
        shape->setBrushSize(penBrushSize);
        shape->setUsePenBrush(true);
    }
    // The middle of the rectangle's left edge at view (300, 300).
    m_fixture.showPage(zoom, QPointF(300 - 600 * zoom, 300 - 100 * zoom));
    // The offset is added after the mapping, so it stays in view pixels at every zoom. At zoom 4
    // the edge's middle, stage (600, 100), maps to 2400 - 2100 = 300 and 400 - 100 = 300, and an
    // offset of -4 is one stage unit.
    const QPointF at = viewPoint(rect, anchor) + QPointF(dx, 0);
    QCOMPARE(ZTool::hitTest_(stage(), at.x(), at.y()), hit ? rect : nullptr);
}

// A wide stroke reaches beyond the path's bounds, and a mitred corner further still; the hover
// test must still find it there.
void TestZTool::wideStrokeHitBeyondPath_data()
{
    QTest::addColumn<QPen>("pen");
    QTest::addColumn<QPointF>("at"); // in the rectangle's coordinates
    QTest::addColumn<bool>("hit");

    const QPen wide(Qt::black, 20, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    // Dropping the brush makes the stroke invisible but keeps the pen's width and solid style.
    QPen unpainted = wide;
    unpainted.setBrush(Qt::NoBrush);
    // Half the pen width plus half the 5 pixel square gives a reach of 12.5, so 11 is a hit and 14
    // in the next row is not.
    QTest::newRow("11 px left of the edge") << wide << QPointF(-11, 50) << true;
    QTest::newRow("14 px left of the edge") << wide << QPointF(-14, 50) << false;
    // The mitre fills the corner out to (-10, -10). The point (-9, -9) lies inside it, although it
    // is outside the path on both axes.
    QTest::newRow("mitred corner") << wide << QPointF(-9, -9) << true;
    QTest::newRow("beyond the mitred corner") << wide << QPointF(-14, -14) << false;
    // The rectangle is 100 high, so y = 111 is 11 pixels below its lower edge.
    QTest::newRow("11 px below the edge") << wide << QPointF(50, 111) << true;
    // The hit test goes by the stroke's geometry, not by whether the pen paints it.
    QTest::newRow("stroke of an unpainted pen") << unpainted << QPointF(-11, 50) << true;
}

void TestZTool::wideStrokeHitBeyondPath()
{
    QFETCH(QPen, pen);
    QFETCH(QPointF, at);
    QFETCH(bool, hit);

    ZSymbol *rect = m_fixture.addRectangle(QRectF(600, 50, 100, 100), QBrush(Qt::NoBrush), pen);
    // At zoom 1 the rectangle's units are view pixels, so the distances in the rows need no
    // scaling. The middle of its left edge comes to view (300, 300).
    m_fixture.showPage(1.0, QPointF(300 - 600, 300 - 100));
    const QPointF view = viewPoint(rect, at);
    QCOMPARE(ZTool::hitTest_(stage(), view.x(), view.y()), hit ? rect : nullptr);
}

// Small symbols -------------------------------------------------------------------------------

void TestZTool::smallSymbolOffersTwentyPixels_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("offset"); // view pixels from the symbol's centre
    QTest::addColumn<bool>("hit");

    // The symbol's own box reaches 2 pixels from its centre at zoom 1. A hit at 8 therefore comes
    // from the box grown to 20 pixels, which reaches 10, and 11 is a miss.
    QTest::newRow("zoom 1, 8 px right") << 1.0 << QPointF(8, 0) << true;
    QTest::newRow("zoom 1, 8 px down") << 1.0 << QPointF(0, 8) << true;
    QTest::newRow("zoom 1, 11 px right") << 1.0 << QPointF(11, 0) << false;
    QTest::newRow("zoom 1, 11 px up") << 1.0 << QPointF(0, -11) << false;
    // 16 view pixels wide: its own box reaches 8 pixels, the grown one 10.
    QTest::newRow("zoom 4, 9 px right") << 4.0 << QPointF(9, 0) << true;
    QTest::newRow("zoom 4, 11 px right") << 4.0 << QPointF(11, 0) << false;
}

void TestZTool::smallSymbolOffersTwentyPixels()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, offset);
    QFETCH(bool, hit);

    // The centre is stage (702, 202), which the next line puts at view (500, 400) for either zoom:
    // at zoom 4, 2808 - 2308 = 500 and 808 - 408 = 400.
    ZSymbol *small = boxSymbol(stage(), QRectF(700, 200, 4, 4));
    m_fixture.showPage(zoom, QPointF(500 - 702 * zoom, 400 - 202 * zoom));
    const QPointF centre = viewPoint(small, QPointF(2, 2));
    // Guards the rows: were the centre elsewhere, their offsets would probe the wrong pixels and a
    // miss could pass for the wrong reason.
    QVERIFY(near(centre, QPointF(500, 400), 1e-6));
    const QPointF at = centre + offset;
    QCOMPARE(ZTool::hitTest_(stage(), at.x(), at.y()), hit ? small : nullptr);
}

// Groups, stacking, lock and visibility -------------------------------------------------------

void TestZTool::groupIsHitAsAWhole()
{
    ZSymbol *group = m_fixture.addGroup(QRectF(600, 50, 150, 150), QStringLiteral("Group"));
    ZPage *inner = ZPageViewFixture::groupPage(group);
    ZSymbol *member = m_fixture.addRectangle(QRectF(10, 10, 50, 50), QBrush(Qt::darkCyan),
                                             QPen(Qt::NoPen), QString(), inner);
    // The middle of the 50 x 50 member, so the point is over the group and its member at once.
    const QPointF over = viewPoint(member, QPointF(25, 25));

    // Asked for the stage, the test answers with the stage's own symbol under the point and does
    // not descend into the group.
    QCOMPARE(ZTool::hitTest_(stage(), over.x(), over.y()), group);
    QCOMPARE(ZTool::hitTests_(stage(), over.x(), over.y()), QList<ZSymbol *> { group });
    // The group's own page holds the member.
    QCOMPARE(ZTool::hitTest_(inner, over.x(), over.y()), member);
}

void TestZTool::topmostFirstSkippingLockedAndHidden_data()
{
    QTest::addColumn<bool>("lockGreen");
    QTest::addColumn<bool>("hideGreen");
    QTest::addColumn<bool>("lockRed");
    QTest::addColumn<QStringList>("expected");

    // The point lies in both symbols, and the list runs from the top down, so its first entry is
    // also what the single hit test must return.
    QTest::newRow("both") << false << false << false << QStringList { "Green", "Red" };
    QTest::newRow("top locked") << true << false << false << QStringList { "Red" };
    QTest::newRow("top hidden") << false << true << false << QStringList { "Red" };
    // With every symbol at the point skipped, the list is empty and the single test must return
    // null.
    QTest::newRow("both skipped") << true << false << true << QStringList {};
}

void TestZTool::topmostFirstSkippingLockedAndHidden()
{
    QFETCH(bool, lockGreen);
    QFETCH(bool, hideGreen);
    QFETCH(bool, lockRed);
    QFETCH(QStringList, expected);

    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
    green->setLocked(lockGreen);
    green->setVisibleVs(!hideGreen);
    red->setLocked(lockRed);

    // Green covers the lower right corner of Red.
    ProbeTool tool;
    // The tool is not installed; its hit tests work on the design page without that.
    const QPoint at = m_fixture.stageToWindow(QPointF(275, 225));
    QStringList names;
    for (ZSymbol *symbol : tool.hitTests(at.x(), at.y()))
        names << symbol->name();
    QCOMPARE(names, expected);
    ZSymbol *top = tool.hitTest(at.x(), at.y());
    // value(0) yields an empty string for an empty list, which matches the empty name used for a
    // null hit. at(0) would assert on the last row.
    QCOMPARE(top ? top->name() : QString(), expected.value(0));
}

void TestZTool::pathHitTest()
{
    ProbeTool tool;
    // Takes a rectangle in stage units and maps its two corners. That is enough because the stage
    // is not turned, so the result stays upright. The names come back lowest first, the reverse of
    // the point test's order.
    const auto names = [&](const QRectF &stageRect) {
        QStringList result;
        const QRectF view(viewPoint(stage(), stageRect.topLeft()),
                          viewPoint(stage(), stageRect.bottomRight()));
        for (ZSymbol *symbol : tool.hitTest(view))
            result << symbol->name();
        return result;
    };
    // Across the corners of all three, in the page's z order.
    QCOMPARE(names(QRectF(280, 240, 230, 70)), (QStringList { "Red", "Green", "Blue" }));
    // An empty part of the page gives an empty list.
    QCOMPARE(names(QRectF(650, 20, 50, 50)), QStringList());
    // Locked symbols are skipped by the rectangle test as they are by the point test.
    m_fixture.symbol(QStringLiteral("Blue"))->setLocked(true);
    QCOMPARE(names(QRectF(280, 240, 230, 70)), (QStringList { "Red", "Green" }));

    // An unfilled outline is met only where the rectangle crosses it.
    m_fixture.addRectangle(QRectF(600, 400, 100, 100), QBrush(Qt::NoBrush), QPen(Qt::black, 0),
                           QStringLiteral("Outline"));
    // This rectangle lies wholly inside the outline, 20 units from each edge, so it touches no
    // stroke and there is no fill to meet.
    QCOMPARE(names(QRectF(620, 420, 60, 60)), QStringList());
    // Spans x 590 to 610 and so crosses the left edge at x = 600.
    QCOMPARE(names(QRectF(590, 420, 20, 20)), QStringList { "Outline" });

    // A symbol tested by its box is tested with the box turned: a 100 x 10 bar turned upright
    // about its centre (650, 105).
    ZSymbol *bar = boxSymbol(stage(), QRectF(600, 100, 100, 10));
    bar->setName(QStringLiteral("Bar"));
    // Upright, the bar covers x 645 to 655 and y 55 to 155 instead of x 600 to 700 and y 100 to
    // 110.
    bar->setRotationZ(90);
    // Inside the turned box but above the unturned one, so a test that ignored the rotation would
    // miss it.
    QCOMPARE(names(QRectF(645, 60, 10, 10)), QStringList { "Bar" });
    // Inside the unturned box but right of the turned one: ignoring the rotation would give a
    // false hit here.
    QCOMPARE(names(QRectF(690, 101, 5, 5)), QStringList());
}

// Handles and rotation ------------------------------------------------------------------------

void TestZTool::handlePoints_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QPointF>("fraction"); // of the editor rectangle; (-1, -1): the origin

    // Indices 0 to 7 run counterclockwise on screen from the top-left corner, with even numbers at
    // corners and odd ones at edge middles. Opposite handles are therefore four apart, such as 0
    // and 4 or 1 and 5.
    QTest::newRow("0 top-left") << 0 << QPointF(0, 0);
    QTest::newRow("1 left middle") << 1 << QPointF(0, 0.5);
    QTest::newRow("2 bottom-left") << 2 << QPointF(0, 1);
    QTest::newRow("3 bottom middle") << 3 << QPointF(0.5, 1);
    QTest::newRow("4 bottom-right") << 4 << QPointF(1, 1);
    QTest::newRow("5 right middle") << 5 << QPointF(1, 0.5);
    QTest::newRow("6 top-right") << 6 << QPointF(1, 0);
    QTest::newRow("7 top middle") << 7 << QPointF(0.5, 0);
    QTest::newRow("8 centre") << 8 << QPointF(0.5, 0.5);
    // One row past each end of the valid range 0 to 8; both must give the origin and not read out
    // of bounds.
    QTest::newRow("9 outside") << 9 << QPointF(-1, -1);
    QTest::newRow("-1 outside") << -1 << QPointF(-1, -1);
}

void TestZTool::handlePoints()
{
    QFETCH(int, index);
    QFETCH(QPointF, fraction);

    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    // Offset from the symbol's origin, so the rows would fail if handles were taken from the
    // symbol's own rectangle instead of the editor rectangle.
    blue->visual()->setEditorRect(QRectF(10, 20, 100, 60));
    // Stage (500, 300) at view (100, 50), zoom 2.
    m_fixture.showPage(2, QPointF(100 - 1000, 50 - 600));

    // With false the point is computed from the symbol as it is now; true would read the cached
    // points.
    const QPointF point = ZTool::handlePoint(blue, index, false);
    if (fraction.x() < 0) {
        QCOMPARE(point, QPointF(0, 0));
        return;
    }
    // Symbol origin in the view plus zoom times the point in the symbol. For handle 4 this is 100
    // + 2 * 110 = 320 and 50 + 2 * 80 = 210.
    const QPointF expected(100 + 2 * (10 + 100 * fraction.x()), 50 + 2 * (20 + 60 * fraction.y()));
    QVERIFY(near(point, expected, 1e-6));
    // The centre has no opposite handle, and the invalid indices have returned above.
    if (index < 8) {
        // The opposite handle lies across the centre.
        const QPointF opposite = ZTool::handlePoint(blue, ZTool::oppositeHandle(index), false);
        // Two points mirrored across the centre add up to twice the centre: handles 0 and 4 give
        // (120, 90) + (320, 210) = (440, 300), and the centre is (220, 150).
        QVERIFY(near(point + opposite, 2 * ZTool::handlePoint(blue, 8, false), 1e-6));
    }
}

void TestZTool::handlesFollowATurnedGroup()
{
    ZSymbol *group = m_fixture.addGroup(QRectF(300, 350, 200, 100));
    ZPage *inner = ZPageViewFixture::groupPage(group);
    ZSymbol *member = m_fixture.addRectangle(QRectF(20, 10, 60, 40), QBrush(Qt::darkCyan),
                                             QPen(Qt::NoPen), QString(), inner);
    member->visual()->setEditorRect(QRectF(0, 0, 60, 40));
    // The turn is on the group and the member itself stays at 0, so the handles follow it through
    // the parent's transform alone.
    group->setRotationZ(90);
    m_fixture.showPage(2, QPointF(0, 0));

    // Turned a quarter clockwise: the top edge runs down the screen, the left edge to the left.
    const QPointF topLeft = ZTool::handlePoint(member, 0, false);
    // The differences drop the unknown offset of the page and leave direction and length: 60 units
    // wide at zoom 2 is 120 pixels down, and 40 units high is 80 pixels to the left.
    QVERIFY(near(ZTool::handlePoint(member, 6, false) - topLeft, QPointF(0, 120), 1e-6));
    QVERIFY(near(ZTool::handlePoint(member, 2, false) - topLeft, QPointF(-80, 0), 1e-6));
    QVERIFY(near(ZTool::handlePoint(member, 8, false),
                 (topLeft + ZTool::handlePoint(member, 4, false)) / 2, 1e-6));
}

void TestZTool::accumulatedRotation_data()
{
    QTest::addColumn<double>("rotation");
    QTest::addColumn<double>("groupRotation"); // NaN: the symbol lies on the stage
    QTest::addColumn<double>("expected");

    // NaN marks the absence of a group, since 0 and every other number would be a valid group
    // angle.
    const double onStage = qQNaN();
    QTest::newRow("30 on the stage") << 30.0 << onStage << 30.0;
    // Results are brought into the range above -180 up to and including 180: 200 becomes -160,
    // while -180 and 540 both become 180.
    QTest::newRow("200 on the stage") << 200.0 << onStage << -160.0;
    QTest::newRow("-180 on the stage") << -180.0 << onStage << 180.0;
    QTest::newRow("540 on the stage") << 540.0 << onStage << 180.0;
    QTest::newRow("30 in a group turned 90") << 30.0 << 90.0 << 120.0;
    // The sum is normalised, not the single angles: 100 + 100 = 200, which becomes -160.
    QTest::newRow("100 in a group turned 100") << 100.0 << 100.0 << -160.0;
    // Upright on screen, whatever the stored angles.
    QTest::newRow("-45 in a group turned 405") << -45.0 << 405.0 << 0.0;
}

void TestZTool::accumulatedRotation()
{
    QFETCH(double, rotation);
    QFETCH(double, groupRotation);
    QFETCH(double, expected);

    ZPage *page = stage();
    if (!qIsNaN(groupRotation)) {
        ZSymbol *group = m_fixture.addGroup(QRectF(300, 350, 200, 100));
        group->setRotationZ(groupRotation);
        page = ZPageViewFixture::groupPage(group);
        // The group's angle must count even while its inner page is the design page.
        designer().setDesignPage(page);
        QCOMPARE(designer().designPage(), page);
    }
    ZSymbol *symbol = m_fixture.addRectangle(QRectF(20, 10, 60, 40), QBrush(Qt::darkCyan),
                                             QPen(Qt::NoPen), QString(), page);
    symbol->visual()->setEditorRect(QRectF(0, 0, 60, 40));
    symbol->setRotationZ(rotation);
    // QCOMPARE on doubles allows a relative error, which shrinks to nothing around 0. Adding 1000
    // to both sides keeps a rounding error in the row that expects 0 from failing it.
    QCOMPARE(ZTool::computeAccumulateRotationZ(symbol) + 1000, expected + 1000);
    QCOMPARE(ZTool::computeAccumulateRotationZ(nullptr), 0.0);
}

void TestZTool::cachedHandlesAndSnapshot()
{
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    blue->visual()->setEditorRect(QRectF(0, 0, 120, 80));
    blue->setRotationZ(30);

    // Cached points are read as filled, whatever the symbol does since.
    for (int i = 0; i <= 8; ++i)
        ZTool::cachedHandlePoints().append(ZTool::handlePoint(blue, i, false));
    // Computed before the move below, so it differs from the live corner afterwards and shows
    // which of the two a cached read returns.
    const QPointF pressedCorner = ZTool::handlePoint(blue, 4, false);
    blue->setPosition(blue->position() + QPointF(50, 0));
    QCOMPARE(ZTool::handlePoint(blue, 4, true), pressedCorner);
    // Nine points, 0 to 8, are cached; an index past them gives the origin.
    QCOMPARE(ZTool::handlePoint(blue, 9, true), QPointF(0, 0));
    // The cache is reached through the class and not through one tool, so its points stay until a
    // reset like this one empties it.
    m_fixture.reset();
    QVERIFY(ZTool::cachedHandlePoints().isEmpty());
    // An empty cache gives the origin and does not fall back to computing the point.
    QCOMPARE(ZTool::handlePoint(blue, 4, true), QPointF(0, 0));

    // Takes the symbol's geometry at this moment, with handle 4 as the one of interest; centre and
    // handle are in view pixels, position and editor rectangle in the symbol's own terms.
    const ZTool::ZTransformSnapshot snapshot(blue, 4);
    QVERIFY(near(snapshot.centre, ZTool::handlePoint(blue, 8, false), 1e-6));
    QVERIFY(near(snapshot.handle, ZTool::handlePoint(blue, 4, false), 1e-6));
    QCOMPARE(snapshot.position, blue->position());
    QCOMPARE(snapshot.rotationZ, 30.0);
    QCOMPARE(snapshot.editorRect, QRectF(0, 0, 120, 80));

    // Without a visual every point is the origin.
    std::unique_ptr<ZSymbol> bare(ZSymbol::createSymbol());
    const ZTool::ZTransformSnapshot empty(bare.get(), 4);
    QCOMPARE(empty.centre, QPointF(0, 0));
    QCOMPARE(empty.handle, QPointF(0, 0));
}

// The overlay ---------------------------------------------------------------------------------

void TestZTool::overlayCreatedOnceInWholePixels()
{
    ProbeTool tool;
    // Fractions chosen to tell cutting off from rounding: 100.9 has to become 100, not 101.
    tool.setSize(QSizeF(100.9, 50.5));
    QSignalSpy changed(&tool, &ZTool::usePaintedCanvasChanged);
    QSignalSpy resized(&tool, &ZTool::resize);
    // Counts the overlays among the tool's children, which a second overlay left beside the
    // current one would raise to 2.
    const auto overlays = [&] { return tool.findChildren<ZTool::ZPaint2D *>().size(); };

    tool.setUsePaintedCanvas(true);
    tool.setUsePaintedCanvas(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(overlays(), 1);
    ZTool::ZPaint2D *overlay = tool.overlay();
    QCOMPARE(overlay->size(), QSizeF(100, 50));
    QCOMPARE(overlay->contentsSize(), QSize(100, 50));
    // The negative z puts the overlay beneath the tool's other child items.
    QCOMPARE(overlay->z(), -1.0);
    // The tool takes mouse buttons while it has an overlay; without one it lets them through, as
    // checked at the end.
    QCOMPARE(tool.acceptedMouseButtons(), Qt::AllButtons);

    tool.setSize(QSizeF(200.7, 80.2));
    // The event is null, so the new size has to come from the tool itself.
    tool.resizeEvent(nullptr);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(overlay->size(), QSizeF(200, 80));
    QCOMPARE(overlay->contentsSize(), QSize(200, 80));

    // Installed, the tool and its overlay take the view's size.
    tool.setIsUsing(true);
    QCOMPARE(overlay->size(), QSizeF(ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight));
    tool.setIsUsing(false);

    tool.setUsePaintedCanvas(false);
    tool.setUsePaintedCanvas(false);
    // One signal for switching on and one for switching off; the repeated calls add none.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(tool.overlay(), nullptr);
    // The overlay must be gone as soon as the call returns, as no event loop runs in between.
    QCOMPARE(overlays(), 0);
    QCOMPARE(tool.acceptedMouseButtons(), Qt::NoButton);
    // Without overlay a repaint request does nothing.
    tool.update();
    tool.update(QRect(0, 0, 10, 10));
}

void TestZTool::overlayDrawnAboveThePage()
{
    PaintTool tool;
    tool.setIsUsing(true);
    // The painted area lies over Red, which covers view (200, 200) to (400, 350).
    const QPoint inside = PaintTool::kArea.center();
    // At x = 299 this is past the area's right edge at 259 but still over Red, so it must show Red
    // through the unpainted part of the overlay.
    const QPoint beside(inside.x() + 60, inside.y());

    QImage image = m_fixture.grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(nearRgb(image.pixelColor(inside), Qt::magenta, 8));
    QVERIFY(nearRgb(image.pixelColor(beside), QColor(255, 0, 0), 8));
    QVERIFY(!m_fixture.saveScreenshot(QStringLiteral("ztool-overlay")).isEmpty());

    // A repaint request shows what the tool paints now.
    tool.setColor(Qt::cyan);
    // Needed because setColor() just stores the value.
    tool.update();
    image = m_fixture.grabWindow();
    QVERIFY(nearRgb(image.pixelColor(inside), Qt::cyan, 8));

    // So does a change of the view's zoom, which the view reports to its tool.
    tool.setColor(Qt::yellow);
    // No update() is called here, so the yellow can appear only if the view's change makes the
    // tool repaint. The overlay does not scale with the page, and the same pixel is checked.
    m_fixture.showPage(1.5, QPointF(0, 0));
    image = m_fixture.grabWindow();
    QVERIFY(nearRgb(image.pixelColor(inside), Qt::yellow, 8));
}

// Install protocol ----------------------------------------------------------------------------

void TestZTool::installProtocol_data()
{
    // A name and not a pointer, since the element editor is created inside the test and does not
    // exist when the rows are built.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("status");

    QTest::newRow("selector") << "selector"
                              << "Enter Selector";
    QTest::newRow("element editor") << "editor"
                                    << "Enter Editor";
    // The empty status means that installing this tool must log nothing.
    QTest::newRow("pan") << "pan" << QString();
}

void TestZTool::installProtocol()
{
    QFETCH(QString, kind);
    QFETCH(QString, status);

    ZEditor editor(QStringLiteral("ShapeEditor"));
    // The cast gives the conditional operator a common type; pointers to two different tool
    // classes do not convert to each other.
    ZTool *tool = kind == "selector" ? &selector()
        : kind == "editor"           ? static_cast<ZTool *>(&editor)
                                     : &pan();
    ZExplorer *view = m_fixture.explorer();
    // Installing the current tool again changes nothing, so the selector row would see no signals
    // without this. It comes before the spies so that its own signals are not counted.
    view->setCurrentTool(nullptr);

    QSignalSpy info(&logger(), &ZLogger::infoChanged);
    QSignalSpy installed(tool, &ZTool::install);
    QSignalSpy uninstalled(tool, &ZTool::uninstall);
    QSignalSpy using_(tool, &ZTool::isUsingChanged);

    tool->setIsUsing(true);
    QCOMPARE(view->currentTool(), tool);
    QCOMPARE(installed.count(), 1);
    QCOMPARE(using_.count(), 1);
    QVERIFY(tool->hasFocus());
    QCOMPARE(tool->parentItem(), view);
    QCOMPARE(tool->size(), view->size());
    QStringList texts;
    for (const QList<QVariant> &args : info)
        texts << args.at(0).toString();
    // Compares the whole list, so an extra message fails the test as well as a missing one. The
    // messages are gathered before the tool is released, so they cover the install alone.
    QCOMPARE(texts, status.isEmpty() ? QStringList() : QStringList { status });

    tool->setIsUsing(false);
    QCOMPARE(view->currentTool(), nullptr);
    QCOMPARE(uninstalled.count(), 1);
    // The signal comes once for each direction, while install, checked below, must not come again.
    QCOMPARE(using_.count(), 2);
    QVERIFY(!tool->hasFocus());
    QCOMPARE(installed.count(), 1);
}

void TestZTool::isUsingFalseOnAnotherToolChangesNothing()
{
    ZExplorer *view = m_fixture.explorer();
    // The test needs another tool installed, which setUpPage() leaves in place.
    QCOMPARE(view->currentTool(), &selector());
    ProbeTool other;
    QSignalSpy viewChanged(view, &ZExplorer::currentToolChanged);
    QSignalSpy otherUsing(&other, &ZTool::isUsingChanged);
    QSignalSpy otherUninstalled(&other, &ZTool::uninstall);

    // Releasing a tool that is not current must not clear the view's tool, or one tool could
    // switch off another.
    other.setIsUsing(false);
    QCOMPARE(view->currentTool(), &selector());
    QCOMPARE(viewChanged.count(), 0);
    QCOMPARE(otherUsing.count(), 0);
    QCOMPARE(otherUninstalled.count(), 0);
    // The current tool installed again changes nothing either.
    selector().setIsUsing(true);
    QCOMPARE(viewChanged.count(), 0);
}

void TestZTool::nameParentAndKind()
{
    // Without parent a tool belongs to the engine object, and so lives until shut-down.
    ProbeTool orphan;
    // The engine does not delete this stack object: a QObject leaves its parent when it is
    // destroyed, here at the end of the test.
    QCOMPARE(orphan.parent(), &zekra());
    QQuickItem holder;
    // Declared after its holder, so it is destroyed first. In the other order the holder would
    // delete a stack object.
    ProbeTool held(QStringLiteral("Clipper"), &holder);
    QCOMPARE(held.parent(), &holder);
    QCOMPARE(held.name(), QStringLiteral("Clipper"));

    QSignalSpy renamed(&held, &ZTool::nameChanged);
    held.setName(QStringLiteral("Clipper"));
    QCOMPARE(renamed.count(), 0);
    held.setName(QStringLiteral("Canvas Editor"));
    QCOMPARE(renamed.count(), 1);
    // Reads the name through the property system, the way QML does.
    QCOMPARE(held.property("name").toString(), QStringLiteral("Canvas Editor"));

    ZCreator creator;
    QVERIFY(creator.isCreatorTool());
    QVERIFY(!held.isCreatorTool());
    // Both are off unless a tool turns them on.
    QVERIFY(!held.useRightButton());
    QVERIFY(!held.enableDelete());
}

void TestZTool::qmlToolInstallsByIsUsing()
{
    // The unique_ptr takes over the created object and deletes it when the test ends.
    std::unique_ptr<QObject> object(
        m_fixture.core().createQml("import Zekra 1.0\nZTool { name: \"Clipper\" }"));
    auto *tool = qobject_cast<ZTool *>(object.get());
    QVERIFY(tool);
    QCOMPARE(tool->name(), QStringLiteral("Clipper"));
    QVERIFY(!QQmlProperty::read(tool, QStringLiteral("isCreatorTool")).toBool());

    QVERIFY(QQmlProperty::write(tool, QStringLiteral("isUsing"), true));
    QCOMPARE(m_fixture.explorer()->currentTool(), tool);
    QVERIFY(QQmlProperty::read(tool, QStringLiteral("isUsing")).toBool());
    // Also leaves the view without a pointer to the tool before the unique_ptr destroys it.
    QVERIFY(QQmlProperty::write(tool, QStringLiteral("isUsing"), false));
    QCOMPARE(m_fixture.explorer()->currentTool(), nullptr);
}

// The class is declared with Q_OBJECT in a .cpp file, so the moc output has to be included below
// for it to link.
ZEKRA_TEST_MAIN(TestZTool)

#include "tst_ztool.moc"
