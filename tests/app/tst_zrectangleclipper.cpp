// The crop tool of the tools column on the page view, driven by mouse and keys through the
// window: its handles, the first rectangle, panning, keys and wheel, the command bar, the
// switches of installation, and the three results (a picture symbol, a file, a new document).
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZBackground.h"
#include "document/ZEditable.h"
#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPair>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>

namespace {

const char kHint[] = "按住Shift以中心为原点缩放，按住Control进行高宽等比约束";
const QString kColourBackground = QStringLiteral("EA843419-44BB-4DF5-8E4F-BE53AE99D1A4");

// The tool as the tools column holds it, with stand-ins for the interface state and the
// actions of the main window that the tool reaches by id.
const char kHost[] = R"(
import QtQuick 2.5
import Zekra 1.0
import "qrc:/LeftDockBar/qml"
Item {
    QtObject {
        id: uiManager
        objectName: "uiManager"
        property string toolTipInfo: ""
    }
    QtObject {
        id: zActions
        objectName: "zActions"
        property string openedUrl: ""
        function openDocumentWidthUrl(url) { openedUrl = String(url) }
    }
    ZRectangleClipper {
        objectName: "clipper"
    }
}
)";

using ZTestCompare::near;
using ZTestCompare::nearRgb;

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class TestZRectangleClipper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void installAndUninstall();
    void firstRectangle_data();
    void firstRectangle();
    void handleDrags_data();
    void handleDrags();
    void dragOutsidePansUnderTheFrame();
    void hoverCursors_data();
    void hoverCursors();
    void arrowKeys_data();
    void arrowKeys();
    void wheelZooms();
    void commandBar_data();
    void commandBar();
    void presetSize();
    void cropToPicture_data();
    void cropToPicture();
    void cropAndOpen();
    void saveToFile_data();
    void saveToFile();
    void screenshot();

private:
    void install();
    QRectF output() const { return m_clipper->property("__outputPosition").toRectF(); }
    QRectF shown() const { return m_clipper->property("__showPosition").toRectF(); }
    QQuickItem *child(const char *name) const;
    QPoint centreOf(QQuickItem *item) const;

    void send(QEvent::Type type, const QPoint &pos, Qt::KeyboardModifiers modifiers);
    void press(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonPress, pos, modifiers);
    }
    void move(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, pos, modifiers);
    }
    void release(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseButtonRelease, pos, modifiers);
    }
    // Press, one move per step to the end, release.
    void drag(const QPoint &from, const QPoint &to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 2);
    void click(QQuickItem *item)
    {
        QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }
    // Types text into a number field of the command bar and ends with Enter.
    void type(QQuickItem *input, const QString &text);
    // The first rectangle drawn with the rubber band over the stage rectangle rect.
    void drawFirstRectangle(const QRectF &rect);

    ZPageViewFixture m_fixture;
    QObject *m_host = nullptr;
    ZTool *m_clipper = nullptr;
    QObject *m_uiManager = nullptr;
    Qt::MouseButtons m_held;
};

void TestZRectangleClipper::initTestCase()
{
    initProgramResources();
    QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
    zekra().registerContextProperty(QStringLiteral("explorerRef"), m_fixture.rulers());
    // One page-size preset for the preset menu, in pixels.
    QFile presets(QDir(m_fixture.core().resourceFolder()).filePath("documentSizeTemplate.json"));
    QVERIFY(presets.open(QIODevice::WriteOnly));
    presets.write(R"([{ "name": "Screen", "template": [
        { "name": "Wide", "width": 1920, "height": 1080, "measure": 0, "ppi": 150 } ] }])");
    presets.close();
    m_host = m_fixture.core().createQml(kHost);
    QVERIFY(m_host);
    m_clipper = m_host->findChild<ZTool *>(QStringLiteral("clipper"));
    m_uiManager = m_host->findChild<QObject *>(QStringLiteral("uiManager"));
    QVERIFY(m_clipper);
    QVERIFY(m_uiManager);
}

