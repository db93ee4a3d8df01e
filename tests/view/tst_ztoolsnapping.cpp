// Snapping of edges and centres to the guides, to the lines of other symbols and to the stage
// edges, and the drag offset corrected by it, on the page view of a shown window. The standard
// symbols of the fixture give the lines x: Red 100/200/300, Green 250/325/400, Blue 500/560/620;
// y: Red 100/175/250, Green 200/250/300, Blue 300/340/380; the stage is 800 x 600.
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"

#include <QJsonObject>

#include <cmath>

namespace {

// Infinity stands for "no line": the rulers report it while a reference line is hidden, and a
// search starts from it. QCOMPARE treats two infinities of the same sign as equal, so it can be
// compared like an ordinary position.
const double kNone = qInf();

} // namespace

// Calls the static snapping functions of ZTool directly, without mouse events, and reads the
// outcome from three places: the returned flag or offset, the value changed in place, and the
// reference lines of the rulers. Qt Test runs init() and cleanup() around each data row, so every
// row starts on a fresh page and guides of one row do not reach the next. The window itself is
// started once for all tests.
class TestZToolSnapping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        QVERIFY(explorerReferece());
        // ZTool is given no rulers by these tests, so the guides set here and the lines read back
        // only mean something if the global object is the one in the fixture's window.
        QCOMPARE(explorerReferece(), m_fixture.rulers());
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        // Rulers shown, no guides, no reference lines.
        QJsonObject state;
        rulers()->serialize(state, true);
        // One row of normalize() hides the rulers, and hidden rulers switch the guides off, so the
        // reset is checked before each row.
        QVERIFY(rulers()->visibleRuler());
    }
    void cleanup() { m_fixture.tearDownPage(); }

    void normalize_data();
    void normalize();
    void groupMembers_data();
    void groupMembers();
    void symbolEdgesOfOnePage_data();
    void symbolEdgesOfOnePage();
    void alignOffset_data();
    void alignOffset();
    void alignInsideScaledGroup();
    void nothingSnapsWithoutDesignPage();

private:
    static ZExplorerReferece *rulers() { return explorerReferece(); }
    // Looks the symbols up in the order of names. An unknown name is reported and leaves a null
    // entry, so the list keeps the length of names.
    QList<ZSymbol *> named(const QStringList &names) const
    {
        QList<ZSymbol *> symbols;
        for (const QString &name : names) {
            ZSymbol *symbol = m_fixture.symbol(name);
            if (!symbol)
                qWarning() << "no symbol" << name;
            symbols.append(symbol);
        }
        return symbols;
    }

    ZPageViewFixture m_fixture;
};

// normalizeX / normalizeY ---------------------------------------------------------------------

