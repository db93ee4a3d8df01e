// The scale bar: relayouts coalesced within a turn of the event loop, labels that state their
// ticks' distances exactly, the sizes, the centimetre at the document's or the screen's
// resolution, the drawn shapes of each type, the distances and segment lengths it refuses, and
// a bar linked to a map whose ticks match the map as its scale changes.
#include "ZTestCompare.h"
#include "ZTestGeo.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "geo/MapStage/ZMapStage.h"
#include "geo/MapStage/ZSpatialScaleBar.h"
#include "runtime/Globals.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using ZTestPictures::darkNear;
using ZTestPictures::darkPixels;
using ZTestPictures::isDark;

// At 254 dots per inch a centimetre is 100 pixels.
constexpr double kDpi = 254;

QImage render(ZSpatialScaleBar *bar)
{
    QImage image(qMax(1, int(bar->width())), qMax(1, int(bar->height())),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bar->paint(&painter);
    painter.end();
    return image;
}

bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Runs the relayout scheduled by the changes made since the last one.
bool relayout(ZSpatialScaleBar *bar)
{
    if (!bar->isRelayoutPending())
        return false;
    const int before = bar->relayoutCount();
    return waitForTimerEvents(bar, 1) && bar->relayoutCount() == before + 1 &&
        !bar->isRelayoutPending();
}

struct TextRects
{
    QRectF r0, r4, ru;
};

TextRects textRects(const ZSpatialScaleBar &bar)
{
    const QFontMetricsF metrics(bar.getDefaultFont());
    const QStringList texts = bar.labelTexts();
    return { metrics.boundingRect(texts.at(0)), metrics.boundingRect(texts.at(3)),
             metrics.boundingRect(texts.at(4)) };
}

} // namespace

class TestZSpatialScaleBar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void newBarDrawsNothing();
    void changesInOneTurnRelayoutOnce();
    void labels_data();
    void labels();
    void refusedDistances_data();
    void refusedDistances();
    void refusedDistanceFromQml();
    void sizes_data();
    void sizes();
    void centimetreResolution();
    void undrawnTypes_data();
    void undrawnTypes();
    void drawnShapes_data();
    void drawnShapes();
    void labelTextsDrawn();
    void destroyedWhileRelayoutPending();
    void roundDistances_data();
    void roundDistances();
    void refusedUnitLengths();
    void linkedTicksMatchTheMap_data();
    void linkedTicksMatchTheMap();
    void crowdedLabelsLeftOut_data();
    void crowdedLabelsLeftOut();

private:
    ZekraCoreFixture m_core;
};

void TestZSpatialScaleBar::initTestCase()
{
    QVERIFY(m_core.start());
    QVERIFY(g_document);
    QVERIFY(QGuiApplication::primaryScreen());
}

void TestZSpatialScaleBar::init()
{
    g_document->setDPI(kDpi);
}

void TestZSpatialScaleBar::cleanupTestCase()
{
    m_core.stop();
}

void TestZSpatialScaleBar::newBarDrawsNothing()
{
    ZSpatialScaleBar bar;
    QCOMPARE(bar.type(), -1);
    QCOMPARE(bar.spatialScale(), 50.0);
    QCOMPARE(bar.unit(), QStringLiteral("km"));
    QVERIFY(bar.drawWithScale());
    QVERIFY(!bar.drawAsUI());

    bar.setSize(QSizeF(77, 33));
    QVERIFY(!bar.isRelayoutPending());
    QVERIFY(isBlank(render(&bar)));

    // A change of a bar without a drawn type relays it out without resizing it.
    bar.setUnit(QStringLiteral("m"));
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.size(), QSizeF(77, 33));
    QVERIFY(isBlank(render(&bar)));
}

