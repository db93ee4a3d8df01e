// The chart layer's pictures, sampled at known angles and positions (never glyphs): pie and
// donut sectors, explosion, 3D and shadow pies, bars side by side and below zero, a spline
// through its points, the plot area's bands; the colour conversions, the y range, the label
// texts and the chart fonts.
#include "ZTestCompare.h"
#include "ZTestPictures.h"
#include "ZekraTestMain.h"

#include "geo/zchart/ZChartCanvas.h"
#include "runtime/ZUIStyle.h"

#include <QImage>
#include <QtMath>

#include <cmath>
#include <limits>
#include <memory>

using ZTestCompare::near;
using ZTestCompare::nearRgba;

namespace {

// A chart colour keeps red, green and blue in its low three bytes and transparency in the top one,
// the reverse of an alpha: 0x00 there is opaque, 0xFF invisible. These three are therefore opaque.
constexpr ZChart::Color kRed = 0x00FF0000u;
constexpr ZChart::Color kGreen = 0x0000FF00u;
constexpr ZChart::Color kBlue = 0x000000FFu;
// The expected value where nothing is painted: the sampled charts start from ZChart::Transparent,
// so an untouched pixel keeps alpha 0.
const QColor kClear(0, 0, 0, 0);

// A 200 x 200 picture on a transparent background with a pie of radius 80 at its centre.
const QPointF kPieCentre(100, 100);
// With the centre at 100 this leaves 20 pixels between the rim and the picture's edge, room for
// samples just outside the rim, such as those at distances 90 and 95.
constexpr int kPieRadius = 80;

// Builds the pie that the sector tests share. An innerRadius of 0 means a full pie, above 0 a
// donut. It has no labels and no start angle set, so a test adds what it needs before makeImage().
std::unique_ptr<ZChart::PieChart> makePie(const QVector<double> &values, int innerRadius = 0)
{
    auto pie = std::make_unique<ZChart::PieChart>(200, 200, ZChart::Transparent);
    if (innerRadius > 0)
        pie->setDonutSize(100, 100, kPieRadius, innerRadius);
    else
        pie->setPieSize(100, 100, kPieRadius);
    // The data goes in before the colours, because the loop below reaches the sectors by the index
    // of their value. With no values the loop does not run.
    pie->setData(values, QStringList());
    const ZChart::Color colors[] = { kRed, kGreen, kBlue };
    for (int i = 0; i < values.size(); ++i)
        pie->sector(i)->color = colors[i % 3];
    return pie;
}

// The pixel at distance from centre in the direction of degrees, clockwise from 12 o'clock.
QRgb pixelAt(const QImage &image, const QPointF &centre, double degrees, double distance)
{
    // Screen y grows downwards, hence the minus before the cosine: 0 degrees points up and 90 to
    // the right. From (100, 100), 45 degrees at distance 40 gives (128.28, 71.72), which is pixel
    // (128, 71).
    const double a = qDegreesToRadians(degrees);
    const QPointF p = centre + QPointF(distance * std::sin(a), -distance * std::cos(a));
    // The point must fall inside the image, as QImage::pixel() has no defined result outside it.
    // The farthest sample, 135 at 315 degrees, still lands on pixel (4, 4).
    return image.pixel(int(std::floor(p.x())), int(std::floor(p.y())));
}

// Whether the pixel shows color, covered in full (allowing for the rasteriser's rounding).
bool solid(QRgb pixel, const QColor &color)
{
    // The alpha limit drops the half covered pixels that antialiasing leaves along an edge, so
    // measured runs and heights count only the inside of a shape.
    return qAlpha(pixel) >= 250 && ZTestCompare::nearRgb(QColor::fromRgba(pixel), color, 2);
}

// The number of pixels of image that show color by solid()'s rule.
int solidPixels(const QImage &image, const QColor &color)
{
    // The 2 and 250 are the same limits as in solid(); change them together or the two will
    // disagree about what counts as a colour.
    return ZTestPictures::colourPixels(image, color, 2, 250);
}

using ZTestPictures::allTransparent;

// A 300 x 200 XY chart on a transparent background whose plot area, 240 x 160 at (40, 20), has
// no background, grid or edge of its own.
constexpr int kPlotLeft = 40;
constexpr int kPlotTop = 20;
constexpr int kPlotWidth = 240;
constexpr int kPlotHeight = 160;
// The first row below the plot area, 180; the last row inside it is 179. Code that reads upwards
// from the bottom starts at kPlotBottom - 1.
constexpr int kPlotBottom = kPlotTop + kPlotHeight;

std::unique_ptr<ZChart::XYChart> makeXY()
{
    auto chart = std::make_unique<ZChart::XYChart>(300, 200, ZChart::Transparent);
    // The colours are, in order, the background, the alternate background, the edge, the
    // horizontal grid and the vertical grid. With none of them visible, a pixel with alpha in the
    // plot area comes from the data, which the alpha 0 checks rely on.
    chart->setPlotArea(kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight, ZChart::Transparent,
                       ZChart::Transparent, ZChart::NoColor, ZChart::Transparent,
                       ZChart::Transparent);
    return chart;
}

// The first and last x in [x0, x1) on row y whose pixel is solid color; (-1, -1) for none.
QPair<int, int> runOf(const QImage &image, int y, int x0, int x1, const QColor &color)
{
    // Both ends are inclusive, and only the outermost matches are kept: pixels of another colour
    // between them go unnoticed. Callers limit x0 and x1 to one category so that two bars of a
    // colour are not joined into one run.
    QPair<int, int> run(-1, -1);
    for (int x = x0; x < x1; ++x) {
        if (solid(image.pixel(x, y), color)) {
            if (run.first < 0)
                run.first = x;
            run.second = x;
        }
    }
    return run;
}

// How many rows of color stand on the row above bottom in column x.
int heightOf(const QImage &image, int x, int bottom, const QColor &color)
{
    // Counts upwards and stops at the first pixel that is not solid, so a gap ends the bar. A
    // partly covered top row is not counted, which is why callers allow a difference of 1.
    int h = 0;
    for (int y = bottom - 1; y >= 0 && solid(image.pixel(x, y), color); --y)
        ++h;
    return h;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data() partner once for each row of
// that partner's table. The class has no fields: a test builds its own charts and depends on no
// other test or order.
class TestZChartCanvas : public QObject
{
    Q_OBJECT

private slots:
    void colourConversions_data();
    void colourConversions();
    void fontFamilies_data();
    void fontFamilies();
    void pieSectors_data();
    void pieSectors();
    void explodedSectors_data();
    void explodedSectors();
    void pie3D_data();
    void pie3D();
    void labelTexts_data();
    void labelTexts();
    void yRanges_data();
    void yRanges();
    void barsSideBySide();
    void negativeBarBelowZero();
    void splineThroughPoints();
    void plotAreaBands_data();
    void plotAreaBands();
    void multiChartPlacesCharts();
    void degenerateChartsDrawNothing();
    void readableOnFill_data();
    void readableOnFill();
    void innerLabelsReadOnTheirSectors_data();
    void innerLabelsReadOnTheirSectors();
    void legendDrawnInsideItsBox_data();
    void legendDrawnInsideItsBox();
    void clearOfLegend_data();
    void clearOfLegend();
};

void TestZChartCanvas::colourConversions_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<uint>("chartColor");
    QTest::addColumn<bool>("roundTrip");
    QTest::newRow("opaque red") << QColor(255, 0, 0) << 0x00FF0000u << true;
    // Alpha 127 becomes transparency 255 - 127 = 128, the 0x80 in the top byte.
    QTest::newRow("half transparent blue") << QColor(0, 0, 255, 127) << 0x800000FFu << true;
    QTest::newRow("fully transparent black") << QColor(0, 0, 0, 0) << 0xFF000000u << true;
    // The red, green and blue of an invisible colour must survive, or this value would come back
    // as the transparent black of the row above.
    QTest::newRow("no colour") << QColor(255, 255, 255, 0) << 0xFFFFFFFFu << true;
    // Checked one way only: an invalid QColor shares its chart colour with opaque black, so the
    // way back cannot tell the two apart.
    QTest::newRow("invalid is opaque black") << QColor() << 0x00000000u << false;
}

void TestZChartCanvas::colourConversions()
{
    QFETCH(QColor, color);
    QFETCH(uint, chartColor);
    QFETCH(bool, roundTrip);
    QCOMPARE(ZChart::fromQColor(color), ZChart::Color(chartColor));
    if (roundTrip)
        QCOMPARE(ZChart::toQColor(chartColor).rgba(), color.rgba());
}

void TestZChartCanvas::fontFamilies_data()
{
    // Taken from the style instead of written out, so the rows stay right when the style's family
    // changes. The two named font files and the empty name must all lead to it.
    const QString basic = ZUIStyle().basicFontFamily();
    QTest::addColumn<QString>("fontName");
    QTest::addColumn<QString>("family");
    QTest::newRow("SIMSUN.TTC") << "SIMSUN.TTC" << basic;
    QTest::newRow("simhei.ttf") << "simhei.ttf" << basic;
    QTest::newRow("empty") << "" << basic;
    QTest::newRow("a family") << "DejaVu Sans"
                              << "DejaVu Sans";
    // A font file without a mapping of its own loses its extension and the rest serves as the
    // family, while the row above shows that a name without one passes unchanged.
    QTest::newRow("another font file") << "DejaVuSans.ttf"
                                       << "DejaVuSans";
}

void TestZChartCanvas::fontFamilies()
{
    QFETCH(QString, fontName);
    QFETCH(QString, family);
    QCOMPARE(ZChart::fontFamily(fontName), family);
}

void TestZChartCanvas::pieSectors_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("startAngle");
    QTest::addColumn<int>("innerRadius");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QColor>("expected");
    // The sum is 4, so the sectors take 90, 90 and 180 degrees clockwise from the start angle.
    // From 0 that puts red at 0 to 90, green at 90 to 180 and blue at 180 to 360; most samples lie
    // in the middle of a sector, away from blended edges.
    const QVector<double> values { 1, 1, 2 };
    const QColor red(255, 0, 0), green(0, 255, 0), blue(0, 0, 255);
    QTest::newRow("first quarter red") << values << 0.0 << 0 << 45.0 << 40.0 << red;
    QTest::newRow("second quarter green") << values << 0.0 << 0 << 135.0 << 40.0 << green;
    QTest::newRow("second half blue") << values << 0.0 << 0 << 270.0 << 40.0 << blue;
    QTest::newRow("outside the rim") << values << 0.0 << 0 << 45.0 << 90.0 << kClear;
    QTest::newRow("corner") << values << 0.0 << 0 << 315.0 << 135.0 << kClear;
    // A start of 90 turns the whole pie clockwise: red covers 90 to 180, green 180 to 270, and
    // blue 270 to 90, across 12 o'clock.
    QTest::newRow("start 90: red at 135") << values << 90.0 << 0 << 135.0 << 40.0 << red;
    QTest::newRow("start 90: green at 225") << values << 90.0 << 0 << 225.0 << 40.0 << green;
    QTest::newRow("start 90: blue at 0") << values << 90.0 << 0 << 0.0 << 40.0 << blue;
    // A negative start turns the other way: red begins at 270, green at 0 and blue at 90, so 135
    // degrees is now blue.
    QTest::newRow("start -90: blue at 135") << values << -90.0 << 0 << 135.0 << 40.0 << blue;
    // With an inner radius of 40, distances 0 and 30 fall in the hole and must show the
    // background, while 60 lies on the ring between 40 and 80.
    QTest::newRow("donut centre") << values << 0.0 << 40 << 45.0 << 0.0 << kClear;
    QTest::newRow("donut hole") << values << 0.0 << 40 << 270.0 << 30.0 << kClear;
    QTest::newRow("donut ring") << values << 0.0 << 40 << 270.0 << 60.0 << blue;
    // A negative value keeps its place in the list but gets no angle. The second sector fills the
    // circle, and it is green because the colour follows the index, not the order of the visible
    // sectors.
    QTest::newRow("negative drawn as 0")
        << QVector<double> { -1, 1 } << 0.0 << 0 << 45.0 << 40.0 << green;
    // One value that is not a number must not spoil the sum: counted as 0 it leaves the second
    // sector with the whole circle, sampled here near its end.
    QTest::newRow("not a number drawn as 0")
        << QVector<double> { std::numeric_limits<double>::quiet_NaN(), 1 } << 0.0 << 0 << 300.0
        << 40.0 << green;
}

