// The map stage: the mappings between stage, projected and geographic coordinates, its
// spatial reference, the geographic extent, scale and north, the graticule labels, zooming,
// children that keep their projected places, and what the stage saves and reads.
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/storage/ZValueString.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapGrid.h"
#include "geo/MapStage/ZMapStage.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>

#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <limits>

using Lib = ZTestTemplateLibrary;
using ZTestCompare::near;
using ZTestGeo::epsgWkt;

namespace {

// A visual that takes the size of the editor rectangle it is given; its place on the page is
// its symbol's position.
const QString kBoxGuid = QStringLiteral("7E57A1A1-0000-4000-8000-0000000AB0C5");
const char kBoxQml[] = R"(import QtQuick 2.5
import Zekra 1.0
ZSymbolVisual {
    width: 100
    height: 80
    editorRect: Qt.rect(0, 0, width, height)
    onResetEditorRect: {
        width = Math.abs(rect.width)
        height = Math.abs(rect.height)
    }
}
)";

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

QString wktOf(OGRSpatialReferenceH reference)
{
    char *text = nullptr;
    OSRExportToWkt(reference, &text);
    const QString wkt = QString::fromUtf8(text);
    CPLFree(text);
    OSRDestroySpatialReference(reference);
    return wkt;
}

// UTM zone 33N on WGS 84: central meridian 15° E.
QString utmWkt()
{
    return epsgWkt(32633);
}

QString wgs84Wkt()
{
    return epsgWkt(4326);
}

// A Mercator projection whose central meridian is the 180th.
QString mercator180Wkt()
{
    OGRSpatialReferenceH reference = OSRNewSpatialReference(nullptr);
    OSRImportFromProj4(reference, "+proj=merc +lon_0=180 +datum=WGS84 +units=m +no_defs");
    return wktOf(reference);
}

// A 400 x 300 stage with margins 30 shows a content of 340 x 240: at 10 projected units per
// stage unit, north-up, this extent.
const QRectF kUtmExtent(500000, 5000000, 3400, -2400);

// A map symbol on the main stage, its stage size x size with margin and extent in wkt.
ZMapStage *placeMap(const QSizeF &size, double margin, const QRectF &extent,
                    const QString &wkt = QString())
{
    ZSymbol *symbol = ZSymbol::createSymbol();
    auto *map = new ZMapStage();
    symbol->setVisual(map, false);
    document().mainStage()->appendSymbol(symbol);
    map->setSize(size);
    map->setMapMargin(margin);
    map->setSpatialReference(wkt);
    map->setSpatialPosition(extent);
    return map;
}

// A box symbol on page with its editor rectangle at rect, turned by rotation degrees.
ZSymbol *placeBox(ZPage *page, const QRectF &rect, double rotation = 0)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(kBoxGuid, {}));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    page->appendSymbol(symbol);
    symbol->adjustEditorRectOnSelf(QRectF(QPointF(0, 0), rect.size()));
    symbol->setPosition(rect.topLeft());
    if (rotation != 0) {
        symbol->setRotationZ(rotation);
        // Turning about the top-left corner moved the centre; put it back.
        symbol->setPosition(symbol->position() + rect.center() -
                            symbol->editorRectOnParent().center());
    }
    return symbol;
}

QList<QRectF> stageRects(const ZMapStage *map)
{
    QList<QRectF> rects;
    for (const ZSymbol *symbol : map->symbolChildren())
        rects.append(symbol->editorRectOnParent());
    return rects;
}

QList<QRectF> projectedRects(const ZMapStage *map)
{
    QList<QRectF> rects;
    for (const QRectF &rect : stageRects(map))
        rects.append(map->stage2SpatialRect(rect));
    return rects;
}

bool isFinite(const QPointF &p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Projected units per stage unit along x and y.
QPointF unitsPerStageUnit(const ZMapStage *map)
{
    const QRectF content = map->mapContentRect();
    const QRectF e = map->spatialPosition();
    return QPointF(std::abs(e.width()) / content.width(), std::abs(e.height()) / content.height());
}

bool hasOneScale(const ZMapStage *map)
{
    const QPointF units = unitsPerStageUnit(map);
    return std::abs(units.x() - units.y()) <= 1e-9 * units.x();
}

// A group of the children on page, as an import makes one.
ZSymbol *groupOf(ZPage *page, const QList<ZSymbol *> &children)
{
    auto *groupPage = new ZPage();
    ZSymbol *group = ZSymbol::createSymbol();
    group->setVisual(groupPage, true);
    for (ZSymbol *child : children) {
        child->page()->removeSymbol(child, false);
        groupPage->appendSymbol(child);
    }
    page->appendSymbol(group);
    return group;
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(r.x(), 0, 'f', 4)
        .arg(r.y(), 0, 'f', 4)
        .arg(r.width(), 0, 'f', 4)
        .arg(r.height(), 0, 'f', 4);
}

} // namespace

class TestZMapStage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        Lib library(m_core.templateFolder());
        QVERIFY(library.addTemplate(Lib::Visual, kBoxGuid, QStringLiteral("TT_VISUAL"), kBoxQml,
                                    QStringLiteral("Test box")));
        QVERIFY(m_core.start());
        m_utm = utmWkt();
        QVERIFY(!m_utm.isEmpty());
    }

    void cleanupTestCase() { m_core.stop(); }

    void init() { QVERIFY(document().create()); }

    void cleanup() { document().close(); }

    void mappings_data();
    void mappings();
    void degenerateMappings_data();
    void degenerateMappings();
    void spatialReference_data();
    void spatialReference();
    void projectedToGeographic();
    void geoExtent_data();
    void geoExtent();
    void northDirection_data();
    void northDirection();
    void scaleAndLengths();
    void dfmLabel_data();
    void dfmLabel();
    void zoomMapAt_data();
    void zoomMapAt();
    void extentSignals();
    void childrenKeepProjectedCorners_data();
    void childrenKeepProjectedCorners();
    void oneScale_data();
    void oneScale();
    void geographicExtentStaysInTheWorld_data();
    void geographicExtentStaysInTheWorld();
    void keepPageSizeChildren_data();
    void keepPageSizeChildren();
    void marginOnWorldSheet_data();
    void marginOnWorldSheet();
    void jsonRoundTrip();
    void savedTwoScalesOpenWidened();
    void badSavedExtent_data();
    void badSavedExtent();
    void constructorsAndQml();

