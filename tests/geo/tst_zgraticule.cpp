// The graticule of a map grid: its meridian and parallel records through the stage's
// projection, the intervals it corrects, and the labels it places (texts and rectangles, no
// glyph pixels), on small map stages of several projections.
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "geo/MapStage/ZGraticule.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"

#include <QFontMetricsF>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QSignalSpy>

#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <memory>

using ZTestCompare::near;
using ZTestGeo::epsgWkt;

namespace {

// The WKT of a PROJ definition, empty when GDAL cannot read it.
QString proj4Wkt(const char *definition)
{
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    QString wkt;
    if (OSRImportFromProj4(reference, definition) == OGRERR_NONE) {
        char *text = nullptr;
        OSRExportToWkt(reference, &text);
        wkt = QString::fromUtf8(text);
        CPLFree(text);
    }
    OSRDestroySpatialReference(reference);
    return wkt;
}

// A map stage showing extent (projected units, north-up when its height is negative) in wkt
// on a content rectangle of size, inside a margin band of margin on every side (none by
// default, so that the content rectangle is the whole stage).
std::unique_ptr<ZMapStage> makeMap(const QString &wkt, const QRectF &extent, const QSizeF &size,
                                   double margin = 0)
{
    auto map = std::make_unique<ZMapStage>();
    map->setSize(size + QSizeF(2 * margin, 2 * margin));
    map->setMapMargin(margin);
    map->setSpatialReference(wkt);
    map->setSpatialPosition(extent);
    return map;
}

QRectF contentOf(const ZMapStage &map)
{
    return map.mapContentRect();
}

QList<double> valuesOf(const QList<ZGraticuleLine> &lines)
{
    QList<double> values;
    for (const ZGraticuleLine &line : lines)
        values.append(line.value);
    return values;
}

QList<ZGraticuleLabel> labelsOf(const QList<ZGraticuleLabel> &labels, double value, bool meridian)
{
    QList<ZGraticuleLabel> found;
    for (const ZGraticuleLabel &label : labels) {
        if (label.meridian == meridian && label.value == value)
            found.append(label);
    }
    return found;
}

// Whether box (possibly of zero width or height) lies in r, allowing for rounding.
bool within(const QRectF &r, const QRectF &box)
{
    constexpr double kTolerance = 1e-6;
    return box.left() >= r.left() - kTolerance && box.right() <= r.right() + kTolerance &&
        box.top() >= r.top() - kTolerance && box.bottom() <= r.bottom() + kTolerance;
}

bool pathIsFinite(const QPainterPath &path)
{
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!std::isfinite(e.x) || !std::isfinite(e.y))
            return false;
    }
    return true;
}

// The world in WGS 84 degrees, north-up.
const QRectF kWorld(-180, 90, 360, -180);

} // namespace

class TestZGraticule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.start());
        m_wgs84 = epsgWkt(4326);
        QVERIFY(!m_wgs84.isEmpty());
    }

    void cleanupTestCase() { m_core.stop(); }

    void lineValues_data();
    void lineValues();
    void fineIntervals_data();
    void fineIntervals();
    void smallestIntervals_data();
    void smallestIntervals();
    void drawnIntervals_data();
    void drawnIntervals();
    void labelTexts_data();
    void labelTexts();
    void labelsReadInsideTheSheet();
    void worldWithDefaultIntervals();
    void meridianCrossingBottomAndTop();
    void coincidingAntimeridianUnlabelled();
    void labelsNeverOverlap();
    void labelsAtRoundValues_data();
    void labelsAtRoundValues();
    void utmCurvedMeridians();
    void mercatorReachingThePoles();
    void farSidePointsFailAlone();
    void withoutReferenceNothing();

private:
    ZekraCoreFixture m_core;
    QString m_wgs84;
};

void TestZGraticule::lineValues_data()
{
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("interval");
    // Expected values: first, step, last and count of the meridians that reach the map.
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("last");
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("stored");

    // 30 degrees wide, 15 high: an interval below a hundredth of the span is drawn at its
    // multiple by 1, 2 or 5 times a power of ten that is not, and kept as it is.
    const QRectF region(0, 15, 30, -15);
    QTest::newRow("30 degrees, 0.1") << region << 0.1 << 0.0 << 0.5 << 30.0 << 61 << 0.1;
    QTest::newRow("30 degrees, 0") << region << 0.0 << 0.0 << 1.0 << 30.0 << 31 << 0.0;
    QTest::newRow("30 degrees, -5") << region << -5.0 << 0.0 << 1.0 << 30.0 << 31 << -5.0;
    QTest::newRow("30 degrees, 5") << region << 5.0 << 0.0 << 5.0 << 30.0 << 7 << 5.0;
    // Lines stand at multiples of the interval counted from 0 degrees.
    QTest::newRow("world, 7") << kWorld << 7.0 << -175.0 << 7.0 << 175.0 << 51 << 7.0;
    QTest::newRow("world, 1") << kWorld << 1.0 << -180.0 << 5.0 << 180.0 << 73 << 1.0;
    QTest::newRow("world, 1000") << kWorld << 1000.0 << 0.0 << 1000.0 << 0.0 << 1 << 1000.0;
    QTest::newRow("world, huge") << kWorld << 1e308 << 0.0 << 1e308 << 0.0 << 1 << 1e308;
}

