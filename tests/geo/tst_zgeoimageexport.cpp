// The GeoTIFF export of a map stage, read back with GDAL: the picture's size and bands, the
// projection, the geotransform that places the content rectangle on the extent, the picture
// at a chosen resolution, and the failures that leave the target as it was, tell the user and
// hide the wait indicator.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestFiles.h"
#include "ZTestGeo.h"
#include "ZTestRenders.h"
#include "ZTestShell.h"
#include "ZTestSmallDisk.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "geo/MapStage/ZGeoImageExport.h"
#include "geo/MapStage/ZMapDecoration.h"
#include "geo/MapStage/ZMapStage.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

// What GDAL reads of a written GeoTIFF.
struct GeoTiff
{
    bool opened = false;
    int width = 0;
    int height = 0;
    int bands = 0;
    QString wkt;
    std::array<double, 6> transform {};
    bool hasTransform = false;
    QString compression;
};

GeoTiff readGeoTiff(const QString &path)
{
    GeoTiff tiff;
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen(QFile::encodeName(path).constData(), GA_ReadOnly);
    if (!dataset)
        return tiff;
    tiff.opened = true;
    tiff.width = GDALGetRasterXSize(dataset);
    tiff.height = GDALGetRasterYSize(dataset);
    tiff.bands = GDALGetRasterCount(dataset);
    tiff.wkt = QString::fromUtf8(GDALGetProjectionRef(dataset));
    tiff.hasTransform = GDALGetGeoTransform(dataset, tiff.transform.data()) == CE_None;
    tiff.compression =
        QString::fromUtf8(GDALGetMetadataItem(dataset, "COMPRESSION", "IMAGE_STRUCTURE"));
    GDALClose(dataset);
    return tiff;
}

// The picture of a written GeoTIFF: band 1 to 4 as red, green, blue and alpha; null when
// unreadable.
QImage readPicture(const QString &path)
{
    GDALDatasetH dataset = GDALOpen(QFile::encodeName(path).constData(), GA_ReadOnly);
    if (!dataset)
        return QImage();
    const int width = GDALGetRasterXSize(dataset);
    const int height = GDALGetRasterYSize(dataset);
    QImage image(width, height, QImage::Format_RGBA8888);
    bool ok = GDALGetRasterCount(dataset) == 4;
    for (int band = 0; band < 4 && ok; ++band)
        ok = GDALRasterIO(GDALGetRasterBand(dataset, band + 1), GF_Read, 0, 0, width, height,
                          image.bits() + band, width, height, GDT_Byte, 4,
                          int(image.bytesPerLine())) == CE_None;
    GDALClose(dataset);
    return ok ? image : QImage();
}

// The four bands of pixel (x, y) of picture.
QList<int> bandsAt(const QImage &picture, int x, int y)
{
    const QColor color = picture.pixelColor(x, y);
    return { color.red(), color.green(), color.blue(), color.alpha() };
}

// Pixel (px, py) in projected units through a geotransform.
QPointF throughTransform(const std::array<double, 6> &t, double px, double py)
{
    return QPointF(t[0] + px * t[1] + py * t[2], t[3] + px * t[4] + py * t[5]);
}

} // namespace

class TestZGeoImageExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void writesProjectionAndGeotransform_data();
    void writesProjectionAndGeotransform();
    void resolutionScalesPictureAndGeotransform_data();
    void resolutionScalesPictureAndGeotransform();
    void roundedSizeDeflated_data();
    void roundedSizeDeflated();
    void pictureBeyondTheLimitIsRefused();
    void sourceResolutionOfTheFinestPicture();
    void transparentAreaHasNoAlpha();
    void bandOutsideTheViewIsWritten();
    void unwritableTargetWritesNothing_data();
    void unwritableTargetWritesNothing();
    void noGeoreferenceFails_data();
    void noGeoreferenceFails();
    void stageDeletedBeforeItsPicture();
    void refusals();

