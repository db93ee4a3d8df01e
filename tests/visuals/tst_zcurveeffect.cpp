// The curve effect of the shipped library on the real main window: its four tone curves map a
// picture's levels on screen, documents with the older single curve load as its points and
// keep their look, and the effect options show the symbol's histogram, where a point drag is
// one undo step. The picture is five grey stripes of the levels 0, 64, 128, 192 and 255.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZPictureWindowFixture.h"
#include "ZQuickItems.h"
#include "ZTestPictures.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZHistogram.h"
#include "document/ZAttributeEditor.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffect.h"
#include "document/ZSymbolEffectGroup.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QUndoStack>

#include <algorithm>
#include <cmath>

namespace {

const QString kCurveGuid = QStringLiteral("BEDC9974-EDA8-4178-9878-D4159818A5FE");
const QString kIdentity = QStringLiteral("0_0_1_1");
const int kLevels[] = { 0, 64, 128, 192, 255 };
const int kStripeWidth = 48;

QImage stripes()
{
    QImage image(5 * kStripeWidth, 160, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 5; ++i)
        painter.fillRect(i * kStripeWidth, 0, kStripeWidth, 160,
                         QColor(kLevels[i], kLevels[i], kLevels[i]));
    return image;
}

// The single curve the effect drew before it had four: a Catmull-Rom spline through 0,
// shadow, midtone, highlight and 1 at the inputs 0, 1/4, 1/2, 3/4 and 1 (levels / 255).
double sliderCurve(double v, double y1, double y2, double y3)
{
    const auto segment = [](double p0, double p1, double p2, double p3, double f) {
        return 0.5 *
            (2.0 * p1 + (p2 - p0) * f + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f * f +
             (3.0 * p1 - p0 - 3.0 * p2 + p3) * f * f * f);
    };
    const double t = std::clamp(v, 0.0, 1.0) * 4.0;
    double y;
    if (t < 1.0)
        y = segment(-y1, 0.0, y1, y2, t);
    else if (t < 2.0)
        y = segment(0.0, y1, y2, y3, t - 1.0);
    else if (t < 3.0)
        y = segment(y1, y2, y3, 1.0, t - 2.0);
    else
        y = segment(y2, y3, 1.0, 2.0 - y3, t - 3.0);
    return std::clamp(y, 0.0, 1.0);
}

QList<QPointF> parsePoints(const QString &text)
{
    QList<QPointF> points;
    const QStringList parts = text.split(QLatin1Char('_'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        points.append(QPointF(parts.at(i).toDouble(), parts.at(i + 1).toDouble()));
    return points;
}

QList<QPointF> toPoints(const QVariantList &list)
{
    QList<QPointF> points;
    for (const QVariant &value : list)
        points.append(value.toPointF());
    return points;
}

bool samePoints(const QList<QPointF> &a, const QList<QPointF> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a.at(i).x() - b.at(i).x()) > 1e-9 ||
            std::abs(a.at(i).y() - b.at(i).y()) > 1e-9)
            return false;
    }
    return true;
}

QString describe(const QList<QPointF> &points)
{
    QStringList parts;
    for (const QPointF &point : points)
        parts.append(QStringLiteral("(%1, %2)").arg(point.x()).arg(point.y()));
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TestZCurveEffect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void curvesMapLevels_data();
    void curvesMapLevels();
    void sliderDocumentLoadsAsPoints_data();
    void sliderDocumentLoadsAsPoints();
    void panelShowsHistogram();
    void pointDragIsOneStep_data();
    void pointDragIsOneStep();

private:
    // A picture symbol with the curve effect, on the page.
    ZSymbol *addCurvedPicture(ZSymbolEffect **effect);
    // The red, green and blue levels drawn at the middle of each stripe of symbol's picture.
    QVector<QRgb> stripeColours(ZSymbol *symbol) const;
    // Waits until every stripe shows expected (red, green, blue per stripe) within 2 levels;
    // false with the drawn colours printed.
    bool waitForColours(ZSymbol *symbol, const QVector<QRgb> &expected) const;
    // Opens the effect options of symbol (selecting it) and returns their histogram.
    ZHistogram *openHistogram(ZSymbol *symbol);

    ZPictureWindowFixture m_pictures;
    QQuickWindow *m_window = nullptr;
};

