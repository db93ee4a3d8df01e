// The colour controls of module "Zekra" on the real core, driven by the mouse through their
// windows: the colour bubble reports palette, used-colour, colour-field, kind, gradient and
// eyedropper choices through its signals with the merge ids the receivers rely on, and keeps
// the used colours in ZColorDialogHelper; the colour picker reports the bubble's choice and
// leaves its own colour to the owner; the gradient content paints its stops.
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZDialogRunner.h"
#include "runtime/ZScreenGrabber.h"
#include "view/ZPopup.h"

#include <QDialog>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QSignalSpy>

#include <functional>

namespace {

const QByteArray kWindow = R"(
import QtQuick 2.5
import QtQuick.Window 2.2
import Zekra 1.0

Window {
    width: 500
    height: 300
    visible: true

    Rectangle {
        id: opener
        objectName: "opener"
        x: 20; y: 20; width: 60; height: 26
    }
    ZColorBubble {
        objectName: "bubble"
        parentItem: opener
        popupByItem: opener
    }
    ZColorPicker {
        objectName: "picker"
        x: 300; y: 20; width: 80; height: 25
        color: "#336699"
    }
    ZGradientBackgroundContent {
        objectName: "linear"
        x: 20; y: 200; width: 100; height: 40
        gradientStyle: "线性"
        gradientAngle: 0
        gradientModel: [[0, "#ff0000"], [1, "#0000ff"]]
    }
    ZGradientBackgroundContent {
        objectName: "symmetric"
        x: 150; y: 200; width: 100; height: 40
        gradientStyle: "对称"
        gradientAngle: 0
        gradientModel: ZGradientModel {
            Component.onCompleted: {
                addGradient(0, "#ff0000")
                addGradient(1, "#0000ff")
            }
        }
    }
}
)";

// The item named name inside root (a window or an item), or null.
QQuickItem *find(QObject *root, const QString &name)
{
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        return findItem(window->contentItem(), name);
    auto *item = qobject_cast<QQuickItem *>(root);
    return item ? findItem(item, name) : nullptr;
}

// A drag inside an open popup from one point of item to another, in steps.
void dragInPopup(QQuickItem *item, const QPointF &from, const QPointF &to)
{
    QQuickWindow *window = item->window();
    const QPoint start = item->mapToScene(from).toPoint();
    const QPoint end = item->mapToScene(to).toPoint();
    QTest::mouseMove(window, start);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 4; ++i)
        QTest::mouseMove(window, start + (end - start) * i / 4);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

class FakeGrabber : public ZScreenGrabber
{
public:
    explicit FakeGrabber(const QColor &colour) : m_image(200, 200, QImage::Format_ARGB32)
    {
        m_image.fill(colour);
        setInstance(this);
    }
    ~FakeGrabber() override { setInstance(nullptr); }
    QImage grabScreen() override { return m_image; }

private:
    QImage m_image;
};

// Answers the eyedropper's dialog with a left click at (30, 40) instead of a nested loop.
class ClickingRunner : public ZDialogRunner
{
public:
    ClickingRunner() { setInstance(this); }
    ~ClickingRunner() override { setInstance(nullptr); }
    int run(QDialog &dialog) override
    {
        const QPoint at(30, 40);
        QMouseEvent release(QEvent::MouseButtonRelease, dialog.mapFromGlobal(at), at,
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &release);
        return dialog.result();
    }
};

} // namespace

class TestZColorControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void paletteChoiceIsOneChangeAndBecomesUsed();
    void colourFieldDragSharesOneMergeId();
    void kindTabsReportOnlyAnotherKind();
    void gradientReadAndEdited_data();
    void gradientReadAndEdited();
    void gradientTypeAndNumbers();
    void eyedropperPicksThroughHelper();
    void pickerReportsAndKeepsOwnersColour();
    void gradientContentPaintsStops();
    void hexFieldKeys();