private:
    ZekraCoreFixture m_core;
    QString m_utm;
};

void TestZMapStage::mappings_data()
{
    QTest::addColumn<QSizeF>("stageSize");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<QPointF>("stagePoint");
    QTest::addColumn<QPointF>("projected");

    const QSizeF size(400, 300);
    const QRectF e = kUtmExtent;
    QTest::newRow("content top-left") << size << 30.0 << e << QPointF(30, 30) << e.topLeft();
    QTest::newRow("content bottom-right")
        << size << 30.0 << e << QPointF(370, 270) << QPointF(e.x() + e.width(), e.y() + e.height());
    QTest::newRow("stage corner in the band")
        << size << 30.0 << e << QPointF(0, 0) << QPointF(e.x() - 300, e.y() + 300);
    QTest::newRow("south-up, margins 0")
        << size << 0.0 << QRectF(-100, 20, 800, 600) << QPointF(100, 150) << QPointF(100, 320);
}

// Stage points map onto the extent and back; rectangles keep the sign of the mapping.
void TestZMapStage::mappings()
{
    QFETCH(QSizeF, stageSize);
    QFETCH(double, margin);
    QFETCH(QRectF, extent);
    QFETCH(QPointF, stagePoint);
    QFETCH(QPointF, projected);

    ZMapStage *map = placeMap(stageSize, margin, extent, m_utm);
    QVERIFY(near(map->stage2Spatial(stagePoint), projected, 1e-6));
    QVERIFY(near(map->spatial2Stage(projected), stagePoint, 1e-9));

    QList<QPointF> points { stagePoint, QPointF(margin, margin) };
    map->stage2Spatial(points);
    QVERIFY(near(points, { projected, extent.topLeft() }, 1e-6));
    map->spatial2Stage(points);
    QVERIFY(near(points, { stagePoint, QPointF(margin, margin) }, 1e-9));

    const QRectF content = map->mapContentRect();
    QCOMPARE(
        content,
        QRectF(margin, margin, stageSize.width() - 2 * margin, stageSize.height() - 2 * margin));
    const QRectF spatial = map->stage2SpatialRect(content);
    QVERIFY2(near(spatial, extent, 1e-6), qPrintable(describe(spatial)));
    const QRectF back = map->spatial2StageRect(extent);
    QVERIFY2(near(back, content, 1e-9), qPrintable(describe(back)));
}

void TestZMapStage::degenerateMappings_data()
{
    QTest::addColumn<QSizeF>("stageSize");
    QTest::addColumn<QRectF>("extent");

    QTest::newRow("zero-sized stage") << QSizeF(0, 0) << kUtmExtent;
    QTest::newRow("stage no larger than its margins") << QSizeF(50, 50) << kUtmExtent;
    QTest::newRow("zero-width extent") << QSizeF(400, 300) << QRectF(500000, 5000000, 0, -2400);
    QTest::newRow("zero-height extent") << QSizeF(400, 300) << QRectF(500000, 5000000, 3400, 0);
}

// A mapping without a positive content size or without an extent gives (0, 0) and leaves the
// lists alone; nothing divides by zero.
void TestZMapStage::degenerateMappings()
{
    QFETCH(QSizeF, stageSize);
    QFETCH(QRectF, extent);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, extent, m_utm);
    map->setSize(stageSize);
    const bool stageFails = stageSize.width() <= 60 || stageSize.height() <= 60;
    const bool extentFails = extent.width() == 0 || extent.height() == 0;

    const QList<QPointF> original { QPointF(40, 50), QPointF(500100, 4999900) };
    QList<QPointF> points = original;
    map->stage2Spatial(points);
    if (stageFails) {
        QCOMPARE(map->stage2Spatial(QPointF(40, 50)), QPointF(0, 0));
        QCOMPARE(points, original);
    }
    for (const QPointF &p : points)
        QVERIFY(isFinite(p));

    points = original;
    map->spatial2Stage(points);
    if (extentFails) {
        QCOMPARE(map->spatial2Stage(QPointF(500100, 4999900)), QPointF(0, 0));
        QCOMPARE(points, original);
    }
    for (const QPointF &p : points)
        QVERIFY(isFinite(p));

    QList<QPointF> line { QPointF(40, 50), QPointF(80, 90) };
    QVERIFY(std::isfinite(map->computeSpatialLength(line)));
    QVERIFY(std::isfinite(map->spatialScale()));
}

void TestZMapStage::spatialReference_data()
{
    QTest::addColumn<QString>("wkt");
    QTest::addColumn<bool>("converts");

    QTest::newRow("UTM 33N") << utmWkt() << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("unreadable") << QStringLiteral("PROJCS[\"broken\", nonsense") << false;
    QTest::newRow("a file name") << QStringLiteral("/etc/hostname") << false;
}

