// The vision module, the library through which the core reaches OpenCV, potrace and zxing: a
// started core has loaded none of them, and the first analysis of a picture opens the module
// beside the core library.
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZImageTracing.h"
#include "canvas/ZVisionApi.h"
#include "mobile/ZMatting.h"

#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

QByteArray mappedLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

} // namespace

class TestZVisionModule : public QObject
{
    Q_OBJECT

private slots:
    void opensOnFirstAnalysis();
    void cleanupTestCase() { m_core.stop(); }

private:
    ZekraCoreFixture m_core;
};

void TestZVisionModule::opensOnFirstAnalysis()
{
    QVERIFY(m_core.start());
    QVERIFY(!zekraVisionLoaded());
    const QByteArray before = mappedLibraries();
    QVERIFY(!before.isEmpty());
    for (const char *library : { "/libZekraVision.so", "/libopencv_core", "/libopencv_imgproc",
                                 "/libpotrace", "/libZXing" })
        QVERIFY2(!before.contains(library), library);

    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(QRect(2, 3, 5, 4), Qt::black);
    const QPainterPath outline = traceImageToPath(image, 0);
    QVERIFY(zekraVisionLoaded());
    QCOMPARE(zekraVisionError(), QString());
    QVERIFY(ZTestCompare::near(outline.boundingRect(), QRectF(2, 3, 5, 4), 1.0));
    QVERIFY(outline.contains(QPointF(4.5, 5)));
    const QByteArray after = mappedLibraries();
    QVERIFY(after.contains("/libZekraVision.so"));
    QVERIFY(after.contains("/libpotrace"));

    // A mask's bytes cross to the module and its outline back.
    QByteArray mask(6 * 4, 0);
    mask[1 * 6 + 2] = 1;
    const QPainterPath pixel = traceMaskToPath(mask, QSize(6, 4));
    QVERIFY(!pixel.isEmpty());
    QVERIFY(ZTestCompare::near(pixel.boundingRect(), QRectF(2, 1, 1, 1), 1.0));
}

ZEKRA_TEST_MAIN(TestZVisionModule)
#include "tst_zvisionmodule.moc"