private:
    // A map stage of size with the UTM extent (none for a null rectangle), margins margin and
    // a white band, shown as a symbol at the main stage's top left.
    ZMapStage *addMap(const QSizeF &size, const QRectF &extent, double margin);
    QString newFolder();
    int shown() const { return m_overlay->property("shown").toInt(); }
    int hidden() const { return m_overlay->property("hidden").toInt(); }

    ZPageViewFixture m_fixture;
    QTemporaryDir m_files;
    int m_folders = 0;
    QString m_wkt;
    std::unique_ptr<QObject> m_overlay;
};

void TestZGeoImageExport::initTestCase()
{
    QVERIFY(m_files.isValid());
    // The shipped library, for its picture visual.
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    m_wkt = ZTestGeo::epsgWkt(32633);
    QVERIFY(!m_wkt.isEmpty());
    // The main window's wait overlay, counting how often it is shown and hidden.
    m_overlay = std::make_unique<ZTestShell>();
}

void TestZGeoImageExport::cleanupTestCase()
{
    m_overlay.reset();
    m_fixture.stop();
}

void TestZGeoImageExport::init()
{
    QVERIFY(m_fixture.setUpPage());
    m_overlay->setProperty("shown", 0);
    m_overlay->setProperty("hidden", 0);
}

void TestZGeoImageExport::cleanup()
{
    m_fixture.tearDownPage();
}

QString TestZGeoImageExport::newFolder()
{
    const QString folder = m_files.filePath(QStringLiteral("f%1").arg(++m_folders));
    QDir().mkpath(folder);
    return folder;
}

ZMapStage *TestZGeoImageExport::addMap(const QSizeF &size, const QRectF &extent, double margin)
{
    auto *map = new ZMapStage();
    map->setSize(size);
    map->setMapMargin(margin);
    map->setMarginColor(Qt::white);
    map->setSpatialReference(m_wkt);
    if (!extent.isNull())
        map->setSpatialPosition(extent);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(map, true);
    symbol->setPosition(QPointF(0, 0));
    symbol->setZ(m_fixture.stage()->topLayerZ());
    m_fixture.stage()->appendSymbol(symbol);
    return map;
}

void TestZGeoImageExport::writesProjectionAndGeotransform_data()
{
    QTest::addColumn<double>("margin");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<QList<double>>("transform");

    // 8000 x 6000 units over 800 x 600 pixels: 10 units a pixel.
    QTest::newRow("no margins") << 0.0 << QRectF(500000, 4000000, 8000, -6000)
                                << QList<double> { 500000, 10, 0, 4000000, 0, -10 };
    // The content is 740 x 540 pixels from (30, 30), 10 units a pixel; the image's corner lies
    // one band width beyond the extent's.
    QTest::newRow("margins 30") << 30.0 << QRectF(500000, 4000000, 7400, -5400)
                                << QList<double> { 500000 - 300, 10, 0, 4000000 + 300, 0, -10 };
}

