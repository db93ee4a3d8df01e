// The magnetic lasso: the edge strength it follows, its trace between the anchor and the mouse
// (the ten-pixel dead zone, the deviation that sets an anchor, the pixels recorded in every
// direction), the double click that closes it, and a square traced through the window in the
// Select mode whose closed outline selects the square.
#include "ZCanvasPageFixture.h"
#include "ZPageViewFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawLasso.h"
#include "canvas/ZSelectRegion.h"
#include "document/ZStage.h"
#include "view/ZExplorer.h"

#include <QHoverEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickView>

namespace {
// The red square on the canvas's white ground, in raster pixels.
const QRect kSquare(60, 20, 60, 60);

// The points without consecutive repeats.
QVector<QPoint> distinct(const QVector<QPoint> &points)
{
    QVector<QPoint> result;
    for (const QPoint &point : points) {
        if (result.isEmpty() || result.last() != point)
            result.append(point);
    }
    return result;
}

// How many points lie in rect.
int pointsIn(const QVector<QPoint> &points, const QRect &rect)
{
    return int(std::count_if(points.begin(), points.end(),
                             [&rect](const QPoint &point) { return rect.contains(point); }));
}
} // namespace

class TestZDrawLasso : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    ZCanvasPageFixture m_canvasPage { m_fixture };
    QPointer<ZCanvas> m_canvas;
    std::unique_ptr<ZCanvasEditor> m_editor;

    // A canvas pixel's centre in window coordinates, and in the editor's.
    QPoint pixelToWindow(const QPoint &pixel) const
    {
        return ZPageViewFixture::toWindow(
            m_canvas, m_canvas->bbxOnSelf().topLeft() + QPointF(pixel) + QPointF(0.5, 0.5));
    }
    QPointF pixelToEditor(const QPoint &pixel) const
    {
        return m_editor->mapFromScene(QPointF(pixelToWindow(pixel)));
    }

    void press(ZDrawLasso &lasso, const QPoint &pixel)
    {
        QMouseEvent event(QEvent::MouseButtonPress, pixelToEditor(pixel), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        lasso.mousePressEvent(&event);
        QMouseEvent release(QEvent::MouseButtonRelease, pixelToEditor(pixel), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        lasso.mouseReleaseEvent(&release);
    }
    void hover(ZDrawLasso &lasso, const QPoint &pixel)
    {
        const QPointF at = pixelToEditor(pixel);
        QHoverEvent event(QEvent::HoverMove, at, at);
        lasso.hoverMoveEvent(&event);
    }

    // Hovers through the window from pixel from to pixel to in steps of two pixels.
    void hoverAlong(const QPoint &from, const QPoint &to)
    {
        const QPoint delta = to - from;
        const int steps = std::max(std::abs(delta.x()), std::abs(delta.y())) / 2;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(m_fixture.window(), pixelToWindow(from + delta * i / steps));
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }

    // A 200 x 100 white canvas at (100, 100) of the stage with the red square, shown at zoom
    // 1.5, and an editor installed on it.
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(kSquare, Qt::red);
        painter.end();
        m_canvas = m_canvasPage.addCanvas(QPointF(100, 100), image, 10);
        m_editor = std::make_unique<ZCanvasEditor>();
        m_canvasPage.install(*m_editor, m_canvas);
        m_fixture.showPage(1.5, QPointF(0, 0));
        QVERIFY(m_canvas->isRasterLoaded());
    }

    void cleanup()
    {
        m_canvasPage.removeEditor(m_editor);
        m_fixture.tearDownPage();
    }

    void edgeStrength_data()
    {
        QTest::addColumn<QImage>("raster");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<double>("strength");
        QImage uniform(3, 3, QImage::Format_ARGB32_Premultiplied);
        uniform.fill(QColor(90, 120, 200));
        // Black left column, white elsewhere: 2 x 255 + 2 x 255 in each channel.
        QImage edge = uniform.copy();
        edge.fill(Qt::white);
        for (int y = 0; y < 3; ++y)
            edge.setPixel(0, y, qRgb(0, 0, 0));
        // Only alpha changes: transparent black beside opaque black.
        QImage alphaOnly = edge.copy();
        alphaOnly.fill(qRgb(0, 0, 0));
        for (int y = 0; y < 3; ++y)
            alphaOnly.setPixel(0, y, 0u);
        QTest::newRow("uniform") << uniform << QPoint(1, 1) << 0.0;
        QTest::newRow("beside the edge") << edge << QPoint(1, 1) << 1020.0;
        // Beyond the left border the pixel's own column stands in.
        QTest::newRow("on the border") << edge << QPoint(0, 1) << 1020.0;
        QTest::newRow("corner") << edge << QPoint(0, 0) << 1020.0;
        QTest::newRow("away from the edge") << edge << QPoint(2, 1) << 0.0;
        QTest::newRow("alpha ignored") << alphaOnly << QPoint(1, 1) << 0.0;
    }

    void edgeStrength()
    {
        QFETCH(QImage, raster);
        QFETCH(QPoint, pixel);
        QFETCH(double, strength);
        QCOMPARE(lassoEdgeStrength(raster, pixel.x(), pixel.y()), strength);
    }

    // A press and one hover of the tool, on the white ground: the anchor, the points left
    // (repeats dropped) and the last of them.
    void hoverTrace_data()
    {
        QTest::addColumn<QPoint>("pressed");
        QTest::addColumn<QPoint>("hovered");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<int>("points");
        QTest::addColumn<QPoint>("last");
        QTest::newRow("within 10 pixels")
            << QPoint(20, 20) << QPoint(27, 27) << QPoint(20, 20) << 2 << QPoint(27, 27);
        QTest::newRow("10 pixels")
            << QPoint(20, 20) << QPoint(30, 20) << QPoint(20, 20) << 2 << QPoint(30, 20);
        // A uniform raster pulls nowhere: no anchor, every pixel passed recorded.
        QTest::newRow("rightward")
            << QPoint(20, 20) << QPoint(45, 23) << QPoint(20, 20) << 26 << QPoint(45, 20);
        QTest::newRow("leftward") << QPoint(50, 20) << QPoint(25, 18) << QPoint(50, 20) << 26
                                  << QPoint(25, 20);
        QTest::newRow("upward") << QPoint(50, 50) << QPoint(52, 20) << QPoint(50, 50) << 31
                                << QPoint(50, 20);
        QTest::newRow("downward") << QPoint(40, 10) << QPoint(37, 90) << QPoint(40, 10) << 81
                                  << QPoint(40, 90);
        // The line to the mouse leaves the row by 6 at x 37: an anchor there.
        QTest::newRow("deviation")
            << QPoint(20, 20) << QPoint(50, 30) << QPoint(37, 20) << 18 << QPoint(37, 20);
        QTest::newRow("leaves the raster")
            << QPoint(195, 50) << QPoint(215, 52) << QPoint(195, 50) << 5 << QPoint(199, 50);
    }

    void hoverTrace()
    {
        QFETCH(QPoint, pressed);
        QFETCH(QPoint, hovered);
        QFETCH(QPoint, anchor);
        QFETCH(int, points);
        QFETCH(QPoint, last);
        ZDrawLasso lasso(m_editor.get());
        hover(lasso, hovered);
        QVERIFY(lasso.points().isEmpty());
        press(lasso, pressed);
        QVERIFY(lasso.isActive());
        QCOMPARE(lasso.points(), QVector<QPoint>({ pressed, pressed }));
        hover(lasso, hovered);
        QCOMPARE(lasso.anchor(), anchor);
        const QVector<QPoint> traced = distinct(lasso.points());
        QCOMPARE(traced.size(), points);
        QCOMPARE(traced.first(), pressed);
        QCOMPARE(traced.last(), last);
        // Hovering there again traces the same way, it does not add the trace a second time.
        if (anchor == pressed) {
            hover(lasso, hovered);
            QCOMPARE(distinct(lasso.points()).size(), points);
        }
        QVERIFY(lasso.path().isEmpty());
    }

    // The double click fixes its point and closes the points into the result polygon in
    // canvas item coordinates; the release after it leaves no result to take again. Fewer
    // than three points close to nothing; abandoning drops the points.
    void doubleClickCloses()
    {
        ZDrawLasso lasso(m_editor.get());
        const QPointF origin = m_canvas->bbxOnSelf().topLeft();
        press(lasso, QPoint(10, 10));
        press(lasso, QPoint(30, 10));
        press(lasso, QPoint(30, 40));
        const QPointF at = pixelToEditor(QPoint(10, 40));
        QMouseEvent click(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        lasso.mousePressEvent(&click);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        lasso.mouseDoubleClickEvent(&dbl);
        QVERIFY(!lasso.isActive());
        QVERIFY(lasso.points().isEmpty());
        QPainterPath expected;
        expected.addPolygon(
            QPolygonF({ QPointF(10, 10), QPointF(30, 10), QPointF(30, 40), QPointF(10, 40) })
                .translated(origin));
        expected.closeSubpath();
        QCOMPARE(lasso.path(), expected);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        lasso.mouseReleaseEvent(&release);
        QVERIFY(lasso.path().isEmpty());

        press(lasso, QPoint(10, 10));
        lasso.mouseDoubleClickEvent(&dbl);
        QVERIFY(lasso.path().isEmpty());
        QVERIFY(!lasso.isActive());

        press(lasso, QPoint(10, 10));
        press(lasso, QPoint(30, 10));
        lasso.abandon();
        QVERIFY(!lasso.isActive());
        QVERIFY(lasso.points().isEmpty());
        hover(lasso, QPoint(60, 60));
        QVERIFY(lasso.points().isEmpty());
    }

    // Through the window in the Select mode: clicks at the square's corners and the mouse
    // moved three pixels outside its sides; between the clicks the outline keeps to the
    // square's edge rightward, downward, leftward and upward, and the double click at the
    // start selects the square (its edge pixels may fall either side).
    void followsSquare()
    {
        m_editor->setMode(ZCanvasEditor::Select);
        m_editor->setDrawToolMode(ZCanvasEditor::Lasso);
        auto *region = qobject_cast<ZSelectRegion *>(m_editor->brush());
        QVERIFY(region);
        auto *lasso = dynamic_cast<ZDrawLasso *>(region->drawTool());
        QVERIFY(lasso);
        QQuickWindow *window = m_fixture.window();
        const auto click = [&](const QPoint &pixel) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, pixelToWindow(pixel));
        };
        const QPoint topLeft(59, 19);
        const QPoint topRight(120, 19);
        const QPoint bottomRight(120, 80);
        const QPoint bottomLeft(59, 80);
        QTest::mouseMove(window, pixelToWindow(topLeft));
        click(topLeft);
        QVERIFY(lasso->isActive());
        hoverAlong(QPoint(59, 16), QPoint(117, 16));
        click(topRight);
        hoverAlong(QPoint(123, 22), QPoint(123, 77));
        click(bottomRight);
        hoverAlong(QPoint(117, 83), QPoint(62, 83));
        click(bottomLeft);
        hoverAlong(QPoint(56, 77), QPoint(56, 22));

        // Rows 19 and 20 and columns 119 and 120 hold the top and right edges, rows 79 and 80
        // and columns 59 and 60 the bottom and left ones; each stretch records its pixels.
        const QVector<QPoint> points = distinct(lasso->points());
        QVERIFY2(pointsIn(points, QRect(QPoint(62, 19), QPoint(117, 20))) >= 50,
                 "rightward along the top");
        QVERIFY2(pointsIn(points, QRect(QPoint(119, 22), QPoint(120, 77))) >= 50,
                 "downward along the right");
        QVERIFY2(pointsIn(points, QRect(QPoint(62, 79), QPoint(117, 80))) >= 50,
                 "leftward along the bottom");
        QVERIFY2(pointsIn(points, QRect(QPoint(59, 22), QPoint(60, 77))) >= 50,
                 "upward along the left");
        QCOMPARE(pointsIn(points, QRect(0, 0, 200, 100)), points.size());
        QCOMPARE(pointsIn(points, kSquare.adjusted(2, 2, -2, -2)), 0);

        m_fixture.saveScreenshot(QStringLiteral("lasso-square"));

        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, pixelToWindow(topLeft));
        QVERIFY(!lasso->isActive());
        QTRY_VERIFY(!m_editor->selection().isEmpty() &&
                    !m_editor->canvasSelection().isRegionTaskRunning());
        const QPainterPath selection =
            m_editor->selection().translated(-m_canvas->bbxOnSelf().topLeft());
        // The outline runs through the square's edge pixels: all pixels but those of the
        // edge are selected, nothing beyond it.
        int missing = 0;
        int outside = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                const bool selected = selection.contains(QPointF(x + 0.5, y + 0.5));
                if (kSquare.adjusted(1, 1, -1, -1).contains(x, y))
                    missing += selected ? 0 : 1;
                else if (!kSquare.adjusted(-1, -1, 1, 1).contains(x, y))
                    outside += selected ? 1 : 0;
            }
        }
        QCOMPARE(missing, 0);
        QCOMPARE(outside, 0);
        m_fixture.saveScreenshot(QStringLiteral("lasso-square-selected"));
    }
};

ZEKRA_TEST_MAIN(TestZDrawLasso)
#include "tst_zdrawlasso.moc"
