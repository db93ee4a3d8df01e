// The pie, bar and spline chart styles: the pie grid and the per-series sector rules as plain
// functions, and the charts the styles build from a view's table and settings.
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "geo/zchart/ZBarChart.h"
#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZPieChart.h"
#include "geo/zchart/ZPieLayout.h"
#include "geo/zchart/ZSplineChart.h"

#include <QDir>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using ZPieLayout::HiddenExplode;

namespace {

// A view with rows as series over the columns as categories, row-major data, and a style
// attached for the test's lifetime.
struct ChartFixture
{
    // The data is one flat list read row by row, so with two columns the third value is the first
    // cell of the second row. The legend is turned off at the start, so a test that wants one must
    // set a legend style after building the fixture.
    ChartFixture(ZChartStyle *chartStyle, const QStringList &rows, const QStringList &cols,
                 const QVariantList &data)
        : style(chartStyle)
    {
        view.setRows(QVariantList(rows.begin(), rows.end()));
        view.setCols(QVariantList(cols.begin(), cols.end()));
        view.setData(data);
        view.setLegendStyle(ZChartView::NoLegend);
        view.setStyle(style, false);
    }
    // Detaches the style before the members are destroyed. The body of a destructor runs first,
    // then chart, style and view go in reverse order of declaration.
    ~ChartFixture() { view.setStyle(nullptr, false); }

    // The pies of a pie chart's multi-chart.
    QVector<const ZChart::PieChart *> pies(int width, int height)
    {
        // The cast holds for styles derived from ZChartDirectorStyle, so a fixture used with this
        // method must have been given one. Storing the new chart destroys the one from the
        // previous call, and with it the pies that earlier results point to. A test that changes a
        // setting has to take the returned list again.
        chart = static_cast<ZChartDirectorStyle *>(style)->buildChart(width, height);
        QVector<const ZChart::PieChart *> result;
        // A null chart or one of another kind gives an empty list. Callers check the size, or
        // index straight into the list when a pie is certain to be there.
        if (!chart || chart->kind() != ZChart::BaseChart::Multi)
            return result;
        const auto *multi = static_cast<const ZChart::MultiChart *>(chart.get());
        for (int i = 0; i < multi->chartCount(); ++i)
            result.append(static_cast<const ZChart::PieChart *>(multi->chart(i)));
        return result;
    }

    ZChartView view;
    ZChartStyle *style;
    std::unique_ptr<ZChart::BaseChart> chart;
};

// Gives 1 to count, so expected cells can be worked out from their position: in a table of two
// columns, row i holds 2i + 1 and 2i + 2.
QVariantList sequence(int count)
{
    QVariantList values;
    for (int i = 1; i <= count; ++i)
        values.append(i);
    return values;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row, so a new test needs
// its declaration here and its data slot must match it by name.
class TestZCharts : public QObject
{
    Q_OBJECT

private slots:
    void pieGrid_data();
    void pieGrid();
    void pieSectors_data();
    void pieSectors();

    void piesPlacedInTheGrid();
    void pieSettingsReachEachPie();
    void pieLabels_data();
    void pieLabels();
    void donutRing();
    void starredColumnExplodedInEveryPie();
    void pieSettersCompare();
    void nothingToDraw_data();
    void nothingToDraw();

    void xyCharts_data();
    void xyCharts();
    void barStyleStaysBar2D();
    void legendKeepsClear_data();
    void legendKeepsClear();
    void pieKeepsItsRadiusBesideHorizontalLegend_data();
    void pieKeepsItsRadiusBesideHorizontalLegend();
    void screenshots();
};

// The side is the edge of a square with an equal share of the area, sqrt(width * height / n), from
// which the columns and the whole-pixel cell follow. The offsets centre the grid in the picture,
// and the last-row shift centres a row that is not full.
void TestZCharts::pieGrid_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("side");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("cell");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("lastRowShift");

    // The area per pie is 480000 / 5 = 96000, a side of about 309.8. 800 / 309.8 is 2.58, so there
    // are 3 columns of 800 / 3 = 266. Left over are 800 - 798 = 2 across and 600 - 532 = 68 down,
    // half of each being the offset. The last row holds 2 of 3 pies and moves by 266 / 2 = 133.
    QTest::newRow("five in 800 x 600")
        << 5 << QSize(800, 600) << std::sqrt(96000.0) << 3 << 266 << 2 << QPoint(1, 34) << 133;
    QTest::newRow("one square") << 1 << QSize(100, 100) << 100.0 << 1 << 100 << 1 << QPoint(0, 0)
                                << 0;
    // Each pie's share is 90000, a side of exactly 300, so one column takes the full width and the
    // three rows fill the height without any offset.
    QTest::newRow("full rows, tall")
        << 3 << QSize(300, 900) << 300.0 << 1 << 300 << 3 << QPoint(0, 0) << 0;
    // Seven columns of 142 would be too high: the cells shrink to the height and centre across.
    // Rounding the columns up would make two cells of 300 (or 400) for a single pie.
    QTest::newRow("one, a little wider than high")
        << 1 << QSize(600, 570) << std::sqrt(342000.0) << 1 << 570 << 1 << QPoint(15, 0) << 0;
    // 800 / 692.8 is above 1, yet a single column is expected: one cell of 600 limited by the
    // height, with (800 - 600) / 2 = 100 at the left.
    QTest::newRow("one, wider") << 1 << QSize(800, 600) << std::sqrt(480000.0) << 1 << 600 << 1
                                << QPoint(100, 0) << 0;
    // The side is 158.1 and 1000 / 158.1 = 6.3 gives 7 columns. Seven cells of 100 leave 300, so
    // the grid starts at 150. Three cells of its one row stay empty, which adds a shift of 300 / 2
    // = 150, and the four pies run from 300 to 700.
    QTest::newRow("shrunk to the height")
        << 4 << QSize(1000, 100) << std::sqrt(25000.0) << 7 << 100 << 1 << QPoint(150, 0) << 150;
}

void TestZCharts::pieGrid()
{
    QFETCH(int, n);
    QFETCH(QSize, size);
    QFETCH(double, side);
    QFETCH(int, cols);
    QFETCH(int, cell);
    QFETCH(int, rows);
    QFETCH(QPoint, offset);
    QFETCH(int, lastRowShift);

    const ZPieLayout::Grid grid = ZPieLayout::pieGrid(n, size.width(), size.height());
    QVERIFY(grid.isValid());
    // The side is a square root, so it is compared within a tolerance; the other results are whole
    // pixels and must match exactly.
    QVERIFY(ZTestCompare::near(grid.side, side, 1e-9));
    QCOMPARE(grid.cols, cols);
    QCOMPARE(grid.cell, cell);
    QCOMPARE(grid.rows, rows);
    QCOMPARE(QPoint(grid.offX, grid.offY), offset);
    QCOMPARE(grid.lastRowShift, lastRowShift);
    // Holds for any row added to the table, whatever its expected values: the grid may not be
    // larger than the picture in either direction.
    QVERIFY(grid.rows * grid.cell <= size.height() && grid.cols * grid.cell <= size.width());
}

// Mode 0 reads the factor as the part of the full circle the values fill, and adds a hidden sector
// for the rest. Mode 1 reads it as the part of the sectors to show, and marks the others as hidden
// without changing their values. Hiding is expressed through the explode entry, which then holds
// HiddenExplode in place of a distance.
void TestZCharts::pieSectors_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<int>("mode");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("swapRowCol");
    QTest::addColumn<QVector<double>>("sectorValues");
    QTest::addColumn<QVector<double>>("explode");