// Each new text signals once, the text comes back exactly as set, and without a readable
// reference the geographic conversions fail with their input in place and the extent is the
// whole world.
void TestZMapStage::spatialReference()
{
    QFETCH(QString, wkt);
    QFETCH(bool, converts);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, mercator180Wkt());
    QSignalSpy changed(map, &ZMapStage::spatialReferenceChanged);
    map->setSpatialReference(wkt);
    map->setSpatialReference(wkt);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(map->spatialReference(), wkt);

    const QPointF projected(500000, 5000000);
    QPointF out;
    QCOMPARE(map->spatial2geog(projected, out), converts);
    if (!converts)
        QCOMPARE(out, projected);
    QCOMPARE(map->stage2Geo(QPointF(30, 30), out), converts);
    if (!converts)
        QCOMPARE(out, kUtmExtent.topLeft());
    QCOMPARE(map->geog2spatial(QPointF(15, 45), out), converts);
    if (!converts)
        QCOMPARE(out, QPointF(15, 45));
    QCOMPARE(map->geog2Stage(QPointF(15, 45), out), converts);
    if (!converts) {
        QCOMPARE(out, QPointF(15, 45));
        const ZGeoExtent world = map->geoExtent();
        QCOMPARE(world.west, -180.0);
        QCOMPARE(world.east, 180.0);
        QCOMPARE(world.south, -90.0);
        QCOMPARE(world.north, 90.0);
    }
}

// Longitude comes first: UTM 33N's false easting lies on 15° E.
void TestZMapStage::projectedToGeographic()
{
    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    QPointF geographic;
    QVERIFY(map->spatial2geog(QPointF(500000, 5000000), geographic));
    QVERIFY2(near(geographic.x(), 15, 1e-9), qPrintable(QString::number(geographic.x(), 'g', 12)));
    QVERIFY2(near(geographic.y(), 45.15, 0.01),
             qPrintable(QString::number(geographic.y(), 'g', 12)));

    QPointF projected;
    QVERIFY(map->geog2spatial(geographic, projected));
    QVERIFY(near(projected, QPointF(500000, 5000000), 1e-4));

    // The stage point on the content's top-left corner is the extent's corner.
    QPointF viaStage;
    QVERIFY(map->stage2Geo(QPointF(30, 30), viaStage));
    QVERIFY(near(viaStage, geographic, 1e-9));
    QPointF stagePoint;
    QVERIFY(map->geog2Stage(geographic, stagePoint));
    QVERIFY(near(stagePoint, QPointF(30, 30), 1e-6));
}

void TestZMapStage::geoExtent_data()
{
    QTest::addColumn<QString>("wkt");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("west");
    QTest::addColumn<double>("east");
    QTest::addColumn<double>("south");
    QTest::addColumn<double>("north");

    QTest::newRow("UTM around 15°") << utmWkt() << QRectF(400000, 5100000, 200000, -200000)
                                    << 13.708 << 16.253 << 44.246 << 46.046;
    QTest::newRow("across the 180th meridian")
        << mercator180Wkt() << QRectF(-1000000, 1000000, 2000000, -2000000) << -180.0 << 180.0
        << -9.006 << 9.006;
    QTest::newRow("clamped to the world")
        << wgs84Wkt() << QRectF(-200, 100, 300, -150) << -180.0 << 100.0 << -50.0 << 90.0;
    QTest::newRow("one longitude")
        << wgs84Wkt() << QRectF(10, 50, 1e-13, -20) << -180.0 << 180.0 << 30.0 << 50.0;
    QTest::newRow("one latitude") << wgs84Wkt() << QRectF(10, 50, 20, -1e-13) << 10.0 << 30.0
                                  << -90.0 << 90.0;
}

void TestZMapStage::geoExtent()
{
    QFETCH(QString, wkt);
    QFETCH(QRectF, extent);
    QFETCH(double, west);
    QFETCH(double, east);
    QFETCH(double, south);
    QFETCH(double, north);

    // The constructor stores the extent as it is, so the rule meets extents that the stage's
    // own fitting would never let through.
    ZMapStage map(extent, wkt);
    QCOMPARE(map.spatialPosition(), extent);
    const ZGeoExtent g = map.geoExtent();
    const QString text =
        QStringLiteral("%1 %2 %3 %4").arg(g.west).arg(g.east).arg(g.south).arg(g.north);
    QVERIFY2(near(g.west, west, 0.001) && near(g.east, east, 0.001) &&
                 near(g.south, south, 0.001) && near(g.north, north, 0.001),
             qPrintable(text));
}

void TestZMapStage::northDirection_data()
{
    QTest::addColumn<QString>("wkt");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("sign");

    QTest::newRow("central meridian") << utmWkt() << QPointF(500000, 5000000) << 0;
    QTest::newRow("east of it") << utmWkt() << QPointF(700000, 5000000) << -1;
    QTest::newRow("west of it") << utmWkt() << QPointF(300000, 5000000) << 1;
    QTest::newRow("no reference") << QString() << QPointF(700000, 5000000) << 0;
}

// Grid north and true north part east and west of UTM's central meridian.
void TestZMapStage::northDirection()
{
    QFETCH(QString, wkt);
    QFETCH(QPointF, point);
    QFETCH(int, sign);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, wkt);
    const double angle = map->northDirection(point);
    QVERIFY2(std::abs(angle) < 5, qPrintable(QString::number(angle)));
    if (sign == 0)
        QVERIFY2(near(angle, 0, 1e-6), qPrintable(QString::number(angle)));
    else
        QVERIFY2(angle * sign > 0.5, qPrintable(QString::number(angle)));
}

// At 96 dpi one metre of stage is 3779.53 stage units; at 10 projected units per stage unit
// that is 37795.28 projected units. Lengths and areas are measured in projected units.
void TestZMapStage::scaleAndLengths()
{
    QCOMPARE(document().dpi(), 96.0);
    ZMapStage *map = placeMap(QSizeF(400, 300), 0, QRectF(0, 0, 4000, -3000), m_utm);
    QVERIFY2(near(map->spatialScale(), 37795.28, 0.01),
             qPrintable(QString::number(map->spatialScale())));

    QList<QPointF> line { QPointF(0, 0), QPointF(30, 40), QPointF(30, 0) };
    QVERIFY(near(map->computeSpatialLength(line), 900, 1e-9));
    QCOMPARE(line.at(1), QPointF(300, -400));
    QVERIFY(near(map->computeSpatialLength(QPointF(0, 0), QPointF(30, 40)), 500, 1e-9));
    QList<QPointF> single { QPointF(3, 4) };
    QCOMPARE(map->computeSpatialLength(single), 0.0);

    QList<QPointF> triangle { QPointF(0, 0), QPointF(10, 0), QPointF(0, 10) };
    QCOMPARE(map->computeSpatialArea(triangle), -1.0);
    QList<QPointF> pair { QPointF(0, 0), QPointF(10, 0) };
    QCOMPARE(map->computeSpatialArea(pair), 0.0);
}

