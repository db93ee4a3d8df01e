// The selection brush of the canvas editor, driven through the window: the drawing tools'
// outlines combined by the operators and by Shift and Alt, a new outline begun inside the
// selection, the selection dropped with its canvas, the tool's hint, the whole-pixel drag of a
// selection at high zoom, the polygon and Bezier outlines that close, a release outside the canvas,
// Escape, and the delete command clearing the selected pixels as one history step; the pixel region
// of an outline.
#include "ZCanvasPageFixture.h"
#include "ZPageViewFixture.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawBezier.h"
#include "canvas/ZDrawLasso.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZDrawPolygon.h"
#include "canvas/ZSelectRegion.h"
#include "document/ZStage.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZLogger.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QPainter>
#include <QQuickView>
#include <QSignalSpy>
#include <QThreadPool>
#include <QUndoStack>

#include <cmath>
#include <memory>

namespace {
// The canvas's box on the stage; at zoom 1 a stage point less its top left is a raster pixel.
const QRectF kBox(100, 100, 200, 100);

QPainterPath rectPath(const QRectF &rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

// The pixels of a raster of size whose centre lies in path (raster coordinates).
int pixelsInside(const QPainterPath &path, const QSize &size)
{
    int count = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            count += path.contains(QPointF(x + 0.5, y + 0.5)) ? 1 : 0;
    }
    return count;
}
} // namespace

Q_DECLARE_METATYPE(QPainterPath)

