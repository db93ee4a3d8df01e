// The selection tool on the page view of a shown window: selecting by click, band and lasso,
// dragging with snapping, axis constraint and automatic scrolling, Alt copies, arrow nudges,
// groups by double click, the context menu, the wheel, and the one undo step every gesture
// becomes. All input goes through the window.
#include "ZHistoryReplay.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestShell.h"
#include "ZTestTemplateLibrary.h"
#include "ZekraTestMain.h"

#include "document/ZPage.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZExplorerReferece.h"
#include "view/ZPan.h"
#include "view/ZSelector.h"
#include "visuals/ZShape.h"
#include "visuals/ZStyleShape.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QQuickView>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QUndoStack>
#include <QWheelEvent>

#include <cmath>

namespace {

using Lib = ZTestTemplateLibrary;

using ZTestCompare::near;

ZSelector &theSelector()
{
    return static_cast<ZSelector &>(selector());
}

// A visual that stays where its page puts it, as a map sheet's point layer does.
class PinnedVisual : public ZSymbolVisual
{
public:
    bool pinnedToPage() const override { return true; }
};

} // namespace

class TestZSelector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        QVERIFY(qobject_cast<ZSelector *>(&selector()));
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_window = m_fixture.window();
        QCOMPARE(m_fixture.explorer()->currentTool(), &selector());
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }
    void cleanup() { m_fixture.tearDownPage(); }

    void clickSelection_data();
    void clickSelection();
    void dragFromUnderUpperSymbolMovesSelection();
    void bandSelectsTouchedSymbols();
    void lassoKeepsSelection();
    void rightButton();
    void doubleClickOpensAndClosesGroup();
    void dragSnapping_data();
    void dragSnapping();
    void snapToGuideShowsReferenceLine();
    void snapsToLinesWhereTheyAreNow();
    void autoScrollAtBorder();
    void arrowKeysNudge_data();
    void arrowKeysNudge();
    void wheelZoomsAboutPointer();
    void eachGestureIsOneUndoStep();
    void altDragCopiesAndRelinksLine();
    void movingLineWithoutAnchorDetaches_data();
    void movingLineWithoutAnchorDetaches();
    void hoverLeavesForeignMacroOpen();
    void symbolDeletedDuringDrag();
    void symbolJoiningDuringDragStays();
    void uninstallDuringDragPutsBack();
    void pinnedSymbolStaysInPlace_data();
    void pinnedSymbolStaysInPlace();
    void screenshotOfResizeBesideLine();
    void groupBoxHoldsTurnedMembers_data();
    void groupBoxHoldsTurnedMembers();

