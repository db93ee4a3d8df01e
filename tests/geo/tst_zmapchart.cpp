// The map chart and its region maps: reading SVG and ".zmap" region maps and fitting them into
// a view, hostile files, the colour ramp, the colour, symbol, bar and pie layers by the pixels
// a view paints, the preview tile, and region maps kept between paints.
#include "ZTestCompare.h"
#include "ZTestFiles.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/storage/ZBase64Stream.h"
#include "geo/zchart/ZChartView.h"
#include "geo/zchart/ZMapChart.h"
#include "geo/zchart/ZMapChartPreview.h"
#include "geo/zchart/ZRegionMap.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cmath>

using ZTestCompare::near;
using ZTestCompare::nearRgba;

namespace {

// Three named squares of side 100 side by side: A, B and C from left to right.
const QByteArray kThreeSquares = "<?xml version=\"1.0\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" "
                                 "height=\"100\">\n"
                                 "  <g>\n"
                                 "    <path title=\"A\" d=\"M0 0 H100 V100 H0 Z\"/>\n"
                                 "    <path title=\"B\" d=\"M100 0 H200 V100 H100 Z\"/>\n"
                                 "  </g>\n"
                                 "  <path title=\"C\" d=\"M200 0 H300 V100 H200 Z\"/>\n"
                                 "</svg>\n";

// Seven named squares of side 100 in a row, named as the table rows of sevenRegionHost().
const QStringList kSevenNames { "北原", "湖滨", "西漠", "中州", "东岭", "南湾", "海岬" };
QByteArray sevenSquares()
{
    QByteArray svg = "<svg>";
    for (int i = 0; i < kSevenNames.size(); ++i)
        svg += QStringLiteral("<path title=\"%1\" d=\"M%2 0 h100 v100 h-100 z\"/>")
                   .arg(kSevenNames.at(i))
                   .arg(i * 100)
                   .toUtf8();
    return svg + "</svg>";
}
// In a 720 x 120 view with margin 10 the seven squares are 100 pixels wide: square i is
// centred at (60 + 100 i, 60), and its small chart covers 35 + 100 i .. 84 + 100 i across and
// 35 .. 84 down.
const QSize kSevenViewSize(720, 120);
QPoint sevenCentre(int i)
{
    return QPoint(60 + 100 * i, 60);
}

// How much of the line of pixels from `from` in steps of `step` (n pixels) is covered by a
// colour without green over a white region: the sum of each pixel's share, so an antialiased
// edge counts in part.
double coveredLength(const QImage &image, QPoint from, QPoint step, int n)
{
    double length = 0;
    for (int k = 0; k < n; ++k, from += step)
        length += (255 - qGreen(image.pixel(from))) / 255.0;
    return length;
}

// In a 620 x 220 view with margin 10 the squares are 200 pixels wide, centred at these points.
const QSize kViewSize(620, 220);
const QPoint kCentreA(110, 110);
const QPoint kCentreB(310, 110);
const QPoint kCentreC(510, 110);

const QColor kPurple(127, 0, 127);

QByteArray zmap(const QJsonValue &paths)
{
    return QJsonDocument(QJsonObject { { "paths", paths } }).toJson();
}

QString squareBase64(double x, double y, double side)
{
    QPainterPath path;
    path.addRect(x, y, side, side);
    return zss::painterPathToBase64(path);
}

// A painter path stream that claims far more elements than it holds.
QString hugeCountBase64()
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_5);
    stream << qint32(0x7fffffff) << qint32(QPainterPath::MoveToElement) << 1.0 << 2.0;
    return QString::fromLatin1(bytes.toBase64());
}

QStringList namesWithOutlines(const ZRegionMap &map)
{
    QStringList names;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!it.value().isEmpty())
            names << it.key();
    }
    return names;
}

using ZTestPictures::allTransparent;

QVariantList colours(const QList<QColor> &list)
{
    QVariantList result;
    for (const QColor &colour : list)
        result << colour;
    return result;
}

// A chart view of the given size styled by a map chart on the region-map file; the view owns the
// style. The table has the rows A, B and C and the columns pop and gdp.
struct MapChartHost
{
    ZChartView view;
    ZMapChart *chart = new ZMapChart;

    MapChartHost(const QString &mapFile, const QSize &size, double margin = 10)
    {
        view.setSize(size);
        view.setChartMargin(margin);
        view.setRows({ "A", "B", "C" });
        view.setCols({ "pop", "gdp" });
        chart->setMapSource(QUrl::fromLocalFile(mapFile));
        view.setStyle(chart, false);
    }

    QImage render()
    {
        QImage image(view.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(&painter);
        return image;
    }
};

} // namespace

class TestZMapChart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void svgRegionsAtAnyDepthLaterTitleWins();
    void svgRegionsNamedByTitleElements_data();
    void svgRegionsNamedByTitleElements();
    void fitsIntoTheTargetArea_data();
    void fitsIntoTheTargetArea();
    void hostileRegionMaps_data();
    void hostileRegionMaps();
    void colourRamp_data();
    void colourRamp();
    void mapStyleKeepsKindsAndUnknownValues();

    void regionColours_data();
    void regionColours();
    void miniCharts_data();
    void miniCharts();
    void miniChartShapes();
    void barsShareTheirColumnsAxis_data();
    void barsShareTheirColumnsAxis();
    void pieAreasFollowRowTotals();
    void miniChartsStayVectorWhenZoomed();
    void zoomedPageShowsChartsSharp();
    void paleChartsOutlinedOnPaleRegions();
    void regionMapProblems_data();
    void regionMapProblems();
    void outlinesInStrokeColour();
    void previewTile();

    void regionMapKeptBetweenPaints();

