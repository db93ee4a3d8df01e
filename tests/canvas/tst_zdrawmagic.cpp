// The magic wand: its fill (the tolerance per channel, the four-neighbourhood, colours read
// unpremultiplied), the outline of its mask (pixel borders, rings, islands, the last column)
// and the tool on a canvas in the page view, alone and as the Select mode's drawing tool.
#include "ZCanvasPageFixture.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZPixelSelection.h"
#include "canvas/ZSelectRegion.h"
#include "document/ZStage.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QQuickView>
#include <QRandomGenerator>

#include <cmath>

using ZTestCompare::near;

namespace {
// Straight colours of the raster pictures below, by character. The ground '.' is
// (100, 100, 100); the letters a-f differ from it by 24 or 25 in one or more channels.
const QHash<QChar, QRgb> &palette()
{
    static const QHash<QChar, QRgb> colours = {
        { '.', qRgb(100, 100, 100) },
        { 'a', qRgb(124, 100, 100) },
        { 'b', qRgb(125, 100, 100) },
        { 'c', qRgb(76, 100, 100) },
        { 'd', qRgb(75, 100, 100) },
        { 'e', qRgb(124, 76, 124) },
        { 'f', qRgb(100, 100, 125) },
        { 'X', qRgb(0, 0, 255) },
        { ' ', qRgba(0, 0, 0, 0) },
        { 'k', qRgb(10, 10, 10) },
        // Light but nearly transparent: premultiplied its bytes are close to black.
        { 'g', qRgba(200, 200, 200, 20) },
        // The ground at half opacity: premultiplied its bytes are half the ground's.
        { 'h', qRgba(100, 100, 100, 128) },
    };
    return colours;
}

// The premultiplied raster of rows of palette characters.
QImage rasterOf(const QStringList &rows)
{
    QImage image(rows.first().size(), rows.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x)
            image.setPixel(x, y, qPremultiply(palette().value(rows.at(y).at(x))));
    }
    return image;
}

// A mask of rows of '#' (opaque white) and '.' (transparent).
QImage maskOf(const QStringList &rows)
{
    QImage mask(rows.first().size(), rows.size(), QImage::Format_ARGB32);
    for (int y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < rows.at(y).size(); ++x)
            mask.setPixel(x, y, rows.at(y).at(x) == '#' ? 0xFFFFFFFFu : 0u);
    }
    return mask;
}

QStringList rowsOfMask(const QImage &mask)
{
    QStringList rows;
    for (int y = 0; y < mask.height(); ++y) {
        QString row;
        for (int x = 0; x < mask.width(); ++x)
            row += mask.pixel(x, y) == 0xFFFFFFFFu ? '#' : (qAlpha(mask.pixel(x, y)) ? '?' : '.');
        rows << row;
    }
    return rows;
}

// The pixels of a size whose centre the path holds, as rows of '#' and '.'.
QStringList rowsCovered(const QPainterPath &path, const QSize &size)
{
    QStringList rows;
    for (int y = 0; y < size.height(); ++y) {
        QString row;
        for (int x = 0; x < size.width(); ++x)
            row += path.contains(QPointF(x + 0.5, y + 0.5)) ? '#' : '.';
        rows << row;
    }
    return rows;
}

// The number of pixels of a raster of size whose centre the path (canvas-local) holds.
int pixelsCovered(const QPainterPath &path, const QSize &size)
{
    return rowsCovered(path, size).join(QString()).count('#');
}
} // namespace