private:
    QPoint at(const QPointF &stagePoint) const { return m_fixture.stageToWindow(stagePoint); }
    QPoint centreOf(const QString &name) const
    {
        return ZPageViewFixture::toWindow(&theSelector(),
                                          ZTool::handlePoint(m_fixture.symbol(name), 8, false));
    }

    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
              Qt::KeyboardModifiers modifiers)
    {
        Qt::MouseButtons buttons = m_held;
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            buttons |= button;
        else if (type == QEvent::MouseButtonRelease)
            buttons &= ~button;
        QMouseEvent event(type, pos, m_window->mapToGlobal(pos), button, buttons, modifiers);
        QGuiApplication::sendEvent(m_window, &event);
        m_held = buttons;
    }
    void press(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, pos, button, modifiers);
    }
    void move(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        send(QEvent::MouseMove, pos, Qt::NoButton, modifiers);
    }
    void release(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                 Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, pos, button, modifiers);
    }
    // Press, one move per step to the end, release: one drag gesture.
    void drag(const QPoint &from, const QPoint &to,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton, int steps = 3)
    {
        press(from, modifiers, button);
        for (int i = 1; i <= steps; ++i)
            move(from + (to - from) * i / steps, modifiers);
        release(to, modifiers, button);
    }

    void select(const QStringList &names)
    {
        QList<ZSymbol *> list;
        for (const QString &name : names)
            list << m_fixture.symbol(name);
        designer().select(list, true);
    }
    QStringList selectedNames() const
    {
        QStringList names;
        for (ZSymbol *s : designer().symbolSelection())
            names << s->name();
        names.sort();
        return names;
    }

    // A straight line on the stage from a to b (stage points), on top of the others.
    ZSymbol *addLine(const QPointF &a, const QPointF &b, const QString &name)
    {
        auto *shape = qobject_cast<ZStyleShape *>(
            resource().createVisualByGuid(Lib::lineShapeGuid(), QVariant()));
        if (!shape)
            return nullptr;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        shape->geometry()->resetEditorRect(QRectF(a, b), false);
        shape->geometry()->setControlPoint(0, a);
        shape->geometry()->setControlPoint(1, b);
        symbol->setZ(m_fixture.stage()->topLayerZ());
        m_fixture.stage()->appendSymbol(symbol);
        symbol->setName(name);
        return symbol;
    }
    static ZShape *shapeOf(ZSymbol *symbol) { return qobject_cast<ZShape *>(symbol->visual()); }
    // A rectangle of the shape library (which copies keep whole) covering rect of the stage.
    ZSymbol *addLibraryRectangle(const QRectF &rect, const QString &name)
    {
        auto *shape = qobject_cast<ZStyleShape *>(
            resource().createVisualByGuid(Lib::rectangleShapeGuid(), QVariant()));
        if (!shape)
            return nullptr;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(shape, true);
        shape->geometry()->resetEditorRect(QRectF(QPointF(0, 0), rect.size()), false);
        symbol->setPosition(rect.topLeft());
        symbol->setZ(m_fixture.stage()->topLayerZ());
        m_fixture.stage()->appendSymbol(symbol);
        symbol->setName(name);
        return symbol;
    }
    // A line from red's to blue's anchor point 0 (the standard symbols by default), attached
    // at both ends without history.
    ZSymbol *addJoiningLine(ZSymbol *red = nullptr, ZSymbol *blue = nullptr)
    {
        if (!red)
            red = m_fixture.symbol(QStringLiteral("Red"));
        if (!blue)
            blue = m_fixture.symbol(QStringLiteral("Blue"));
        if (red->visual()->getAnchorPointCount() < 1 || blue->visual()->getAnchorPointCount() < 1)
            return nullptr;
        ZSymbol *line = addLine(QPointF(300, 175), QPointF(500, 340), QStringLiteral("Line"));
        if (!line)
            return nullptr;
        history().modifyShapeAnchor(shapeOf(line), true, red, 0);
        history().modifyShapeAnchor(shapeOf(line), false, blue, 0);
        history().undoStack()->clear();
        return line;
    }

    // A pinned symbol over rect of the stage, on top of the others.
    ZSymbol *addPinned(const QRectF &rect, const QString &name)
    {
        auto *visual = new PinnedVisual;
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(visual, true);
        visual->setSize(rect.size());
        visual->setEditorRect(QRectF(QPointF(0, 0), rect.size()));
        visual->setBbxOnSelf(QRectF(QPointF(0, 0), rect.size()));
        symbol->setPosition(rect.topLeft());
        symbol->setZ(m_fixture.stage()->topLayerZ());
        m_fixture.stage()->appendSymbol(symbol);
        symbol->setName(name);
        return symbol;
    }

    ZPageViewFixture m_fixture;
    QQuickView *m_window = nullptr;
    Qt::MouseButtons m_held;
};

// Clicks: what is selected after the press and after the release.
void TestZSelector::clickSelection_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("afterPress");
    QTest::addColumn<QStringList>("afterRelease");

    const QStringList red { QStringLiteral("Red") };
    const QStringList green { QStringLiteral("Green") };
    const QStringList blue { QStringLiteral("Blue") };
    const QStringList redBlue { QStringLiteral("Blue"), QStringLiteral("Red") };
    // (275, 225) lies on Red and on Green above it.
    QTest::newRow("selected under unselected selects the upper one")
        << red << QPointF(275, 225) << int(Qt::NoModifier) << red << green;
    QTest::newRow("shift on selected unselects at release")
        << redBlue << QPointF(150, 150) << int(Qt::ShiftModifier) << redBlue << blue;
    QTest::newRow("shift on unselected adds at press")
        << red << QPointF(560, 340) << int(Qt::ShiftModifier) << redBlue << redBlue;
    QTest::newRow("ctrl on unselected adds at press")
        << blue << QPointF(150, 150) << int(Qt::ControlModifier) << redBlue << redBlue;
    QTest::newRow("plain on unselected replaces")
        << red << QPointF(560, 340) << int(Qt::NoModifier) << blue << blue;
    QTest::newRow("empty space clears")
        << redBlue << QPointF(50, 500) << int(Qt::NoModifier) << QStringList() << QStringList();
}