void TestZMapStage::dfmLabel_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QString>("label");

    // No translation is installed here: the labels come out in the source patterns.
    QTest::newRow("whole") << 30.0 << "30degree";
    QTest::newRow("negative") << -120.0 << "120degree";
    QTest::newRow("zero") << 0.0 << "0degree";
    QTest::newRow("seconds carried into the degrees") << 29.99999 << "30degree";
    QTest::newRow("minutes") << 30.5 << "30degree30minute0second";
    QTest::newRow("seconds rounded") << 12.3456 << "12degree20minute44second";
    QTest::newRow("seconds carried into the minutes") << 1 + 59.6 / 3600 << "1degree1minute0second";
    QTest::newRow("negative fraction") << -(10 + 1.0 / 60 + 5.0 / 3600) << "10degree1minute5second";
    QTest::newRow("not a number") << kNaN << "";
}

void TestZMapStage::dfmLabel()
{
    QFETCH(double, degrees);
    QFETCH(QString, label);
    ZMapStage map;
    QCOMPARE(map.getDFMLabel(degrees), label);
}

void TestZMapStage::zoomMapAt_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("scale");

    const QPointF c(501000, 4999000);
    QTest::newRow("in by 2") << 2.0 << c << 0.5;
    QTest::newRow("-2 as 2") << -2.0 << c << 0.5;
    QTest::newRow("out by 1.25") << 0.8 << c << 1.25;
    QTest::newRow("0") << 0.0 << c << 1.0;
    QTest::newRow("NaN") << kNaN << c << 1.0;
    QTest::newRow("infinite") << kInf << c << 1.0;
    QTest::newRow("NaN point") << 2.0 << QPointF(kNaN, 0) << 1.0;
}

// The extent scales by 1 / |factor| and the point stays where it is shown; factors that do not
// zoom leave the extent alone and store nothing that is not finite.
void TestZMapStage::zoomMapAt()
{
    QFETCH(double, factor);
    QFETCH(QPointF, at);
    QFETCH(double, scale);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    const QPointF shownAt = map->spatial2Stage(QPointF(501000, 4999000));
    QSignalSpy moved(map, &ZMapStage::spatialPositionChanged);
    map->zoomMapAt(factor, at);
    const QRectF e = map->spatialPosition();
    QVERIFY2(near(e.width(), kUtmExtent.width() * scale, 1e-6) &&
                 near(e.height(), kUtmExtent.height() * scale, 1e-6),
             qPrintable(describe(e)));
    QVERIFY(near(map->spatial2Stage(QPointF(501000, 4999000)), shownAt, 1e-6));
    QCOMPARE(moved.count(), scale == 1.0 ? 0 : 1);
}

// Only what changed is announced; an extent with a zero side or a value that is not finite is
// refused.
void TestZMapStage::extentSignals()
{
    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    QSignalSpy position(map, &ZMapStage::spatialPositionChanged);
    QSignalSpy width(map, &ZMapStage::spatialWidthChanged);
    QSignalSpy height(map, &ZMapStage::spatialHeightChanged);

    map->setSpatialPosition(kUtmExtent.translated(-100000, 0));
    QCOMPARE(position.count(), 1);
    QCOMPARE(width.count(), 0);
    QCOMPARE(height.count(), 0);
    map->setSpatialPosition(QRectF(400000, 5000000, 4250, -3000));
    QCOMPARE(position.count(), 2);
    QCOMPARE(width.count(), 1);
    QCOMPARE(height.count(), 1);
    QCOMPARE(map->spatialHeight(), -3000.0);

    // An extent that fits is kept exactly, even one a unit in the last place away.
    QRectF kept = map->spatialPosition();
    kept.translate(1e-10, 0);
    map->setSpatialPosition(kept);
    QCOMPARE(position.count(), 3);
    QCOMPARE(map->spatialPosition().x(), kept.x());
    map->setSpatialPosition(kept);
    map->setSpatialPosition(QRectF(kNaN, 0, 10, 10));
    map->setSpatialPosition(QRectF(0, 0, kInf, 10));
    map->setProperty("spatialPosition", QRectF(0, kNaN, 10, 10));
    map->setSpatialPosition(QRectF(400000, 5000000, 0, -3000));
    map->setSpatialPosition(QRectF(400000, 5000000, 4250, 0));
    QCOMPARE(position.count(), 3);
    QCOMPARE(map->spatialPosition(), kept);
    QVERIFY(map->fittedExtent(QRectF(0, 0, 0, 10)).isNull());
    QVERIFY(map->fittedExtent(QRectF(0, 0, kNaN, 10)).isNull());
}

void TestZMapStage::childrenKeepProjectedCorners_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("rotation");

    for (const char *change :
         { "pan", "zoom", "flatter extent", "stage resized", "map symbol 40x40 and back",
           "zero extent and back", "stage moved" }) {
        QTest::newRow(change) << QString::fromLatin1(change) << 0.0;
        QTest::newRow(qPrintable(QStringLiteral("%1, rotated").arg(change)))
            << QString::fromLatin1(change) << 35.0;
    }
}