void TestZChartCanvas::pieSectors()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, startAngle);
    QFETCH(int, innerRadius);
    QFETCH(double, angle);
    QFETCH(double, distance);
    QFETCH(QColor, expected);
    auto pie = makePie(values, innerRadius);
    // Only the angle is changed after makePie(); the drawing happens in makeImage(), so settings
    // made up to that call take effect.
    pie->setStartAngle(startAngle);
    const QImage image = pie->makeImage();
    QCOMPARE(image.size(), QSize(200, 200));
    const QRgb pixel = pixelAt(image, kPieCentre, angle, distance);
    // On failure the message gives the pixel found as #AARRGGBB, so a missing sector can be told
    // from a wrong colour.
    QVERIFY2(nearRgba(pixel, expected, 2),
             qPrintable(QColor::fromRgba(pixel).name(QColor::HexArgb)));
}

void TestZChartCanvas::explodedSectors_data()
{
    QTest::addColumn<int>("sector");
    QTest::addColumn<double>("explode");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("distance");
    QTest::addColumn<QColor>("expected");
    const QColor red(255, 0, 0), green(0, 255, 0);
    // Explosion moves a sector along its middle direction, 45 degrees for red at 0 to 90. Pulled
    // out by 20 it covers distances 20 to 100 there, so 95 is red although the rim lies at 80, and
    // 12 is empty.
    QTest::newRow("pulled out past the rim") << 0 << 20.0 << 45.0 << 95.0 << red;
    QTest::newRow("a gap at the centre") << 0 << 20.0 << 45.0 << 12.0 << kClear;
    QTest::newRow("its neighbour stays") << 0 << 20.0 << 135.0 << 40.0 << green;
    // Distance 90 at 135 degrees would be green if the explosion of sector 0 moved its neighbour
    // as well.
    QTest::newRow("its neighbour not pulled") << 0 << 20.0 << 135.0 << 90.0 << kClear;
    // A sector pulled far beyond the picture keeps its share of the circle: its half stays empty,
    // and the other sectors do not grow to fill it.
    QTest::newRow("out of sight: its half empty") << 2 << 1000000.0 << 270.0 << 40.0 << kClear;
    QTest::newRow("out of sight: the rest stays") << 2 << 1000000.0 << 45.0 << 40.0 << red;
}