void TestZSelector::clickSelection()
{
    QFETCH(QStringList, selected);
    QFETCH(QPointF, point);
    QFETCH(int, modifiers);
    QFETCH(QStringList, afterPress);
    QFETCH(QStringList, afterRelease);
    select(selected);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const QPointF redAt = m_fixture.symbol(QStringLiteral("Red"))->position();
    press(at(point), mods);
    QCOMPARE(selectedNames(), afterPress);
    release(at(point), mods);
    QCOMPARE(selectedNames(), afterRelease);
    QCOMPARE(m_fixture.symbol(QStringLiteral("Red"))->position(), redAt);
    QCOMPARE(history().undoStack()->count(), 0);
}

// A drag from a selected symbol under an unselected one moves the selection, not the upper one.
void TestZSelector::dragFromUnderUpperSymbolMovesSelection()
{
    select({ QStringLiteral("Red") });
    drag(at(QPointF(275, 225)), at(QPointF(305, 245)));
    QCOMPARE(selectedNames(), QStringList { QStringLiteral("Red") });
    QCOMPARE(m_fixture.symbol(QStringLiteral("Red"))->position(), QPointF(130, 120));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Green"))->position(), QPointF(250, 200));
    QCOMPARE(history().undoStack()->count(), 1);
    QCOMPARE(history().undoStack()->text(0), QStringLiteral("moveSelection"));
}

// A band touching the corners of all three symbols selects them and reports it.
void TestZSelector::bandSelectsTouchedSymbols()
{
    QSignalSpy info(&logger(), &ZLogger::infoChanged);
    press(at(QPointF(40, 40)));
    move(at(QPointF(200, 200)));
    QCOMPARE(theSelector().mode(), 1);
    move(at(QPointF(505, 305)));
    release(at(QPointF(505, 305)));
    QCOMPARE(
        selectedNames(),
        (QStringList { QStringLiteral("Blue"), QStringLiteral("Green"), QStringLiteral("Red") }));
    QVERIFY(!info.isEmpty());
    QCOMPARE(info.last().at(0).toString(), QStringLiteral("Selected 3 Symbol"));
    QCOMPARE(theSelector().mode(), 0);
    QVERIFY(theSelector().bandPath().isEmpty());
}

// Shift+Ctrl on empty space keeps the selection, draws a lasso and adds what it touches.
void TestZSelector::lassoKeepsSelection()
{
    select({ QStringLiteral("Blue") });
    const auto mods = Qt::ShiftModifier | Qt::ControlModifier;
    press(at(QPointF(50, 50)), mods);
    QCOMPARE(selectedNames(), QStringList { QStringLiteral("Blue") });
    QCOMPARE(theSelector().mode(), 2);
    move(at(QPointF(150, 50)), mods);
    move(at(QPointF(150, 150)), mods);
    move(at(QPointF(50, 150)), mods);
    QVERIFY(!theSelector().bandPath().isEmpty());
    release(at(QPointF(50, 150)), mods);
    QCOMPARE(selectedNames(), (QStringList { QStringLiteral("Blue"), QStringLiteral("Red") }));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(500, 300));
}

// A right click selects and opens the menu; a right drag moves without menu.
void TestZSelector::rightButton()
{
    ZTestShell window;
    select({ QStringLiteral("Red") });
    press(centreOf(QStringLiteral("Blue")), Qt::NoModifier, Qt::RightButton);
    QCOMPARE(selectedNames(), QStringList { QStringLiteral("Blue") });
    release(centreOf(QStringLiteral("Blue")), Qt::NoModifier, Qt::RightButton);
    QCOMPARE(window.menus, 1);

    drag(centreOf(QStringLiteral("Blue")), centreOf(QStringLiteral("Blue")) + QPoint(30, 30),
         Qt::NoModifier, Qt::RightButton);
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(530, 330));
    QCOMPARE(window.menus, 1);
}