void TestZRectangleClipper::cleanupTestCase()
{
    m_fixture.tearDownPage();
    delete m_host;
    m_host = nullptr;
    m_fixture.stop();
}

void TestZRectangleClipper::init()
{
    QVERIFY(m_fixture.setUpPage());
    m_held = Qt::NoButton;
    // The aspect lock is the one tool's state: each test starts with it off.
    m_clipper->setProperty("__lockRatio", false);
    // A file dialog of an earlier test may have taken the activation: keys go to the window.
    if (!m_fixture.window()->isActive()) {
        m_fixture.window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_fixture.window()));
    }
}

void TestZRectangleClipper::cleanup()
{
    m_fixture.tearDownPage();
}

void TestZRectangleClipper::install()
{
    m_clipper->setIsUsing(true);
    QVERIFY(m_clipper->isUsing());
    // The keys go to the tool's mouse area; a file dialog of an earlier test may still be
    // handing the activation back to the window.
    QQuickView *window = m_fixture.window();
    QQuickItem *keys = child("clipperMouseArea");
    (void)QTest::qWaitFor([window, keys] {
        if (!window->isActive())
            window->requestActivate();
        return window->activeFocusItem() == keys;
    });
    QCOMPARE(window->activeFocusItem(), keys);
}

QQuickItem *TestZRectangleClipper::child(const char *name) const
{
    return m_clipper->findChild<QQuickItem *>(QString::fromLatin1(name));
}

QPoint TestZRectangleClipper::centreOf(QQuickItem *item) const
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

void TestZRectangleClipper::send(QEvent::Type type, const QPoint &pos,
                                 Qt::KeyboardModifiers modifiers)
{
    Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    Qt::MouseButtons buttons = m_held;
    if (type == QEvent::MouseButtonPress)
        buttons |= Qt::LeftButton;
    else if (type == QEvent::MouseButtonRelease)
        buttons &= ~Qt::LeftButton;
    QQuickView *window = m_fixture.window();
    QMouseEvent event(type, pos, window->mapToGlobal(pos), button, buttons, modifiers);
    QGuiApplication::sendEvent(window, &event);
    m_held = buttons;
}

void TestZRectangleClipper::drag(const QPoint &from, const QPoint &to,
                                 Qt::KeyboardModifiers modifiers, int steps)
{
    press(from, modifiers);
    for (int i = 1; i <= steps; ++i)
        move(from + (to - from) * i / steps, modifiers);
    release(to, modifiers);
}

void TestZRectangleClipper::type(QQuickItem *input, const QString &text)
{
    QVERIFY(input);
    // The number field is the right part of the labelled input.
    const QPoint field =
        input->mapToScene(QPointF(input->width() - 15, input->height() / 2)).toPoint();
    QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, field);
    QTest::keyClick(m_fixture.window(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text)
        QTest::keyClick(m_fixture.window(), c.toLatin1());
    QTest::keyClick(m_fixture.window(), Qt::Key_Return);
}

void TestZRectangleClipper::drawFirstRectangle(const QRectF &rect)
{
    QVERIFY(m_clipper->property("__isInitSize").toBool());
    drag(m_fixture.stageToWindow(rect.topLeft()), m_fixture.stageToWindow(rect.bottomRight()));
    QVERIFY(!m_clipper->property("__isInitSize").toBool());
    QVERIFY2(near(output(), rect, 1e-6), qPrintable(describe(output())));
}

// Installation frames the whole stage, clips the stage, shows the hint, clears the selection
// and puts the reference layer below the tool; uninstallation undoes all of it.
void TestZRectangleClipper::installAndUninstall()
{
    designer().select(m_fixture.symbol(QStringLiteral("Red")), true);
    QCOMPARE(designer().symbolSelection().size(), 1);
    QVERIFY(!m_fixture.stage()->clip());

    install();
    QCOMPARE(explorer()->currentTool(), m_clipper);
    QVERIFY(m_fixture.stage()->clip());
    QCOMPARE(m_uiManager->property("toolTipInfo").toString(), QString::fromUtf8(kHint));
    QCOMPARE(m_fixture.rulers()->z(), -1.0);
    QVERIFY(designer().symbolSelection().isEmpty());
    QCOMPARE(output(), QRectF(0, 0, 800, 600));
    QCOMPARE(shown(), QRectF(100, 100, 800, 600));
    QVERIFY(m_clipper->property("__isInitSize").toBool());
    QVERIFY(child("clipperCommandBar")->isVisible());

    selector().setIsUsing(true);
    QVERIFY(!m_clipper->isUsing());
    QVERIFY(!m_fixture.stage()->clip());
    QCOMPARE(m_uiManager->property("toolTipInfo").toString(), QString());
    QCOMPARE(m_fixture.rulers()->z(), 1.0);
}