void TestZChartCanvas::explodedSectors()
{
    QFETCH(int, sector);
    QFETCH(double, explode);
    QFETCH(double, angle);
    QFETCH(double, distance);
    QFETCH(QColor, expected);
    auto pie = makePie({ 1, 1, 2 });
    pie->sector(sector)->explode = explode;
    const QImage image = pie->makeImage();
    const QRgb pixel = pixelAt(image, kPieCentre, angle, distance);
    QVERIFY2(nearRgba(pixel, expected, 2),
             qPrintable(QColor::fromRgba(pixel).name(QColor::HexArgb)));
    // One sample cannot show that the sector is gone, so the whole picture is searched for blue.
    // This fails if a huge offset were limited and left the sector at the picture's edge.
    if (explode >= 1000000)
        QCOMPARE(solidPixels(image, QColor(0, 0, 255)), 0);
}

void TestZChartCanvas::pie3D_data()
{
    QTest::addColumn<bool>("shadow");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");
    // Radius 80 seen at 45 degrees: the top face reaches 80 sin 45 = 56.6 above and below the
    // centre; the side band (or the shadow) lies 10 pixels deep under it.
    const QColor red(255, 0, 0);
    QTest::newRow("3D top face") << false << QPoint(100, 140) << red;
    // The front rim lies at 100 + 56.6 = 156.6 and the band ends 10 lower at 166.6, so row 162 is
    // in the band and row 170 below it. darker(150) divides the brightness by 1.5, turning red 255
    // into 170.
    QTest::newRow("3D band under the front rim") << false << QPoint(100, 162) << red.darker(150);
    QTest::newRow("3D below the band") << false << QPoint(100, 170) << kClear;
    // A flat circle of radius 80 would start at row 20; the tilted face starts at 100 - 56.6 =
    // 43.4, so row 36 must be empty.
    QTest::newRow("3D flattened at the back") << false << QPoint(100, 36) << kClear;
    QTest::newRow("shadow top face") << true << QPoint(100, 140) << red;
    // At x 110 the front rim is at about row 156, so row 162 is past the face and shows what lies
    // beneath. The shadow is darker than the band: 255 / 1.7 = 150.
    QTest::newRow("shadow under the rim") << true << QPoint(110, 162) << red.darker(170);
    QTest::newRow("shadow flattened at the back") << true << QPoint(100, 36) << kClear;
}