// A double click on a group opens it; one beside its symbols closes it.
void TestZSelector::doubleClickOpensAndClosesGroup()
{
    ZSymbol *group = m_fixture.addGroup(QRectF(100, 400, 200, 150), QStringLiteral("Group"));
    ZPage *inner = ZPageViewFixture::groupPage(group);
    m_fixture.addRectangle(QRectF(20, 20, 60, 60), QBrush(Qt::darkCyan), QPen(Qt::NoPen),
                           QStringLiteral("Member"), inner);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, at(QPointF(150, 450)));
    QCOMPARE(designer().designPage(), inner);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, at(QPointF(260, 530)));
    QCOMPARE(designer().designPage(), static_cast<ZPage *>(m_fixture.stage()));
}

// Shift moves along the larger axis only and snaps only there (Blue's right edge to the
// stage's right edge at 800).
void TestZSelector::dragSnapping_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("free snaps x, keeps y")
        << int(Qt::NoModifier) << QPoint(181, 5) << QPointF(680, 305);
    QTest::newRow("shift horizontal")
        << int(Qt::ShiftModifier) << QPoint(181, 5) << QPointF(680, 300);
    QTest::newRow("shift vertical")
        << int(Qt::ShiftModifier) << QPoint(7, -40) << QPointF(500, 260);
}

void TestZSelector::dragSnapping()
{
    QFETCH(int, modifiers);
    QFETCH(QPoint, delta);
    QFETCH(QPointF, expected);
    select({ QStringLiteral("Blue") });
    const QPoint from = centreOf(QStringLiteral("Blue"));
    drag(from, from + delta, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), expected);
}

// A dragged edge snaps to a guide and shows the reference line until the release.
void TestZSelector::snapToGuideShowsReferenceLine()
{
    ZExplorerReferece *rulers = m_fixture.rulers();
    rulers->setVisibleRuler(true);
    rulers->addLine(700, false);
    select({ QStringLiteral("Blue") });
    const QPoint from = centreOf(QStringLiteral("Blue"));
    press(from);
    move(from + QPoint(40, 0));
    move(from + QPoint(79, 0));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->x(), 580.0);
    QCOMPARE(rulers->autoRefV(), 700.0);
    release(from + QPoint(79, 0));
    QVERIFY(std::isinf(rulers->autoRefV()));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->x(), 580.0);
}

// Each drag snaps to the other symbols where they are at its press, not where an earlier drag
// found them: Blue's left edge to Green's right edge (400), then, Green moved 30 to the right,
// to 430.
void TestZSelector::snapsToLinesWhereTheyAreNow()
{
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
    select({ QStringLiteral("Blue") });
    QPoint from = centreOf(QStringLiteral("Blue"));
    drag(from, from + QPoint(-99, 0));
    QCOMPARE(blue->x(), 400.0);

    green->setPosition(green->position() + QPointF(30, 0));
    from = centreOf(QStringLiteral("Blue"));
    drag(from, from + QPoint(29, 0));
    QCOMPARE(blue->x(), 430.0);
}

// 10 pixels from the right edge of an 800-pixel view each tick scrolls 16 pixels and keeps the
// symbol under the pointer, until the offset is clamped.
void TestZSelector::autoScrollAtBorder()
{
    ZExplorer *view = m_fixture.explorer();
    view->setWidth(800);
    QCOMPARE(theSelector().width(), 800.0);
    select({ QStringLiteral("Blue") });
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    const QPoint from = centreOf(QStringLiteral("Blue"));
    const QPointF grip = view->mapToStage(from) - blue->position();
    press(from);
    move(QPoint(700, from.y()));
    QVERIFY(!theSelector().isAutoScrolling());
    const QPoint pointer(790, from.y());
    move(pointer);
    QVERIFY(theSelector().isAutoScrolling());

    const double offset = view->pageOffsetX();
    QTimerEvent tick(theSelector().scrollTimerId());
    theSelector().timerEvent(&tick);
    QCOMPARE(view->pageOffsetX(), offset - 16);
    QVERIFY(near(view->mapFromStage(blue->position() + grip), pointer, 1e-6));

    // The real timer ticks too.
    QTRY_VERIFY_WITH_TIMEOUT(view->pageOffsetX() <= offset - 32, 2000);
    QVERIFY(near(view->mapFromStage(blue->position() + grip), pointer, 1e-6));

    // An offset change lost in rounding moves nothing.
    view->setPageOffsetX(1e15);
    const QPointF stopped = blue->position();
    theSelector().timerEvent(&tick);
    QCOMPARE(blue->position(), stopped);

    move(QPoint(500, from.y()));
    QVERIFY(!theSelector().isAutoScrolling());
    release(QPoint(500, from.y()));
    QCOMPARE(history().undoStack()->count(), 1);
}