// Whatever changes the extent or the stage's size, a child symbol stays on its projected
// rectangle; where a mapping is undefined in between, the children keep their stage places.
void TestZMapStage::childrenKeepProjectedCorners()
{
    QFETCH(QString, change);
    QFETCH(double, rotation);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    QVERIFY(placeBox(map, QRectF(100, 60, 80, 40), rotation));
    QVERIFY(placeBox(map, QRectF(250, 200, 30, 50)));
    const QList<QRectF> projected = projectedRects(map);
    const QList<QRectF> before = stageRects(map);

    ZSymbol *mapSymbol = map->symbolParent();
    QVERIFY(mapSymbol);
    if (change == QLatin1String("pan")) {
        map->setSpatialPosition(kUtmExtent.translated(500, -300));
    } else if (change == QLatin1String("zoom")) {
        map->zoomMapAt(1.5, QPointF(501000, 4999000));
    } else if (change == QLatin1String("flatter extent")) {
        map->setSpatialPosition(QRectF(499000, 5000500, 5000, -2000));
    } else if (change == QLatin1String("stage resized")) {
        map->adjustEditorRect(QRectF(0, 0, 600, 200));
        QCOMPARE(map->size(), QSizeF(600, 200));
    } else if (change == QLatin1String("map symbol 40x40 and back")) {
        mapSymbol->adjustEditorRectOnSelf(QRectF(0, 0, 40, 40));
        QCOMPARE(map->size(), QSizeF(40, 40));
        QCOMPARE(stageRects(map), before);
        mapSymbol->adjustEditorRectOnSelf(QRectF(0, 0, 400, 300));
        QCOMPARE(map->size(), QSizeF(400, 300));
    } else if (change == QLatin1String("zero extent and back")) {
        map->setSpatialPosition(QRectF(500000, 5000000, 0, -2400));
        QCOMPARE(stageRects(map), before);
        map->setSpatialPosition(kUtmExtent);
    } else if (change == QLatin1String("stage moved")) {
        map->adjustEditorRect(QRectF(-20, 15, 400, 300));
        QCOMPARE(map->editorRect(), QRectF(-20, 15, 400, 300));
    }

    const QList<QRectF> after = projectedRects(map);
    QCOMPARE(after.size(), projected.size());
    for (int i = 0; i < after.size(); ++i)
        QVERIFY2(near(after.at(i), projected.at(i), 1e-4),
                 qPrintable(QStringLiteral("child %1: %2, was %3")
                                .arg(i)
                                .arg(describe(after.at(i)), describe(projected.at(i)))));
    const bool moves = change != QLatin1String("map symbol 40x40 and back") &&
        change != QLatin1String("zero extent and back") && change != QLatin1String("stage moved");
    if (moves)
        QVERIFY(!near(stageRects(map).first(), before.first(), 1));
    QCOMPARE(map->symbolChildren().first()->rotationZ(), rotation);
}

void TestZMapStage::oneScale_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QRectF>("value");
    QTest::addColumn<QPointF>("projected");
    QTest::addColumn<QPointF>("stagePlace");
    QTest::addColumn<double>("units");

    // The 400 x 300 stage shows kUtmExtent at 10 units per stage unit; the content's centre
    // (200, 150) shows (501700, 4998800), its corner (30, 30) shows (500000, 5000000).
    const QPointF centre(501700, 4998800);
    const QPointF corner(500000, 5000000);
    QTest::newRow("resized by a corner")
        << "resize" << QRectF(0, 0, 600, 500) << centre << QPointF(300, 250) << 10.0;
    QTest::newRow("resized by one side")
        << "resize" << QRectF(0, 0, 400, 500) << centre << QPointF(200, 250) << 10.0;
    QTest::newRow("resized by the top-left corner")
        << "resize" << QRectF(-100, -50, 500, 350) << centre << QPointF(250, 175) << 10.0;
    QTest::newRow("smaller margins")
        << "margin" << QRectF(10, 0, 0, 0) << corner << QPointF(30, 30) << 10.0;
    QTest::newRow("two scales, wider") << "extent" << QRectF(500000, 5000000, 6800, -2400)
                                       << QPointF(503400, 4998800) << QPointF(200, 150) << 20.0;
    QTest::newRow("two scales, taller") << "extent" << QRectF(500000, 5000000, 3400, -4800)
                                        << QPointF(501700, 4997600) << QPointF(200, 150) << 20.0;
    QTest::newRow("two scales, south up") << "extent" << QRectF(500000, 4997600, 6800, 2400)
                                          << QPointF(503400, 4998800) << QPointF(200, 150) << 20.0;
    QTest::newRow("pan") << "extent" << kUtmExtent.translated(1000, -500) << corner
                         << QPointF(-70, -20) << 10.0;
    QTest::newRow("zoom in") << "zoom" << QRectF(4, 0, 0, 0) << QPointF(501000, 4999000)
                             << QPointF(130, 130) << 2.5;
    QTest::newRow("zoom out") << "zoom" << QRectF(0.125, 0, 0, 0) << QPointF(501000, 4999000)
                              << QPointF(130, 130) << 80.0;
}

// Whatever changes the extent, the stage or its margins, the map keeps one scale: a resize keeps
// the scale and the centre and shows more or less of the map, margins leave the map where it
// is, an extent of two scales is widened about its centre, a pan moves the map and a zoom
// keeps its point.
void TestZMapStage::oneScale()
{
    QFETCH(QString, change);
    QFETCH(QRectF, value);
    QFETCH(QPointF, projected);
    QFETCH(QPointF, stagePlace);
    QFETCH(double, units);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    QVERIFY(hasOneScale(map));
    if (change == QLatin1String("resize")) {
        map->adjustEditorRect(value);
        QCOMPARE(map->size(), value.size());
    } else if (change == QLatin1String("margin")) {
        map->setMapMargin(value.x());
    } else if (change == QLatin1String("extent")) {
        map->setSpatialPosition(value);
    } else if (change == QLatin1String("zoom")) {
        map->zoomMapAt(value.x(), projected);
    }
    QVERIFY2(hasOneScale(map), qPrintable(describe(map->spatialPosition())));
    QVERIFY2(near(unitsPerStageUnit(map).x(), units, 1e-9 * units),
             qPrintable(describe(map->spatialPosition())));
    QVERIFY(map->spatialPosition().height() * value.height() >= 0 || change != "extent");
    const QPointF shown = map->spatial2Stage(projected);
    QVERIFY2(near(shown, stagePlace, 1e-6),
             qPrintable(QStringLiteral("(%1, %2)").arg(shown.x()).arg(shown.y())));
}