private:
    QString writeFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
    QString m_squares;
};

void TestZMapChart::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_squares = writeFile("squares.svg", kThreeSquares);
}

QString TestZMapChart::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    if (!ZTestFiles::writeBytes(path, bytes))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestZMapChart::svgRegionsAtAnyDepthLaterTitleWins()
{
    const QString path = writeFile("titles.svg",
                                   "<svg><g><g><path title=\"A\" d=\"M0 0 H10 V10 H0 Z\"/></g></g>"
                                   "<path title=\"A\" d=\"M20 0 H40 V10 H20 Z\"/>"
                                   "<path d=\"M0 20 H5 V25 Z\"/>"
                                   "<rect title=\"R\" width=\"5\" height=\"5\"/></svg>");
    const ZRegionMap map = readRegionMap(path);
    QCOMPARE(map.keys(), QStringList({ "", "A" }));
    QCOMPARE(map.value("A").boundingRect(), QRectF(20, 0, 20, 10));
    QCOMPARE(map.value("").boundingRect(), QRectF(0, 20, 5, 5));
}

void TestZMapChart::svgRegionsNamedByTitleElements_data()
{
    QTest::addColumn<QByteArray>("svg");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QRectF>>("bounds");

    QTest::newRow("title children name their paths")
        << QByteArray("<svg><path d=\"M0 0 H10 V10 H0 Z\"><title> North\n </title></path>"
                      "<path d=\"M10 0 H20 V10 H10 Z\"><title>South</title></path></svg>")
        << QStringList { "North", "South" }
        << QList<QRectF> { QRectF(0, 0, 10, 10), QRectF(10, 0, 10, 10) };
    // The attribute wins over a child; the document's own title names no region.
    QTest::newRow("attribute before child, document title ignored")
        << QByteArray("<svg><title>Provinces</title>"
                      "<path title=\"A\" d=\"M0 0 H10 V10 H0 Z\"><title>B</title></path>"
                      "<path d=\"M0 20 H5 V25 Z\"/></svg>")
        << QStringList { "", "A" } << QList<QRectF> { QRectF(0, 20, 5, 5), QRectF(0, 0, 10, 10) };
    // The paths of a titled group make one region (an island and its mainland); a path's own
    // title inside the group still names it alone.
    QTest::newRow("a titled group makes one region")
        << QByteArray("<svg><g><title>Isles</title><path d=\"M0 0 H10 V10 H0 Z\"/>"
                      "<g><path d=\"M30 0 H40 V10 H30 Z\"/></g>"
                      "<path d=\"M50 0 H60 V5 H50 Z\"><title>Rock</title></path></g>"
                      "<path d=\"M0 50 H10 V60 H0 Z\"><title>Isles</title></path></svg>")
        << QStringList { "Isles", "Rock" }
        << QList<QRectF> { QRectF(0, 50, 10, 10), QRectF(50, 0, 10, 5) };
    QTest::newRow("group members add up")
        << QByteArray("<svg><g><title>Isles</title><path d=\"M0 0 H10 V10 H0 Z\"/>"
                      "<path d=\"M30 0 H40 V10 H30 Z\"/></g></svg>")
        << QStringList { "Isles" } << QList<QRectF> { QRectF(0, 0, 40, 10) };
}

// Region maps drawn by common editors name their regions by <title> elements: each region
// comes out on its own instead of all collapsing into one unnamed region.
void TestZMapChart::svgRegionsNamedByTitleElements()
{
    QFETCH(QByteArray, svg);
    QFETCH(QStringList, names);
    QFETCH(QList<QRectF>, bounds);
    const ZRegionMap map = readRegionMap(writeFile("title-elements.svg", svg));
    QCOMPARE(map.keys(), names);
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(map.value(names.at(i)).boundingRect(), bounds.at(i));
}

void TestZMapChart::fitsIntoTheTargetArea_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("svg") << "square.svg"
                         << QByteArray(
                                "<svg><path title=\"S\" d=\"M-5 40 h10 v10 h-10 z\"/></svg>");
    QTest::newRow("zmap") << "square.zmap"
                          << zmap(QJsonObject { { "S", squareBase64(-5, 40, 10) } });
}

void TestZMapChart::fitsIntoTheTargetArea()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const ZRegionMap map = loadRegionMap(writeFile(name, content), 300, 200, 20);
    QCOMPARE(map.keys(), QStringList { "S" });
    QVERIFY(near(map.value("S").boundingRect(), QRectF(70, 20, 160, 160), 1e-9));
}