// Arrow keys at page scale 2 move by half a unit, with Shift by 2.5, one step each.
void TestZSelector::arrowKeysNudge_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("right") << int(Qt::Key_Right) << int(Qt::NoModifier) << QPointF(500.5, 300);
    QTest::newRow("left shift") << int(Qt::Key_Left) << int(Qt::ShiftModifier)
                                << QPointF(497.5, 300);
    QTest::newRow("up") << int(Qt::Key_Up) << int(Qt::NoModifier) << QPointF(500, 299.5);
    QTest::newRow("down ctrl") << int(Qt::Key_Down) << int(Qt::ControlModifier)
                               << QPointF(500, 302.5);
}

void TestZSelector::arrowKeysNudge()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QPointF, expected);
    m_fixture.showPage(2, QPointF(0, 0));
    QCOMPARE(m_fixture.stage()->scale(), 2.0);
    select({ QStringLiteral("Blue") });
    QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), expected);
    QCOMPARE(history().undoStack()->count(), 1);
    QCOMPARE(history().undoStack()->text(0), QStringLiteral("moveSelection"));
}

void TestZSelector::wheelZoomsAboutPointer()
{
    ZExplorer *view = m_fixture.explorer();
    const QPoint pointer(317, 211);
    const QPointF under = view->mapToStage(pointer);
    QWheelEvent wheel(pointer, m_window->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(m_window, &wheel);
    QCOMPARE(view->pageZoomRatio(), 1.25);
    QVERIFY(near(view->mapToStage(pointer), under, 1e-6));
}

// A move, a copy and a nudge are one undo step each, and undo and redo restore the document.
void TestZSelector::eachGestureIsOneUndoStep()
{
    QString failure;
    const bool ok = ZHistoryReplay::run(
        { [this] {
             select({ QStringLiteral("Blue"), QStringLiteral("Red") });
             drag(centreOf(QStringLiteral("Blue")),
                  centreOf(QStringLiteral("Blue")) + QPoint(33, 47));
         },
          [this] {
              select({ QStringLiteral("Green") });
              drag(centreOf(QStringLiteral("Green")),
                   centreOf(QStringLiteral("Green")) + QPoint(0, 150), Qt::AltModifier);
          },
          [this] { QTest::keyClick(m_window, Qt::Key_Down, Qt::ShiftModifier); } },
        &failure);
    QVERIFY2(ok, qPrintable(failure));
    QCOMPARE(history().undoStack()->text(0), QStringLiteral("moveSelection"));
    QCOMPARE(history().undoStack()->text(1), QStringLiteral("copySelection"));
    QCOMPARE(history().undoStack()->text(2), QStringLiteral("moveSelection"));
}

// An Alt-drag of two symbols and the line joining them makes three copies, the copied line
// attached to the copies at the same anchor indexes; one undo removes all three.
void TestZSelector::altDragCopiesAndRelinksLine()
{
    ZSymbol *red = addLibraryRectangle(QRectF(100, 400, 80, 60), QStringLiteral("Left"));
    ZSymbol *blue = addLibraryRectangle(QRectF(500, 450, 80, 60), QStringLiteral("Right"));
    QVERIFY(red && blue);
    ZSymbol *line = addJoiningLine(red, blue);
    QVERIFY(line);
    designer().select(QList<ZSymbol *> { red, blue, line }, true);
    const int before = m_fixture.stage()->symbolChildren().size();

    const QPoint from = centreOf(QStringLiteral("Right"));
    press(from, Qt::AltModifier);
    move(from + QPoint(10, 60), Qt::AltModifier);
    move(from + QPoint(20, 120), Qt::AltModifier);
    release(from + QPoint(20, 120), Qt::AltModifier);

    QCOMPARE(m_fixture.stage()->symbolChildren().size(), before + 3);
    QCOMPARE(red->position(), QPointF(100, 400));
    QCOMPARE(blue->position(), QPointF(500, 450));
    const QList<ZSymbol *> copies = designer().symbolSelection();
    QCOMPARE(copies.size(), 3);
    ZSymbol *lineCopy = nullptr;
    for (ZSymbol *copy : copies) {
        QVERIFY(copy != red && copy != blue && copy != line);
        if (shapeOf(copy) && shapeOf(copy)->beginAnchor())
            lineCopy = copy;
    }
    QVERIFY(lineCopy);
    int beginIndex = -1;
    int endIndex = -1;
    ZSymbol *beginTarget = shapeOf(lineCopy)->beginAnchor(&beginIndex);
    ZSymbol *endTarget = shapeOf(lineCopy)->endAnchor(&endIndex);
    QVERIFY(copies.contains(beginTarget) && beginTarget != lineCopy);
    QVERIFY(copies.contains(endTarget) && endTarget != lineCopy);
    QCOMPARE(beginTarget->position(), QPointF(120, 520));
    QCOMPARE(endTarget->position(), QPointF(520, 570));
    QCOMPARE(beginIndex, 0);
    QCOMPARE(endIndex, 0);
    QCOMPARE(shapeOf(line)->beginAnchor(), red);
    QVERIFY(std::isinf(m_fixture.rulers()->autoRefV()));

    QCOMPARE(history().undoStack()->count(), 1);
    QCOMPARE(history().undoStack()->text(0), QStringLiteral("copySelection"));
    history().undoStack()->undo();
    QCOMPARE(m_fixture.stage()->symbolChildren().size(), before);
}

// Moving a line without the symbol one end is attached to detaches that end in the same step;
// moving it with both keeps both.
void TestZSelector::movingLineWithoutAnchorDetaches_data()
{
    QTest::addColumn<bool>("withRed");
    QTest::newRow("without red") << false;
    QTest::newRow("with red") << true;
}

void TestZSelector::movingLineWithoutAnchorDetaches()
{
    QFETCH(bool, withRed);
    ZSymbol *line = addJoiningLine();
    QVERIFY(line);
    ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    QList<ZSymbol *> moved { line, blue };
    if (withRed)
        moved << red;

    QString failure;
    const bool ok = ZHistoryReplay::run({ [&] {
                                            designer().select(moved, true);
                                            drag(centreOf(QStringLiteral("Blue")),
                                                 centreOf(QStringLiteral("Blue")) + QPoint(23, 61));
                                        } },
                                        &failure);
    QVERIFY2(ok, qPrintable(failure));
    history().undoStack()->redo();
    QCOMPARE(shapeOf(line)->endAnchor(), blue);
    QCOMPARE(shapeOf(line)->beginAnchor(), withRed ? red : nullptr);
    history().undoStack()->undo();
    QCOMPARE(shapeOf(line)->beginAnchor(), red);
}

// A hover repairs only a macro the selector opened; a macro another part holds stays open.
void TestZSelector::hoverLeavesForeignMacroOpen()
{
    history().beginMacro(QStringLiteral("foreign"));
    move(at(QPointF(560, 340)));
    move(at(QPointF(50, 50)));
    QVERIFY(history().suspendBeginMacro());
    history().endMacro();
}

// A selected symbol deleted in the middle of a drag is skipped; the others' move is recorded.
void TestZSelector::symbolDeletedDuringDrag()
{
    select({ QStringLiteral("Blue"), QStringLiteral("Red") });
    QPointer<ZSymbol> red = m_fixture.symbol(QStringLiteral("Red"));
    const QPoint from = centreOf(QStringLiteral("Blue"));
    press(from);
    move(from + QPoint(20, 20));
    m_fixture.stage()->removeSymbol(red, true);
    QVERIFY(!red);
    move(from + QPoint(40, 30));
    release(from + QPoint(40, 30));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(540, 330));
    QCOMPARE(history().undoStack()->count(), 1);
    history().undoStack()->undo();
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(500, 300));
}

