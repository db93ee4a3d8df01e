// The chart view's table and settings, the colours and defaults every chart style reads from
// it, the legend added to a built chart, and who deletes a view's style.
#include "ZTestCompare.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "geo/zchart/ZChartStyle.h"
#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZPieChart.h"

#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <cmath>

using ZTestCompare::nearRgba;

namespace {

// Rows a, b; columns x, y, z.
void fillTable(ZChartView *view, const QVariantList &data)
{
    // The names go in first and the values follow row by row, so a cell lies at row * 3 + column:
    // with 1 to 6 as data, row a holds 1, 2, 3 and row b holds 4, 5, 6. The list may be shorter
    // than the six cells that the names span.
    view->setRows({ "a", "b" });
    view->setCols({ "x", "y", "z" });
    view->setData(data);
}

} // namespace

// Tests that need a view build their own, so no table, setting or style carries over from one to
// the next. A view deletes a parentless style that it still holds when it is destroyed, so a style
// made on the stack is taken off its view with setStyle(nullptr, false) before the test ends.
class TestZChartView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void getData_data();
    void getData();
    void setDataByNameWritesInPlace();
    void dataElementsConvertToNumbers();
    void seriesFollowSwapRowCol();
    void equalSettingSignalsNothing_data();
    void equalSettingSignalsNothing();

    void paletteColor_data();
    void paletteColor();
    void invalidColoursAreOpaqueBlack();
    void accessorsWithoutViewGiveDefaults();

    void legendAddedByLegendStyle_data();
    void legendAddedByLegendStyle();
    void drawPaintsTheBuiltChart();
    void repaintsOnSettingsNotOnValuesWrittenInPlace();

    void viewDeletesItsOwnStyleOnce();
    void restyleDeletesOnlyAnUnownedStyle();
    void styleDeletedFirstLeavesViewWithoutStyle();
    void qmlDeclaredStyleOutlivesItsView();
};

// QTest runs this once before the tests. The registrations must exist before
// qmlDeclaredStyleOutlivesItsView compiles its QML, which imports ChartTest 1.0. ZChartStyle is
// registered without a name: the engine then knows the type of the view's style property, but QML
// can't create a bare style.
void TestZChartView::initTestCase()
{
    qmlRegisterAnonymousType<ZChartStyle>("ChartTest", 1);
    qmlRegisterType<ZChartView>("ChartTest", 1, 0, "ZChartView");
    qmlRegisterType<ZPieChart>("ChartTest", 1, 0, "ZPieChart");
}

// A row and column are given either both as numbers or both as names. Cells outside the names, and
// cells inside them that the data doesn't reach, are expected to read as 0.
void TestZChartView::getData_data()
{
    QTest::addColumn<QVariantList>("data");
    QTest::addColumn<QVariant>("row");
    QTest::addColumn<QVariant>("col");
    QTest::addColumn<double>("expected");

    const QVariantList six { 1, 2, 3, 4, 5, 6 };
    QTest::newRow("last cell") << six << QVariant(1) << QVariant(2) << 6.0;
    QTest::newRow("by names") << six << QVariant("a") << QVariant("y") << 2.0;
    QTest::newRow("row past the names") << six << QVariant(2) << QVariant(0) << 0.0;
    QTest::newRow("negative column") << six << QVariant(0) << QVariant(-1) << 0.0;
    // Index 0 * 3 + 3 would land on the 4 that belongs to row b. The expected 0 shows that a
    // column is checked against the names and not just against the length of the data.
    QTest::newRow("column past the names") << six << QVariant(0) << QVariant(3) << 0.0;
    QTest::newRow("unknown row name") << six << QVariant("c") << QVariant("x") << 0.0;
    QTest::newRow("unknown column name") << six << QVariant("a") << QVariant("w") << 0.0;
    const QVariantList four { 1, 2, 3, 4 };
    // With four values, row 1 column 0 is index 3 and still reads the 4, while row 1 column 1 is
    // index 4, one past the end, and reads 0.
    QTest::newRow("short table, inside") << four << QVariant(1) << QVariant(0) << 4.0;
    QTest::newRow("short table, past the data") << four << QVariant(1) << QVariant(1) << 0.0;
}