void TestZCurveEffect::initTestCase()
{
    QVERIFY(m_pictures.start(stripes()));
    m_window = m_pictures.window();
}

void TestZCurveEffect::cleanupTestCase()
{
    m_window = nullptr;
    m_pictures.stop();
}

void TestZCurveEffect::init()
{
    QVERIFY(m_pictures.newDocument());
}

void TestZCurveEffect::cleanup()
{
    closePopups();
    g_designer->unselectAll();
    while (history().canUndo())
        history().undo();
}

ZSymbol *TestZCurveEffect::addCurvedPicture(ZSymbolEffect **effect)
{
    ZSymbol *symbol = m_pictures.addPicture(QPointF(120, 100));
    if (!symbol)
        return nullptr;
    if (!QTest::qWaitFor([symbol] { return symbol->bbxOnSelf().width() >= 240; }))
        return nullptr;
    history().addSymbolEffect(symbol, kCurveGuid);
    if (!symbol->effect() || symbol->effect()->count() != 1)
        return nullptr;
    *effect = symbol->effect()->effects().constFirst();
    return symbol;
}

QVector<QRgb> TestZCurveEffect::stripeColours(ZSymbol *symbol) const
{
    const QRectF box = symbol->mapRectToScene(symbol->bbxOnSelf());
    const QImage frame = m_window->grabWindow();
    QVector<QRgb> colours;
    for (int i = 0; i < 5; ++i) {
        const QPointF at(box.left() + (i + 0.5) * box.width() / 5, box.center().y());
        colours.append(frame.pixel(at.toPoint()));
    }
    return colours;
}

bool TestZCurveEffect::waitForColours(ZSymbol *symbol, const QVector<QRgb> &expected) const
{
    QVector<QRgb> drawn;
    const auto matches = [&] {
        drawn = stripeColours(symbol);
        for (int i = 0; i < 5; ++i) {
            if (std::abs(qRed(drawn.at(i)) - qRed(expected.at(i))) > 2 ||
                std::abs(qGreen(drawn.at(i)) - qGreen(expected.at(i))) > 2 ||
                std::abs(qBlue(drawn.at(i)) - qBlue(expected.at(i))) > 2)
                return false;
        }
        return true;
    };
    if (QTest::qWaitFor(matches))
        return true;
    for (int i = 0; i < 5; ++i) {
        qWarning("level %d: drawn (%d, %d, %d), expected (%d, %d, %d)", kLevels[i],
                 qRed(drawn.at(i)), qGreen(drawn.at(i)), qBlue(drawn.at(i)), qRed(expected.at(i)),
                 qGreen(expected.at(i)), qBlue(expected.at(i)));
    }
    return false;
}

ZHistogram *TestZCurveEffect::openHistogram(ZSymbol *symbol)
{
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    if (!QTest::qWaitFor([symbol] { return g_designer->editSymbol() == symbol; }))
        return nullptr;
    QQuickItem *loader = findItem(m_window->contentItem(), QStringLiteral("effectOptionLoader"));
    QQuickItem *bubble = loader ? openLoaderBubble(loader) : nullptr;
    if (!bubble)
        return nullptr;
    ZHistogram *histogram = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        histogram = qobject_cast<ZHistogram *>(findItem(bubble, QStringLiteral("curveHistogram")));
        return histogram && histogram->isVisible() && histogram->width() > 100;
    });
    return shown ? histogram : nullptr;
}