// A symbol selected during a drag has no start position: the drag neither moves nor records it.
void TestZSelector::symbolJoiningDuringDragStays()
{
    select({ QStringLiteral("Blue") });
    ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
    const QPoint from = centreOf(QStringLiteral("Blue"));
    press(from);
    move(from + QPoint(20, 20));
    designer().select(QList<ZSymbol *> { green }, false);
    move(from + QPoint(40, 30));
    release(from + QPoint(40, 30));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(540, 330));
    QCOMPARE(green->position(), QPointF(250, 200));
    QCOMPARE(history().undoStack()->count(), 1);
    history().undoStack()->undo();
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(500, 300));
    QCOMPARE(green->position(), QPointF(250, 200));
}

// Another tool installed in the middle of a drag: the symbols go back, nothing is recorded.
void TestZSelector::uninstallDuringDragPutsBack()
{
    select({ QStringLiteral("Blue") });
    const QPoint from = centreOf(QStringLiteral("Blue"));
    press(from);
    move(from + QPoint(20, 20));
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(520, 320));
    m_fixture.explorer()->setCurrentTool(&pan());
    QCOMPARE(m_fixture.symbol(QStringLiteral("Blue"))->position(), QPointF(500, 300));
    QVERIFY(!theSelector().isPressed());
    QCOMPARE(history().undoStack()->count(), 0);
    m_held = Qt::NoButton;
}