void TestZChartView::getData()
{
    QFETCH(QVariantList, data);
    QFETCH(QVariant, row);
    QFETCH(QVariant, col);
    QFETCH(double, expected);

    ZChartView view;
    fillTable(&view, data);
    // The type of the row alone picks the overload, so a data row must not mix a name with a
    // number.
    const double value = row.type() == QVariant::String
        ? view.getData(row.toString(), col.toString())
        : view.getData(row.toInt(), col.toInt());
    QCOMPARE(value, expected);
}

// The setData that takes two names overwrites one number in the existing table and leaves its size
// alone. The spies start after fillTable, so the signals of filling the table aren't counted.
void TestZChartView::setDataByNameWritesInPlace()
{
    ZChartView view;
    fillTable(&view, { 1, 2, 3, 4, 5, 6 });
    QSignalSpy data(&view, &ZChartView::dataChanged);
    QSignalSpy setting(&view, &ZChartView::settingChanged);

    view.setData("b", "x", 9);
    // Row b, column x is index 1 * 3 + 0 = 3, so the 4 becomes 9. Both values() and data() must
    // show the new number.
    QCOMPARE(view.values(), QVector<double>({ 1, 2, 3, 9, 5, 6 }));
    QCOMPARE(view.data().at(3).toDouble(), 9.0);

    // Unknown names and a cell past a short table change nothing.
    view.setData("c", "x", 7);
    view.setData("a", "w", 7);
    // Four values end at (b, x), so (b, y) at index 4 has a valid name but no stored value;
    // writing it must not lengthen the list.
    view.setData(QVariantList { 1, 2, 3, 4 });
    // Replacing the whole list signals dataChanged, so the spy is emptied here and its final count
    // covers just the write to (b, y). The settingChanged spy runs through the whole test.
    data.clear();
    view.setData("b", "y", 7);
    QCOMPARE(view.values(), QVector<double>({ 1, 2, 3, 4 }));

    QCOMPARE(data.count(), 0);
    QCOMPARE(setting.count(), 0);
}

// Elements that don't convert to a number become 0 instead of being dropped, which keeps the later
// values in their cells. The string "2.5" is parsed and true counts as 1. Row names are turned
// into text the same way, so the number 1 becomes "1".
void TestZChartView::dataElementsConvertToNumbers()
{
    ZChartView view;
    QSignalSpy changed(&view, &ZChartView::dataChanged);
    const QVariantList data { 1, "2.5", "abc", QVariant(), QVariantList { 3 }, true };
    view.setData(data);
    QCOMPARE(view.values(), QVector<double>({ 1, 2.5, 0, 0, 0, 1 }));
    view.setRows({ 1, "r" });
    QCOMPARE(view.rowNames(), QStringList({ "1", "r" }));
    QCOMPARE(view.rowCount(), 2);

    // The table's setters signal even when nothing changes.
    view.setData(data);
    view.setRows({ 1, "r" });
    // Two calls each of setData and setRows: names and values share the one signal.
    QCOMPARE(changed.count(), 4);
}

// Rows are the series and columns the categories until swapRowCol exchanges them. The stored table
// isn't rearranged; only the reading direction changes. The sixth value is left out, so the cell
// (b, z) has to read as 0 both ways.
void TestZChartView::seriesFollowSwapRowCol()
{
    ZChartView view;
    fillTable(&view, { 1, 2, 3, 4, 5 });
    QCOMPARE(view.seriesNames(), QStringList({ "a", "b" }));
    QCOMPARE(view.categoryNames(), QStringList({ "x", "y", "z" }));
    QCOMPARE(view.seriesValues(1), QVector<double>({ 4, 5, 0 }));

    view.setSwapRowCol(true);
    QCOMPARE(view.seriesNames(), QStringList({ "x", "y", "z" }));
    QCOMPARE(view.categoryNames(), QStringList({ "a", "b" }));
    // Swapped, series 1 is column y: index 1 gives 2 and index 1 * 3 + 1 = 4 gives 5. Series 2 is
    // column z: index 2 gives 3, and index 5 is past the data, so 0.
    QCOMPARE(view.seriesValues(1), QVector<double>({ 2, 5 }));
    QCOMPARE(view.seriesValues(2), QVector<double>({ 3, 0 }));
}