// The first drag inside the frame draws the rectangle, whichever corner it starts from.
void TestZRectangleClipper::firstRectangle_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::newRow("top left to bottom right") << QPointF(200, 150) << QPointF(400, 250);
    QTest::newRow("bottom right to top left") << QPointF(400, 250) << QPointF(200, 150);
    QTest::newRow("bottom left to top right") << QPointF(200, 250) << QPointF(400, 150);
}

void TestZRectangleClipper::firstRectangle()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    install();
    drag(m_fixture.stageToWindow(from), m_fixture.stageToWindow(to));
    QVERIFY2(near(output(), QRectF(200, 150, 200, 100), 1e-6), qPrintable(describe(output())));
    QVERIFY(!m_clipper->property("__isInitSize").toBool());
    QVERIFY(!child("clipperRubberBand")->isVisible());
    // The next drag inside moves the rectangle instead of drawing a new one.
    drag(m_fixture.stageToWindow(QPointF(300, 200)), m_fixture.stageToWindow(QPointF(310, 220)));
    QVERIFY2(near(output(), QRectF(210, 170, 200, 100), 1e-6), qPrintable(describe(output())));
}

// Drags of handles from the rectangle (200, 150, 200 x 100) of the stage, shown at
// (300, 250) in the view at zoom 1. The press point is inside the handle.
void TestZRectangleClipper::handleDrags_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QPointF>("by");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QRectF>("expected");

    const int none = Qt::NoModifier;
    const QPointF right(502, 300), left(297, 300), bottom(400, 352);
    const QPointF rightBottom(502, 345), leftTop(297, 255), rightTop(502, 255);
    const QPointF bottomLeft(300, 352);
    QTest::newRow("right") << right << QPointF(30, 7) << none << false
                           << QRectF(200, 150, 230, 100);
    QTest::newRow("right with Shift: twice about the centre")
        << right << QPointF(30, 0) << int(Qt::ShiftModifier) << false << QRectF(170, 150, 260, 100);
    QTest::newRow("left with Shift: twice about the centre")
        << left << QPointF(-20, 0) << int(Qt::ShiftModifier) << false << QRectF(180, 150, 240, 100);
    QTest::newRow("bottom with Control: width follows")
        << bottom << QPointF(0, 20) << int(Qt::ControlModifier) << false
        << QRectF(180, 150, 240, 120);
    QTest::newRow("bottom with the lock: width follows")
        << bottom << QPointF(0, 20) << none << true << QRectF(180, 150, 240, 120);
    QTest::newRow("right-bottom with the lock, x leads")
        << rightBottom << QPointF(40, 4) << none << true << QRectF(200, 150, 240, 120);
    QTest::newRow("right-bottom with the lock, y leads")
        << rightBottom << QPointF(4, 30) << none << true << QRectF(200, 150, 260, 130);
    QTest::newRow("left-top with the lock: bottom right stays")
        << leftTop << QPointF(-20, -4) << none << true << QRectF(180, 140, 220, 110);
    QTest::newRow("right-top with the lock: bottom left stays")
        << rightTop << QPointF(20, -2) << none << true << QRectF(200, 140, 220, 110);
    QTest::newRow("bottom-left with Control, y leads: top right stays")
        << bottomLeft << QPointF(2, 10) << int(Qt::ControlModifier) << false
        << QRectF(180, 150, 220, 110);
    QTest::newRow("right-bottom without lock: free")
        << rightBottom << QPointF(40, 4) << none << false << QRectF(200, 150, 240, 104);
    QTest::newRow("inside: moves")
        << QPointF(400, 300) << QPointF(15, 25) << none << false << QRectF(215, 175, 200, 100);
    QTest::newRow("right past the left edge: at least 1 wide")
        << right << QPointF(-260, 0) << none << false << QRectF(200, 150, 1, 100);
}

