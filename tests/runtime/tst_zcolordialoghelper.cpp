// The colour dialog helper: the used colours and palette shared by all helpers, the current
// colour with its hue, saturation and lightness, the current-instance pointer, the remembered
// window, and the eyedropper (its full-screen dialog fed with a prepared screen picture).
//
// The helper's shared state lives for the whole process, so the slots run in order: the
// palette test must see the first helper ever made, and the core starts only at the end.
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/Globals.h"
#include "runtime/ScreenDialog.h"
#include "runtime/ZColorDialogHelper.h"
#include "runtime/ZDialogRunner.h"
#include "runtime/ZLogger.h"
#include "runtime/ZScreenGrabber.h"
#include "view/ZPopup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {
// Turns the variants handed to QML back into colours, in the same order, so that a whole list can
// be compared at once. A value that cannot be converted stays in the list as an invalid colour, so
// it shows up as a mismatch.
QList<QColor> colorsOf(const QVariantList &list)
{
    QList<QColor> colors;
    for (const QVariant &value : list)
        colors.append(value.value<QColor>());
    return colors;
}

QList<QColor> colorsOf(const QStringList &names)
{
    QList<QColor> colors;
    for (const QString &name : names)
        colors.append(QColor(name));
    return colors;
}

// Fills the used list with nine colours that no test case uses, so each case starts from a
// known list.
const QStringList kFillers = { "#0a0a01", "#0a0a02", "#0a0a03", "#0a0a04", "#0a0a05",
                               "#0a0a06", "#0a0a07", "#0a0a08", "#0a0a09" };
// The fillers go in oldest first, so #0a0a09 ends at the front and #0a0a01 at the back. The rows
// of usedColors_data count on that order and on the nine fillers pushing out whatever earlier
// slots left in the shared list.
void fillUsedColors(ZColorDialogHelper &helper)
{
    for (const QString &name : kFillers)
        helper.appendUsedColor(QColor(name));
}

// A screen picture whose every pixel differs from the others (x in red, y in green, the high
// bits in blue), half transparent so that a picked colour shows it was made opaque.
QImage syntheticScreen(int width, int height)
{
    // The format is not premultiplied: at alpha 128 a premultiplied image would round the
    // channels, and the picked colours would no longer equal syntheticColor().
    QImage image(width, height, QImage::Format_ARGB32);
    // Pixel (300, 260) gets red 300 & 255 = 44, green 260 & 255 = 4 and blue (1 << 4) | 1 = 17.
    // The blue value has four bits for each axis, so pixels stay distinct up to 4096 by 4096.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x & 0xff, y & 0xff, ((x >> 8) << 4) | (y >> 8), 128));
    return image;
}

// The colour a pick at p must give: the formula of syntheticScreen() with full alpha. The two have
// to be changed together.
QColor syntheticColor(const QPoint &p)
{
    return QColor(p.x() & 0xff, p.y() & 0xff, ((p.x() >> 8) << 4) | (p.y() >> 8));
}

// Registers itself as the screen grabber for as long as it lives and clears the registration at
// its end. ScreenDialog takes its picture while it is being constructed, so a test must create the
// fake before the dialog, or before the grabColor() call that makes one.
class FakeGrabber : public ZScreenGrabber
{
public:
    explicit FakeGrabber(const QImage &image) : m_image(image) { setInstance(this); }
    ~FakeGrabber() override { setInstance(nullptr); }
    QImage grabScreen() override
    {
        ++calls;
        return m_image;
    }
    int calls = 0;

private:
    QImage m_image;
};

// Answers the dialog through a scripted action instead of a nested event loop.
class FakeRunner : public ZDialogRunner
{
public:
    // The action is stored before the constructor body registers the runner. The tests pass
    // lambdas that capture their locals by reference, so a runner must not be used after those
    // locals are gone.
    explicit FakeRunner(std::function<void(QDialog &)> action) : m_action(std::move(action))
    {
        setInstance(this);
    }
    ~FakeRunner() override { setInstance(nullptr); }
    // Runs inside the caller's grabColor(), where a real dialog would block. The action has to end
    // the dialog through its events; if it does not, result() keeps its initial value, which
    // equals QDialog::Rejected.
    int run(QDialog &dialog) override
    {
        ++calls;
        m_action(dialog);
        return dialog.result();
    }
    int calls = 0;

private:
    std::function<void(QDialog &)> m_action;
};