void TestZGeoImageExport::writesProjectionAndGeotransform()
{
    QFETCH(double, margin);
    QFETCH(QRectF, extent);
    QFETCH(QList<double>, transform);

    ZMapStage *map = addMap(QSizeF(800, 600), extent, margin);
    // A red symbol covering the whole stage: the band is painted over it, the content shows it.
    m_fixture.addRectangle(QRectF(0, 0, 800, 600), QColor(255, 0, 0), QPen(Qt::NoPen), QString(),
                           map);
    QVERIFY(m_fixture.renderFrame());

    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    QList<bool> written;
    QVERIFY(zekraExportGeoImage(map, path, [&written](bool ok) { written.append(ok); }));
    QCOMPARE(shown(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    QCOMPARE(written, QList<bool> { true });

    const GeoTiff tiff = readGeoTiff(path);
    QVERIFY(tiff.opened);
    QCOMPARE(tiff.width, 800);
    QCOMPARE(tiff.height, 600);
    QCOMPARE(tiff.bands, 4);
    QVERIFY(ZTestGeo::sameReference(tiff.wkt, m_wkt));
    QVERIFY(tiff.hasTransform);
    for (int i = 0; i < 6; ++i)
        QVERIFY2(ZTestCompare::near(tiff.transform[i], transform.at(i), 1e-6),
                 qPrintable(QStringLiteral("%1: %2").arg(i).arg(tiff.transform[i], 0, 'f', 6)));

    // The content's corner pixel is the extent's corner and shows the content; the pixel
    // before it shows the white band.
    const int m = int(margin);
    QVERIFY(ZTestCompare::near(throughTransform(tiff.transform, m, m), extent.topLeft(), 1e-6));
    QVERIFY(ZTestCompare::near(throughTransform(tiff.transform, 800 - m, 600 - m),
                               extent.bottomRight(), 1e-6));
    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(bandsAt(picture, m, m), (QList<int> { 255, 0, 0, 255 }));
    if (m > 0) {
        QCOMPARE(bandsAt(picture, m - 1, m - 1), (QList<int> { 255, 255, 255, 255 }));
        m_fixture.saveScreenshot(picture, QStringLiteral("map_geotiff_margins"));
    }
    // Nothing is left beside the file.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
             QStringList { QStringLiteral("map.tif") });
}

void TestZGeoImageExport::resolutionScalesPictureAndGeotransform_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("size");

    // The stage is 800 x 600 at the document's 96 dpi.
    QTest::newRow("no choice keeps the stage's size") << 0.0 << QSize(800, 600);
    QTest::newRow("the document's own dpi") << 96.0 << QSize(800, 600);
    QTest::newRow("twice the dpi") << 192.0 << QSize(1600, 1200);
    QTest::newRow("72 dpi") << 72.0 << QSize(600, 450);
    // 833.33 and 625 pixels: the sides round separately.
    QTest::newRow("100 dpi") << 100.0 << QSize(833, 625);
    QTest::newRow("a dpi that is no number") << qQNaN() << QSize(800, 600);
}

// At any resolution the same extent covers the content: the picture grows, the ground pixel
// shrinks, and the content's corners stay on the extent's corners.
void TestZGeoImageExport::resolutionScalesPictureAndGeotransform()
{
    QFETCH(double, dpi);
    QFETCH(QSize, size);

    const double documentDpi = document().dpi();
    document().setDPI(96);
    const auto restoreDpi = qScopeGuard([documentDpi] { document().setDPI(documentDpi); });
    const QRectF extent(500000, 4000000, 7400, -5400);
    ZMapStage *map = addMap(QSizeF(800, 600), extent, 30);
    m_fixture.addRectangle(QRectF(0, 0, 800, 600), QColor(255, 0, 0), QPen(Qt::NoPen), QString(),
                           map);
    QVERIFY(m_fixture.renderFrame());
    QCOMPARE(map->geoImageSize(dpi), size);

    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    QList<bool> written;
    QVERIFY(zekraExportGeoImage(
        map, path, [&written](bool ok) { written.append(ok); }, dpi));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    QCOMPARE(written, QList<bool> { true });

    const GeoTiff tiff = readGeoTiff(path);
    QVERIFY(tiff.opened);
    QCOMPARE(QSize(tiff.width, tiff.height), size);
    QVERIFY(tiff.hasTransform);
    // The margin band is 30 stage units, so 30 * size / stage size pixels of the picture.
    const double mx = 30.0 * size.width() / 800;
    const double my = 30.0 * size.height() / 600;
    QVERIFY(ZTestCompare::near(throughTransform(tiff.transform, mx, my), extent.topLeft(), 1e-6));
    QVERIFY(
        ZTestCompare::near(throughTransform(tiff.transform, size.width() - mx, size.height() - my),
                           extent.bottomRight(), 1e-6));
    QVERIFY(ZTestCompare::near(tiff.transform[1], extent.width() / (size.width() - 2 * mx), 1e-9));
    QVERIFY(
        ZTestCompare::near(tiff.transform[5], extent.height() / (size.height() - 2 * my), 1e-9));

    // The picture is the stage drawn at that size: band outside, content inside.
    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(bandsAt(picture, int(mx) - 2, int(my) - 2), (QList<int> { 255, 255, 255, 255 }));
    QCOMPARE(bandsAt(picture, int(mx) + 2, int(my) + 2), (QList<int> { 255, 0, 0, 255 }));
    QCOMPARE(bandsAt(picture, size.width() / 2, size.height() / 2),
             (QList<int> { 255, 0, 0, 255 }));
    // The band is painted at the picture's size: its edge stays one pixel sharp, not the
    // blur of a band drawn small and enlarged.
    if (mx == std::floor(mx)) {
        QCOMPARE(bandsAt(picture, int(mx) - 1, size.height() / 2),
                 (QList<int> { 255, 255, 255, 255 }));
        QCOMPARE(bandsAt(picture, int(mx), size.height() / 2), (QList<int> { 255, 0, 0, 255 }));
    }
}

