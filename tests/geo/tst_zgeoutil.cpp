// The geodata import service on GeoTIFFs and vector files that the test writes with GDAL: the
// size cap and the pixel rules of the raster conversion, its pixels against the two-step warp
// and resampling through GeoTIFFs, reprojection and when it is skipped, vector extents and
// projections, field names, temporary files, the callback contract, progress and cancelling,
// and hostile inputs.
#include "ZTestCompare.h"
#include "ZTestFiles.h"
#include "ZTestGeo.h"
#include "ZekraTestMain.h"

#include "geo/GeoReader/GRExport.h"
#include "geo/GeoReader/ZGeoUtil.h"
#include "geo/GeoReader/ZGeoWarp.h"
#include "geo/ZSpatialReference.h"
#include "runtime/ZTempFile.h"
#include "runtime/ZThread.h"
#include "runtime/ZekraCore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QQmlEngine>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>

#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <sys/stat.h>
#include <unistd.h>

using ZTestCompare::near;

namespace {

const int kWait = 120000;

// The value of band (0-based) at pixel (x, y).
using PixelFunction = std::function<int(int x, int y, int band)>;

// Writes a GeoTIFF of bytes in the EPSG reference code (none for 0) with the geotransform
// (originX, pixel, 0, originY, 0, -pixel).
// With alpha the last band is an alpha band; with a nodata value of 0 to 255 every band
// declares it.
bool writeGeoTiff(const QString &path, int width, int height, int bands, int code, double originX,
                  double originY, double pixel, const PixelFunction &value, bool alpha = false,
                  int nodata = -1)
{
    GDALDriverH driver = GDALGetDriverByName("GTiff");
    char alphaOption[] = "ALPHA=YES";
    char *options[] = { alpha ? alphaOption : nullptr, nullptr };
    GDALDatasetH dataset =
        GDALCreate(driver, path.toUtf8().constData(), width, height, bands, GDT_Byte, options);
    if (!dataset)
        return false;
    double transform[6] = { originX, pixel, 0, originY, 0, -pixel };
    bool ok = GDALSetGeoTransform(dataset, transform) == CE_None;
    if (code) {
        const QByteArray wkt = ZTestGeo::epsgWkt(code).toUtf8();
        ok = ok && GDALSetProjection(dataset, wkt.constData()) == CE_None;
    }
    QByteArray samples(width * height, 0);
    for (int band = 0; ok && band < bands; ++band) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                samples[y * width + x] = char(value(x, y, band));
        }
        ok = GDALRasterIO(GDALGetRasterBand(dataset, band + 1), GF_Write, 0, 0, width, height,
                          samples.data(), width, height, GDT_Byte, 0, 0) == CE_None;
        if (ok && nodata >= 0)
            ok = GDALSetRasterNoDataValue(GDALGetRasterBand(dataset, band + 1), nodata) == CE_None;
    }
    GDALClose(dataset);
    return ok;
}

int gradient(int x, int y, int band)
{
    return 1 + (x * 7 + y * 3 + band * 50) % 250;
}

// Smooth fields with a little noise, no pixel black.
int photo(int x, int y, int band)
{
    return 20 + (x / 3 * (band + 1) + y / 5 * (3 - band)) % 200 + (x * 31 + y * 17 + band) % 7;
}

// A smooth ramp in each band, no pixel black.
int ramp(int x, int y, int band)
{
    return 10 + (x * (band + 1) + y * (3 - band)) / 8;
}

struct VectorLayer
{
    QByteArray name;
    QList<QByteArray> fields; // text fields
    QList<QPair<QByteArray, QStringList>> rows; // geometry WKT and field values
};

// Writes the layers with GDAL's driver of that name, in the EPSG reference code (none for 0).
bool writeVector(const QString &path, const char *driver, int code,
                 const QList<VectorLayer> &layers)
{
    GDALDatasetH dataset = GDALCreate(GDALGetDriverByName(driver), path.toUtf8().constData(), 0, 0,
                                      0, GDT_Unknown, nullptr);
    if (!dataset)
        return false;
    OGRSpatialReferenceH reference = nullptr;
    if (code) {
        reference = OSRNewSpatialReference(nullptr);
        OSRImportFromEPSG(reference, code);
        OSRSetAxisMappingStrategy(reference, OAMS_TRADITIONAL_GIS_ORDER);
    }
    bool ok = true;
    for (const VectorLayer &wanted : layers) {
        OGRLayerH layer = GDALDatasetCreateLayer(dataset, wanted.name.constData(), reference,
                                                 wkbUnknown, nullptr);
        ok = ok && layer;
        for (int i = 0; ok && i < wanted.fields.size(); ++i) {
            OGRFieldDefnH field = OGR_Fld_Create(wanted.fields.at(i).constData(), OFTString);
            ok = OGR_L_CreateField(layer, field, TRUE) == OGRERR_NONE;
            OGR_Fld_Destroy(field);
        }
        for (int r = 0; ok && r < wanted.rows.size(); ++r) {
            OGRFeatureH feature = OGR_F_Create(OGR_L_GetLayerDefn(layer));
            const QStringList &values = wanted.rows.at(r).second;
            for (int i = 0; i < values.size(); ++i)
                OGR_F_SetFieldString(feature, i, values.at(i).toUtf8().constData());
            QByteArray wkt = wanted.rows.at(r).first;
            char *text = wkt.data();
            OGRGeometryH geometry = nullptr;
            ok = OGR_G_CreateFromWkt(&text, reference, &geometry) == OGRERR_NONE;
            if (ok)
                OGR_F_SetGeometryDirectly(feature, geometry);
            ok = ok && OGR_L_CreateFeature(layer, feature) == OGRERR_NONE;
            OGR_F_Destroy(feature);
        }
    }
    if (reference)
        OSRDestroySpatialReference(reference);
    GDALClose(dataset);
    return ok;
}