private:
    // The bubble moves into its popup window when it opens: it is found before.
    QQuickItem *bubble() const { return m_bubble; }
    // Opens the bubble of the test window with the given kind and gradient, and returns it.
    QQuickItem *openBubble(int showType, const QVariantList &gradient = QVariantList(),
                           bool noUseAndGradient = true)
    {
        QQuickItem *b = bubble();
        b->setProperty("showType", showType);
        b->setProperty("showNoUse", noUseAndGradient);
        b->setProperty("showGradient", noUseAndGradient);
        b->setProperty("currentColor", QColor(Qt::white));
        b->setProperty("shapeGradients", gradient);
        QMetaObject::invokeMethod(b, "popup");
        if (!b->property("isPopup").toBool() || !b->window())
            return nullptr;
        if (!QTest::qWaitForWindowExposed(b->window()))
            return nullptr;
        return b;
    }

    ZekraCoreFixture m_core;
    QScopedPointer<QQuickWindow> m_window;
    QQuickItem *m_bubble = nullptr;
};

void TestZColorControls::initTestCase()
{
    QVERIFY(m_core.start());
}

void TestZColorControls::cleanupTestCase()
{
    m_core.stop();
}

void TestZColorControls::init()
{
    m_window.reset(qobject_cast<QQuickWindow *>(m_core.createQml(kWindow)));
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
    m_bubble = find(m_window.data(), QStringLiteral("bubble"));
    QVERIFY(m_bubble);
}

void TestZColorControls::cleanup()
{
    ZPopup::closeAllPopups();
    m_window.reset();
}

void TestZColorControls::paletteChoiceIsOneChangeAndBecomesUsed()
{
    QQuickItem *b = openBubble(1);
    QVERIFY(b);
    QSignalSpy changed(b, SIGNAL(colorChanged(QColor, bool, QVariant)));
    QSignalSpy finished(b, SIGNAL(editFinished(QVariant)));
    ZColorDialogHelper helper;
    const QColor chosen = ZColorDialogHelper::builtInDefaultColors().at(33);

    clickInPopup(visibleCell(find(b, QStringLiteral("palette")), 33));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QColor>(), chosen);
    QCOMPARE(changed.at(0).at(1).toBool(), false);
    QCOMPARE(changed.at(0).at(2).toInt(), -1);
    QCOMPARE(finished.count(), 0);
    // The bubble shows the choice at once, without the owner's currentColor changing.
    QCOMPARE(find(b, QStringLiteral("colorPreview"))->property("color").value<QColor>(), chosen);
    QCOMPARE(b->property("currentColor").value<QColor>(), QColor(Qt::white));
    QCOMPARE(helper.usedColor().value(0).value<QColor>(), chosen);

    // The used colour is offered at the front of the used row; choosing the shown colour
    // again sends nothing.
    QCoreApplication::processEvents();
    QQuickItem *used = visibleCell(find(b, QStringLiteral("usedColors")), 0);
    QVERIFY(used);
    QCOMPARE(used->property("cellColor").value<QColor>(), chosen);
    clickInPopup(used);
    QCOMPARE(changed.count(), 1);
}

void TestZColorControls::colourFieldDragSharesOneMergeId()
{
    QQuickItem *b = openBubble(1);
    QVERIFY(b);
    QSignalSpy changed(b, SIGNAL(colorChanged(QColor, bool, QVariant)));
    QSignalSpy finished(b, SIGNAL(editFinished(QVariant)));
    QQuickItem *field = find(b, QStringLiteral("colorField"));
    QVERIFY(field);

    // Dragging from the top right (a saturated colour) down to the bottom (black).
    dragInPopup(field, QPointF(field->width() - 2, 2),
                QPointF(field->width() - 2, field->height() - 1));
    QVERIFY(changed.count() >= 2);
    // Merge ids are whole milliseconds, compared as the history compares them: a QVariant
    // compares doubles fuzzily, and two ids one millisecond apart would pass for one.
    const qlonglong id = changed.first().at(2).toLongLong();
    QVERIFY(id > 0);
    for (const QList<QVariant> &call : qAsConst(changed)) {
        QVERIFY(call.at(1).toBool());
        QCOMPARE(call.at(2).toLongLong(), id);
    }
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toLongLong(), id);
    const QColor last = changed.last().at(0).value<QColor>();
    QVERIFY(last.value() < 5);
    ZColorDialogHelper helper;
    QCOMPARE(helper.usedColor().value(0).value<QColor>(), last);

    // The next drag is another edit.
    dragInPopup(field, QPointF(2, 2), QPointF(field->width() / 2, field->height() / 2));
    QCOMPARE(finished.count(), 2);
    QVERIFY(finished.last().first().toLongLong() != id);
}