    const QVector<double> v112 { 1, 1, 2 };
    const QStringList abc { "a", "b", "c" };
    const double H = HiddenExplode;
    using V = QVector<double>;
    // The values sum to 4. To fill half the circle the total must be 4 / 0.5 = 8, so the hidden
    // remainder is 4.
    QTest::newRow("value 0.5: hidden remainder")
        << v112 << abc << 0 << 0.5 << false << V { 1, 1, 2, 4 } << V { 0, 0, 0, H };
    // Here the total must be 4 / 0.25 = 16, which leaves 12 for the remainder and a quarter of the
    // circle for the shown sectors.
    QTest::newRow("value 0.25") << v112 << abc << 0 << 0.25 << false << V { 1, 1, 2, 12 }
                                << V { 0, 0, 0, H };
    QTest::newRow("value 1: whole pie")
        << v112 << abc << 0 << 1.0 << false << v112 << V { 0, 0, 0 };
    // A factor of 1 or more leaves no remainder. Computed as above it would be 4 / 2 - 4 = -2
    // here, which cannot be a sector.
    QTest::newRow("value 2: whole pie")
        << v112 << abc << 0 << 2.0 << false << v112 << V { 0, 0, 0 };
    // Zero cannot divide the sum, and a negative, NaN or infinite factor has no meaning as a part
    // of the circle. These are handled as 1, so the pie is drawn whole instead of getting a broken
    // remainder.
    QTest::newRow("value 0: as 1") << v112 << abc << 0 << 0.0 << false << v112 << V { 0, 0, 0 };
    QTest::newRow("value -1: as 1") << v112 << abc << 0 << -1.0 << false << v112 << V { 0, 0, 0 };
    QTest::newRow("value NaN: as 1")
        << v112 << abc << 0 << std::nan("") << false << v112 << V { 0, 0, 0 };
    QTest::newRow("value inf: as 1") << v112 << abc << 0 << std::numeric_limits<double>::infinity()
                                     << false << v112 << V { 0, 0, 0 };

    QStringList ten;
    QVector<double> tenValues;
    for (int i = 0; i < 10; ++i) {
        ten << QString::number(i);
        tenValues << 1;
    }
    // The limit is 0.5 * 10 = 5 and the index equal to it is still shown, so six sectors stay and
    // indexes 6 to 9 are hidden. The hidden ones keep their values, so the shown sectors keep
    // their angles.
    QTest::newRow("count 0.5 of ten: 0..5 shown")
        << tenValues << ten << 1 << 0.5 << false << tenValues << V { 0, 0, 0, 0, 0, 0, H, H, H, H };
    QTest::newRow("count 1 shows all") << v112 << abc << 1 << 1.0 << false << v112 << V { 0, 0, 0 };

    const QStringList starred { "a*", "b", "c*" };
    // A category name that ends in a star has its sector pulled out by the distance passed in,
    // which the test sets to 10.
    QTest::newRow("starred columns")
        << v112 << starred << 1 << 1.0 << false << v112 << V { 10, 0, 10 };
    QTest::newRow("starred rows when swapped")
        << v112 << starred << 1 << 1.0 << true << v112 << V { 0, 0, 0 };
    // The limit is 0.5 * 3 = 1.5, so index 2 is hidden. Its name is starred too, but one explode
    // entry can hold only one of the two meanings, and hiding takes precedence.
    QTest::newRow("hidden wins over starred")
        << v112 << starred << 1 << 0.5 << false << v112 << V { 10, 0, H };
    QTest::newRow("star inside the name")
        << v112 << QStringList { "a*b", "b", "c" } << 1 << 1.0 << false << v112 << V { 0, 0, 0 };
}