void TestZChartCanvas::pie3D()
{
    QFETCH(bool, shadow);
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    // A single value makes one sector of 360 degrees, so no sector border can run through a
    // sample.
    auto pie = makePie({ 1 });
    pie->set3D(10, 45, shadow);
    const QImage image = pie->makeImage();
    const QRgb pixel = image.pixel(point);
    QVERIFY2(nearRgba(pixel, expected, 3),
             qPrintable(QColor::fromRgba(pixel).name(QColor::HexArgb)));
}

void TestZChartCanvas::labelTexts_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    const QString percent = QStringLiteral("{percent}%");
    // The share is the value over the sum of the values, here 2 / (1 + 1 + 2). It is written with
    // at most two decimals and without trailing zeros, as the next rows show for 1/3, 2/3 and 1/8.
    QTest::newRow("half") << percent << QVector<double> { 1, 1, 2 } << 2 << "50%";
    QTest::newRow("two decimals") << percent << QVector<double> { 1, 2 } << 0 << "33.33%";
    QTest::newRow("rounded") << percent << QVector<double> { 1, 2 } << 1 << "66.67%";
    QTest::newRow("no trailing zero") << percent << QVector<double> { 1, 7 } << 0 << "12.5%";
    QTest::newRow("negative counts as 0") << percent << QVector<double> { -1, 3 } << 0 << "0%";
    // The negative value is left out of the sum too. If -1 were added, the share would be 3 / 2,
    // or 150%.
    QTest::newRow("beside a negative") << percent << QVector<double> { -1, 3 } << 1 << "100%";
    // With a sum of 0 the share is defined as 0, where a plain division would give a value that is
    // not a number.
    QTest::newRow("sum 0") << percent << QVector<double> { 0, 0 } << 0 << "0%";
    // All three fields in one format, with the line break kept: the second of 1.5 and 4.5 has the
    // label b and the share 4.5 / 6 = 75%.
    QTest::newRow("name, share and value")
        << "{label}:{percent}%\n{value}" << QVector<double> { 1.5, 4.5 } << 1 << "b:75%\n4.5";
    // Guards against a short number format: six significant digits would turn this into
    // 1.23457e+06.
    QTest::newRow("large value") << "{value}" << QVector<double> { 1234567 } << 0 << "1234567";
    QTest::newRow("no label for the index") << "{label}" << QVector<double> { 1, 1, 1 } << 2 << "";
}

void TestZChartCanvas::labelTexts()
{
    QFETCH(QString, format);
    QFETCH(QVector<double>, values);
    QFETCH(int, index);
    QFETCH(QString, text);
    ZChart::PieChart pie(100, 100);
    // The labels are always these two, whatever the number of values, so index 2 in the last row
    // has a value but no label and must give an empty text. No picture is made.
    pie.setData(values, { QStringLiteral("a"), QStringLiteral("b") });
    pie.setLabelFormat(format);
    QCOMPARE(pie.labelText(index), text);
}

void TestZChartCanvas::yRanges_data()
{
    QTest::addColumn<QVector<double>>("values");
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    // The top is rounded up to a round number: 4 gives 5, 12 gives 20, 51 gives 100 and 0.3 gives
    // 0.5. The bottom is 0 unless a value is negative.
    QTest::newRow("up to 5") << QVector<double> { 1, 2, 4 } << 0.0 << 5.0;
    // A value that already is a round number is its own top; it must not be pushed up to 10.
    QTest::newRow("exactly 5") << QVector<double> { 5 } << 0.0 << 5.0;
    QTest::newRow("up to 20") << QVector<double> { 12 } << 0.0 << 20.0;
    QTest::newRow("up to 100") << QVector<double> { 51 } << 0.0 << 100.0;
    QTest::newRow("below 1") << QVector<double> { 0.3 } << 0.0 << 0.5;
    // The low end is the lowest value itself and is not rounded, unlike the high end, where 7
    // becomes 10. negativeBarBelowZero() depends on this.
    QTest::newRow("from the lowest") << QVector<double> { -3, 7 } << -3.0 << 10.0;
    QTest::newRow("all negative") << QVector<double> { -2, -1 } << -2.0 << 0.0;
    // Zeros, like no values at all, would span nothing. A range of 0 to 1 keeps the scale from
    // dividing by 0.
    QTest::newRow("all zero") << QVector<double> { 0, 0 } << 0.0 << 1.0;
    QTest::newRow("no values") << QVector<double> {} << 0.0 << 1.0;
    QTest::newRow("not a number skipped")
        << QVector<double> { std::numeric_limits<double>::quiet_NaN(), 3 } << 0.0 << 5.0;
}

void TestZChartCanvas::yRanges()
{
    QFETCH(QVector<double>, values);
    QFETCH(double, low);
    QFETCH(double, high);
    auto chart = makeXY();
    chart->addBarLayer(3, 0)->addDataSet(values, kRed, QString());
    double l = 0, h = 0;
    // The range is available as soon as the data is added, without drawing a picture first.
    chart->yRange(&l, &h);
    QVERIFY2(near(l, low, 1e-9) && near(h, high, 1e-9),
             qPrintable(QString("%1..%2").arg(l).arg(h)));
}