void TestZGeoImageExport::roundedSizeDeflated_data()
{
    QTest::addColumn<bool>("painted");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSize>("size");

    // The sheet is a hair under 907 x 733 units: its picture is 907 x 733 pixels at 96 dpi,
    // not 906 x 732, and 1417 x 1145 at 150 dpi (1417.19 and 1145.31 rounded).
    QTest::newRow("rendered, 96 dpi") << false << 96.0 << QSize(907, 733);
    QTest::newRow("rendered, 150 dpi") << false << 150.0 << QSize(1417, 1145);
    // Painted as exports paint a page, without the scene graph (the command line's way).
    QTest::newRow("painted, 96 dpi") << true << 96.0 << QSize(907, 733);
    QTest::newRow("painted, 150 dpi") << true << 150.0 << QSize(1417, 1145);
}

// Whatever the rounding, the content's corners stay on the extent's corners, and the file is
// DEFLATE-compressed.
void TestZGeoImageExport::roundedSizeDeflated()
{
    QFETCH(bool, painted);
    QFETCH(double, dpi);
    QFETCH(QSize, size);

    const double documentDpi = document().dpi();
    document().setDPI(96);
    const auto restoreDpi = qScopeGuard([documentDpi] { document().setDPI(documentDpi); });
    const QSizeF sheet(907 - 1e-4, 733 - 1e-4);
    const QRectF extent(500000, 4000000, 8470, -6730);
    ZMapStage *map = addMap(sheet, extent, 30);
    m_fixture.addRectangle(QRectF(0, 0, 907, 733), QColor(255, 0, 0), QPen(Qt::NoPen), QString(),
                           map);
    QVERIFY(m_fixture.renderFrame());
    QCOMPARE(map->geoImageSize(dpi), size);

    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    if (painted) {
        QString message;
        QStringList leftOut;
        QVERIFY2(zekraWriteGeoImage(map, path, dpi, &message, &leftOut), qPrintable(message));
        QVERIFY2(leftOut.isEmpty(), qPrintable(leftOut.join(QLatin1Char(','))));
    } else {
        QList<bool> written;
        QVERIFY(zekraExportGeoImage(
            map, path, [&written](bool ok) { written.append(ok); }, dpi));
        QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
        QCOMPARE(written, QList<bool> { true });
    }

    const GeoTiff tiff = readGeoTiff(path);
    QVERIFY(tiff.opened);
    QCOMPARE(QSize(tiff.width, tiff.height), size);
    QCOMPARE(tiff.compression, QStringLiteral("DEFLATE"));
    QVERIFY(ZTestGeo::sameReference(tiff.wkt, m_wkt));
    QVERIFY(tiff.hasTransform);
    // The margins as the sheet keeps them, in picture pixels.
    const QMarginsF margins = map->mapMargins();
    const double fx = size.width() / map->width();
    const double fy = size.height() / map->height();
    const double mx = margins.left() * fx;
    const double my = margins.top() * fy;
    // Within a thousandth of a pixel (GDAL keeps the geotransform to about 1e-10 of its value).
    const double tolerance = std::abs(tiff.transform[1]) * 1e-3;
    QVERIFY(
        ZTestCompare::near(throughTransform(tiff.transform, mx, my), extent.topLeft(), tolerance));
    QVERIFY(ZTestCompare::near(throughTransform(tiff.transform, size.width() - margins.right() * fx,
                                                size.height() - margins.bottom() * fy),
                               extent.bottomRight(), tolerance));
    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(bandsAt(picture, int(mx) - 2, int(my) - 2), (QList<int> { 255, 255, 255, 255 }));
    QCOMPARE(bandsAt(picture, int(mx) + 2, int(my) + 2), (QList<int> { 255, 0, 0, 255 }));
    QCOMPARE(bandsAt(picture, size.width() - int(mx / 2), size.height() - int(my / 2)),
             (QList<int> { 255, 255, 255, 255 }));
    // Nothing is left beside the file.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
             QStringList { QStringLiteral("map.tif") });
}