void TestZGraticule::lineValues()
{
    QFETCH(QRectF, extent);
    QFETCH(double, interval);
    QFETCH(double, first);
    QFETCH(double, step);
    QFETCH(double, last);
    QFETCH(int, count);
    QFETCH(double, stored);

    auto map = makeMap(m_wgs84, extent, QSizeF(720, 360));
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    grid.setXInterval(interval);
    QSignalSpy changes(&grid, &ZMapGrid::gridStyleChanged);

    const QList<double> values = valuesOf(ZGraticule::meridians(&grid, map.get(), contentOf(*map)));
    QCOMPARE(values.size(), count);
    QCOMPARE(values.first(), first);
    QCOMPARE(values.last(), last);
    for (int i = 1; i < values.size() - 1; ++i)
        QCOMPARE(values.at(i), first + i * step);
    QVERIFY(values.size() < 2 ||
            values.at(values.size() - 1) - values.at(values.size() - 2) <= step);
    QCOMPARE(grid.xInterval(), stored);
    QCOMPARE(changes.count(), 0);
}

void TestZGraticule::fineIntervals_data()
{
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("interval");
    // The interval the grid draws with: the one set unless it is finer than a hundredth of the
    // span, which draws it at a multiple of itself; the grid keeps the one set.
    QTest::addColumn<double>("drawn");

    // 1.2 degrees square, no line on an edge: 115.9 to 117.1 east, 39.45 to 40.65 north.
    const QRectF sheet(115.9, 40.65, 1.2, -1.2);
    QTest::newRow("1.2 degrees, 0.2") << sheet << 0.2 << 0.2;
    QTest::newRow("1.2 degrees, 0.25") << sheet << 0.25 << 0.25;
    // Shifted by 0.005 degrees, so that no line of 0.02 degrees falls on an edge either.
    QTest::newRow("1.2 degrees, 0.01 drawn at 0.02")
        << QRectF(115.905, 40.655, 1.2, -1.2) << 0.01 << 0.02;
    // 0.6 degrees square between whole degrees: no sample of the one-degree sampling falls on
    // the map, every line only passes through it.
    const QRectF small(116.205, 39.805, 0.6, -0.6);
    QTest::newRow("0.6 degrees, 0.01") << small << 0.01 << 0.01;
    QTest::newRow("0.6 degrees, 0.25") << small << 0.25 << 0.25;
}

// Every meridian and parallel whose value lies on the map is drawn across it, from edge to
// edge, at its place; none is lost to rounding or to the lines far from the map.
void TestZGraticule::fineIntervals()
{
    QFETCH(QRectF, extent);
    QFETCH(double, interval);
    QFETCH(double, drawn);

    auto map = makeMap(m_wgs84, extent, QSizeF(480, 480), 30);
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    grid.setXInterval(interval);
    grid.setYInterval(interval);
    const QRectF r = contentOf(*map);
    const double perDegree = r.width() / extent.width();

    for (bool meridian : { true, false }) {
        const double lo = meridian ? extent.left() : extent.top() + extent.height();
        const double hi = lo + std::abs(meridian ? extent.width() : extent.height());
        const double first = meridian ? -180 : -90;
        // Counted in hundredths of a degree, so that the expected values are exact.
        const long long step = std::llround(drawn * 100);
        QList<double> expected;
        for (long long k = 0; first * 100 + k * step <= hi * 100; ++k) {
            const double v = double(std::llround(first * 100) + k * step) / 100;
            if (v > lo)
                expected.append(v);
        }
        QVERIFY(!expected.isEmpty());

        const QList<ZGraticuleLine> lines = meridian ? ZGraticule::meridians(&grid, map.get(), r)
                                                     : ZGraticule::parallels(&grid, map.get(), r);
        QCOMPARE(valuesOf(lines), expected);
        for (const ZGraticuleLine &line : lines) {
            const QRectF box = line.path.boundingRect();
            const QString where = QStringLiteral("%1: %2 %3 %4 %5")
                                      .arg(line.value)
                                      .arg(box.left())
                                      .arg(box.top())
                                      .arg(box.right())
                                      .arg(box.bottom());
            if (meridian) {
                const double x = r.left() + (line.value - extent.left()) * perDegree;
                QVERIFY2(near(box.left(), x, 1e-6) && near(box.right(), x, 1e-6),
                         qPrintable(where));
                QVERIFY2(near(box.top(), r.top(), 1e-6) && near(box.bottom(), r.bottom(), 1e-6),
                         qPrintable(where));
            } else {
                const double y = r.top() + (extent.top() - line.value) * perDegree;
                QVERIFY2(near(box.top(), y, 1e-6) && near(box.bottom(), y, 1e-6),
                         qPrintable(where));
                QVERIFY2(near(box.left(), r.left(), 1e-6) && near(box.right(), r.right(), 1e-6),
                         qPrintable(where));
            }
        }
    }
    QCOMPARE(grid.xInterval(), interval);
    QCOMPARE(grid.yInterval(), interval);
}