// Each value has to differ from the view's default, because the test expects the first write to
// signal. A row that repeats a default would count 0 signals and fail.
void TestZChartView::equalSettingSignalsNothing_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("fontScaleFactor") << QByteArray("fontScaleFactor") << QVariant(1.5);
    // NaN compares unequal to itself, so a setter with a plain != would signal on the second write
    // too.
    QTest::newRow("fontScaleFactor NaN") << QByteArray("fontScaleFactor") << QVariant(std::nan(""));
    QTest::newRow("fontName") << QByteArray("fontName") << QVariant("serif");
    QTest::newRow("textColor") << QByteArray("textColor") << QVariant(QColor(Qt::red));
    QTest::newRow("legendPosition") << QByteArray("legendPosition") << QVariant(QPoint(3, 4));
    QTest::newRow("legendStyle") << QByteArray("legendStyle")
                                 << QVariant(int(ZChartView::NoLegend));
    QTest::newRow("dataControlMode")
        << QByteArray("dataControlMode") << QVariant(int(ZChartView::DataValue));
    QTest::newRow("swapRowCol") << QByteArray("swapRowCol") << QVariant(true);
    QTest::newRow("dataControlFactor") << QByteArray("dataControlFactor") << QVariant(0.5);
    QTest::newRow("explodeDistance") << QByteArray("explodeDistance") << QVariant(10.0);
    QTest::newRow("chartMargin") << QByteArray("chartMargin") << QVariant(0.0);
}

void TestZChartView::equalSettingSignalsNothing()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    ZChartView view;
    QSignalSpy changed(&view, &ZChartView::settingChanged);
    QVERIFY(view.setProperty(property, value));
    QVERIFY(view.setProperty(property, value));
    // The first write signals and the repeat doesn't. Both calls still return true, since
    // setProperty reports that the property exists and took the value, not that it changed.
    QCOMPARE(changed.count(), 1);
}

// The view gets two colours of its own, so indexes 0 and 1 come from them and higher ones from a
// fixed list, which starts over past its end.
void TestZChartView::paletteColor_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("-1: transparent") << -1 << QColor(0, 0, 0, 0);
    QTest::newRow("0: own") << 0 << QColor(Qt::magenta);
    QTest::newRow("1: own") << 1 << QColor(10, 20, 30, 40);
    // The fixed list is read at 2 and not at 2 - 2 = 0, so adding an own colour doesn't shift the
    // colours after it. QColor("green") is the SVG colour (0, 128, 0), unlike Qt::green, which is
    // (0, 255, 0).
    QTest::newRow("2: fixed list at the full index") << 2 << QColor("green");
    QTest::newRow("11: dark yellow") << 11 << QColor(Qt::darkYellow);
    QTest::newRow("15: white") << 15 << QColor("white");
    // The SVG name gives (139, 0, 0), whereas Qt::darkRed is (128, 0, 0), so the two can't be
    // exchanged here.
    QTest::newRow("17: wraps to darkRed") << 17 << QColor("darkRed");
}

void TestZChartView::paletteColor()
{
    QFETCH(int, index);
    QFETCH(QColor, expected);

    ZChartView view;
    view.setDataPalette({ QColor(Qt::magenta), QColor(10, 20, 30, 40) });
    ZChartDirectorStyle style;
    view.setStyle(&style, false);

    QCOMPARE(style.paletteColor(index), expected);
    // The chart colour carries the transparency where QColor has the alpha.
    const QColor color = style.paletteColor(index);
    // For index 1, alpha 40 becomes transparency 255 - 40 = 215, or 0xD7, and the whole chart
    // colour is 0xD70A141E. An opaque colour has 0x00 in the top byte.
    const ZChart::Color chart = style.chartColor(index);
    QCOMPARE(chart & 0x00FFFFFFu, color.rgb() & 0x00FFFFFFu);
    QCOMPARE(int(chart >> 24), 255 - color.alpha());
    view.setStyle(nullptr, false);
}