void TestZSpatialScaleBar::changesInOneTurnRelayoutOnce()
{
    ZSpatialScaleBar bar;
    bar.setSize(QSizeF(10, 10));
    QSignalSpy typeSpy(&bar, &ZSpatialScaleBar::typeChanged);
    QSignalSpy scaleSpy(&bar, &ZSpatialScaleBar::spatialScaleChanged);

    bar.setType(ZSpatialScaleBar::BT_ScaleLine1);
    bar.setSpatialScale(25);
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(scaleSpy.count(), 1);
    // Nothing moves before the event loop runs.
    QCOMPARE(bar.size(), QSizeF(10, 10));
    QCOMPARE(bar.relayoutCount(), 0);

    QVERIFY(relayout(&bar));
    QCOMPARE(bar.relayoutCount(), 1);
    QCOMPARE(bar.labelTexts(), (QStringList { "0", "25", "50", "100", "km" }));
    QVERIFY(bar.width() > 400 && bar.height() > 30);

    // Equal values neither signal nor schedule a relayout.
    bar.setType(ZSpatialScaleBar::BT_ScaleLine1);
    bar.setSpatialScale(25);
    bar.setUnit(QStringLiteral("km"));
    bar.setDrawWithScale(true);
    bar.setDrawAsUI(false);
    QCOMPARE(typeSpy.count(), 1);
    QCOMPARE(scaleSpy.count(), 1);
    QVERIFY(!bar.isRelayoutPending());
}

void TestZSpatialScaleBar::labels_data()
{
    QTest::addColumn<double>("spatialScale");
    QTest::addColumn<QStringList>("labels");

    // Every label states its tick's distance to four significant digits.
    QTest::newRow("25") << 25.0 << QStringList { "0", "25", "50", "100" };
    QTest::newRow("2.5") << 2.5 << QStringList { "0", "2.5", "5", "10" };
    QTest::newRow("7.799") << 7.799 << QStringList { "0", "7.799", "15.6", "31.2" };
    QTest::newRow("a saved non-round distance")
        << 7.79852220695 << QStringList { "0", "7.799", "15.6", "31.19" };
    QTest::newRow("123456") << 123456.0 << QStringList { "0", "123500", "246900", "493800" };
    QTest::newRow("0.00012346") << 0.00012346
                                << QStringList { "0", "0.0001235", "0.0002469", "0.0004938" };
    QTest::newRow("0.35") << 0.35 << QStringList { "0", "0.35", "0.7", "1.4" };
    QTest::newRow("0.1") << 0.1 << QStringList { "0", "0.1", "0.2", "0.4" };
    QTest::newRow("0.0001") << 0.0001 << QStringList { "0", "0.0001", "0.0002", "0.0004" };
    QTest::newRow("-2.5") << -2.5 << QStringList { "0", "-2.5", "-5", "-10" };
    QTest::newRow("1e18") << 1e18
                          << QStringList { "0", "1000000000000000000", "2000000000000000000",
                                           "4000000000000000000" };
    // Four times the largest accepted value lies beyond 64 bits and is still stated.
    QTest::newRow("9e18") << 9e18
                          << QStringList { "0", "9000000000000000000", "18000000000000000000",
                                           "36000000000000000000" };
}

void TestZSpatialScaleBar::labels()
{
    QFETCH(double, spatialScale);
    QFETCH(QStringList, labels);

    ZSpatialScaleBar bar;
    bar.setSpatialScale(spatialScale);
    QCOMPARE(bar.spatialScale(), spatialScale);
    QCOMPARE(bar.labelTexts(), labels + QStringList { "km" });
}

void TestZSpatialScaleBar::refusedDistances_data()
{
    QTest::addColumn<double>("value");

    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    QTest::newRow("-infinity") << -std::numeric_limits<double>::infinity();
    QTest::newRow("2^63") << 9223372036854775808.0;
    QTest::newRow("-1e19") << -1e19;
    QTest::newRow("1e300") << 1e300;
}

