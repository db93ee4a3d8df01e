// The touch shape editor on the page view in mobile mode, with the interface scale 2: the
// finger drags a handle without making it jump, each lifted gesture is one undo step (a macro
// only when it moved several points), and the brackets and large handles it paints.
#include "ZPageViewFixture.h"
#include "ZTestShell.h"
#include "ZekraTestMain.h"

#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZTool.h"
#include "document/geometry/ZGeometry.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "view/ZMobileSelector.h"
#include "visuals/ShapeEditor/ZMobileShapeEditor.h"
#include "visuals/ZStyleShape.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>
#include <QUndoCommand>
#include <QUndoStack>

class TestZMobileShapeEditor : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    // The interface is scaled by 2 (installed before the first ask, which is kept).
    ZTestShell m_shell { 2.0 };
    QPointer<ZMobileShapeEditor> m_editor;
    QPointer<ZSymbol> m_symbol;

    QQuickWindow *window() const { return m_fixture.window(); }
    ZStyleShape *shape() const { return ZPageViewFixture::shapeOf(m_symbol); }
    ZGeometry *geometry() const { return shape() ? shape()->geometry() : nullptr; }
    int undoCount() const { return history().undoStack()->count(); }
    QPoint handle(int index) const
    {
        return ZPageViewFixture::toWindow(shape(), geometry()->controlPoint(index));
    }

    // A 200 x 100 rectangle at stage (300, 200) edited by the touch editor.
    bool editShape()
    {
        m_symbol = m_fixture.addRectangle(QRectF(300, 200, 200, 100), QBrush(Qt::gray),
                                          QPen(Qt::black, 1));
        if (!shape())
            return false;
        m_editor->setGuidTemplate(shape()->guidTemplate());
        m_editor->setTarget(shape());
        m_editor->setIsUsing(true);
        return explorer()->currentTool() == m_editor && m_fixture.renderFrame();
    }

    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(window(), Qt::LeftButton, {}, from, 1000);
        QTest::mouseMove(window(), (from + to) / 2);
        QTest::mouseMove(window(), to);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, to);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fixture.start(true));
        QCOMPARE(ZMobileSelector::uiScale(), 2.0);
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        m_editor = new ZMobileShapeEditor;
        history().undoStack()->clear();
    }
    void cleanup()
    {
        m_fixture.tearDownPage();
        delete m_editor;
    }

    void dragsWithoutJump()
    {
        QVERIFY(editShape());
        // Grabbed 20 px beside the handle, within the tolerance of 70.
        const QPointF start = geometry()->controlPoint(2);
        drag(handle(2) + QPoint(20, 0), handle(2) + QPoint(50, 30));
        QCOMPARE(geometry()->controlPoint(2), start + QPointF(30, 30));
        QCOMPARE(undoCount(), 1);
        // One point moved: one command, no macro.
        QCOMPARE(history().undoStack()->command(0)->childCount(), 0);
        history().undo();
        QCOMPARE(geometry()->controlPoint(2), start);
    }

    void twoDragsAreTwoSteps()
    {
        QVERIFY(editShape());
        const QPointF start = geometry()->controlPoint(2);
        drag(handle(2), handle(2) + QPoint(20, 10));
        drag(handle(2), handle(2) + QPoint(20, 10));
        QCOMPARE(geometry()->controlPoint(2), start + QPointF(40, 20));
        QCOMPARE(undoCount(), 2);
        history().undo();
        QCOMPARE(geometry()->controlPoint(2), start + QPointF(20, 10));
    }

    void gestureWithoutMoveRecordsNothing_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("on a handle") << QPoint(0, 0);
        QTest::newRow("beside the handles") << QPoint(-100, -50);
    }
    void gestureWithoutMoveRecordsNothing()
    {
        QFETCH(QPoint, offset);
        QVERIFY(editShape());
        const QPoint p = handle(2) + offset;
        QTest::mousePress(window(), Qt::LeftButton, {}, p, 1000);
        QTest::mouseRelease(window(), Qt::LeftButton, {}, p);
        QCOMPARE(undoCount(), 0);
        QVERIFY(!history().suspendBeginMacro());
        QCOMPARE(m_editor->draggedIndex(), -1);
    }

    void paintsBracketsAndLargeHandles()
    {
        QVERIFY(editShape());
        QImage image(m_editor->size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_editor->paint(&painter);
        painter.end();
        const QColor bracket(QStringLiteral("#d2d2d2"));
        // The symbol's corners in the editor, the brackets 20 px outside them.
        const QPointF topLeft = m_editor->mapFromItem(shape(), QPointF(0, 0));
        const QPointF bottomRight = m_editor->mapFromItem(shape(), QPointF(200, 100));
        const QPoint tl = (topLeft + QPointF(-20, -20)).toPoint();
        const QPoint br = (bottomRight + QPointF(20, 20)).toPoint();
        // (The node handles' outlines run over the brackets' middle lines.)
        QCOMPARE(image.pixelColor(tl + QPoint(10, -4)), bracket);
        QCOMPARE(image.pixelColor(tl + QPoint(-4, 10)), bracket);
        QCOMPARE(image.pixelColor(br + QPoint(-10, 4)), bracket);
        QCOMPARE(image.pixelColor(br + QPoint(4, -10)), bracket);
        QCOMPARE(image.pixelColor(tl + QPoint(10, -8)).alpha(), 0);
        QCOMPARE(image.pixelColor(tl + QPoint(60, -4)).alpha(), 0);
        // A node handle: a white square of side 40 about the corner.
        const QPoint corner = m_editor->mapFromItem(shape(), geometry()->controlPoint(2)).toPoint();
        QCOMPARE(image.pixelColor(corner + QPoint(-15, -15)), QColor(Qt::white));
        QCOMPARE(image.pixelColor(corner + QPoint(-20, 0)).black(), 255);
        QCOMPARE(image.pixelColor(corner + QPoint(-15, -26)).alpha(), 0);
    }

    void deletedShapeRecordsNothing()
    {
        QVERIFY(editShape());
        QTest::mousePress(window(), Qt::LeftButton, {}, handle(2), 1000);
        QTest::mouseMove(window(), handle(2) + QPoint(20, 20));
        delete m_symbol;
        QTest::mouseRelease(window(), Qt::LeftButton, {}, QPoint(600, 400));
        QCOMPARE(undoCount(), 0);
        QImage image(100, 100, QImage::Format_ARGB32);
        QPainter painter(&image);
        m_editor->paint(&painter);
    }
};

ZEKRA_TEST_MAIN(TestZMobileShapeEditor)
#include "tst_zmobileshapeeditor.moc"