// A palette entry that is no valid colour still takes its index and gives opaque black, which is
// 0x00000000 as a chart colour. Index -1 stays transparent, so a bad entry and a colour left out
// on purpose remain distinct.
void TestZChartView::invalidColoursAreOpaqueBlack()
{
    ZChartView view;
    ZChartDirectorStyle style;
    view.setStyle(&style, false);
    view.setDataPalette({ QColor(), QVariant("no colour") });

    QCOMPARE(style.chartColor(0), ZChart::Color(0x00000000u));
    QCOMPARE(style.chartColor(1), ZChart::Color(0x00000000u));
    QCOMPARE(style.chartColor(-1), ZChart::Transparent);
    QCOMPARE(style.chartTextColor(), ZChart::Color(0x00000000u));
    view.setTextColor(QColor(255, 0, 0, 128));
    // Alpha 128 becomes transparency 255 - 128 = 127, which is 0x7F, in front of the red FF0000.
    QCOMPARE(style.chartTextColor(), ZChart::Color(0x7FFF0000u));
    view.setStyle(nullptr, false);
}

// A style can be asked for its settings before it is set on a view or after it has left one, so
// each accessor needs a fallback. Colours fall back to transparent, the factors to 1 and the
// counts to 0, and buildChart returns null instead of an empty chart.
void TestZChartView::accessorsWithoutViewGiveDefaults()
{
    ZPieChart style;
    QCOMPARE(style.paletteColor(0), QColor(0, 0, 0, 0));
    QCOMPARE(style.chartColor(0), ZChart::Transparent);
    QCOMPARE(style.chartTextColor(), ZChart::Transparent);
    QCOMPARE(style.chartMargin(), 5.0);
    QCOMPARE(style.fontScaleFactor(), 1.0);
    QCOMPARE(style.dataControlMode(), 0);
    QCOMPARE(style.dataControlFactor(), 1.0);
    QCOMPARE(style.explodeDistance(), 0.0);
    QCOMPARE(style.seriesCount(), 0);
    QCOMPARE(style.categoryCount(), 0);
    QVERIFY(!style.buildChart(400, 300));

    // A style without a view draws nothing.
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    style.draw(&painter);
    painter.end();
    QCOMPARE(image.pixel(20, 15), 0u);
}

void TestZChartView::legendAddedByLegendStyle_data()
{
    QTest::addColumn<int>("legendStyle");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("vertical");

    QTest::newRow("none") << int(ZChartView::NoLegend) << false << false;
    QTest::newRow("horizontal") << int(ZChartView::DefaultHLegend) << true << false;
    QTest::newRow("vertical") << int(ZChartView::DefaultVLegend) << true << true;
}

// buildChart makes the chart without the legend settings applied; renderChartImage then adds the
// legend to that chart before drawing it. The test therefore keeps the chart and inspects it after
// rendering.
void TestZChartView::legendAddedByLegendStyle()
{
    QFETCH(int, legendStyle);
    QFETCH(bool, shown);
    QFETCH(bool, vertical);

    ZChartView view;
    fillTable(&view, { 1, 2, 3, 4, 5, 6 });
    view.setSwapRowCol(true);
    view.setLegendStyle(ZChartView::LegendStyle(legendStyle));
    view.setLegendPosition(QPoint(7, 9));
    view.setFontScaleFactor(1.5);
    view.setDataPalette({ QColor(Qt::red) });
    ZPieChart style;
    view.setStyle(&style, false);

    const std::unique_ptr<ZChart::BaseChart> chart = style.buildChart(400, 300);
    QVERIFY(chart);
    // Read before rendering, because adding a legend replaces the chart's default font. Without a
    // legend the font must stay as it was built.
    const QString fontBefore = chart->defaultFont();
    const QImage image = renderChartImage(&style, chart.get(), 400, 300);
    QCOMPARE(image.size(), QSize(400, 300));

    ZChart::Legend *legend = chart->legend();
    QCOMPARE(legend != nullptr, shown);
    if (!shown) {
        QCOMPARE(chart->defaultFont(), fontBefore);
    } else {
        QCOMPARE(chart->defaultFont(), QStringLiteral("SIMSUN.TTC"));
        QCOMPARE(legend->pos, QPoint(7, 9));
        QCOMPARE(legend->vertical, vertical);
        // A size of 12 times the font scale factor 1.5.
        QCOMPARE(legend->text.size, 18.0);
        // The pie's keys are the column names, also with rows and columns swapped.
        QCOMPARE(legend->keys.size(), 3);
        QCOMPARE(legend->keys.at(0).text, QStringLiteral("x"));
        QCOMPARE(legend->keys.at(0).color, ZChart::Color(0x00FF0000u));
        QCOMPARE(legend->keys.at(2).text, QStringLiteral("z"));
        // The palette has one colour, so key 0 is its red and key 2 comes from the fixed list,
        // just as the third sector's colour does.
        QCOMPARE(legend->keys.at(2).color, style.chartColor(2));
    }
    view.setStyle(nullptr, false);
}