void TestZToolSnapping::normalize_data()
{
    QTest::addColumn<bool>("vertical"); // false: normalizeX, true: normalizeY
    QTest::addColumn<double>("zoom");
    // Vertical guides hold x positions and horizontal ones y positions, both in stage units.
    QTest::addColumn<QList<double>>("vGuides");
    QTest::addColumn<QList<double>>("hGuides");
    QTest::addColumn<bool>("rulersShown");
    QTest::addColumn<QList<QRectF>>("extra"); // further rectangles, in child order
    QTest::addColumn<QString>("flags"); // l: left (top), r: right (bottom), c: centre
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<double>("showReference");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("snapped");
    QTest::addColumn<double>("expected");

    const QList<double> none;
    const QList<QRectF> noRects;
    const QString all = QStringLiteral("lrc");
    const QStringList nobody;

    // The tolerance of 2 view pixels is 1 stage unit at scale 2, and the distance must stay
    // strictly below it.
    QTest::newRow("scale 2, 0.99 units from an edge snaps")
        << false << 2.0 << none << none << true << noRects << all << nobody << 1.0 << 500.99 << true
        << 500.0;
    QTest::newRow("scale 2, 1 unit from an edge stays")
        << false << 2.0 << none << none << true << noRects << all << nobody << 1.0 << 501.0 << false
        << 501.0;
    // At scale 1 the same two view pixels are 2 stage units, so 501.99 still reaches Blue's left
    // edge at 500.
    QTest::newRow("scale 1, 1.99 units from an edge snaps")
        << false << 1.0 << none << none << true << noRects << all << nobody << 1.0 << 501.99 << true
        << 500.0;
    // Priorities: guides, then symbols, then the stage edges.
    QTest::newRow("guide 1.5 away beats symbol edge 0.5 away")
        << false << 1.0 << QList<double> { 502 } << none << true << noRects << all << nobody << 1.0
        << 500.5 << true << 502.0;
    // The guide at 502 still exists but no longer counts, so the search falls through to Blue's
    // left edge at 500.
    QTest::newRow("hidden rulers: symbol edge instead of guide")
        << false << 1.0 << QList<double> { 502 } << none << false << noRects << all << nobody << 1.0
        << 500.5 << true << 500.0;
    // The guide lies at y 151. For x the nearest lines are Red's 100 and 200, 51 and 49 units
    // away, so nothing is in reach.
    QTest::newRow("horizontal guide is no reference for x")
        << false << 1.0 << none << QList<double> { 151 } << true << noRects << all << nobody << 1.0
        << 151.0 << false << 151.0;
    QTest::newRow("y: horizontal guide beats symbol edge")
        << true << 1.0 << none << QList<double> { 302 } << true << noRects << all << nobody << 1.0
        << 300.5 << true << 302.0;
    // The rectangle runs from x -50 to 0.5, so its right edge is 0.2 from the value 0.3, while the
    // stage edge at 0 is 0.3 away.
    QTest::newRow("symbol edge 0.2 away beats stage edge 0.3 away")
        << false << 1.0 << none << none << true << QList<QRectF> { QRectF(-50, 20, 50.5, 10) }
        << all << nobody << 1.0 << 0.3 << true << 0.5;
    QTest::newRow("stage left edge alone") << false << 1.0 << none << none << true << noRects << all
                                           << nobody << 1.0 << 0.3 << true << 0.0;
    // With an empty string all three flags are false and no symbol offers a line, yet the stage
    // edge at 0 is still found.
    QTest::newRow("stage edge whatever the flags")
        << false << 1.0 << none << none << true << noRects << QString() << nobody << 1.0 << 0.3
        << true << 0.0;
    QTest::newRow("stage right edge") << false << 1.0 << none << none << true << noRects << all
                                      << nobody << 1.0 << 799.5 << true << 800.0;
    QTest::newRow("y: stage bottom edge") << true << 1.0 << none << none << true << noRects << all
                                          << nobody << 1.0 << 599.0 << true << 600.0;
    // Equal distances keep the line met first in child order.
    QTest::newRow("tie: first in child order (left)")
        << false << 1.0 << none << none << true
        << QList<QRectF> { QRectF(700, 450, 20, 20), QRectF(702, 500, 20, 20) }
        << QStringLiteral("l") << nobody << 1.0 << 701.0 << true << 700.0;
    QTest::newRow("tie: first in child order (right)")
        << false << 1.0 << none << none << true
        << QList<QRectF> { QRectF(702, 450, 20, 20), QRectF(700, 500, 20, 20) }
        << QStringLiteral("l") << nobody << 1.0 << 701.0 << true << 702.0;
    // The flags choose the lines of the symbols.
    QTest::newRow("centre line needs its flag")
        << false << 1.0 << none << none << true << noRects << QStringLiteral("lr") << nobody << 1.0
        << 560.5 << false << 560.5;
    QTest::newRow("centre flag") << false << 1.0 << none << none << true << noRects
                                 << QStringLiteral("c") << nobody << 1.0 << 560.5 << true << 560.0;
    QTest::newRow("right flag leaves left edges")
        << false << 1.0 << none << none << true << noRects << QStringLiteral("r") << nobody << 1.0
        << 501.0 << false << 501.0;
    QTest::newRow("right flag") << false << 1.0 << none << none << true << noRects
                                << QStringLiteral("r") << nobody << 1.0 << 619.0 << true << 620.0;
    // 379 is 1 unit above Blue's bottom edge at 380. The flag admits tops only, which lie at 100,
    // 200 and 300. The next row takes the same value with the bottom flag and snaps.
    QTest::newRow("y: left flag is the top")
        << true << 1.0 << none << none << true << noRects << QStringLiteral("l") << nobody << 1.0
        << 379.0 << false << 379.0;
    QTest::newRow("y: right flag is the bottom")
        << true << 1.0 << none << none << true << noRects << QStringLiteral("r") << nobody << 1.0
        << 379.0 << true << 380.0;
    QTest::newRow("y: centre") << true << 1.0 << none << none << true << noRects
                               << QStringLiteral("c") << nobody << 1.0 << 341.0 << true << 340.0;
    // With Blue left out, the closest remaining line to 500.5 is Green's right edge at 400.
    QTest::newRow("excluded symbol is no reference")
        << false << 1.0 << none << none << true << noRects << all
        << QStringList { QStringLiteral("Blue") } << 1.0 << 500.5 << false << 500.5;
    // A zero here suppresses only the drawn line; the value must still move to 500.
    QTest::newRow("no reference line asked for") << false << 1.0 << none << none << true << noRects
                                                 << all << nobody << 0.0 << 500.5 << true << 500.0;
}