void TestZCharts::pieSectors()
{
    QFETCH(QVector<double>, values);
    QFETCH(QStringList, categories);
    QFETCH(int, mode);
    QFETCH(double, factor);
    QFETCH(bool, swapRowCol);
    QFETCH(QVector<double>, sectorValues);
    QFETCH(QVector<double>, explode);

    const ZPieLayout::Sectors sectors =
        ZPieLayout::pieSectors(values, categories, mode, factor, swapRowCol, 10.0);
    QCOMPARE(sectors.values, sectorValues);
    QCOMPARE(sectors.explode, explode);
    // The remainder is the one case that adds an entry, so the flag must agree with the expected
    // list being longer than the input.
    QCOMPARE(sectors.hasRemainder, sectorValues.size() > values.size());
    QCOMPARE(sectors.labels.size(), sectorValues.size());
    // The labels are the category names as given, with the star still in place; the remainder's
    // label is empty, so nothing is written for a sector that is not drawn.
    QCOMPARE(sectors.labels.mid(0, values.size()), categories.mid(0, values.size()));
    if (sectors.hasRemainder)
        QCOMPARE(sectors.labels.last(), QString());
}

void TestZCharts::piesPlacedInTheGrid()
{
    auto *pie = new ZPieChart();
    // Ten values over two columns make five rows, and each row becomes one pie, which repeats the
    // first row of the grid test.
    ChartFixture fixture(pie, { "p", "q", "r", "s", "t" }, { "x", "y" }, sequence(10));
    const QVector<const ZChart::PieChart *> pies = fixture.pies(800, 600);
    QCOMPARE(pies.size(), 5);
    const auto *multi = static_cast<const ZChart::MultiChart *>(fixture.chart.get());
    QCOMPARE(QSize(multi->width(), multi->height()), QSize(800, 600));
    QCOMPARE(multi->background(), ZChart::Color(0xFFFF0000u));

    // Cells of 266 from (1, 34), inside by the margin 5; the last row of two centred by 133.
    const QVector<QPoint> expected {
        { 6, 39 }, { 272, 39 }, { 538, 39 }, { 139, 305 }, { 405, 305 }
    };
    for (int i = 0; i < pies.size(); ++i) {
        // Each position is the cell's corner plus the margin: 1 + 5 = 6 and 34 + 5 = 39, then
        // steps of 266 across. The second row starts at 1 + 133 + 5 = 139 and 34 + 266 + 5 = 305.
        QCOMPARE(multi->chartPos(i), expected.at(i));
        // The pie's chart is the cell less the margin on both sides, 266 - 10 = 256, while the
        // centre is half the whole cell, 133, counted from the chart's own corner.
        QCOMPARE(QSize(pies[i]->width(), pies[i]->height()), QSize(256, 256));
        QCOMPARE(pies[i]->center(), QPoint(133, 133));
        // 0.4 * 266 / 2 - 5
        QCOMPARE(pies[i]->radius(), 48);
        QCOMPARE(pies[i]->innerRadius(), 0);
        // The title is the row's name; the rows are named by consecutive letters so that the
        // expected name follows from the index.
        QCOMPARE(pies[i]->title()->text, QString(QChar('p' + i)));
        QCOMPARE(pies[i]->values(), QVector<double>({ 2.0 * i + 1, 2.0 * i + 2 }));
    }
}

void TestZCharts::pieSettingsReachEachPie()
{
    auto *pie = new ZPieChart();
    // Both rows sum to 4, which makes the remainder at a factor of 0.5 the same in the two pies.
    // The zero in the second row must stay as a sector, or the later colours and labels would move
    // up by one.
    ChartFixture fixture(pie, { "p", "q" }, { "x", "y", "z" }, { 1, 1, 2, 3, 0, 1 });
    fixture.view.setTextColor(QColor(10, 20, 30));
    fixture.view.setFontScaleFactor(2.0);
    // Fewer palette colours than sectors on purpose: the third sector has to fall back on whatever
    // the style's chartColor gives for an index past the palette.
    fixture.view.setDataPalette({ QColor(Qt::red), QColor(Qt::green) });
    fixture.view.setDataControlMode(ZChartView::DataValue);
    fixture.view.setDataControlFactor(0.5);
    pie->setStartAngle(30);
    pie->setSectorStyle(ZPieChart::FlatShading);

    QVector<const ZChart::PieChart *> pies = fixture.pies(400, 200);
    QCOMPARE(pies.size(), 2);
    for (const ZChart::PieChart *p : pies) {
        QVERIFY(!p->is3D());
        QCOMPARE(p->startAngle(), 30.0);
        QCOMPARE(p->shading(), 1);
        QCOMPARE(p->defaultFont(), QStringLiteral("SIMSUN.TTC"));
        // A font scale of 2 gives a title of 24, so the size before scaling is 12. The text colour
        // 10, 20, 30 turns into 0A, 14, 1E with a zero top byte.
        QCOMPARE(p->title()->style.size, 24.0);
        QCOMPARE(p->title()->style.color, ZChart::Color(0x000A141Eu));
        QCOMPARE(p->title()->background, ZChart::Transparent);
        QCOMPARE(p->labels(), QStringList({ "x", "y", "z", "" }));
        QCOMPARE(p->sectors().at(0).color, ZChart::Color(0x00FF0000u));
        QCOMPARE(p->sectors().at(2).color, fixture.style->chartColor(2));
        // The fourth sector is the remainder added by the factor, present in both pies with an
        // empty label and hidden.
        QCOMPARE(p->sectors().at(3).explode, HiddenExplode);
    }
    QCOMPARE(pies[0]->values(), QVector<double>({ 1, 1, 2, 4 }));
    QCOMPARE(pies[1]->values(), QVector<double>({ 3, 0, 1, 4 }));

    // A factor that cannot divide draws the whole pie.
    fixture.view.setDataControlFactor(0.0);
    // This call rebuilds the chart, so the pointers in pies are no longer valid from here until
    // the list is taken again below.
    QCOMPARE(fixture.pies(400, 200).at(0)->values(), QVector<double>({ 1, 1, 2 }));

    pie->setPieStyle(ZPieChart::Pie3D);
    pies = fixture.pies(400, 200);
    QVERIFY(pies[0]->is3D() && !pies[0]->shadowMode());
    // Neither depth nor angle has been set yet, so these are the style's defaults.
    QCOMPARE(pies[0]->depth3D(), 10);
    QCOMPARE(pies[0]->angle3D(), 45.0);

    pie->setPieStyle(ZPieChart::PieShadow3D);
    pie->setDepth(6.7);
    pie->setAngle(30);
    pies = fixture.pies(400, 200);
    QVERIFY(pies[1]->is3D() && pies[1]->shadowMode());
    // The depth setting is a floating-point number but the chart takes whole pixels; 6.7 is cut
    // down to 6, not rounded to 7.
    QCOMPARE(pies[1]->depth3D(), 6);
    QCOMPARE(pies[1]->angle3D(), 30.0);
}