void TestZCurveEffect::curvesMapLevels_data()
{
    QTest::addColumn<QVariantMap>("curves");
    // Per stripe: the drawn (red, green, blue).
    QTest::addColumn<QVector<QRgb>>("expected");

    QVector<QRgb> inverted;
    QVector<QRgb> redHalvedThenInverted;
    for (int level : kLevels) {
        inverted.append(qRgb(255 - level, 255 - level, 255 - level));
        redHalvedThenInverted.append(qRgb(255 - level / 2, 255 - level, 255 - level));
    }
    // The shipped curve passes through its points (the stripes lie at their inputs).
    QTest::newRow("new effect: the shipped S")
        << QVariantMap()
        << QVector<QRgb>({ qRgb(0, 0, 0), qRgb(40, 40, 40), qRgb(128, 128, 128),
                           qRgb(216, 216, 216), qRgb(255, 255, 255) });
    QTest::newRow("all channels (0, 1) to (1, 0) inverts")
        << QVariantMap({ { QStringLiteral("rgbPoints"), QStringLiteral("0_1_1_0") } }) << inverted;
    // The channel's own curve first, then the all-channel curve.
    QTest::newRow("red halved, then all inverted")
        << QVariantMap({ { QStringLiteral("rgbPoints"), QStringLiteral("0_1_1_0") },
                         { QStringLiteral("rPoints"), QStringLiteral("0_0_1_0.5") } })
        << redHalvedThenInverted;
}

void TestZCurveEffect::curvesMapLevels()
{
    QFETCH(QVariantMap, curves);
    QFETCH(QVector<QRgb>, expected);

    ZSymbolEffect *effect = nullptr;
    ZSymbol *symbol = addCurvedPicture(&effect);
    QVERIFY(symbol && effect);
    QObject *values = effect->attribute();
    QVERIFY(values);
    if (curves.isEmpty()) {
        // A new effect: the S on the all-channel curve, the others straight, no older curve.
        const QString shipped = values->property("rgbPoints").toString();
        QVERIFY2(samePoints(parsePoints(shipped),
                            { QPointF(0, 0), QPointF(0.25, 40 / 255.0), QPointF(0.5, 128 / 255.0),
                              QPointF(0.75, 216 / 255.0), QPointF(1, 1) }),
                 qPrintable(shipped));
        for (const char *name : { "rPoints", "gPoints", "bPoints" })
            QCOMPARE(values->property(name).toString(), kIdentity);
        for (const char *name : { "channel", "shadow", "midtone", "highlight" })
            QCOMPARE(values->property(name).toInt(), -1);
    }
    for (auto it = curves.constBegin(); it != curves.constEnd(); ++it)
        history().modifyItemAttribute(effect, it.key(), it.value());
    g_designer->unselectAll();
    QVERIFY(waitForColours(symbol, expected));
}

void TestZCurveEffect::sliderDocumentLoadsAsPoints_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("curve");

    QTest::newRow("all channels") << 0 << QStringLiteral("rgbPoints");
    QTest::newRow("green") << 2 << QStringLiteral("gPoints");
}