void TestZGraticule::smallestIntervals_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("wkt");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("smallestX");
    QTest::addColumn<double>("smallestY");

    // The smallest interval a field accepts: at most a hundred intervals across the sheet, to
    // the field's hundredth of a degree or whole metre.
    const QString wgs84 = epsgWkt(4326);
    const QString utm = epsgWkt(32633);
    QTest::newRow("graticule, 1.3 degrees square")
        << "Graticule" << wgs84 << QRectF(115.9, 40.65, 1.3, -1.3) << 0.02 << 0.02;
    QTest::newRow("graticule, 30 by 15 degrees")
        << "Graticule" << wgs84 << QRectF(0, 15, 30, -15) << 0.3 << 0.15;
    QTest::newRow("graticule, exactly 1 degree")
        << "Graticule" << wgs84 << QRectF(10, 51, 1, -1) << 0.01 << 0.01;
    QTest::newRow("graticule, 0.2 degrees: a hundredth at least")
        << "Graticule" << wgs84 << QRectF(10, 50.2, 0.2, -0.2) << 0.01 << 0.01;
    QTest::newRow("kilometre, 34.5 by 34.5 km")
        << "Kilometer" << utm << QRectF(500000, 4000000, 34500, -34500) << 345.0 << 345.0;
    QTest::newRow("kilometre, 1 km")
        << "Kilometer" << utm << QRectF(500000, 4000000, 1000, -1000) << 10.0 << 10.0;
    QTest::newRow("index grid: any")
        << "IndexGrid" << utm << QRectF(500000, 4000000, 1000, -1000) << 0.0 << 0.0;
}

void TestZGraticule::smallestIntervals()
{
    QFETCH(QString, type);
    QFETCH(QString, wkt);
    QFETCH(QRectF, extent);
    QFETCH(double, smallestX);
    QFETCH(double, smallestY);

    // A content of the extent's shape, which the map keeps as it is.
    auto map = makeMap(wkt, extent, QSizeF(400, 400 * std::abs(extent.height() / extent.width())));
    ZMapGrid grid(map.get(), type);
    QCOMPARE(grid.smallestInterval(map.get(), QStringLiteral("xInterval")), smallestX);
    QCOMPARE(grid.smallestInterval(map.get(), QStringLiteral("yInterval")), smallestY);
    QCOMPARE(grid.smallestInterval(nullptr, QStringLiteral("xInterval")), 0.0);
    QCOMPARE(grid.smallestInterval(map.get(), QStringLiteral("lineWidth")), 0.0);
    // The smallest accepted interval draws as it is.
    for (bool xAxis : { true, false }) {
        const double smallest = xAxis ? smallestX : smallestY;
        if (smallest > 0)
            QCOMPARE(ZMapGrid::drawnInterval(smallest, grid.intervalSpan(map.get(), xAxis)),
                     smallest);
    }
}

void TestZGraticule::drawnIntervals_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<double>("span");
    QTest::addColumn<double>("drawn");

    QTest::newRow("fits") << 0.05 << 1.3 << 0.05;
    QTest::newRow("exactly a hundred") << 0.013 << 1.3 << 0.013;
    QTest::newRow("0.01 on 1.3: twice") << 0.01 << 1.3 << 0.02;
    QTest::newRow("0.1 on 30: five times") << 0.1 << 30.0 << 0.5;
    QTest::newRow("1 m on 510 km: ten thousand times") << 1.0 << 510000.0 << 10000.0;
    QTest::newRow("negative span counts by its size") << 1.0 << -510000.0 << 10000.0;
    QTest::newRow("no span") << 0.01 << 0.0 << 0.01;
}