void TestZToolSnapping::normalize()
{
    QFETCH(bool, vertical);
    QFETCH(double, zoom);
    QFETCH(QList<double>, vGuides);
    QFETCH(QList<double>, hGuides);
    QFETCH(bool, rulersShown);
    QFETCH(QList<QRectF>, extra);
    QFETCH(QString, flags);
    QFETCH(QStringList, excluded);
    QFETCH(double, showReference);
    QFETCH(double, value);
    QFETCH(bool, snapped);
    QFETCH(double, expected);

    m_fixture.showPage(zoom, QPointF(100, 100));
    // The snap distance depends on the scale, so the expected values of a row hold only if the
    // zoom really took effect.
    QCOMPARE(m_fixture.stage()->scale(), zoom);
    for (double guide : vGuides)
        rulers()->addLine(guide, false);
    for (double guide : hGuides)
        rulers()->addLine(guide, true);
    // Set after the guides are added, so that a row with hidden rulers has guides to ignore.
    rulers()->setVisibleRuler(rulersShown);
    // Added one by one after the standard symbols, so their child order follows the list. The tie
    // rows depend on this.
    for (const QRectF &rect : extra)
        QVERIFY(m_fixture.addRectangle(rect, QBrush(Qt::gray)));

    // The same two flags serve both axes: first is the left or top edge, last the right or bottom
    // edge.
    const bool first = flags.contains(QLatin1Char('l'));
    const bool last = flags.contains(QLatin1Char('r'));
    const bool centre = flags.contains(QLatin1Char('c'));
    const QList<ZSymbol *> excludedSymbols = named(excluded);
    double v = value;
    const bool result = vertical
        ? ZTool::normalizeY(v, excludedSymbols, first, last, centre, 2.0, showReference)
        : ZTool::normalizeX(v, excludedSymbols, first, last, centre, 2.0, showReference);
    // For rows that do not snap, expected equals value, so the next check also shows that a failed
    // search leaves its argument alone.
    QCOMPARE(result, snapped);
    QCOMPARE(v, expected);

    // The same from the index that a gesture holds.
    ZTool::holdSnapLines();
    // Starts from the original value again, because v may already lie on a line and would then
    // match trivially.
    double held = value;
    const bool heldResult = vertical
        ? ZTool::normalizeY(held, excludedSymbols, first, last, centre, 2.0, showReference)
        : ZTool::normalizeX(held, excludedSymbols, first, last, centre, 2.0, showReference);
    // Released before the comparisons: a failing QCOMPARE returns at once, and the held lines
    // would otherwise remain for the rows that follow.
    ZTool::releaseSnapLines();
    QCOMPARE(heldResult, snapped);
    QCOMPARE(held, expected);

    // The reference line of the axis marks the snapped value; the other one stays hidden.
    const double line = snapped && showReference != 0 ? expected : kNone;
    // An x snap to the guide at 502 expects 502 from autoRefV and infinity from autoRefH; the y
    // snap to 302 expects the reverse.
    QCOMPARE(rulers()->autoRefV(), vertical ? kNone : line);
    QCOMPARE(rulers()->autoRefH(), vertical ? line : kNone);
}