class TestZDrawMagic : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    ZCanvasPageFixture m_canvasPage { m_fixture };

    // A canvas symbol at (100, 100) of the stage: 200 x 100 white pixels with a red 40 x 30
    // rectangle whose top left is pixel (20, 10) and a blue 10 x 10 square at pixel (150, 50).
    ZCanvas *addCanvas()
    {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.fillRect(QRect(20, 10, 40, 30), Qt::red);
        painter.fillRect(QRect(150, 50, 10, 10), Qt::blue);
        painter.end();
        return m_canvasPage.addCanvas(QPointF(100, 100), image);
    }

    // A canvas pixel's centre in window coordinates.
    QPoint pixelToWindow(ZCanvas *canvas, const QPointF &pixel) const
    {
        return ZPageViewFixture::toWindow(canvas, canvas->bbxOnSelf().topLeft() + pixel);
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup()
    {
        m_fixture.explorer()->setCurrentTool(&selector());
        m_fixture.tearDownPage();
    }

    void fill_data()
    {
        QTest::addColumn<QStringList>("raster");
        QTest::addColumn<QPoint>("seed");
        QTest::addColumn<QStringList>("selected");
        // A channel 24 away from the seed's is taken, 25 away is not, in either direction
        // and in any channel; each test pixel touches the ground only.
        QTest::newRow("tolerance") << QStringList { "a.b.c.d.e.f", "..........." } << QPoint(1, 1)
                                   << QStringList { "##.###.###.", "###########" };
        QTest::newRow("diagonal contact does not join")
            << QStringList { "..XX", "..XX", "XX..", "XX.." } << QPoint(0, 0)
            << QStringList { "##..", "##..", "....", "...." };
        // Colours are compared premultiplied with their alpha: from a transparent seed a light
        // but nearly transparent pixel joins (premultiplied it is nearly transparent black), an
        // opaque near-black one does not.
        QTest::newRow("transparent seed")
            << QStringList { " g k ", "XXXXX" } << QPoint(0, 0) << QStringList { "###..", "....." };
        QTest::newRow("half transparent ground differs from the ground")
            << QStringList { "..h..", "XXXXX" } << QPoint(0, 0) << QStringList { "##...", "....." };
        QTest::newRow("uniform raster") << QStringList { "...", "...", "..." } << QPoint(2, 1)
                                        << QStringList { "###", "###", "###" };
        QTest::newRow("ring leaves its centre")
            << QStringList { "XXXXX", "X...X", "X.X.X", "X...X", "XXXXX" } << QPoint(1, 1)
            << QStringList { ".....", ".###.", ".#.#.", ".###.", "....." };
        QTest::newRow("seed outside")
            << QStringList { "...", "..." } << QPoint(3, 0) << QStringList { "...", "..." };
    }

    void fill()
    {
        QFETCH(QStringList, raster);
        QFETCH(QPoint, seed);
        QFETCH(QStringList, selected);
        const QImage mask = magicWandMask(rasterOf(raster), seed);
        QCOMPARE(mask.format(), QImage::Format_ARGB32);
        QCOMPARE(rowsOfMask(mask), selected);
    }

    // The same area as a plain breadth-first fill over the four neighbours, on random
    // rasters of a few colours, some of them within the tolerance of each other.
    void fillOfRandomRasters()
    {
        // Premultiplied: transparent, opaque and half transparent pixels among them.
        const QVector<QRgb> colours { qRgb(100, 100, 100),   qRgb(120, 110, 90),
                                      qRgb(130, 100, 100),   qRgba(0, 0, 0, 0),
                                      qRgb(20, 10, 0),       qRgba(10, 10, 10, 10),
                                      qRgba(50, 50, 50, 240) };
        QRandomGenerator random(25);
        for (int round = 0; round < 100; ++round) {
            const int width = 1 + int(random.bounded(20));
            const int height = 1 + int(random.bounded(15));
            QImage raster(width, height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    raster.setPixel(x, y, colours.at(int(random.bounded(colours.size()))));
            }
            const QPoint seed(int(random.bounded(width)), int(random.bounded(height)));
            const QRgb seedColour = raster.pixel(seed);
            const auto accepted = [&](const QPoint &p) {
                const QRgb c = raster.pixel(p);
                return std::abs(qRed(c) - qRed(seedColour)) < 25 &&
                    std::abs(qGreen(c) - qGreen(seedColour)) < 25 &&
                    std::abs(qBlue(c) - qBlue(seedColour)) < 25 &&
                    std::abs(qAlpha(c) - qAlpha(seedColour)) < 25;
            };
            QStringList expected;
            for (int y = 0; y < height; ++y)
                expected << QString(width, '.');
            QVector<QPoint> queue { seed };
            QVector<bool> seen(width * height, false);
            seen[seed.y() * width + seed.x()] = true;
            while (!queue.isEmpty()) {
                const QPoint p = queue.takeFirst();
                if (!accepted(p))
                    continue;
                expected[p.y()][p.x()] = '#';
                for (const QPoint &n :
                     { p + QPoint(0, -1), p + QPoint(1, 0), p + QPoint(0, 1), p + QPoint(-1, 0) }) {
                    if (raster.rect().contains(n) && !seen.at(n.y() * width + n.x())) {
                        seen[n.y() * width + n.x()] = true;
                        queue.append(n);
                    }
                }
            }
            QCOMPARE(rowsOfMask(magicWandMask(raster, seed)), expected);
        }
    }

    // A click keeps its pixels, not an outline: the outlines traced from them when asked for
    // are the ones traced from the wand's mask before (the outline, the pixel region the editor
    // selects and, drawn over the whole box at 1:1, that region again); drawn in cells of 3 x 3
    // pixels the outline holds the cells with any selected pixel.
    void pixelSelectionOfRandomRasters()
    {
        const QVector<QRgb> colours { qRgb(100, 100, 100), qRgb(120, 110, 90), qRgb(140, 100, 100),
                                      qRgba(0, 0, 0, 0), qRgba(50, 50, 50, 240) };
        QRandomGenerator random(31);
        for (int round = 0; round < 60; ++round) {
            const int width = 1 + int(random.bounded(30));
            const int height = 1 + int(random.bounded(20));
            QImage raster(width, height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x)
                    raster.setPixel(x, y, colours.at(int(random.bounded(colours.size()))));
            }
            const QPoint seed(int(random.bounded(width)), int(random.bounded(height)));
            const ZPixelSelection selection = magicWandSelection(raster, seed);
            const QImage mask = magicWandMask(raster, seed);
            QStringList pixels;
            for (int y = 0; y < height; ++y) {
                QString row;
                for (int x = 0; x < width; ++x)
                    row += selection.contains(QPoint(x, y)) ? '#' : '.';
                pixels << row;
            }
            QCOMPARE(pixels, rowsOfMask(mask));
            QVERIFY(raster.rect().contains(selection.box()));

            const QPainterPath outline = magicWandOutline(raster, seed);
            const QPointF origin(7, -3);
            QCOMPARE(pixelSelectionOutline(selection, origin), outline.translated(origin));
            const QPainterPath region = pathToPixelRegion(outline, width, height);
            QCOMPARE(selection.region(), region);
            QCOMPARE(selection.outline(selection.box().adjusted(-2, -2, 2, 2), 1), region);

            const QRect area(-1, -2, width + 4, height + 5);
            const QPainterPath cells = selection.outline(area, 3);
            for (int y = area.top(); y <= area.bottom(); y += 3) {
                for (int x = area.left(); x <= area.right(); x += 3) {
                    bool any = false;
                    for (int dy = 0; dy < 3; ++dy) {
                        for (int dx = 0; dx < 3; ++dx)
                            any = any || selection.contains(QPoint(x + dx, y + dy));
                    }
                    QCOMPARE(cells.contains(QPointF(x + 1.5, y + 1.5)), any);
                }
            }
        }
    }

    // A raster of several megabytes, whose planes and masks are mapped on their own: the
    // selection's bytes are packed from the fill's plane in place, so a box that starts inside
    // the raster must still hold exactly the mask's pixels, and the mask is transparent round
    // them.
    void selectionOfLargeRaster()
    {
        QImage raster(1500, 1000, QImage::Format_ARGB32_Premultiplied);
        raster.fill(qRgb(20, 30, 40));
        QPainter painter(&raster);
        painter.fillRect(QRect(300, 200, 700, 500), qRgb(200, 180, 160));
        // A hole and a notch, so rows of the box differ.
        painter.fillRect(QRect(500, 400, 40, 30), qRgb(20, 30, 40));
        painter.fillRect(QRect(300, 650, 120, 50), qRgb(20, 30, 40));
        painter.end();
        const QPoint seed(600, 300);
        const ZPixelSelection selection = magicWandSelection(raster, seed);
        QCOMPARE(selection.box(), QRect(300, 200, 700, 500));
        const QImage mask = magicWandMask(raster, seed);
        QCOMPARE(mask.size(), raster.size());
        int differing = 0;
        for (int y = 0; y < raster.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            for (int x = 0; x < raster.width(); ++x) {
                const bool inRect = QRect(300, 200, 700, 500).contains(x, y) &&
                    !QRect(500, 400, 40, 30).contains(x, y) &&
                    !QRect(300, 650, 120, 50).contains(x, y);
                differing += (line[x] == 0xFFFFFFFFu) != inRect ? 1 : 0;
                differing += (line[x] == 0u) == inRect ? 1 : 0;
                differing += selection.contains(QPoint(x, y)) != inRect ? 1 : 0;
            }
        }
        QCOMPARE(differing, 0);
        // A copy holds its own bytes.
        const ZPixelSelection copy = selection;
        QVERIFY(copy.contains(QPoint(999, 699)));
        QVERIFY(!copy.contains(QPoint(300, 699)));
    }

    // The outline of a mask holds exactly the mask's pixels (by their centres), made of the
    // outer and hole contours expected; pixels touching only at a corner are apart.
    void outline_data()
    {
        QTest::addColumn<QStringList>("mask");
        QTest::addColumn<int>("outers");
        QTest::addColumn<int>("holes");
        QTest::newRow("empty") << QStringList { "....", "...." } << 0 << 0;
        QTest::newRow("full") << QStringList { "###", "###" } << 1 << 0;
        QTest::newRow("ring") << QStringList { ".....", ".###.", ".#.#.", ".###.", "....." } << 1
                              << 1;
        QTest::newRow("island in a ring")
            << QStringList { "#####", "#...#", "#.#.#", "#...#", "#####" } << 2 << 1;
        QTest::newRow("last column")
            << QStringList { "....#", "..#.#", "...##", "#...#" } << 3 << 0;
        QTest::newRow("U opening upwards") << QStringList { "#...#", "#...#", "#####" } << 1 << 0;
        QTest::newRow("two holes side by side")
            << QStringList { "#######", "#.#.#.#", "#######" } << 1 << 3;
        QTest::newRow("diagonal steps")
            << QStringList { "#....", ".#...", "..#..", "...#.", "....#" } << 5 << 0;
        QTest::newRow("checker") << QStringList { "#.#", ".#.", "#.#" } << 5 << 0;
        // Transparent pixels touching at a corner make one hole: the opaque pixels around
        // them are four-connected, the transparent ones eight-connected.
        QTest::newRow("hole pixels meeting at a corner")
            << QStringList { "####", "#.##", "##.#", "####" } << 1 << 1;
        QTest::newRow("rows of many runs")
            << QStringList { "####.#...#", ".#..#....#", "..##.#.##.", ".###.#.#.#", "####.#.#..",
                             ".#..#.#.#.", "...##....#", "..##....##", "...##.##.#" }
            << 13 << 0;
    }

    void outline()
    {
        QFETCH(QStringList, mask);
        QFETCH(int, outers);
        QFETCH(int, holes);
        const QImage image = maskOf(mask);
        const QList<ZMaskPolygon> polygons = maskOutlinePolygons(image);
        int outerCount = 0;
        for (const ZMaskPolygon &piece : polygons)
            outerCount += piece.hole ? 0 : 1;
        QCOMPARE(outerCount, outers);
        QCOMPARE(polygons.size() - outerCount, holes);
        const QPainterPath path = maskOutline(image);
        QCOMPARE(path.isEmpty(), outers == 0);
        QCOMPARE(rowsCovered(path, image.size()), mask);
    }

    // The same on random masks of growing density: every pixel and no other.
    void outlineOfRandomMasks()
    {
        QRandomGenerator random(68);
        for (int round = 0; round < 200; ++round) {
            const int width = 2 + int(random.bounded(16));
            const int height = 1 + int(random.bounded(12));
            const int percent = 10 + round * 80 / 200;
            QStringList rows;
            for (int y = 0; y < height; ++y) {
                QString row;
                for (int x = 0; x < width; ++x)
                    row += int(random.bounded(100)) < percent ? '#' : '.';
                rows << row;
            }
            const QImage mask = maskOf(rows);
            const QStringList covered = rowsCovered(maskOutline(mask), mask.size());
            if (covered != rows)
                qWarning().noquote() << "mask:\n"
                                     << rows.join('\n') << "\noutline:\n"
                                     << covered.join('\n');
            QCOMPARE(covered, rows);
        }
    }

    // The contour runs along the pixel borders with a corner where it turns: a lone pixel at
    // (3, 4) is the square from (3, 4) to (4, 5), a pixel in the last column reaches the
    // width, a hole runs the other way round.
    void contourCorners_data()
    {
        QTest::addColumn<QStringList>("mask");
        QTest::addColumn<int>("index");
        QTest::addColumn<QPolygonF>("polygon");
        QTest::addColumn<bool>("hole");
        QTest::newRow("single pixel")
            << QStringList { "......", "......", "......", "......", "...#..", "......" } << 0
            << QPolygonF({ QPointF(3, 4), QPointF(4, 4), QPointF(4, 5), QPointF(3, 5) }) << false;
        QTest::newRow("last column")
            << QStringList { ".....", "....#" } << 0
            << QPolygonF({ QPointF(4, 1), QPointF(5, 1), QPointF(5, 2), QPointF(4, 2) }) << false;
        QTest::newRow("L") << QStringList { "##", "#." } << 0
                           << QPolygonF({ QPointF(0, 0), QPointF(2, 0), QPointF(2, 1),
                                          QPointF(1, 1), QPointF(1, 2), QPointF(0, 2) })
                           << false;
        QTest::newRow("hole of a ring")
            << QStringList { ".....", ".###.", ".#.#.", ".###.", "....." } << 1
            << QPolygonF({ QPointF(2, 2), QPointF(2, 3), QPointF(3, 3), QPointF(3, 2) }) << true;
    }

    void contourCorners()
    {
        QFETCH(QStringList, mask);
        QFETCH(int, index);
        QFETCH(QPolygonF, polygon);
        QFETCH(bool, hole);
        const QList<ZMaskPolygon> polygons = maskOutlinePolygons(maskOf(mask));
        QVERIFY(index < polygons.size());
        QCOMPARE(polygons.at(index).polygon, polygon);
        QCOMPARE(polygons.at(index).hole, hole);
    }

    // The tool alone, on a canvas shown at zoom 2.5: a press on the red rectangle takes its
    // colour and outlines it in canvas item coordinates, the release makes that the result;
    // a press outside the raster gives none.
    void toolOnCanvas()
    {
        ZCanvas *canvas = addCanvas();
        ZCanvasEditor editor;
        m_canvasPage.install(editor, canvas);
        m_fixture.showPage(2.5, QPointF(0, 0));
        QVERIFY(canvas->isRasterLoaded());
        const QImage before = canvas->raster().copy();

        ZDrawMagic magic(&editor);
        const QPoint window = pixelToWindow(canvas, QPointF(30.5, 20.5));
        const QPointF local = editor.mapFromScene(QPointF(window));
        QMouseEvent press(QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        magic.mousePressEvent(&press);
        QCOMPARE(magic.seedColor(), QColor(Qt::red));
        QCOMPARE(magic.tolerance(), 25);
        QVERIFY(magic.path().isEmpty());
        QMouseEvent release(QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        magic.mouseReleaseEvent(&release);
        // The outline comes from a worker: the release makes it the result when it arrives.
        QTRY_VERIFY(!magic.isBusy());
        const QPointF origin = canvas->bbxOnSelf().topLeft();
        QVERIFY(near(magic.path().boundingRect(), QRectF(origin + QPointF(20, 10), QSizeF(40, 30)),
                     1e-9));
        QCOMPARE(pixelsCovered(magic.path().translated(-origin), before.size()), 40 * 30);
        QCOMPARE(canvas->raster(), before);

        const QPointF outside = editor.mapFromScene(QPointF(pixelToWindow(canvas, QPointF(-5, 5))));
        QMouseEvent pressOutside(QEvent::MouseButtonPress, outside, Qt::LeftButton, Qt::LeftButton,
                                 Qt::NoModifier);
        magic.mousePressEvent(&pressOutside);
        QVERIFY(!magic.isBusy());
        magic.mouseReleaseEvent(&release);
        QVERIFY(magic.path().isEmpty());
    }

    // In the Select mode a click through the window selects the clicked area's pixels; a
    // click on the blue square with Unite adds its 100 pixels.
    void selectsThroughWindow()
    {
        ZCanvas *canvas = addCanvas();
        ZCanvasEditor editor;
        m_canvasPage.install(editor, canvas);
        m_fixture.showPage(2.5, QPointF(0, 0));
        editor.setMode(ZCanvasEditor::Select);
        editor.setDrawToolMode(ZCanvasEditor::Magic);
        const QPointF origin = canvas->bbxOnSelf().topLeft();
        const QSize size = canvas->raster().size();

        const QPoint onRed = pixelToWindow(canvas, QPointF(25.5, 15.5));
        QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, onRed);
        QTRY_VERIFY(!editor.selection().isEmpty() &&
                    !editor.canvasSelection().isRegionTaskRunning());
        QCOMPARE(pixelsCovered(editor.selection().translated(-origin), size), 40 * 30);

        editor.setOperatorMode(ZCanvasEditor::Unite);
        const QPoint onBlue = pixelToWindow(canvas, QPointF(155.5, 55.5));
        QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, onBlue);
        QTRY_COMPARE(pixelsCovered(editor.selection().translated(-origin), size),
                     40 * 30 + 10 * 10);
        QTRY_VERIFY(!editor.canvasSelection().isRegionTaskRunning());
    }

    // The wand's selection is held as its pixels: moved by whole pixels and deleted, exactly
    // the moved pixels become transparent, as one undo step.
    void deletesMovedPixels()
    {
        ZCanvas *canvas = addCanvas();
        ZCanvasEditor editor;
        m_canvasPage.install(editor, canvas);
        m_fixture.showPage(2.5, QPointF(0, 0));
        editor.setMode(ZCanvasEditor::Select);
        editor.setDrawToolMode(ZCanvasEditor::Magic);
        const QImage before = canvas->raster().copy();
        QTest::mouseClick(m_fixture.window(), Qt::LeftButton, Qt::NoModifier,
                          pixelToWindow(canvas, QPointF(25.5, 15.5)));
        QTRY_VERIFY(editor.canvasSelection().pixels());
        QCOMPARE(editor.canvasSelection().pixels()->box(), QRect(20, 10, 40, 30));
        QCOMPARE(editor.moveSelection(QPoint(5, -20)), QPoint(5, -10));
        const QPointF origin = canvas->bbxOnSelf().topLeft();
        const auto editable = [&](const QPointF &pixel) {
            const QPointF at = editor.mapFromCanvas(origin + pixel);
            return editor.canEdit(int(std::floor(at.x())), int(std::floor(at.y())));
        };
        QVERIFY(editable(QPointF(26.5, 1.5)));
        QVERIFY(!editable(QPointF(21.5, 35.5)));
        QVERIFY(near(editor.canvasSelection().bounds(),
                     QRectF(origin + QPointF(24.9, -0.1), QSizeF(40.2, 30.2)), 1e-9));
        QCOMPARE(pixelsCovered(editor.selection().translated(-origin), before.size()), 40 * 30);

        editor.onDeleteContent();
        const QImage &after = canvas->raster();
        int cleared = 0;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                const bool selected = QRect(25, 0, 40, 30).contains(x, y);
                QCOMPARE(after.pixel(x, y), selected ? 0u : before.pixel(x, y));
                cleared += selected ? 1 : 0;
            }
        }
        QCOMPARE(cleared, 40 * 30);
        history().undo();
        QCOMPARE(canvas->raster(), before);
    }
};

ZEKRA_TEST_MAIN(TestZDrawMagic)
#include "tst_zdrawmagic.moc"