void TestZColorControls::kindTabsReportOnlyAnotherKind()
{
    QQuickItem *b = openBubble(1);
    QVERIFY(b);
    QSignalSpy kinds(b, SIGNAL(showTypeActived(int)));
    clickInPopup(find(b, QStringLiteral("kindTab1")));
    QCOMPARE(kinds.count(), 0);
    clickInPopup(find(b, QStringLiteral("kindTab2")));
    clickInPopup(find(b, QStringLiteral("kindTab0")));
    QCOMPARE(kinds.count(), 2);
    QCOMPARE(kinds.at(0).at(0).toInt(), 2);
    QCOMPARE(kinds.at(1).at(0).toInt(), 0);
    QCOMPARE(b->property("showType").toInt(), 0);

    // Without showNoUse and showGradient there is no tab row at all.
    closePopups();
    b = openBubble(1, QVariantList(), false);
    QVERIFY(b);
    QVERIFY(!find(b, QStringLiteral("kindTabs"))->isVisible());
}

void TestZColorControls::gradientReadAndEdited_data()
{
    QTest::addColumn<QVariantList>("gradient");
    const QVariantList head { 1, 45, 80, 10, -20 };
    QTest::newRow("pairs") << (head +
                               QVariantList { QVariantList { 0, "#ff0000" },
                                              QVariantList { 0.5, "#00ff00" },
                                              QVariantList { 1, "#0000ff" } });
    QTest::newRow("flat") << (head + QVariantList { 0, "#ff0000", 0.5, "#00ff00", 1, "#0000ff" });
}

void TestZColorControls::gradientReadAndEdited()
{
    QFETCH(QVariantList, gradient);
    QQuickItem *b = openBubble(2, gradient);
    QVERIFY(b);
    QSignalSpy colours(b, SIGNAL(updateColors(QVariant, QVariant)));
    QSignalSpy finished(b, SIGNAL(editFinished(QVariant)));
    QQuickItem *bar = find(b, QStringLiteral("stopBar"));
    QVERIFY(bar);
    QVERIFY(find(b, QStringLiteral("stopHandle2")));
    QVERIFY(!find(b, QStringLiteral("stopHandle3")));

    // Dragging the middle stop to the right: its new positions with one merge id, in the
    // stops' order, then the end of the edit.
    QQuickItem *middle = find(b, QStringLiteral("stopHandle1"));
    dragInPopup(middle, QPointF(6, 7), QPointF(6 + 40, 7));
    QVERIFY(colours.count() >= 2);
    const qlonglong id = colours.first().at(1).toLongLong();
    QVERIFY(id > 0);
    QCOMPARE(colours.last().at(1).toLongLong(), id);
    QCOMPARE(finished.count(), 1);
    QVariantList stops = colours.last().at(0).toList();
    QCOMPARE(stops.size(), 3);
    QVERIFY(stops.at(1).toList().at(0).toDouble() > 0.6);
    QCOMPARE(stops.at(1).toList().at(1).value<QColor>(), QColor("#00ff00"));
    QCOMPARE(stops.at(2).toList().at(0).toDouble(), 1.0);

    // The colour field now edits the selected (middle) stop.
    colours.clear();
    clickInPopup(visibleCell(find(b, QStringLiteral("palette")), 8 * 4 + 3));
    QCOMPARE(colours.count(), 1);
    QCOMPARE(colours.first().at(1).toInt(), -1);
    stops = colours.first().at(0).toList();
    QCOMPARE(stops.at(1).toList().at(1).value<QColor>(), QColor("#0000ff"));

    // A click on the ramp adds a stop; removing it gives three again.
    colours.clear();
    QQuickItem *ramp = bar->childItems().first();
    clickInPopup(ramp, QPointF(ramp->width() * 0.25, ramp->height() / 2));
    QCOMPARE(colours.count(), 1);
    QCOMPARE(colours.first().at(1).toInt(), -1);
    stops = colours.first().at(0).toList();
    QCOMPARE(stops.size(), 4);
    QVERIFY(qAbs(stops.last().toList().at(0).toDouble() - 0.25) < 0.05);
    clickInPopup(find(b, QStringLiteral("removeStopButton")));
    QCOMPARE(colours.count(), 2);
    QCOMPARE(colours.last().at(0).toList().size(), 3);
}