// A resolution whose picture would exceed the document's largest picture fails before
// rendering: the user is told the size and to choose less, no file is made.
void TestZGeoImageExport::pictureBeyondTheLimitIsRefused()
{
    ZMapStage *map = addMap(QSizeF(200, 100), QRectF(500000, 4000000, 2000, -1000), 10);
    const double factor = (document().maxPixelWidth() + 1) / 200.0;
    const double dpi = document().dpi() * factor;
    const QString folder = newFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("map.tif"));
    QSignalSpy info(&logger(), &ZLogger::infoChanged);

    QList<bool> written;
    QVERIFY(zekraExportGeoImage(
        map, path, [&written](bool ok) { written.append(ok); }, dpi));
    QVERIFY(written.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(written, QList<bool> { false }, 10000);
    QCOMPARE(info.count(), 1);
    const QString tip = info.first().first().toString();
    QVERIFY2(tip.contains(path) && tip.contains(QStringLiteral("超出上限")), qPrintable(tip));
    QCOMPARE(shown(), 0);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

// The resolution that keeps an imported raster's pixels: its pixels per stage unit times the
// document's dpi, the finest picture deciding; none without a picture.
void TestZGeoImageExport::sourceResolutionOfTheFinestPicture()
{
    const double documentDpi = document().dpi();
    document().setDPI(96);
    const auto restoreDpi = qScopeGuard([documentDpi] { document().setDPI(documentDpi); });
    ZMapStage *map = addMap(QSizeF(800, 600), QRectF(500000, 4000000, 8000, -6000), 0);
    QCOMPARE(map->geoImageSourceDpi(), 0.0);

    const QString folder = newFolder();
    QImage coarse(100, 100, QImage::Format_RGB32);
    coarse.fill(Qt::green);
    // 100 pixels over 200 units: half a pixel a unit.
    QVERIFY(ZTestRenders::addPicture(map, coarse, QDir(folder).filePath("coarse.png"),
                                     QRectF(0, 0, 200, 200)));
    QVERIFY(ZTestCompare::near(map->geoImageSourceDpi(), 48, 1e-9));
    // 600 x 300 pixels over 200 x 200 units: three pixels a unit across.
    QImage fine(600, 300, QImage::Format_RGB32);
    fine.fill(Qt::blue);
    QVERIFY(ZTestRenders::addPicture(map, fine, QDir(folder).filePath("fine.png"),
                                     QRectF(300, 300, 200, 200)));
    QVERIFY(ZTestCompare::near(map->geoImageSourceDpi(), 288, 1e-9));
    QCOMPARE(map->geoImageSize(map->geoImageSourceDpi()), QSize(2400, 1800));
}

void TestZGeoImageExport::transparentAreaHasNoAlpha()
{
    ZMapStage *map = addMap(QSizeF(200, 100), QRectF(500000, 4000000, 2000, -1000), 0);
    map->setBackground(nullptr);
    m_fixture.addRectangle(QRectF(0, 0, 100, 100), QColor(0, 0, 255), QPen(Qt::NoPen), QString(),
                           map);
    QVERIFY(m_fixture.renderFrame());

    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    QVERIFY(zekraExportGeoImage(map, path));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(bandsAt(picture, 50, 50), (QList<int> { 0, 0, 255, 255 }));
    QCOMPARE(bandsAt(picture, 150, 50).at(3), 0);
}

void TestZGeoImageExport::bandOutsideTheViewIsWritten()
{
    ZMapStage *map = addMap(QSizeF(800, 600), QRectF(500000, 4000000, 8000, -6000), 30);
    m_fixture.addRectangle(QRectF(0, 0, 800, 600), QColor(255, 0, 0), QPen(Qt::NoPen), QString(),
                           map);
    // At zoom 2 only the map's top left quarter or so is in view.
    m_fixture.showPage(2, QPointF(300, 200));
    QVERIFY(m_fixture.renderFrame());

    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    QVERIFY(zekraExportGeoImage(map, path));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    const QImage picture = readPicture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(bandsAt(picture, 10, 10), (QList<int> { 255, 255, 255, 255 }));
    QCOMPARE(bandsAt(picture, 790, 590), (QList<int> { 255, 255, 255, 255 }));
    QCOMPARE(bandsAt(picture, 700, 500), (QList<int> { 255, 0, 0, 255 }));
    // The view's painting is back to the part in view, at the view's resolution.
    QVERIFY(ZTestCompare::near(map->mapDecoration()->painterItem()->width(), 700, 1e-6));
}

void TestZGeoImageExport::unwritableTargetWritesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cause");
    QTest::newRow("a folder in the file's place")
        << QStringLiteral("folder") << QStringLiteral("这是一个文件夹，不是文件");
    QTest::newRow("a file in place of its folder")
        << QStringLiteral("file") << QStringLiteral("路径中的某一级不是文件夹");
    // A small tmpfs of the test's own, full.
    QTest::newRow("a full disk") << QStringLiteral("full") << QStringLiteral("磁盘空间不足");
    // The test's own device node, never one of the system's.
    QTest::newRow("a link to a device")
        << QStringLiteral("device") << QStringLiteral("这是一个设备，不是普通文件，不能写入");
}