// An interval too fine for the span is drawn at its multiple by 1, 2 or 5 times a power of
// ten, the lines then still at multiples of the interval.
void TestZGraticule::drawnIntervals()
{
    QFETCH(double, interval);
    QFETCH(double, span);
    QFETCH(double, drawn);
    QVERIFY(ZTestCompare::nearRelative(ZMapGrid::drawnInterval(interval, span), drawn, 1e-12));
}

void TestZGraticule::labelTexts_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<bool>("latitude");
    QTest::addColumn<QString>("label");

    QTest::newRow("latitude, minutes") << 39.8 << true << QStringLiteral("39°48′N");
    QTest::newRow("longitude, whole") << 116.0 << false << QStringLiteral("116°E");
    QTest::newRow("longitude west, seconds")
        << -(0.5 + 15.0 / 3600) << false << QStringLiteral("0°30′15″W");
    QTest::newRow("latitude south") << -33.25 << true << QStringLiteral("33°15′S");
    QTest::newRow("seconds without minutes") << 116.01 << false << QStringLiteral("116°0′36″E");
    QTest::newRow("tenths of a second") << 0.001 << false << QStringLiteral("0°0′3.6″E");
    QTest::newRow("rounding carried into the degrees")
        << 29.9999999999 << false << QStringLiteral("30°E");
    QTest::newRow("equator") << 0.0 << true << QStringLiteral("0°");
    QTest::newRow("prime meridian") << -0.0 << false << QStringLiteral("0°");
    QTest::newRow("180th meridian, east") << 180.0 << false << QStringLiteral("180°");
    QTest::newRow("180th meridian, west") << -180.0 << false << QStringLiteral("180°");
    QTest::newRow("north pole") << 90.0 << true << QStringLiteral("90°N");
    QTest::newRow("not a number") << std::nan("") << true << QString();
}

void TestZGraticule::labelTexts()
{
    QFETCH(double, degrees);
    QFETCH(bool, latitude);
    QFETCH(QString, label);
    ZMapStage map;
    QCOMPARE(map.getDFMLabel(
                 degrees, latitude ? ZMapStage::DFMAxis::Latitude : ZMapStage::DFMAxis::Longitude),
             label);
}

// The labels of a small sheet with a narrow margin band: whole inside the sheet (moved in where
// the band is too narrow), with their hemisphere, the same text on both sides.
void TestZGraticule::labelsReadInsideTheSheet()
{
    auto map = makeMap(m_wgs84, QRectF(115.9, 40.65, 1.2, -1.2), QSizeF(480, 480), 20);
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    grid.setXInterval(0.2);
    grid.setYInterval(0.2);
    grid.setLabelFontSize(10);
    const QRectF r = contentOf(*map);
    const QFontMetricsF metrics(grid.labelFont());
    const QRectF sheet(0, 0, map->width(), map->height());

    const QList<ZGraticuleLabel> labels = ZGraticule::labels(&grid, map.get(), r, metrics);
    for (const ZGraticuleLabel &label : labels) {
        QVERIFY2(within(sheet, label.rect), qPrintable(label.text));
        // The whole text, descent included, stays on the sheet.
        QVERIFY2(label.baseline.y() + metrics.descent() <= sheet.bottom() + 1e-6,
                 qPrintable(label.text));
        QVERIFY2(label.text.endsWith(label.meridian ? QLatin1Char('E') : QLatin1Char('N')),
                 qPrintable(label.text));
    }
    // The parallels' labels do not fit level into the band of 20 beside the graticule: they
    // stand turned in it on both sides rather than over the map face.
    const QList<ZGraticuleLabel> parallel = labelsOf(labels, 39.8, false);
    QCOMPARE(parallel.size(), 2);
    QVERIFY(parallel.at(0).turned && parallel.at(1).turned);
    QCOMPARE(parallel.at(0).text, QStringLiteral("39°48′N"));
    for (const ZGraticuleLabel &label : labels)
        QVERIFY2(!label.rect.intersects(r.adjusted(1e-6, 1e-6, -1e-6, -1e-6)),
                 qPrintable(label.text));
    const QList<ZGraticuleLabel> meridian = labelsOf(labels, 116.0, true);
    QCOMPARE(meridian.size(), 2);
    QCOMPARE(meridian.at(0).text, QStringLiteral("116°E"));
}