// The circle styles expect layout 1 and the side styles layout 0. InnerPercent makes no layout
// call and places the labels inside the pie, where they are drawn in the inverse of the text
// colour.
void TestZCharts::pieLabels_data()
{
    QTest::addColumn<int>("labelStyle");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("layout"); // -1: no layout call
    QTest::addColumn<bool>("inverted");

    QTest::newRow("InnerPercent") << int(ZPieChart::InnerPercent) << "{percent}%" << -1 << true;
    QTest::newRow("CirclePercent") << int(ZPieChart::CirclePercent) << "{percent}%" << 1 << false;
    QTest::newRow("SidePercent") << int(ZPieChart::SidePercent) << "{percent}%" << 0 << false;
    QTest::newRow("CircleNamePercent")
        << int(ZPieChart::CircleNamePercent) << "{label}:{percent}%" << 1 << false;
    QTest::newRow("SideNamePercent")
        << int(ZPieChart::SideNamePercent) << "{label}:{percent}%" << 0 << false;
    QTest::newRow("CircleNameValuePercent")
        << int(ZPieChart::CircleNameValuePercent) << "{label}:{percent}%\n{value}" << 1 << false;
    QTest::newRow("SideNameValuePercent")
        << int(ZPieChart::SideNameValuePercent) << "{label}:{percent}%\n{value}" << 0 << false;
    // 7 matches none of the label styles above; such a value must give an empty format, not fall
    // through to one of the others.
    QTest::newRow("other: no labels") << 7 << QString() << -1 << false;
}

void TestZCharts::pieLabels()
{
    QFETCH(int, labelStyle);
    QFETCH(QString, format);
    QFETCH(int, layout);
    QFETCH(bool, inverted);

    auto *pie = new ZPieChart();
    ChartFixture fixture(pie, { "p" }, { "x", "y" }, { 1, 3 });
    fixture.view.setTextColor(QColor(10, 20, 30, 255));
    fixture.view.setFontScaleFactor(1.5);
    pie->setLabelStyle(ZPieChart::LabelStyle(labelStyle));

    const QVector<const ZChart::PieChart *> pies = fixture.pies(300, 300);
    QCOMPARE(pies.size(), 1);
    const ZChart::PieChart *p = pies.first();
    QCOMPARE(p->labelFormat(), format);
    QCOMPARE(p->hasLabelLayout(), layout >= 0);
    if (layout >= 0)
        QCOMPARE(p->labelLayout(), layout);
    QCOMPARE(p->hasLabelPos(), inverted);
    // Without a format there is no label text, so the size and colour checks below apply to the
    // rows that have one.
    if (format.isEmpty())
        return;
    // The label size is 8 before scaling: 8 * 1.5 = 12.
    QCOMPARE(p->labelStyle().size, 12.0);
    // Inside the pie each channel is taken from 255: 10, 20, 30 becomes 245, 235, 225, which is
    // F5, EB, E1. Outside, the text colour is used unchanged.
    QCOMPARE(p->labelStyle().color, inverted ? ZChart::Color(0x00F5EBE1u) : 0x000A141Eu);
    if (inverted) {
        // Half way into the pie: 0.4 * 300 / 2 - 5 = 55.
        QCOMPARE(p->labelPos(), -27);
    }
    // The value 3 of a total of 4 is 75 percent. The check looks for the start of the number and
    // for the value on the last line, which leaves the number of decimals open.
    if (format.contains("{value}"))
        QVERIFY(p->labelText(1).contains("y:75") && p->labelText(1).endsWith("\n3"));
}

