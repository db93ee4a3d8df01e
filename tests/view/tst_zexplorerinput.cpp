// The page view in a shown window on the running core: what it draws, the input that reaches
// it through the window (right press and context menu, Space and page moving, page drags, the
// wheel, Escape), zooming to a symbol, whether a symbol shows, and flights.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestShell.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QQuickView>
#include <QSignalSpy>
#include <QWheelEvent>

#include <cmath>
#include <memory>

namespace {

using ZTestCompare::near;
using ZTestCompare::nearRgb;

// A tool that takes every mouse button and writes down what reaches it.
class RecordingTool : public ZTool
{
public:
    explicit RecordingTool(bool rightButton)
        : ZTool(QStringLiteral("RecordingTool")), m_rightButton(rightButton)
    {
        setAcceptedMouseButtons(Qt::AllButtons);
    }

    bool useRightButton() override { return m_rightButton; }

    QStringList events;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        events << (event->button() == Qt::RightButton ? QStringLiteral("right press")
                                                      : QStringLiteral("left press"));
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        events << QStringLiteral("move");
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        events << QStringLiteral("release");
        event->accept();
    }

private:
    bool m_rightButton;
};

} // namespace

class TestZExplorerInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }

    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanup()
    {
        m_fixture.tearDownPage();
        m_tool.reset();
    }

    // The fixture's page: the stage shown at zoom 1 centred, the selector installed, and the
    // standard symbols drawn where the view puts them.
    void fixtureShowsThePage()
    {
        QCOMPARE(m_view->page(), static_cast<ZPage *>(m_fixture.stage()));
        QCOMPARE(designer().designPage(), static_cast<ZPage *>(m_fixture.stage()));
        QCOMPARE(m_view->currentTool(), &selector());
        QCOMPARE(m_view->pageZoomRatio(), 1.0);
        QCOMPARE(m_view->pageOffset(), QPointF(100, 100));
        QCOMPARE(m_fixture.symbols().size(), 3);
        QCOMPARE(m_fixture.stageToWindow(QPointF(150, 150)), QPoint(250, 250));

        const QString path = m_fixture.saveScreenshot(QStringLiteral("tst_zexplorerinput-page"));
        QVERIFY(!path.isEmpty());
        QVERIFY(QFileInfo(path).size() > 0);
        const QImage frame = m_fixture.grabWindow();
        QCOMPARE(frame.size(), QSize(1000, 800));
        QVERIFY(nearRgb(frame.pixelColor(m_fixture.stageToWindow(QPointF(150, 150))),
                        QColor(255, 0, 0), 10));
        QVERIFY(nearRgb(frame.pixelColor(m_fixture.stageToWindow(QPointF(300, 250))),
                        QColor(0, 160, 0), 10));
        QVERIFY(nearRgb(frame.pixelColor(m_fixture.stageToWindow(QPointF(560, 340))),
                        QColor(0, 0, 255), 10));

        // Zoomed and moved, the window shows the symbols where the view maps them.
        m_fixture.showPage(2.5, QPointF(-1000, -600));
        const QImage zoomed = m_fixture.grabWindow();
        QCOMPARE(m_fixture.stageToWindow(QPointF(560, 340)), QPoint(400, 250));
        QVERIFY(nearRgb(zoomed.pixelColor(400, 250), QColor(0, 0, 255), 10));
        // Blue's left edge at stage x 500 lies at view x 250.
        QVERIFY(nearRgb(zoomed.pixelColor(253, 250), QColor(0, 0, 255), 10));
        QVERIFY(nearRgb(zoomed.pixelColor(247, 250), QColor(230, 230, 230), 10));
    }

    // A right press on a tool that does not use the right button is swallowed with its moves,
    // and the release opens the context menu; a tool that uses it gets all of it.
    void rightPress_data()
    {
        QTest::addColumn<bool>("toolUsesRight");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("toolSees");
        QTest::addColumn<int>("menus");
        const QStringList all = { "right press", "move", "move", "release" };
        QTest::newRow("tool without right button")
            << false << int(Qt::RightButton) << QStringList() << 1;
        QTest::newRow("tool with right button") << true << int(Qt::RightButton) << all << 0;
        QTest::newRow("left button")
            << false << int(Qt::LeftButton)
            << QStringList({ "left press", "move", "move", "release" }) << 0;
    }

    void rightPress()
    {
        QFETCH(bool, toolUsesRight);
        QFETCH(int, button);
        QFETCH(QStringList, toolSees);
        QFETCH(int, menus);
        ZTestShell mainWindow;
        RecordingTool *tool = installRecordingTool(toolUsesRight);

        const auto pressed = Qt::MouseButton(button);
        QTest::mousePress(m_window, pressed, Qt::NoModifier, QPoint(400, 300));
        QTest::mouseMove(m_window, QPoint(420, 310));
        QTest::mouseMove(m_window, QPoint(440, 330));
        QTest::mouseRelease(m_window, pressed, Qt::NoModifier, QPoint(440, 330));
        QTRY_COMPARE(mainWindow.menus, menus);
        QCOMPARE(tool->events, toolSees);
        // A later click goes to the tool again.
        tool->events.clear();
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QCOMPARE(tool->events, QStringList({ "left press", "release" }));
        QCoreApplication::processEvents();
        QCOMPARE(mainWindow.menus, menus);
    }

    // Space held moves the page: the first press turns page moving on, auto-repeated presses
    // and releases change nothing, the real release turns it off; the keys never emit
    // movePageChanged.
    void spaceMovesThePage()
    {
        RecordingTool *tool = installRecordingTool(false);
        QSignalSpy spy(m_view, &ZExplorer::movePageChanged);
        QTest::keyPress(m_window, Qt::Key_Space);
        QVERIFY(m_view->movePage());
        QCOMPARE(m_view->cursor().shape(), Qt::OpenHandCursor);
        QTest::simulateEvent(m_window, true, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                             true);
        QTest::simulateEvent(m_window, false, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                             true);
        QVERIFY(m_view->movePage());
        QTest::keyRelease(m_window, Qt::Key_Space);
        QVERIFY(!m_view->movePage());
        QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);

        // Another key while moving turns it off.
        QTest::keyPress(m_window, Qt::Key_Space);
        QVERIFY(m_view->movePage());
        QTest::keyClick(m_window, Qt::Key_A);
        QVERIFY(!m_view->movePage());
        QTest::keyRelease(m_window, Qt::Key_Space);
        QVERIFY(!m_view->movePage());
        QCOMPARE(spy.count(), 0);
        QVERIFY(tool->events.isEmpty());
    }

    // While the page moves, a drag moves it by exactly the pointer's way, at any zoom, and
    // neither the tool nor the page's items see the mouse.
    void pageDragFollowsThePointer_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 3") << 3.0;
        QTest::newRow("zoom 0.4") << 0.4;
    }

    void pageDragFollowsThePointer()
    {
        QFETCH(double, zoom);
        RecordingTool *tool = installRecordingTool(true);
        m_fixture.showPage(zoom, QPointF(-50, 30));
        QTest::keyPress(m_window, Qt::Key_Space);
        QVERIFY(m_view->movePage());
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
        QTest::mouseMove(m_window, QPoint(320, 290));
        QTest::mouseMove(m_window, QPoint(337, 279));
        QVERIFY(near(m_view->pageOffset(), QPointF(-50 + 37, 30 - 21), 1e-6));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(337, 279));
        QTest::keyRelease(m_window, Qt::Key_Space);
        QCOMPARE(m_view->pageZoomRatio(), zoom);
        QVERIFY(near(m_view->pageOffset(), QPointF(-13, 9), 1e-6));
        QVERIFY(tool->events.isEmpty());
        // Page moving set from outside (as QML does) drags the same way.
        m_view->setMovePage(true);
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(500, 500));
        QTest::mouseMove(m_window, QPoint(490, 520));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(490, 520));
        QVERIFY(near(m_view->pageOffset(), QPointF(-23, 29), 1e-6));
        QVERIFY(tool->events.isEmpty());
        m_view->setMovePage(false);
    }

    // The wheel zooms by 1.25 or 0.8 about the pointer; the stage point under the pointer stays.
    void wheelZoomsAtThePointer_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<double>("expected");
        QTest::newRow("up") << 1.0 << QPoint(0, 120) << 1.25;
        QTest::newRow("down") << 1.0 << QPoint(0, -120) << 0.8;
        QTest::newRow("small step up") << 2.0 << QPoint(0, 15) << 2.5;
        QTest::newRow("horizontal only") << 1.0 << QPoint(120, 0) << 1.25;
        QTest::newRow("vertical before horizontal") << 1.0 << QPoint(120, -120) << 0.8;
        QTest::newRow("up at the top") << 16.0 << QPoint(0, 120) << 16.0;
        QTest::newRow("down at the bottom") << 0.01 << QPoint(0, -120) << 0.01;
        QTest::newRow("no turn") << 1.0 << QPoint(0, 0) << 1.0;
    }

    void wheelZoomsAtThePointer()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, angle);
        QFETCH(double, expected);
        m_fixture.showPage(zoom, QPointF(-37, 21));
        const QPoint pointer(317, 211);
        const QPointF under = m_view->mapToStage(pointer);
        QWheelEvent wheel(pointer, m_window->mapToGlobal(pointer), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_window, &wheel);
        QVERIFY(near(m_view->pageZoomRatio(), expected, 1e-6));
        QVERIFY(near(m_view->mapToStage(pointer), under, 1e-6));
    }

    // Escape leaves the tool for the selector.
    void escapeLeavesTheTool()
    {
        installRecordingTool(false);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QCOMPARE(m_view->currentTool(), &selector());
    }

    // The symbol's box fills 90 % of the view in its tighter direction, centred.
    void zoomToSymbol_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("expected");
        QTest::newRow("100 x 50 at zoom 1") << 1.0 << QRectF(50, 60, 100, 50) << 9.0;
        QTest::newRow("tall box") << 1.0 << QRectF(20, 30, 50, 400) << 1.8;
        QTest::newRow("100 x 50 view pixels at zoom 2") << 2.0 << QRectF(50, 60, 50, 25) << 18.0;
        QTest::newRow("clamped") << 1.0 << QRectF(400, 400, 20, 10) << 16.0;
    }

    void zoomToSymbol()
    {
        QFETCH(double, zoom);
        QFETCH(QRectF, box);
        QFETCH(double, expected);
        ZSymbol *symbol = m_fixture.addRectangle(box, QBrush(Qt::darkYellow));
        QCOMPARE(symbol->bbx(), box);
        m_fixture.showPage(zoom, QPointF(7, 11));
        m_view->zoomToSymbol(symbol);
        QVERIFY(near(m_view->pageZoomRatio(), qMin(expected, 16.0), 1e-6));
        QVERIFY(near(m_view->mapFromStage(box.center()), QPointF(500, 400), 1e-6));
        // Nothing for no symbol or one without page.
        m_view->zoomToSymbol(nullptr);
        ZSymbol loose;
        m_view->zoomToSymbol(&loose);
        QVERIFY(near(m_view->pageZoomRatio(), qMin(expected, 16.0), 1e-6));
    }

    void viewportContainsSymbol()
    {
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        QVERIFY(m_view->viewportContainsSymbol(blue));
        // Scrolled so that it lies just beyond the right edge.
        m_fixture.showPage(1.0, QPointF(1000 - 500 + 1, 0));
        QVERIFY(!m_view->viewportContainsSymbol(blue));
        m_fixture.showPage(1.0, QPointF(1000 - 500 - 1, 0));
        QVERIFY(m_view->viewportContainsSymbol(blue));
        // A box without height still counts.
        ZSymbol *flat = ZSymbol::createSymbol();
        m_fixture.stage()->appendSymbol(flat);
        flat->setPosition(QPointF(10, 20));
        flat->setBbxOnSelf(QRectF(0, 0, 30, 0));
        QCOMPARE(flat->bbx().height(), 0.0);
        QVERIFY(m_view->viewportContainsSymbol(flat));
        // Not in the view.
        QVERIFY(!m_view->viewportContainsSymbol(nullptr));
        ZStage aside;
        m_fixture.addRectangle(QRectF(0, 0, 10, 10), QBrush(Qt::black), QPen(Qt::NoPen),
                               QStringLiteral("Aside"), &aside);
        QVERIFY(!m_view->viewportContainsSymbol(aside.getSymbolByName(QStringLiteral("Aside"))));
    }

    // A flight to a symbol turned by 30 degrees turns the page from 0 to -30 the short way,
    // scales it so the symbol fills the view in its tighter direction and ends with the
    // symbol upright at the view centre.
    void flightToATurnedSymbol()
    {
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        blue->setRotationZ(30);
        ZStage *stage = m_fixture.stage();
        QList<double> turns;
        connect(m_view, &ZExplorer::viewPositionChanged, this, [&] { turns << stage->rotation(); });
        QSignalSpy finished(m_view, &ZExplorer::flyAnimationFinished);
        m_view->flyTo(blue, 300);
        QVERIFY(m_view->isFlying());
        QVERIFY(finished.wait(5000));
        disconnect(m_view, &ZExplorer::viewPositionChanged, this, nullptr);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!m_view->isFlying());
        QVERIFY(turns.size() > 2);
        double previous = 0;
        for (double turn : turns) {
            QVERIFY2(turn <= previous + 1e-9 && turn >= -30 - 1e-9,
                     qPrintable(QString::number(turn)));
            previous = turn;
        }
        QVERIFY(near(stage->rotation(), -30, 1e-6));
        // 120 x 80 at zoom 1 in 1000 x 800: the width decides.
        const QRectF box = blue->bbxOnSelf();
        QVERIFY(near(m_view->pageZoomRatio(), 1000.0 / box.width(), 1e-6));
        QVERIFY(near(blue->mapToItem(m_view, box.center()), QPointF(500, 400), 1e-3));
        const QLineF top(blue->mapToItem(m_view, box.topLeft()),
                         blue->mapToItem(m_view, box.topRight()));
        QVERIFY(near(std::fmod(top.angle() + 180, 360) - 180, 0, 1e-3));
        QVERIFY(near(top.length(), 1000, 1e-3));
    }

    void flightOfNoDurationEndsAtOnce_data()
    {
        QTest::addColumn<int>("viewType");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("byWidth");
        QTest::addColumn<double>("scale");
        // Blue is 120 x 80: the width decides, the height with view type 2, and the
        // ratio counts only with view type 0.
        QTest::newRow("tighter direction") << 0 << 1.0 << true << 1.0;
        QTest::newRow("ratio 2") << 0 << 2.0 << true << 0.5;
        QTest::newRow("view type 1 ignores the ratio") << 1 << 2.0 << true << 1.0;
        QTest::newRow("filling the view") << 2 << 2.0 << false << 1.0;
    }

    void flightOfNoDurationEndsAtOnce()
    {
        QFETCH(int, viewType);
        QFETCH(double, ratio);
        QFETCH(bool, byWidth);
        QFETCH(double, scale);
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        const QRectF box = blue->bbxOnSelf();
        QCOMPARE(box.size(), QSizeF(120, 80));
        const double zoom = scale * (byWidth ? 1000 / box.width() : 800 / box.height());
        QSignalSpy finished(m_view, &ZExplorer::flyAnimationFinished);
        m_view->flyTo(blue, 0, ratio, viewType);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!m_view->isFlying());
        QVERIFY(near(m_view->pageZoomRatio(), zoom, 1e-6));
        QVERIFY(near(m_view->mapFromStage(QPointF(560, 340)), QPointF(500, 400), 1e-6));
        QCOMPARE(m_fixture.stage()->rotation(), 0.0);
        // Flying to nothing fits the page.
        m_view->flyTo(nullptr);
        QVERIFY(near(m_view->pageZoomRatio(), m_view->fittnessPageZoomRatio(), 1e-6));
    }

    void flightToAnItem()
    {
        // The item's own rectangle shrunk by the ratio: half of Red's 200 x 150.
        ZSymbol *red = m_fixture.symbol(QStringLiteral("Red"));
        QSignalSpy finished(m_view, &ZExplorer::flyAnimationFinished);
        m_view->flyToItem(red, 0, 0.5);
        QCOMPARE(finished.count(), 1);
        const double zoom = qMin(1000 / (red->width() / 2), 800 / (red->height() / 2));
        QVERIFY(near(m_view->pageZoomRatio(), zoom, 1e-6));
        const QPointF centre =
            red->mapToItem(m_fixture.stage(), QPointF(red->width() / 2, red->height() / 2));
        QVERIFY(near(m_view->mapFromStage(centre), QPointF(500, 400), 1e-6));
    }

    // A flight ends when another page is shown: it finishes at once and never touches the
    // page shown next; the page it turned is upright again when shown again.
    void newPageMidFlight()
    {
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        blue->setRotationZ(60);
        ZStage *stage = m_fixture.stage();
        QSignalSpy finished(m_view, &ZExplorer::flyAnimationFinished);
        m_view->flyTo(blue, 2000);
        QTRY_VERIFY(stage->rotation() < -1);

        ZStage other;
        other.setSize(QSizeF(400, 300));
        m_view->setPage(&other, true);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!m_view->isFlying());
        QCOMPARE(stage->scale(), 1.0);
        QCOMPARE(stage->position(), QPointF(0, 0));
        // A flight still running would have stepped at these ticks.
        QVERIFY(waitForAnimationTicks(3));
        QCOMPARE(other.rotation(), 0.0);
        QCOMPARE(other.scale(), 1.0);
        QCOMPARE(other.position(), QPointF(300, 250));
        QCOMPARE(finished.count(), 1);

        m_view->setPage(stage, true);
        QCOMPARE(stage->rotation(), 0.0);
        QCOMPARE(other.parentItem(), nullptr);
        // The view is left as the fixture had it.
        m_fixture.showPage(1.0, QPointF(100, 100));
    }

    // Hiding the view mid-flight ends the flight with its finishing step, once.
    void hidingMidFlight()
    {
        ZSymbol *blue = m_fixture.symbol(QStringLiteral("Blue"));
        QSignalSpy finished(m_view, &ZExplorer::flyAnimationFinished);
        m_view->flyTo(blue, 1000);
        QVERIFY(waitForAnimationTicks(2));
        m_view->hideEvent(nullptr);
        QCOMPARE(finished.count(), 1);
        QVERIFY(!m_view->isFlying());
        QCOMPARE(m_view->page(), nullptr);
        QCOMPARE(m_view->currentTool(), nullptr);
        // A flight still running would have stepped at these ticks.
        QVERIFY(waitForAnimationTicks(3));
        QCOMPARE(finished.count(), 1);
    }

private:
    RecordingTool *installRecordingTool(bool rightButton)
    {
        m_tool.reset(new RecordingTool(rightButton));
        m_view->setCurrentTool(m_tool.get());
        return m_tool.get();
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
    std::unique_ptr<RecordingTool> m_tool;
};

ZEKRA_TEST_MAIN(TestZExplorerInput)
#include "tst_zexplorerinput.moc"