void TestZMapStage::geographicExtentStaysInTheWorld_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QRectF>("value");
    QTest::addColumn<QRectF>("extent");

    // 340 x 240 of content: the world's width at one scale is 360 x 254, too high; its height
    // is 255 x 180. The sheet starts at 0.1 degree per stage unit about (17, -2).
    QTest::newRow("the world asked for")
        << "extent" << QRectF(-180, 90, 360, -180) << QRectF(-127.5, 90, 255, -180);
    QTest::newRow("beyond the date line")
        << "extent" << QRectF(170, 10, 34, -24) << QRectF(146, 10, 34, -24);
    QTest::newRow("zoomed far out")
        << "zoom" << QRectF(0.001, 0, 0, 0) << QRectF(-110.5, 90, 255, -180);
    QTest::newRow("resized much wider")
        << "resize" << QRectF(0, 0, 4000, 300)
        << QRectF(-180, -2 + 120 * 360 / 3940.0, 360, -240 * 360 / 3940.0);
}

// On a geographic sheet no extent reaches past longitude ±180 or latitude ±90, and it keeps one
// scale while it is shrunk into the world.
void TestZMapStage::geographicExtentStaysInTheWorld()
{
    QFETCH(QString, change);
    QFETCH(QRectF, value);
    QFETCH(QRectF, extent);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, QRectF(0, 10, 34, -24), wgs84Wkt());
    QVERIFY(map->isGeographic());
    QCOMPARE(map->spatialPosition(), QRectF(0, 10, 34, -24));
    if (change == QLatin1String("extent"))
        map->setSpatialPosition(value);
    else if (change == QLatin1String("zoom"))
        map->zoomMapAt(value.x(), QPointF(17, -2));
    else
        map->adjustEditorRect(value);
    const QRectF e = map->spatialPosition();
    QVERIFY2(near(e, extent, 1e-4), qPrintable(describe(e)));
    QVERIFY(hasOneScale(map));
    QVERIFY(e.left() >= -180 && e.right() <= 180 && e.bottom() >= -90 && e.top() <= 90);
    QVERIFY(!map->fittedExtent(QRectF(-1000, 500, 2000, -1000)).isNull());
}

void TestZMapStage::keepPageSizeChildren_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("factor");

    QTest::newRow("zoom x8") << "zoom" << 8.0;
    QTest::newRow("zoom x1/8") << "zoom" << 0.125;
    QTest::newRow("pan") << "pan" << 1.0;
    QTest::newRow("resized") << "resize" << 1.0;
    QTest::newRow("extent set") << "extent" << 2.0;
}

// A symbol marked to keep its page size (an imported label or point marker) keeps its size
// whatever the extent or the stage does, and its centre stays on its projected point, on the
// stage and in a group on it; the other symbols in that group scale with the map.
void TestZMapStage::keepPageSizeChildren()
{
    QFETCH(QString, change);
    QFETCH(double, factor);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    ZSymbol *pinned = placeBox(map, QRectF(100, 60, 8, 6));
    ZSymbol *inGroupPinned = placeBox(map, QRectF(200, 100, 12, 10));
    ZSymbol *inGroupArea = placeBox(map, QRectF(220, 160, 40, 20));
    QVERIFY(pinned && inGroupPinned && inGroupArea);
    ZMapStage::setKeepsPageSize(pinned->visual(), true);
    ZMapStage::setKeepsPageSize(inGroupPinned->visual(), true);
    QVERIFY(ZMapStage::keepsPageSize(pinned) && !ZMapStage::keepsPageSize(inGroupArea));
    ZSymbol *group = groupOf(map, { inGroupPinned, inGroupArea });
    QCOMPARE(map->symbolChildren().size(), 2);

    const QList<ZSymbol *> symbols { pinned, inGroupPinned, inGroupArea };
    auto centreOnStage = [map](ZSymbol *symbol) {
        return symbol->page()->mapToItem(map, symbol->editorRectOnParent().center());
    };
    QList<QPointF> anchors;
    QList<QSizeF> sizes;
    for (ZSymbol *symbol : symbols) {
        anchors << map->stage2Spatial(centreOnStage(symbol));
        sizes << symbol->editorRectOnParent().size();
    }

    if (change == QLatin1String("zoom")) {
        map->zoomMapAt(factor, QPointF(501500, 4999000));
    } else if (change == QLatin1String("pan")) {
        map->setSpatialPosition(kUtmExtent.translated(-700, 400));
    } else if (change == QLatin1String("resize")) {
        map->adjustEditorRect(QRectF(0, 0, 700, 200));
    } else {
        map->setSpatialPosition(QRectF(500500, 4999500, 1700, -1200));
    }

    for (int i = 0; i < symbols.size(); ++i) {
        const QSizeF expected = i < 2 ? sizes.at(i) : sizes.at(i) * factor;
        const QSizeF size = symbols.at(i)->editorRectOnParent().size();
        QVERIFY2(
            near(size.width(), expected.width(), 1e-6) &&
                near(size.height(), expected.height(), 1e-6),
            qPrintable(
                QStringLiteral("symbol %1: %2 x %3").arg(i).arg(size.width()).arg(size.height())));
        QVERIFY2(near(centreOnStage(symbols.at(i)), map->spatial2Stage(anchors.at(i)), 1e-6),
                 qPrintable(QStringLiteral("symbol %1 off its point").arg(i)));
    }
    QCOMPARE(symbols.at(1)->page(), group->visual());
}