VectorLayer polygonLayer(const QByteArray &name = "area")
{
    return { name,
             { "name", "population_density" },
             { { "POLYGON ((10 5, 20 5, 20 8, 10 8, 10 5))", { "first", "12.5" } } } };
}

// What a conversion's callback saw.
struct Outcome
{
    int calls = 0;
    int callsWhenReturned = -1;
    bool onStartingThread = false;
    bool ok = false;
    QString path;
    QRectF rect;
};

using Conversion = void (*)(const QString &, const QString &, ZGeoUtil::Callback,
                            std::shared_ptr<ZGeoProgress>);

std::shared_ptr<Outcome> start(Conversion conversion, const QString &source, const QString &wkt,
                               const std::shared_ptr<ZGeoProgress> &progress = {})
{
    auto outcome = std::make_shared<Outcome>();
    QThread *starting = QThread::currentThread();
    conversion(
        source, wkt,
        [outcome, starting](bool ok, const QString &path, const QRectF &rect) {
            ++outcome->calls;
            outcome->onStartingThread = QThread::currentThread() == starting;
            outcome->ok = ok;
            outcome->path = path;
            outcome->rect = rect;
        },
        progress);
    outcome->callsWhenReturned = outcome->calls;
    return outcome;
}

// Runs the conversion to its callback.
Outcome convert(Conversion conversion, const QString &source, const QString &wkt)
{
    const std::shared_ptr<Outcome> outcome = start(conversion, source, wkt);
    if (!QTest::qWaitFor([&] { return outcome->calls > 0; }, kWait))
        qWarning("the conversion did not call back");
    return *outcome;
}

QStringList filesIn(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({ pattern }, QDir::Files);
}

// The picture the import made of a raster before it warped into memory: the GeoTIFF warpImg
// writes (when wkt is not empty), scaled by resample to size, read band by band with the
// import's pixel rules for three bands. A null image when a step fails.
QImage twoStepPicture(const QString &source, const QString &wkt, const QSize &size,
                      const QString &folder)
{
    QString current = source;
    if (!wkt.isEmpty()) {
        current = folder + QStringLiteral("/two-step-warped.tif");
        if (!warpImg(source, current, wkt))
            return QImage();
    }
    const QString resampled = folder + QStringLiteral("/two-step-resampled.tif");
    if (!resample(current, resampled, size.width(), size.height()))
        return QImage();
    GDALDatasetH dataset = GDALOpen(resampled.toUtf8().constData(), GA_ReadOnly);
    if (!dataset)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    QByteArray bands[3];
    bool ok = true;
    for (int b = 0; ok && b < 3; ++b) {
        bands[b].resize(size.width() * size.height());
        ok = GDALRasterIO(GDALGetRasterBand(dataset, b + 1), GF_Read, 0, 0, size.width(),
                          size.height(), bands[b].data(), size.width(), size.height(), GDT_Byte, 0,
                          0) == CE_None;
    }
    GDALClose(dataset);
    if (!ok)
        return QImage();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int i = y * size.width() + x;
            const int r = quint8(bands[0][i]), g = quint8(bands[1][i]), b = quint8(bands[2][i]);
            image.setPixel(x, y, qRgba(r, g, b, r + g + b > 0 ? 255 : 0));
        }
    }
    return image;
}

// How two pictures of one size differ: the largest difference of a colour channel where both
// are opaque within two pixels each way (away from the data's border, where black outside it
// may blend in), and the number of pixels opaque in one and transparent in the other.
struct Difference
{
    int largest = 0;
    int opacity = 0;
};

Difference difference(const QImage &first, const QImage &second)
{
    const int margin = 2;
    auto opaqueAround = [&](int x, int y) {
        for (int v = y - margin; v <= y + margin; ++v) {
            for (int u = x - margin; u <= x + margin; ++u) {
                if (!first.valid(u, v) || qAlpha(first.pixel(u, v)) == 0 ||
                    qAlpha(second.pixel(u, v)) == 0)
                    return false;
            }
        }
        return true;
    };
    Difference result;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const QRgb a = first.pixel(x, y), b = second.pixel(x, y);
            if (qAlpha(a) != qAlpha(b))
                ++result.opacity;
            else if (opaqueAround(x, y))
                result.largest =
                    qMax(result.largest,
                         qMax(qAbs(qRed(a) - qRed(b)),
                              qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
        }
    }
    return result;
}

// The messages written through Qt's logging while the object lives.
class MessageLog
{
public:
    MessageLog()
    {
        s_messages.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                      const QString &message) { s_messages.append(message); });
    }
    ~MessageLog() { qInstallMessageHandler(m_previous); }
    bool contains(const QString &text) const
    {
        for (const QString &message : s_messages) {
            if (message.contains(text))
                return true;
        }
        return false;
    }

private:
    static QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};
QStringList MessageLog::s_messages;

} // namespace

Q_DECLARE_METATYPE(PixelFunction)

class TestZGeoUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void capsAndResamples_data();
    void capsAndResamples();
    void pixelRules_data();
    void pixelRules();
    void blackLinesSurviveReprojection();
    void reprojectsIntoTarget();
    void pixelsAsTwoSteps_data();
    void pixelsAsTwoSteps();
    void vectorConversion();
    void extentAndProjection_data();
    void extentAndProjection();
    void shapeFileFields();
    void tempFilePath_data();
    void tempFilePath();
    void tempFilePathsAreNewFiles();
    void failuresCallBack_data();
    void failuresCallBack();
    void hostileInputs_data();
    void hostileInputs();
    void conversionsSideBySide();
    void stopEndsRunningWarp();
    void progressAndCancel_data();
    void progressAndCancel();
    void quitRequestsStop();

private:
    QString fixture(const QString &name) const { return m_dir.filePath(name); }
    QString m_tempFolder;
    QString m_wgs84;
    QString m_utm33;
    QTemporaryDir m_dir;
};