void TestZSpatialScaleBar::refusedDistances()
{
    QFETCH(double, value);

    ZSpatialScaleBar bar;
    bar.setType(ZSpatialScaleBar::BT_AlternatingScaleBar1);
    bar.setSpatialScale(25);
    QVERIFY(relayout(&bar));
    QSignalSpy spy(&bar, &ZSpatialScaleBar::spatialScaleChanged);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("out of range"));
    bar.setSpatialScale(value);
    QCOMPARE(bar.spatialScale(), 25.0);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!bar.isRelayoutPending());

    // The smallest 64-bit integer itself is accepted.
    bar.setSpatialScale(-9223372036854775808.0);
    QCOMPARE(bar.spatialScale(), -9223372036854775808.0);
    QCOMPARE(bar.labelTexts().at(1), QStringLiteral("-9223000000000000000"));
}

void TestZSpatialScaleBar::refusedDistanceFromQml()
{
    // A saved bar is read back through its QML properties.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("out of range"));
    std::unique_ptr<QObject> object(m_core.createQml(
        "import Zekra 1.0\nZSpatialScaleBar { type: 4; spatialScale: 1e300; unit: \"m\" }"));
    auto *bar = qobject_cast<ZSpatialScaleBar *>(object.get());
    QVERIFY(bar);
    QCOMPARE(bar->spatialScale(), 50.0);
    QCOMPARE(bar->unit(), QStringLiteral("m"));
    QVERIFY(relayout(bar));
    QCOMPARE(bar->labelTexts().at(3), QStringLiteral("200"));
}

void TestZSpatialScaleBar::sizes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withLabels");
    QTest::addColumn<QString>("unit");

    // Each family once with labels, with a unit narrower and wider than half the last label.
    for (int type : { 0, 1, 2 })
        QTest::addRow("scale line %d", type) << type << true << QStringLiteral("km");
    for (int type : { 3, 4, 5, 6, 8, 10 })
        QTest::addRow("bar %d", type) << type << true << QStringLiteral("km");
    QTest::newRow("bar, long unit") << 4 << true << QStringLiteral("kilometres");
    QTest::newRow("bar, empty unit") << 4 << true << QString();
    QTest::newRow("scale line, long unit") << 0 << true << QStringLiteral("kilometres");
    QTest::newRow("scale line, no labels") << 0 << false << QStringLiteral("km");
    QTest::newRow("bar, no labels") << 8 << false << QStringLiteral("kilometres");
}

void TestZSpatialScaleBar::sizes()
{
    QFETCH(int, type);
    QFETCH(bool, withLabels);
    QFETCH(QString, unit);

    ZSpatialScaleBar bar;
    bar.setType(type);
    bar.setDrawWithScale(withLabels);
    bar.setUnit(unit);
    QVERIFY(relayout(&bar));

    const double c = 100;
    QCOMPARE(bar.getPixelPreCentimeter(), c);
    if (!withLabels) {
        QCOMPARE(bar.size(), QSizeF(401, 30));
        return;
    }
    const TextRects r = textRects(bar);
    const double x0 = r.r0.width() / 2;
    const int height = int(0.3 * c + std::max(r.r4.height(), r.r0.height()) + 4);
    const bool scaleLine = type <= 2;
    const int width = scaleLine
        ? int(x0 + 4 * c + r.r4.width() / 2 + 8 + r.ru.width() + 1)
        : int(std::max(x0 + 4 * c + r.r4.width() / 2,
                       x0 + 4 * c + std::max(8.0, r.r4.width() / 2 + 4) + r.ru.width()) +
              1);
    QCOMPARE(bar.size(), QSizeF(width, height));
}