// A symbol pinned to its page is neither dragged, nudged nor resized: it and its frame stay and
// the information line says why. A drag that starts on it moves nothing; a drag from another
// selected symbol, or a nudge, moves the others as one step.
void TestZSelector::pinnedSymbolStaysInPlace_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("withBlue");
    QTest::addColumn<bool>("blueMoves");
    QTest::newRow("drag alone") << "drag pinned" << false << false;
    QTest::newRow("drag it with another") << "drag pinned" << true << false;
    QTest::newRow("drag the other") << "drag blue" << true << true;
    QTest::newRow("nudge alone") << "nudge" << false << false;
    QTest::newRow("nudge with another") << "nudge" << true << true;
    QTest::newRow("corner handle") << "handle" << false << false;
}

void TestZSelector::pinnedSymbolStaysInPlace()
{
    QFETCH(QString, gesture);
    QFETCH(bool, withBlue);
    QFETCH(bool, blueMoves);
    ZSymbol *pinned = addPinned(QRectF(100, 380, 160, 120), QStringLiteral("Pinned"));
    ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
    const QRectF box = pinned->editorRectOnParent();
    const QPointF bluePlace = blue->position();
    select(withBlue ? QStringList { QStringLiteral("Pinned"), QStringLiteral("Blue") }
                    : QStringList { QStringLiteral("Pinned") });
    QSignalSpy info(&logger(), &ZLogger::infoChanged);

    if (gesture == QLatin1String("drag pinned")) {
        const QPoint from = at(QPointF(180, 440));
        drag(from, from + QPoint(40, 30));
    } else if (gesture == QLatin1String("drag blue")) {
        const QPoint from = centreOf(QStringLiteral("Blue"));
        drag(from, from + QPoint(40, 30));
    } else if (gesture == QLatin1String("nudge")) {
        QTest::keyClick(m_window, Qt::Key_Right);
    } else {
        const QPoint corner =
            ZPageViewFixture::toWindow(&theSelector(), ZTool::handlePoint(pinned, 0, false));
        drag(corner, corner - QPoint(30, 30));
    }
    QCOMPARE(pinned->editorRectOnParent(), box);
    QCOMPARE(pinned->position(), QPointF(100, 380));
    QVERIFY(designer().symbolSelection().contains(pinned));
    if (gesture != QLatin1String("handle")) {
        QVERIFY(!info.isEmpty());
        QVERIFY2(info.last().at(0).toString().contains(QStringLiteral("固定")),
                 qPrintable(info.last().at(0).toString()));
    }
    if (blueMoves) {
        QVERIFY(blue->position() != bluePlace);
        QCOMPARE(history().undoStack()->count(), 1);
        history().undoStack()->undo();
        QCOMPARE(blue->position(), bluePlace);
        QCOMPARE(pinned->editorRectOnParent(), box);
    } else {
        QCOMPARE(blue->position(), bluePlace);
        QCOMPARE(history().undoStack()->count(), 0);
    }
}