void TestZMapStage::marginOnWorldSheet_data()
{
    QTest::addColumn<double>("margin");
    QTest::addColumn<bool>("refitted");

    // The world on 340 x 240 of content is 255 x 180. A band of 4 leaves 392 x 292, which at
    // that scale would be 294 x 219, higher than the world: the extent is fitted again at
    // another scale. A band of 60 leaves 280 x 180, shown at the same scale and centre.
    QTest::newRow("narrower band, extent fitted again") << 4.0 << true;
    QTest::newRow("wider band, same scale") << 60.0 << false;
}

// A new margin band keeps the map where it is on the stage where it can; where the extent has
// to be fitted into the world again, the map moves under the children and they follow their
// projected places, a marker that keeps its page size at its size.
void TestZMapStage::marginOnWorldSheet()
{
    QFETCH(double, margin);
    QFETCH(bool, refitted);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, QRectF(-180, 90, 360, -180), wgs84Wkt());
    QCOMPARE(map->spatialPosition(), QRectF(-127.5, 90, 255, -180));
    ZSymbol *area = placeBox(map, QRectF(100, 60, 80, 40));
    ZSymbol *marker = placeBox(map, QRectF(250, 200, 10, 10));
    QVERIFY(area && marker);
    ZMapStage::setKeepsPageSize(marker->visual(), true);
    const QList<QRectF> before = stageRects(map);
    const QRectF areaPlace = map->stage2SpatialRect(before.at(0));
    const QPointF markerPlace = map->stage2Spatial(before.at(1).center());

    map->setMapMargin(margin);
    QCOMPARE(map->mapMargins(), QMarginsF(margin, margin, margin, margin));
    QVERIFY(hasOneScale(map));
    QCOMPARE(map->spatialPosition().height(), refitted ? -180.0 : -135.0);
    const QList<QRectF> after = stageRects(map);
    if (!refitted) {
        // The same mapping: the children are not touched, not even by rounding.
        QCOMPARE(after, before);
        return;
    }
    QVERIFY(!near(after.at(0), before.at(0), 1));
    QVERIFY2(near(map->stage2SpatialRect(after.at(0)), areaPlace, 1e-9),
             qPrintable(describe(map->stage2SpatialRect(after.at(0)))));
    QCOMPARE(after.at(1).size(), before.at(1).size());
    QVERIFY(near(map->stage2Spatial(after.at(1).center()), markerPlace, 1e-9));
}

// Saving writes the stage's own keys; reading them into a stage that shows another extent
// restores the values and leaves the loaded children where they were saved.
void TestZMapStage::jsonRoundTrip()
{
    ZMapStage *map = placeMap(QSizeF(400, 300), 20, kUtmExtent, m_utm);
    map->setMarginColor(QColor(10, 20, 30, 200));
    map->mapDecoration()->appendMapGrid(new ZMapGrid(map, QStringLiteral("Graticule")));
    QVERIFY(placeBox(map, QRectF(100, 60, 80, 40), 20));

    QJsonObject json;
    QVERIFY(map->onSerialize(json, false));
    QCOMPARE(json.value("mapMargin").toDouble(), 20.0);
    QCOMPARE(json.value("spatialRefInfo").toString(), m_utm);
    QVERIFY(json.value("spatialPosition").toString().startsWith("rect("));
    QVERIFY(json.value("marginColor").toString().startsWith("color("));
    QCOMPARE(json.value("grids").toArray().size(), 1);

    ZMapStage loaded;
    loaded.setSize(QSizeF(400, 300));
    loaded.setMapMargin(20);
    loaded.setSpatialPosition(QRectF(0, 0, 100, -100));
    QSignalSpy positionChanged(&loaded, &ZMapStage::spatialPositionChanged);
    QVERIFY(loaded.onSerialize(json, true));
    QCOMPARE(loaded.mapMargin(), 20.0);
    QCOMPARE(loaded.mapMargins(), QMarginsF(20, 20, 20, 20));
    QCOMPARE(loaded.marginColor(), QColor(10, 20, 30, 200));
    QCOMPARE(loaded.spatialReference(), m_utm);
    QCOMPARE(loaded.spatialPosition(), map->spatialPosition());
    QCOMPARE(positionChanged.count(), 1);
    QCOMPARE(loaded.mapDecoration()->mapGrids().size(), 1);
    QCOMPARE(loaded.mapDecoration()->mapGrids().first()->gridType(), QStringLiteral("Graticule"));
    QCOMPARE(loaded.symbolChildren().size(), 1);
    QVERIFY(near(stageRects(&loaded).first(), stageRects(map).first(), 1e-9));
    QPointF geographic;
    QVERIFY(loaded.spatial2geog(QPointF(500000, 5000000), geographic));
}

// A document saved while its extent had two scales opens with the extent widened to one about
// its centre; a box follows to its projected place, a symbol that keeps its page size keeps it.
void TestZMapStage::savedTwoScalesOpenWidened()
{
    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    ZSymbol *box = placeBox(map, QRectF(100, 60, 80, 40));
    ZSymbol *label = placeBox(map, QRectF(250, 200, 30, 10));
    QVERIFY(box && label);
    ZMapStage::setKeepsPageSize(label->visual(), true);
    QJsonObject json;
    QVERIFY(map->onSerialize(json, false));
    // As a sheet stretched by an earlier version: x at 10, y at 20 units per stage unit.
    const QRectF stretched(500000, 5000000, 3400, -4800);
    json.insert("spatialPosition", zss::rectToString(stretched));

    ZMapStage loaded;
    QVERIFY(loaded.onSerialize(json, true));
    QCOMPARE(loaded.size(), QSizeF(400, 300));
    QVERIFY(hasOneScale(&loaded));
    QVERIFY2(near(loaded.spatialPosition(), QRectF(498300, 5000000, 6800, -4800), 1e-6),
             qPrintable(describe(loaded.spatialPosition())));
    const QList<ZSymbol *> children = loaded.symbolChildren();
    QCOMPARE(children.size(), 2);
    // The box covered the projected rectangle its stage place had under the saved extent.
    const QRectF boxProjected(500700, 4999400, 800, -800);
    QVERIFY2(
        near(children.at(0)->editorRectOnParent(), loaded.spatial2StageRect(boxProjected), 1e-6),
        qPrintable(describe(children.at(0)->editorRectOnParent())));
    QCOMPARE(children.at(1)->editorRectOnParent().size(), QSizeF(30, 10));
    QVERIFY(near(children.at(1)->editorRectOnParent().center(),
                 loaded.spatial2Stage(QPointF(502350, 4996500)), 1e-6));
}

