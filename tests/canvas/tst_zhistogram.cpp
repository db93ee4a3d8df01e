// The histogram item: the levels it counts from a grabbed source, when it grabs, how the mouse
// edits the curve of its mode, what it paints, how it lets go of its source; and the curve
// lookup pictures of the "histogram" image provider.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestPoints.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZHistogram.h"
#include "canvas/ZHistogramImageProvider.h"
#include "document/ZStage.h"
#include "runtime/ZCurveEffectSpline.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QQuickView>
#include <QSignalSpy>

#include <limits>
#include <memory>

using ZTestCompare::near;

namespace {

// An item that shows one picture at its own size.
class PictureItem : public QQuickPaintedItem
{
public:
    explicit PictureItem(const QImage &picture) : m_picture(picture) { setSize(picture.size()); }
    void paint(QPainter *painter) override { painter->drawImage(0, 0, m_picture); }

private:
    QImage m_picture;
};

// A picture whose left half is colour left and whose right half is colour right.
QImage halves(const QSize &size, const QColor &left, const QColor &right)
{
    QImage picture(size, QImage::Format_ARGB32);
    picture.fill(right);
    QPainter(&picture).fillRect(0, 0, size.width() / 2, size.height(), left);
    return picture;
}

using Bins = QMap<int, int>;

// The non-zero bins of a histogram.
Bins nonZeroBins(const QVector<int> &bins)
{
    Bins found;
    for (int i = 0; i < bins.size(); ++i) {
        if (bins.at(i) != 0)
            found.insert(i, bins.at(i));
    }
    return found;
}

using Points = QList<QPointF>;

} // namespace