void TestZMapChart::hostileRegionMaps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("drawn");

    const QString truncated = squareBase64(0, 0, 10);
    QTest::newRow("not XML") << "text.svg" << QByteArray("<<< not a region map >>>")
                             << QStringList() << QStringList();
    QTest::newRow("XML cut short")
        << "cut.svg" << kThreeSquares.left(kThreeSquares.indexOf("<path title=\"C\""))
        << QStringList() << QStringList();
    QTest::newRow("truncated base64")
        << "truncated.zmap"
        << zmap(QJsonObject { { "A", truncated.left(truncated.size() / 2) },
                              { "B", squareBase64(20, 0, 10) },
                              { "C", squareBase64(40, 0, 10) } })
        << QStringList({ "A", "B", "C" }) << QStringList({ "B", "C" });
    QTest::newRow("huge element count")
        << "huge.zmap"
        << zmap(QJsonObject { { "A", hugeCountBase64() },
                              { "B", squareBase64(20, 0, 10) },
                              { "C", squareBase64(40, 0, 10) } })
        << QStringList({ "A", "B", "C" }) << QStringList({ "B", "C" });
    QTest::newRow("paths as an array")
        << "array.zmap" << zmap(QJsonArray { squareBase64(0, 0, 10) }) << QStringList()
        << QStringList();
    // A valid map padded past the size cap: read, it would parse.
    QByteArray oversized = kThreeSquares;
    oversized.replace("</svg>", QByteArray(kMaxRegionMapBytes, ' ') + "</svg>");
    QTest::newRow("over the size cap") << "big.svg" << oversized << QStringList() << QStringList();
    QTest::newRow("one point") << "point.svg"
                               << QByteArray("<svg><path title=\"A\" d=\"M5 5\"/></svg>")
                               << QStringList() << QStringList();
    QTest::newRow("a line without height")
        << "line.svg"
        << QByteArray("<svg><path title=\"A\" d=\"M0 5 H50\"/>"
                      "<path title=\"B\" d=\"M50 5 H80\"/></svg>")
        << QStringList() << QStringList();
    QTest::newRow("another suffix")
        << "squares.txt" << kThreeSquares << QStringList() << QStringList();
}

// A hostile file gives an empty or shorter map, and a map chart on it draws only what is left:
// nothing at all for an empty map.
void TestZMapChart::hostileRegionMaps()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QStringList, drawn);
    const QString path = writeFile(name, content);

    const ZRegionMap map = loadRegionMap(path, 300, 200, 20);
    QCOMPARE(map.keys(), names);
    QCOMPARE(namesWithOutlines(map), drawn);

    // gdp as dots: a region without outline has no place for one.
    MapChartHost host(path, QSize(300, 200), 20);
    host.view.setData({ 1, 1, 1, 1, 1, 1 });
    host.view.setDataPalette(colours({ Qt::red }));
    host.chart->setMapStyle({ { "gdp", ZMapChart::MS_Symbol } });
    const QImage image = host.render();
    QCOMPARE(allTransparent(image), drawn.isEmpty());
    QCOMPARE(qAlpha(image.pixel(2, 2)), 0);
}

void TestZMapChart::colourRamp_data()
{
    QTest::addColumn<QList<QColor>>("colors");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("expected");

    const QList<QColor> redBlue { Qt::red, Qt::blue };
    QTest::newRow("halfway") << redBlue << 0.0 << 10.0 << 5.0 << kPurple;
    QTest::newRow("above the maximum") << redBlue << 0.0 << 10.0 << 12.0 << QColor(Qt::blue);
    QTest::newRow("below the minimum") << redBlue << 0.0 << 10.0 << -1.0 << QColor(Qt::red);
    QTest::newRow("no number") << redBlue << 0.0 << 10.0 << qQNaN() << QColor(Qt::red);
    QTest::newRow("empty range") << redBlue << 3.0 << 3.0 << 3.0 << QColor(Qt::red);
    QTest::newRow("three colours, second half")
        << QList<QColor> { Qt::red, Qt::green, QColor(0, 0, 255, 55) } << 0.0 << 4.0 << 3.0
        << QColor(0, 127, 127, 155);
    QTest::newRow("one colour") << QList<QColor> { Qt::green } << 0.0 << 10.0 << 12.0
                                << QColor(Qt::green);
    QTest::newRow("no colour: white to blue")
        << QList<QColor>() << 0.0 << 10.0 << 5.0 << QColor(127, 127, 255);
}

void TestZMapChart::colourRamp()
{
    QFETCH(QList<QColor>, colors);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(QColor, expected);
    QCOMPARE(::colourRamp(colors.toVector(), minimum, maximum, value), expected);
}

void TestZMapChart::mapStyleKeepsKindsAndUnknownValues()
{
    ZMapChart chart;
    chart.setMapStyle({ { "gdp", 2.0 }, { "pop", QVariant() }, { "area", "large" } });
    const QVariantMap style = chart.mapStyle();
    QCOMPARE(style.value("gdp"), QVariant(2));
    QVERIFY(style.contains("pop") && !style.value("pop").isValid());
    QVERIFY(style.contains("area") && !style.value("area").isValid());

    // Styled columns show in their kind; an unknown kind shows nowhere, and the first column
    // colours only when it is not styled.
    const QStringList columns { "pop", "gdp", "area" };
    QMap<QString, int> kinds { { "gdp", ZMapChart::MS_Bar }, { "area", -1 } };
    QCOMPARE(columnsOfKind(columns, kinds, ZMapChart::MS_Color), QVector<int> { 0 });
    QCOMPARE(columnsOfKind(columns, kinds, ZMapChart::MS_Bar), QVector<int> { 1 });
    kinds.insert("pop", -1);
    QCOMPARE(columnsOfKind(columns, kinds, ZMapChart::MS_Color), QVector<int>());
}