// Sends a release without a press before it, since the release is what the dialog acts on. The
// buttons argument is empty because a release event lists the buttons still held down. Delivery is
// synchronous, so the dialog's outcome can be read as soon as this returns.
void releaseMouse(QWidget &widget, Qt::MouseButton button, const QPoint &globalPos)
{
    QMouseEvent event(QEvent::MouseButtonRelease, widget.mapFromGlobal(globalPos), globalPos,
                      button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Also synchronous: a dialog that closes on the key has its result set when this returns.
void pressKey(QWidget &widget, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// Moves the pointer; false when the display does not let the program move it.
bool moveCursor(const QPoint &pos)
{
    // setPos() reports nothing, so the position is read back to learn whether the move took
    // effect.
    QCursor::setPos(pos);
    return QCursor::pos() == pos;
}
} // namespace

// Qt Test runs the private slots in the order they are declared here, so this list sets the
// sequence and the order of the definitions does not matter. A slot with a matching _data slot
// runs once for each row, and the helper's shared lists carry over from row to row as well as from
// slot to slot.
class TestZColorDialogHelper : public QObject
{
    Q_OBJECT

private slots:
    void paletteLoadedOnceByFirstHelper();
    void defaultPaletteEntriesAreFound();
    void paletteEditing();
    void windowPosition();
    void usedColors_data();
    void usedColors();
    void usedColorsSharedBetweenHelpers();
    void recordUsedColor_data();
    void recordUsedColor();
    void recordUsedColorWithoutHelper();
    void currentInstance();
    void currentColorHsl_data();
    void currentColorHsl();
    void currentColorSignals();
    void sharedTagAndGridContentY();
    void randomColorIsOpaqueAndVaries();

    void systemGrabberTakesScreen();
    void panelOrigin_data();
    void panelOrigin();
    void mousePick_data();
    void mousePick();
    void keyboardPick();
    void paintShowsPanel();
    void grabColor_data();
    void grabColor();
    void grabColorSurvivesDestroyedHelper_data();
    void grabColorSurvivesDestroyedHelper();
    void nullGrabReportsAndOnlyCancels();
    void qmlCallsEyedropper();

    // Qt Test calls this by its name after the last test slot, also when earlier slots failed.
    void cleanupTestCase();

private:
    // Constructed with the test object but started in nullGrabReportsAndOnlyCancels().
    // qmlCallsEyedropper() then uses the engine of that running core, so it has to stay behind
    // that slot.
    ZekraCoreFixture m_core;
};

// Proves the single load by emptying the palette through one helper and then making another: if
// the constructor loaded the defaults each time, the second helper would not see an empty list.
void TestZColorDialogHelper::paletteLoadedOnceByFirstHelper()
{
    // Shows that no helper is registered yet. It cannot show that none was ever made, which is why
    // this slot must keep its place at the head of the list.
    QCOMPARE(ZColorDialogHelper::currentInstance(), nullptr);
    {
        ZColorDialogHelper first;
        QCOMPARE(colorsOf(first.defaultColors()), ZColorDialogHelper::builtInDefaultColors());
        QSignalSpy cleared(&first, &ZColorDialogHelper::defaultColorChanged);
        first.clearDefaultColor();
        QCOMPARE(cleared.count(), 1);
        QVERIFY(first.defaultColors().isEmpty());
    }
    // Later helpers do not load the defaults again.
    ZColorDialogHelper later;
    QVERIFY(later.defaultColors().isEmpty());
    QSignalSpy reset(&later, &ZColorDialogHelper::defaultColorChanged);
    // Besides testing the reset, this puts the built-in palette back into the shared state that
    // the following slots inherit.
    later.resetDefaultColor();
    QCOMPARE(reset.count(), 1);
    QCOMPARE(colorsOf(later.defaultColors()), ZColorDialogHelper::builtInDefaultColors());
}

void TestZColorDialogHelper::defaultPaletteEntriesAreFound()
{
    // The palette the helper offers: opaque entries, each found at its own index, so that
    // adding a palette colour again changes nothing.
    ZColorDialogHelper helper;
    // The palette is shared by the whole process, so the test sets a known state instead of
    // relying on what an earlier slot left.
    helper.resetDefaultColor();
    const QList<QColor> palette = colorsOf(helper.defaultColors());
    QVERIFY(!palette.isEmpty());
    QSignalSpy changed(&helper, &ZColorDialogHelper::defaultColorChanged);
    for (int i = 0; i < palette.size(); ++i) {
        QCOMPARE(palette.at(i).alpha(), 255);
        // addDefaultColor() returns the index of the colour whether it was added or already there.
        // This also rules out repeated palette entries: one colour cannot give two different
        // indexes, so one of the two comparisons would fail.
        QCOMPARE(helper.addDefaultColor(palette.at(i)), i);
    }
    QCOMPARE(changed.count(), 0);
}

void TestZColorDialogHelper::paletteEditing()
{
    ZColorDialogHelper helper;
    helper.resetDefaultColor();
    const QList<QColor> palette = colorsOf(helper.defaultColors());
    // The entry at index 3 is used below, so the palette needs at least four colours.
    QVERIFY(palette.size() > 3);
    const QColor fresh("#123456");
    // Were the colour in the palette already, adding it would return its old index and emit
    // nothing, and the counts below would be off.
    QVERIFY(!palette.contains(fresh));
    QSignalSpy changed(&helper, &ZColorDialogHelper::defaultColorChanged);

    // New: appended at the old length, once.
    QCOMPARE(helper.addDefaultColor(fresh), palette.size());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(helper.defaultColors().size(), palette.size() + 1);
    QCOMPARE(helper.addDefaultColor(fresh), palette.size());
    QCOMPARE(changed.count(), 1);

    // Removing moves the later entries up; removing an absent colour is silent.
    helper.removeDefaultColor(palette.first());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(colorsOf(helper.defaultColors()), palette.mid(1) << fresh);
    // With the first entry gone, the colour from old index 3 is found at index 2. It is found
    // rather than added, so the signal count stays at 2.
    QCOMPARE(helper.addDefaultColor(palette.at(3)), 2);
    helper.removeDefaultColor(palette.first());
    QCOMPARE(changed.count(), 2);

    helper.clearDefaultColor();
    QCOMPARE(helper.addDefaultColor(palette.at(3)), 0);
    // The four signals are the first add of the new colour, the removal of the first entry, the
    // clearing, and the add into the empty list. The repeated add, the lookup and the second
    // removal emitted none.
    QCOMPARE(changed.count(), 4);

    helper.resetDefaultColor();
    QCOMPARE(colorsOf(helper.defaultColors()), palette);
    QCOMPARE(palette, ZColorDialogHelper::builtInDefaultColors());
}

void TestZColorDialogHelper::windowPosition()
{
    ZColorDialogHelper a;
    ZColorDialogHelper b;
    QQuickItem first;
    // Held by pointer so that it can be destroyed in the middle of the test, while it is still the
    // remembered item.
    auto second = std::make_unique<QQuickItem>();

    // Nothing remembered yet: the null item is the remembered one.
    QVERIFY(a.hasWindowPosition(nullptr));
    QVERIFY(!a.hasWindowPosition(&first));

    a.setWindowPosition(&first, QPointF(10, 20));
    // Stored through one helper and read through the other: the remembered pair is shared, not
    // kept per object.
    QVERIFY(b.hasWindowPosition(&first));
    QCOMPARE(b.getWindowPosition(&first), QPointF(10, 20));
    QVERIFY(!b.hasWindowPosition(second.get()));
    // An item that is not remembered reads as (0, 0), which is also a valid position.
    // hasWindowPosition() is what tells the two apart.
    QCOMPARE(b.getWindowPosition(second.get()), QPointF(0, 0));
    QVERIFY(!b.hasWindowPosition(nullptr));

    // One pair only: remembering the second item forgets the first.
    b.setWindowPosition(second.get(), QPointF(-5, 7.5));
    QVERIFY(!a.hasWindowPosition(&first));
    QCOMPARE(a.getWindowPosition(&first), QPointF(0, 0));
    QCOMPARE(a.getWindowPosition(second.get()), QPointF(-5, 7.5));

    // A destroyed item is not mistaken for a new one made at its address.
    second.reset();
    QQuickItem third;
    QVERIFY(!a.hasWindowPosition(&third));
    QCOMPARE(a.getWindowPosition(&third), QPointF(0, 0));
}

// Each row starts from the nine fillers with #0a0a09 in front. A row lists as many entries from
// the front as it needs, so the first filler after the new colours shows that nothing slipped in
// between.
void TestZColorDialogHelper::usedColors_data()
{
    QTest::addColumn<QStringList>("appended");
    // The list's front after the appends; the rest holds earlier colours.
    QTest::addColumn<QStringList>("front");

    QTest::newRow("one colour goes to the front")
        << QStringList { "#112233" } << QStringList { "#112233", "#0a0a09" };
    QTest::newRow("ten distinct keep the last nine, newest first")
        << QStringList { "#000001", "#000002", "#000003", "#000004", "#000005",
                         "#000006", "#000007", "#000008", "#000009", "#00000a" }
        << QStringList { "#00000a", "#000009", "#000008", "#000007", "#000006",
                         "#000005", "#000004", "#000003", "#000002" };
    // After three appends the front reads 3, 2, 1. Appending 1 again takes it out of third place
    // and puts it first, giving 1, 3, 2 and then the newest filler.
    QTest::newRow("appending a used colour moves it to the front")
        << QStringList { "#000001", "#000002", "#000003", "#000001" }
        << QStringList { "#000001", "#000003", "#000002", "#0a0a09" };
    // The colour in last place moves to the front, so the list still holds nine entries and no
    // other filler is dropped; #0a0a02 becomes the last.
    QTest::newRow("the oldest colour appended again is kept")
        << QStringList { "#0a0a01" }
        << QStringList { "#0a0a01", "#0a0a09", "#0a0a08", "#0a0a07", "#0a0a06",
                         "#0a0a05", "#0a0a04", "#0a0a03", "#0a0a02" };
    QTest::newRow("the same colour twice")
        << QStringList { "#445566", "#445566" } << QStringList { "#445566", "#0a0a09" };
}

void TestZColorDialogHelper::usedColors()
{
    QFETCH(QStringList, appended);
    QFETCH(QStringList, front);
    ZColorDialogHelper helper;
    fillUsedColors(helper);
    QSignalSpy changed(&helper, &ZColorDialogHelper::usedColorChanged);

    for (const QString &name : appended)
        helper.appendUsedColor(QColor(name));

    // Every append emits, even when the colour is already at the front: the row with the same
    // colour twice expects two signals.
    QCOMPARE(changed.count(), appended.size());
    const QList<QColor> used = colorsOf(helper.usedColor());
    QCOMPARE(used.size(), ZColorDialogHelper::kMaxUsedColors);
    QCOMPARE(used.mid(0, front.size()), colorsOf(front));
    // Checks the whole list, beyond the part given in the row, for a colour left behind at its old
    // place.
    for (const QColor &color : used)
        QCOMPARE(used.count(color), 1);
}

void TestZColorDialogHelper::usedColorsSharedBetweenHelpers()
{
    ZColorDialogHelper a;
    ZColorDialogHelper b;
    QSignalSpy spyA(&a, &ZColorDialogHelper::usedColorChanged);
    QSignalSpy spyB(&b, &ZColorDialogHelper::usedColorChanged);

    a.appendUsedColor(QColor("#abcdef"));
    QCOMPARE(spyA.count(), 1);
    // The signal comes from the helper that was called. The other helper's list has changed as
    // well, but its listeners are not told.
    QCOMPARE(spyB.count(), 0);
    QCOMPARE(b.usedColor(), a.usedColor());
    QCOMPARE(b.usedColor().first().value<QColor>(), QColor("#abcdef"));

    // A helper made later sees the same list.
    ZColorDialogHelper later;
    QCOMPARE(later.usedColor(), a.usedColor());
}

void TestZColorDialogHelper::recordUsedColor_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("recorded");
    QTest::newRow("opaque new colour") << QColor("#102030") << true;
    QTest::newRow("half transparent colour") << QColor(16, 32, 48, 128) << true;
    QTest::newRow("transparent colour") << QColor(16, 32, 48, 0) << false;
    // After the fill this colour sits in the middle of the list. appendUsedColor() would bring it
    // to the front; recordUsedColor() leaves the order alone.
    QTest::newRow("colour already used is not moved") << QColor("#0a0a05") << false;
    QTest::newRow("invalid colour") << QColor() << false;
}

// The slot has the same name as the free function it tests and hides it inside the class, so the
// call needs the leading :: to reach the function.
void TestZColorDialogHelper::recordUsedColor()
{
    QFETCH(QColor, color);
    QFETCH(bool, recorded);
    ZColorDialogHelper other;
    // Made last, so it is the current instance, through which recordUsedColor() sends its signal.
    // Swapping the two declarations would swap the expected signal counts.
    ZColorDialogHelper current;
    fillUsedColors(current);
    const QList<QColor> before = colorsOf(current.usedColor());
    QSignalSpy spyCurrent(&current, &ZColorDialogHelper::usedColorChanged);
    QSignalSpy spyOther(&other, &ZColorDialogHelper::usedColorChanged);

    ::recordUsedColor(color);

    const QList<QColor> after = colorsOf(current.usedColor());
    if (recorded) {
        // Comparing colours includes the alpha, so the half transparent row also proves that the
        // colour is stored with its alpha of 128.
        QCOMPARE(after.first(), color);
        // The other eight entries keep their order, and the oldest one falls off the end.
        QCOMPARE(after.mid(1), before.mid(0, ZColorDialogHelper::kMaxUsedColors - 1));
        QCOMPARE(spyCurrent.count(), 1);
    } else {
        QCOMPARE(after, before);
        QCOMPARE(spyCurrent.count(), 0);
    }
    QCOMPARE(spyOther.count(), 0);
}

// Making and destroying a helper leaves the current instance null whatever ran before. The colour
// must then go into the shared list with no helper alive to send a signal, and a helper made
// afterwards must find it there.
void TestZColorDialogHelper::recordUsedColorWithoutHelper()
{
    {
        ZColorDialogHelper passing;
    }
    QCOMPARE(ZColorDialogHelper::currentInstance(), nullptr);

    ::recordUsedColor(QColor("#fedcba"));
    QCOMPARE(ZColorDialogHelper::currentInstance(), nullptr);
    ZColorDialogHelper reader;
    QCOMPARE(reader.usedColor().first().value<QColor>(), QColor("#fedcba"));
}

// The helpers are held by unique_ptr so that each can be destroyed at a chosen moment, out of the
// order in which they were made.
void TestZColorDialogHelper::currentInstance()
{
    auto a = std::make_unique<ZColorDialogHelper>();
    QCOMPARE(a->parent(), nullptr);
    QCOMPARE(ZColorDialogHelper::currentInstance(), a.get());
    auto b = std::make_unique<ZColorDialogHelper>();
    QCOMPARE(ZColorDialogHelper::currentInstance(), b.get());
    // Any helper's end clears it, even while a later helper lives: never a dangling pointer.
    a.reset();
    QCOMPARE(ZColorDialogHelper::currentInstance(), nullptr);
    auto c = std::make_unique<ZColorDialogHelper>();
    QCOMPARE(ZColorDialogHelper::currentInstance(), c.get());
    c.reset();
    QCOMPARE(ZColorDialogHelper::currentInstance(), nullptr);
}

// Qt gives black, white and grey a hue of -1, while the helper must offer 0. For the HSV row the
// largest channel is 0.8 and the smallest 0.8 * (1 - 0.5) = 0.4, so the lightness is (0.8 + 0.4) /
// 2 = 0.6.
void TestZColorDialogHelper::currentColorHsl_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<double>("hue");
    QTest::addColumn<double>("saturation");
    QTest::addColumn<double>("lightness");
    QTest::newRow("black") << QColor(Qt::black) << 0.0 << 0.0 << 0.0;
    QTest::newRow("white") << QColor(Qt::white) << 0.0 << 0.0 << 1.0;
    QTest::newRow("grey") << QColor("#808080") << 0.0 << 0.0 << 128.0 / 255.0;
    QTest::newRow("red") << QColor(Qt::red) << 0.0 << 1.0 << 0.5;
    // The hue is a fraction of the full circle: blue lies at 240 of 360 degrees, which is 2 / 3.
    QTest::newRow("blue") << QColor("#0000ff") << 2.0 / 3.0 << 1.0 << 0.5;
    // The saturation is the HSV one (the HSL saturation of this colour is 0.5 / 0.8 = 0.625).
    QTest::newRow("hsv colour") << QColor::fromHsvF(0.25, 0.5, 0.8) << 0.25 << 0.5 << 0.6;
    QTest::newRow("no colour") << QColor() << 0.0 << 0.0 << 0.0;
}