void TestZRectangleClipper::handleDrags()
{
    QFETCH(QPointF, at);
    QFETCH(QPointF, by);
    QFETCH(int, modifiers);
    QFETCH(bool, lock);
    QFETCH(QRectF, expected);
    install();
    drawFirstRectangle(QRectF(200, 150, 200, 100));
    if (lock)
        click(child("clipperLock"));
    QCOMPARE(m_clipper->property("__lockRatio").toBool(), lock);
    const QPoint from = at.toPoint();
    drag(from, from + by.toPoint(), Qt::KeyboardModifiers(modifiers));
    QVERIFY2(near(output(), expected, 1e-6), qPrintable(describe(output())));
    // The view copy follows.
    QVERIFY(near(shown(), expected.translated(100, 100), 1e-6));
}

// A drag outside the frame pans the page; the frame keeps its place on screen, so another
// part of the stage comes under it.
void TestZRectangleClipper::dragOutsidePansUnderTheFrame()
{
    install();
    drawFirstRectangle(QRectF(200, 150, 200, 100));
    const QPointF offset = explorer()->pageOffset();
    drag(QPoint(950, 700), QPoint(910, 670));
    QCOMPARE(explorer()->pageOffset(), offset + QPointF(-40, -30));
    QVERIFY2(near(shown(), QRectF(300, 250, 200, 100), 1e-6), qPrintable(describe(shown())));
    QVERIFY2(near(output(), QRectF(240, 180, 200, 100), 1e-6), qPrintable(describe(output())));
}

// The cursor a hover shows, as the page view's override cursor: its shape and picture; a
// null shape when there is none.
static QPair<int, QImage> overrideCursor()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    if (!cursor)
        return { -1, QImage() };
    return { int(cursor->shape()),
             cursor->shape() == Qt::BitmapCursor ? cursor->pixmap().toImage() : QImage() };
}

// Hovering over the parts of the tool shows their cursors; the rectangle (200, 150, 200 x 100)
// of the stage is shown at (300, 250) in the view.
void TestZRectangleClipper::hoverCursors_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<int>("cursor");
    QTest::newRow("left") << false << QPointF(297, 300) << int(ZExplorer::CT_HORIZONTALSCALE);
    QTest::newRow("bottom") << false << QPointF(400, 352) << int(ZExplorer::CT_VERTICALSCALE);
    QTest::newRow("left-top") << false << QPointF(297, 262) << int(ZExplorer::CT_RIGHTSCALE);
    QTest::newRow("top-right") << false << QPointF(490, 247) << int(ZExplorer::CT_LEFTSCALE);
    QTest::newRow("bottom-left") << false << QPointF(310, 352) << int(ZExplorer::CT_LEFTSCALE);
    QTest::newRow("right-bottom") << false << QPointF(502, 340) << int(ZExplorer::CT_RIGHTSCALE);
    QTest::newRow("inside") << false << QPointF(400, 300) << int(ZExplorer::CT_MOVE);
    QTest::newRow("outside") << false << QPointF(800, 700) << int(ZExplorer::CT_PAN);
    QTest::newRow("first rectangle") << true << QPointF(400, 300) << int(ZExplorer::CT_CLIPPER);
    QTest::newRow("command bar") << false << QPointF() << int(ZExplorer::CT_SYSTEMNORMAL);
}

