// The colour-region brush of the matting modes: which pixels a press selects on each channel,
// its traced outline, and through the window the magic eraser and the paint bucket (on screen
// at the release, one undo step), the cut-out shape symbol, the right button and the tolerance
// keys.
#include "ZCanvasPageFixture.h"
#include "ZPageViewFixture.h"
#include "ZTestCompare.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZDrawMagic.h"
#include "canvas/ZTracingRegion.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"
#include "visuals/ZStyleShape.h"

#include <QImage>
#include <QPainter>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {
// The canvas's box on the stage, clear of the standard symbols.
const QRectF kBox(100, 400, 200, 120);
// The block painted on the canvas, in raster pixels.
const QRect kBlock(20, 20, 60, 40);

QImage filled(const QSize &size, const QColor &ground, const QRect &block, const QColor &colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(block, colour);
    return image;
}

int selectedCount(const QImage &mask)
{
    int count = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x)
            count += mask.constScanLine(y)[x] ? 1 : 0;
    }
    return count;
}

QColor straightAt(const QImage &raster, const QPoint &p)
{
    return QColor::fromRgba(qUnpremultiply(raster.pixel(p)));
}

// A black stroke drawn anti-aliased on a transparent raster of size: opaque along its middle,
// fading to transparent over its edges. Its middle passes through strokeCore(size).
QImage strokeOnTransparent(const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 7, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(size.width() * 0.15, size.height() * 0.75),
                     QPointF(size.width() * 0.85, size.height() * 0.25));
    return image;
}

QPoint strokeCore(const QSize &size)
{
    return QPoint(size.width() / 2, size.height() / 2);
}

// The pixels joined to seed (over four or eight neighbours) whose alpha lies in [low, high], as
// a Grayscale8 mask of 255 and 0: on a black stroke over transparent pixels the premultiplied
// colours differ only by their alpha.
QImage alphaComponent(const QImage &raster, const QPoint &seed, int low, int high, bool diagonals)
{
    QImage mask(raster.size(), QImage::Format_Grayscale8);
    mask.fill(0);
    const auto fits = [&](const QPoint &p) {
        const int alpha = qAlpha(raster.pixel(p));
        return alpha >= low && alpha <= high;
    };
    const auto taken = [&mask](const QPoint &p) -> uchar & { return mask.scanLine(p.y())[p.x()]; };
    QVector<QPoint> queue { seed };
    taken(seed) = 255;
    for (int next = 0; next < queue.size(); ++next) {
        const QPoint p = queue.at(next);
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint n = p + QPoint(dx, dy);
                if ((!diagonals && dx && dy) || !raster.rect().contains(n) || taken(n) || !fits(n))
                    continue;
                taken(n) = 255;
                queue.append(n);
            }
        }
    }
    return mask;
}

// A wand mask (opaque white where selected) as a Grayscale8 mask of 255 and 0.
QImage greyOfWandMask(const QImage &wandMask)
{
    QImage mask(wandMask.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < wandMask.height(); ++y) {
        for (int x = 0; x < wandMask.width(); ++x)
            mask.scanLine(y)[x] = qAlpha(wandMask.pixel(x, y)) ? 255 : 0;
    }
    return mask;
}

using ZTestCompare::near;
using ZTestCompare::nearRgb;
} // namespace

class TestZTracingRegion : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    ZCanvasPageFixture m_canvasPage { m_fixture };
    QPointer<ZCanvas> m_canvas;
    std::unique_ptr<ZCanvasEditor> m_editor;

    QUndoStack *stack() { return history().undoStack(); }
    QQuickWindow *window() { return m_fixture.window(); }

    // A raster pixel's centre in window coordinates.
    QPoint toWindow(const QPoint &pixel) const
    {
        return m_fixture.stageToWindow(kBox.topLeft() + QPointF(pixel) + QPointF(0.5, 0.5));
    }

    // A canvas holding image at kBox and the editor on it in mode, installed; the history is
    // clean.
    void setUpCanvas(const QImage &image, int mode)
    {
        m_canvas = m_canvasPage.addCanvas(kBox.topLeft(), image);
        m_editor = std::make_unique<ZCanvasEditor>();
        m_canvasPage.install(*m_editor, m_canvas, mode);
        stack()->clear();
        stack()->setClean();
    }

    ZTracingRegion *tracing() const
    {
        return qobject_cast<ZTracingRegion *>(m_editor ? m_editor->brush() : nullptr);
    }