void TestZSpatialScaleBar::centimetreResolution()
{
    ZSpatialScaleBar bar;
    bar.setType(ZSpatialScaleBar::BT_ScaleLine1);
    bar.setDrawWithScale(false);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.getPixelPreCentimeter(), 100.0);
    QCOMPARE(bar.size(), QSizeF(401, 30));

    // The document's resolution is read at each relayout.
    g_document->setDPI(127);
    QCOMPARE(bar.getPixelPreCentimeter(), 50.0);
    bar.setDrawWithScale(true);
    bar.setDrawWithScale(false);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.size(), QSizeF(201, 15));

    // On the screen, four centimetres at its logical resolution.
    const double screenC = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 2.54;
    bar.setDrawAsUI(true);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.getPixelPreCentimeter(), screenC);
    QCOMPARE(bar.size(), QSizeF(int(4 * screenC + 1), int(0.3 * screenC)));
    g_document->setDPI(kDpi);
    QCOMPARE(bar.getPixelPreCentimeter(), screenC);
}

void TestZSpatialScaleBar::undrawnTypes_data()
{
    QTest::addColumn<int>("type");

    QTest::newRow("7") << 7;
    QTest::newRow("9") << 9;
    QTest::newRow("11") << 11;
    QTest::newRow("12") << 12;
}

void TestZSpatialScaleBar::undrawnTypes()
{
    QFETCH(int, type);

    // A bar laid out as a drawn type keeps that size when it turns to an undrawn one.
    ZSpatialScaleBar bar;
    bar.setType(ZSpatialScaleBar::BT_AlternatingScaleBar1);
    QVERIFY(relayout(&bar));
    const QSizeF size = bar.size();
    bar.setType(type);
    bar.setSpatialScale(1000);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.size(), size);
    QVERIFY(isBlank(render(&bar)));
}

void TestZSpatialScaleBar::drawnShapes_data()
{
    // Bars without labels at 100 pixels per centimetre: 401 x 30, the bar from x 0 to 400 and
    // from y 0 to 29.
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<QPoint>>("dark");
    QTest::addColumn<QList<QPoint>>("clear");
    // Points inside the bar that are white (not transparent).
    QTest::addColumn<QList<QPoint>>("white");

    using P = QList<QPoint>;
    QTest::newRow("0: base line, ticks")
        << 0 << P { { 25, 29 }, { 375, 29 }, { 200, 2 }, { 400, 2 }, { 100, 15 } }
        << P { { 25, 15 }, { 100, 3 }, { 300, 3 } } << P();
    QTest::newRow("1: middle line, ticks")
        << 1 << P { { 25, 14 }, { 375, 14 }, { 0, 2 }, { 200, 27 }, { 100, 8 } }
        << P { { 25, 3 }, { 25, 26 }, { 100, 2 }, { 100, 27 } } << P();
    QTest::newRow("2: top line, ticks hanging")
        << 2 << P { { 25, 0 }, { 200, 27 }, { 100, 10 } }
        << P { { 25, 15 }, { 100, 25 }, { 300, 25 } } << P();
    QTest::newRow("3: square wave")
        << 3 << P { { 12, 0 }, { 37, 29 }, { 150, 0 }, { 250, 29 }, { 350, 0 }, { 25, 15 } }
        << P { { 12, 27 }, { 37, 2 }, { 150, 27 }, { 250, 2 }, { 350, 27 } } << P();
    const P blackCells { { 12, 15 }, { 62, 15 }, { 150, 15 }, { 350, 15 }, { 37, 2 } };
    const P whiteCells { { 37, 15 }, { 87, 15 }, { 250, 15 } };
    QTest::newRow("4: black and white cells") << 4 << blackCells << P() << whiteCells;
    QTest::newRow("5: black and white cells") << 5 << blackCells << P() << whiteCells;
    QTest::newRow("6: hollow bar")
        << 6 << P { { 12, 14 }, { 62, 14 }, { 150, 14 }, { 350, 14 }, { 25, 5 }, { 200, 5 } }
        << P { { 37, 14 }, { 250, 14 } } << P { { 37, 14 }, { 12, 5 }, { 250, 22 } };
    QTest::newRow("8: two rows, top first")
        << 8 << P { { 12, 7 }, { 37, 21 }, { 62, 7 }, { 87, 21 }, { 150, 7 }, { 250, 21 } } << P()
        << P { { 12, 21 }, { 37, 7 }, { 150, 21 }, { 250, 7 }, { 350, 21 } };
    QTest::newRow("10: two rows, bottom first")
        << 10 << P { { 12, 21 }, { 37, 7 }, { 62, 21 }, { 87, 7 }, { 150, 21 }, { 250, 7 } } << P()
        << P { { 12, 7 }, { 37, 21 }, { 150, 7 }, { 250, 21 }, { 350, 7 } };
}