void TestZColorDialogHelper::currentColorHsl()
{
    QFETCH(QColor, color);
    QFETCH(double, hue);
    QFETCH(double, saturation);
    QFETCH(double, lightness);
    ZColorDialogHelper helper;
    helper.setCurrentColor(color);
    // Read as QML reads them.
    QVERIFY(qAbs(helper.property("currentHue").toDouble() - hue) < 1e-3);
    // QColor keeps its components as 16-bit integers, so the values come back slightly rounded and
    // are compared within 0.001.
    QVERIFY(qAbs(helper.property("currentSaturation").toDouble() - saturation) < 1e-3);
    QVERIFY(qAbs(helper.property("currentLightness").toDouble() - lightness) < 1e-3);
}

void TestZColorDialogHelper::currentColorSignals()
{
    ZColorDialogHelper a;
    ZColorDialogHelper b;
    QVERIFY(!a.currentColor().isValid());
    QSignalSpy changed(&a, &ZColorDialogHelper::currentColorChanged);

    // setProperty() returns true just for a declared property that takes the value. For an unknown
    // name it would create a dynamic property and return false.
    QVERIFY(a.setProperty("currentColor", QColor("#336699")));
    QCOMPARE(changed.count(), 1);
    a.setCurrentColor(QColor("#336699"));
    QCOMPARE(changed.count(), 1);
    // A difference of one step in one channel is enough to count as a change.
    a.setCurrentColor(QColor("#336698"));
    QCOMPARE(changed.count(), 2);
    // Per object, unlike the lists.
    QVERIFY(!b.currentColor().isValid());
}