// Groups --------------------------------------------------------------------------------------

void TestZToolSnapping::groupMembers_data()
{
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("snapped");
    QTest::addColumn<double>("expected");

    // Group at stage x 650 holding Member1 at x 660..690 and Member2 at 710..740; the group's
    // own box is 660..740 with its centre at 700.
    const QStringList nobody;
    // Member positions are relative to the group: 650 + 10 gives the left edge 660.
    QTest::newRow("member left edge") << nobody << 660.5 << true << 660.0;
    QTest::newRow("other member right edge") << nobody << 739.0 << true << 740.0;
    // The nearest member lines are 690 and 710, about 10 units away. The test passes the centre
    // flag as true, so it is the group itself that offers no line at 700.
    QTest::newRow("group centre is no line") << nobody << 700.5 << false << 700.5;
    // Excluding a group has to reach down to its members, which are not in the list themselves.
    QTest::newRow("excluded group hides its members")
        << QStringList { QStringLiteral("Group") } << 660.5 << false << 660.5;
    QTest::newRow("excluded member")
        << QStringList { QStringLiteral("Member1") } << 660.5 << false << 660.5;
    QTest::newRow("the other member stays")
        << QStringList { QStringLiteral("Member1") } << 710.5 << true << 710.0;
}

void TestZToolSnapping::groupMembers()
{
    QFETCH(QStringList, excluded);
    QFETCH(double, value);
    QFETCH(bool, snapped);
    QFETCH(double, expected);

    ZSymbol *group = m_fixture.addGroup(QRectF(650, 420, 100, 100), QStringLiteral("Group"));
    ZPage *page = ZPageViewFixture::groupPage(group);
    QVERIFY(page);
    ZSymbol *member1 = m_fixture.addRectangle(QRectF(10, 10, 30, 30), QBrush(Qt::gray),
                                              QPen(Qt::NoPen), QStringLiteral("Member1"), page);
    ZSymbol *member2 = m_fixture.addRectangle(QRectF(60, 10, 30, 30), QBrush(Qt::gray),
                                              QPen(Qt::NoPen), QStringLiteral("Member2"), page);
    QVERIFY(member1 && member2);

    // Members are looked up by name on the group's own page; the group itself is already at hand.
    QList<ZSymbol *> excludedSymbols;
    for (const QString &name : excluded)
        excludedSymbols.append(name == QLatin1String("Group") ? group
                                                              : page->getSymbolByName(name));

    // The first pass searches the symbols as they stand, the second uses held lines, and both must
    // agree. The lines are held only after all symbols are in place, so that the members are among
    // them.
    for (const bool held : { false, true }) {
        if (held)
            ZTool::holdSnapLines();
        double v = value;
        const bool result = ZTool::normalizeX(v, excludedSymbols, true, true, true, 2.0, 1);
        ZTool::releaseSnapLines();
        QCOMPARE(result, snapped);
        QCOMPARE(v, expected);
    }
}

void TestZToolSnapping::symbolEdgesOfOnePage_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("bestBefore");
    QTest::addColumn<double>("bestAfter");
    QTest::addColumn<double>("line"); // kNone: no line found

    // The group's page alone, at stage (650, 420): Member1 x 660..690, y 430..460, Member2
    // x 710..740; lines are in stage coordinates.
    QTest::newRow("x: member right edge") << int(Qt::Horizontal) << 738.5 << 5.0 << 1.5 << 740.0;
    QTest::newRow("y: member bottom edge") << int(Qt::Vertical) << 461.0 << 5.0 << 1.0 << 460.0;
    // The same edge is 1.5 away but the caller already has 1.0, so neither the distance nor the
    // line may be touched.
    QTest::newRow("a nearer best of the caller stays")
        << int(Qt::Horizontal) << 738.5 << 1.0 << 1.0 << kNone;
    // Red's left edge at 100 is 1 unit away, but Red is on the stage and not on the page searched.
    QTest::newRow("symbols outside the page are no lines")
        << int(Qt::Horizontal) << 101.0 << 5.0 << 5.0 << kNone;
}