void TestZRectangleClipper::hoverCursors()
{
    QFETCH(bool, first);
    QFETCH(QPointF, at);
    QFETCH(int, cursor);
    install();
    if (!first)
        drawFirstRectangle(QRectF(200, 150, 200, 100));
    QQuickItem *bar = child("clipperCommandBar");
    const QPoint point =
        at.isNull() ? bar->mapToScene(QPointF(5, bar->height() / 2)).toPoint() : at.toPoint();
    move(point + QPoint(1, 1));
    move(point);
    const auto shown = overrideCursor();
    // The cursor of that kind, as the page view shows it.
    explorer()->setCursor(ZExplorer::ZCursorType(cursor), true);
    const auto expected = overrideCursor();
    QCOMPARE(shown.first, expected.first);
    QVERIFY(shown.second == expected.second);
}

// An arrow key moves the rectangle by one view pixel, which is half a stage pixel at zoom 2.
void TestZRectangleClipper::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("moved");
    QTest::newRow("left") << int(Qt::Key_Left) << 1.0 << QPointF(-1, 0);
    QTest::newRow("right") << int(Qt::Key_Right) << 1.0 << QPointF(1, 0);
    QTest::newRow("up") << int(Qt::Key_Up) << 1.0 << QPointF(0, -1);
    QTest::newRow("down at zoom 2") << int(Qt::Key_Down) << 2.0 << QPointF(0, 0.5);
}

void TestZRectangleClipper::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(double, zoom);
    QFETCH(QPointF, moved);
    m_fixture.showPage(zoom, QPointF(0, 0));
    install();
    const QRectF before = output();
    QTest::keyClick(m_fixture.window(), Qt::Key(key));
    QVERIFY2(near(output(), before.translated(moved), 1e-6), qPrintable(describe(output())));
    // Space stays with the tool: the page view does not start panning.
    QTest::keyPress(m_fixture.window(), Qt::Key_Space);
    QVERIFY(!explorer()->movePage());
    QTest::keyRelease(m_fixture.window(), Qt::Key_Space);
}

// The wheel zooms at the pointer: up by 1.25, down by 0.8; the frame stays on the stage.
void TestZRectangleClipper::wheelZooms()
{
    install();
    drawFirstRectangle(QRectF(200, 150, 200, 100));
    const QPointF at(500, 400);
    const auto turn = [this, at](int delta) {
        QWheelEvent event(at, m_fixture.window()->mapToGlobal(at.toPoint()), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_fixture.window(), &event);
    };
    turn(120);
    QVERIFY(near(explorer()->pageZoomRatio(), 1.25, 1e-6));
    QVERIFY(near(output(), QRectF(200, 150, 200, 100), 1e-6));
    QVERIFY(near(shown(), explorer()->mapRectFromStage(QRectF(200, 150, 200, 100)), 1e-6));
    turn(-120);
    QVERIFY(near(explorer()->pageZoomRatio(), 1.0, 1e-6));
}

// Typed sizes and the swap keep the centre of the whole-stage rectangle (400, 300).
void TestZRectangleClipper::commandBar_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QRectF>("expected");
    QTest::newRow("width 0 gives 1") << "clipperWidth"
                                     << "0" << false << QRectF(399.5, 0, 1, 600);
    QTest::newRow("width") << "clipperWidth"
                           << "400" << false << QRectF(200, 0, 400, 600);
    QTest::newRow("width with the lock") << "clipperWidth"
                                         << "400" << true << QRectF(200, 150, 400, 300);
    QTest::newRow("height with the lock") << "clipperHeight"
                                          << "300" << true << QRectF(200, 150, 400, 300);
    QTest::newRow("swap") << "clipperSwap"
                          << "" << false << QRectF(100, -100, 600, 800);
}

void TestZRectangleClipper::commandBar()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, lock);
    QFETCH(QRectF, expected);
    install();
    if (lock)
        click(child("clipperLock"));
    QQuickItem *target = child(field.toLatin1().constData());
    if (text.isEmpty())
        click(target);
    else
        type(target, text);
    QVERIFY2(near(output(), expected, 1e-6), qPrintable(describe(output())));
    QVERIFY(!m_clipper->property("__isInitSize").toBool());
    // The fields show the size rounded up.
    QCOMPARE(child("clipperWidth")->property("value").toInt(), int(std::ceil(expected.width())));
    QCOMPARE(child("clipperHeight")->property("value").toInt(), int(std::ceil(expected.height())));
}