void TestZColorDialogHelper::sharedTagAndGridContentY()
{
    ZColorDialogHelper a;
    ZColorDialogHelper b;
    QSignalSpy tagA(&a, &ZColorDialogHelper::tagChanged);
    QSignalSpy tagB(&b, &ZColorDialogHelper::tagChanged);
    a.setTag(3);
    QCOMPARE(b.tag(), 3);
    a.setTag(3);
    // The second call sets the value that is already there and must not emit.
    QCOMPARE(tagA.count(), 1);
    QCOMPARE(tagB.count(), 0);

    QSignalSpy gridA(&a, &ZColorDialogHelper::gridContentYChanged);
    a.setGridContentY(120.5);
    QCOMPARE(b.gridContentY(), 120.5);
    // The sum is a different double from 120.5, but the difference is far below what matters, so
    // the setter must treat it as no change.
    a.setGridContentY(120.5 + 1e-12);
    QCOMPARE(gridA.count(), 1);
    // QCOMPARE itself compares doubles with a tolerance, so the signal count above is the stronger
    // proof that the tiny change was ignored.
    QCOMPARE(a.gridContentY(), 120.5);
    a.setGridContentY(121.0);
    QCOMPARE(gridA.count(), 2);
}

void TestZColorDialogHelper::randomColorIsOpaqueAndVaries()
{
    // Calls close together still differ: the generator is not reseeded from the clock.
    QSet<QRgb> seen;
    for (int i = 0; i < 20; ++i) {
        const QColor color = randomColor();
        QVERIFY(color.isValid());
        QCOMPARE(color.alpha(), 255);
        seen.insert(color.rgb());
    }
    // Asks for more than one distinct colour and not for twenty, because random colours may repeat
    // by chance.
    QVERIFY(seen.size() > 1);
}