void TestZCharts::donutRing()
{
    auto *pie = new ZPieChart();
    ChartFixture fixture(pie, { "p" }, { "x", "y" }, { 1, 3 });
    // A radius of 1 fills the cell up to the margin. The donut width is the ring's share of the
    // radius, so 0.3 leaves a hole of 0.7 of it.
    pie->setRadius(1.0);
    pie->setDonutWidth(0.3);
    const ZChart::PieChart *p = fixture.pies(300, 300).first();
    // r = 300 / 2 - 5; the ring runs from 0.7 r to r, the inner labels half way into it.
    QCOMPARE(p->radius(), 145);
    QVERIFY(ZTestCompare::near(p->innerRadius(), 0.7 * 145, 1.0));
    // The ring is 0.3 * 145 = 43.5 wide and half of that is 21.75, so the labels stand 21 pixels
    // inside the edge; the position is negative because it is counted inwards. No label style is
    // set, so this relies on the default putting the labels inside.
    QCOMPARE(p->labelPos(), -int(0.3 * 145 * 0.5));

    // A ring as wide as the radius leaves no hole, which is the same as a plain pie.
    pie->setDonutWidth(1.0);
    QCOMPARE(fixture.pies(300, 300).first()->innerRadius(), 0);
}

void TestZCharts::starredColumnExplodedInEveryPie()
{
    auto *pie = new ZPieChart();
    // One row and one column are starred, so the test can tell the two apart: y* names a sector in
    // both pies, while q* names a pie and must pull nothing out.
    ChartFixture fixture(pie, { "p", "q*" }, { "x", "y*", "z" }, sequence(6));
    fixture.view.setExplodeDistance(10);
    QVector<const ZChart::PieChart *> pies = fixture.pies(600, 300);
    QCOMPARE(pies.size(), 2);
    for (const ZChart::PieChart *p : pies) {
        QCOMPARE(p->sectors().at(0).explode, 0.0);
        QCOMPARE(p->sectors().at(1).explode, 10.0);
        QCOMPARE(p->sectors().at(2).explode, 0.0);
    }

    // Swapped, the columns are the pies and no sector is pulled out.
    fixture.view.setSwapRowCol(true);
    pies = fixture.pies(600, 300);
    QCOMPARE(pies.size(), 3);
    for (const ZChart::PieChart *p : pies) {
        for (const ZChart::Sector &sector : p->sectors())
            QCOMPARE(sector.explode, 0.0);
    }
}

// A setter must signal a change and stay silent when given the value it already has. Every value
// in the list therefore has to differ from the setting's default; one equal to it would send no
// signal at all and the count would fall short.
void TestZCharts::pieSettersCompare()
{
    ZPieChart pie;
    QSignalSpy changed(&pie, &ZPieChart::settingChanged);
    const QList<QPair<const char *, QVariant>> settings {
        { "radius", 0.3 },
        { "startAngle", 90.0 },
        { "donutWidth", 0.5 },
        { "depth", 4.0 },
        { "angle", 60.0 },
        { "pieStyle", int(ZPieChart::Pie3D) },
        { "sectorStyle", int(ZPieChart::RingShading) },
        { "labelStyle", int(ZPieChart::SideNamePercent) },
    };
    for (const auto &setting : settings) {
        QVERIFY(pie.setProperty(setting.first, setting.second));
        QVERIFY(pie.setProperty(setting.first, setting.second));
    }
    // Each property is set twice and may signal once, so eight settings give eight signals, not
    // sixteen.
    QCOMPARE(changed.count(), settings.size());
}

void TestZCharts::nothingToDraw_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("cols");
    QTest::addColumn<QSize>("size");

    // Each kind of chart gets three ways to have nothing to draw: no series, no categories, and a
    // picture too small. In the last, a pie's cell would be 8 pixels, less than the margin of 5 on
    // both sides.
    for (const QString kind : { "pie", "bar", "spline" }) {
        QTest::addRow("%s: no rows", qPrintable(kind))
            << kind << QStringList() << QStringList { "x" } << QSize(300, 200);
        QTest::addRow("%s: no columns", qPrintable(kind))
            << kind << QStringList { "a" } << QStringList() << QSize(300, 200);
        QTest::addRow("%s: no room", qPrintable(kind))
            << kind << QStringList { "a" } << QStringList { "x" } << QSize(10, 8);
    }
}

void TestZCharts::nothingToDraw()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, cols);
    QFETCH(QSize, size);

    // The branches of a conditional need a common type, so the new objects are cast to the base
    // class; the last one converts by itself.
    ZChartDirectorStyle *style = kind == "pie" ? static_cast<ZChartDirectorStyle *>(new ZPieChart)
        : kind == "bar"                        ? static_cast<ZChartDirectorStyle *>(new ZBarChart)
                                               : new ZSplineChart;
    // The two values are given even when there are no rows or no columns, so the names alone
    // decide whether the table is empty.
    ChartFixture fixture(style, rows, cols, { 1, 2 });
    QVERIFY(!style->buildChart(size.width(), size.height()));
    // With no chart the image must still have the requested size and be fully transparent in the
    // middle, so a caller can paint it like any other.
    const QImage image = renderChartImage(style, nullptr, size.width(), size.height());
    QCOMPARE(image.size(), size);
    QCOMPARE(image.pixel(size.width() / 2, size.height() / 2), 0u);
}

void TestZCharts::xyCharts_data()
{
    QTest::addColumn<bool>("bar");
    QTest::addColumn<bool>("swapRowCol");

    QTest::newRow("bar") << true << false;
    QTest::newRow("bar, swapped") << true << true;
    QTest::newRow("spline") << false << false;
    QTest::newRow("spline, swapped") << false << true;
}