void TestZGraticule::worldWithDefaultIntervals()
{
    auto map = makeMap(m_wgs84, kWorld, QSizeF(720, 360));
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    const QRectF r = contentOf(*map);

    const QList<ZGraticuleLine> meridians = ZGraticule::meridians(&grid, map.get(), r);
    const QList<ZGraticuleLine> parallels = ZGraticule::parallels(&grid, map.get(), r);
    QCOMPARE(meridians.size(), 37);
    QCOMPARE(parallels.size(), 19);
    QCOMPARE(valuesOf(parallels).first(), -90.0);
    QCOMPARE(valuesOf(parallels).last(), 90.0);
    // Meridian 0 runs straight down the middle of the map from edge to edge.
    const QRectF zero = meridians.at(18).path.boundingRect();
    QVERIFY2(near(zero.left(), 360, 1e-6) && near(zero.right(), 360, 1e-6),
             qPrintable(QString::number(zero.left())));
    QVERIFY(near(zero.top(), 0, 1e-6) && near(zero.bottom(), 360, 1e-6));
    // The intervals needed no correction.
    QCOMPARE(grid.xInterval(), 10.0);
    QCOMPARE(grid.yInterval(), 10.0);

    // A narrower rectangle keeps only the lines that reach it.
    const QList<ZGraticuleLine> inner =
        ZGraticule::meridians(&grid, map.get(), QRectF(100, 0, 520, 360));
    QCOMPARE(valuesOf(inner).first(), -130.0);
    QCOMPARE(valuesOf(inner).last(), 130.0);
}

void TestZGraticule::meridianCrossingBottomAndTop()
{
    // 120 degrees square on 480 units: 4 units a degree; meridian 0 at x 60 + 240, inside a
    // band wide enough for the labels. Labels small enough for neighbours to stand apart.
    auto map = makeMap(m_wgs84, QRectF(-60, 60, 120, -120), QSizeF(480, 480), 60);
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    grid.setLabelFontSize(8);
    const QRectF r = contentOf(*map);
    const QFontMetricsF metrics(grid.labelFont());
    const double h = grid.labelHeight();

    const QList<ZGraticuleLabel> labels = ZGraticule::labels(&grid, map.get(), r, metrics);
    const QList<ZGraticuleLabel> zero = labelsOf(labels, 0, true);
    QCOMPARE(zero.size(), 2);
    for (const ZGraticuleLabel &label : zero) {
        QCOMPARE(label.text, QStringLiteral("0°"));
        QVERIFY(near(label.rect.center().x(), 300, 1e-6));
        QVERIFY(near(label.rect.height(), h, 1e-9));
    }
    // Above the top edge and below the bottom edge, 5 units away.
    const ZGraticuleLabel above =
        zero.at(0).rect.top() < zero.at(1).rect.top() ? zero.at(0) : zero.at(1);
    const ZGraticuleLabel below =
        zero.at(0).rect.top() < zero.at(1).rect.top() ? zero.at(1) : zero.at(0);
    QVERIFY2(near(above.rect.bottom(), r.top() - 5, 1e-6),
             qPrintable(QString::number(above.rect.bottom())));
    QVERIFY2(near(below.rect.top(), r.bottom() + 5, 1e-6),
             qPrintable(QString::number(below.rect.top())));

    // A parallel crossing the left and right edges is labelled beside them.
    const QList<ZGraticuleLabel> equator = labelsOf(labels, 0, false);
    QCOMPARE(equator.size(), 2);
    for (const ZGraticuleLabel &label : equator) {
        QVERIFY(near(label.rect.center().y(), 300, 1e-6));
        QVERIFY(near(label.rect.right(), r.left() - 5, 1e-6) ||
                near(label.rect.left(), r.right() + 5, 1e-6));
    }
}

void TestZGraticule::coincidingAntimeridianUnlabelled()
{
    // Centred on the 180th meridian: -180 and 180 both fall on x = 0, in the middle.
    const QString wkt = proj4Wkt("+proj=eqc +lon_0=180 +datum=WGS84 +units=m +no_defs");
    QVERIFY(!wkt.isEmpty());
    auto map = makeMap(wkt, QRectF(-10e6, 4e6, 20e6, -8e6), QSizeF(1000, 400));
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    // Small enough for neighbouring meridian labels to stand side by side.
    grid.setLabelFontSize(8);
    const QRectF r = contentOf(*map);

    const QList<ZGraticuleLine> meridians = ZGraticule::meridians(&grid, map.get(), r);
    QVERIFY(meridians.size() >= 2);
    QCOMPARE(meridians.first().value, -180.0);
    QCOMPARE(meridians.last().value, 180.0);
    QVERIFY(near(meridians.first().path.boundingRect().center().x(), 500, 1e-6));
    QVERIFY(near(meridians.last().path.boundingRect().center().x(), 500, 1e-6));

    const QList<ZGraticuleLabel> labels =
        ZGraticule::labels(&grid, map.get(), r, QFontMetricsF(grid.labelFont()));
    QVERIFY(labelsOf(labels, -180, true).isEmpty());
    QVERIFY(labelsOf(labels, 180, true).isEmpty());
    // The neighbours keep their labels at both edges.
    QCOMPARE(labelsOf(labels, 170, true).size(), 2);
    QCOMPARE(labelsOf(labels, -170, true).size(), 2);
}