void TestZColorDialogHelper::systemGrabberTakesScreen()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("the screen can be captured only on the X11 display");
    // Uses the registered grabber with no FakeGrabber alive, so the picture comes from the
    // display.
    const QImage screen = ZScreenGrabber::instance()->grabScreen();
    QVERIFY(!screen.isNull());
    QCOMPARE(screen.size(), QGuiApplication::primaryScreen()->size());
}

// The rows describe a panel of 150 by 150 placed 20 right of and 30 below the cursor. At x = 1110
// it ends at 1110 + 20 + 150 = 1280 and fits; at 1111 it would end at 1281, so it goes to the
// other side, at 1111 - 20 - 150 = 941. The vertical rule is the same with 30: 900 - 30 - 150 =
// 720. Each axis flips on its own.
void TestZColorDialogHelper::panelOrigin_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QPoint>("origin");
    // Screen 1280 by 1024.
    QTest::newRow("room right and below") << QPoint(100, 100) << QPoint(120, 130);
    QTest::newRow("100 from the right edge flips left") << QPoint(1180, 100) << QPoint(1010, 130);
    QTest::newRow("just fits on the right") << QPoint(1110, 100) << QPoint(1130, 130);
    QTest::newRow("one more pixel flips left") << QPoint(1111, 100) << QPoint(941, 130);
    QTest::newRow("near the bottom flips up") << QPoint(100, 900) << QPoint(120, 720);
    QTest::newRow("just fits at the bottom") << QPoint(100, 844) << QPoint(120, 874);
    QTest::newRow("bottom right corner") << QPoint(1279, 1023) << QPoint(1109, 843);
}