void TestZGeoUtil::initTestCase()
{
    GDALAllRegister();
    QVERIFY(m_dir.isValid());
    m_tempFolder = zekraTempFolder();
    QVERIFY(!m_tempFolder.isEmpty());
    m_wgs84 = ZTestGeo::epsgWkt(4326);
    m_utm33 = ZTestGeo::epsgWkt(32633);
    QVERIFY(!m_wgs84.isEmpty() && !m_utm33.isEmpty());
}

void TestZGeoUtil::init()
{
    zekra_test::setGeoMaxPixelSize(QSize(80, 80));
    zekra_test::resetGeoWarpCalls();
    requestGeoWarpStop(false);
}

void TestZGeoUtil::cleanupTestCase()
{
    ZThread::waitForAll();
    zekra_test::setGeoMaxPixelSize(QSize());
}

void TestZGeoUtil::capsAndResamples_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("wide") << QSize(100, 50) << QSize(80, 40);
    QTest::newRow("tall") << QSize(50, 100) << QSize(40, 80);
    QTest::newRow("square") << QSize(90, 90) << QSize(80, 80);
    QTest::newRow("within the cap") << QSize(30, 20) << QSize(30, 20);
}

// A raster already in the target projection, named by other text, is not warped and is
// resampled only when it is over the cap; the rectangle covers the source's area and no
// intermediate GeoTIFF stays behind.
void TestZGeoUtil::capsAndResamples()
{
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    const QString path = fixture(QStringLiteral("cap.tif"));
    QVERIFY(writeGeoTiff(path, source.width(), source.height(), 3, 4326, 10, 50, 0.01, gradient));
    const int tiffsBefore = filesIn(m_tempFolder, QStringLiteral("*.tiff")).size();

    const Outcome outcome = convert(ZGeoUtil::translateGeoImage, path, QStringLiteral("EPSG:4326"));
    QVERIFY(outcome.ok);
    QCOMPARE(zekra_test::geoWarpCalls().warpImg, 0);
    QCOMPARE(zekra_test::geoWarpCalls().resample, expected == source ? 0 : 1);
    QCOMPARE(QImage(outcome.path).size(), expected);
    QVERIFY2(
        near(outcome.rect, QRectF(10, 50, source.width() * 0.01, -source.height() * 0.01), 1e-9),
        qPrintable(QStringLiteral("%1").arg(outcome.rect.width())));
    QCOMPARE(QFileInfo(outcome.path).absolutePath() + QLatin1Char('/'), m_tempFolder);
    QCOMPARE(filesIn(m_tempFolder, QStringLiteral("*.tiff")).size(), tiffsBefore);
}

void TestZGeoUtil::pixelRules_data()
{
    QTest::addColumn<int>("bands");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("nodata");
    QTest::addColumn<bool>("blackTransparent");
    QTest::addColumn<PixelFunction>("value");
    QTest::addColumn<QList<QRgb>>("expected");

    // Four pixels in a row; each function gives band b of pixel x. Only the raster's own
    // mask (nodata, alpha) makes a pixel transparent, black only by the scanned maps' choice.
    const PixelFunction rgb = [](int x, int, int b) {
        const int pixels[4][3] = { { 0, 0, 0 }, { 0, 0, 1 }, { 200, 100, 50 }, { 255, 255, 255 } };
        return pixels[x][b];
    };
    const QList<QRgb> rgbOpaque { qRgba(0, 0, 0, 255), qRgba(0, 0, 1, 255),
                                  qRgba(200, 100, 50, 255), qRgba(255, 255, 255, 255) };
    QList<QRgb> rgbBlackClear = rgbOpaque;
    rgbBlackClear[0] = qRgba(0, 0, 0, 0);
    QTest::newRow("rgb, black kept") << 3 << false << -1 << false << rgb << rgbOpaque;
    QTest::newRow("rgb, nodata 0") << 3 << false << 0 << false << rgb << rgbBlackClear;
    QTest::newRow("rgb, black transparent by choice")
        << 3 << false << -1 << true << rgb << rgbBlackClear;
    QList<QRgb> rgbWhiteClear = rgbOpaque;
    rgbWhiteClear[3] = qRgba(0, 0, 0, 0);
    QTest::newRow("rgb, nodata 255") << 3 << false << 255 << false << rgb << rgbWhiteClear;

    const PixelFunction grey = [](int x, int, int) { return QList<int> { 0, 1, 128, 255 }.at(x); };
    const QList<QRgb> greyOpaque { qRgba(0, 0, 0, 255), qRgba(1, 1, 1, 255),
                                   qRgba(128, 128, 128, 255), qRgba(255, 255, 255, 255) };
    QList<QRgb> greyZeroClear = greyOpaque;
    greyZeroClear[0] = qRgba(0, 0, 0, 0);
    QTest::newRow("grey, 0 kept") << 1 << false << -1 << false << grey << greyOpaque;
    QTest::newRow("grey, nodata 0") << 1 << false << 0 << false << grey << greyZeroClear;
    QTest::newRow("grey, 0 transparent by choice")
        << 1 << false << -1 << true << grey << greyZeroClear;

    QTest::newRow("grey and alpha")
        << 2 << false << -1 << false << PixelFunction([](int x, int, int b) {
               const int pixels[4][2] = { { 100, 0 }, { 100, 255 }, { 0, 255 }, { 60, 128 } };
               return pixels[x][b];
           })
        << QList<QRgb> { qRgba(0, 0, 0, 0), qRgba(100, 100, 100, 255), qRgba(0, 0, 0, 255),
                         qRgba(60, 60, 60, 128) };
    const PixelFunction fourBands = [](int x, int, int b) {
        const int pixels[4][4] = {
            { 10, 20, 30, 0 }, { 0, 0, 0, 255 }, { 1, 0, 0, 0 }, { 90, 80, 70, 128 }
        };
        return pixels[x][b];
    };
    QTest::newRow("rgb and alpha") << 4 << true << -1 << false << fourBands
                                   << QList<QRgb> { qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 255),
                                                    qRgba(0, 0, 0, 0), qRgba(90, 80, 70, 128) };
}