void TestZGraticule::labelsNeverOverlap()
{
    // The whole world on 240 units: meridian labels 6.67 units apart are far wider than that.
    auto map = makeMap(m_wgs84, kWorld, QSizeF(240, 120));
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    const QRectF r = contentOf(*map);

    const QList<ZGraticuleLabel> labels =
        ZGraticule::labels(&grid, map.get(), r, QFontMetricsF(grid.labelFont()));
    QVERIFY(!labels.isEmpty());
    // Kept labels do not run together: a quarter of the label height lies between any two.
    const double gap = grid.labelHeight() / 4 - 1e-6;
    for (int i = 0; i < labels.size(); ++i) {
        const QRectF spaced = labels.at(i).rect.adjusted(-gap, -gap, gap, gap);
        for (int j = i + 1; j < labels.size(); ++j)
            QVERIFY2(!spaced.intersects(labels.at(j).rect),
                     qPrintable(labels.at(i).text + QLatin1Char(' ') + labels.at(j).text));
    }
    // Some meridian labels had to be left out; the first along the top is kept.
    int meridianLabels = 0;
    for (const ZGraticuleLabel &label : labels)
        meridianLabels += label.meridian ? 1 : 0;
    QVERIFY(meridianLabels < 2 * 36);
    QVERIFY(meridianLabels > 0);
}

void TestZGraticule::labelsAtRoundValues_data()
{
    QTest::addColumn<int>("epsg");
    QTest::addColumn<double>("xInterval");
    QTest::addColumn<double>("yInterval");
    // The border band's width, and whether the parallels' labels stand turned in it.
    QTest::addColumn<double>("margin");
    QTest::addColumn<bool>("turned");

    QTest::newRow("WGS 84, 0.02 and 0.01") << 4326 << 0.02 << 0.01 << 90.0 << false;
    QTest::newRow("WGS 84, 0.05") << 4326 << 0.05 << 0.05 << 90.0 << false;
    QTest::newRow("WGS 84, 0.2") << 4326 << 0.2 << 0.2 << 90.0 << false;
    QTest::newRow("UTM 50N, 0.02 and 0.01") << 32650 << 0.02 << 0.01 << 90.0 << false;
    QTest::newRow("UTM 50N, narrow band") << 32650 << 0.05 << 0.05 << 30.0 << true;
}

// A sheet of about 0.75 by 0.4 degrees near Beijing with a border band: every label stands on
// a multiple of its interval counted from 0 degrees, every n-th line with one n per direction,
// the same meridians at the top and the bottom and the same parallels left and right, outside
// the map face, with seconds only where the labelled step has them.
void TestZGraticule::labelsAtRoundValues()
{
    QFETCH(int, epsg);
    QFETCH(double, xInterval);
    QFETCH(double, yInterval);
    QFETCH(double, margin);
    QFETCH(bool, turned);
    QRectF extent(115.93, 40.42, 0.75, -0.4);
    if (epsg != 4326)
        extent = QRectF(409000, 4475000, 64000, -44000);
    auto map = makeMap(epsg == 4326 ? m_wgs84 : epsgWkt(epsg), extent, QSizeF(700, 480), margin);
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    grid.setXInterval(xInterval);
    grid.setYInterval(yInterval);
    const QRectF r = contentOf(*map);
    const QList<ZGraticuleLabel> labels =
        ZGraticule::labels(&grid, map.get(), r, QFontMetricsF(grid.labelFont()));
    QVERIFY(!labels.isEmpty());

    for (bool meridian : { true, false }) {
        const double interval = meridian ? xInterval : yInterval;
        // The values labelled on each side: top and bottom, or left and right.
        QMap<double, int> first, second;
        for (const ZGraticuleLabel &label : labels) {
            if (label.meridian != meridian)
                continue;
            QVERIFY2(!label.rect.intersects(r.adjusted(1e-6, 1e-6, -1e-6, -1e-6)),
                     qPrintable(label.text));
            QVERIFY2(QRectF(0, 0, map->width(), map->height()).contains(label.ink),
                     qPrintable(label.text));
            // Level labels on the wide band, all alike where they stand turned.
            if (meridian)
                QVERIFY(!label.turned);
            else if (turned)
                QVERIFY2(label.turned, qPrintable(label.text));
            const double k = label.value / interval;
            QVERIFY2(std::abs(k - std::round(k)) < 1e-6, qPrintable(label.text));
            const bool low = meridian ? label.rect.center().y() < r.center().y()
                                      : label.rect.center().x() < r.center().x();
            (low ? first : second)[label.value] += 1;
        }
        QVERIFY2(first.keys() == second.keys(),
                 qPrintable(
                     QStringLiteral("%1 against %2 labels").arg(first.size()).arg(second.size())));
        const QList<double> values = first.keys();
        QVERIFY2(
            values.size() >= 2,
            qPrintable(QStringLiteral("%1 values, meridians %2").arg(values.size()).arg(meridian)));
        // Every n-th line: one step between neighbours, itself a multiple of the interval,
        // and every value a multiple of that step counted from 0 degrees.
        const double step = values.at(1) - values.at(0);
        for (int i = 1; i < values.size(); ++i)
            QVERIFY(std::abs(values.at(i) - values.at(i - 1) - step) < 1e-6);
        for (double v : values)
            QVERIFY2(std::abs(v / step - std::round(v / step)) < 1e-6,
                     qPrintable(QString::number(v)));
        const bool stepHasSeconds = std::abs(step * 60 - std::round(step * 60)) > 1e-6;
        for (const ZGraticuleLabel &label : labels) {
            if (label.meridian == meridian && !stepHasSeconds)
                QVERIFY2(!label.text.contains(QChar(0x2033)), qPrintable(label.text));
        }
    }
}