// The search over one page: its symbols' lines in stage coordinates, nearer than the best the
// caller brings.
void TestZToolSnapping::symbolEdgesOfOnePage()
{
    QFETCH(int, axis);
    QFETCH(double, value);
    QFETCH(double, bestBefore);
    QFETCH(double, bestAfter);
    QFETCH(double, line);

    ZSymbol *group = m_fixture.addGroup(QRectF(650, 420, 100, 100), QStringLiteral("Group"));
    ZPage *page = ZPageViewFixture::groupPage(group);
    QVERIFY(page);
    QVERIFY(m_fixture.addRectangle(QRectF(10, 10, 30, 30), QBrush(Qt::gray), QPen(Qt::NoPen),
                                   QStringLiteral("Member1"), page));
    QVERIFY(m_fixture.addRectangle(QRectF(60, 10, 30, 30), QBrush(Qt::gray), QPen(Qt::NoPen),
                                   QStringLiteral("Member2"), page));

    for (const bool held : { false, true }) {
        if (held)
            ZTool::holdSnapLines();
        // Both are changed in place and must be reset for each pass. Starting the second pass with
        // the 1.5 found by the first would leave nothing nearer to find, and found would stay
        // infinite.
        double best = bestBefore;
        double found = kNone;
        // No tolerance is passed; the incoming best is the limit.
        ZTool::snapToSymbolEdges(Qt::Orientation(axis), page, {}, true, true, true, value, best,
                                 found);
        ZTool::releaseSnapLines();
        QCOMPARE(best, bestAfter);
        QCOMPARE(found, line);
    }
}

// computeAlignReferenceOffset -----------------------------------------------------------------