// A preset of the menu "预设尺寸" becomes the rectangle's size about its centre.
void TestZRectangleClipper::presetSize()
{
    install();
    drawFirstRectangle(QRectF(200, 150, 200, 100));
    QQuickItem *link = child("clipperPresetSizes");
    click(link);
    QObject *bubble = m_clipper->findChild<QObject *>(QStringLiteral("clipperPresetBubble"));
    QVERIFY(bubble);
    QTRY_VERIFY(bubble->property("isPopup").toBool());
    // The preset's row, found by its text in the bubble's items.
    QQuickItem *wide = nullptr;
    QList<QQuickItem *> items { qobject_cast<QQuickItem *>(bubble) };
    while (!items.isEmpty() && !wide) {
        QQuickItem *item = items.takeFirst();
        if (item->property("text").toString() == QStringLiteral("Wide"))
            wide = item;
        items += item->childItems();
    }
    QVERIFY(wide);
    QQuickWindow *popup = wide->window();
    QVERIFY(popup);
    QTest::mouseClick(popup, Qt::LeftButton, Qt::NoModifier, centreOf(wide));
    QTRY_VERIFY(!bubble->property("isPopup").toBool());
    QVERIFY2(near(output(), QRectF(-660, -340, 1920, 1080), 1e-6), qPrintable(describe(output())));
}

// "裁剪为图片" (and a double click inside the frame) puts the picture of the rectangle on the
// stage as a new symbol centred on the stage and installs the selection tool.
void TestZRectangleClipper::cropToPicture_data()
{
    QTest::addColumn<bool>("doubleClick");
    QTest::newRow("button") << false;
    QTest::newRow("double click inside") << true;
}

void TestZRectangleClipper::cropToPicture()
{
    QFETCH(bool, doubleClick);
    install();
    drawFirstRectangle(QRectF(50, 60, 160, 120));
    const int before = m_fixture.symbols().size();
    if (doubleClick) {
        QTest::mouseDClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier,
                           m_fixture.stageToWindow(QPointF(120, 120)));
    } else {
        click(child("clipperToPicture"));
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_fixture.symbols().size(), before + 1, 10000);
    QVERIFY(selector().isUsing());
    QVERIFY(!m_clipper->isUsing());
    QVERIFY(!m_fixture.stage()->clip());
    // The picture symbol lies at the stage's centre (the drop point is its position) and
    // takes the picture's size once the picture has loaded.
    ZSymbol *picture = m_fixture.symbols().last();
    QCOMPARE(picture->position(), QPointF(400, 300));
    QQuickItem *visual = picture->visual();
    QVERIFY(visual);
    QTRY_COMPARE_WITH_TIMEOUT(QSizeF(visual->width(), visual->height()), QSizeF(160, 120), 5000);
}

// "裁剪并打开" hands the picture to the main window's open command.
void TestZRectangleClipper::cropAndOpen()
{
    install();
    drawFirstRectangle(QRectF(50, 60, 160, 120));
    QObject *actions = m_host->findChild<QObject *>(QStringLiteral("zActions"));
    actions->setProperty("openedUrl", QString());
    click(child("clipperOpen"));
    QTRY_VERIFY_WITH_TIMEOUT(!actions->property("openedUrl").toString().isEmpty(), 10000);
    const QImage image(QUrl(actions->property("openedUrl").toString()).toLocalFile());
    QCOMPARE(image.size(), QSize(160, 120));
}

// "保存到文件" writes the stage inside the rectangle: the coloured background and the red
// symbol at the positions the rectangle gives. A name typed without a suffix gets the
// chosen filter's. The tool stays installed.
void TestZRectangleClipper::saveToFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("no suffix") << "crop"
                               << "图片文件 (*.png)"
                               << "crop.png";
    QTest::newRow("own suffix") << "crop.png"
                                << "图片文件 (*.png)"
                                << "crop.png";
    QTest::newRow("other filter") << "crop"
                                  << "图片文件 (*.bmp)"
                                  << "crop.bmp";
}