void TestZGraticule::utmCurvedMeridians()
{
    // UTM zone 33N (central meridian 15) from about 11 to 19 degrees east, 45 to 50 north.
    const QString utm = epsgWkt(32633);
    QVERIFY(!utm.isEmpty());
    auto map = makeMap(utm, QRectF(200000, 5550000, 600000, -550000), QSizeF(600, 550), 80);
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    grid.setXInterval(2);
    grid.setYInterval(2);
    const QRectF r = contentOf(*map);

    const QList<ZGraticuleLine> meridians = ZGraticule::meridians(&grid, map.get(), r);
    const QList<double> values = valuesOf(meridians);
    QVERIFY2(values.contains(12) && values.contains(18),
             qPrintable(QString::number(values.size())));
    const QList<ZGraticuleLabel> labels =
        ZGraticule::labels(&grid, map.get(), r, QFontMetricsF(grid.labelFont()));

    for (double value : { 12.0, 18.0 }) {
        // West of the central meridian a meridian leans east going north, east of it west.
        const ZGraticuleLine &line = meridians.at(values.indexOf(value));
        const QRectF box = line.path.boundingRect();
        QVERIFY2(box.width() > 3, qPrintable(QString::number(box.width())));
        QVERIFY(within(r, box));

        const QList<ZGraticuleLabel> found = labelsOf(labels, value, true);
        QCOMPARE(found.size(), 2);
        for (const ZGraticuleLabel &label : found) {
            const bool atTop = near(label.rect.bottom(), r.top() - 5, 1e-6);
            const bool atBottom = near(label.rect.top(), r.bottom() + 5, 1e-6);
            QVERIFY(atTop || atBottom);
            // The label stands where the curved line meets that edge.
            const double edgeY = atTop ? r.top() : r.bottom();
            QVERIFY(line.path.intersects(
                QRectF(label.rect.center().x() - 0.01, edgeY - 0.01, 0.02, 0.02)));
        }
        QVERIFY(std::abs(found.at(0).rect.center().x() - found.at(1).rect.center().x()) > 3);
    }
    // The parallels are labelled beside the left and right edges.
    for (const ZGraticuleLabel &label : labels) {
        if (!label.meridian)
            QVERIFY(near(label.rect.right(), r.left() - 5, 1e-6) ||
                    near(label.rect.left(), r.right() + 5, 1e-6));
    }
}