// A resize drag of a rectangle (handles, knob, label) beside a selected line with its points
// and its anchor markers.
void TestZSelector::screenshotOfResizeBesideLine()
{
    ZSymbol *line = addJoiningLine();
    QVERIFY(line);
    ZSymbol *green = m_fixture.symbol(QStringLiteral("Green"));
    designer().select(QList<ZSymbol *> { green, line }, true);
    const QPoint handle =
        ZPageViewFixture::toWindow(&theSelector(), ZTool::handlePoint(green, 4, false));
    press(handle);
    move(handle + QPoint(20, 15));
    move(handle + QPoint(40, 30));
    QVERIFY(theSelector().transformer().isTransforming());
    QVERIFY(m_fixture.renderFrame());
    const QString path = m_fixture.saveScreenshot(QStringLiteral("selector-resize-beside-line"));
    QVERIFY(!path.isEmpty());
    release(handle + QPoint(40, 30));
    QCOMPARE(history().undoStack()->count(), 1);
}

// A group of a turned member and an upright one: the group's box, and the selector's handles on
// it, hold every corner of both members, and the box is no larger than those corners need.
void TestZSelector::groupBoxHoldsTurnedMembers_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("30 degrees") << 30.0;
    QTest::newRow("-75 degrees") << -75.0;
    QTest::newRow("upright") << 0.0;
}

void TestZSelector::groupBoxHoldsTurnedMembers()
{
    QFETCH(double, angle);
    ZSymbol *turned = m_fixture.addRectangle(QRectF(300, 200, 240, 140), Qt::blue, QPen(Qt::NoPen),
                                             QStringLiteral("Turned"));
    ZSymbol *upright = m_fixture.addRectangle(QRectF(600, 260, 80, 60), Qt::red, QPen(Qt::NoPen),
                                              QStringLiteral("Upright"));
    QVERIFY(turned && upright);
    turned->setRotationZ(angle);
    designer().select(QList<ZSymbol *> { turned, upright }, true);
    history().composeComponent(QString());
    ZSymbol *group = designer().symbolSelection().value(0);
    QVERIFY(group && group->isPageVisual());
    QVERIFY(m_fixture.renderFrame());

    ZStage *stage = m_fixture.stage();
    const auto corners = [](const QRectF &r) {
        return QList<QPointF> { r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft() };
    };
    // QRectF::united skips empty rectangles, so a box of points grows by hand.
    const auto grow = [](QRectF &box, const QPointF &p) {
        if (box.isNull()) {
            box = QRectF(p, QSizeF(1e-300, 1e-300));
            return;
        }
        box.setCoords(std::min(box.left(), p.x()), std::min(box.top(), p.y()),
                      std::max(box.right(), p.x()), std::max(box.bottom(), p.y()));
    };
    // The members' corners on the stage.
    QList<QPointF> onStage;
    QRectF needed;
    for (ZSymbol *member : { turned, upright }) {
        for (const QPointF &corner : corners(member->editorRectOnSelf())) {
            onStage << member->mapToItem(stage, corner);
            grow(needed, onStage.last());
        }
    }
    const QRectF box = group->mapRectToItem(stage, group->visual()->editorRect());
    const QRectF roomy = box.adjusted(-1e-6, -1e-6, 1e-6, 1e-6);
    for (const QPointF &corner : onStage)
        QVERIFY2(roomy.contains(corner),
                 qPrintable(QStringLiteral("(%1, %2) outside").arg(corner.x()).arg(corner.y())));
    const auto rectText = [](const QRectF &r) {
        return QStringLiteral("(%1, %2, %3 x %4)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height());
    };
    QVERIFY2(near(box.topLeft(), needed.topLeft(), 1e-6) &&
                 near(box.bottomRight(), needed.bottomRight(), 1e-6),
             qPrintable(rectText(box) + QStringLiteral(" for ") + rectText(needed)));

    // The selector's handles span the same box in the window.
    QRectF handles;
    for (int i = 0; i < 8; ++i)
        grow(handles,
             ZPageViewFixture::toWindow(&theSelector(), ZTool::handlePoint(group, i, false)));
    for (const QPointF &corner : onStage) {
        const QPoint w = at(corner);
        QVERIFY2(handles.adjusted(-1.5, -1.5, 1.5, 1.5).contains(w),
                 qPrintable(
                     QStringLiteral("window (%1, %2) outside the handles").arg(w.x()).arg(w.y())));
    }
    if (qFuzzyCompare(angle, 30.0))
        m_fixture.saveScreenshot(QStringLiteral("tst_zselector-group-of-turned-member"));
}

ZEKRA_TEST_MAIN(TestZSelector)

#include "tst_zselector.moc"