void TestZGeoImageExport::unwritableTargetWritesNothing()
{
    QFETCH(QString, kind);
    QFETCH(QString, cause);

    ZMapStage *map = addMap(QSizeF(200, 100), QRectF(500000, 4000000, 2000, -1000), 10);
    const QString folder = newFolder();
    QString path = QDir(folder).filePath(QStringLiteral("map.tif"));
    const QString node = QDir(folder).filePath(QStringLiteral("node"));
    ZTestSmallDisk disk;
    if (kind == QLatin1String("full")) {
        QString why;
        if (!disk.mount(folder, 256, &why))
            QSKIP(qPrintable(why));
        QVERIFY(disk.fill(0));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("file")) {
        QVERIFY(ZTestFiles::writeBytes(QDir(folder).filePath(QStringLiteral("sub")), "old"));
        path = QDir(folder).filePath(QStringLiteral("sub/map.tif"));
    } else {
        if (!makeNullDeviceNode(node))
            QSKIP("making a device node is not permitted here");
        QVERIFY(QFile::link(node, path));
    }
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    QSignalSpy info(&logger(), &ZLogger::infoChanged);

    QVERIFY(zekraExportGeoImage(map, path));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    QCOMPARE(shown(), 1);
    QCOMPARE(info.count(), 1);
    // Where, and why: the system's cause.
    const QString note = info.first().first().toString();
    QVERIFY(note.contains(path));
    QVERIFY2(note.contains(cause), qPrintable(note));
    // Nothing written: the folder stays a folder, the file keeps its bytes, the device and its
    // link stay, no leftovers.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                    QDir::NoDotAndDotDot),
             before);
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir());
    else if (kind == QLatin1String("file"))
        QCOMPARE(ZTestFiles::readBytes(QDir(folder).filePath(QStringLiteral("sub"))),
                 QByteArray("old"));
    else if (kind == QLatin1String("device"))
        QVERIFY(isNullDeviceNode(node) && QFileInfo(path).isSymLink());
}