void TestZColorControls::gradientTypeAndNumbers()
{
    QQuickItem *b = openBubble(
        2,
        QVariantList { 0, 90, 100, 0, 0, QVariantList { 0, "red" }, QVariantList { 1, "blue" } });
    QVERIFY(b);
    QSignalSpy types(b, SIGNAL(updateGradientType(QString)));
    QSignalSpy angles(b, SIGNAL(updateColorsAngle(double, QVariant)));
    QObject *box = find(b, QStringLiteral("gradientTypeBox"));
    QVERIFY(box);
    // The list's choices map to the type names; the type in force sends nothing.
    QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 0)));
    QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 1)));
    QVERIFY(QMetaObject::invokeMethod(box, "activated", Q_ARG(int, 3)));
    QCOMPARE(types.count(), 2);
    QCOMPARE(types.at(0).at(0).toString(), QStringLiteral("Radial"));
    QCOMPARE(types.at(1).at(0).toString(), QStringLiteral("Symmetric"));

    // A typed angle is a single change (-1).
    QQuickItem *angle = find(b, QStringLiteral("angleInput"));
    QVERIFY(angle);
    QQuickWindow *popup = angle->window();
    clickInPopup(angle, QPointF(angle->width() - 20, angle->height() / 2));
    QTest::keyClick(popup, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(popup, Qt::Key_3);
    QTest::keyClick(popup, Qt::Key_0);
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(angles.count(), 1);
    QCOMPARE(angles.first().at(0).toDouble(), 30.0);
    QCOMPARE(angles.first().at(1).toInt(), -1);
}

void TestZColorControls::eyedropperPicksThroughHelper()
{
    QQuickItem *b = openBubble(1);
    QVERIFY(b);
    QSignalSpy changed(b, SIGNAL(colorChanged(QColor, bool, QVariant)));
    const QColor screen(18, 52, 86);
    FakeGrabber grabber(screen);
    ClickingRunner runner;
    clickInPopup(find(b, QStringLiteral("eyedropperButton")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).value<QColor>(), screen);
    QCOMPARE(changed.first().at(2).toInt(), -1);
    ZColorDialogHelper helper;
    QCOMPARE(helper.usedColor().value(0).value<QColor>(), screen);
    // The bubble stays open for more choices.
    QVERIFY(b->property("isPopup").toBool());
}