void TestZMapStage::badSavedExtent_data()
{
    QTest::addColumn<QJsonValue>("saved");
    QTest::addColumn<QString>("wkt");
    QTest::addColumn<QRectF>("extent");

    QTest::newRow("not a value string, no reference")
        << QJsonValue("somewhere") << QString() << QRectF();
    QTest::newRow("a point, no reference") << QJsonValue("point(1,2)") << QString() << QRectF();
    QTest::newRow("not finite, no reference")
        << QJsonValue("rect(nan,0,10,10)") << QString() << QRectF();
    QTest::newRow("zero width, WGS 84: the world")
        << QJsonValue("rect(10,20,0,-5)") << wgs84Wkt() << QRectF(-127.5, 90, 255, -180);
    QTest::newRow("not finite, UTM 33N: its zone")
        << QJsonValue("rect(nan,0,10,10)") << utmWkt() << QRectF(1, 1, 1, 1);
    QTest::newRow("not text") << QJsonValue(12.5) << utmWkt() << kUtmExtent;
}

// A saved extent that is no rectangle, or one without area, reads as the reference's own area
// fitted to the sheet, or as (0, 0, 0, 0) when the reference names none; one of the wrong JSON
// type is skipped. The children stay where they are; without an extent, also when the next
// extent comes.
void TestZMapStage::badSavedExtent()
{
    QFETCH(QJsonValue, saved);
    QFETCH(QString, wkt);
    QFETCH(QRectF, extent);

    ZMapStage *map = placeMap(QSizeF(400, 300), 30, kUtmExtent, m_utm);
    QVERIFY(placeBox(map, QRectF(100, 60, 80, 40)));
    const QList<QRectF> before = stageRects(map);

    QJsonObject json { { "spatialPosition", saved }, { "spatialRefInfo", wkt } };
    QVERIFY(map->onSerialize(json, true));
    QCOMPARE(stageRects(map), before);
    const QRectF e = map->spatialPosition();
    if (extent == QRectF(1, 1, 1, 1)) {
        // UTM zone 33N covers 12° to 18° east, from the equator to 84° north.
        QVERIFY(hasOneScale(map));
        const QRectF area = e.normalized();
        for (const QPointF &corner :
             { QPointF(12, 0.01), QPointF(18, 0.01), QPointF(12, 84), QPointF(18, 84) }) {
            QPointF projected;
            QVERIFY(map->geog2spatial(corner, projected));
            QVERIFY2(area.adjusted(-1, -1, 1, 1).contains(projected), qPrintable(describe(e)));
        }
        QVERIFY(e.height() < 0);
        return;
    }
    QVERIFY2(near(e, extent, 1e-9), qPrintable(describe(e)));
    if (extent.isNull()) {
        map->setSpatialPosition(kUtmExtent.translated(700, 0));
        QCOMPARE(stageRects(map), before);
        const QPointF corner = map->spatial2Stage(map->spatialPosition().topLeft());
        QVERIFY(near(corner, QPointF(30, 30), 1e-9));
    }
}

// The QML type starts with margins 30 and a white band, the (extent, wkt) constructor with no
// margins and no band colour; the decoration and the grids are creatable too.
void TestZMapStage::constructorsAndQml()
{
    ZMapStage fromCode(kUtmExtent, m_utm);
    QCOMPARE(fromCode.spatialPosition(), kUtmExtent);
    QCOMPARE(fromCode.mapMargins(), QMarginsF());
    QVERIFY(!fromCode.marginColor().isValid());
    QCOMPARE(fromCode.spatialReference(), m_utm);
    QPointF geographic;
    QVERIFY(fromCode.spatial2geog(QPointF(500000, 5000000), geographic));
    QVERIFY(fromCode.mapDecoration());

    QScopedPointer<QObject> qml(
        m_core.createQml("import QtQuick 2.5\nimport Zekra 1.0\nZMapStage {\n"
                         "  property ZMapDecoration extra: ZMapDecoration {}\n"
                         "  property ZMapGrid grid: ZMapGrid { gridType: \"Kilometer\" }\n"
                         "  width: 400; height: 300\n"
                         "  spatialPosition: Qt.rect(10, 20, 34, -24)\n"
                         "  Component.onCompleted: zoomMapAt(2, Qt.point(10, 20))\n"
                         "}"));
    auto *map = qobject_cast<ZMapStage *>(qml.data());
    QVERIFY(map);
    QCOMPARE(map->mapMargin(), 30.0);
    QCOMPARE(map->marginColor(), QColor(Qt::white));
    QCOMPARE(map->spatialPosition(), QRectF(10, 20, 17, -12));
    QVERIFY(map->property("mapDecoration").value<ZMapDecoration *>() == map->mapDecoration());
    QVERIFY(qobject_cast<ZMapDecoration *>(map->property("extra").value<QObject *>()));
    auto *grid = qobject_cast<ZMapGrid *>(map->property("grid").value<QObject *>());
    QVERIFY(grid);
    QCOMPARE(grid->gridType(), QStringLiteral("Kilometer"));

    QSignalSpy margins(map, &ZMapStage::mapMarginsChanged);
    QVERIFY(map->setProperty("mapMargin", 12.0));
    QCOMPARE(map->mapMargins(), QMarginsF(12, 12, 12, 12));
    map->setMapMargin(12);
    QVERIFY(map->setProperty("marginColor", QColor(Qt::red)));
    QCOMPARE(margins.count(), 2);
}

ZEKRA_TEST_MAIN(TestZMapStage)
#include "tst_zmapstage.moc"