void TestZMapChart::regionColours_data()
{
    QTest::addColumn<QVariantMap>("style");
    QTest::addColumn<QList<QColor>>("fills");
    QTest::addColumn<QList<QColor>>("centres");

    // pop 0, 5, 10 on the ramp red to blue.
    QTest::newRow("unstyled pop colours, gdp unseen")
        << QVariantMap() << QList<QColor> { Qt::red, kPurple, Qt::blue }
        << QList<QColor> { Qt::red, kPurple, Qt::blue };
    QTest::newRow("pop as dots on the palette fill, third region on colour 0")
        << QVariantMap { { "pop", 1 } } << QList<QColor> { Qt::green, Qt::yellow, Qt::green }
        << QList<QColor> { Qt::red, kPurple, Qt::blue };
}

void TestZMapChart::regionColours()
{
    QFETCH(QVariantMap, style);
    QFETCH(QList<QColor>, fills);
    QFETCH(QList<QColor>, centres);

    MapChartHost host(m_squares, kViewSize);
    host.view.setData({ 0, 7, 5, 7, 10, 7 });
    host.view.setDataPalette(colours({ Qt::red, Qt::blue }));
    host.chart->setPalette(colours({ Qt::green, Qt::yellow }));
    host.chart->setMapStyle(style);
    const QImage image = host.render();

    const QPoint regionCentres[] = { kCentreA, kCentreB, kCentreC };
    for (int i = 0; i < 3; ++i) {
        const QPoint centre = regionCentres[i];
        QVERIFY2(nearRgba(image.pixel(centre), centres.at(i), 1), qPrintable(QString::number(i)));
        // Inside the dot's radius of 20, and just outside it.
        QVERIFY(nearRgba(image.pixel(centre + QPoint(0, 18)), centres.at(i), 1));
        QVERIFY(nearRgba(image.pixel(centre + QPoint(0, 23)), fills.at(i), 1));
        QVERIFY(nearRgba(image.pixel(centre + QPoint(60, -60)), fills.at(i), 1));
    }
}

void TestZMapChart::miniCharts_data()
{
    QTest::addColumn<QVariantMap>("style");
    QTest::addColumn<QVariantList>("data");
    QTest::addColumn<QList<QColor>>("palette");
    QTest::addColumn<QList<QPoint>>("probes");
    QTest::addColumn<QList<QColor>>("expected");

    // Probes are offsets from region C's centre; its mini chart spans -25..24 on both axes.
    // pop 10 colours C white on the ramp black to white; the chart takes colour 0, black.
    QTest::newRow("gdp as bars over pop colours, black stays visible")
        << QVariantMap { { "gdp", 2 } } << QVariantList { 0, 4, 5, 4, 10, 4 }
        << QList<QColor> { Qt::black, Qt::white }
        << QList<QPoint> { { 0, 0 }, { 0, 20 }, { -22, 0 }, { 0, 40 } }
        << QList<QColor> { Qt::black, Qt::black, Qt::white, Qt::white };
    // A bar of 0 draws nothing: no axis line along the chart's left or bottom edge.
    QTest::newRow("a zero bar leaves the region's colour")
        << QVariantMap { { "gdp", 2 } } << QVariantList { 0, 4, 5, 4, 10, 0 }
        << QList<QColor> { Qt::black, Qt::white }
        << QList<QPoint> { { -25, 0 }, { -25, -20 }, { 0, 24 }, { -24, 24 } }
        << QList<QColor> { Qt::white, Qt::white, Qt::white, Qt::white };
    // Two bars of 10 and 5, each on its column's axis: pop's largest value is C's 10, so its
    // bar is full height; gdp's is B's 10, so C's 5 fills the lower half.
    QTest::newRow("pop and gdp as bars side by side")
        << QVariantMap { { "pop", 2 }, { "gdp", 2 } } << QVariantList { 0, 0, 0, 10, 10, 5 }
        << QList<QColor> { Qt::red, Qt::blue }
        << QList<QPoint> { { -13, -15 }, { 12, -15 }, { 12, 15 }, { -13, 15 } }
        << QList<QColor> { Qt::red, Qt::white, Qt::blue, Qt::red };
    QTest::newRow("gdp as a pie over pop colours, black stays visible")
        << QVariantMap { { "gdp", 3 } } << QVariantList { 0, 4, 5, 4, 10, 4 }
        << QList<QColor> { Qt::black, Qt::white }
        << QList<QPoint> { { 0, -15 }, { 15, 0 }, { -23, -23 }, { 0, 40 } }
        << QList<QColor> { Qt::black, Qt::black, Qt::white, Qt::white };
    // Two equal sectors from 12 o'clock clockwise: pop on the right, gdp on the left.
    QTest::newRow("pop and gdp as a pie")
        << QVariantMap { { "pop", 3 }, { "gdp", 3 } } << QVariantList { 0, 0, 0, 0, 3, 3 }
        << QList<QColor> { Qt::red, Qt::blue }
        << QList<QPoint> { { 12, 5 }, { -12, 5 }, { -23, 23 } }
        << QList<QColor> { Qt::red, Qt::blue, Qt::white };
}

void TestZMapChart::miniCharts()
{
    QFETCH(QVariantMap, style);
    QFETCH(QVariantList, data);
    QFETCH(QList<QColor>, palette);
    QFETCH(QList<QPoint>, probes);
    QFETCH(QList<QColor>, expected);

    MapChartHost host(m_squares, kViewSize);
    host.view.setData(data);
    host.view.setDataPalette(colours(palette));
    host.chart->setMapStyle(style);
    const QImage image = host.render();
    for (int i = 0; i < probes.size(); ++i) {
        const QRgb pixel = image.pixel(kCentreC + probes.at(i));
        QVERIFY2(nearRgba(pixel, expected.at(i), 2),
                 qPrintable(QStringLiteral("probe %1: %2").arg(i).arg(pixel, 8, 16)));
    }
}