// The effect reads the attributes of an older document (the sliders, without points), as a
// document or a pasted copy gives them to its loader.
void TestZCurveEffect::sliderDocumentLoadsAsPoints()
{
    QFETCH(int, channel);
    QFETCH(QString, curve);
    const int shadow = 20;
    const int midtone = 100;
    const int highlight = 230;

    ZSymbolEffect *effect = nullptr;
    ZSymbol *symbol = addCurvedPicture(&effect);
    QVERIFY(symbol && effect);
    QJsonObject json;
    QVERIFY(effect->onSerialize(json, false));
    json.insert(QStringLiteral("attributes"),
                QJsonObject({ { QStringLiteral("channel"), channel },
                              { QStringLiteral("shadow"), shadow },
                              { QStringLiteral("midtone"), midtone },
                              { QStringLiteral("highlight"), highlight } }));
    QVERIFY(effect->onSerialize(json, true));

    // The five points on the channel's curve, the other curves straight, the sliders gone.
    QObject *values = effect->attribute();
    const QList<QPointF> five { QPointF(0, 0), QPointF(0.25, shadow / 255.0),
                                QPointF(0.5, midtone / 255.0), QPointF(0.75, highlight / 255.0),
                                QPointF(1, 1) };
    QTRY_COMPARE(values->property("channel").toInt(), -1);
    for (const char *name : { "rgbPoints", "rPoints", "gPoints", "bPoints" }) {
        const QString text = values->property(name).toString();
        if (curve == QLatin1String(name))
            QVERIFY2(samePoints(parsePoints(text), five), qPrintable(text));
        else
            QCOMPARE(text, kIdentity);
    }
    for (const char *name : { "shadow", "midtone", "highlight" })
        QCOMPARE(values->property(name).toInt(), -1);

    // The picture looks as the sliders drew it.
    QVector<QRgb> expected;
    for (int level : kLevels) {
        const int mapped = qRound(
            255 * sliderCurve(level / 255.0, shadow / 255.0, midtone / 255.0, highlight / 255.0));
        expected.append(channel == 0 ? qRgb(mapped, mapped, mapped) : qRgb(level, mapped, level));
    }
    QVERIFY(waitForColours(symbol, expected));

    // The panel shows the five points.
    ZHistogram *histogram = openHistogram(symbol);
    QVERIFY(histogram);
    if (channel == 0) {
        QVERIFY2(samePoints(toPoints(histogram->rgbControlPoints()), five),
                 qPrintable(describe(toPoints(histogram->rgbControlPoints()))));
    } else {
        QVERIFY2(samePoints(toPoints(histogram->gControlPoints()), five),
                 qPrintable(describe(toPoints(histogram->gControlPoints()))));
    }
    closePopups();

    // Converted once: the saved form reads back with the curve edited since.
    history().modifyItemAttribute(effect, curve, QStringLiteral("0_1_1_0"));
    QJsonObject saved;
    QVERIFY(effect->onSerialize(saved, false));
    ZSymbolEffect *reloaded = nullptr;
    QVERIFY(addCurvedPicture(&reloaded));
    QVERIFY(reloaded->onSerialize(saved, true));
    QCoreApplication::processEvents();
    QCOMPARE(reloaded->attribute()->property(qPrintable(curve)).toString(),
             QStringLiteral("0_1_1_0"));
    QCOMPARE(reloaded->attribute()->property("channel").toInt(), -1);
}

// The effect options show the histogram of the symbol's picture: five stripes of 48 x 160
// pixels fill the five levels' bins of the grey values.
void TestZCurveEffect::panelShowsHistogram()
{
    ZSymbolEffect *effect = nullptr;
    ZSymbol *symbol = addCurvedPicture(&effect);
    QVERIFY(symbol && effect);
    ZHistogram *histogram = openHistogram(symbol);
    QVERIFY(histogram);
    QCOMPARE(histogram->showMode(), QStringLiteral("rgb"));
    QVERIFY(histogram->source());
    QCOMPARE(histogram->source()->window(), m_window);

    const int stripe = kStripeWidth * 160;
    QTRY_VERIFY2(histogram->maxValue() >= stripe * 9 / 10,
                 qPrintable(QString::number(histogram->maxValue())));
    const QVector<int> bins = histogram->bins();
    qlonglong atLevels = 0;
    for (int level : kLevels) {
        QVERIFY2(bins.at(level) >= stripe * 9 / 10,
                 qPrintable(QStringLiteral("%1: %2").arg(level).arg(bins.at(level))));
        atLevels += bins.at(level);
    }
    qlonglong all = 0;
    for (int count : bins)
        all += count;
    QVERIFY2(atLevels >= all * 95 / 100,
             qPrintable(QStringLiteral("%1 of %2").arg(atLevels).arg(all)));

    // The channel choice shows the red channel's curve.
    QQuickItem *red =
        findItem(histogram->window()->contentItem(), QStringLiteral("curveChannel_1"));
    QVERIFY(red);
    clickInPopup(red);
    QTRY_COMPARE(histogram->showMode(), QStringLiteral("r"));

    QVERIFY(waitForStillWindowAndPopups(m_window));
    const QImage image = ZTestPictures::windowWithPopups(m_window, m_window->grabWindow());
    QVERIFY(!ZPageViewFixture::saveScreenshot(image, QStringLiteral("curve-panel")).isEmpty());

    // The panel closed and the effect taken off with a grab under way: the panel lets go of
    // the picture's copy, which leaves the page view, and the page goes on drawing.
    QPointer<ZHistogram> panelHistogram = histogram;
    QPointer<QQuickItem> copy = histogram->source();
    histogram->setShowMode(QStringLiteral("g"));
    histogram->grabImage();
    closePopups();
    while (history().canUndo())
        history().undo();
    QVERIFY(!symbol->effect() || symbol->effect()->count() == 0);
    QTRY_VERIFY(!panelHistogram || !panelHistogram->source());
    QVERIFY(!copy || !copy->parentItem());
    QVERIFY(waitForFrame(m_window));
}