void TestZSpatialScaleBar::drawnShapes()
{
    QFETCH(int, type);
    QFETCH(QList<QPoint>, dark);
    QFETCH(QList<QPoint>, clear);
    QFETCH(QList<QPoint>, white);

    ZSpatialScaleBar bar;
    bar.setType(type);
    bar.setDrawWithScale(false);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.size(), QSizeF(401, 30));
    const QImage image = render(&bar);
    for (const QPoint &p : dark)
        QVERIFY2(darkNear(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("%1,%2 not dark").arg(p.x()).arg(p.y())));
    for (const QPoint &p : clear)
        QVERIFY2(!darkNear(image, p.x(), p.y()),
                 qPrintable(QStringLiteral("%1,%2 dark").arg(p.x()).arg(p.y())));
    for (const QPoint &p : white)
        QVERIFY2(image.pixel(p) == qRgba(255, 255, 255, 255),
                 qPrintable(QStringLiteral("%1,%2 not white").arg(p.x()).arg(p.y())));
}

void TestZSpatialScaleBar::labelTextsDrawn()
{
    // Labels above the bar (type 4) and below it (type 5), with segments of a centimetre and
    // of 1.5: text lies in the label band at each tick, the bar starts half a "0" from the
    // left, and nothing lies in the band where no label is.
    for (const QPair<int, double> &row :
         { qMakePair(4, 1.0), qMakePair(5, 1.0), qMakePair(4, 1.5), qMakePair(5, 1.5) }) {
        const int type = row.first;
        const double u = 100 * row.second;
        ZSpatialScaleBar bar;
        bar.setType(type);
        bar.setUnitLength(row.second);
        QVERIFY(relayout(&bar));
        const TextRects r = textRects(bar);
        const int band = int(r.r0.height());
        const int h = int(bar.height());
        const QImage image = render(&bar);
        const bool above = type == 4;
        const int bandTop = above ? 0 : h - band - 1;
        const int barMiddle = above ? (band + 4 + h - 1) / 2 : (h - band - 5) / 2;
        const double x0 = r.r0.width() / 2;

        const QList<double> ticks = bar.tickPositions();
        for (int i = 0; i < 4; ++i) {
            const double k = QList<double> { 0, 1, 2, 4 }.at(i);
            QCOMPARE(ticks.at(i), x0 + u * k);
            const int x = int(x0 + u * k);
            QVERIFY2(darkPixels(image, QRect(x - 8, bandTop, 17, band)) > 0,
                     qPrintable(QStringLiteral("type %1: no label at %2").arg(type).arg(k)));
        }
        QCOMPARE(darkPixels(image, QRect(int(x0 + 3 * u) - 8, bandTop, 17, band)), 0);
        QVERIFY(isDark(image, int(x0) + 2, barMiddle));
        QCOMPARE(qAlpha(image.pixel(0, barMiddle)), 0);
        // The unit after the bar's end: on the bar's bottom line when the labels are above,
        // on its top line when they are below.
        const QRect unitRows = above ? QRect(0, band + 1, 1, h - band - 1) : QRect(0, 0, 1, band);
        QVERIFY(darkPixels(image,
                           QRect(int(x0 + 4 * u) + 8, unitRows.y(), int(r.ru.width()) + 2,
                                 unitRows.height())) > 0);
    }
}