// The shapes of the small charts in view pixels: bars stand on the chart's bottom edge at
// their share of the column's largest value, pies have the exact radius of their total's share
// of the largest total's area.
void TestZMapChart::miniChartShapes()
{
    MapChartHost host(m_squares, kViewSize);
    host.view.setData({ 1, 2, 3, 4, 5, 6 });
    host.view.setDataPalette(colours({ Qt::black, QColor(0, 0, 255, 128) }));
    host.chart->setMapStyle({ { "pop", ZMapChart::MS_Bar }, { "gdp", ZMapChart::MS_Bar } });

    const QPointF centre(100.5, 40.25);
    const QVector<ZMapChart::MiniBar> bars = host.chart->miniBars(1, centre);
    QCOMPARE(bars.size(), 2);
    // Row 1 is 3 of pop's largest 5 and 4 of gdp's largest 6.
    QVERIFY(near(bars.at(0).rect, QRectF(78, 65.25 - 30, 20, 30), 1e-9));
    QVERIFY(near(bars.at(1).rect, QRectF(103, 65.25 - 50 * 4.0 / 6, 20, 50 * 4.0 / 6), 1e-9));
    QCOMPARE(bars.at(0).color, QColor(Qt::black));
    QCOMPARE(bars.at(1).color, QColor(0, 0, 255, 128));
    QVERIFY(host.chart->miniPie(1, centre).isEmpty());

    // Totals 3, 7 and 11: row 1's pie has 7/11 of the largest pie's area, unrounded.
    host.chart->setMapStyle({ { "pop", ZMapChart::MS_Pie }, { "gdp", ZMapChart::MS_Pie } });
    const ZMapChart::MiniPie pie = host.chart->miniPie(1, centre);
    QCOMPARE(pie.centre, centre);
    QVERIFY(near(pie.radius, ZMapChart::kMiniPieRadius * std::sqrt(7.0 / 11), 1e-12));
    QCOMPARE(pie.sectors.size(), 2);
    QVERIFY(near(pie.sectors.at(0).start, 0, 1e-12));
    QVERIFY(near(pie.sectors.at(0).span, 360 * 3.0 / 7, 1e-9));
    QVERIFY(near(pie.sectors.at(1).start, 360 * 3.0 / 7, 1e-9));
    QVERIFY(near(pie.sectors.at(1).span, 360 * 4.0 / 7, 1e-9));
    QCOMPARE(host.chart->miniPie(2, centre).radius, double(ZMapChart::kMiniPieRadius));
    QVERIFY(host.chart->miniBars(1, centre).isEmpty());
}

void TestZMapChart::barsShareTheirColumnsAxis_data()
{
    QTest::addColumn<QVariantList>("values");

    // The seven provinces' output, 6 to 54.
    QTest::newRow("values 6 to 54") << QVariantList { 18, 21, 6, 54, 33, 29, 38 };
    // The first region raised past the others: it alone reaches the top, every other bar
    // shrinks, 54 to half height.
    QTest::newRow("one value raised to 108") << QVariantList { 108, 21, 6, 54, 33, 29, 38 };
    QTest::newRow("zero and negative values draw no bar")
        << QVariantList { 18, 0, -12, 54, 33, 29, 38 };
    QTest::newRow("a column of zeros draws no bar") << QVariantList { 0, 0, 0, 0, 0, 0, 0 };
}

// One column as bars on seven regions: each region's bar is its value's share of the column's
// largest value, so the bars stand in the order of the values across the map. Measured on the
// picture, down the middle of each small chart.
void TestZMapChart::barsShareTheirColumnsAxis()
{
    QFETCH(QVariantList, values);
    const QString path = writeFile("seven.svg", sevenSquares());
    MapChartHost host(path, kSevenViewSize);
    host.view.setRows(QVariantList(kSevenNames.begin(), kSevenNames.end()));
    host.view.setCols({ "产值" });
    host.view.setData(values);
    // A dark red takes a white outline, which the measure below does not count.
    host.view.setDataPalette(colours({ QColor(150, 0, 0) }));
    host.chart->setMapStyle({ { "产值", ZMapChart::MS_Bar } });
    const QImage image = host.render();

    double largest = 0;
    for (const QVariant &value : values)
        largest = qMax(largest, value.toDouble());
    QVector<double> heights;
    for (int i = 0; i < values.size(); ++i) {
        const QPoint top = sevenCentre(i) - QPoint(0, ZMapChart::kMiniChartSize / 2);
        heights << coveredLength(image, top, QPoint(0, 1), ZMapChart::kMiniChartSize);
        const double value = values.at(i).toDouble();
        const double expected = value > 0 ? value / largest * ZMapChart::kMiniChartSize : 0;
        QVERIFY2(near(heights.last(), expected, 0.6),
                 qPrintable(QStringLiteral("%1: %2 px for %3, expected %4")
                                .arg(kSevenNames.at(i))
                                .arg(heights.last())
                                .arg(value)
                                .arg(expected)));
    }
    // Bars stand in the order of their values.
    for (int i = 0; i < values.size(); ++i) {
        for (int j = 0; j < values.size(); ++j) {
            if (values.at(i).toDouble() > qMax(0.0, values.at(j).toDouble()))
                QVERIFY2(heights.at(i) > heights.at(j) + 0.5,
                         qPrintable(kSevenNames.at(i) + " / " + kSevenNames.at(j)));
        }
    }
}

