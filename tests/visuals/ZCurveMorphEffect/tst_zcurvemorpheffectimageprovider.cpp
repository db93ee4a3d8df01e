// The "curvemorph" image provider as effect templates use it: through a QML Image of the
// started core's engine, loaded synchronously and on the image-loading thread.
#include "ZTestPictures.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "visuals/ZCurveMorphEffect/ZCurveMorphEffectImageProvider.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QSignalSpy>

#include <memory>

namespace {

// Four parts between slashes: the kind, two numbers and twelve coordinates. These make six points,
// (0,0) three times and then (100,0) three times, so the curve is a straight line.
const char kCurveId[] = "curve/0.5/100/0,0,0,0,0,0,100,0,100,0,100,0";

// The number stored in rows row..row+3 of a column of a lookup image.
double decode(const QImage &image, int column, int row)
{
    const QRgb low = image.pixel(column, row);
    const QRgb high = image.pixel(column, row + 2);
    if (image.pixel(column, row + 1) != low || image.pixel(column, row + 3) != high ||
        qAlpha(low) != 255 || qAlpha(high) != 255)
        return qQNaN();
    // Whole part, highest byte first: green and blue of the high half, then red and green of the
    // low half. Low (1, 44, 51) with high (255, 0, 0) gives 256 + 44 = 300.
    const double n =
        double(qGreen(high)) * 16777216.0 + qBlue(high) * 65536.0 + qRed(low) * 256.0 + qGreen(low);
    // The low half's blue adds the fraction in steps of 1/255: 51 adds 0.2, so the example reads
    // 300.2, and the high half's red of 255 makes it -300.2.
    const double magnitude = n + qBlue(low) / 255.0;
    return qRed(high) == 255 ? -magnitude : magnitude;
}

using ZTestPictures::allTransparent;

} // namespace

// Most tests go through load(), which has QML request an id from the started core's engine and
// grabs the shown item, so they check the pixels that reach the screen. sizeOutValue() calls a
// provider of its own instead, because QML doesn't reveal the size the provider reports. The core
// and the window are shared by all tests; each load creates and destroys its own item.
class TestZCurveMorphEffectImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
        m_window.reset(new QQuickWindow());
        m_window->resize(100, 100);
        m_window->show();
        // load() grabs items inside this window, and Qt can grab an item only while its window is
        // visible.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        // Taken down in the reverse order of initTestCase(); resetting is harmless if a failed
        // start left no window.
        m_window.reset();
        m_core.stop();
    }

    // A straight curve: four samples along (0,0)-(100,0), none moved across it.
    void curveThroughQml_data()
    {
        QTest::addColumn<bool>("asynchronous");
        QTest::newRow("synchronous") << false;
        QTest::newRow("asynchronous") << true;
    }

    void curveThroughQml()
    {
        QFETCH(bool, asynchronous);
        int status = 0;
        // Width 8 holds four samples, as each takes two neighbouring columns; the 16 rows hold
        // four numbers of four rows each.
        const QImage image = load(QString::fromLatin1(kCurveId), 8, asynchronous, &status);
        QCOMPARE(status, 1); // Image.Ready
        QCOMPARE(image.size(), QSize(8, 16));
        // The samples include both ends, so sample f lies at f * 100 / 3.
        const double lengths[] = { 0, 100.0 / 3, 200.0 / 3, 100 };
        for (int f = 0; f < 4; ++f) {
            for (int column : { 2 * f, 2 * f + 1 }) {
                // The fraction's step of 1/255, about 0.004, keeps rounding well inside the
                // tolerance of 0.01.
                QVERIFY2(std::abs(decode(image, column, 0) - lengths[f]) < 0.01,
                         qPrintable(QString::number(decode(image, column, 0))));
                QVERIFY(std::abs(decode(image, column, 4)) < 0.01);
                QVERIFY(std::abs(decode(image, column, 8) - 90) < 0.01);
                QVERIFY(std::abs(decode(image, column, 12) - lengths[f]) < 0.01);
            }
        }
    }

    // Malformed ids and unknown kinds give a transparent image of the requested size; no
    // requested width gives no image at all; one column holds no sample.
    void fallbacksThroughQml_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("status");
        QTest::addColumn<QSize>("size");

        QTest::newRow("three parts")
            << "curve/0.5/0,0,0,0,0,0,100,0,100,0,100,0" << 8 << 1 << QSize(8, 16);
        QTest::newRow("five parts")
            << QString::fromLatin1(kCurveId) + "/7" << 8 << 1 << QSize(8, 16);
        QTest::newRow("unknown kind")
            << "spiral/0.5/100/0,0,0,0,0,0,100,0,100,0,100,0" << 8 << 1 << QSize(8, 16);
        QTest::newRow("too few points")
            << "curve/0.5/100/0,0,0,0,0,0,100,0" << 8 << 1 << QSize(8, 16);
        QTest::newRow("width 1") << QString::fromLatin1(kCurveId) << 1 << 1 << QSize(1, 16);
        // Status 3 is Image.Error. The size column is unused here, since the test stops after
        // comparing the status.
        QTest::newRow("no width") << QString::fromLatin1(kCurveId) << -1 << 3 << QSize();
    }

    void fallbacksThroughQml()
    {
        QFETCH(QString, id);
        QFETCH(int, width);
        QFETCH(int, status);
        QFETCH(QSize, size);
        for (bool asynchronous : { false, true }) {
            // Stays 0 if load() can't create the item, which matches no expected status.
            int loaded = 0;
            const QImage image = load(id, width, asynchronous, &loaded);
            QCOMPARE(loaded, status);
            if (status != 1)
                continue;
            QCOMPARE(image.size(), size);
            QVERIFY(allTransparent(image));
        }
    }

    // Called directly: only a drawn path reports a size, the requested one; a lookup image is
    // always 16 rows high, the fallback of a malformed id takes the requested size.
    void sizeOutValue_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("reported");
        QTest::addColumn<QSize>("imageSize");

        QTest::newRow("curve") << QString::fromLatin1(kCurveId) << QSize(8, 4) << QSize(8, 16);
        QTest::newRow("curve without density")
            << "curve_nodensity/0.5/100/0,0,0,0,0,0,100,0,100,0,100,0" << QSize(8, 4)
            << QSize(8, 16);
        QTest::newRow("arc") << "arc/0.5/10/0,0,-10,10,10,10" << QSize(8, 4) << QSize(8, 16);
        // Four well-formed parts but one point fewer than the arc above: the image keeps its 16
        // rows, yet no size is reported.
        QTest::newRow("arc of two points")
            << "arc/0.5/10/0,0,-10,10" << QSize(-7, -7) << QSize(8, 16);
        QTest::newRow("malformed") << "arc/0.5/0,0,-10,10,10,10" << QSize(-7, -7) << QSize(8, 4);
    }

    void sizeOutValue()
    {
        QFETCH(QString, id);
        QFETCH(QSize, reported);
        QFETCH(QSize, imageSize);
        ZCurveMorphEffectImageProvider provider;
        QCOMPARE(provider.imageType(), QQmlImageProviderBase::Image);
        // A size no request would produce, so finding it unchanged afterwards proves that the
        // provider didn't write it.
        QSize size(-7, -7);
        // The requested height of 4 differs from the fixed 16 rows, which tells a lookup image
        // from a fallback of the requested size; through QML both are 16 high.
        const QImage image = provider.requestImage(id, &size, QSize(8, 4));
        QCOMPARE(image.size(), imageSize);
        QCOMPARE(size, reported);
    }