void TestZColorDialogHelper::panelOrigin()
{
    QFETCH(QPoint, cursor);
    QFETCH(QPoint, origin);
    // The function is static and depends on its two arguments alone, so a screen of any size can
    // be tested without a display of that size.
    QCOMPARE(ScreenDialog::panelOrigin(cursor, QSize(1280, 1024)), origin);
}

void TestZColorDialogHelper::mousePick_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("outcome"); // 1 accepted, -1 rejected, 0 nothing

    QTest::newRow("left at the origin") << int(Qt::LeftButton) << QPoint(0, 0) << 1;
    QTest::newRow("left inside") << int(Qt::LeftButton) << QPoint(300, 260) << 1;
    QTest::newRow("left at the last pixel") << int(Qt::LeftButton) << QPoint(319, 299) << 1;
    // The picture is 320 wide, so its last column is 319 and x = 320 is the first position outside
    // it. Such a click must leave the dialog open.
    QTest::newRow("left off the picture") << int(Qt::LeftButton) << QPoint(320, 10) << 0;
    QTest::newRow("right cancels") << int(Qt::RightButton) << QPoint(50, 50) << -1;
    QTest::newRow("middle does nothing") << int(Qt::MiddleButton) << QPoint(50, 50) << 0;
}

void TestZColorDialogHelper::mousePick()
{
    QFETCH(int, button);
    QFETCH(QPoint, point);
    QFETCH(int, outcome);
    FakeGrabber grabber(syntheticScreen(320, 300));
    ScreenDialog dialog;
    // The picture is taken once, by the constructor.
    QCOMPARE(grabber.calls, 1);
    QCOMPARE(dialog.screenImage().size(), QSize(320, 300));
    QCOMPARE(dialog.geometry(), QRect(0, 0, 320, 300));
    QVERIFY(dialog.isModal());
    QVERIFY(dialog.hasMouseTracking());
    QCOMPARE(dialog.windowType(), Qt::Popup);
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(dialog.windowState() & Qt::WindowFullScreen);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);

    // The dialog starts at (0, 0), so the global point equals the position inside the dialog and
    // the pixel in the picture.
    releaseMouse(dialog, Qt::MouseButton(button), point);

    QCOMPARE(accepted.count(), outcome == 1 ? 1 : 0);
    QCOMPARE(rejected.count(), outcome == -1 ? 1 : 0);
    if (outcome == 1) {
        QCOMPARE(dialog.pickedColor(), syntheticColor(point));
        QCOMPARE(dialog.pickedColor().alpha(), 255);
    } else {
        // An invalid colour is how the dialog says that nothing was picked.
        QVERIFY(!dialog.pickedColor().isValid());
    }
}