// Two columns as pies on seven regions: each pie's area follows its row's total (negative
// values count as 0) against the largest total, whose pie has the full radius; a total of 0
// draws no pie. Measured on the picture: the covered area of each chart's square and the
// pie's width across its centre.
void TestZMapChart::pieAreasFollowRowTotals()
{
    const QString path = writeFile("seven.svg", sevenSquares());
    MapChartHost host(path, kSevenViewSize);
    host.view.setRows(QVariantList(kSevenNames.begin(), kSevenNames.end()));
    host.view.setCols({ "人口", "产值" });
    // Totals 50, 2, 0, 12.5, 24.5, 8, 40.5 (the fourth row's -3 counts as 0).
    host.view.setData({ 30, 20, 1, 1, 0, 0, 12.5, -3, 12, 12.5, 8, 0, 20.5, 20 });
    // Dark colours take white outlines, which the measures do not count.
    host.view.setDataPalette(colours({ QColor(150, 0, 0), QColor(0, 0, 150) }));
    host.chart->setMapStyle({ { "人口", ZMapChart::MS_Pie }, { "产值", ZMapChart::MS_Pie } });
    const QImage image = host.render();

    const QVector<double> totals { 50, 2, 0, 12.5, 24.5, 8, 40.5 };
    const int half = ZMapChart::kMiniChartSize / 2;
    for (int i = 0; i < totals.size(); ++i) {
        const QPoint centre = sevenCentre(i);
        double area = 0;
        for (int y = -half; y < half; ++y)
            area += coveredLength(image, centre + QPoint(-half, y), QPoint(1, 0), 2 * half);
        const double across =
            coveredLength(image, centre - QPoint(half, 0), QPoint(1, 0), 2 * half);
        // The exact area of the share: the largest total's pie has the radius kMiniPieRadius.
        const double fullArea = M_PI * ZMapChart::kMiniPieRadius * ZMapChart::kMiniPieRadius;
        const double expectedArea = fullArea * totals.at(i) / 50;
        const double expectedWidth = 2 * std::sqrt(expectedArea / M_PI);
        const QString what = QStringLiteral("%1: area %2 px² (expected %3), %4 px across")
                                 .arg(kSevenNames.at(i))
                                 .arg(area)
                                 .arg(expectedArea)
                                 .arg(across);
        // Within 1 % of the area; where two sectors meet, their antialiased edges leave a
        // quarter of a pixel uncovered along the seam, which shows on the smallest pies (a
        // radius rounded to whole pixels would be off by 12 px² on the second).
        const double seams = 2 * expectedWidth / 2 * 0.25;
        QVERIFY2(near(area, expectedArea, qMax(0.01 * expectedArea, seams)), qPrintable(what));
        // Across the middle, clear of the seams, which all run from 12 o'clock to near 6.
        QVERIFY2(near(across, expectedWidth, 0.5), qPrintable(what));
    }
}