void TestZToolSnapping::alignOffset_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("dragged");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<bool>("alignX");
    QTest::addColumn<bool>("alignY");
    QTest::addColumn<QPointF>("expected");
    QTest::addColumn<double>("lineV");
    QTest::addColumn<double>("lineH");

    // A further symbol "Ref" at (700, 480, 50 x 50) gives x 700/725/750 and y 480/505/530.
    const QStringList blue { QStringLiteral("Blue") };
    const QString b = QStringLiteral("Blue");
    // Blue's left edge would come to 500 - 99 = 401, next to Green's right edge at 400, so the
    // offset grows by one to -100. The other single rows work the same way with the centre 560 or
    // the right edge 620.
    QTest::newRow("single: left edge")
        << blue << b << QPointF(-99, 0) << true << false << QPointF(-100, 0) << 400.0 << kNone;
    QTest::newRow("single: centre")
        << blue << b << QPointF(-359.5, 0) << true << false << QPointF(-360, 0) << 200.0 << kNone;
    QTest::newRow("single: right edge")
        << blue << b << QPointF(-321, 0) << true << false << QPointF(-320, 0) << 300.0 << kNone;
    QTest::newRow("single: stage edge")
        << blue << b << QPointF(-498.5, 0) << true << false << QPointF(-500, 0) << 0.0 << kNone;
    QTest::newRow("single: top edge")
        << blue << b << QPointF(0, -98.5) << false << true << QPointF(0, -100) << kNone << 200.0;
    // The centre would come to 340 + 165.5 = 505.5, and the centre of "Ref" is at 505.
    QTest::newRow("single: vertical centre")
        << blue << b << QPointF(0, 165.5) << false << true << QPointF(0, 165) << kNone << 505.0;
    QTest::newRow("single: bottom edge")
        << blue << b << QPointF(0, 148.5) << false << true << QPointF(0, 150) << kNone << 530.0;
    QTest::newRow("single: both axes") << blue << b << QPointF(-99, -98.5) << true << true
                                       << QPointF(-100, -100) << 400.0 << 200.0;
    // Blue's top would come to 201.5, as in the row before, but with y switched off that part of
    // the offset passes through unchanged.
    QTest::newRow("single: y not asked for") << blue << b << QPointF(-99, -98.5) << true << false
                                             << QPointF(-100, -98.5) << 400.0 << kNone;
    // A failed snap leaves the offset and hides the lines shown before.
    QTest::newRow("single: nothing near") << blue << b << QPointF(37.3, 41.7) << true << true
                                          << QPointF(37.3, 41.7) << kNone << kNone;

    // Of several selected symbols only the outer edges align, and no centre.
    const QStringList three { QStringLiteral("Red"), QStringLiteral("Green"),
                              QStringLiteral("Blue") };
    const QString r = QStringLiteral("Red");
    const QString g = QStringLiteral("Green");
    // Green's left edge would come to 250 + 450.5 = 700.5, half a unit from "Ref", as close as in
    // the rows that snap. Only its place between Red and Blue prevents it.
    QTest::newRow("three: middle, left edge")
        << three << g << QPointF(450.5, 0) << true << false << QPointF(450.5, 0) << kNone << kNone;
    QTest::newRow("three: middle, right edge")
        << three << g << QPointF(349.5, 0) << true << false << QPointF(349.5, 0) << kNone << kNone;
    QTest::newRow("three: middle, centre")
        << three << g << QPointF(399.5, 0) << true << false << QPointF(399.5, 0) << kNone << kNone;
    QTest::newRow("three: middle, top edge")
        << three << g << QPointF(0, 280.5) << false << true << QPointF(0, 280.5) << kNone << kNone;
    QTest::newRow("three: leftmost, left edge")
        << three << r << QPointF(600.5, 0) << true << false << QPointF(600, 0) << 700.0 << kNone;
    // Red's right edge would come to 749.5, near 750, but Blue forms the right side of the
    // selection.
    QTest::newRow("three: leftmost, right edge")
        << three << r << QPointF(449.5, 0) << true << false << QPointF(449.5, 0) << kNone << kNone;
    QTest::newRow("three: topmost, top edge")
        << three << r << QPointF(0, 380.5) << false << true << QPointF(0, 380) << kNone << 480.0;
    // Blue's right edge is the outer one: 620 + 129.5 = 749.5 is corrected to 750, an offset of
    // 130.
    QTest::newRow("three: rightmost, right edge")
        << three << b << QPointF(129.5, 0) << true << false << QPointF(130, 0) << 750.0 << kNone;
    QTest::newRow("three: rightmost, left edge")
        << three << b << QPointF(200.5, 0) << true << false << QPointF(200.5, 0) << kNone << kNone;
    QTest::newRow("three: rightmost, centre")
        << three << b << QPointF(164.5, 0) << true << false << QPointF(164.5, 0) << kNone << kNone;
}

void TestZToolSnapping::alignOffset()
{
    QFETCH(QStringList, selection);
    QFETCH(QString, dragged);
    QFETCH(QPointF, offset);
    QFETCH(bool, alignX);
    QFETCH(bool, alignY);
    QFETCH(QPointF, expected);
    QFETCH(double, lineV);
    QFETCH(double, lineH);

    QVERIFY(m_fixture.addRectangle(QRectF(700, 480, 50, 50), QBrush(Qt::gray), QPen(Qt::NoPen),
                                   QStringLiteral("Ref")));
    const QList<ZSymbol *> selected = named(selection);
    designer().select(selected, true);
    // Whether one or several symbols are selected decides which edges may align, so the selection
    // is confirmed first.
    QCOMPARE(designer().symbolSelection().size(), selected.size());
    ZSymbol *symbol = m_fixture.symbol(dragged);
    QVERIFY(symbol);
    // As during a drag: the other selected symbols went along with the pointer.
    for (ZSymbol *other : selected) {
        // The dragged symbol stays at its start, because the function receives start and offset
        // separately.
        if (other != symbol)
            other->setPosition(other->position() + offset);
    }
    // Lines of an earlier step are hidden first.
    rulers()->setAutoRefV(123);
    rulers()->setAutoRefH(456);

    const QPointF start = symbol->position();
    const QPointF result =
        ZTool::computeAlignReferenceOffset(symbol, start, offset, alignX, alignY);
    QCOMPARE(result, expected);
    // Working out the offset must not leave the symbol moved; applying the result is up to the
    // caller.
    QCOMPARE(symbol->position(), start);
    // Rows without a snap, or with an axis not asked for, expect infinity, so the 123 and 456 set
    // above must be gone.
    QCOMPARE(rulers()->autoRefV(), lineV);
    QCOMPARE(rulers()->autoRefH(), lineH);
}