void TestZColorDialogHelper::keyboardPick()
{
    FakeGrabber grabber(syntheticScreen(640, 480));
    ScreenDialog dialog;
    if (!moveCursor(QPoint(150, 100)))
        QSKIP("the display does not let the pointer be moved");
    // A failed QCOMPARE returns from the slot at once, so the pointer is put back by a guard and
    // not by a last statement.
    const auto restore = qScopeGuard([] { QCursor::setPos(0, 0); });

    // Arrow keys nudge the pointer by one pixel.
    for (int i = 0; i < 3; ++i)
        pressKey(dialog, Qt::Key_Up);
    pressKey(dialog, Qt::Key_Right);
    // From (150, 100), three steps up and one to the right.
    QCOMPARE(QCursor::pos(), QPoint(151, 97));
    pressKey(dialog, Qt::Key_Left);
    pressKey(dialog, Qt::Key_Left);
    pressKey(dialog, Qt::Key_Down);
    QCOMPARE(QCursor::pos(), QPoint(149, 98));

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // A key event carries no position, so the dialog has to take the pixel under the pointer, here
    // (149, 98).
    pressKey(dialog, Qt::Key_Return);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.pickedColor(), syntheticColor(QPoint(149, 98)));

    ScreenDialog second;
    QSignalSpy acceptedEnter(&second, &QDialog::accepted);
    // Key_Enter is the key on the number pad, which Qt reports separately from Key_Return. The
    // pointer has not moved since the first dialog, so the same pixel is expected.
    pressKey(second, Qt::Key_Enter);
    QCOMPARE(acceptedEnter.count(), 1);
    QCOMPARE(second.pickedColor(), syntheticColor(QPoint(149, 98)));

    ScreenDialog third;
    QSignalSpy rejected(&third, &QDialog::rejected);
    pressKey(third, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!third.pickedColor().isValid());
}

void TestZColorDialogHelper::paintShowsPanel()
{
    const QColor background("#336699");
    QImage screen(640, 480, QImage::Format_RGB32);
    screen.fill(background);
    const QPoint cursor(200, 150);
    screen.setPixel(cursor, qRgb(255, 0, 0));
    // Lies 5 right and 5 up of the cursor: in the magnifier away from the cross-hair.
    screen.setPixel(cursor + QPoint(5, -5), qRgb(0, 255, 0));
    FakeGrabber grabber(screen);
    ScreenDialog dialog;
    if (!moveCursor(cursor))
        QSKIP("the display does not let the pointer be moved");
    const auto restore = qScopeGuard([] { QCursor::setPos(0, 0); });

    QImage shown(dialog.size(), QImage::Format_RGB32);
    // Black appears nowhere in the prepared picture, so an area the dialog failed to paint would
    // not pass for the background.
    shown.fill(Qt::black);
    // Draws the dialog into the image through its paint event, without showing it on the display.
    dialog.render(&shown);

    const QPoint panel = ScreenDialog::panelOrigin(cursor, dialog.size());
    QCOMPARE(panel, QPoint(220, 180));
    // The screen picture around the panel.
    QCOMPARE(shown.pixelColor(600, 20), background);
    // The panel darkens the picture.
    const QColor panelCorner = shown.pixelColor(panel + QPoint(147, 147));
    // The background has red 51 and blue 153, so the panel must bring them below 25 and 76.
    QVERIFY(panelCorner.red() < background.red() / 2);
    QVERIFY(panelCorner.blue() < background.blue() / 2);
    // The green pixel enlarged five times: source offset (19, 6) in the 29 by 23 area.
    const QPoint magnified = panel + QPoint(2 + 19 * 5 + 2, 1 + 6 * 5 + 2);
    // The point is (2 + 95 + 2, 1 + 30 + 2) = (99, 33) within the panel, the middle of the 5 by 5
    // block that shows the green pixel. Six pixels further right lies the next block, which shows
    // plain background.
    QCOMPARE(shown.pixelColor(magnified), QColor(0, 255, 0));
    QCOMPARE(shown.pixelColor(magnified + QPoint(6, 0)), background);
    // The swatch shows the pixel under the cursor.
    QCOMPARE(shown.pixelColor(panel + QPoint(6 + 10, 123 + 10)), QColor(255, 0, 0));
}

void TestZColorDialogHelper::grabColor_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("withPopup");
    QTest::addColumn<bool>("picks");
    QTest::newRow("left click picks") << "left" << false << true;
    QTest::newRow("left click picks, popup given") << "left" << true << true;
    QTest::newRow("escape keeps the current colour") << "escape" << false << false;
    QTest::newRow("right button keeps the current colour") << "right" << true << false;
}

void TestZColorDialogHelper::grabColor()
{
    QFETCH(QString, action);
    QFETCH(bool, withPopup);
    QFETCH(bool, picks);
    FakeGrabber grabber(syntheticScreen(400, 300));
    const QPoint point(123, 45);
    // Called from within grabColor(), once the dialog exists. It captures by reference, so the
    // row's values are read at that moment.
    FakeRunner runner([&](QDialog &dialog) {
        if (action == QLatin1String("left"))
            releaseMouse(dialog, Qt::LeftButton, point);
        else if (action == QLatin1String("right"))
            releaseMouse(dialog, Qt::RightButton, point);
        else
            pressKey(dialog, Qt::Key_Escape);
    });
    ZPopup popup;
    ZColorDialogHelper helper;
    helper.setCurrentColor(QColor("#010203"));
    // Sets the palette to a known state, so that the last check can tell whether grabColor()
    // changed it.
    helper.resetDefaultColor();
    const QVariantList used = helper.usedColor();
    QSignalSpy currentChanged(&helper, &ZColorDialogHelper::currentColorChanged);

    const QColor result = withPopup ? helper.grabColor(&popup) : helper.grabColor();

    QCOMPARE(runner.calls, 1);
    // A cancelled dialog gives back the helper's current colour, so the caller gets a valid colour
    // either way.
    QCOMPARE(result, picks ? syntheticColor(point) : QColor("#010203"));
    // The result is QML's to use: the helper itself is unchanged.
    QCOMPARE(helper.currentColor(), QColor("#010203"));
    QCOMPARE(currentChanged.count(), 0);
    QCOMPARE(helper.usedColor(), used);
    QCOMPARE(colorsOf(helper.defaultColors()), ZColorDialogHelper::builtInDefaultColors());
}