void TestZRectangleClipper::saveToFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    ZStage *stage = m_fixture.stage();
    stage->setBackground(resource().createBackgroundByGuid(kColourBackground, QVariant()), true);
    QVERIFY(stage->background());
    const QColor background(250, 230, 160);
    qobject_cast<ZEditable *>(stage->background())->attribute()->setProperty("color", background);

    install();
    drawFirstRectangle(QRectF(40, 60, 200, 120));
    click(child("clipperSave"));
    QObject *dialog = m_clipper->findChild<QObject *>(QStringLiteral("clipperSaveDialog"));
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("isOpen").toBool());
    QCOMPARE(dialog->property("title").toString(), QStringLiteral("SaveAsPicture"));
    QVERIFY(dialog->property("nameFilters").toStringList().contains(filter));
    const QUrl url = QUrl::fromLocalFile(folder.filePath(typed));
    QVERIFY(
        QMetaObject::invokeMethod(dialog, "answer", Q_ARG(QVariant, url), Q_ARG(QVariant, filter)));
    const QString path = folder.filePath(written);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 0, 10000);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList { written });
    QImage image;
    QTRY_VERIFY_WITH_TIMEOUT(image.load(path), 5000);
    QCOMPARE(image.size(), QSize(200, 120));
    // Stage (50, 70): background; (110, 110): inside "Red" (100, 100, 200 x 150); (230, 170):
    // red as well; (95, 170): background left of "Red".
    const auto pixel = [&image](double x, double y) {
        return image.pixelColor(int(x - 40), int(y - 60));
    };
    QVERIFY2(nearRgb(pixel(50, 70), background, 3), qPrintable(pixel(50, 70).name()));
    QVERIFY2(nearRgb(pixel(110, 110), QColor(255, 0, 0), 3), qPrintable(pixel(110, 110).name()));
    QVERIFY2(nearRgb(pixel(230, 170), QColor(255, 0, 0), 3), qPrintable(pixel(230, 170).name()));
    QVERIFY2(nearRgb(pixel(95, 170), background, 3), qPrintable(pixel(95, 170).name()));
    QVERIFY(m_clipper->isUsing());
}

// The tool with its overlay and command bar over the standard symbols.
void TestZRectangleClipper::screenshot()
{
    install();
    drawFirstRectangle(QRectF(150, 120, 400, 260));
    move(QPoint(700, 500));
    QVERIFY(!m_fixture.saveScreenshot(QStringLiteral("crop-tool")).isEmpty());
    const QImage frame = m_fixture.grabWindow();
    const auto at = [&frame](const QPointF &p) {
        return frame.pixelColor(int(p.x() * frame.devicePixelRatio()),
                                int(p.y() * frame.devicePixelRatio()));
    };
    // Stage (120, 110) is red under the dark overlay; (200, 150) red inside the frame; stage
    // (50, 500) white darkened; the command bar's panel at its left end.
    QVERIFY2(nearRgb(at(m_fixture.stageToWindow(QPointF(200, 150))), QColor(255, 0, 0), 3),
             qPrintable(at(m_fixture.stageToWindow(QPointF(200, 150))).name()));
    QVERIFY2(nearRgb(at(m_fixture.stageToWindow(QPointF(120, 110))), QColor(64, 0, 0), 4),
             qPrintable(at(m_fixture.stageToWindow(QPointF(120, 110))).name()));
    QVERIFY2(nearRgb(at(m_fixture.stageToWindow(QPointF(50, 500))), QColor(64, 64, 64), 4),
             qPrintable(at(m_fixture.stageToWindow(QPointF(50, 500))).name()));
    QQuickItem *bar = child("clipperCommandBar");
    QVERIFY(
        nearRgb(at(bar->mapToScene(QPointF(5, bar->height() / 2))), QColor(0xF4, 0xF4, 0xF4), 3));
}

ZEKRA_TEST_MAIN(TestZRectangleClipper)
#include "tst_zrectangleclipper.moc"
