// The hand tool on the page view, driven through the window: drags move the page one to one,
// the arrow keys scroll it, the wheel zooms about the pointer, and the open hand shows while the
// tool is installed.
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZPan.h"

#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QQuickView>
#include <QWheelEvent>

using ZTestCompare::near;

class TestZPan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start());
        m_view = m_fixture.explorer();
        m_window = m_fixture.window();
    }

    void cleanupTestCase() { m_fixture.stop(); }

    void init() { QVERIFY(m_fixture.setUpPage()); }

    void cleanup() { m_fixture.tearDownPage(); }

    void construction()
    {
        QCOMPARE(pan().name(), QStringLiteral("Pan"));
        QVERIFY(pan().usePaintedCanvas());
        QVERIFY(!pan().useRightButton());
    }

    // A drag moves the page offset by exactly the pointer's way, whatever the zoom.
    void dragMovesThePageOneToOne_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("zoom 1") << 1.0;
        QTest::newRow("zoom 3") << 3.0;
        QTest::newRow("zoom 0.37") << 0.37;
    }

    void dragMovesThePageOneToOne()
    {
        QFETCH(double, zoom);
        m_fixture.showPage(zoom, QPointF(-123.25, 40.5));
        m_view->setCurrentTool(&pan());
        const QPointF start = m_view->pageOffset();

        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(400, 300));
        QTest::mouseMove(m_window, QPoint(417, 293));
        QTest::mouseMove(m_window, QPoint(430, 290));
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, QPoint(430, 290));

        QVERIFY(near(m_view->pageOffset() - start, QPointF(30, -10), 1e-9));
        QCOMPARE(m_view->pageZoomRatio(), zoom);
        QCOMPARE(m_view->currentTool(), &pan());
    }

    // An arrow moves the page by 1 / the design page's scale, ten times that with Shift or
    // Ctrl; other keys leave the page where it is.
    void arrowKeys_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("left") << 1.0 << int(Qt::Key_Left) << 0 << QPointF(-1, 0);
        QTest::newRow("right") << 1.0 << int(Qt::Key_Right) << 0 << QPointF(1, 0);
        QTest::newRow("up") << 1.0 << int(Qt::Key_Up) << 0 << QPointF(0, -1);
        QTest::newRow("down") << 1.0 << int(Qt::Key_Down) << 0 << QPointF(0, 1);
        QTest::newRow("shift left")
            << 1.0 << int(Qt::Key_Left) << int(Qt::ShiftModifier) << QPointF(-10, 0);
        QTest::newRow("ctrl down")
            << 1.0 << int(Qt::Key_Down) << int(Qt::ControlModifier) << QPointF(0, 10);
        QTest::newRow("right at scale 2") << 2.0 << int(Qt::Key_Right) << 0 << QPointF(0.5, 0);
        QTest::newRow("other key") << 1.0 << int(Qt::Key_A) << 0 << QPointF(0, 0);
    }

    void arrowKeys()
    {
        QFETCH(double, zoom);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QPointF, moved);
        m_fixture.showPage(zoom, QPointF(20, 30));
        m_view->setCurrentTool(&pan());
        QVERIFY(pan().hasActiveFocus());
        const QPointF start = m_view->pageOffset();

        QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QVERIFY(near(m_view->pageOffset() - start, moved, 1e-9));
        QCOMPARE(m_view->pageZoomRatio(), zoom);
    }

    // The wheel zooms by 1.25 up and 0.8 down about the pointer, once (the page view does
    // not zoom a second time).
    void wheelZoomsAboutThePointer_data()
    {
        QTest::addColumn<QPoint>("angle");
        QTest::addColumn<double>("factor");
        QTest::newRow("up") << QPoint(0, 120) << 1.25;
        QTest::newRow("down") << QPoint(0, -120) << 0.8;
    }

    void wheelZoomsAboutThePointer()
    {
        QFETCH(QPoint, angle);
        QFETCH(double, factor);
        m_fixture.showPage(2.0, QPointF(-37, 21));
        m_view->setCurrentTool(&pan());
        const QPoint pointer(317, 211);
        const QPointF under = m_view->mapToStage(pointer);

        QWheelEvent wheel(pointer, m_window->mapToGlobal(pointer), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(m_window, &wheel);

        QCOMPARE(m_view->pageZoomRatio(), 2.0 * factor);
        QVERIFY(near(m_view->mapToStage(pointer), under, 1e-6));
    }

    // The open hand shows while the tool is installed; the system arrow after it leaves.
    void cursorWhileInstalled()
    {
        const QImage hand = cursorPicture(ZExplorer::CT_PAN);
        const Qt::CursorShape handShape = cursorShape(ZExplorer::CT_PAN);
        m_view->setCursor(ZExplorer::CT_NORMAL, 0.0);

        m_view->setCurrentTool(&pan());
        QCOMPARE(m_view->cursor().shape(), handShape);
        QCOMPARE(m_view->cursor().pixmap().toImage(), hand);

        QTest::mouseMove(m_window, QPoint(500, 400));
        QCOMPARE(m_view->cursor().shape(), handShape);

        m_view->setCurrentTool(&selector());
        QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
    }

private:
    // What the page view shows for a cursor kind.
    QImage cursorPicture(ZExplorer::ZCursorType type)
    {
        m_view->setCursor(type, 0.0);
        return m_view->cursor().pixmap().toImage();
    }
    Qt::CursorShape cursorShape(ZExplorer::ZCursorType type)
    {
        m_view->setCursor(type, 0.0);
        return m_view->cursor().shape();
    }

    ZPageViewFixture m_fixture;
    QPointer<ZExplorer> m_view;
    QQuickView *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZPan)
#include "tst_zpan.moc"