void TestZGeoUtil::pixelRules()
{
    QFETCH(int, bands);
    QFETCH(bool, alpha);
    QFETCH(int, nodata);
    QFETCH(bool, blackTransparent);
    QFETCH(PixelFunction, value);
    QFETCH(QList<QRgb>, expected);
    const QString path = fixture(QStringLiteral("pixels.tif"));
    QVERIFY(
        writeGeoTiff(path, expected.size(), 1, bands, 4326, 10, 50, 0.01, value, alpha, nodata));

    auto outcome = std::make_shared<Outcome>();
    ZGeoUtil::translateGeoImage(
        path, m_wgs84,
        [outcome](bool ok, const QString &out, const QRectF &) {
            ++outcome->calls;
            outcome->ok = ok;
            outcome->path = out;
        },
        {}, blackTransparent);
    QVERIFY(QTest::qWaitFor([&] { return outcome->calls > 0; }, kWait));
    QVERIFY(outcome->ok);
    const QImage image = QImage(outcome->path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(expected.size(), 1));
    for (int x = 0; x < expected.size(); ++x) {
        const QRgb actual = image.pixel(x, 0);
        // A transparent pixel's colour does not matter.
        const QRgb compared = qAlpha(expected.at(x)) == 0 ? qRgba(0, 0, 0, qAlpha(actual)) : actual;
        QVERIFY2(compared == expected.at(x),
                 qPrintable(QStringLiteral("pixel %1: %2 instead of %3")
                                .arg(x)
                                .arg(actual, 8, 16, QLatin1Char('0'))
                                .arg(expected.at(x), 8, 16, QLatin1Char('0'))));
    }
}

// An RGB raster with black lines and no nodata, reprojected into UTM: the lines stay black in
// the picture; only the area the reprojection leaves outside the data is transparent.
void TestZGeoUtil::blackLinesSurviveReprojection()
{
    const QString path = fixture(QStringLiteral("lines.tif"));
    const int width = 120, height = 90;
    QVERIFY(writeGeoTiff(path, width, height, 3, 4326, 14, 46, 0.01,
                         [](int x, int y, int) { return x % 10 == 0 || y % 10 == 0 ? 0 : 213; }));
    const Outcome outcome = convert(ZGeoUtil::translateGeoImage, path, m_utm33);
    QVERIFY(outcome.ok);
    const QImage image = QImage(outcome.path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    int black = 0, light = 0, clear = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAlpha(pixel) == 0)
                ++clear;
            else if (qRed(pixel) < 110 && qAlpha(pixel) == 255)
                ++black;
            else
                ++light;
        }
    }
    // About a fifth of the source's pixels lie on a line; the warp blends a line into its
    // neighbours, so at least half of them stay mostly dark.
    const double inside = black + light;
    QVERIFY2(black > 0.1 * inside,
             qPrintable(QStringLiteral("%1 black of %2").arg(black).arg(inside)));
    // The tilted grid of UTM leaves corners without data, and nothing else.
    QVERIFY(clear > 0);
    QVERIFY2(clear < 0.2 * image.width() * image.height(), qPrintable(QString::number(clear)));
}

// EPSG:4326 into UTM zone 33N: warped once straight to the capped size, the rectangle's top
// edge first and its corners within a pixel of the source's boundary carried over by GDAL's
// transformation.
void TestZGeoUtil::reprojectsIntoTarget()
{
    const QString path = fixture(QStringLiteral("wgs84.tif"));
    const int width = 120, height = 90;
    const double west = 14, north = 46, pixel = 0.01;
    QVERIFY(writeGeoTiff(path, width, height, 3, 4326, west, north, pixel, gradient));

    const Outcome outcome = convert(ZGeoUtil::translateGeoImage, path, m_utm33);
    QVERIFY(outcome.ok);
    QCOMPARE(zekra_test::geoWarpCalls().warpImg, 1);
    QCOMPARE(zekra_test::geoWarpCalls().resample, 0);
    const QImage image(outcome.path);
    QCOMPARE(qMax(image.width(), image.height()), 80);
    QVERIFY(outcome.rect.height() < 0);
    QVERIFY(outcome.rect.width() > 0);

    OGRSpatialReferenceH from = zekraNewSpatialReference(m_wgs84);
    OGRSpatialReferenceH to = zekraNewSpatialReference(m_utm33);
    OGRCoordinateTransformationH transform = OCTNewCoordinateTransformation(from, to);
    QVERIFY(transform);
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    const int steps = 50;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        const double xs[4] = { west + t * width * pixel, west + t * width * pixel, west,
                               west + width * pixel };
        const double ys[4] = { north, north - height * pixel, north - t * height * pixel,
                               north - t * height * pixel };
        for (int k = 0; k < 4; ++k) {
            double x = xs[k], y = ys[k];
            QVERIFY(OCTTransform(transform, 1, &x, &y, nullptr));
            minX = qMin(minX, x);
            maxX = qMax(maxX, x);
            minY = qMin(minY, y);
            maxY = qMax(maxY, y);
        }
    }
    OCTDestroyCoordinateTransformation(transform);
    OSRDestroySpatialReference(from);
    OSRDestroySpatialReference(to);

    const double pixelX = outcome.rect.width() / image.width();
    const double pixelY = -outcome.rect.height() / image.height();
    QVERIFY2(near(outcome.rect.left(), minX, pixelX), qPrintable(QString::number(minX)));
    QVERIFY2(near(outcome.rect.left() + outcome.rect.width(), maxX, pixelX),
             qPrintable(QString::number(maxX)));
    QVERIFY2(near(outcome.rect.top(), maxY, pixelY), qPrintable(QString::number(maxY)));
    QVERIFY2(near(outcome.rect.top() + outcome.rect.height(), minY, pixelY),
             qPrintable(QString::number(minY)));
}