void TestZColorDialogHelper::grabColorSurvivesDestroyedHelper_data()
{
    QTest::addColumn<bool>("picks");
    QTest::newRow("picked") << true;
    QTest::newRow("cancelled") << false;
}

void TestZColorDialogHelper::grabColorSurvivesDestroyedHelper()
{
    QFETCH(bool, picks);
    // While the dialog runs, the QML that asked for it may destroy the helper and the popup.
    FakeGrabber grabber(syntheticScreen(400, 300));
    // Both objects are handed to the action below, which deletes them. It must therefore run
    // exactly once.
    auto *helper = new ZColorDialogHelper();
    auto *popup = new ZPopup();
    helper->setCurrentColor(QColor("#040506"));
    // The helper is gone before the dialog is answered, while its own grabColor() is still
    // running. That method must not touch its members after the dialog returns, and the colour for
    // a cancelled pick has to be copied beforehand.
    FakeRunner runner([&](QDialog &dialog) {
        delete helper;
        delete popup;
        if (picks)
            releaseMouse(dialog, Qt::LeftButton, QPoint(7, 8));
        else
            pressKey(dialog, Qt::Key_Escape);
    });

    const QColor result = helper->grabColor(popup);

    // The helper pointer no longer points to an object here, so the expected value is written out
    // instead of being read from the helper.
    QCOMPARE(result, picks ? syntheticColor(QPoint(7, 8)) : QColor("#040506"));
}

void TestZColorDialogHelper::nullGrabReportsAndOnlyCancels()
{
    QVERIFY(m_core.start());
    QVERIFY(g_logger);
    // The display server gave no screen picture (as under Wayland).
    FakeGrabber grabber { QImage() };
    ZColorDialogHelper helper;
    helper.setCurrentColor(QColor("#0708f0"));
    // Attached after the core has started, so messages from the start are not counted.
    QSignalSpy info(g_logger, &ZLogger::infoChanged);
    // Starts at -1 so that the check for 0 also fails when the action never ran.
    int acceptedBeforeCancel = -1;
    FakeRunner runner([&](QDialog &dialog) {
        // The dialog lives inside grabColor(), so its signals can be watched only from within the
        // action.
        QSignalSpy accepted(&dialog, &QDialog::accepted);
        releaseMouse(dialog, Qt::LeftButton, QPoint(10, 10));
        pressKey(dialog, Qt::Key_Return);
        // Read before Escape closes the dialog: with no picture, neither the click nor Return may
        // accept it.
        acceptedBeforeCancel = accepted.count();
        pressKey(dialog, Qt::Key_Escape);
    });

    const QColor result = helper.grabColor();

    QCOMPARE(acceptedBeforeCancel, 0);
    QCOMPARE(result, QColor("#0708f0"));
    QCOMPARE(info.count(), 1);
    QVERIFY(!info.first().first().toString().isEmpty());
}

void TestZColorDialogHelper::qmlCallsEyedropper()
{
    QVERIFY(m_core.engine());
    FakeGrabber grabber(syntheticScreen(400, 300));
    FakeRunner runner(
        [](QDialog &dialog) { releaseMouse(dialog, Qt::LeftButton, QPoint(30, 40)); });
    // The two QML functions cover grabColor() with and without a popup, as called from script. The
    // unique_ptr owns the created object.
    std::unique_ptr<QObject> object(
        m_core.createQml("import QtQuick 2.0\nimport Zekra 1.0\n"
                         "ZColorDialogHelper {\n"
                         "    function pick() { return grabColor() }\n"
                         "    function pickFor(popup) { return grabColor(popup) }\n"
                         "}\n"));
    QVERIFY(object);

    QVariant result;
    // Functions declared in QML take and return QVariant as seen from C++, so the result and the
    // argument have to be passed as QVariant for the call to be found.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "pick", Q_RETURN_ARG(QVariant, result)));
    QCOMPARE(result.value<QColor>(), syntheticColor(QPoint(30, 40)));

    ZPopup popup;
    QVERIFY(QMetaObject::invokeMethod(object.get(), "pickFor", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(&popup))));
    QCOMPARE(result.value<QColor>(), syntheticColor(QPoint(30, 40)));
    QCOMPARE(runner.calls, 2);
}

void TestZColorDialogHelper::cleanupTestCase()
{
    m_core.stop();
}

// The test class is defined in this .cpp and not in a header, so its moc code has to be included
// at the end, after the class.
ZEKRA_TEST_MAIN(TestZColorDialogHelper)
#include "tst_zcolordialoghelper.moc"