void TestZCharts::xyCharts()
{
    QFETCH(bool, bar);
    QFETCH(bool, swapRowCol);

    ZChartDirectorStyle *style =
        bar ? static_cast<ZChartDirectorStyle *>(new ZBarChart) : new ZSplineChart;
    // By rows the series are a = 1, 2, 3 and b = -4, 5, 6. Swapped they are x = 1, -4, y = 2, 5
    // and z = 3, 6, one more series than there are palette colours.
    ChartFixture fixture(style, { "a", "b" }, { "x", "y", "z" }, { 1, 2, 3, -4, 5, 6 });
    fixture.view.setChartMargin(10);
    fixture.view.setSwapRowCol(swapRowCol);
    fixture.view.setDataPalette({ QColor(Qt::red), QColor(Qt::blue) });

    const std::unique_ptr<ZChart::BaseChart> built = style->buildChart(640, 480);
    QVERIFY(built);
    QCOMPARE(built->kind(), ZChart::BaseChart::XY);
    // The cast relies on the kind having just been checked.
    auto *chart = static_cast<ZChart::XYChart *>(built.get());
    // A chart margin of 10 is taken off on both sides: 640 - 20 = 620 and 480 - 20 = 460.
    QCOMPARE(QSize(chart->width(), chart->height()), QSize(620, 460));
    QCOMPARE(chart->background(), ZChart::Color(0xFFFF0000u));
    QCOMPARE(chart->edge(), ZChart::Transparent);

    const ZChart::PlotArea &plot = chart->plotArea();
    // The plot is 520 by 410 at (50, 25). In the chart of 620 by 460 this leaves 50 at the left
    // and right and 25 above and below for the axis labels and titles.
    QCOMPARE(plot.rect, QRect(50, 25, 640 - 100 - 20, 480 - 50 - 20));
    QCOMPARE(plot.background, ZChart::Color(0xFFFFC0u));
    QCOMPARE(plot.altBackground, ZChart::Color(0xFFFFE0u));
    QCOMPARE(plot.edge, ZChart::NoColor);
    QCOMPARE(plot.hGrid, ZChart::Color(0xC0C0C0u));
    QCOMPARE(plot.vGrid, ZChart::Transparent);

    const ZChart::Axis &y = chart->yAxisConst();
    QCOMPARE(y.marginTop, 20);
    QCOMPARE(y.marginBottom, 0);
    if (bar) {
        QCOMPARE(y.title, QStringLiteral("Throughput (MBytes Per Hour)"));
        QCOMPARE(y.titleStyle.color, ZChart::Color(0xFFFF0002u));
        QCOMPARE(y.titleStyle.size, 8.0);
    } else {
        QVERIFY(y.title.isEmpty());
    }

    const QStringList series =
        swapRowCol ? QStringList { "x", "y", "z" } : QStringList { "a", "b" };
    const QStringList categories =
        swapRowCol ? QStringList { "a", "b" } : QStringList { "x", "y", "z" };
    QCOMPARE(chart->xAxisConst().labels, categories);
    QCOMPARE(chart->layers().size(), 1);
    const ZChart::Layer *layer = chart->layers().first();
    QCOMPARE(layer->type, bar ? ZChart::Layer::Bar : ZChart::Layer::Spline);
    if (bar) {
        QCOMPARE(layer->combineMethod, 3);
        QCOMPARE(layer->depth, 3);
    }
    QCOMPARE(layer->dataSets.size(), series.size());
    for (int i = 0; i < series.size(); ++i) {
        const ZChart::DataSet &set = layer->dataSets.at(i);
        QCOMPARE(set.name, series.at(i));
        QCOMPARE(set.color, style->chartColor(i));
        // This compares with the view's own answer, so it shows that chart and view agree but not
        // that either is right; the literal values at the end settle that.
        QCOMPARE(set.values, fixture.view.seriesValues(i));
    }
    QCOMPARE(layer->dataSets.at(0).color, ZChart::Color(0x00FF0000u));
    // The second series differs in both length and content between the two directions, so a swap
    // that was ignored or applied twice would show here.
    QCOMPARE(layer->dataSets.at(1).values,
             swapRowCol ? QVector<double>({ 2, 5 }) : QVector<double>({ -4, 5, 6 }));
}

void TestZCharts::barStyleStaysBar2D()
{
    ZBarChart bar;
    QSignalSpy changed(&bar, &ZBarChart::settingChanged);
    // The property can be written, so setProperty succeeds, but the value is not taken over: both
    // ways of setting it leave Bar2D in place and send no signal.
    QVERIFY(bar.setProperty("barStyle", int(ZBarChart::Bar3D)));
    bar.setBarStyle(ZBarChart::BarGeometry3D);
    QCOMPARE(bar.barStyle(), ZBarChart::Bar2D);
    QCOMPARE(bar.property("barStyle").toInt(), int(ZBarChart::Bar2D));
    QCOMPARE(changed.count(), 0);
}

void TestZCharts::legendKeepsClear_data()
{
    // The legend positions cover different edges, since the chart must give up room on the side
    // where the legend stands. The numbers for the kind must match the choice of style in the
    // test.
    QTest::addColumn<int>("kind"); // 0 pie, 1 bar, 2 spline
    QTest::addColumn<int>("legendStyle");
    QTest::addColumn<QPoint>("legendPosition");
    const int h = int(ZChartView::DefaultHLegend);
    const int v = int(ZChartView::DefaultVLegend);
    QTest::newRow("pie, side by side") << 0 << h << QPoint(0, 0);
    QTest::newRow("pie, one under the other") << 0 << v << QPoint(0, 0);
    QTest::newRow("pie, side by side at the bottom") << 0 << h << QPoint(10, 440);
    QTest::newRow("bar, side by side") << 1 << h << QPoint(0, 0);
    QTest::newRow("bar, one under the other") << 1 << v << QPoint(0, 0);
    QTest::newRow("bar, one under the other at the right") << 1 << v << QPoint(560, 20);
    QTest::newRow("spline, one under the other") << 2 << v << QPoint(0, 0);
}