void TestZGeoUtil::pixelsAsTwoSteps_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<PixelFunction>("value");
    QTest::addColumn<bool>("reproject");
    QTest::addColumn<QSize>("cap");
    QTest::addColumn<int>("tolerance"); // largest colour difference where both are opaque

    // Within the cap the warp into memory gives the GeoTIFF's pixels, and a raster already in
    // the target projection keeps its own.
    QTest::newRow("reprojected within the cap")
        << QSize(300, 200) << PixelFunction(photo) << true << QSize(800, 800) << 0;
    QTest::newRow("same projection within the cap")
        << QSize(300, 200) << PixelFunction(photo) << false << QSize(800, 800) << 0;
    QTest::newRow("same projection over the cap")
        << QSize(300, 200) << PixelFunction(photo) << false << QSize(120, 120) << 0;
    // Over the cap one warp at the capped size replaces a warp and a resampling: on a smooth
    // picture the same within a few levels, opacity differing only along the border.
    QTest::newRow("reprojected over the cap")
        << QSize(300, 200) << PixelFunction(ramp) << true << QSize(120, 120) << 2;
}

// The import's PNG against the picture the import made through warpImg's and resample's
// GeoTIFFs, with the same rectangle.
void TestZGeoUtil::pixelsAsTwoSteps()
{
    QFETCH(QSize, source);
    QFETCH(PixelFunction, value);
    QFETCH(bool, reproject);
    QFETCH(QSize, cap);
    QFETCH(int, tolerance);
    zekra_test::setGeoMaxPixelSize(cap);
    const QString path = fixture(QStringLiteral("two-step.tif"));
    QVERIFY(writeGeoTiff(path, source.width(), source.height(), 3, 4326, 14, 46, 0.004, value));
    const QString wkt = reproject ? m_utm33 : m_wgs84;

    const Outcome outcome = convert(ZGeoUtil::translateGeoImage, path, wkt);
    QVERIFY(outcome.ok);
    const QImage picture = QImage(outcome.path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(qMax(picture.width(), picture.height()) <= qMax(cap.width(), cap.height()));

    const QImage expected =
        twoStepPicture(path, reproject ? m_utm33 : QString(), picture.size(), m_dir.path());
    QVERIFY(!expected.isNull());
    const Difference found = difference(picture, expected);
    if (tolerance == 0) {
        QVERIFY(picture == expected);
    } else {
        QVERIFY2(found.opacity <= 2 * (picture.width() + picture.height()),
                 qPrintable(QString::number(found.opacity)));
    }
    QVERIFY2(found.largest <= tolerance, qPrintable(QString::number(found.largest)));

    GDALDatasetH resampled = GDALOpen(
        m_dir.filePath(QStringLiteral("two-step-resampled.tif")).toUtf8().constData(), GA_ReadOnly);
    QVERIFY(resampled);
    double transform[6];
    QCOMPARE(GDALGetGeoTransform(resampled, transform), CE_None);
    GDALClose(resampled);
    QVERIFY(near(outcome.rect,
                 QRectF(transform[0], transform[3], picture.width() * transform[1],
                        picture.height() * transform[5]),
                 1e-6 * qAbs(transform[1])));
}

// A vector file in another projection becomes a GeoPackage that keeps long field names, with
// its extent in the target's units; one already in the target is handed back as it is.
void TestZGeoUtil::vectorConversion()
{
    const QString path = fixture(QStringLiteral("area.geojson"));
    QFile::remove(path);
    QVERIFY(writeVector(path, "GeoJSON", 4326, { polygonLayer() }));

    const Outcome same = convert(ZGeoUtil::translateGeoVector, path, m_wgs84);
    QVERIFY(same.ok);
    QCOMPARE(same.path, path);
    QCOMPARE(same.rect, QRectF(10, 8, 10, -3));
    QCOMPARE(zekra_test::geoWarpCalls().warpShp, 0);

    const Outcome warped = convert(ZGeoUtil::translateGeoVector, path, m_utm33);
    QVERIFY(warped.ok);
    QCOMPARE(zekra_test::geoWarpCalls().warpShp, 1);
    QVERIFY(warped.path.endsWith(QLatin1String(".gpkg")));
    QVERIFY(warped.path.startsWith(m_tempFolder));
    ZGeoUtil util;
    QCOMPARE(util.getShapeFileFields(QUrl::fromLocalFile(warped.path)),
             (QStringList { QStringLiteral("name"), QStringLiteral("population_density") }));
    QVERIFY(ZTestGeo::sameReference(getVectorFileProjection(warped.path), m_utm33));
    // Longitude 10..20 lies west and east of zone 33's meridian of 15 degrees.
    QVERIFY(warped.rect.left() < 500000 && warped.rect.right() > 500000);
    QVERIFY(warped.rect.height() < 0);
    QVERIFY(warped.rect.top() > 800000); // 8 degrees north
}

void TestZGeoUtil::extentAndProjection_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRectF>("extent");
    QTest::addColumn<int>("code"); // 0: no projection text

    const QString polygon = fixture(QStringLiteral("extent.geojson"));
    QFile::remove(polygon);
    QVERIFY(writeVector(polygon, "GeoJSON", 4326, { polygonLayer() }));
    QTest::newRow("one layer") << polygon << QRectF(10, 8, 10, -3) << 4326;

    // Two layers, the first a single point: every layer counts, a degenerate one too.
    const QString layers = fixture(QStringLiteral("layers.gpkg"));
    QFile::remove(layers);
    VectorLayer point { "point", {}, { { "POINT (0 0)", {} } } };
    QVERIFY(writeVector(layers, "GPKG", 32633, { point, polygonLayer() }));
    QTest::newRow("two layers") << layers << QRectF(0, 8, 20, -8) << 32633;

    const QString bare = fixture(QStringLiteral("bare.shp"));
    QVERIFY(writeVector(bare, "ESRI Shapefile", 0, { polygonLayer("bare") }));
    QTest::newRow("no spatial reference") << bare << QRectF(10, 8, 10, -3) << 0;

    const QString garbage = fixture(QStringLiteral("garbage.shp"));
    QVERIFY(ZTestFiles::writeBytes(garbage, QByteArray(300, 'x')));
    QTest::newRow("does not open") << garbage << QRectF(0, 0, 0, 0) << 0;
    QTest::newRow("missing") << fixture(QStringLiteral("missing.shp")) << QRectF(0, 0, 0, 0) << 0;
}