void TestZChartCanvas::barsSideBySide()
{
    // Two series over three categories; the range runs to 5, so a unit is 160 / 5 = 32 pixels.
    auto chart = makeXY();
    ZChart::Layer *layer = chart->addBarLayer(3, 0);
    const QVector<double> a { 1, 2, 4 };
    const QVector<double> b { 4, 3, 2 };
    layer->addDataSet(a, kRed, QStringLiteral("a"));
    layer->addDataSet(b, kGreen, QStringLiteral("b"));
    const QImage image = chart->makeImage();
    const QColor red(255, 0, 0), green(0, 255, 0);
    // 240 / 3 = 80 pixels, a whole number, so the category borders fall exactly between pixels.
    const int categoryWidth = kPlotWidth / 3;
    for (int k = 0; k < 3; ++k) {
        const int x0 = kPlotLeft + k * categoryWidth;
        // Row 178 crosses all the bars, since the lowest value, 1, stands 32 rows high. One row is
        // thus enough to find the left and right end of both bars.
        const auto redRun = runOf(image, kPlotBottom - 2, x0, x0 + categoryWidth, red);
        const auto greenRun = runOf(image, kPlotBottom - 2, x0, x0 + categoryWidth, green);
        QVERIFY2(redRun.first >= 0 && greenRun.first >= 0, qPrintable(QString::number(k)));
        // Side by side in their category, the first series on the left, a gap between them.
        QVERIFY(redRun.second < greenRun.first - 1);
        QVERIFY(near(redRun.second - redRun.first, greenRun.second - greenRun.first, 1));
        // Heights in proportion to the values.
        const int redHeight = heightOf(image, (redRun.first + redRun.second) / 2, kPlotBottom, red);
        const int greenHeight =
            heightOf(image, (greenRun.first + greenRun.second) / 2, kPlotBottom, green);
        // One unit is 32 pixels, so 1, 2, 3 and 4 must stand 32, 64, 96 and 128 rows high, give or
        // take the row at the top edge.
        QVERIFY2(near(redHeight, a.at(k) * 32, 1), qPrintable(QString::number(redHeight)));
        QVERIFY2(near(greenHeight, b.at(k) * 32, 1), qPrintable(QString::number(greenHeight)));
    }
}

void TestZChartCanvas::negativeBarBelowZero()
{
    // 3 and -2: the range runs from -2 to 5, so the zero line lies 2/7 of the plot height up.
    auto chart = makeXY();
    chart->addBarLayer(3, 0)->addDataSet({ 3, -2 }, kRed, QString());
    const QImage image = chart->makeImage();
    const QColor red(255, 0, 0);
    // 180 - 160 * 2 / 7 = 134.3. The samples 4 rows above and below, 130 and 138, stay clear of
    // the zero line and of the bars' blended ends.
    const double zeroY = kPlotBottom - kPlotHeight * 2.0 / 7.0;
    // Two categories of 120 pixels each: their middles, where the bars stand, are a quarter and
    // three quarters along the plot area, at x 100 and 220.
    const int positiveX = kPlotLeft + kPlotWidth / 4;
    const int negativeX = kPlotLeft + kPlotWidth * 3 / 4;
    QVERIFY(solid(image.pixel(positiveX, int(zeroY) - 4), red));
    QCOMPARE(qAlpha(image.pixel(positiveX, int(zeroY) + 4)), 0);
    QVERIFY(solid(image.pixel(negativeX, int(zeroY) + 4), red));
    QCOMPARE(qAlpha(image.pixel(negativeX, int(zeroY) - 4)), 0);
    // The negative bar reaches down to the plot area's bottom (the x axis) and no further.
    QVERIFY(solid(image.pixel(negativeX, kPlotBottom - 1), red));
    // Starts one row below kPlotBottom, leaving out the boundary row where the x axis lies.
    for (int y = kPlotBottom + 1; y < image.height(); ++y)
        QCOMPARE(qAlpha(image.pixel(negativeX, y)), 0);
}

void TestZChartCanvas::splineThroughPoints()
{
    auto chart = makeXY();
    // The first argument is the margin at the top. It shortens the scale, so the test also shows
    // that points are placed by the reduced height.
    chart->yAxis()->setMargin(20, 0);
    // The layer is created without values or a colour; both come with the data set added next.
    ZChart::Layer *layer = chart->addSplineLayer({}, ZChart::NoColor, QString());
    const QVector<double> values { 1, 4, 2, 3 };
    layer->addDataSet(values, kBlue, QStringLiteral("s"));
    const QImage image = chart->makeImage();
    // The range runs to 5 over the plot height less the top margin.
    const double unit = (kPlotHeight - 20) / 5.0;
    const double categoryWidth = kPlotWidth / 4.0;
    for (int k = 0; k < values.size(); ++k) {
        // A point lies in the middle of its category, 60 pixels wide here. The four values land on
        // (70, 152), (130, 68), (190, 124) and (250, 96).
        const QPoint point(int(kPlotLeft + (k + 0.5) * categoryWidth),
                           int(std::round(kPlotBottom - values.at(k) * unit)));
        bool found = false;
        // Looks at the 5 x 5 pixels around the point, since a thin antialiased curve need not
        // cover the exact pixel. The window is small enough to fail a curve that only passes near
        // its points.
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                const QRgb p = image.pixel(point + QPoint(dx, dy));
                // Half coverage is enough here, unlike in solid(), because a thin line may have no
                // fully covered pixel. The wider colour tolerance allows for rounding in half
                // transparent pixels.
                found = qAlpha(p) >= 128 && ZTestCompare::nearRgb(QColor::fromRgba(p), Qt::blue, 8);
            }
        }
        QVERIFY2(found, qPrintable(QString("point %1").arg(k)));
    }
}

void TestZChartCanvas::plotAreaBands_data()
{
    // No data: the range runs from 0 to 1 in steps of 0.2, a band of 32 pixels each, the bottom
    // band in the background colour.
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QColor>("expected");
    // The first three samples sit in the middle of their bands, 16 pixels from the nearest grid
    // line. Red returning in the third band shows that the two colours alternate.
    QTest::newRow("bottom band") << QPoint(150, kPlotBottom - 16) << QColor(255, 0, 0);
    QTest::newRow("second band") << QPoint(150, kPlotBottom - 48) << QColor(0, 0, 255);
    QTest::newRow("third band") << QPoint(150, kPlotBottom - 80) << QColor(255, 0, 0);
    // The grid line at 0.2 lies 160 * 0.2 = 32 pixels up, on the border between the first two
    // bands, and must be drawn over them.
    QTest::newRow("grid line") << QPoint(150, kPlotBottom - 32) << QColor(0, 255, 0);
    QTest::newRow("outside the plot area") << QPoint(290, 10) << kClear;
}