void TestZCharts::legendKeepsClear()
{
    QFETCH(int, kind);
    QFETCH(int, legendStyle);
    QFETCH(QPoint, legendPosition);
    ZChartDirectorStyle *style = kind == 0 ? static_cast<ZChartDirectorStyle *>(new ZPieChart)
        : kind == 1                        ? static_cast<ZChartDirectorStyle *>(new ZBarChart)
                                           : new ZSplineChart;
    ChartFixture fixture(style, { "华东地区", "西部", "南" }, { "一月份", "二月", "三月" },
                         sequence(9));
    fixture.view.setLegendStyle(ZChartView::LegendStyle(legendStyle));
    fixture.view.setLegendPosition(legendPosition);
    const std::unique_ptr<ZChart::BaseChart> chart = style->buildChart(640, 480);
    QVERIFY(chart);
    // The image is not needed. The call has to come before the legend is read, because buildChart
    // alone does not add it.
    renderChartImage(style, chart.get(), 640, 480); // adds the legend to the chart
    const ZChart::Legend *legend = chart->legend();
    QVERIFY(legend);
    QVector<ZChart::LegendKey> keys;
    // A pie's legend names the sectors, which are the columns; a bar or spline legend names the
    // series.
    for (const QString &name : kind == 0 ? fixture.view.colNames() : fixture.view.seriesNames())
        keys.append(ZChart::LegendKey { name, 0, 0 });
    // A pie chart's legend carries its three keys itself. For the other kinds the list is empty,
    // so the names gathered above are what the box can be measured from.
    QVERIFY(legend->keys.size() == (kind == 0 ? 3 : 0));
    const QRectF box = ZChart::legendBox(*legend, keys, chart->defaultFont());
    // An empty box intersects nothing, so without this check the comparisons below would pass with
    // no legend at all.
    QVERIFY(!box.isEmpty());

    // What the legend must keep clear of: each pie's cell with its title on top, or the plot
    // area together with the bands of the axis labels and titles around it (50 pixels at the
    // sides, 25 above and below).
    QVector<QRect> kept;
    if (kind == 0) {
        const auto *multi = static_cast<const ZChart::MultiChart *>(chart.get());
        QCOMPARE(multi->chartCount(), 3);
        for (int i = 0; i < multi->chartCount(); ++i) {
            const ZChart::BaseChart *pie = multi->chart(i);
            kept.append(QRect(multi->chartPos(i), QSize(pie->width(), pie->height())));
            // The pies are no smaller than a third of the chart's width less the legend.
            QVERIFY(pie->width() > 100);
        }
    } else {
        const QRect plot = static_cast<const ZChart::XYChart *>(chart.get())->plotArea().rect;
        QVERIFY(plot.width() > 300 && plot.height() > 250);
        // Grows the plot on all four sides by the bands that hold the axis texts, so a legend over
        // the labels fails just like one over the plot.
        kept.append(plot.adjusted(-50, -25, 50, 25));
    }
    for (const QRect &rect : kept) {
        QVERIFY2(!box.intersects(QRectF(rect)),
                 qPrintable(QStringLiteral("legend %1,%2 %3x%4 over %5,%6 %7x%8")
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())
                                .arg(rect.x())
                                .arg(rect.y())
                                .arg(rect.width())
                                .arg(rect.height())));
        // The kept area must also lie within the picture, or a layout could clear the legend by
        // pushing the chart over the edge.
        QVERIFY(QRect(0, 0, 640, 480).contains(rect));
    }
}