void TestZGeoUtil::extentAndProjection()
{
    QFETCH(QString, file);
    QFETCH(QRectF, extent);
    QFETCH(int, code);
    QCOMPARE(getVectorFileExtent(file), extent);
    const QString projection = getVectorFileProjection(file);
    if (code == 0) {
        QVERIFY(projection.isEmpty());
    } else {
        QVERIFY(ZTestGeo::sameReference(projection, ZTestGeo::epsgWkt(code)));
        QVERIFY2(projection.contains(QLatin1Char('\n')), "pretty WKT");
    }
}

// Field names in byte order; a missing local file is answered without GDAL, which the reader's
// "Open failed." for a file GDAL does not open shows.
void TestZGeoUtil::shapeFileFields()
{
    ZGeoUtil util;
    const QString path = fixture(QStringLiteral("fields.shp"));
    VectorLayer layer { "fields",
                        { "name", "Kind", "area" },
                        { { "POINT (1 2)", { "a", "b", "c" } } } };
    QVERIFY(writeVector(path, "ESRI Shapefile", 4326, { layer }));
    QCOMPARE(
        util.getShapeFileFields(QUrl::fromLocalFile(path)),
        (QStringList { QStringLiteral("Kind"), QStringLiteral("area"), QStringLiteral("name") }));

    const QString garbage = fixture(QStringLiteral("fields-garbage.shp"));
    QVERIFY(ZTestFiles::writeBytes(garbage, QByteArray(300, 'x')));
    {
        MessageLog log;
        QVERIFY(util.getShapeFileFields(QUrl::fromLocalFile(garbage)).isEmpty());
        QVERIFY(log.contains(QStringLiteral("Open failed.")));
    }
    {
        MessageLog log;
        QVERIFY(util.getShapeFileFields(QUrl::fromLocalFile(fixture(QStringLiteral("no.shp"))))
                    .isEmpty());
        QVERIFY(!log.contains(QStringLiteral("Open failed.")));
    }
    QVERIFY(
        util.getShapeFileFields(QUrl(QStringLiteral("https://example.invalid/a.shp"))).isEmpty());
}

void TestZGeoUtil::tempFilePath_data()
{
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<QString>("folder"); // empty: no file
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("with slash") << QStringLiteral("canvas_img/") << QStringLiteral("canvas_img");
    QTest::newRow("without slash") << QStringLiteral("canvas_img") << QStringLiteral("canvas_img");
    QTest::newRow("absolute") << QStringLiteral("/tmp/") << QStringLiteral("-");
    QTest::newRow("climbs out") << QStringLiteral("../x") << QStringLiteral("-");
    QTest::newRow("parent") << QStringLiteral("..") << QStringLiteral("-");
    QTest::newRow("two levels") << QStringLiteral("a/b") << QStringLiteral("-");
    QTest::newRow("double slash") << QStringLiteral("a//") << QStringLiteral("-");
    QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << QStringLiteral("-");
    QTest::newRow("planted link") << QStringLiteral("linked") << QStringLiteral("-");
}

void TestZGeoUtil::tempFilePath()
{
    QFETCH(QString, subFolder);
    QFETCH(QString, folder);
    QDir().mkpath(m_tempFolder);
    // A symbolic link planted under a sub-folder's name is not followed.
    QFile::link(m_dir.path(), m_tempFolder + QStringLiteral("linked"));

    const QString path = makeTempFilePath(subFolder, QStringLiteral("png"));
    if (folder == QLatin1String("-")) {
        QVERIFY2(path.isEmpty(), qPrintable(path));
        QVERIFY(filesIn(m_dir.path(), QStringLiteral("*.png")).isEmpty());
        return;
    }
    QVERIFY(path.endsWith(QLatin1String(".png")));
    const QFileInfo info(path);
    QVERIFY(info.exists());
    QCOMPARE(info.size(), qint64(0));
    QCOMPARE(info.absolutePath() + QLatin1Char('/'),
             folder.isEmpty() ? m_tempFolder : m_tempFolder + folder + QLatin1Char('/'));
    QFile::remove(path);
}

// Each call creates its own new file, readable and writable by the user alone.
void TestZGeoUtil::tempFilePathsAreNewFiles()
{
    const QString first = makeTempFilePath(QString(), QStringLiteral("png"));
    const QString second = makeTempFilePath(QString(), QStringLiteral("png"));
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second);
    for (const QString &path : { first, second }) {
        struct stat info;
        QCOMPARE(lstat(QFile::encodeName(path).constData(), &info), 0);
        QVERIFY(S_ISREG(info.st_mode));
        QCOMPARE(int(info.st_mode & 0777), 0600);
        QCOMPARE(qint64(info.st_size), qint64(0));
        QFile::remove(path);
    }
}

