// The geodata module, the library through which the core reaches GDAL: a started core has not
// opened it, the first geodata call opens it beside the core library, and GDAL's drivers are
// registered again when the core is stopped and started.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "geo/GeoReader/ZGRLayer.h"
#include "geo/GeoReader/ZShpReader.h"
#include "geo/ZGeodataApi.h"
#include "geo/ZSpatialReference.h"

#include <QFile>
#include <QTemporaryDir>

#include <ogr_srs_api.h>

namespace {

bool mapped(const QByteArray &library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/" + library);
}

} // namespace

class TestZGeodataModule : public QObject
{
    Q_OBJECT

private slots:
    void opensOnFirstGeodataCall();
    void driversReturnAfterRestart();
    void cleanupTestCase() { m_core.stop(); }

private:
    ZekraCoreFixture m_core;
};

void TestZGeodataModule::opensOnFirstGeodataCall()
{
    QVERIFY(m_core.start());
    QVERIFY(!zekraGeodataLoaded());
    QVERIFY(!mapped("libZekraGeodata.so"));

    OGRSpatialReferenceH utm = zekraNewSpatialReference(QStringLiteral("EPSG:32633"));
    QVERIFY(utm);
    QVERIFY(zekraGeodataLoaded());
    QCOMPARE(zekraGeodataError(), QString());
    QVERIFY(mapped("libZekraGeodata.so"));
    // The handle is GDAL's own object: the test's GDAL, the same library, reads it.
    QVERIFY(OSRIsProjected(utm));
    QCOMPARE(OSRGetAxisMappingStrategy(utm), OAMS_TRADITIONAL_GIS_ORDER);
    OSRDestroySpatialReference(utm);
}

void TestZGeodataModule::driversReturnAfterRestart()
{
    // Written as text: the test's own GDAL registers nothing.
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString path = files.filePath(QStringLiteral("point.geojson"));
    QFile json(path);
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(R"({"type": "FeatureCollection", "features": [{"type": "Feature",
        "properties": {"name": "a"}, "geometry": {"type": "Point", "coordinates": [10, 50]}}]})");
    json.close();

    // Stopping the core releases GDAL's drivers; the next geodata call registers them again.
    m_core.stop();
    QVERIFY(m_core.start());
    ZShpReader reader;
    QVERIFY(reader.open(path, QString()));
    QCOMPARE(reader.layers().size(), 1);
}

ZEKRA_TEST_MAIN(TestZGeodataModule)
#include "tst_zgeodatamodule.moc"