void TestZCurveEffect::pointDragIsOneStep_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("curve");
    // The pressed point of the curve, in the unit square.
    QTest::addColumn<QPointF>("pressed");
    QTest::addColumn<int>("expectedCount");

    // The shipped S's second point, moved.
    QTest::newRow("all channels: a point moved")
        << 0 << QStringLiteral("rgbPoints") << QPointF(0.25, 40 / 255.0) << 5;
    // A press on the straight red curve adds a point there, which the drag moves.
    QTest::newRow("red: a point added on the curve")
        << 1 << QStringLiteral("rPoints") << QPointF(0.5, 0.5) << 3;
}

void TestZCurveEffect::pointDragIsOneStep()
{
    QFETCH(int, channel);
    QFETCH(QString, curve);
    QFETCH(QPointF, pressed);
    QFETCH(int, expectedCount);

    ZSymbolEffect *effect = nullptr;
    ZSymbol *symbol = addCurvedPicture(&effect);
    QVERIFY(symbol && effect);
    QObject *values = effect->attribute();
    const QString before = values->property(qPrintable(curve)).toString();
    ZHistogram *histogram = openHistogram(symbol);
    QVERIFY(histogram);
    QQuickWindow *popup = histogram->window();
    if (channel != 0) {
        QQuickItem *choice =
            findItem(popup->contentItem(), QStringLiteral("curveChannel_%1").arg(channel));
        QVERIFY(choice);
        clickInPopup(choice);
        QTRY_COMPARE(histogram->showMode(), QStringLiteral("r"));
    }
    QVERIFY(waitForFrame(popup));

    QUndoStack *stack = history().undoStack();
    const int start = stack->index();
    const qreal w = histogram->width();
    const qreal h = histogram->height();
    const QPoint from =
        histogram->mapToScene(QPointF(w * pressed.x(), h - h * pressed.y())).toPoint();
    const QPoint to = from - QPoint(0, qRound(h / 5));
    QTest::mouseMove(popup, from);
    QTest::mousePress(popup, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(popup, from + (to - from) * step / 5);
    QTest::mouseRelease(popup, Qt::LeftButton, {}, to);

    QCOMPARE(stack->index(), start + 1);
    const QList<QPointF> after = parsePoints(values->property(qPrintable(curve)).toString());
    QCOMPARE(after.size(), expectedCount);
    // The dragged point went up by a fifth of the height.
    const auto moved = std::find_if(after.cbegin(), after.cend(), [&](const QPointF &point) {
        return std::abs(point.x() - pressed.x()) < 0.02;
    });
    QVERIFY2(moved != after.cend(), qPrintable(describe(after)));
    QVERIFY2(std::abs(moved->y() - (pressed.y() + 0.2)) < 0.02, qPrintable(describe(after)));

    history().undo();
    QCOMPARE(values->property(qPrintable(curve)).toString(), before);
    QTRY_VERIFY(samePoints(
        toPoints(histogram->property(qPrintable(curve.left(curve.size() - 6) + "ControlPoints"))
                     .toList()),
        parsePoints(before)));
}

ZEKRA_TEST_MAIN(TestZCurveEffect)
#include "tst_zcurveeffect.moc"