void TestZChartView::drawPaintsTheBuiltChart()
{
    ZChartView view;
    view.setSize(QSizeF(200, 200));
    view.setRows({ "s" });
    view.setCols({ "x" });
    view.setData({ 1 });
    view.setLegendStyle(ZChartView::NoLegend);
    view.setDataPalette({ QColor(Qt::blue) });
    auto *style = new ZPieChart();
    style->setRadius(1.0);
    style->setLabelStyle(ZPieChart::LabelStyle(-1));
    view.setStyle(style, true);

    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.paint(&painter);
    // The pie's centre is taken as (105, 105), which puts the sampled pixel at (105, 135), inside
    // the pie.
    painter.end();
    // One series of one value fills its pie; the corners stay transparent.
    const QPoint centre = QPoint(5, 5) + QPoint(100, 100);
    QVERIFY(nearRgba(image.pixel(centre + QPoint(0, 30)), QColor(Qt::blue), 8));
    QCOMPARE(qAlpha(image.pixel(1, 198)), 0);

    // An empty table draws nothing.
    view.setRows({});
    // The first picture must be wiped, or its blue would still be there when nothing is drawn over
    // it.
    image.fill(Qt::transparent);
    painter.begin(&image);
    view.paint(&painter);
    painter.end();
    QCOMPARE(qAlpha(image.pixel(centre + QPoint(0, 30))), 0);
}