class TestZHistogram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void cleanup()
    {
        m_histogram.reset();
        delete m_source.data();
        m_fixture.reset();
    }

    void lookupImage_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<Points>("points");
        QTest::newRow("three points")
            << "0_0_0.5_0.7_1_1" << Points { { 0, 0 }, { 0.5, 0.7 }, { 1, 1 } };
        QTest::newRow("white to black") << "0_1_1_0" << Points { { 0, 1 }, { 1, 0 } };
        QTest::newRow("odd count") << "0_1_1_0_0.5" << Points { { 0, 1 }, { 1, 0 } };
        QTest::newRow("not numbers")
            << "0_x_1_1_y_0.5" << Points { { 0, 0 }, { 1, 1 }, { 0, 0.5 } };
        QTest::newRow("empty parts") << "0_1__" << Points { { 0, 1 }, { 0, 0 } };
        QTest::newRow("no points") << "" << Points {};
    }

    // Each pixel is the curve through the id's points, in the order given, sampled at i / 255.
    void lookupImage()
    {
        QFETCH(QString, id);
        QFETCH(Points, points);
        ZCurveEffectSpline curve;
        curve.setControlPoints(points);
        QCOMPARE(curve.controlPointCount(), points.size());

        ZHistogramImageProvider provider;
        QSize size;
        const QImage image = provider.requestImage(id, &size, QSize(16, 16));
        QCOMPARE(size, QSize(256, 1));
        QCOMPARE(image.size(), QSize(256, 1));
        QCOMPARE(image.format(), QImage::Format_RGB888);
        for (int i = 0; i < 256; ++i) {
            const QRgb pixel = image.pixel(i, 0);
            const int grey = int(curve.value(i / 255.0) * 255);
            QVERIFY2(qRed(pixel) == grey && qGreen(pixel) == grey && qBlue(pixel) == grey,
                     qPrintable(QStringLiteral("pixel %1: %2, expected grey %3")
                                    .arg(i)
                                    .arg(pixel, 8, 16)
                                    .arg(grey)));
        }
    }

    // The examples as numbers: the middle point of the three-point curve, and the ramp from
    // white to black; an id without points is the identity.
    void lookupImageLevels()
    {
        ZHistogramImageProvider provider;
        const QImage bend = provider.requestImage(QStringLiteral("0_0_0.5_0.7_1_1"), nullptr, {});
        QCOMPARE(qRed(bend.pixel(0, 0)), 0);
        QVERIFY(near(qRed(bend.pixel(127, 0)), 0.7 * 255, 2));
        QCOMPARE(qRed(bend.pixel(255, 0)), 255);
        const QImage ramp = provider.requestImage(QStringLiteral("0_1_1_0"), nullptr, {});
        QCOMPARE(qRed(ramp.pixel(0, 0)), 255);
        QVERIFY(near(qRed(ramp.pixel(128, 0)), 127, 1));
        QCOMPARE(qRed(ramp.pixel(255, 0)), 0);
        const QImage identity = provider.requestImage(QString(), nullptr, {});
        for (int i : { 0, 64, 200, 255 })
            QVERIFY(near(qRed(identity.pixel(i, 0)), i, 1));
    }

    void counting_data()
    {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<Bins>("bins");
        const QSize size(64, 32);
        const QImage blackWhite = halves(size, Qt::black, Qt::white);
        QTest::newRow("black and white")
            << blackWhite << "rgb" << Bins { { 0, 1024 }, { 255, 1024 } };
        QTest::newRow("black and white, saturation") << blackWhite << "s" << Bins { { 0, 2048 } };
        // Red (255, 0, 0) beside grey (128, 128, 128): the grey value of red is
        // 11 * 255 / 32 = 87.
        const QImage redGrey = halves(size, QColor(255, 0, 0), QColor(128, 128, 128));
        QTest::newRow("grey value") << redGrey << "rgb" << Bins { { 87, 1024 }, { 128, 1024 } };
        QTest::newRow("red") << redGrey << "r" << Bins { { 255, 1024 }, { 128, 1024 } };
        QTest::newRow("green") << redGrey << "g" << Bins { { 0, 1024 }, { 128, 1024 } };
        QTest::newRow("blue") << redGrey << "b" << Bins { { 0, 1024 }, { 128, 1024 } };
        QTest::newRow("saturation") << redGrey << "s" << Bins { { 255, 1024 }, { 0, 1024 } };
        QTest::newRow("unknown mode") << redGrey << "x" << Bins { { 87, 1024 }, { 128, 1024 } };
        const QImage uneven = halves(QSize(10, 10), QColor(0, 0, 200), QColor(0, 0, 100));
        QTest::newRow("one pixel more") << [&] {
            QImage picture = uneven;
            picture.setPixelColor(9, 9, QColor(0, 0, 200));
            return picture;
        }() << "b" << Bins { { 200, 51 }, { 100, 49 } };
    }

    // The bins of the grabbed source, for the channel of the mode; maxValue is the largest bin
    // and minValue 1.
    void counting()
    {
        QFETCH(QImage, picture);
        QFETCH(QString, mode);
        QFETCH(Bins, bins);
        makeHistogram(picture);
        QSignalSpy histogramSpy(m_histogram.get(), &ZHistogram::histogramChanged);
        m_histogram->setShowMode(mode);
        QVERIFY(histogramSpy.wait());
        QCOMPARE(nonZeroBins(m_histogram->bins()), bins);
        int largest = 0;
        for (int count : bins)
            largest = std::max(largest, count);
        QCOMPARE(m_histogram->maxValue(), qlonglong(largest));
        QCOMPARE(m_histogram->minValue(), 1);
    }

    // A null picture empties the bins and turns the extremes round, announced once.
    void nullPicture()
    {
        ZHistogram histogram;
        QSignalSpy spy(&histogram, &ZHistogram::minMaxValueChanged);
        histogram.computeHistogram(halves(QSize(4, 4), Qt::black, Qt::white));
        QCOMPARE(histogram.maxValue(), 8);
        QCOMPARE(spy.count(), 1);
        histogram.computeHistogram(QImage());
        QCOMPARE(histogram.maxValue(), std::numeric_limits<qlonglong>::min());
        QCOMPARE(histogram.minValue(), std::numeric_limits<qlonglong>::max());
        QCOMPARE(nonZeroBins(histogram.bins()), Bins());
        QCOMPARE(spy.count(), 2);
        histogram.computeHistogram(QImage());
        QCOMPARE(spy.count(), 2);
    }

    // Outside live mode each write of showMode, source or live is followed by one grab; in live
    // mode the grabs repeat until live is switched off again.
    void grabsPerChange()
    {
        makeHistogram(halves(QSize(20, 20), Qt::black, Qt::white));
        QSignalSpy spy(m_histogram.get(), &ZHistogram::histogramChanged);
        m_histogram->setShowMode(QStringLiteral("r"));
        m_histogram->setShowMode(QStringLiteral("g"));
        QVERIFY(spy.wait());
        // Nothing else may happen within five ticks of the grab timer.
        QTest::qWait(500);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(nonZeroBins(m_histogram->bins()), (Bins { { 0, 200 }, { 255, 200 } }));

        spy.clear();
        m_histogram->setSource(m_source);
        QVERIFY(spy.wait());
        // No second grab may follow within five ticks of the grab timer.
        QTest::qWait(500);
        QCOMPARE(spy.count(), 1);

        spy.clear();
        m_histogram->setLive(true);
        QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= 2, 1000);
        // Live mode ends as a grab comes back, when no live grab is under way (one under way
        // would come back after the switch, before the final grab): exactly the final grab
        // follows.
        QMetaObject::Connection liveOff;
        liveOff = connect(m_histogram.get(), &ZHistogram::histogramChanged, this, [&] {
            disconnect(liveOff);
            m_histogram->setLive(false);
        });
        QVERIFY(spy.wait());
        QVERIFY(!m_histogram->property("live").toBool());
        spy.clear();
        QVERIFY(spy.wait());
        spy.clear();
        // Live mode is off: no grab may come within five ticks of the grab timer.
        QTest::qWait(500);
        QCOMPARE(spy.count(), 0);
    }

    // A source without a window cannot be grabbed: it is tried again until it can be.
    void sourceShownLater()
    {
        makeHistogram(halves(QSize(20, 20), Qt::white, Qt::white));
        QSignalSpy spy(m_histogram.get(), &ZHistogram::histogramChanged);
        QVERIFY(spy.wait());
        m_source->setParentItem(nullptr);
        m_histogram->setShowMode(QStringLiteral("rgb"));
        // Five ticks without a window: no grab comes back.
        QTest::qWait(500);
        QCOMPARE(spy.count(), 1);
        m_source->setParentItem(m_fixture.explorer());
        QVERIFY(spy.wait());
        QCOMPARE(nonZeroBins(m_histogram->bins()), (Bins { { 255, 400 } }));
    }

    // The use the curve panels make of it: the source is a hidden effect source of an item in
    // the page view, and the lookup pictures come from the provider the core installs.
    void hiddenEffectSource()
    {
        QVERIFY(dynamic_cast<ZHistogramImageProvider *>(
            m_fixture.core().engine()->imageProvider(QStringLiteral("histogram"))));
        std::unique_ptr<QObject> root(m_fixture.core().createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nItem {\n"
            "  property alias histogram: histogram\n"
            "  Rectangle { id: picture; width: 20; height: 10; color: '#ff8000' }\n"
            "  ZHistogram {\n"
            "    id: histogram; width: 256; height: 100; showMode: 'g'\n"
            "    source: ShaderEffectSource {\n"
            "      visible: false; sourceItem: picture; width: 20; height: 10 }\n"
            "  }\n"
            "}"));
        QVERIFY(root);
        auto *item = qobject_cast<QQuickItem *>(root.get());
        item->setParentItem(m_fixture.explorer());
        auto *histogram = root->property("histogram").value<ZHistogram *>();
        QVERIFY(histogram);
        QPointer<QQuickItem> source = histogram->source();
        QVERIFY(source);
        QCOMPARE(source->parentItem(), m_fixture.explorer());
        QSignalSpy spy(histogram, &ZHistogram::histogramChanged);
        QVERIFY(spy.wait());
        QCOMPARE(nonZeroBins(histogram->bins()), (Bins { { 128, 200 } }));
        root.reset();
        QVERIFY(waitForFrame(window()));
    }

    // Writing a point list from QML replaces the curve without a signal; the list is read back
    // as points.
    void qmlWriteIsSilent()
    {
        std::unique_ptr<QObject> root(m_fixture.core().createQml(
            "import QtQuick 2.5\nimport Zekra 1.0\nZHistogram {\n"
            "  property int changes: 0\n"
            "  onRgbControlPointChanged: changes++\n"
            "  onRControlPointChanged: changes++\n"
            "  function write() {\n"
            "    rgbControlPoints = [Qt.point(0, 0.2), Qt.point(0.5, 0.3), Qt.point(1, 0.8)]\n"
            "    rControlPoints = [Qt.point(0, 1), Qt.point(1, 0)]\n"
            "  }\n"
            "}"));
        QVERIFY(root);
        auto *histogram = qobject_cast<ZHistogram *>(root.get());
        QVERIFY(histogram);
        QVERIFY(QMetaObject::invokeMethod(histogram, "write"));
        QCOMPARE(histogram->property("changes").toInt(), 0);
        QVERIFY(near(histogram->rgbCurve()->controlPoints(),
                     { { 0, 0.2 }, { 0.5, 0.3 }, { 1, 0.8 } }, 1e-12));
        QVERIFY(near(histogram->redCurve()->value(0.25), 0.75, 1e-9));
        const QVariantList read = histogram->property("rControlPoints").toList();
        QCOMPARE(read.size(), 2);
        QCOMPARE(read.at(0).toPointF(), QPointF(0, 1));
        QCOMPARE(read.at(1).toPointF(), QPointF(1, 0));
    }

    void drag_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<QString>("curve");
        QTest::addColumn<Points>("points");
        // The item is 256 x 256: item point (x, y) is curve point (x / 256, 1 - y / 256).
        const QPoint onDiagonal(128, 128);
        const QPoint below(128, 192);
        const Points inserted { { 0, 0 }, { 0.5, 0.25 }, { 1, 1 } };
        QTest::newRow("all channels") << "rgb" << onDiagonal << below << "rgb" << inserted;
        QTest::newRow("saturation") << "s" << onDiagonal << below << "rgb" << inserted;
        QTest::newRow("red") << "r" << onDiagonal << below << "r" << inserted;
        QTest::newRow("green") << "g" << onDiagonal << below << "g" << inserted;
        QTest::newRow("blue") << "b" << onDiagonal << below << "b" << inserted;
        // 4.2 pixels from the diagonal, and 5.7 pixels.
        QTest::newRow("near the curve") << "rgb" << QPoint(134, 128) << QPoint(134, 128) << "rgb"
                                        << Points { { 0, 0 }, { 134 / 256.0, 0.5 }, { 1, 1 } };
        QTest::newRow("beside the curve")
            << "rgb" << QPoint(136, 128) << QPoint(136, 64) << "" << Points {};
        QTest::newRow("end point") << "rgb" << QPoint(3, 253) << QPoint(40, 200) << "rgb"
                                   << Points { { 40 / 256.0, 56 / 256.0 }, { 1, 1 } };
        // A point dragged past its neighbour lands on it.
        QTest::newRow("past the neighbour") << "rgb" << QPoint(253, 3) << QPoint(-40, -40) << "rgb"
                                            << Points { { 0, 0 }, { 0, 0 } };
        QTest::newRow("away from the curve")
            << "rgb" << QPoint(200, 200) << QPoint(100, 100) << "" << Points {};
    }

    // A press on a point or on the curve of the mode picks it (inserting a point on the curve)
    // and the drag moves it; the list signal of that curve announces the edit, and the other
    // curves keep their points. A press away from points and curve changes nothing.
    void drag()
    {
        QFETCH(QString, mode);
        QFETCH(QPoint, press);
        QFETCH(QPoint, release);
        QFETCH(QString, curve);
        QFETCH(Points, points);
        auto *histogram = new ZHistogram(window()->contentItem());
        m_histogram.reset(histogram);
        histogram->setPosition(kOrigin);
        histogram->setSize(QSizeF(256, 256));
        histogram->setZ(10);
        histogram->setShowMode(mode);
        const QHash<QString, ZCurveEffectSpline *> curves {
            { "rgb", histogram->rgbCurve() },
            { "r", histogram->redCurve() },
            { "g", histogram->greenCurve() },
            { "b", histogram->blueCurve() },
        };
        QSignalSpy rgbSpy(histogram, &ZHistogram::rgbControlPointChanged);
        QSignalSpy rSpy(histogram, &ZHistogram::rControlPointChanged);
        QSignalSpy gSpy(histogram, &ZHistogram::gControlPointChanged);
        QSignalSpy bSpy(histogram, &ZHistogram::bControlPointChanged);
        const QHash<QString, QSignalSpy *> spies {
            { "rgb", &rgbSpy }, { "r", &rSpy }, { "g", &gSpy }, { "b", &bSpy }
        };
        QVERIFY(waitForFrame(window()));

        const qlonglong before = histogram->editBeginTime();
        QTest::mousePress(window(), Qt::LeftButton, {}, kOrigin + press);
        QVERIFY(histogram->editing());
        QVERIFY(histogram->editBeginTime() > before);
        QTest::mouseMove(window(), kOrigin + (press + release) / 2);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, kOrigin + release);
        QVERIFY(!histogram->editing());

        const Points identity { { 0, 0 }, { 1, 1 } };
        for (auto it = curves.cbegin(); it != curves.cend(); ++it) {
            const bool edited = it.key() == curve;
            const Points expected = edited ? points : identity;
            QVERIFY2(near(it.value()->controlPoints(), expected, 1e-9),
                     qPrintable(it.key() + QStringLiteral(" ") +
                                ZTestPoints::describePoints(it.value()->controlPoints())));
            QVERIFY2((spies.value(it.key())->count() > 0) == edited, qPrintable(it.key()));
        }
    }

    // Each press gets its own begin time, even two within one millisecond.
    void editBeginTimes()
    {
        ZHistogram histogram;
        histogram.setSize(QSizeF(100, 100));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(90, 10), Qt::LeftButton, Qt::LeftButton,
                          {});
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(90, 10), Qt::LeftButton,
                            Qt::NoButton, {});
        qlonglong last = 0;
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendEvent(&histogram, &press);
            QVERIFY(histogram.editBeginTime() > last);
            last = histogram.editBeginTime();
            QCoreApplication::sendEvent(&histogram, &release);
        }
    }

    // Bars in the colour of the mode, the grid and the mode's curve; without showCurve only
    // the bars. Leaves a screenshot of a red curve over a red histogram.
    void painting()
    {
        makeHistogram(halves(QSize(64, 64), Qt::black, Qt::red));
        m_histogram->setSize(QSizeF(512, 256));
        QSignalSpy spy(m_histogram.get(), &ZHistogram::histogramChanged);
        m_histogram->setShowMode(QStringLiteral("r"));
        m_histogram->setRControlPoints({ QPointF(0, 0), QPointF(0.5, 0.75), QPointF(1, 1) });
        QVERIFY(spy.wait());
        QVERIFY(waitForFrame(window()));
        m_fixture.saveScreenshot(QStringLiteral("histogram-red-curve"));
        QImage shown = m_fixture.grabWindow().copy(QRect(kOrigin, QSize(512, 256)));
        const QColor bar(0xFFFAB9B9);
        const QColor grid(0xFF646464);
        // Bins 0 and 255 (bars 2 pixels wide) are full height, all others empty.
        QCOMPARE(shown.pixelColor(1, 5), bar);
        QCOMPARE(shown.pixelColor(510, 250), bar);
        QVERIFY(shown.pixelColor(300, 250) != bar);
        QCOMPARE(shown.pixelColor(128, 20), grid);
        QCOMPARE(shown.pixelColor(20, 192), grid);
        auto hasRed = [&](const QPoint &centre) {
            for (int dx = -1; dx <= 1; ++dx) {
                for (int dy = -1; dy <= 1; ++dy) {
                    if (shown.pixelColor(centre + QPoint(dx, dy)) == QColor(Qt::red))
                        return true;
                }
            }
            return false;
        };
        QVERIFY(hasRed(QPoint(256, 64)));
        QVERIFY(!hasRed(QPoint(256, 128)));

        m_histogram->setShowCurve(false);
        QVERIFY(waitForFrame(window()));
        shown = m_fixture.grabWindow().copy(QRect(kOrigin, QSize(512, 256)));
        QCOMPARE(shown.pixelColor(1, 5), bar);
        QVERIFY(shown.pixelColor(128, 20) != grid);
        QVERIFY(!hasRed(QPoint(256, 64)));
    }

    void destruction_data()
    {
        QTest::addColumn<bool>("sourceFirst");
        QTest::addColumn<bool>("grabPending");
        QTest::newRow("source first") << true << false;
        QTest::newRow("source first, grab pending") << true << true;
        QTest::newRow("histogram first") << false << false;
        QTest::newRow("histogram first, grab pending") << false << true;
    }

    // The source is made a child of the page view and a replaced source leaves it; either may
    // be destroyed first, also while a grab is under way, and the histogram leaves no source
    // in the page view.
    void destruction()
    {
        QFETCH(bool, sourceFirst);
        QFETCH(bool, grabPending);
        makeHistogram(halves(QSize(16, 16), Qt::black, Qt::white));
        QSignalSpy spy(m_histogram.get(), &ZHistogram::histogramChanged);
        QVERIFY(spy.wait());
        QCOMPARE(m_source->parentItem(), m_fixture.explorer());
        std::unique_ptr<PictureItem> replaced(new PictureItem(QImage(4, 4, QImage::Format_RGB32)));
        m_histogram->setSource(replaced.get());
        QCOMPARE(replaced->parentItem(), m_fixture.explorer());
        m_histogram->setSource(m_source);
        QCOMPARE(replaced->parentItem(), nullptr);

        QPointer<QQuickItem> source = m_source.data();
        if (grabPending)
            m_histogram->grabImage();
        if (sourceFirst) {
            delete m_source.data();
            QCOMPARE(m_histogram->source(), nullptr);
            m_histogram->grabImage();
            m_histogram->setShowMode(QStringLiteral("r"));
            QVERIFY(waitForFrame(window()));
            QVERIFY(waitForFrame(window()));
            m_histogram.reset();
        } else {
            m_histogram.reset();
            QVERIFY(source);
            QCOMPARE(source->parentItem(), nullptr);
            // The grab that was under way comes back to no one.
            source->setParentItem(m_fixture.explorer());
            QVERIFY(waitForFrame(window()));
            QVERIFY(waitForFrame(window()));
            delete source.data();
        }
    }

private:
    static constexpr QPoint kOrigin = QPoint(100, 100);

    QQuickView *window() const { return m_fixture.window(); }

    // A histogram of 256 x 256 at kOrigin of the window over a picture source.
    void makeHistogram(const QImage &picture)
    {
        auto *source = new PictureItem(picture);
        m_source = source;
        m_histogram.reset(new ZHistogram(window()->contentItem()));
        m_histogram->setPosition(kOrigin);
        m_histogram->setSize(QSizeF(256, 256));
        m_histogram->setZ(10);
        m_histogram->setSource(source);
        QVERIFY(source->parentItem() == m_fixture.explorer());
    }

    ZPageViewFixture m_fixture;
    std::unique_ptr<ZHistogram> m_histogram;
    QPointer<QQuickItem> m_source;
};

ZEKRA_TEST_MAIN(TestZHistogram)
#include "tst_zhistogram.moc"