void TestZGraticule::mercatorReachingThePoles()
{
    // Web Mercator past 86 degrees north and south: the poles themselves do not transform.
    const QString mercator = epsgWkt(3857);
    QVERIFY(!mercator.isEmpty());
    const double x = 20037508.34;
    auto map = makeMap(mercator, QRectF(-x, 2.6e7, 2 * x, -5.2e7), QSizeF(400, 520), 40);
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    // Meridians 50 units apart, labels small enough to stand beside each other.
    grid.setXInterval(45);
    grid.setLabelFontSize(6);
    const QRectF r = contentOf(*map);

    const QList<ZGraticuleLine> meridians = ZGraticule::meridians(&grid, map.get(), r);
    const QList<ZGraticuleLine> parallels = ZGraticule::parallels(&grid, map.get(), r);
    QVERIFY(!meridians.isEmpty());
    QVERIFY(!parallels.isEmpty());
    for (const QList<ZGraticuleLine> &lines : { meridians, parallels }) {
        for (const ZGraticuleLine &line : lines) {
            QVERIFY2(pathIsFinite(line.path), qPrintable(QString::number(line.value)));
            const QRectF box = line.path.boundingRect();
            QVERIFY2(within(r, box),
                     qPrintable(QStringLiteral("%1: %2 %3 %4 %5")
                                    .arg(line.value)
                                    .arg(box.left())
                                    .arg(box.top())
                                    .arg(box.right())
                                    .arg(box.bottom())));
        }
    }
    // The failing poles cost only their own points: meridian 0 still spans the map.
    const QRectF zero = meridians.at(valuesOf(meridians).indexOf(0)).path.boundingRect();
    QVERIFY2(near(zero.top(), r.top(), 1e-6) && near(zero.bottom(), r.bottom(), 1e-6),
             qPrintable(QStringLiteral("%1 %2").arg(zero.top()).arg(zero.bottom())));
    // Parallels up to 80 degrees reach the map; the poles do not.
    const QList<double> values = valuesOf(parallels);
    QVERIFY(values.contains(80) && values.contains(-80));
    QVERIFY(!values.contains(90) && !values.contains(-90));
    QCOMPARE(
        labelsOf(ZGraticule::labels(&grid, map.get(), r, QFontMetricsF(grid.labelFont())), 0, true)
            .size(),
        2);
}

void TestZGraticule::farSidePointsFailAlone()
{
    // An orthographic view of the globe from above 45 degrees north: the southern points of
    // each meridian lie on the far side and do not transform, the rest of the line does.
    const QString wkt = proj4Wkt("+proj=ortho +lat_0=45 +lon_0=0 +datum=WGS84 +units=m +no_defs");
    QVERIFY(!wkt.isEmpty());
    const double radius = 6.4e6;
    auto map = makeMap(wkt, QRectF(-radius, radius, 2 * radius, -2 * radius), QSizeF(400, 400));
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    const QRectF r = contentOf(*map);

    const QList<ZGraticuleLine> meridians = ZGraticule::meridians(&grid, map.get(), r);
    const QList<double> values = valuesOf(meridians);
    QVERIFY(values.contains(0));
    QVERIFY(values.contains(90));
    // Meridian 0 from the horizon at 45 degrees south up through the north pole.
    QPointF pole;
    QVERIFY(map->geog2Stage(QPointF(0, 90), pole));
    const QRectF zero = meridians.at(values.indexOf(0)).path.boundingRect();
    QVERIFY2(zero.height() > r.height() * 0.8, qPrintable(QString::number(zero.height())));
    QVERIFY(zero.top() <= pole.y() + 1e-6);
    for (const ZGraticuleLine &line : meridians)
        QVERIFY(pathIsFinite(line.path));
    // A parallel south of the equator keeps its near half.
    QVERIFY(valuesOf(ZGraticule::parallels(&grid, map.get(), r)).contains(-30));
}

void TestZGraticule::withoutReferenceNothing()
{
    auto map = makeMap(QString(), kWorld, QSizeF(360, 180));
    ZMapGrid grid(map.get(), QStringLiteral("Graticule"));
    const QRectF r = contentOf(*map);
    QVERIFY(ZGraticule::meridians(&grid, map.get(), r).isEmpty());
    QVERIFY(ZGraticule::parallels(&grid, map.get(), r).isEmpty());
    QVERIFY(ZGraticule::labels(&grid, map.get(), r, QFontMetricsF(grid.labelFont())).isEmpty());

    // Drawing leaves the picture untouched; with a reference it draws lines.
    QImage image(360, 180, QImage::Format_ARGB32);
    image.fill(Qt::white);
    const QImage blank = image.copy();
    {
        QPainter painter(&image);
        ZGraticule::draw(&painter, map.get(), &grid, r);
    }
    QCOMPARE(image, blank);
    map->setSpatialReference(m_wgs84);
    {
        QPainter painter(&image);
        ZGraticule::draw(&painter, map.get(), &grid, r);
    }
    // Meridian 0 at x 180 in the line colour.
    QCOMPARE(image.pixelColor(180, 90), QColor(Qt::black));
}

ZEKRA_TEST_MAIN(TestZGraticule)
#include "tst_zgraticule.moc"