private slots:
    void initTestCase() { QVERIFY(m_fixture.start()); }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup()
    {
        m_canvasPage.removeEditor(m_editor);
        m_fixture.tearDownPage();
    }

    // A 12 x 4 raster, its left half one colour and its right half another, pressed on the
    // left half: whether the right half joins on that channel and tolerance.
    void regionByChannel_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QColor>("left");
        QTest::addColumn<QColor>("right");
        QTest::addColumn<bool>("joins");

        const QColor red(255, 0, 0);
        QTest::newRow("mean: red equals dark grey") << 2 << 0 << red << QColor(85, 85, 85) << true;
        QTest::newRow("red: red and dark grey differ")
            << 3 << 0 << red << QColor(85, 85, 85) << false;
        QTest::newRow("mean: off by the tolerance")
            << 2 << 10 << QColor(100, 100, 100) << QColor(110, 110, 110) << true;
        QTest::newRow("mean: off by one more")
            << 2 << 10 << QColor(100, 100, 100) << QColor(111, 111, 111) << false;
        QTest::newRow("hue: dark red shares the hue") << 0 << 0 << red << QColor(120, 0, 0) << true;
        QTest::newRow("hue: green differs") << 0 << 50 << red << QColor(0, 255, 0) << false;
        QTest::newRow("hue: grey reads as hue 0") << 0 << 0 << red << QColor(90, 90, 90) << true;
        QTest::newRow("saturation: dark red is as saturated")
            << 1 << 0 << red << QColor(100, 0, 0) << true;
        QTest::newRow("saturation: pink is less saturated")
            << 1 << 100 << red << QColor(255, 128, 128) << false;
        QTest::newRow("green") << 4 << 0 << QColor(0, 200, 0) << QColor(255, 200, 255) << true;
        QTest::newRow("blue") << 5 << 4 << QColor(0, 0, 200) << QColor(0, 0, 205) << false;
        // Colours are compared premultiplied with their alpha: the same red at another
        // opacity differs as far as its alpha does.
        QTest::newRow("a half-transparent pixel differs by its alpha")
            << 3 << 2 << QColor(200, 0, 0) << QColor(200, 0, 0, 100) << false;
        QTest::newRow("a nearly opaque pixel within the tolerance joins")
            << 3 << 30 << QColor(200, 0, 0) << QColor(200, 0, 0, 230) << true;
        QTest::newRow("its alpha alone beyond the tolerance keeps it out")
            << 3 << 30 << QColor(200, 0, 0) << QColor(200, 0, 0, 220) << false;
        QTest::newRow("an invisible pixel never joins a visible seed")
            << 2 << 0 << QColor(0, 0, 0) << QColor(0, 0, 0, 0) << false;
        QTest::newRow("transparent seed: alpha at the tolerance")
            << 2 << 15 << QColor(0, 0, 0, 0) << QColor(255, 0, 0, 15) << true;
        QTest::newRow("transparent seed: alpha above the tolerance")
            << 2 << 15 << QColor(0, 0, 0, 0) << QColor(255, 0, 0, 16) << false;
        QTest::newRow("transparent seed: an opaque pixel never joins")
            << 2 << 255 << QColor(0, 0, 0, 0) << QColor(255, 255, 255) << false;
    }

    void regionByChannel()
    {
        QFETCH(int, channel);
        QFETCH(int, tolerance);
        QFETCH(QColor, left);
        QFETCH(QColor, right);
        QFETCH(bool, joins);
        const QImage raster = filled(QSize(12, 4), left, QRect(6, 0, 6, 4), right);
        const QImage mask = colourRegionMask(raster, QPoint(1, 1), channel, tolerance);
        QCOMPARE(mask.size(), raster.size());
        QCOMPARE(selectedCount(mask), joins ? 48 : 24);
    }

    // A black anti-aliased stroke on a transparent raster: the wand and the colour region at
    // the stroke take only the stroke and the part of its fading edge within the tolerance; at
    // the empty area only the empty area and the faintest part of the edge.
    void antiAliasedStroke_data()
    {
        QTest::addColumn<bool>("wand");
        QTest::addColumn<bool>("atStroke");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<int>("lowAlpha");
        QTest::addColumn<int>("highAlpha");
        // The wand takes a difference below its tolerance of 25, over four neighbours.
        QTest::newRow("wand at the stroke") << true << true << 25 << 231 << 255;
        QTest::newRow("wand at the empty area") << true << false << 25 << 0 << 24;
        // The colour region takes a difference up to its tolerance, over eight neighbours.
        QTest::newRow("region at the stroke, tolerance 0") << false << true << 0 << 255 << 255;
        QTest::newRow("region at the stroke, tolerance 60") << false << true << 60 << 195 << 255;
        QTest::newRow("region at the empty area, tolerance 0") << false << false << 0 << 0 << 0;
        QTest::newRow("region at the empty area, tolerance 60") << false << false << 60 << 0 << 60;
    }

    void antiAliasedStroke()
    {
        QFETCH(bool, wand);
        QFETCH(bool, atStroke);
        QFETCH(int, tolerance);
        QFETCH(int, lowAlpha);
        QFETCH(int, highAlpha);
        const QSize size(80, 50);
        const QImage raster = strokeOnTransparent(size);
        const QPoint seed = atStroke ? strokeCore(size) : QPoint(1, 1);
        QCOMPARE(qAlpha(raster.pixel(seed)), atStroke ? 255 : 0);
        const QImage expected = alphaComponent(raster, seed, lowAlpha, highAlpha, !wand);
        if (wand) {
            const QImage mask = magicWandMask(raster, seed, tolerance);
            QCOMPARE(greyOfWandMask(mask), expected);
            // The click's outline, traced without the ARGB mask, is the mask's outline.
            QCOMPARE(magicWandOutline(raster, seed, tolerance), maskOutline(mask));
        } else {
            QCOMPARE(colourRegionMask(raster, seed, 2, tolerance), expected);
        }
        // The edge is there to be told apart: pixels between the two ends that the selection
        // leaves out.
        int faded = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const int alpha = qAlpha(raster.pixel(x, y));
                faded += alpha > 0 && alpha < 255 && !expected.constScanLine(y)[x] ? 1 : 0;
            }
        }
        QVERIFY(faded > 10);
    }

    // Diagonal neighbours join; the fill stops at a barrier; a seed outside selects nothing.
    void regionShape()
    {
        QImage raster(6, 6, QImage::Format_ARGB32_Premultiplied);
        raster.fill(Qt::white);
        // A black staircase touching only at corners, cut off from (5, 5) by a white column.
        for (int i = 0; i < 4; ++i)
            raster.setPixel(i, i, qRgb(0, 0, 0));
        raster.setPixel(5, 5, qRgb(0, 0, 0));
        const QImage mask = colourRegionMask(raster, QPoint(0, 0), 3, 0);
        QCOMPARE(selectedCount(mask), 4);
        QVERIFY(mask.pixelColor(3, 3) != QColor(Qt::black));
        QCOMPARE(qGray(mask.pixel(5, 5)), 0);

        QVERIFY(colourRegionMask(raster, QPoint(6, 0), 2, 0).isNull());
        QVERIFY(colourRegionMask(raster, QPoint(-1, 2), 2, 0).isNull());
        QVERIFY(traceColourRegion(raster, QPoint(0, 6), 2, 0, 80).isEmpty());
    }

    // The outline covers the region; tracingTol 0 keeps every corner, a high one rounds them;
    // a speck of two pixels leaves no outline.
    void tracedOutline()
    {
        QImage raster(40, 30, QImage::Format_ARGB32_Premultiplied);
        raster.fill(Qt::white);
        {
            QPainter painter(&raster);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::red);
            painter.drawEllipse(QPointF(20, 15), 10, 10);
        }
        const QPainterPath sharp = traceColourRegion(raster, QPoint(20, 15), 2, 0, 0);
        const QPainterPath round = traceColourRegion(raster, QPoint(20, 15), 2, 0, 100);
        // The simplified outline holds its curves flattened: many more points than corners.
        QVERIFY2(round.elementCount() > 2 * sharp.elementCount(),
                 qPrintable(
                     QStringLiteral("%1 %2").arg(round.elementCount()).arg(sharp.elementCount())));
        for (const QPainterPath &path : { sharp, round }) {
            QVERIFY(near(path.boundingRect().center(), QPointF(20, 15), 0.5));
            QVERIFY(near(path.boundingRect().width(), 20, 1.0));
            QVERIFY(path.contains(QPointF(20, 15)));
            QVERIFY(!path.contains(QPointF(20, 2)));
            QVERIFY(!path.contains(QPointF(11, 7)));
        }

        QImage speck(10, 10, QImage::Format_ARGB32_Premultiplied);
        speck.fill(Qt::white);
        speck.setPixel(4, 4, qRgb(255, 0, 0));
        speck.setPixel(5, 4, qRgb(255, 0, 0));
        QVERIFY(traceColourRegion(speck, QPoint(4, 4), 2, 0, 80).isEmpty());
        QVERIFY(!traceColourRegion(speck, QPoint(0, 0), 2, 0, 80).isEmpty());
    }

    // The magic eraser and the paint bucket: the press shows the outline and changes no pixel;
    // the release changes the block on screen and in the raster as one undo step.
    void releaseChangesCanvas_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("erases");
        // The fill colour changes while the button is held: the release fills with the new one.
        QTest::addColumn<bool>("recoloured");
        QTest::newRow("magic eraser") << int(ZCanvasEditor::MattingPixel) << true << false;
        QTest::newRow("paint bucket") << int(ZCanvasEditor::MattingFill) << false << false;
        QTest::newRow("paint bucket, colour changed while held")
            << int(ZCanvasEditor::MattingFill) << false << true;
    }

    void releaseChangesCanvas()
    {
        QFETCH(int, mode);
        QFETCH(bool, erases);
        QFETCH(bool, recoloured);
        const QColor grey(128, 128, 128);
        const QColor blue = recoloured ? QColor(0, 160, 0) : QColor(0, 0, 255);
        const QImage before = filled(kBox.size().toSize(), grey, kBlock, Qt::red);
        setUpCanvas(before, mode);
        m_editor->setFillColor(recoloured ? QColor(255, 255, 0) : blue);
        m_editor->setMattingChanel(3);
        const QPoint stageGround = m_fixture.stageToWindow(QPointF(50, 450));
        const QPoint onBlock = toWindow(kBlock.center());
        const QPoint onGround = toWindow(QPoint(150, 100));
        const QImage idle = m_fixture.grabWindow();
        const QColor ground = idle.pixelColor(stageGround);
        // The pixels across the block's left edge, where the outline runs.
        const QPoint edge = toWindow(QPoint(kBlock.left(), kBlock.center().y()));
        const auto edgeDiffers = [&idle, &edge](const QImage &frame) {
            for (int dx = -2; dx <= 1; ++dx) {
                if (frame.pixel(edge + QPoint(dx, 0)) != idle.pixel(edge + QPoint(dx, 0)))
                    return true;
            }
            return false;
        };

        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QVERIFY(tracing());
        QVERIFY(tracing()->isActive());
        // The region comes from a worker.
        QTRY_VERIFY(tracing()->region().contains(QPointF(kBlock.center())));
        QCOMPARE(m_canvas->raster(), before);
        QImage frame = m_fixture.grabWindow();
        QCOMPARE(frame.pixelColor(onBlock), QColor(Qt::red));
        QVERIFY(edgeDiffers(frame));

        m_editor->setFillColor(blue);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QVERIFY(!tracing()->isActive());
        QTRY_VERIFY(!tracing()->isBusy());
        QVERIFY(tracing()->region().isEmpty());
        const QColor expected = erases ? ground : blue;
        frame = m_fixture.grabWindow();
        QVERIFY2(nearRgb(frame.pixelColor(onBlock), expected, 2),
                 qPrintable(frame.pixelColor(onBlock).name()));
        QCOMPARE(frame.pixelColor(onGround), grey);
        QCOMPARE(frame.pixelColor(edge - QPoint(2, 0)), grey);
        const QImage after = m_canvas->raster();
        for (const QPoint &p : { kBlock.topLeft(), kBlock.center(), kBlock.bottomRight() })
            QCOMPARE(straightAt(after, p), erases ? QColor(0, 0, 0, 0) : blue);
        for (const QPoint &p : { QPoint(kBlock.left() - 1, kBlock.top()), QPoint(150, 100) })
            QCOMPARE(straightAt(after, p), grey);
        QCOMPARE(stack()->count(), 1);

        history().undo();
        QCOMPARE(m_canvas->raster(), before);
        QCOMPARE(m_fixture.grabWindow().pixelColor(onBlock), QColor(Qt::red));
        history().redo();
        QCOMPARE(m_canvas->raster(), after);
    }

    // The brush chosen again and again while its thread makes its memory ready, and a press at
    // once: the press waits for none of that work to finish, and its region and release are
    // the raster's, as one undo step.
    void pressRightAfterBrushChosen()
    {
        const QColor grey(128, 128, 128);
        const QImage before = filled(kBox.size().toSize(), grey, kBlock, Qt::red);
        setUpCanvas(before, ZCanvasEditor::MattingPixel);
        m_editor->setMattingChanel(3);
        for (const int mode : { ZCanvasEditor::Normal, ZCanvasEditor::MattingPixel,
                                ZCanvasEditor::Eraser, ZCanvasEditor::MattingPixel })
            m_editor->setMode(mode);
        const QPoint onBlock = toWindow(kBlock.center());
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QTRY_VERIFY(!tracing()->isBusy());
        const ZColourRegion expected = colourRegion(
            before, kBlock.center(), 3, m_editor->mattingRedTol(), m_editor->tracingTol());
        QCOMPARE(tracing()->region(), expected.outline);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QTRY_VERIFY(!tracing()->isBusy());
        QCOMPARE(straightAt(m_canvas->raster(), kBlock.center()), QColor(0, 0, 0, 0));
        QCOMPARE(straightAt(m_canvas->raster(), QPoint(150, 100)), grey);
        QCOMPARE(stack()->count(), 1);
    }

    // A release that comes before its region pushes its step at once: whatever comes next
    // (leaving the editor, an undo, a clear of the canvas, a save) follows the fill, in the
    // history and on the raster; the saved pixels hold it. A release whose region changes nothing
    // leaves no step. The input goes to the editor directly, so the region cannot arrive before the
    // release.
    void releaseBeforeRegion_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("editor left") << QStringLiteral("leave");
        QTest::newRow("undone") << QStringLiteral("undo");
        QTest::newRow("canvas cleared") << QStringLiteral("clear");
        QTest::newRow("document saved") << QStringLiteral("save");
        QTest::newRow("nothing to erase") << QStringLiteral("nothing");
        QTest::newRow("nothing to erase, undone") << QStringLiteral("nothing, undo");
    }

    void releaseBeforeRegion()
    {
        QFETCH(QString, then);
        const bool nothing = then.startsWith(QLatin1String("nothing"));
        const QImage before = nothing
            ? filled(kBox.size().toSize(), Qt::transparent, kBlock, Qt::transparent)
            : filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red);
        setUpCanvas(before,
                    nothing ? ZCanvasEditor::MattingPixel : int(ZCanvasEditor::MattingFill));
        m_editor->setFillColor(QColor(0, 0, 255));
        m_editor->setMattingChanel(2);
        const QPointF at = m_editor->mapFromScene(QPointF(toWindow(kBlock.center())));
        m_editor->mobileMousePressEvent(int(at.x()), int(at.y()));
        m_editor->mobileMouseReleaseEvent(int(at.x()), int(at.y()));
        QVERIFY(tracing()->isBusy());
        QCOMPARE(stack()->count(), 1);
        const auto blockColour = [this] {
            const QImage raster = m_canvas->isRasterLoaded()
                ? m_canvas->raster()
                : QImage(m_canvas->url().toLocalFile());
            return straightAt(raster, kBlock.center());
        };

        if (nothing) {
            // Undone before it arrived, the step comes to nothing inside its own undo.
            if (then.endsWith(QLatin1String("undo")))
                history().undo();
            QTRY_VERIFY(!tracing()->isBusy());
            QTRY_COMPARE(stack()->count(), 0);
            QVERIFY(!history().canUndo());
            QCOMPARE(m_canvas->raster(), before);
        } else if (then == QLatin1String("leave")) {
            m_fixture.explorer()->setCurrentTool(&selector());
            QVERIFY(!m_canvas->isRasterLoaded());
            QCOMPARE(stack()->count(), 1);
            QCOMPARE(blockColour(), QColor(0, 0, 255));
            history().undo();
            QCOMPARE(blockColour(), QColor(Qt::red));
            history().redo();
            QCOMPARE(blockColour(), QColor(0, 0, 255));
        } else if (then == QLatin1String("undo")) {
            history().undo();
            QCOMPARE(stack()->index(), 0);
            QCOMPARE(stack()->count(), 1);
            QCOMPARE(m_canvas->raster(), before);
            QVERIFY(!tracing()->isBusy());
            history().redo();
            QCOMPARE(blockColour(), QColor(0, 0, 255));
        } else if (then == QLatin1String("save")) {
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            history().save(QUrl::fromLocalFile(folder.filePath(QStringLiteral("filled.zis"))));
            QVERIFY(history().isSaved());
            QVERIFY(!tracing()->isBusy());
            const QImage saved(m_canvas->url().toLocalFile());
            QCOMPARE(straightAt(saved, kBlock.center()), QColor(0, 0, 255));
        } else {
            m_editor->clearByColor(Qt::green);
            QCOMPARE(stack()->count(), 2);
            QCOMPARE(blockColour(), QColor(Qt::green));
            history().undo();
            QCOMPARE(blockColour(), QColor(0, 0, 255));
            history().undo();
            QCOMPARE(m_canvas->raster(), before);
        }
        // Nothing arrives late to change the raster or the history again.
        QVERIFY(QTest::qWaitFor([this] { return !tracing()->isBusy(); }));
        QVERIFY(waitForFrame(window()));
        QCOMPARE(stack()->count(), nothing ? 0 : then == QLatin1String("clear") ? 2 : 1);
        if (then == QLatin1String("save"))
            QVERIFY(history().isSaved());
    }

    // The paint bucket at tolerance 0 on a black anti-aliased stroke over transparent pixels:
    // from the empty area it fills exactly the transparent pixels, from the stroke exactly its
    // opaque ones. The fading edge keeps its pixels, so no halo of untouched or overpainted
    // pixels follows the smooth outline. A click releases before the region has come from its
    // worker: the fill follows when it arrives, as one undo step.
    void bucketWithoutHalo_data()
    {
        QTest::addColumn<bool>("atStroke");
        QTest::newRow("at the empty area") << false;
        QTest::newRow("at the stroke") << true;
    }

    void bucketWithoutHalo()
    {
        QFETCH(bool, atStroke);
        const QSize size = kBox.size().toSize();
        const QImage before = strokeOnTransparent(size);
        setUpCanvas(before, ZCanvasEditor::MattingFill);
        m_editor->setFillColor(QColor(255, 0, 0));
        m_editor->setMattingChanel(2);
        m_editor->setMattingValTol(0);
        const QPoint seed = atStroke ? strokeCore(size) : QPoint(3, 3);
        const int seedAlpha = atStroke ? 255 : 0;
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, toWindow(seed));
        // The step is there from the release on; its pixels follow with the region.
        QCOMPARE(stack()->count(), 1);
        QTRY_VERIFY(!tracing()->isBusy());
        QCOMPARE(stack()->count(), 1);

        const QImage filledPixels = alphaComponent(before, seed, seedAlpha, seedAlpha, true);
        const QImage after = m_canvas->raster();
        int wrong = 0;
        int filledCount = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const bool fill = filledPixels.constScanLine(y)[x];
                filledCount += fill ? 1 : 0;
                wrong += after.pixel(x, y) != (fill ? qRgb(255, 0, 0) : before.pixel(x, y)) ? 1 : 0;
            }
        }
        QVERIFY(filledCount > 100);
        QCOMPARE(wrong, 0);
        history().undo();
        QCOMPARE(m_canvas->raster(), before);
    }

    // A drag over pixels of the region's own colour keeps the region it has; a move onto
    // another colour computes the new one, and the release erases that.
    void dragComputesOnNewColour()
    {
        const QImage before = filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red);
        setUpCanvas(before, ZCanvasEditor::MattingPixel);
        m_editor->setMattingChanel(2);
        const int start = tracing()->computeCount();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier,
                          toWindow(kBlock.topLeft() + QPoint(2, 2)));
        QTRY_VERIFY(!tracing()->isBusy());
        QCOMPARE(tracing()->computeCount(), start + 1);
        for (int dx = 0; dx < 30; dx += 3)
            QTest::mouseMove(window(), toWindow(kBlock.topLeft() + QPoint(4 + dx, 6)));
        QVERIFY(!tracing()->isBusy());
        QCOMPARE(tracing()->computeCount(), start + 1);
        QVERIFY(tracing()->region().contains(QPointF(kBlock.center())));

        const QPoint ground(150, 100);
        QTest::mouseMove(window(), toWindow(ground));
        QTRY_VERIFY(!tracing()->isBusy());
        QCOMPARE(tracing()->computeCount(), start + 2);
        QVERIFY(tracing()->region().contains(QPointF(ground) + QPointF(0.5, 0.5)));
        QVERIFY(!tracing()->region().contains(QPointF(kBlock.center())));
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, toWindow(ground));
        QTRY_COMPARE(stack()->count(), 1);
        QCOMPARE(qAlpha(m_canvas->raster().pixel(ground)), 0);
        QCOMPARE(straightAt(m_canvas->raster(), kBlock.center()), QColor(Qt::red));
    }

    // A change of region repaints only where the outlines before and after it lie: the window
    // then shows what a repaint of the whole overlay shows, nothing of the old outline left.
    // A press on the block outlines the block; on the ground, the canvas's edge and the block.
    void regionChangeLeavesNoOldOutline_data()
    {
        QTest::addColumn<QPoint>("first");
        // Where the drag goes next; outside the raster the region is dropped.
        QTest::addColumn<QPoint>("second");
        QTest::newRow("block, then ground") << kBlock.center() << QPoint(150, 100);
        QTest::newRow("ground, then block") << QPoint(150, 100) << kBlock.center();
        QTest::newRow("block, then off the raster") << kBlock.center() << QPoint(-20, 60);
    }

    void regionChangeLeavesNoOldOutline()
    {
        QFETCH(QPoint, first);
        QFETCH(QPoint, second);
        setUpCanvas(filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red),
                    ZCanvasEditor::MattingPixel);
        m_editor->setMattingChanel(2);
        const QImage idle = m_fixture.grabWindow();
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, toWindow(first));
        QTRY_VERIFY(!tracing()->isBusy());
        QVERIFY(!tracing()->region().isEmpty());
        QVERIFY(m_fixture.grabWindow() != idle);

        QTest::mouseMove(window(), toWindow(second));
        QTRY_VERIFY(!tracing()->isBusy());
        const QImage changed = m_fixture.grabWindow();
        m_editor->update();
        const QImage whole = m_fixture.grabWindow();
        QCOMPARE(changed, whole);
        if (!QRect(QPoint(0, 0), kBox.size().toSize()).contains(second))
            QCOMPARE(changed, idle);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, toWindow(second));
    }

    // A right press shows no region, and its release, like a release after it, changes
    // nothing.
    void rightButtonDoesNothing()
    {
        const QImage before = filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red);
        setUpCanvas(before, ZCanvasEditor::MattingPixel);
        const QPoint onBlock = toWindow(kBlock.center());
        QTest::mousePress(window(), Qt::RightButton, Qt::NoModifier, onBlock);
        QVERIFY(!tracing()->isActive());
        QVERIFY(tracing()->region().isEmpty());
        QTest::mouseRelease(window(), Qt::RightButton, Qt::NoModifier, onBlock);
        QTest::mouseClick(window(), Qt::RightButton, Qt::NoModifier, onBlock);
        QCOMPARE(m_canvas->raster(), before);
        QCOMPARE(stack()->count(), 0);
    }

    // The panel's brush preview presses on a canvas of its own: the tool stays idle and the
    // next release changes nothing.
    void brushPreviewLeavesToolIdle()
    {
        const QImage before = filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red);
        setUpCanvas(before, ZCanvasEditor::MattingFill);
        m_editor->brushPreview();
        QVERIFY(!tracing()->isActive());
        QVERIFY(tracing()->region().isEmpty());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, toWindow(kBlock.center()));
        QCOMPARE(m_canvas->raster(), before);
        QCOMPARE(stack()->count(), 0);
    }

    // At page zoom 2.5 the press selects the block under the pointer; a move to a point less
    // than a raster pixel left of the canvas leaves the raster: no region, and the release
    // changes nothing.
    void moveOffRasterAtZoom()
    {
        const QImage before = filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red);
        setUpCanvas(before, ZCanvasEditor::MattingPixel);
        m_editor->setMattingChanel(2);
        m_fixture.showPage(2.5, QPointF(-90 * 2.5, -390 * 2.5));
        QVERIFY(m_fixture.renderFrame());
        const QPoint onBlock = toWindow(kBlock.topLeft() + QPoint(2, 2));
        const QPoint offLeft = m_fixture.stageToWindow(kBox.topLeft() + QPointF(-0.5, 30));
        const QRect view(0, 0, ZPageViewFixture::kViewWidth, ZPageViewFixture::kViewHeight);
        QVERIFY(view.contains(onBlock) && view.contains(offLeft));

        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QCOMPARE(tracing()->seed(), kBlock.topLeft() + QPoint(2, 2));
        QTRY_VERIFY(!tracing()->isBusy());
        const QRectF bounds = tracing()->region().boundingRect();
        QVERIFY(near(bounds.topLeft(), QPointF(kBlock.topLeft()), 0.01));
        QVERIFY(near(bounds.bottomRight(), QPointF(kBlock.topLeft() + QPoint(60, 40)), 0.01));
        QTest::mouseMove(window(), offLeft);
        QCOMPARE(tracing()->seed().x(), -1);
        QVERIFY(tracing()->region().isEmpty());
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, offLeft);
        QCOMPARE(m_canvas->raster(), before);
        QCOMPARE(stack()->count(), 0);
    }

    // Up and Down move the current channel's tolerance by 2 within 0..100 and leave the
    // other channels.
    void keysMoveTolerance_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("expected");
        QTest::newRow("mean up") << 2 << 15 << int(Qt::Key_Up) << 17;
        QTest::newRow("mean down") << 2 << 15 << int(Qt::Key_Down) << 13;
        QTest::newRow("clamped at 100") << 2 << 99 << int(Qt::Key_Up) << 100;
        QTest::newRow("clamped at 0") << 2 << 1 << int(Qt::Key_Down) << 0;
        QTest::newRow("hue up") << 0 << 40 << int(Qt::Key_Up) << 42;
        QTest::newRow("blue down") << 5 << 40 << int(Qt::Key_Down) << 38;
        QTest::newRow("another key") << 2 << 15 << int(Qt::Key_Left) << 15;
    }

    void keysMoveTolerance()
    {
        QFETCH(int, channel);
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, expected);
        setUpCanvas(filled(kBox.size().toSize(), Qt::white, kBlock, Qt::red),
                    ZCanvasEditor::MattingFill);
        const QList<QByteArray> names = { "mattingHueTol", "mattingSatTol",   "mattingValTol",
                                          "mattingRedTol", "mattingGreenTol", "mattingBlueTol" };
        m_editor->setMattingChanel(channel);
        m_editor->setProperty(names.at(channel), start);
        QTest::keyClick(window(), Qt::Key(key));
        for (int c = 0; c < names.size(); ++c)
            QCOMPARE(m_editor->property(names.at(c)).toInt(), c == channel ? expected : 15);
        QCOMPARE(stack()->count(), 0);
    }

    // While the button is down a new tolerance grows the region at once.
    void keyRegrowsHeldRegion()
    {
        // Vertical stripes 10 pixels wide, each 4 brighter than the one before.
        QImage image(kBox.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        for (int x = 0; x < image.width(); ++x) {
            const int v = 40 + 4 * (x / 10);
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(x, y, qRgb(v, v, v));
        }
        setUpCanvas(image, ZCanvasEditor::MattingPixel);
        m_editor->setMattingChanel(2);
        m_editor->setMattingValTol(1);
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, toWindow(QPoint(55, 50)));
        QTRY_VERIFY(!tracing()->isBusy());
        QVERIFY(near(tracing()->region().boundingRect().width(), 10, 0.01));
        QTest::keyClick(window(), Qt::Key_Up);
        QTest::keyClick(window(), Qt::Key_Up);
        QCOMPARE(m_editor->mattingValTol(), 5);
        QTRY_VERIFY(!tracing()->isBusy());
        QVERIFY(near(tracing()->region().boundingRect().left(), 40, 0.01));
        QVERIFY(near(tracing()->region().boundingRect().width(), 30, 0.01));
        QCOMPARE(stack()->count(), 0);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, toWindow(QPoint(55, 50)));
        QTRY_VERIFY(!tracing()->isBusy());
        QCOMPARE(qAlpha(m_canvas->raster().pixel(45, 50)), 0);
        QCOMPARE(qAlpha(m_canvas->raster().pixel(65, 50)), 0);
        QCOMPARE(qAlpha(m_canvas->raster().pixel(35, 50)), 255);
        QCOMPARE(qAlpha(m_canvas->raster().pixel(75, 50)), 255);
    }

    // The cut-out tool on a half-transparent block: a shape symbol over the block, filled with
    // the block's colour, no outline, added as one step and selected with the selector
    // current; the raster stays.
    void cutOutShape()
    {
        const QColor colour(0, 0, 255, 128);
        const QImage before = filled(kBox.size().toSize(), QColor(0, 0, 0, 0), kBlock, colour);
        setUpCanvas(before, ZCanvasEditor::MattingShape);
        const QList<ZSymbol *> old = m_fixture.symbols();
        const QPoint onBlock = toWindow(kBlock.center());
        QTest::mousePress(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QTRY_VERIFY(!tracing()->isBusy());
        // While pressed the outline shows a black square on each of its corners.
        const QPoint corner = m_fixture.stageToWindow(kBox.topLeft() + QPointF(kBlock.topLeft()));
        const QImage frame = m_fixture.grabWindow();
        for (const QPoint &d : { QPoint(-1, -1), QPoint(1, 1), QPoint(-1, 1) })
            QCOMPARE(frame.pixelColor(corner + d), QColor(Qt::black));
        QCOMPARE(m_fixture.symbols(), old);
        QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, onBlock);
        QVERIFY(!tracing()->isBusy());

        const QList<ZSymbol *> now = m_fixture.symbols();
        QCOMPARE(now.size(), old.size() + 1);
        ZSymbol *made = now.last();
        QVERIFY(!old.contains(made));
        auto *shape = qobject_cast<ZStyleShape *>(made->visual());
        QVERIFY(shape);
        QCOMPARE(shape->brush().color(), colour);
        QCOMPARE(shape->brush().style(), Qt::SolidPattern);
        QCOMPARE(shape->lineWidth(), 0.0);
        QVERIFY(made->name().startsWith(QStringLiteral("形状")));
        const QRectF expected = QRectF(kBlock).translated(kBox.topLeft());
        QVERIFY2(near(made->bbx().topLeft(), expected.topLeft(), 1.0) &&
                     near(made->bbx().bottomRight(), expected.bottomRight(), 1.0),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(made->bbx().x())
                                .arg(made->bbx().y())
                                .arg(made->bbx().width())
                                .arg(made->bbx().height())));
        QCOMPARE(m_fixture.explorer()->currentTool(), &selector());
        QCOMPARE(designer().symbolSelection(), QList<ZSymbol *> { made });
        QCOMPARE(stack()->count(), 1);
        const QImage kept = m_canvas->isRasterLoaded()
            ? m_canvas->raster()
            : QImage(m_canvas->url().toLocalFile())
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(kept, before);

        history().undo();
        QCOMPARE(m_fixture.symbols(), old);
    }
};

ZEKRA_TEST_MAIN(TestZTracingRegion)
#include "tst_ztracingregion.moc"