void TestZSpatialScaleBar::destroyedWhileRelayoutPending()
{
    QPointer<ZSpatialScaleBar> bar = new ZSpatialScaleBar;
    bar->setType(ZSpatialScaleBar::BT_ScaleLine2);
    QVERIFY(bar->isRelayoutPending());
    delete bar;
    QVERIFY(!bar);
    // Another bar's relayout runs after the dead one's timer would have fired.
    ZSpatialScaleBar other;
    other.setType(ZSpatialScaleBar::BT_ScaleLine2);
    QVERIFY(relayout(&other));
}

void TestZSpatialScaleBar::roundDistances_data()
{
    QTest::addColumn<double>("perCentimetre");
    QTest::addColumn<double>("round");

    QTest::newRow("2.5") << 2.5 << 2.0;
    QTest::newRow("7.799") << 7.799 << 10.0;
    QTest::newRow("31.196") << 31.196 << 20.0;
    QTest::newRow("0.35") << 0.35 << 0.5;
    QTest::newRow("exactly 5") << 5.0 << 5.0;
    QTest::newRow("0.0003") << 0.0003 << 0.0002;
    QTest::newRow("1.5e6") << 1.5e6 << 2e6;
    QTest::newRow("0") << 0.0 << 0.0;
    QTest::newRow("negative") << -3.0 << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
}

void TestZSpatialScaleBar::roundDistances()
{
    QFETCH(double, perCentimetre);
    QFETCH(double, round);
    QCOMPARE(ZSpatialScaleBar::roundDistance(perCentimetre), round);
}

void TestZSpatialScaleBar::refusedUnitLengths()
{
    ZSpatialScaleBar bar;
    bar.setType(ZSpatialScaleBar::BT_ScaleLine1);
    bar.setDrawWithScale(false);
    bar.setUnitLength(1.5);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.size(), QSizeF(601, 30));
    QSignalSpy spy(&bar, &ZSpatialScaleBar::unitLengthChanged);
    for (double refused : { 0.0, -1.0, 0.001, 1000.0, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN() }) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("out of range"));
        bar.setUnitLength(refused);
    }
    QCOMPARE(bar.unitLength(), 1.5);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!bar.isRelayoutPending());
}

void TestZSpatialScaleBar::linkedTicksMatchTheMap_data()
{
    QTest::addColumn<double>("perCentimetre");
    QTest::addColumn<int>("type");

    for (double scale : { 2.5, 7.799, 31.196, 0.35 }) {
        for (int type : { 0, 1, 2, 3, 4, 5, 6, 8, 10 })
            QTest::addRow("%g km/cm, type %d", scale, type) << scale << type;
    }
}