// Painted at 317 %, as on a zoomed page, the small charts are drawn at that scale instead of
// being a picture enlarged: a bar's height is its share of the zoomed chart to a fraction of
// a pixel and its top edge goes from region to bar within one pixel.
void TestZMapChart::miniChartsStayVectorWhenZoomed()
{
    const double zoom = 3.17;
    MapChartHost host(m_squares, kViewSize);
    host.view.setData({ 0, 4, 0, 10, 0, 7 });
    host.view.setDataPalette(colours({ QColor(150, 0, 0) }));
    // pop is not shown, so the regions stay white.
    host.chart->setMapStyle({ { "pop", -1 }, { "gdp", ZMapChart::MS_Bar } });
    QImage image((QSizeF(kViewSize) * zoom).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(zoom, zoom);
    host.view.paint(&painter);
    painter.end();

    // C's bar: 7 of the column's largest 10, standing on y = 135 of the view.
    const QPoint middle = (QPointF(kCentreC) * zoom).toPoint();
    const int top = int((kCentreC.y() - 25) * zoom) - 4;
    const int n = int(52 * zoom) + 8;
    const double height = coveredLength(image, QPoint(middle.x(), top), QPoint(0, 1), n);
    QVERIFY2(near(height, 0.7 * 50 * zoom, 0.6), qPrintable(QString::number(height)));
    int blended = 0;
    for (int k = 0; k < n; ++k) {
        const int green = qGreen(image.pixel(middle.x(), top + k));
        if (green > 8 && green < 247)
            ++blended;
    }
    // One partly covered pixel at the top edge; an enlarged picture blurs over several.
    QVERIFY2(blended <= 1, qPrintable(QString::number(blended)));
}

// On screen, a chart view inside an item enlarged to 317 % (as the page view zooms) paints into
// a picture of the pixels it covers: the bar's top and bottom edges are one pixel wide in the
// window instead of an enlarged picture's blur.
void TestZMapChart::zoomedPageShowsChartsSharp()
{
    const double zoom = 3.17;
    const QString path =
        writeFile("one.svg", "<svg><path title=\"C\" d=\"M0 0 H100 V100 H0 Z\"/></svg>");
    QQuickWindow window;
    window.resize(340, 340);
    auto *page = new QQuickItem(window.contentItem());
    page->setTransformOrigin(QQuickItem::TopLeft);
    page->setScale(zoom);
    auto *view = new ZChartView(page);
    view->setSize(QSizeF(100, 100));
    view->setChartMargin(0);
    // D has no region but sets the column's largest value: C's bar is 7 / 10 high.
    view->setRows({ "C", "D" });
    view->setCols({ "v" });
    view->setData({ 7, 10 });
    view->setDataPalette({ QColor(150, 0, 0) });
    auto *chart = new ZMapChart;
    chart->setMapSource(QUrl::fromLocalFile(path));
    chart->setMapStyle({ { "v", ZMapChart::MS_Bar } });
    chart->setStrokeWidth(0);
    view->setStyle(chart, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(view->textureSize(), QSize(317, 317));
    QVERIFY(waitForFrame(&window));

    // The bar spans 40 .. 75 down the view's middle, 50.
    const QImage shown = window.grabWindow();
    const int x = int(50 * zoom);
    const int from = int(30 * zoom);
    const int n = int(55 * zoom);
    const double height = coveredLength(shown, QPoint(x, from), QPoint(0, 1), n);
    QVERIFY2(near(height, 35 * zoom, 1.0), qPrintable(QString::number(height)));
    int blended = 0;
    for (int k = 0; k < n; ++k) {
        const int green = qGreen(shown.pixel(x, from + k));
        if (green > 8 && green < 247)
            ++blended;
    }
    QVERIFY2(blended <= 2, qPrintable(QString::number(blended)));

    // Moved out of the window, or back at 100 %, the picture is the view's own size again.
    page->setX(400);
    view->updateTextureScale();
    QCOMPARE(view->textureSize(), QSize(100, 100));
    page->setX(0);
    view->updateTextureScale();
    QCOMPARE(view->textureSize(), QSize(317, 317));
    page->setScale(1);
    view->updateTextureScale();
    QCOMPARE(view->textureSize(), QSize(100, 100));
}

// A pale bar or pie on a pale region is set apart by a dark outline; a dark one by a white
// outline, which shows on a dark region.
void TestZMapChart::paleChartsOutlinedOnPaleRegions()
{
    QCOMPARE(ZMapChart::miniChartOutline(QColor("#fff3d6")), QColor(0x30, 0x30, 0x30));
    QCOMPARE(ZMapChart::miniChartOutline(QColor(0, 0, 150)), QColor(Qt::white));

    // pop colours the regions on a pale ramp; gdp's bars take the ramp's pale first colour.
    MapChartHost host(m_squares, kViewSize);
    host.view.setData({ 0, 10, 5, 10, 10, 10 });
    host.view.setDataPalette(colours({ QColor("#fff3d6"), QColor("#f2dde4") }));
    host.chart->setMapStyle({ { "gdp", ZMapChart::MS_Bar } });
    const QImage image = host.render();
    // A's bar spans -20 .. 20 across and the full height: dark just outside its left and top
    // edges, pale inside and on the region beyond.
    const QPoint left = kCentreA + QPoint(-21, 0);
    const QPoint above = kCentreA + QPoint(0, -26);
    QVERIFY2(qGray(image.pixel(left)) < 100, qPrintable(QString::number(image.pixel(left), 16)));
    QVERIFY2(qGray(image.pixel(above)) < 100, qPrintable(QString::number(image.pixel(above), 16)));
    QVERIFY(nearRgba(image.pixel(kCentreA), QColor("#fff3d6"), 2));
    QVERIFY(nearRgba(image.pixel(kCentreA + QPoint(-23, 0)), QColor("#fff3d6"), 2));
}

void TestZMapChart::regionMapProblems_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("error");

    const QByteArray none; // no file is written
    QTest::newRow("a region map") << "fine.svg" << kThreeSquares << int(ZRegionMapError::None);
    QTest::newRow("a .zmap region map")
        << "fine.zmap" << zmap(QJsonObject { { "S", squareBase64(0, 0, 10) } })
        << int(ZRegionMapError::None);
    QTest::newRow("missing") << "gone.svg" << none << int(ZRegionMapError::Missing);
    QTest::newRow("a folder") << "folder.svg" << QByteArray("/") << int(ZRegionMapError::NotAFile);
    // A shapefile's header: a geodata file, not a region map.
    QTest::newRow("a shapefile") << "roads.shp" << QByteArray::fromHex("0000270a00000000")
                                 << int(ZRegionMapError::WrongSuffix);
    QTest::newRow("not XML") << "text.svg" << QByteArray("<<< no region map >>>")
                             << int(ZRegionMapError::Malformed);
    QTest::newRow("paths as an array")
        << "array.zmap" << zmap(QJsonArray { "x" }) << int(ZRegionMapError::Malformed);
    QTest::newRow("no path element")
        << "empty.svg" << QByteArray("<svg><rect/></svg>") << int(ZRegionMapError::NoRegions);
    QTest::newRow("one point") << "point.svg"
                               << QByteArray("<svg><path title=\"A\" d=\"M5 5\"/></svg>")
                               << int(ZRegionMapError::NoRegions);
    QByteArray oversized = kThreeSquares;
    oversized.replace("</svg>", QByteArray(kMaxRegionMapBytes, ' ') + "</svg>");
    QTest::newRow("over the size cap") << "big.svg" << oversized << int(ZRegionMapError::TooLarge);
}

// Why a file cannot serve as a region map, and the sentence the picker shows for it: Chinese,
// naming the file; none for a file that draws.
void TestZMapChart::regionMapProblems()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, error);
    QString path = m_dir.filePath(QStringLiteral("problems/") + name);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    if (content == "/")
        QVERIFY(QDir().mkpath(path));
    else if (!content.isEmpty())
        QVERIFY(ZTestFiles::writeBytes(path, content));

    QCOMPARE(int(checkRegionMap(path)), error);
    const QString problem = ZMapChartPreview().regionMapProblem(QUrl::fromLocalFile(path));
    QCOMPARE(problem, regionMapProblem(path));
    if (error == int(ZRegionMapError::None)) {
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        return;
    }
    QVERIFY2(problem.contains(name), qPrintable(problem));
    QVERIFY2(problem.contains(QStringLiteral("无法使用区域图")), qPrintable(problem));
}