void TestZGeoImageExport::noGeoreferenceFails_data()
{
    QTest::addColumn<QString>("wkt");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<double>("margin");
    QTest::addColumn<QString>("tip");
    // The stage's height after it was made 200 x 100 with its margins.
    QTest::addColumn<double>("height");

    const QRectF utm(500000, 4000000, 2000, -1000);
    const QString unknownReference = QStringLiteral("地图的坐标系无法识别");
    const QString noPlace = QStringLiteral("地图范围为空，无法确定图片的地理位置");
    QTest::newRow("unreadable reference")
        << "no such reference" << utm << 10.0 << unknownReference << 100.0;
    QTest::newRow("no reference") << "" << utm << 10.0 << unknownReference << 100.0;
    // A stage that never got an extent keeps (0, 0, 0, 0): a zero-width extent.
    QTest::newRow("zero-width extent") << "utm" << QRectF() << 10.0 << noPlace << 100.0;
    // A stage drawn 20 high: its margins of 10 leave no content area to spread the extent
    // over (the sheet refuses such a margin, but not a size that leaves none).
    QTest::newRow("no content area") << "utm" << utm << 10.0 << noPlace << 20.0;
}

// A picture that could not carry its projection or geotransform is no georeferenced picture:
// the export fails, says why, leaves no file (partial or final) and tells its caller.
void TestZGeoImageExport::noGeoreferenceFails()
{
    QFETCH(QString, wkt);
    QFETCH(QRectF, extent);
    QFETCH(double, margin);
    QFETCH(QString, tip);
    QFETCH(double, height);

    ZMapStage *map = addMap(QSizeF(200, 100), extent, margin);
    if (height != 100)
        map->adjustEditorRect(QRectF(map->x(), map->y(), 200, height));
    if (wkt != QLatin1String("utm"))
        map->setSpatialReference(wkt);
    if (extent.isNull())
        QCOMPARE(map->spatialPosition(), QRectF(0, 0, 0, 0));
    QVERIFY(m_fixture.renderFrame());
    const QString folder = newFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("map.tif"));
    QSignalSpy info(&logger(), &ZLogger::infoChanged);

    QList<bool> written;
    QVERIFY(zekraExportGeoImage(map, path, [&written](bool ok) { written.append(ok); }));
    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    QCOMPARE(written, QList<bool> { false });
    QCOMPARE(info.count(), 1);
    const QString shownTip = info.first().first().toString();
    QVERIFY2(shownTip.contains(path) && shownTip.contains(tip), qPrintable(shownTip));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TestZGeoImageExport::stageDeletedBeforeItsPicture()
{
    QPointer<ZMapStage> map = addMap(QSizeF(200, 100), QRectF(500000, 4000000, 2000, -1000), 10);
    const QString folder = newFolder();
    const QString path = QDir(folder).filePath(QStringLiteral("map.tif"));
    QVERIFY(ZTestFiles::writeBytes(path, "old picture"));
    QSignalSpy info(&logger(), &ZLogger::infoChanged);

    QVERIFY(zekraExportGeoImage(map, path));
    ZSymbol *symbol = m_fixture.symbols().last();
    QCOMPARE(symbol->visual(), static_cast<ZSymbolVisual *>(map.data()));
    m_fixture.stage()->removeSymbol(symbol, true);
    QVERIFY(map.isNull());

    QTRY_COMPARE_WITH_TIMEOUT(hidden(), 1, 10000);
    QCOMPARE(info.count(), 1);
    // The earlier file is untouched and nothing else is written.
    QCOMPARE(ZTestFiles::readBytes(path), QByteArray("old picture"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("map.tif") });
}

void TestZGeoImageExport::refusals()
{
    // Nothing starts for a null stage, an empty path or a stage in no shown window; only the
    // last is the user's trouble and gets the tip.
    const QString path = QDir(newFolder()).filePath(QStringLiteral("map.tif"));
    QSignalSpy info(&logger(), &ZLogger::infoChanged);
    QVERIFY(!zekraExportGeoImage(nullptr, path));
    ZMapStage *map = addMap(QSizeF(200, 100), QRectF(500000, 4000000, 2000, -1000), 0);
    QVERIFY(!zekraExportGeoImage(map, QString()));
    QCOMPARE(info.count(), 0);
    ZMapStage unshown;
    unshown.setSize(QSizeF(200, 100));
    QVERIFY(!zekraExportGeoImage(&unshown, path));
    QCOMPARE(info.count(), 1);
    QCOMPARE(shown(), 0);
    QVERIFY(!QFileInfo::exists(path));
}

ZEKRA_TEST_MAIN(TestZGeoImageExport)
#include "tst_zgeoimageexport.moc"
