// Strokes painted through the window on a canvas in the page view: one history step each,
// undone and redone exactly, with the editor installed or elsewhere; the pixels written when
// the editor is left and when the document is saved, never over an older file.
#include "ZPageViewFixture.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {
const QString kCanvasGuid = QStringLiteral("55D7F63D-F30F-43F1-B1E4-F5D293991CC2");
// The canvas's box on the stage.
const QRectF kBox(100, 100, 200, 100);

QImage fileImage(const QUrl &url)
{
    return QImage(url.toLocalFile()).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

ZCanvas *firstCanvas(ZPage *page)
{
    if (!page)
        return nullptr;
    for (ZSymbol *symbol : page->symbolChildren()) {
        if (auto *canvas = qobject_cast<ZCanvas *>(symbol->visual()))
            return canvas;
    }
    return nullptr;
}
} // namespace

class TestZCanvasStrokes : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    QTemporaryDir m_dir;
    QPointer<ZCanvas> m_canvas;
    std::unique_ptr<ZCanvasEditor> m_editor;

    QUndoStack *stack() { return history().undoStack(); }

    // A horizontal stroke through the window along stage row y from x0 to x1.
    void stroke(double y, double x0, double x1)
    {
        QQuickWindow *window = m_fixture.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                          m_fixture.stageToWindow(QPointF(x0, y)));
        for (double x = x0 + 10; x <= x1; x += 10)
            QTest::mouseMove(window, m_fixture.stageToWindow(QPointF(x, y)));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                            m_fixture.stageToWindow(QPointF(x1, y)));
    }

    void install() { m_fixture.explorer()->setCurrentTool(m_editor.get()); }
    // A press outside the canvas: the page view's selector takes over.
    void leave()
    {
        const QPoint outside = m_fixture.stageToWindow(QPointF(600, 500));
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, outside);
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, outside);
    }

    // The raster's straight colour at a stage point.
    QColor rasterAt(const QPointF &stagePoint)
    {
        const QPoint p = (stagePoint - kBox.topLeft()).toPoint();
        const QImage image =
            m_canvas->isRasterLoaded() ? m_canvas->raster() : fileImage(m_canvas->url());
        return QColor::fromRgba(qUnpremultiply(image.pixel(p)));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The shipped library: a saved canvas is made again from its template.
        QVERIFY(m_fixture.startOnLibrary(ZekraCoreFixture::shippedTemplateFolder()));
        QImage tip(10, 10, QImage::Format_ARGB32);
        tip.fill(Qt::white);
        QVERIFY(tip.save(m_dir.filePath(QStringLiteral("tip.png"))));
    }
    void cleanupTestCase() { m_fixture.stop(); }

    // A white canvas on the stage and an editor painting red with a 10-pixel square tip; the
    // history is clean.
    void init()
    {
        QVERIFY(m_fixture.setUpPage());
        auto *canvas = qobject_cast<ZCanvas *>(resource().createVisualByGuid(kCanvasGuid, {}));
        QVERIFY(canvas);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(canvas, true);
        symbol->setPosition(kBox.topLeft());
        // Above the standard symbols, which it overlaps.
        symbol->setZ(10);
        m_fixture.stage()->appendSymbol(symbol);
        QImage white(kBox.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::white);
        canvas->setImage(white);
        QVERIFY(canvas->url().isLocalFile());
        QVERIFY(!canvas->isRasterLoaded());
        m_canvas = canvas;

        m_editor = std::make_unique<ZCanvasEditor>();
        m_editor->setGuidTemplate(kCanvasGuid);
        m_editor->setSource(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("tip.png"))));
        m_editor->setBrushSize(10);
        m_editor->setColor(Qt::red);
        m_editor->setTarget(canvas);
        stack()->clear();
        stack()->setClean();
        install();
        QVERIFY(m_canvas->isRasterLoaded());
    }

    void cleanup()
    {
        m_fixture.explorer()->setCurrentTool(&selector());
        m_editor.reset();
        m_fixture.tearDownPage();
    }

    // Three strokes are three steps; undo gives back the raster before the last stroke
    // exactly, redo repeats it, and undoing to the saved state leaves the document clean.
    void strokesAreSteps()
    {
        stroke(120, 120, 200);
        stroke(150, 120, 200);
        const QImage beforeLast = m_canvas->raster().copy();
        stroke(180, 120, 280);
        const QImage afterLast = m_canvas->raster().copy();
        QTest::mouseMove(m_fixture.window(), m_fixture.stageToWindow(QPointF(250, 130)));
        m_fixture.saveScreenshot(QStringLiteral("canvas-strokes"));
        QCOMPARE(stack()->count(), 3);
        QVERIFY(!stack()->isClean());
        QCOMPARE(rasterAt(QPointF(150, 180)), QColor(Qt::red));

        history().undo();
        QCOMPARE(m_canvas->raster(), beforeLast);
        history().redo();
        QCOMPARE(m_canvas->raster(), afterLast);
        history().undo();
        history().undo();
        history().undo();
        QVERIFY(stack()->isClean());
        QCOMPARE(rasterAt(QPointF(150, 120)), QColor(Qt::white));
    }

    // A press without a release that loses the mouse (the editor is left) still makes one step.
    void strokeWithoutRelease()
    {
        QQuickWindow *window = m_fixture.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                          m_fixture.stageToWindow(QPointF(130, 130)));
        QTest::mouseMove(window, m_fixture.stageToWindow(QPointF(180, 130)));
        m_fixture.explorer()->setCurrentTool(&selector());
        QCOMPARE(stack()->count(), 1);
        QCOMPARE(rasterAt(QPointF(160, 130)), QColor(Qt::red));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                            m_fixture.stageToWindow(QPointF(180, 130)));
        QCOMPARE(stack()->count(), 1);
    }

    // Leaving the editor writes the painted raster into a new file and keeps the old one; a
    // stroke undone and redone afterwards shows on screen.
    void leavingWritesNewFile()
    {
        const QUrl before = m_canvas->url();
        const QImage original = fileImage(before);
        stroke(150, 120, 250);
        const QImage painted = m_canvas->raster().copy();
        leave();
        QCOMPARE(m_fixture.explorer()->currentTool(), &selector());
        QVERIFY(!m_canvas->isRasterLoaded());
        QVERIFY(m_canvas->url() != before);
        QCOMPARE(fileImage(before), original);
        QCOMPARE(fileImage(m_canvas->url()), painted);

        const QPoint onStroke = m_fixture.stageToWindow(QPointF(200, 150));
        QCOMPARE(m_fixture.grabWindow().pixelColor(onStroke), QColor(Qt::red));
        history().undo();
        QVERIFY(!m_canvas->isRasterLoaded());
        QCOMPARE(fileImage(m_canvas->url()), original);
        QCOMPARE(m_fixture.grabWindow().pixelColor(onStroke), QColor(Qt::white));
        history().redo();
        QCOMPARE(fileImage(m_canvas->url()), painted);
        QCOMPARE(m_fixture.grabWindow().pixelColor(onStroke), QColor(Qt::red));
    }

    // Saving writes what the editor painted; the reopened document holds the same
    // premultiplied pixels.
    void saveAndReopen()
    {
        // Half-transparent paint on a transparent raster: the saved file holds straight colours.
        m_editor->clearByColor(Qt::transparent);
        // One dab (a click) keeps the paint's alpha; overlapping dabs of a stroke add up.
        m_editor->setColor(QColor(0, 0, 255, 128));
        stroke(150, 200, 200);
        QCOMPARE(qAlpha(m_canvas->raster().pixel(100, 50)), 128);
        stroke(180, 120, 250);
        const QImage painted = m_canvas->raster().copy();
        const QString file = m_dir.filePath(QStringLiteral("painted.zis"));
        history().save(QUrl::fromLocalFile(file));
        QVERIFY(stack()->isClean());
        m_fixture.explorer()->setCurrentTool(&selector());
        m_editor.reset();
        document().close();
        QVERIFY(document().open(QUrl::fromLocalFile(file)));
        QVERIFY(waitForDelayedEvents());
        ZCanvas *reopened = firstCanvas(document().mainStage());
        QVERIFY(reopened);
        QCOMPARE(fileImage(reopened->url()), painted);
    }

    // A raster that cannot be written (a file stands where the folder of canvas pictures
    // belongs) fails the save with a message and stays in memory.
    void unwritableFolderFailsSave()
    {
        stroke(150, 120, 250);
        const QImage painted = m_canvas->raster().copy();
        const QString folder = zekra().tempPath() + QStringLiteral("canvas_img");
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QSignalSpy messages(&document(), &ZDocument::warningMessage);
        const bool saved =
            document().save(QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("no.zis"))));
        QFile::remove(folder);
        QVERIFY(!saved);
        QCOMPARE(messages.count(), 1);
        QVERIFY(m_canvas->isRasterLoaded());
        QCOMPARE(m_canvas->raster(), painted);
        QVERIFY(m_canvas->isRasterModified());
    }

    // A shrink cuts pixels off; its undo gives them back from the earlier file.
    void shrinkUndo()
    {
        stroke(180, 120, 280);
        leave();
        ZSymbol *symbol = m_canvas->symbolParent();
        QVERIFY(symbol);
        const int steps = stack()->count();
        history().modifySymbolEditorRect(symbol, QRectF(0, 0, 100, 50), -1);
        QCOMPARE(stack()->count(), steps + 1);
        QCOMPARE(m_canvas->bbxOnSelf().size(), QSizeF(100, 50));
        history().undo();
        QCOMPARE(m_canvas->bbxOnSelf().size(), kBox.size());
        QCOMPARE(rasterAt(QPointF(250, 180)), QColor(Qt::red));
    }
};

ZEKRA_TEST_MAIN(TestZCanvasStrokes)
#include "tst_zcanvasstrokes.moc"