void TestZToolSnapping::alignInsideScaledGroup()
{
    // A group at stage (640, 420) shown at scale 2: Member1 at page x 0..10 lies at stage
    // 640..660, Member2 at page x 20..30 at stage 680..700.
    ZSymbol *group = m_fixture.addGroup(QRectF(640, 420, 50, 50), QStringLiteral("Group"));
    group->setScale(2);
    ZPage *page = ZPageViewFixture::groupPage(group);
    ZSymbol *member1 = m_fixture.addRectangle(QRectF(0, 0, 10, 10), QBrush(Qt::gray),
                                              QPen(Qt::NoPen), QStringLiteral("Member1"), page);
    QVERIFY(m_fixture.addRectangle(QRectF(20, 0, 10, 10), QBrush(Qt::gray), QPen(Qt::NoPen),
                                   QStringLiteral("Member2"), page));
    // The page offsets below are half the stage distances, which holds only at this ratio.
    QCOMPARE(page->scaleRatioStage2Page(), 2.0);
    designer().setDesignPage(page);
    QCOMPARE(designer().designPage(), page);
    m_fixture.showPage(1.0, QPointF(100, 100));
    designer().select(QList<ZSymbol *> { member1 }, true);
    QVERIFY(designer().singleSelection());
    const QPointF start = member1->position();

    // Stage left edge 620.5 snaps to Blue's right edge 620: half a unit on the stage is a
    // quarter on the group's page.
    QCOMPARE(ZTool::computeAlignReferenceOffset(member1, start, QPointF(-9.75, 0), true, false),
             QPointF(-10, 0));
    // The line is given in stage coordinates although the offset is in units of the group's page.
    QCOMPARE(rulers()->autoRefV(), 620.0);

    // The selection's group is excluded, and with it the other member: its edges at 680, 690
    // and 700 are no references.
    QCOMPARE(ZTool::computeAlignReferenceOffset(member1, start, QPointF(20.25, 0), true, false),
             QPointF(20.25, 0));
    // The line at 620 from the previous call must have been hidden by this failed one.
    QCOMPARE(rulers()->autoRefV(), kNone);
    QCOMPARE(member1->position(), start);
}

void TestZToolSnapping::nothingSnapsWithoutDesignPage()
{
    designer().setDesignPage(nullptr);
    QVERIFY(!designer().designPage());
    // Half a unit from the stage's left edge, which would snap if there were a design page.
    double v = 0.5;
    QVERIFY(!ZTool::normalizeX(v, {}, true, true, true, 2.0, 1));
    QCOMPARE(v, 0.5);
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    // The offset would bring Blue's left edge to 401, close to Green's 400, so only the missing
    // design page keeps it unchanged.
    QCOMPARE(
        ZTool::computeAlignReferenceOffset(blue, QPointF(500, 300), QPointF(-99, 0), true, true),
        QPointF(-99, 0));
    QCOMPARE(blue->position(), QPointF(500, 300));
    QCOMPARE(rulers()->autoRefV(), kNone);
}

ZEKRA_TEST_MAIN(TestZToolSnapping)

#include "tst_ztoolsnapping.moc"