void TestZMapChart::outlinesInStrokeColour()
{
    MapChartHost host(m_squares, kViewSize);
    host.view.setData({ 0, 0, 0, 0, 0, 0 });
    host.view.setDataPalette(colours({ Qt::white }));
    host.chart->setStrokeColor(Qt::magenta);
    QCOMPARE(host.chart->strokeWidth(), 1);
    QCOMPARE(host.chart->showName(), false);
    host.chart->setStrokeWidth(4);
    const QPoint border(210, 60);
    QVERIFY(nearRgba(host.render().pixel(border), Qt::magenta, 1));
    QVERIFY(nearRgba(host.render().pixel(border + QPoint(3, 0)), Qt::white, 1));

    host.chart->setStrokeWidth(0);
    QVERIFY(nearRgba(host.render().pixel(border), Qt::white, 1));
}

void TestZMapChart::previewTile()
{
    // 320 x 220 with margin 20: the squares are 93.3 pixels wide from x = 20, y 63.3 to 156.7.
    ZMapChartPreview preview;
    QCOMPARE(preview.strokeColor(), QColor(Qt::black));
    preview.setSize(QSizeF(320, 220));
    preview.setSource(QUrl::fromLocalFile(m_squares));
    preview.setPalette(colours({ Qt::green, Qt::yellow }));
    preview.setStrokeColor(Qt::red);
    preview.setStrokeWidth(3);

    const int reads = regionMapFileReads();
    QImage image(320, 220, QImage::Format_ARGB32_Premultiplied);
    for (int paint = 0; paint < 2; ++paint) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        preview.paint(&painter);
    }
    QCOMPARE(regionMapFileReads(), reads + 1);

    QVERIFY(nearRgba(image.pixel(67, 110), Qt::green, 1));
    QVERIFY(nearRgba(image.pixel(160, 110), Qt::yellow, 1));
    QVERIFY(nearRgba(image.pixel(253, 110), Qt::green, 1));
    QVERIFY(nearRgba(image.pixel(113, 110), Qt::red, 1));
    // The grey frame, and the chequerboard in the margin.
    QVERIFY(nearRgba(image.pixel(0, 110), Qt::gray, 1));
    QVERIFY(nearRgba(image.pixel(3, 12), QColor(0xcc, 0xcc, 0xcc), 1));
    QVERIFY(nearRgba(image.pixel(8, 12), Qt::white, 1));
}

// A paint that changes nothing reads no file; a resize fits the kept regions again; a rewritten
// file, one touched or another source is read at the next paint.
void TestZMapChart::regionMapKeptBetweenPaints()
{
    const QString path = writeFile("kept.svg", kThreeSquares);
    MapChartHost host(path, kViewSize);
    host.view.setData({ 10, 0, 10, 0, 10, 0 });
    host.view.setDataPalette(colours({ Qt::red }));

    int reads = regionMapFileReads();
    QVERIFY(nearRgba(host.render().pixel(kCentreC), Qt::red, 1));
    QCOMPARE(regionMapFileReads(), reads + 1);
    host.render();
    QCOMPARE(regionMapFileReads(), reads + 1);

    host.view.setSize(QSizeF(320, 120));
    QVERIFY(
        near(host.chart->regionMap().value("C").boundingRect(), QRectF(210, 10, 100, 100), 1e-9));
    QCOMPARE(regionMapFileReads(), reads + 1);
    host.view.setSize(kViewSize);

    // Only A and B, twice as wide: C is gone and A reaches the old centre of B.
    writeFile("kept.svg",
              "<svg><path title=\"A\" d=\"M0 0 H100 V100 H0 Z\"/>"
              "<path title=\"B\" d=\"M100 0 H200 V100 H100 Z\"/></svg>");
    reads = regionMapFileReads();
    const QImage rewritten = host.render();
    QCOMPARE(regionMapFileReads(), reads + 1);
    QCOMPARE(qAlpha(rewritten.pixel(kCentreC + QPoint(40, 0))), 0);
    QVERIFY(nearRgba(rewritten.pixel(300, 110), Qt::red, 1));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(5),
                             QFileDevice::FileModificationTime));
    file.close();
    host.render();
    QCOMPARE(regionMapFileReads(), reads + 2);

    host.chart->setMapSource(QUrl::fromLocalFile(m_squares));
    QVERIFY(nearRgba(host.render().pixel(kCentreC), Qt::red, 1));
    QCOMPARE(regionMapFileReads(), reads + 3);
}

ZEKRA_TEST_MAIN(TestZMapChart)
#include "tst_zmapchart.moc"