namespace {

// The radius of the red disc in a chart picture laid on white: half its widest extent across
// a row and down a column, so the other things drawn (legend, title, labels) never count.
double redDiscRadius(const QImage &chart)
{
    QImage page(chart.size(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, chart);
    painter.end();
    // The limits leave room for slightly blended pixels while shutting out white, whose green and
    // blue are 255.
    auto isRed = [&page](int x, int y) {
        const QRgb p = page.pixel(x, y);
        return qRed(p) > 200 && qGreen(p) < 100 && qBlue(p) < 100;
    };
    // The extent in a row runs from the first red pixel to the last, so a line or text crossing
    // the disc does not shorten it. For the same reason a red legend key must not share a row or
    // column with the disc, or the gap between them would be counted.
    int widest = 0;
    for (int y = 0; y < page.height(); ++y) {
        int first = -1, last = -1;
        for (int x = 0; x < page.width(); ++x) {
            if (isRed(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
            widest = qMax(widest, last - first + 1);
    }
    int tallest = 0;
    for (int x = 0; x < page.width(); ++x) {
        int first = -1, last = -1;
        for (int y = 0; y < page.height(); ++y) {
            if (isRed(x, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        }
        if (first >= 0)
            tallest = qMax(tallest, last - first + 1);
    }
    // The extents count both end pixels: red from 65 to 534 is 470 wide, a radius of 235. A
    // picture without red, or a null one, gives 0, which the tests below cannot mistake for a pie.
    return qMax(widest, tallest) / 2.0;
}

} // namespace

void TestZCharts::pieKeepsItsRadiusBesideHorizontalLegend_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("legendPosition");
    QTest::newRow("square, legend above") << QSize(600, 600) << QPoint(0, 0);
    QTest::newRow("square, legend below") << QSize(600, 600) << QPoint(0, 575);
    QTest::newRow("wide, legend above") << QSize(800, 600) << QPoint(10, 5);
}

// A single pie of one red sector, measured by its pixels without a legend and below (or
// above) a legend of keys side by side: the legend takes its band, the pie the rest.
void TestZCharts::pieKeepsItsRadiusBesideHorizontalLegend()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, legendPosition);
    auto *pie = new ZPieChart;
    // The second value is zero, so the first sector fills the circle and the pie is one red disc.
    // Flat shading keeps its colour even, and labels at the side stay off it.
    ChartFixture fixture(pie, { "东部" }, { "甲", "乙" }, { 1, 0 });
    fixture.view.setDataPalette({ QColor(Qt::red), QColor(Qt::blue) });
    fixture.view.setTextColor(Qt::black);
    pie->setSectorStyle(ZPieChart::FlatShading);
    pie->setLabelStyle(ZPieChart::SidePercent);
    pie->setRadius(0.8);

    // Builds the chart anew on every call, so it picks up the legend settings changed between the
    // two measurements.
    auto render = [&]() {
        const std::unique_ptr<ZChart::BaseChart> chart =
            pie->buildChart(size.width(), size.height());
        return chart ? renderChartImage(pie, chart.get(), size.width(), size.height()) : QImage();
    };
    const double alone = redDiscRadius(render());
    // In both sizes the lower side is 600, so the radius is 0.8 * 600 / 2 - 5 = 235. The tolerance
    // of 2 covers cutting to whole pixels and the blended edge.
    const double expectedAlone = 0.8 * qMin(size.width(), size.height()) * 0.5 - 5;
    QVERIFY2(std::abs(alone - expectedAlone) <= 2, qPrintable(QString::number(alone)));

    fixture.view.setLegendStyle(ZChartView::DefaultHLegend);
    fixture.view.setLegendPosition(legendPosition);
    // The column names are passed because they are the keys of a pie's legend. A legend with its
    // keys side by side takes a band off the height, under 60 pixels here, and leaves the full
    // width.
    const QRect rest = pie->legendFreeArea(size.width(), size.height(), fixture.view.colNames());
    QCOMPARE(rest.width(), size.width());
    QVERIFY(rest.height() < size.height() && rest.height() > size.height() - 60);
    const double withLegend = redDiscRadius(render());
    // The same rule applied to what is left: if the band took 30 of 600, the pie would have 0.8 *
    // 570 / 2 - 5 = 223. The radius may shrink by the band's share and no more.
    const double expected = 0.8 * qMin(rest.width(), rest.height()) * 0.5 - 5;
    QVERIFY2(std::abs(withLegend - expected) <= 2,
             qPrintable(QStringLiteral("%1 beside the legend, %2 alone, %3 expected")
                            .arg(withLegend)
                            .arg(alone)
                            .arg(expected)));
}

// Pictures to look at: pies of pale and dark slices with their labels inside, and a bar
// chart under a legend of keys side by side, each on white as a page shows them.
void TestZCharts::screenshots()
{
    auto shot = [](ZChartDirectorStyle *style, ZChartView &view, int width, int height,
                   const QString &name) {
        const std::unique_ptr<ZChart::BaseChart> chart = style->buildChart(width, height);
        // A failed check inside the lambda returns from the lambda alone. The test is marked as
        // failed, but the remaining pictures are still attempted.
        QVERIFY(chart);
        QImage page(width, height, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.drawImage(0, 0, renderChartImage(style, chart.get(), width, height));
        painter.end();
        // Saved where the page view tests save theirs.
        QString folder = qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            folder = QDir::currentPath();
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
        QVERIFY(page.save(path, "PNG"));
        qInfo().noquote() << "screenshot:" << path;
        Q_UNUSED(view)
    };

    auto *pie = new ZPieChart;
    ChartFixture pies(pie, { "东部", "西部" }, { "浅黄", "浅粉", "浅青", "深蓝", "白" },
                      { 30, 25, 20, 15, 10, 10, 20, 30, 25, 15 });
    pies.view.setLegendStyle(ZChartView::DefaultHLegend);
    pies.view.setTextColor(Qt::black);
    pies.view.setDataPalette({ QColor(255, 240, 176), QColor(255, 205, 210), QColor(200, 245, 245),
                               QColor(20, 40, 120), QColor(Qt::white) });
    pie->setRadius(0.8);
    shot(pie, pies.view, 640, 360, QStringLiteral("chart-pie-pale-slices"));
    // One pie under a legend of keys side by side, in a picture only a little wider than high
    // once the legend has its band.
    pies.view.setRows({ "东部" });
    // With one row left, the pie uses the first five of the ten values, since the data is read row
    // by row.
    shot(pie, pies.view, 600, 600, QStringLiteral("chart-pie-horizontal-legend"));

    auto *bar = new ZBarChart;
    ChartFixture bars(bar, { "二〇二四年", "二〇二五年" }, { "一月", "二月", "三月", "四月" },
                      { 120, 80, 150, 95, 60, 130, 110, 170 });
    bars.view.setLegendStyle(ZChartView::DefaultHLegend);
    bars.view.setTextColor(Qt::black);
    shot(bar, bars.view, 640, 400, QStringLiteral("chart-bar-horizontal-legend"));
    bars.view.setLegendStyle(ZChartView::DefaultVLegend);
    shot(bar, bars.view, 640, 400, QStringLiteral("chart-bar-vertical-legend"));
}

// The test class is declared in this source file, so its generated meta-object code has to be
// included here, after the full declaration.
ZEKRA_TEST_MAIN(TestZCharts)
#include "tst_zcharts.moc"