// Writing a cell by name changes the table without asking for a repaint, so the window keeps the
// old picture until something else, here a new radius, causes one. Code that writes cells this way
// can make many changes at the cost of a single repaint.
void TestZChartView::repaintsOnSettingsNotOnValuesWrittenInPlace()
{
    QQuickWindow window;
    window.resize(200, 200);
    auto *view = new ZChartView(window.contentItem());
    view->setSize(QSizeF(200, 200));
    view->setRows({ "s" });
    view->setCols({ "x", "y" });
    view->setData({ 1, 0 });
    view->setLegendStyle(ZChartView::NoLegend);
    view->setDataPalette({ QColor(Qt::red), QColor(Qt::blue) });
    auto *pie = new ZPieChart();
    pie->setRadius(0.8);
    pie->setLabelStyle(ZPieChart::LabelStyle(-1));
    view->setStyle(pie, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(waitForFrame(&window));

    // Left of the pie's centre: the first sector fills the pie, then the second the left half.
    const QPoint left(105 - 40, 105);
    QVERIFY(nearRgba(window.grabWindow().pixel(left), QColor(Qt::red), 8));
    // The values go from 1 and 0 to 1 and 1, so the second sector should now take half the pie.
    // The pixel staying red after another frame shows that no repaint picked this up.
    view->setData("s", "y", 1);
    QVERIFY(waitForFrame(&window));
    QVERIFY(nearRgba(window.grabWindow().pixel(left), QColor(Qt::red), 8));
    pie->setRadius(0.9);
    // A frame already on its way may still show the old picture; the repaint follows it.
    QTRY_VERIFY_WITH_TIMEOUT(nearRgba(window.grabWindow().pixel(left), QColor(Qt::blue), 8), 5000);
}

// The false passed to setStyle concerns the style being replaced. It doesn't stop the view from
// deleting, on its own destruction, a style that has no parent. The QPointer turns null when that
// happens.
void TestZChartView::viewDeletesItsOwnStyleOnce()
{
    QPointer<ZChartStyle> style = new ZPieChart();
    {
        ZChartView view;
        view.setStyle(style, false);
        QCOMPARE(style->view(), &view);
    }
    QVERIFY(style.isNull());
}

// With true, setStyle deletes the replaced style unless it has a parent or belongs to the QML
// engine. It returns the old style if that still exists, and null if there was none or it was just
// deleted, so a caller never gets a dangling pointer.
void TestZChartView::restyleDeletesOnlyAnUnownedStyle()
{
    QObject owner;
    ZChartView view;
    QPointer<ZChartStyle> own = new ZPieChart();
    QPointer<ZChartStyle> parented = new ZPieChart(&owner);
    QPointer<ZChartStyle> scripted = new ZPieChart();
    // This style has no parent either; the ownership mark alone must keep the view from deleting
    // it.
    QQmlEngine::setObjectOwnership(scripted, QQmlEngine::JavaScriptOwnership);
    QSignalSpy styleChanged(&view, &ZChartView::styleChanged);

    QCOMPARE(view.setStyle(own, true), nullptr);
    QCOMPARE(view.setStyle(parented, true), nullptr);
    QVERIFY(own.isNull());
    QCOMPARE(view.setStyle(scripted, true), parented.data());
    QVERIFY(!parented.isNull());
    QCOMPARE(parented->view(), nullptr);
    // Setting the current style again returns it, deletes nothing despite the true, and doesn't
    // signal. That leaves three signals: for own, parented and scripted.
    QCOMPARE(view.setStyle(scripted, true), scripted.data());
    QCOMPARE(styleChanged.count(), 3);
    QCOMPARE(view.setStyle(nullptr, true), scripted.data());
    QVERIFY(!scripted.isNull());
    QCOMPARE(scripted->view(), nullptr);
    // No engine ever collects this style, so the test deletes it itself.
    delete scripted;

    // A style moved to a second view leaves the first one.
    ZChartView other;
    // The style belongs to owner, which is declared before both views and so is destroyed after
    // them; neither view may delete it.
    view.setStyle(parented, false);
    other.setStyle(parented, false);
    QCOMPARE(view.style(), nullptr);
    QCOMPARE(parented->view(), &other);
}

// The view must notice that its style is gone, or it would keep a dangling pointer and delete the
// style a second time. The spy starts after setStyle, so the one signal comes from the deletion.
void TestZChartView::styleDeletedFirstLeavesViewWithoutStyle()
{
    ZChartView view;
    auto *style = new ZPieChart();
    view.setStyle(style, false);
    QSignalSpy styleChanged(&view, &ZChartView::styleChanged);
    delete style;
    QCOMPARE(view.style(), nullptr);
    QCOMPARE(styleChanged.count(), 1);
}

// Styles declared in QML belong to the object tree, whether a view refers to them by id-like
// property, as with pie, or declares them inline. The QPointers show when each one is really
// destroyed.
void TestZChartView::qmlDeclaredStyleOutlivesItsView()
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick 2.15\n"
        "import ChartTest 1.0\n"
        "Item {\n"
        "    property ZPieChart pie: ZPieChart {}\n"
        "    property ZChartView view: ZChartView { style: pie }\n"
        "    ZChartView { objectName: \"inline\"; style: ZPieChart { radius: 0.2 } }\n"
        "}\n",
        QUrl());
    QScopedPointer<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));

    QPointer<ZChartStyle> pie = root->property("pie").value<ZPieChart *>();
    auto *view = root->property("view").value<ZChartView *>();
    QVERIFY(pie && view);
    QCOMPARE(view->style(), pie.data());
    auto *inlineView = root->findChild<ZChartView *>("inline");
    QVERIFY(inlineView && inlineView->style());
    QPointer<ZChartStyle> inlineStyle = inlineView->style();

    // Restyled from C++ with deletion asked, or destroyed: the QML tree keeps its styles.
    view->setStyle(new ZPieChart(), true);
    QVERIFY(!pie.isNull());
    view->setStyle(pie, true);
    // Deleting the view must clear the style's pointer back to it, or pie would later call into a
    // destroyed view.
    delete view;
    QVERIFY(!pie.isNull());
    QCOMPARE(pie->view(), nullptr);

    // The tree deletes its own styles once, with the views still showing them.
    root.reset();
    QVERIFY(pie.isNull());
    QVERIFY(inlineStyle.isNull());
}

ZEKRA_TEST_MAIN(TestZChartView)
#include "tst_zchartview.moc"