void TestZChartCanvas::plotAreaBands()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, expected);
    ZChart::XYChart chart(300, 200, ZChart::Transparent);
    chart.setPlotArea(kPlotLeft, kPlotTop, kPlotWidth, kPlotHeight, kRed, kBlue, ZChart::NoColor,
                      kGreen, ZChart::Transparent);
    const QImage image = chart.makeImage();
    const QRgb pixel = image.pixel(point);
    QVERIFY2(nearRgba(pixel, expected, 2),
             qPrintable(QColor::fromRgba(pixel).name(QColor::HexArgb)));
}

void TestZChartCanvas::multiChartPlacesCharts()
{
    ZChart::MultiChart multi(300, 200, ZChart::Transparent);
    // A pie that overflows its own 100 x 100 chart is cut at that chart's edge.
    auto pie = std::make_unique<ZChart::PieChart>(100, 100, ZChart::Transparent);
    // Radius 70 around (50, 50) reaches 20 pixels past each side of the 100 x 100 chart, so there
    // is something to cut off.
    pie->setPieSize(50, 50, 70);
    pie->setData({ 1 }, QStringList());
    pie->sector(0)->color = kRed;
    // The multi chart takes over the pie, and the local pointer is null afterwards, so the pie has
    // to be set up completely before this call. It then covers x 150 to 249 and y 50 to 149.
    multi.addChart(150, 50, std::move(pie));
    QCOMPARE(multi.chartCount(), 1);
    const QImage image = multi.makeImage();
    const QColor red(255, 0, 0);
    QVERIFY(solid(image.pixel(200, 100), red));
    // Two pixels inside the chart's left edge: the pie is drawn right up to the border where it is
    // cut.
    QVERIFY(solid(image.pixel(152, 100), red));
    QCOMPARE(qAlpha(image.pixel(50, 100)), 0);
    // This sample and the next lie 60 pixels from the pie's centre at (200, 100). That is within
    // its radius of 70 but outside the chart, so they are empty only if the pie is cut.
    QCOMPARE(qAlpha(image.pixel(260, 100)), 0);
    QCOMPARE(qAlpha(image.pixel(200, 40)), 0);
}

void TestZChartCanvas::degenerateChartsDrawNothing()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QVERIFY(allTransparent(makePie({ 0, 0 })->makeImage()));
    QVERIFY(allTransparent(makePie({ -1, -2 })->makeImage()));
    // Neither value counts as a share. An infinite one that did would make the sum infinite and
    // the angles meaningless.
    QVERIFY(allTransparent(makePie({ nan, inf })->makeImage()));
    QVERIFY(allTransparent(makePie({})->makeImage()));
    auto zeroRadius = makePie({ 1, 2 });
    zeroRadius->setPieSize(100, 100, 0);
    QVERIFY(allTransparent(zeroRadius->makeImage()));
    // labelTexts() shows that a sum of 0 still gives the text 0%. The picture must stay empty all
    // the same, so labels are not drawn for a pie without sectors.
    auto labelled = makePie({ 0, 0 });
    labelled->setLabelFormat(QStringLiteral("{percent}%"));
    labelled->setLabelLayout(0);
    QVERIFY(allTransparent(labelled->makeImage()));

    // A width of 0 or below gives a null image, not an empty picture, so callers can test for it
    // with isNull().
    QVERIFY(ZChart::PieChart(0, 100).makeImage().isNull());
    QVERIFY(ZChart::XYChart(-5, 100).makeImage().isNull());

    ZChart::XYChart noPlot(100, 100, ZChart::Transparent);
    // All five colours are visible here, so a background, edge or grid line drawn for the 0 x 0
    // plot area would show up.
    noPlot.setPlotArea(10, 10, 0, 0, kRed, kBlue, kRed, kRed, kRed);
    noPlot.addBarLayer(3, 3)->addDataSet({ 1, nan, inf }, kRed, QString());
    QVERIFY(allTransparent(noPlot.makeImage()));

    // Values at the ends of the number range draw within the plot area, the rest clipped.
    ZChart::XYChart huge(100, 100, ZChart::Transparent);
    huge.setPlotArea(10, 10, 80, 80, ZChart::Transparent, ZChart::Transparent, ZChart::NoColor,
                     kGreen, ZChart::Transparent);
    const double max = std::numeric_limits<double>::max();
    // The distance from -max to max is too large for a double and would overflow to infinity, and
    // a scale divided by it would be useless.
    huge.addBarLayer(3, 3)->addDataSet({ -max, max, 1 }, kRed, QString());
    huge.addSplineLayer({ max, -max, inf }, kBlue, QString());
    double low = 0, high = 0;
    huge.yRange(&low, &high);
    // Checks the difference and not just the ends: two finite ends can still lie an infinite
    // distance apart.
    QVERIFY(std::isfinite(high - low) && high > low);
    const QImage hugeImage = huge.makeImage();
    // The plot area starts at (10, 10), so a bar or curve running out of it towards the corner
    // would colour this pixel.
    QCOMPARE(qAlpha(hugeImage.pixel(5, 5)), 0);

    ZChart::MultiChart multi(100, 100, ZChart::Transparent);
    // A null chart is ignored: it is not counted, and makeImage() has nothing to draw for it.
    multi.addChart(0, 0, nullptr);
    QCOMPARE(multi.chartCount(), 0);
    QVERIFY(allTransparent(multi.makeImage()));
}