class TestZSelectRegion : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    ZCanvasPageFixture m_canvasPage { m_fixture };
    QPointer<ZCanvas> m_canvas;
    std::unique_ptr<ZCanvasEditor> m_editor;

    QQuickWindow *window() const { return m_fixture.window(); }
    QUndoStack *stack() { return history().undoStack(); }
    // A canvas point (raster pixel at zoom 1) in window coordinates.
    QPoint at(double x, double y) const
    {
        return m_fixture.stageToWindow(kBox.topLeft() + QPointF(x, y));
    }

    // A left-button drag through the window in a few steps.
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(window(), from + (to - from) * i / 4);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, to);
    }
    void click(const QPoint &point)
    {
        QTest::mouseMove(window(), point);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Waits until the pixel region of the last outline has become the selection.
    bool regionArrived()
    {
        // The task reports its end before the watcher's event is posted: the pool is idle
        // only after both.
        if (!QThreadPool::globalInstance()->waitForDone(5000))
            return false;
        QCoreApplication::sendPostedEvents();
        return !m_editor->canvasSelection().isRegionTaskRunning();
    }
    // The selected pixels of the raster.
    int selectedPixels() const
    {
        return pixelsInside(m_editor->selection().translated(-m_canvas->bbxOnSelf().topLeft()),
                            m_canvas->raster().size());
    }
    // A selection of rect (canvas coordinates), pixel-aligned.
    bool select(const QRectF &rect)
    {
        m_editor->setSelection(rectPath(rect), true);
        return regionArrived();
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }

    // An opaque blue canvas over the red standard symbol, in the Select mode, its editor installed;
    // a clean history.
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        QImage blue(kBox.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        blue.fill(Qt::blue);
        m_canvas = m_canvasPage.addCanvas(kBox.topLeft(), blue, 10);
        m_editor = std::make_unique<ZCanvasEditor>();
        m_canvasPage.install(*m_editor, m_canvas, ZCanvasEditor::Select);
        QVERIFY(m_canvas->isRasterLoaded());
        QCOMPARE(m_canvas->bbxOnSelf().topLeft(), QPointF(0, 0));
        stack()->clear();
    }

    void cleanup()
    {
        m_canvasPage.removeEditor(m_editor);
        m_fixture.tearDownPage();
    }

    // The rectangle drawn from (80, 50) to (40, 80) (40 x 30 pixels) combined with no
    // selection and with the square (20, 20)-(60, 60), which it overlaps by 20 x 10 pixels.
    void operators_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("withSelection");
        QTest::addColumn<int>("pixels");
        QTest::newRow("Replace, none") << int(ZCanvasEditor::Replace) << false << 1200;
        QTest::newRow("Replace") << int(ZCanvasEditor::Replace) << true << 1200;
        QTest::newRow("Unite, none") << int(ZCanvasEditor::Unite) << false << 1200;
        QTest::newRow("Unite") << int(ZCanvasEditor::Unite) << true << 1600 + 1200 - 200;
        QTest::newRow("Intersect, none") << int(ZCanvasEditor::Intersect) << false << 1200;
        QTest::newRow("Intersect") << int(ZCanvasEditor::Intersect) << true << 200;
        QTest::newRow("Substract, none") << int(ZCanvasEditor::Substract) << false << 1200;
        QTest::newRow("Substract") << int(ZCanvasEditor::Substract) << true << 1600 - 200;
    }
    void operators()
    {
        QFETCH(int, op);
        QFETCH(bool, withSelection);
        QFETCH(int, pixels);
        if (withSelection) {
            QVERIFY(select(QRectF(20, 20, 40, 40)));
            QCOMPARE(selectedPixels(), 1600);
        }
        m_editor->setOperatorMode(ZCanvasEditor::OperatorMode(op));
        drag(at(80, 50), at(40, 80));
        QVERIFY(regionArrived());
        QCOMPARE(selectedPixels(), pixels);
        QVERIFY(m_editor->canvasSelection().rubberBand().isEmpty());
        QCOMPARE(m_fixture.explorer()->currentTool(), m_editor.get());
    }

    // A press inside the selection (20, 20)-(60, 60) starts a new outline with each selection
    // tool: it replaces the selection, Shift adds to it and Alt subtracts from it, whatever
    // the operator mode says. The rectangle (40, 30)-(90, 50) and the lasso's outline of the
    // same corners overlap it by 20 x 20 pixels; the wand takes the whole uniform canvas.
    void pressInsideSelection_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("pixels");
        const int none = int(Qt::NoModifier);
        const int shift = int(Qt::ShiftModifier);
        const int alt = int(Qt::AltModifier);
        QTest::newRow("rectangle replaces") << int(ZCanvasEditor::Rectangle) << none << 1000;
        QTest::newRow("rectangle adds") << int(ZCanvasEditor::Rectangle) << shift << 2200;
        QTest::newRow("rectangle subtracts") << int(ZCanvasEditor::Rectangle) << alt << 1200;
        QTest::newRow("wand replaces") << int(ZCanvasEditor::Magic) << none << 20000;
        QTest::newRow("wand adds") << int(ZCanvasEditor::Magic) << shift << 20000;
        QTest::newRow("wand subtracts") << int(ZCanvasEditor::Magic) << alt << 0;
        QTest::newRow("lasso replaces") << int(ZCanvasEditor::Lasso) << none << 1000;
        QTest::newRow("lasso adds") << int(ZCanvasEditor::Lasso) << shift << 2200;
        QTest::newRow("lasso subtracts") << int(ZCanvasEditor::Lasso) << alt << 1200;
    }
    void pressInsideSelection()
    {
        QFETCH(int, tool);
        QFETCH(int, modifiers);
        QFETCH(int, pixels);
        const auto mods = Qt::KeyboardModifiers(modifiers);
        m_editor->setDrawToolMode(ZCanvasEditor::DrawToolMode(tool));
        QVERIFY(select(QRectF(20, 20, 40, 40)));
        QCOMPARE(selectedPixels(), 1600);
        switch (tool) {
        case ZCanvasEditor::Rectangle:
            QTest::mousePress(window(), Qt::LeftButton, mods, at(40, 30));
            QVERIFY(!static_cast<ZSelectRegion *>(m_editor->brush())->isMoving());
            for (int i = 1; i <= 4; ++i)
                QTest::mouseMove(window(), at(40 + 50 * i / 4, 30 + 20 * i / 4));
            QTest::mouseRelease(window(), Qt::LeftButton, mods, at(90, 50));
            break;
        case ZCanvasEditor::Magic:
            QTest::mouseClick(window(), Qt::LeftButton, mods, at(40, 40));
            break;
        default:
            // The first press carries the modifier; the later clicks keep its operator.
            QTest::mouseMove(window(), at(40, 30));
            QTest::mouseClick(window(), Qt::LeftButton, mods, at(40, 30));
            for (const QPoint &corner : { at(90, 30), at(90, 50) }) {
                QTest::mouseMove(window(), corner);
                click(corner);
            }
            QTest::mouseMove(window(), at(40, 50));
            QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, at(40, 50));
            break;
        }
        QTRY_VERIFY(regionArrived() && qAbs(selectedPixels() - pixels) <= pixels / 20);
        QCOMPARE(m_fixture.explorer()->currentTool(), m_editor.get());
    }

    // A selection belongs to the editing of its canvas: editing another canvas, leaving the
    // editor or editing a canvas of another document shows no selection and no outline of
    // the one before.
    void selectionDropped_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("another canvas") << QStringLiteral("canvas");
        QTest::newRow("editor ends") << QStringLiteral("editor");
        QTest::newRow("another document") << QStringLiteral("document");
    }
    void selectionDropped()
    {
        QFETCH(QString, leave);
        QVERIFY(select(QRectF(20, 20, 40, 40)));
        m_editor->setDrawToolMode(ZCanvasEditor::Lasso);
        click(at(100, 20));
        auto *brush = static_cast<ZSelectRegion *>(m_editor->brush());
        QImage white(50, 50, QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        ZCanvas *next = nullptr;
        if (leave == QLatin1String("canvas")) {
            next = m_canvasPage.addCanvas(QPointF(400, 100), white, 20);
            m_editor->setTarget(next);
        } else if (leave == QLatin1String("editor")) {
            m_fixture.explorer()->setCurrentTool(&selector());
            QVERIFY(!m_editor->hasSelection());
            next = m_canvas;
        } else {
            m_fixture.explorer()->setCurrentTool(&selector());
            m_fixture.tearDownPage();
            QVERIFY(m_fixture.setUpPage());
            next = m_canvasPage.addCanvas(kBox.topLeft(), white, 10);
        }
        m_canvasPage.install(*m_editor, next, ZCanvasEditor::Select);
        QVERIFY(!m_editor->hasSelection());
        QVERIFY(m_editor->selection().isEmpty());
        // The lasso begun on the canvas left is gone too: the next click starts a new one.
        QVERIFY(brush == m_editor->brush());
        auto *lasso = dynamic_cast<ZDrawLasso *>(brush->drawTool());
        QVERIFY(lasso);
        QVERIFY(lasso->points().isEmpty());
        m_canvas = next;
    }

    // The status bar's hint follows the drawing tool and goes with the Select mode; only the
    // magnetic lasso speaks of vertices closed by a double click.
    void toolHint_data()
    {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("starts");
        QTest::newRow("rectangle")
            << int(ZCanvasEditor::Rectangle) << QStringLiteral("拖动绘制矩形选区");
        QTest::newRow("ellipse") << int(ZCanvasEditor::Ellipse)
                                 << QStringLiteral("拖动绘制椭圆选区");
        QTest::newRow("polygon") << int(ZCanvasEditor::Polygon)
                                 << QStringLiteral("单击添加多边形的顶点");
        QTest::newRow("Bezier") << int(ZCanvasEditor::Bezier)
                                << QStringLiteral("单击或拖动添加锚点");
        QTest::newRow("wand") << int(ZCanvasEditor::Magic)
                              << QStringLiteral("单击选取颜色相近的区域");
        QTest::newRow("lasso") << int(ZCanvasEditor::Lasso)
                               << QStringLiteral("单击添加顶点，双击闭合，Esc 取消");
    }
    void toolHint()
    {
        QFETCH(int, tool);
        QFETCH(QString, starts);
        QVERIFY(g_logger);
        QSignalSpy shown(g_logger, &ZLogger::infoChanged);
        // From the lasso, so that each tool replaces its hint.
        m_editor->setDrawToolMode(ZCanvasEditor::Lasso);
        m_editor->setDrawToolMode(ZCanvasEditor::DrawToolMode(tool));
        QVERIFY(m_editor->toolHint().startsWith(starts));
        QCOMPARE(shown.last().first().toString(), m_editor->toolHint());
        const QString lassoText = QStringLiteral("单击添加顶点，双击闭合，Esc 取消");
        QCOMPARE(m_editor->toolHint() == lassoText, tool == ZCanvasEditor::Lasso);
        // The brush (画笔) has no hint: the one shown is taken back.
        m_editor->setMode(ZCanvasEditor::Normal);
        QVERIFY(m_editor->toolHint().isEmpty());
        QCOMPARE(shown.last().first().toString(), QString());
        m_editor->setMode(ZCanvasEditor::Select);
        QCOMPARE(shown.last().first().toString(), m_editor->toolHint());
        // Leaving the editor takes it back too (the selector may then say its own).
        const int before = shown.count();
        m_fixture.explorer()->setCurrentTool(&selector());
        bool takenBack = false;
        for (int i = before; i < shown.count(); ++i)
            takenBack = takenBack || shown.at(i).first().toString().isEmpty();
        QVERIFY(takenBack);
        QVERIFY(shown.last().first().toString() != m_editor->toolHint());
        m_fixture.explorer()->setCurrentTool(m_editor.get());
    }

    // A shape dragged from any corner to the opposite one is the same outline.
    void mirroredDrags_data()
    {
        QTest::addColumn<int>("tool");
        QTest::newRow("rectangle") << int(ZCanvasEditor::Rectangle);
        QTest::newRow("ellipse") << int(ZCanvasEditor::Ellipse);
    }
    void mirroredDrags()
    {
        QFETCH(int, tool);
        m_editor->setDrawToolMode(ZCanvasEditor::DrawToolMode(tool));
        drag(at(30, 20), at(130, 80));
        QVERIFY(regionArrived());
        const QPainterPath forward = m_editor->selection();
        QVERIFY(!forward.isEmpty());
        const QList<QPair<QPoint, QPoint>> mirrored = { { at(130, 80), at(30, 20) },
                                                        { at(130, 20), at(30, 80) },
                                                        { at(30, 80), at(130, 20) } };
        for (const auto &fromTo : mirrored) {
            // Cleared first, so that the press does not grab the selection drawn before.
            m_editor->setSelection(QPainterPath(), false);
            drag(fromTo.first, fromTo.second);
            QVERIFY(regionArrived());
            QCOMPARE(m_editor->selection(), forward);
        }
        if (tool == ZCanvasEditor::Rectangle)
            QCOMPARE(selectedPixels(), 100 * 60);
    }

    // A drag of one window pixel moves the selection by whole raster pixels: 0.4 pixel (zoom
    // 2.5) moves it by 1, 0.2 pixel (zoom 5) leaves it, in either direction.
    void dragByOneWindowPixel_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPoint>("step");
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("2.5 right") << 2.5 << QPoint(1, 0) << QPointF(1, 0);
        QTest::newRow("2.5 left") << 2.5 << QPoint(-1, 0) << QPointF(-1, 0);
        QTest::newRow("2.5 down") << 2.5 << QPoint(0, 1) << QPointF(0, 1);
        QTest::newRow("5 right") << 5.0 << QPoint(1, 0) << QPointF(0, 0);
        QTest::newRow("5 up") << 5.0 << QPoint(0, -1) << QPointF(0, 0);
    }
    void dragByOneWindowPixel()
    {
        QFETCH(double, zoom);
        QFETCH(QPoint, step);
        QFETCH(QPointF, moved);
        // Stage point (110, 110) at the window's top left.
        m_fixture.showPage(zoom, QPointF(-110 * zoom, -110 * zoom));
        QVERIFY(m_fixture.renderFrame());
        QVERIFY(select(QRectF(20, 20, 40, 30)));
        const QRectF before = m_editor->selection().boundingRect();
        const QPoint press = at(35, 30);
        QVERIFY(QRect(QPoint(0, 0), window()->size()).contains(press));
        // Ctrl on the selection grabs it (a plain press would start a new outline).
        QTest::mousePress(window(), Qt::LeftButton, Qt::ControlModifier, press);
        QTest::mouseMove(window(), press + step);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::ControlModifier, press + step);
        QCOMPARE(m_editor->selection().boundingRect(), before.translated(moved));
        QCOMPARE(m_fixture.explorer()->currentTool(), m_editor.get());
        // The moved selection stays pixel-aligned: no region task was started.
        QVERIFY(!m_editor->canvasSelection().isRegionTaskRunning());
    }

    // A polygon of clicks closes on a double click, whose position is its last vertex and
    // whose edge back to the first vertex bounds it. Substract with no selection takes the
    // polygon, once: the release after the double click does not apply it again.
    void polygonCloses_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("Replace") << int(ZCanvasEditor::Replace);
        QTest::newRow("Substract, none") << int(ZCanvasEditor::Substract);
    }
    void polygonCloses()
    {
        QFETCH(int, op);
        m_editor->setOperatorMode(ZCanvasEditor::OperatorMode(op));
        m_editor->setDrawToolMode(ZCanvasEditor::Polygon);
        click(at(20, 20));
        click(at(80, 20));
        QTest::mouseMove(window(), at(60, 60));
        QTest::mouseMove(window(), at(80, 80));
        QTest::mouseDClick(window(), Qt::LeftButton, Qt::NoModifier, at(80, 80));
        QVERIFY(regionArrived());
        auto *polygon = dynamic_cast<ZDrawPolygon *>(
            static_cast<ZSelectRegion *>(m_editor->brush())->drawTool());
        QVERIFY(polygon);
        QVERIFY(polygon->vertices().isEmpty());
        const QPainterPath selection = m_editor->selection();
        // The triangle x > y within (20, 20)-(80, 80): 1800 pixels, give or take the diagonal.
        QVERIFY2(qAbs(selectedPixels() - 1800) <= 60,
                 qPrintable(QString::number(selectedPixels())));
        QVERIFY(selection.contains(QPointF(78.5, 76.5)));
        QVERIFY(selection.contains(QPointF(50.5, 45.5)));
        QVERIFY(!selection.contains(QPointF(45.5, 50.5)));
        QVERIFY(!selection.contains(QPointF(50.5, 18.5)));
    }

    // A Bezier outline of clicks (straight edges) closes on the release that follows a hover
    // within 4 pixels (in x and y) of its first anchor, and stays open farther away.
    void bezierCloses_data()
    {
        QTest::addColumn<QPoint>("nearFirst");
        QTest::addColumn<bool>("closes");
        QTest::newRow("3 off") << QPoint(3, -3) << true;
        QTest::newRow("4 off") << QPoint(-4, 4) << true;
        QTest::newRow("5 off") << QPoint(5, 0) << false;
    }
    void bezierCloses()
    {
        QFETCH(QPoint, nearFirst);
        QFETCH(bool, closes);
        m_editor->setDrawToolMode(ZCanvasEditor::Bezier);
        click(at(20, 20));
        click(at(100, 20));
        click(at(100, 80));
        QTest::mouseMove(window(), at(20, 20) + nearFirst);
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, at(20, 20) + nearFirst);
        QVERIFY(regionArrived());
        auto *bezier = dynamic_cast<ZDrawBezier *>(
            static_cast<ZSelectRegion *>(m_editor->brush())->drawTool());
        QVERIFY(bezier);
        QCOMPARE(bezier->anchors().isEmpty(), closes);
        QCOMPARE(m_editor->selection().isEmpty(), !closes);
        if (closes) {
            // The triangle (20, 20), (100, 20), (100, 80) with straight edges.
            QVERIFY(qAbs(selectedPixels() - 2400) <= 100);
            QVERIFY(m_editor->selection().contains(QPointF(90.5, 30.5)));
            QVERIFY(!m_editor->selection().contains(QPointF(30.5, 70.5)));
        }
    }

    // Escape drops the polygon or Bezier being drawn; a selection stays as it was.
    void escapeAbandons_data()
    {
        QTest::addColumn<int>("tool");
        QTest::newRow("polygon") << int(ZCanvasEditor::Polygon);
        QTest::newRow("Bezier") << int(ZCanvasEditor::Bezier);
    }
    void escapeAbandons()
    {
        QFETCH(int, tool);
        m_editor->setOperatorMode(ZCanvasEditor::Unite);
        QVERIFY(select(QRectF(150, 50, 20, 20)));
        const QPainterPath selection = m_editor->selection();
        m_editor->setDrawToolMode(ZCanvasEditor::DrawToolMode(tool));
        click(at(20, 20));
        click(at(80, 20));
        QTest::mouseMove(window(), at(60, 70));
        auto *brush = static_cast<ZSelectRegion *>(m_editor->brush());
        const auto drawing = [brush] {
            if (auto *polygon = dynamic_cast<ZDrawPolygon *>(brush->drawTool()))
                return !polygon->vertices().isEmpty();
            auto *bezier = dynamic_cast<ZDrawBezier *>(brush->drawTool());
            return bezier && !bezier->anchors().isEmpty();
        };
        // The edge drawn so far shows on the canvas (white under black dashes) and goes.
        const auto edgeShown = [this](const QImage &grab) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int x = 40; x <= 60; ++x) {
                    if (grab.pixelColor(at(x, 20) + QPoint(0, dy)) != QColor(Qt::blue))
                        return true;
                }
            }
            return false;
        };
        QVERIFY(drawing());
        QVERIFY(edgeShown(m_fixture.grabWindow()));
        if (tool == ZCanvasEditor::Bezier)
            m_fixture.saveScreenshot(QStringLiteral("select-bezier"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QVERIFY(!drawing());
        QVERIFY(!edgeShown(m_fixture.grabWindow()));
        QCOMPARE(m_editor->selection(), selection);
        QCOMPARE(m_fixture.explorer()->currentTool(), m_editor.get());
    }

    // A click outside the canvas leaves the editor for the selector; a rectangle dragged from
    // inside to beyond the canvas stays and selects.
    void releaseOutside_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("click outside") << QPointF(-50, -50) << QPointF(-50, -50) << true;
        QTest::newRow("dragged out") << QPointF(150, 50) << QPointF(250, 150) << false;
    }
    void releaseOutside()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(bool, leaves);
        drag(at(from.x(), from.y()), at(to.x(), to.y()));
        QCOMPARE(m_fixture.explorer()->currentTool(),
                 leaves ? &selector() : static_cast<ZTool *>(m_editor.get()));
        if (!leaves) {
            QVERIFY(regionArrived());
            QCOMPARE(selectedPixels(), 50 * 50);
        }
    }

    // The delete command clears exactly the selected pixels of the raster, also of a
    // selection reaching past its edges, shows at once, and is one history step that undo
    // takes back.
    void deleteSelection_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<QRect>("cleared");
        QTest::newRow("inside") << QPoint(20, 20) << QPoint(60, 50) << QRect(20, 20, 40, 30);
        QTest::newRow("past right and bottom")
            << QPoint(150, 60) << QPoint(260, 140) << QRect(150, 60, 50, 40);
        QTest::newRow("past left and top")
            << QPoint(40, 30) << QPoint(-20, -20) << QRect(0, 0, 40, 30);
    }
    void deleteSelection()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QFETCH(QRect, cleared);
        drag(at(from.x(), from.y()), at(to.x(), to.y()));
        QVERIFY(regionArrived());
        QVERIFY(m_editor->enableDelete());
        const QImage before = m_canvas->raster().copy();
        const QPointF middle = QRectF(cleared).center();
        QCOMPARE(m_fixture.grabWindow().pixelColor(at(middle.x(), middle.y())), QColor(Qt::blue));

        emit m_editor->deleteContent();
        const QImage after = m_canvas->raster().copy();
        for (int y = 0; y < after.height(); ++y) {
            for (int x = 0; x < after.width(); ++x)
                QCOMPARE(after.pixel(x, y), cleared.contains(x, y) ? 0u : before.pixel(x, y));
        }
        QCOMPARE(stack()->count(), 1);
        // The red symbol under the canvas shows through the cleared pixels.
        QCOMPARE(m_fixture.grabWindow().pixelColor(at(middle.x(), middle.y())), QColor(Qt::red));

        history().undo();
        QCOMPARE(m_canvas->raster(), before);
        history().redo();
        QCOMPARE(m_canvas->raster(), after);
    }

    // The pixel region of an outline: whole pixels (those a painter's clip region holds),
    // each piece's rectangles joined, every edge 0.1 pixel out.
    void pixelRegion_data()
    {
        QTest::addColumn<QPainterPath>("path");
        QTest::addColumn<QSize>("raster");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<QRectF>("bounds");
        QTest::newRow("empty") << QPainterPath() << QSize(100, 100) << 0 << QRectF();
        QTest::newRow("no raster")
            << rectPath(QRectF(10, 10, 20, 20)) << QSize(0, 0) << 0 << QRectF();
        QTest::newRow("square") << rectPath(QRectF(10, 10, 20, 20)) << QSize(100, 100) << 400
                                << QRectF(9.9, 9.9, 20.2, 20.2);
        QTest::newRow("off the grid") << rectPath(QRectF(10.4, 9.6, 20, 20)) << QSize(100, 100)
                                      << 400 << QRectF(9.9, 9.9, 20.2, 20.2);
        QPainterPath two = rectPath(QRectF(0, 0, 10, 10));
        two.addRect(50, 40, 5, 20);
        QTest::newRow("two pieces")
            << two << QSize(100, 100) << 200 << QRectF(-0.1, -0.1, 55.2, 60.2);
        QPainterPath board;
        for (int y = 0; y < 10; ++y) {
            for (int x = y % 2; x < 10; x += 2)
                board.addRect(x * 4, y * 4, 4, 4);
        }
        QTest::newRow("checkerboard")
            << board << QSize(40, 40) << 50 * 16 << QRectF(-0.1, -0.1, 40.2, 40.2);
        QPainterPath corners = rectPath(QRectF(0, 0, 4, 4));
        corners.addRect(4, 4, 4, 4);
        corners.addRect(8, 0, 4, 4);
        QTest::newRow("corner to corner")
            << corners << QSize(20, 20) << 48 << QRectF(-0.1, -0.1, 12.2, 8.2);
        // Overlapping pieces under the winding rule count once.
        QPainterPath overlap;
        overlap.setFillRule(Qt::WindingFill);
        overlap.addRect(10, 10, 20, 20);
        overlap.addRect(20, 20, 20, 20);
        QTest::newRow("winding overlap")
            << overlap << QSize(50, 50) << 700 << QRectF(9.9, 9.9, 30.2, 30.2);
        QTest::newRow("reaching out") << rectPath(QRectF(-5, -5, 20, 20)) << QSize(100, 100) << 225
                                      << QRectF(-5.1, -5.1, 20.2, 20.2);
        // A mask outline as the wand gives it: pieces with holes, pixels touching only at a
        // corner, a piece at the raster's edge.
        QImage mask(24, 24, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        int maskPixels = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 3; x < 24; ++x) {
                if ((x * 7 + y * 3) % 5 != 0 && (x + y) % 11 != 0) {
                    mask.setPixel(x, y, 0xFFFFFFFFu);
                    ++maskPixels;
                }
            }
        }
        QTest::newRow("mask outline")
            << maskOutline(mask) << QSize(24, 24) << maskPixels << QRectF(2.9, -0.1, 21.2, 24.2);
        QPainterPath ring;
        ring.addEllipse(QRectF(10, 10, 60, 60));
        ring.addEllipse(QRectF(30, 30, 20, 20));
        QTest::newRow("ring") << ring << QSize(80, 80) << -1 << QRectF(9.9, 9.9, 60.2, 60.2);
    }
    void pixelRegion()
    {
        QFETCH(QPainterPath, path);
        QFETCH(QSize, raster);
        QFETCH(int, pixels);
        QFETCH(QRectF, bounds);
        const QPainterPath region = pathToPixelRegion(path, raster.width(), raster.height());
        QCOMPARE(region.isEmpty(), bounds.isNull());
        if (region.isEmpty())
            return;
        if (pixels >= 0)
            QCOMPARE(region.boundingRect(), bounds);
        const QSize grid(raster.width() + 2, raster.height() + 2);
        if (pixels >= 0)
            QCOMPARE(pixelsInside(region, grid), pixels);
        // The region is the painter's clip region of the outline, each pixel grown by 0.1: a
        // point 0.05 beyond a pixel's edge is in it, one 0.05 short of the next pixel is not.
        QImage image(raster, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.setClipPath(path);
        const QRegion clip = painter.clipRegion();
        painter.end();
        for (int y = -1; y <= grid.height(); ++y) {
            for (int x = -1; x <= grid.width(); ++x) {
                for (const QPointF &offset :
                     { QPointF(0.05, 0.5), QPointF(0.5, 0.5), QPointF(0.95, 0.5),
                       QPointF(0.05, 0.95), QPointF(0.95, 0.05) }) {
                    const QPointF q = QPointF(x, y) + offset;
                    bool expected = false;
                    for (int py = int(std::floor(q.y() - 0.1)); py <= int(std::floor(q.y() + 0.1));
                         ++py) {
                        for (int px = int(std::floor(q.x() - 0.1));
                             px <= int(std::floor(q.x() + 0.1)); ++px)
                            expected = expected || clip.contains(QPoint(px, py));
                    }
                    QVERIFY2(region.contains(q) == expected,
                             qPrintable(QStringLiteral("at %1, %2").arg(q.x()).arg(q.y())));
                }
            }
        }
        if (pixels < 0) {
            // The ring keeps its hole.
            QVERIFY(!region.contains(QPointF(40.5, 40.5)));
            QVERIFY(region.contains(QPointF(20.5, 40.5)));
        }
    }
};

ZEKRA_TEST_MAIN(TestZSelectRegion)
#include "tst_zselectregion.moc"