private:
    // Loads image://curvemorph/<id> into a QML Image of the core's engine, requested width
    // wide (no source size for a negative width), and grabs what it shows.
    QImage load(const QString &id, int width, bool asynchronous, int *status)
    {
        QQmlComponent component(m_core.engine());
        // The item is as large as its source, and smoothing is off below, so each image pixel
        // lands on one grabbed pixel. Blending neighbours would corrupt the packed numbers.
        const QString size = width > 0
            ? QStringLiteral("sourceSize: Qt.size(%1, 16); width: %1; height: 16").arg(width)
            : QString();
        component.setData(QStringLiteral("import QtQuick 2.5\n"
                                         "Image { cache: false; smooth: false; asynchronous: %1;"
                                         " %2 }")
                              .arg(asynchronous ? "true" : "false", size)
                              .toUtf8(),
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        auto *item = qobject_cast<QQuickItem *>(object.get());
        if (!item) {
            qWarning() << component.errorString();
            return QImage();
        }
        // Set only after creation, when sourceSize and asynchronous already hold, so the single
        // request carries the final values.
        item->setProperty("source", QUrl(QStringLiteral("image://curvemorph/") + id));
        // Image.Loading is 2.
        const bool settled =
            QTest::qWaitFor([item]() { return item->property("status").toInt() != 2; }, 5000);
        *status = item->property("status").toInt();
        if (!settled)
            return QImage();
        if (*status != 1)
            return QImage();
        // An item outside a window can't be grabbed. The object still belongs to the unique_ptr,
        // and its destruction takes it out of the window again.
        item->setParentItem(m_window->contentItem());
        const QSharedPointer<QQuickItemGrabResult> grab = item->grabToImage();
        if (!grab)
            return QImage();
        // The grab finishes with a later rendered frame, so a spy created after the call still
        // catches the signal.
        QSignalSpy ready(grab.data(), &QQuickItemGrabResult::ready);
        if (!ready.wait(5000))
            return QImage();
        return grab->image().convertToFormat(QImage::Format_ARGB32);
    }

    ZekraCoreFixture m_core;
    std::unique_ptr<QQuickWindow> m_window;
};

ZEKRA_TEST_MAIN(TestZCurveMorphEffectImageProvider)
#include "tst_zcurvemorpheffectimageprovider.moc"