void TestZChartCanvas::readableOnFill_data()
{
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");
    QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::black);
    QTest::newRow("pale yellow") << QColor(255, 240, 176) << QColor(Qt::black);
    QTest::newRow("pale pink") << QColor(255, 200, 200) << QColor(Qt::black);
    QTest::newRow("light grey") << QColor(Qt::lightGray) << QColor(Qt::black);
    QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::black);
    QTest::newRow("cyan") << QColor(Qt::cyan) << QColor(Qt::black);
    QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("dark red") << QColor(139, 0, 0) << QColor(Qt::white);
    // Brightness is weighted by channel, so this green has a relative luminance of only about 0.15
    // and takes white.
    QTest::newRow("green") << QColor(0, 128, 0) << QColor(Qt::white);
    QTest::newRow("blue") << QColor(Qt::blue) << QColor(Qt::white);
    QTest::newRow("dim grey") << QColor(105, 105, 105) << QColor(Qt::white);
    // Relative luminance 0.18 lies where both contrasts are about equal: just below and above.
    QTest::newRow("grey 117") << QColor(117, 117, 117) << QColor(Qt::white);
    // The luminance is about 0.178 for grey 117 and 0.185 for grey 119. Contrast with white
    // against black is about 4.61 to 4.56 for the first and 4.48 to 4.69 for the second, so the
    // choice flips between them.
    QTest::newRow("grey 119") << QColor(119, 119, 119) << QColor(Qt::black);
}

void TestZChartCanvas::readableOnFill()
{
    QFETCH(QColor, fill);
    QFETCH(QColor, text);
    QCOMPARE(ZChart::readableOn(fill), text);
    // Transparency of the fill does not change the choice.
    QColor faded = fill;
    faded.setAlpha(40);
    QCOMPARE(ZChart::readableOn(faded), text);
}

void TestZChartCanvas::innerLabelsReadOnTheirSectors_data()
{
    QTest::addColumn<ZChart::Color>("labelColor");
    QTest::addColumn<int>("shading");
    // The pie chart style asks for white labels inside the pie on black text; a text colour
    // that is not black or white does not change the choice either.
    QTest::newRow("white asked") << ZChart::Color(0x00FFFFFFu) << 0;
    QTest::newRow("black asked") << ZChart::Color(0x00000000u) << 0;
    // Orange ink would count as neither dark nor light in the test, so text drawn in the colour
    // asked for fails the check for more than 10 pixels.
    QTest::newRow("orange asked") << ZChart::Color(0x00FF8000u) << 0;
    QTest::newRow("gradient shading") << ZChart::Color(0x00FFFFFFu) << 2;
}

void TestZChartCanvas::innerLabelsReadOnTheirSectors()
{
    QFETCH(ZChart::Color, labelColor);
    QFETCH(int, shading);
    // A pale right half and a dark left half, each labelled halfway along its radius.
    auto pie = std::make_unique<ZChart::PieChart>(200, 200, ZChart::Transparent);
    pie->setPieSize(100, 100, kPieRadius);
    // Equal values give each sector 180 degrees from 12 o'clock clockwise: sector 0 is the right
    // half and sector 1 the left.
    pie->setData({ 1, 1 }, { QStringLiteral("a"), QStringLiteral("b") });
    const QColor pale(255, 240, 176);
    const QColor dark(0, 0, 128);
    pie->sector(0)->color = ZChart::fromQColor(pale);
    pie->sector(1)->color = ZChart::fromQColor(dark);
    pie->setSectorStyle(shading);
    pie->setLabelFormat(QStringLiteral("{percent}%"));
    // A negative position lies inside the rim, so -40 puts the labels 40 pixels from the centre,
    // where the ink boxes are placed. NoColor leaves out the line joining a label to its sector.
    pie->setLabelPos(-kPieRadius / 2, ZChart::NoColor);
    pie->setLabelStyle(QString(), 14, labelColor);
    const QImage image = pie->makeImage();

    // Ink of a label: pixels far from the sector's colour beside the label (the box's corner),
    // counted in a box around the label's middle (3 and 9 o'clock, half way out), split into
    // dark and light ink.
    auto ink = [&](const QPointF &middle, int *darkInk, int *lightInk) {
        *darkInk = *lightInk = 0;
        const int left = int(middle.x()) - 20;
        const int top = int(middle.y()) - 8;
        // The sector's colour is read from the picture, not taken from pale or dark, because
        // gradient shading changes it from place to place.
        const QColor fill = QColor::fromRgba(image.pixel(left, top));
        for (int y = top; y <= top + 16; ++y) {
            for (int x = left; x <= left + 40; ++x) {
                const QColor c = QColor::fromRgba(image.pixel(x, y));
                // The largest difference in a single channel. Below 60 a pixel counts as sector,
                // which also drops the faintest edges of the glyphs.
                const int away =
                    qMax(qAbs(c.red() - fill.red()),
                         qMax(qAbs(c.green() - fill.green()), qAbs(c.blue() - fill.blue())));
                if (away < 60)
                    continue;
                // Neither sector colour can pass as ink: the pale one has blue 176, below 200, and
                // the dark one blue 128, above 70. Blended pixels between the limits are not
                // counted.
                if (c.red() < 70 && c.green() < 70 && c.blue() < 70)
                    ++*darkInk;
                else if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                    ++*lightInk;
            }
        }
    };
    int darkInk = 0;
    int lightInk = 0;
    // The label of the right half, around (140, 100); the call further down reads the left half
    // around (60, 100).
    ink(kPieCentre + QPointF(kPieRadius / 2, 0), &darkInk, &lightInk);
    QVERIFY2(darkInk > 10,
             qPrintable(QStringLiteral("dark ink on the pale half: %1").arg(darkInk)));
    // No light ink at all is allowed, which also rules out a white outline or a second label drawn
    // over the first.
    QCOMPARE(lightInk, 0);
    ink(kPieCentre - QPointF(kPieRadius / 2, 0), &darkInk, &lightInk);
    QVERIFY2(lightInk > 10,
             qPrintable(QStringLiteral("light ink on the dark half: %1").arg(lightInk)));
    QCOMPARE(darkInk, 0);
}