void TestZColorControls::pickerReportsAndKeepsOwnersColour()
{
    QQuickItem *picker = find(m_window.data(), QStringLiteral("picker"));
    QVERIFY(picker);
    QSignalSpy updates(picker, SIGNAL(updateColor(QColor, bool, QVariant)));
    QTest::mouseClick(m_window.data(), Qt::LeftButton, {}, centreOf(picker));
    auto *b = picker->property("bubble").value<QQuickItem *>();
    QVERIFY(b);
    QVERIFY(b->property("isPopup").toBool());
    QCOMPARE(b->property("currentColor").value<QColor>(), QColor("#336699"));
    QVERIFY(!find(b, QStringLiteral("kindTabs"))->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(b->window()));
    clickInPopup(visibleCell(find(b, QStringLiteral("palette")), 4));
    QCOMPARE(updates.count(), 1);
    QCOMPARE(updates.first().at(0).value<QColor>(),
             ZColorDialogHelper::builtInDefaultColors().at(4));
    QCOMPARE(updates.first().at(1).toBool(), false);
    QCOMPARE(updates.first().at(2).toInt(), -1);
    // The swatch shows what the owner binds, not the choice.
    QCOMPARE(picker->property("color").value<QColor>(), QColor("#336699"));
}

void TestZColorControls::gradientContentPaintsStops()
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->grabWindow().isNull(), 2000);
    QImage frame;
    QQuickItem *linear = find(m_window.data(), QStringLiteral("linear"));
    QQuickItem *symmetric = find(m_window.data(), QStringLiteral("symmetric"));
    auto pixel = [&frame](QQuickItem *item, double fx) {
        return QColor(frame.pixel(item->mapToScene(QPointF(item->width() * fx, 20)).toPoint()));
    };
    // Canvases paint asynchronously: wait for the colours, which the white window has not.
    auto isRed = [](const QColor &c) { return c.red() > 200 && c.blue() < 40; };
    auto isBlue = [](const QColor &c) { return c.blue() > 200 && c.red() < 40; };
    QTRY_VERIFY_WITH_TIMEOUT((frame = m_window->grabWindow(), isBlue(pixel(linear, 0.98))), 3000);
    QVERIFY(isRed(pixel(linear, 0.02)));
    // Symmetric: the first colour on the centre line, the last at both ends.
    QTRY_VERIFY_WITH_TIMEOUT((frame = m_window->grabWindow(), isRed(pixel(symmetric, 0.5))), 3000);
    QVERIFY(isBlue(pixel(symmetric, 0.02)));
    QVERIFY(isBlue(pixel(symmetric, 0.98)));
}

// The hex field: a typed colour is one choice; Ctrl+Z there never puts back the field's text
// alone (without a document nothing changes, so the field keeps showing the bubble's colour);
// Escape puts the shown colour back and closes the bubble.
void TestZColorControls::hexFieldKeys()
{
    QQuickItem *b = openBubble(1);
    QVERIFY(b);
    QSignalSpy changed(b, SIGNAL(colorChanged(QColor, bool, QVariant)));
    QQuickItem *hex = find(b, QStringLiteral("hexInput"));
    QVERIFY(hex);
    QQuickWindow *popup = hex->window();
    auto type = [popup](const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(popup, *c);
    };
    clickInPopup(hex);
    QTRY_VERIFY(hex->hasActiveFocus());
    QTest::keyClick(popup, Qt::Key_A, Qt::ControlModifier);
    type("#00FF00");
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QColor>(), QColor(0, 255, 0));
    QCOMPARE(hex->property("text").toString(), QStringLiteral("#00FF00"));

    // Ctrl+Z: the text field's own undo would bring back the old text over the new colour.
    QTest::keyClick(popup, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(hex->property("text").toString(), QStringLiteral("#00FF00"));
    // Typing the field has not handed on is what Ctrl+Z takes back.
    type("12");
    QVERIFY(hex->property("text").toString() != QStringLiteral("#00FF00"));
    QTest::keyClick(popup, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(hex->property("text").toString(), QStringLiteral("#00FF00"));
    QCOMPARE(changed.count(), 1);

    // Escape: the typed text goes back and the bubble closes.
    type("34");
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!b->property("isPopup").toBool());
    QCOMPARE(hex->property("text").toString(), QStringLiteral("#00FF00"));
    QCOMPARE(changed.count(), 1);
}

ZEKRA_TEST_MAIN(TestZColorControls)
#include "tst_zcolorcontrols.moc"