void TestZGeoUtil::failuresCallBack_data()
{
    QTest::addColumn<bool>("image"); // translateGeoImage, else translateGeoVector
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("replaceTempFolder");
    QTest::addColumn<bool>("ok");

    const QString tiff = fixture(QStringLiteral("callback.tif"));
    QVERIFY(writeGeoTiff(tiff, 10, 10, 3, 4326, 10, 50, 0.01, gradient));
    const QString unprojected = fixture(QStringLiteral("callback-bare.tif"));
    QVERIFY(writeGeoTiff(unprojected, 10, 10, 3, 0, 10, 50, 0.01, gradient));
    const QString bare = fixture(QStringLiteral("callback-bare.shp"));
    QVERIFY(writeVector(bare, "ESRI Shapefile", 0, { polygonLayer("callback-bare") }));
    const QString vector = fixture(QStringLiteral("callback.geojson"));
    QFile::remove(vector);
    QVERIFY(writeVector(vector, "GeoJSON", 4326, { polygonLayer() }));

    QTest::newRow("raster") << true << tiff << false << true;
    QTest::newRow("missing file") << true << fixture(QStringLiteral("none.tif")) << false << false;
    QTest::newRow("not a raster") << true << vector << false << false;
    QTest::newRow("raster without projection") << true << unprojected << false << false;
    QTest::newRow("vector without projection") << false << bare << false << false;
    QTest::newRow("temporary folder is a file") << true << tiff << true << false;
}

// One callback, after the starting call returned, on the starting thread; (false, "", null)
// on failure.
void TestZGeoUtil::failuresCallBack()
{
    QFETCH(bool, image);
    QFETCH(QString, source);
    QFETCH(bool, replaceTempFolder);
    QFETCH(bool, ok);
    if (replaceTempFolder) {
        QVERIFY(QDir(m_tempFolder).removeRecursively());
        QVERIFY(ZTestFiles::writeBytes(m_tempFolder.chopped(1), "not a folder"));
    }
    const std::shared_ptr<Outcome> outcome = start(
        image ? static_cast<Conversion>(ZGeoUtil::translateGeoImage) : ZGeoUtil::translateGeoVector,
        source, m_utm33);
    QCOMPARE(outcome->callsWhenReturned, 0);
    QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, kWait);
    if (replaceTempFolder)
        QVERIFY(QFile::remove(m_tempFolder.chopped(1)));
    QVERIFY(outcome->onStartingThread);
    QCOMPARE(outcome->ok, ok);
    if (ok) {
        QVERIFY(QFileInfo(outcome->path).isFile());
    } else {
        QVERIFY(outcome->path.isEmpty());
        QVERIFY(outcome->rect.isNull());
    }
    QCoreApplication::processEvents();
    QCOMPARE(outcome->calls, 1);
}

void TestZGeoUtil::hostileInputs_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("cap"); // empty: the document's default
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QSize>("size"); // of the picture, when ok

    const QString truncated = fixture(QStringLiteral("truncated.tif"));
    QVERIFY(writeGeoTiff(truncated, 64, 64, 3, 4326, 10, 50, 0.01, gradient));
    QVERIFY(QFile::resize(truncated, QFileInfo(truncated).size() / 2));
    QTest::newRow("truncated GeoTIFF") << true << truncated << QSize(80, 80) << false << QSize();

    const QString noBands = fixture(QStringLiteral("nobands.vrt"));
    QVERIFY(ZTestFiles::writeBytes(noBands,
                                   "<VRTDataset rasterXSize=\"10\" rasterYSize=\"10\">"
                                   "<SRS>EPSG:4326</SRS>"
                                   "<GeoTransform>10, 0.1, 0, 50, 0, -0.1</GeoTransform>"
                                   "</VRTDataset>"));
    QTest::newRow("raster without bands") << true << noBands << QSize(80, 80) << false << QSize();

    const QString strip = fixture(QStringLiteral("strip.tif"));
    QVERIFY(writeGeoTiff(strip, 100000, 1, 3, 4326, 10, 50, 0.0001, gradient));
    QTest::newRow("100000 x 1 under the default cap")
        << true << strip << QSize() << true << QSize(8000, 1);

    const QString badPrj = fixture(QStringLiteral("badprj.shp"));
    QVERIFY(writeVector(badPrj, "ESRI Shapefile", 0, { polygonLayer("badprj") }));
    QVERIFY(ZTestFiles::writeBytes(fixture(QStringLiteral("badprj.prj")),
                                   "GEOGCS[\"broken\", DATUM[ ((( garbage"));
    QTest::newRow("garbage .prj") << false << badPrj << QSize() << false << QSize();

    const QString empty = fixture(QStringLiteral("empty.shp"));
    QVERIFY(
        writeVector(empty, "ESRI Shapefile", 4326, { VectorLayer { "empty", { "name" }, {} } }));
    QTest::newRow("first layer without feature") << false << empty << QSize() << true << QSize();
}

void TestZGeoUtil::hostileInputs()
{
    QFETCH(bool, image);
    QFETCH(QString, source);
    QFETCH(QSize, cap);
    QFETCH(bool, ok);
    QFETCH(QSize, size);
    zekra_test::setGeoMaxPixelSize(cap);
    const QString wkt = image ? m_wgs84 : m_utm33;
    const QStringList before = QDir(m_tempFolder).entryList(QDir::Files);

    const Outcome outcome = convert(image ? static_cast<Conversion>(ZGeoUtil::translateGeoImage)
                                          : ZGeoUtil::translateGeoVector,
                                    source, wkt);
    QCOMPARE(outcome.calls, 1);
    QCOMPARE(outcome.ok, ok);
    if (!ok) {
        QVERIFY(outcome.path.isEmpty());
        // Nothing is left half made.
        QCOMPARE(QDir(m_tempFolder).entryList(QDir::Files), before);
        return;
    }
    if (image) {
        QCOMPARE(QImage(outcome.path).size(), size);
    } else {
        ZGeoUtil util;
        QCOMPARE(util.getShapeFileFields(QUrl::fromLocalFile(outcome.path)),
                 QStringList { QStringLiteral("name") });
    }
}