void TestZChartCanvas::legendDrawnInsideItsBox_data()
{
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QPoint>("pos");
    QTest::newRow("one under the other") << true << QPoint(0, 0);
    QTest::newRow("side by side") << false << QPoint(0, 0);
    QTest::newRow("side by side, moved") << false << QPoint(30, 150);
}

void TestZChartCanvas::legendDrawnInsideItsBox()
{
    QFETCH(bool, vertical);
    QFETCH(QPoint, pos);
    // A chart with nothing but its legend of three keys, drawn in black.
    ZChart::PieChart chart(400, 200, ZChart::Transparent);
    // No data is set on the chart, so whatever appears in the picture belongs to the legend.
    ZChart::Legend *legend = chart.addLegend(pos.x(), pos.y(), vertical, QString(), 12);
    legend->text.color = 0x00000000u;
    legend->addKey(QStringLiteral("东部地区"), kRed);
    legend->addKey(QStringLiteral("West"), kGreen);
    legend->addKey(QStringLiteral("南"), kBlue);
    const QImage image = chart.makeImage();

    // The legend was given an empty font name, so the box is measured with the chart's default
    // font.
    const QRectF box = ZChart::legendBox(*legend, legend->keys, chart.defaultFont());
    QCOMPARE(box.topLeft(), QPointF(pos));
    QVERIFY(!box.isEmpty());
    // Rounds the box outwards to whole pixels, so a pixel it covers only in part still counts as
    // inside.
    const QRect inked = box.toAlignedRect();
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Even the faintest pixel counts, and the union grows into the smallest rectangle
            // around the ink. If nothing were drawn it would stay null, and contains() is false
            // for a null rectangle, so an empty picture fails too.
            if (qAlpha(image.pixel(x, y)) > 0)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY2(inked.contains(drawn),
             qPrintable(QStringLiteral("drawn %1,%2 %3x%4 outside the box %5,%6 %7x%8")
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(inked.x())
                            .arg(inked.y())
                            .arg(inked.width())
                            .arg(inked.height())));
    // Keys one under the other stand three rows high and as wide as the widest key; side by
    // side they take one row and the keys' widths together. The ink fills most of the box.
    ZChart::Legend other = *legend;
    // Works on a copy, so the legend owned by the chart keeps its layout. The same keys are then
    // measured the other way round.
    other.vertical = !vertical;
    const QRectF otherBox = ZChart::legendBox(other, legend->keys, chart.defaultFont());
    const QRectF tall = vertical ? box : otherBox;
    const QRectF wide = vertical ? otherBox : box;
    // Holds only while the height is purely rows: a fixed margin added to both boxes would break
    // the factor of 3.
    QCOMPARE(tall.height(), 3 * wide.height());
    QVERIFY(wide.width() > tall.width());
    // The opposite check to contains(): a box far larger than its ink would pass that one but fail
    // here.
    QVERIFY(drawn.width() > box.width() * 0.8 && drawn.height() > box.height() * 0.6);
    QVERIFY(ZChart::legendBox(*legend, {}, chart.defaultFont()).isEmpty());
}

void TestZChartCanvas::clearOfLegend_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<QRect>("rest");
    const QRect area(0, 0, 400, 300);
    // The rest begins a gap of 8 after the box, rounded to whole pixels away from the legend: 60.5
    // + 8 = 68.5 becomes 69, which leaves 400 - 69 = 331.
    QTest::newRow("vertical at the left")
        << QRectF(0, 0, 60.5, 90) << true << QRect(69, 0, 331, 300);
    // At the right the rest ends 8 before the box instead: 340 - 8 = 332.
    QTest::newRow("vertical at the right")
        << QRectF(340, 10, 60, 90) << true << QRect(0, 0, 332, 300);
    // A horizontal legend takes height and leaves the width alone: 19.5 + 8 = 27.5 becomes 28, and
    // 300 - 28 = 272 remain.
    QTest::newRow("horizontal at the top")
        << QRectF(0, 0, 250, 19.5) << false << QRect(0, 28, 400, 272);
    QTest::newRow("horizontal at the bottom")
        << QRectF(20, 280, 250, 20) << false << QRect(0, 0, 400, 272);
    QTest::newRow("no keys") << QRectF() << true << area;
    // A legend that does not touch the chart area takes nothing from it.
    QTest::newRow("outside the chart") << QRectF(500, 0, 50, 50) << true << area;
    // The rest would begin at 900 + 8 = 908, past the right edge at 400. The width must stop at 0
    // and not turn negative.
    QTest::newRow("wider than the chart") << QRectF(0, 0, 900, 20) << true << QRect(908, 0, 0, 0);
}

void TestZChartCanvas::clearOfLegend()
{
    QFETCH(QRectF, box);
    QFETCH(bool, vertical);
    QFETCH(QRect, rest);
    const QRect result = ZChart::clearOfLegend(QRect(0, 0, 400, 300), box, vertical, 8);
    // For an empty rest only the emptiness matters; its position is left open, so the 908 in the
    // table is not compared.
    if (rest.isEmpty())
        QVERIFY(result.isEmpty());
    else
        QCOMPARE(result, rest);
}

// The moc include that follows has to stay in this file: the Q_OBJECT class is declared here and
// not in a header, so its generated code must be compiled after the class definition.
ZEKRA_TEST_MAIN(TestZChartCanvas)
#include "tst_zchartcanvas.moc"