void TestZSpatialScaleBar::linkedTicksMatchTheMap()
{
    QFETCH(double, perCentimetre);
    QFETCH(int, type);

    // A UTM sheet of 460 x 360 stage units with margins of 30: a map area of 400 units, four
    // centimetres at 254 dpi, that shows perCentimetre kilometres in each centimetre.
    ZMapStage map;
    map.setSpatialReference(ZTestGeo::epsgWkt(32633));
    map.setSize(QSizeF(460, 360));
    map.setSpatialPosition(QRectF(500000, 4000000, perCentimetre * 4000, -perCentimetre * 3000));
    QVERIFY(ZTestCompare::nearRelative(map.kilometresPerCentimetre(), perCentimetre, 1e-12));

    ZSpatialScaleBar bar;
    bar.setType(type);
    bar.setLinkedMap(&map);
    QCOMPARE(bar.linkedMap(), &map);
    QCOMPARE(bar.spatialScale(), ZSpatialScaleBar::roundDistance(perCentimetre));
    QVERIFY(relayout(&bar));

    // Each label's value is the distance its tick covers on the map (bar and map drawn in the
    // same stage units), and the bar is as long as its last tick.
    const auto checkTicks = [&](double tolerance) {
        const QStringList labels = bar.labelTexts();
        const QList<double> ticks = bar.tickPositions();
        for (int i = 1; i < 4; ++i) {
            bool number = false;
            const double value = labels.at(i).toDouble(&number);
            const double onMap =
                map.computeSpatialLength(QPointF(ticks.at(0), 0), QPointF(ticks.at(i), 0)) / 1000;
            if (!number || !ZTestCompare::nearRelative(value, onMap, tolerance))
                return QStringLiteral("label \"%1\" stands at %2 km").arg(labels.at(i)).arg(onMap);
        }
        if (!(bar.width() >= ticks.at(3)))
            return QStringLiteral("bar %1 wide, last tick at %2").arg(bar.width()).arg(ticks.at(3));
        return QString();
    };
    QString fault = checkTicks(1e-9);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The segment stays within about 0.6 to 1.6 centimetres.
    QVERIFY2(bar.unitLength() > 0.6 && bar.unitLength() < 1.6,
             qPrintable(QString::number(bar.unitLength())));

    // The sheet's width typed smaller: the map is drawn 1.72 times larger, and the bar follows.
    QSignalSpy follows(&bar, &ZSpatialScaleBar::unitLengthChanged);
    const QRectF e = map.spatialPosition();
    map.setSpatialPosition(QRectF(e.x(), e.y(), e.width() / 1.72, e.height() / 1.72));
    QVERIFY(follows.count() > 0);
    QVERIFY(relayout(&bar));
    fault = checkTicks(0.005);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    // The sheet resized on the page keeps the map's scale, and the bar with it; a new document
    // resolution changes both alike.
    map.setSize(QSizeF(700, 500));
    g_document->setDPI(300);
    if (bar.isRelayoutPending())
        QVERIFY(relayout(&bar));
    fault = checkTicks(0.005);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    g_document->setDPI(kDpi);

    // Unlinked, the bar keeps its values whatever the map does.
    bar.setLinkedMap(nullptr);
    QVERIFY(!bar.linkedMap());
    const double kept = bar.spatialScale();
    const double length = bar.unitLength();
    map.zoomMapAt(3, map.spatialPosition().center());
    QCOMPARE(bar.spatialScale(), kept);
    QCOMPARE(bar.unitLength(), length);
}

void TestZSpatialScaleBar::crowdedLabelsLeftOut_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("unitLength");
    QTest::addColumn<QList<bool>>("shown");

    QTest::newRow("roomy bar") << 4 << 1.0 << QList<bool> { true, true, true, true };
    QTest::newRow("short segments: one left out")
        << 4 << 0.3 << QList<bool> { true, false, true, true };
    QTest::newRow("very short: only the ends")
        << 0 << 0.1 << QList<bool> { true, false, false, true };
    QTest::newRow("labels below") << 5 << 0.1 << QList<bool> { true, false, false, true };
}

// Labels that would touch their neighbours are left out, never the ends; the drawn boxes
// keep apart.
void TestZSpatialScaleBar::crowdedLabelsLeftOut()
{
    QFETCH(int, type);
    QFETCH(double, unitLength);
    QFETCH(QList<bool>, shown);

    g_document->setDPI(kDpi);
    ZSpatialScaleBar bar;
    bar.setType(type);
    bar.setSpatialScale(7.79852220695);
    bar.setUnitLength(unitLength);
    QVERIFY(relayout(&bar));
    QCOMPARE(bar.shownLabels(), shown);
    const QList<QRectF> boxes = bar.labelBoxes();
    QCOMPARE(boxes.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(boxes.at(i).isNull(), i < 4 && !shown.at(i));
        for (int j = i + 1; j < 5; ++j)
            QVERIFY2(boxes.at(i).isNull() || boxes.at(j).isNull() ||
                         !boxes.at(i).intersects(boxes.at(j)),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    const QImage image = render(&bar);
    QVERIFY(!isBlank(image));
}

ZEKRA_TEST_MAIN(TestZSpatialScaleBar)
#include "tst_zspatialscalebar.moc"