// Conversions run side by side, each with its own datasets and files.
void TestZGeoUtil::conversionsSideBySide()
{
    const QString tiff = fixture(QStringLiteral("side.tif"));
    QVERIFY(writeGeoTiff(tiff, 150, 100, 3, 4326, 14, 46, 0.01, gradient));
    const QString vector = fixture(QStringLiteral("side.geojson"));
    QFile::remove(vector);
    QVERIFY(writeVector(vector, "GeoJSON", 4326, { polygonLayer() }));

    QList<std::shared_ptr<Outcome>> outcomes;
    for (int i = 0; i < 3; ++i) {
        outcomes << start(ZGeoUtil::translateGeoImage, tiff, m_utm33);
        outcomes << start(ZGeoUtil::translateGeoVector, vector, m_utm33);
    }
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const auto &outcome : outcomes) {
                if (outcome->calls == 0)
                    return false;
            }
            return true;
        },
        kWait));
    QSet<QString> paths;
    for (const auto &outcome : outcomes) {
        QCOMPARE(outcome->calls, 1);
        QVERIFY(outcome->ok);
        paths.insert(outcome->path);
    }
    QCOMPARE(paths.size(), outcomes.size());
    QCOMPARE(outcomes.at(0)->rect, outcomes.at(2)->rect);
}

// A stop request ends a warp that runs, and the conversion reports the failure.
void TestZGeoUtil::stopEndsRunningWarp()
{
    const QString tiff = fixture(QStringLiteral("large.tif"));
    QVERIFY(writeGeoTiff(tiff, 3000, 3000, 3, 4326, 14, 46, 0.0005, gradient));
    const std::shared_ptr<Outcome> outcome = start(ZGeoUtil::translateGeoImage, tiff, m_utm33);
    QVERIFY(QTest::qWaitFor([] { return zekra_test::geoWarpCalls().warpImg == 1; }, kWait));
    requestGeoWarpStop(true);
    QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, kWait);
    QVERIFY(!outcome->ok);
    requestGeoWarpStop(false);
}

void TestZGeoUtil::progressAndCancel_data()
{
    QTest::addColumn<bool>("image");
    QTest::addColumn<QString>("when"); // "never", "before", "running", "after"

    QTest::newRow("raster, not cancelled") << true << QStringLiteral("never");
    QTest::newRow("raster, cancelled before it starts") << true << QStringLiteral("before");
    QTest::newRow("raster, cancelled while it runs") << true << QStringLiteral("running");
    // In the map's own reference and within the size cap, the raster is read as it is: the
    // read reports its progress and stops at a cancel.
    QTest::newRow("raster as it is, cancelled while it runs")
        << true << QStringLiteral("running as it is");
    QTest::newRow("raster, cancelled after its work") << true << QStringLiteral("after");
    QTest::newRow("vector, not cancelled") << false << QStringLiteral("never");
    QTest::newRow("vector, cancelled before it starts") << false << QStringLiteral("before");
    QTest::newRow("vector, cancelled after its work") << false << QStringLiteral("after");
}

// The percent grows to 100 on success. Cancelled at any point, also once the work has ended
// but before the callback, a conversion calls back (false, "已取消") and leaves no file or
// folder in the temporary folder.
void TestZGeoUtil::progressAndCancel()
{
    QFETCH(bool, image);
    QFETCH(QString, when);
    QString source;
    const bool asItIs = when == QLatin1String("running as it is");
    if (asItIs)
        when = QStringLiteral("running");
    if (image) {
        source = fixture(QStringLiteral("progress.tif"));
        const int side = when == QLatin1String("running") ? 2000 : 200;
        zekra_test::setGeoMaxPixelSize(QSize(side, side));
        if (asItIs)
            QVERIFY(writeGeoTiff(source, side, side, 3, 32633, 500000, 5100000, 10, gradient));
        else
            QVERIFY(writeGeoTiff(source, side, side, 3, 4326, 14, 46, 0.5 / side, gradient));
    } else {
        source = fixture(QStringLiteral("progress.geojson"));
        QFile::remove(source);
        QVERIFY(writeVector(source, "GeoJSON", 4326, { polygonLayer() }));
    }
    QDir().mkpath(m_tempFolder);
    const QStringList before =
        QDir(m_tempFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);

    auto progress = std::make_shared<ZGeoProgress>();
    QCOMPARE(progress->percent.load(), -1);
    if (when == QLatin1String("before"))
        progress->cancelled = true;
    const std::shared_ptr<Outcome> outcome = start(
        image ? static_cast<Conversion>(ZGeoUtil::translateGeoImage) : ZGeoUtil::translateGeoVector,
        source, m_utm33, progress);
    if (when == QLatin1String("running")) {
        QVERIFY(QTest::qWaitFor([&] { return progress->percent > 0; }, kWait));
        progress->cancelled = true;
    } else if (when == QLatin1String("after")) {
        // The worker sets 100 when its work has ended; the callback waits for this thread's
        // event loop, which does not run here.
        QDeadlineTimer deadline(kWait);
        while (progress->percent < 100 && !deadline.hasExpired())
            QThread::msleep(5);
        QCOMPARE(progress->percent.load(), 100);
        QCOMPARE(outcome->calls, 0);
        progress->cancelled = true;
    }
    QTRY_COMPARE_WITH_TIMEOUT(outcome->calls, 1, kWait);

    if (when == QLatin1String("never")) {
        QVERIFY(outcome->ok);
        QCOMPARE(progress->percent.load(), 100);
        return;
    }
    QVERIFY(!outcome->ok);
    QCOMPARE(outcome->path, QStringLiteral("已取消"));
    QCOMPARE(outcome->path, ZGeoUtil::cancelledText());
    QVERIFY(outcome->rect.isNull());
    QCOMPARE(QDir(m_tempFolder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), before);
    QVERIFY(QFileInfo::exists(source));
}

// The geodata module stops its warps when the application's event loop quits.
void TestZGeoUtil::quitRequestsStop()
{
    QQmlEngine engine;
    QVERIFY(geoReaderInitialize(&engine));
    QVERIFY(!geoWarpStopRequested());
    QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    QVERIFY(geoWarpStopRequested());
    requestGeoWarpStop(false);
}

ZEKRA_TEST_MAIN(TestZGeoUtil)
#include "tst_zgeoutil.moc"
