// The canvas editor: its mode and current brush with the signals a mode change sends, the
// clamped properties, the one-step undo point, a press outside the canvas, the selection and
// its region task, and the sample stroke that brush collections save as their preview.
#include "ZPageViewFixture.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "canvas/ZAbstractBrush.h"
#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZPixelSelection.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QImage>
#include <QMetaMethod>
#include <QPainter>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>

#include <tuple>

namespace {
const QString kCanvasGuid = QStringLiteral("55D7F63D-F30F-43F1-B1E4-F5D293991CC2");

// The raster of a canvas as straight ARGB32, for pixel comparisons.
QColor pixelOf(ZCanvas *canvas, int x, int y)
{
    return QColor::fromRgba(qUnpremultiply(canvas->raster().pixel(x, y)));
}
} // namespace

class TestZCanvasEditor : public QObject
{
    Q_OBJECT

private:
    ZPageViewFixture m_fixture;
    QTemporaryDir m_dir;

    // A white square tip file of size pixels.
    QUrl whiteTip(int size)
    {
        const QString path = m_dir.filePath(QStringLiteral("tip%1.png").arg(size));
        QImage dot(size, size, QImage::Format_ARGB32);
        dot.fill(Qt::white);
        if (!QFile::exists(path) && !dot.save(path))
            return QUrl();
        return QUrl::fromLocalFile(path);
    }

    // A canvas symbol on the stage covering rect (stage coordinates), filled with fill.
    ZCanvas *addCanvas(const QRectF &rect, const QColor &fill)
    {
        auto *canvas = new ZCanvas();
        canvas->setGuidTemplate(kCanvasGuid);
        ZSymbol *symbol = ZSymbol::createSymbol();
        symbol->setVisual(canvas, true);
        symbol->setPosition(rect.topLeft());
        m_fixture.stage()->appendSymbol(symbol);
        QImage image(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(fill);
        canvas->setImage(image);
        return canvas;
    }

    // editor bound to canvas and installed in the page view.
    void install(ZCanvasEditor &editor, ZCanvas *canvas)
    {
        editor.setGuidTemplate(kCanvasGuid);
        editor.setTarget(canvas);
        m_fixture.explorer()->setCurrentTool(&editor);
    }

    QUndoStack *stack() { return history().undoStack(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_fixture.start());
    }
    void cleanupTestCase() { m_fixture.stop(); }
    void init() { QVERIFY(m_fixture.setUpPage()); }
    void cleanup() { m_fixture.tearDownPage(); }

    void modeChoosesBrush_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("brushIndex");
        QTest::newRow("Eraser") << int(ZCanvasEditor::Eraser) << 1;
        QTest::newRow("Smear") << int(ZCanvasEditor::Smear) << 2;
        QTest::newRow("Select") << int(ZCanvasEditor::Select) << 4;
        QTest::newRow("MattingPixel") << int(ZCanvasEditor::MattingPixel) << 5;
        QTest::newRow("MattingShape") << int(ZCanvasEditor::MattingShape) << 5;
        QTest::newRow("MattingFill") << int(ZCanvasEditor::MattingFill) << 5;
        QTest::newRow("unknown") << 7 << -1;
    }

    void modeChoosesBrush()
    {
        QFETCH(int, mode);
        QFETCH(int, brushIndex);
        ZCanvasEditor editor;
        QCOMPARE(ZCanvasEditor::instance(), &editor);
        QCOMPARE(editor.name(), QStringLiteral("Canvas Editor"));
        QCOMPARE(editor.brush(), editor.brushSet().brushes().first());
        QSignalSpy modeSpy(&editor, &ZCanvasEditor::modeChanged);
        editor.setMode(ZCanvasEditor::Normal);
        QCOMPARE(modeSpy.count(), 0);
        editor.setMode(mode);
        QCOMPARE(modeSpy.count(), 1);
        QCOMPARE(editor.mode(), mode);
        QCOMPARE(editor.brush(),
                 brushIndex < 0 ? nullptr : editor.brushSet().brushes().at(brushIndex));
    }

    // The current mode again sends nothing; a new one sends the fourteen signals of the brush
    // parameters, the colour and the mode, in this order, and nothing else.
    void modeSignalOrder()
    {
        using Signal = void (ZCanvasEditor::*)();
        const QList<QPair<const char *, Signal>> signalList = {
            { "sourceChanged", &ZCanvasEditor::sourceChanged },
            { "colorChanged", &ZCanvasEditor::colorChanged },
            { "spanChanged", &ZCanvasEditor::spanChanged },
            { "brushSizeChanged", &ZCanvasEditor::brushSizeChanged },
            { "flowChanged", &ZCanvasEditor::flowChanged },
            { "angleChanged", &ZCanvasEditor::angleChanged },
            { "sizeOffsetChanged", &ZCanvasEditor::sizeOffsetChanged },
            { "angleOffsetChanged", &ZCanvasEditor::angleOffsetChanged },
            { "posOffsetChanged", &ZCanvasEditor::posOffsetChanged },
            { "flowOffsetChanged", &ZCanvasEditor::flowOffsetChanged },
            { "hueOffsetChanged", &ZCanvasEditor::hueOffsetChanged },
            { "satOffsetChanged", &ZCanvasEditor::satOffsetChanged },
            { "valueOffsetChanged", &ZCanvasEditor::valueOffsetChanged },
            { "modeChanged", &ZCanvasEditor::modeChanged },
            { "mattingChanelChanged", &ZCanvasEditor::mattingChanelChanged },
            { "mattingHueTolChanged", &ZCanvasEditor::mattingHueTolChanged },
            { "mattingSatTolChanged", &ZCanvasEditor::mattingSatTolChanged },
            { "mattingValTolChanged", &ZCanvasEditor::mattingValTolChanged },
            { "mattingRedTolChanged", &ZCanvasEditor::mattingRedTolChanged },
            { "mattingGreenTolChanged", &ZCanvasEditor::mattingGreenTolChanged },
            { "mattingBlueTolChanged", &ZCanvasEditor::mattingBlueTolChanged },
            { "tracingTolChanged", &ZCanvasEditor::tracingTolChanged },
            { "fillColorChanged", &ZCanvasEditor::fillColorChanged },
            { "operatorModeChanged", &ZCanvasEditor::operatorModeChanged },
            { "drawToolChanged", &ZCanvasEditor::drawToolChanged },
        };
        ZCanvasEditor editor;
        QStringList emitted;
        for (const auto &entry : signalList) {
            const QString name = QString::fromLatin1(entry.first);
            connect(&editor, entry.second, this, [&emitted, name] { emitted << name; });
        }

        editor.setMode(ZCanvasEditor::Normal);
        QCOMPARE(emitted, QStringList());
        editor.setMode(ZCanvasEditor::Smear);
        const QStringList expected = {
            "sourceChanged",      "colorChanged",      "spanChanged",       "brushSizeChanged",
            "flowChanged",        "angleChanged",      "sizeOffsetChanged", "angleOffsetChanged",
            "posOffsetChanged",   "flowOffsetChanged", "hueOffsetChanged",  "satOffsetChanged",
            "valueOffsetChanged", "modeChanged"
        };
        QCOMPARE(emitted, expected);
        disconnect(&editor, nullptr, this, nullptr);
    }

    // Writes are clamped; a write of the value the property holds announces nothing.
    void clamps_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("read");
        QTest::newRow("brushSize 0") << QByteArray("brushSize") << 0 << 1;
        QTest::newRow("brushSize 500") << QByteArray("brushSize") << 500 << 200;
        QTest::newRow("flow 0") << QByteArray("flow") << 0 << 1;
        QTest::newRow("flow 101") << QByteArray("flow") << 101 << 100;
        QTest::newRow("posOffset 5000") << QByteArray("posOffset") << 5000 << 1000;
        QTest::newRow("posOffset -1") << QByteArray("posOffset") << -1 << 0;
        QTest::newRow("hueOffset 101") << QByteArray("hueOffset") << 101 << 100;
        QTest::newRow("valueOffset -7") << QByteArray("valueOffset") << -7 << 0;
        QTest::newRow("angle unclamped") << QByteArray("angle") << 720 << 720;
        QTest::newRow("sizeOffset unclamped") << QByteArray("sizeOffset") << -40 << -40;
        QTest::newRow("mattingChanel -3") << QByteArray("mattingChanel") << -3 << 0;
        QTest::newRow("mattingChanel 9") << QByteArray("mattingChanel") << 9 << 5;
        QTest::newRow("mattingRedTol 300") << QByteArray("mattingRedTol") << 300 << 100;
        QTest::newRow("tracingTol -1") << QByteArray("tracingTol") << -1 << 0;
    }

    void clamps()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, written);
        QFETCH(int, read);
        ZCanvasEditor editor;
        const QMetaProperty meta = editor.metaObject()->property(
            editor.metaObject()->indexOfProperty(property.constData()));
        QVERIFY(meta.isValid());
        QSignalSpy spy(&editor, QByteArray("2") + meta.notifySignal().methodSignature());
        QVERIFY(editor.setProperty(property.constData(), written));
        QCOMPARE(editor.property(property.constData()).toInt(), read);
        const int announced = spy.count();
        QVERIFY(editor.setProperty(property.constData(), read));
        QCOMPARE(spy.count(), announced);
    }

    // Without a brush (mode 7) the brush properties read 0, writes change nothing and a stroke
    // through the window paints nothing.
    void noBrushPaintsNothing()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 200, 100), Qt::white);
        ZCanvasEditor editor;
        editor.setSource(whiteTip(10));
        install(editor, canvas);
        editor.setMode(7);
        QCOMPARE(editor.brush(), nullptr);
        QCOMPARE(editor.brushSize(), 0);
        QCOMPARE(editor.flow(), 0);
        QCOMPARE(editor.source(), QUrl());
        editor.setBrushSize(40);
        QCOMPARE(editor.brushSize(), 0);

        const QImage before = canvas->raster().copy();
        const int steps = stack()->count();
        QQuickWindow *window = m_fixture.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier,
                          m_fixture.stageToWindow(QPointF(150, 150)));
        QTest::mouseMove(window, m_fixture.stageToWindow(QPointF(250, 150)));
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier,
                            m_fixture.stageToWindow(QPointF(250, 150)));
        QCOMPARE(canvas->raster(), before);
        QCOMPARE(stack()->count(), steps);
        QCOMPARE(m_fixture.explorer()->currentTool(), &editor);
    }

    // undo() needs an undo point; after one, every undo() gives back the same pixels.
    void undoPoint()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 80, 60), Qt::red);
        ZCanvasEditor editor;
        install(editor, canvas);
        QVERIFY(canvas->isRasterLoaded());
        QVERIFY(!editor.undo());

        editor.setUndoPoint();
        editor.clearByColor(Qt::blue);
        QCOMPARE(pixelOf(canvas, 10, 10), QColor(Qt::blue));
        QVERIFY(editor.undo());
        QCOMPARE(pixelOf(canvas, 10, 10), QColor(Qt::red));
        editor.clearByColor(QColor(0, 255, 0, 128));
        QVERIFY(editor.undo());
        QCOMPARE(pixelOf(canvas, 79, 59), QColor(Qt::red));
        // Each clear and each undo() was one history step; the history undoes the last one.
        history().undo();
        QCOMPARE(pixelOf(canvas, 10, 10).alpha(), 128);
    }

    // load() takes a picture of the raster's size as one history step and keeps the canvas's
    // file URL; a file that is no picture changes nothing; save() writes the raster as PNG.
    void loadAndSave()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 40, 30), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        const QUrl url = canvas->url();
        const QString picture = m_dir.filePath(QStringLiteral("blue.png"));
        QImage blue(40, 30, QImage::Format_ARGB32);
        blue.fill(QColor(0, 0, 255, 200));
        QVERIFY(blue.save(picture));
        const QString text = m_dir.filePath(QStringLiteral("text.png"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no picture");
        file.close();

        const int steps = stack()->count();
        editor.load(QUrl::fromLocalFile(text));
        QCOMPARE(pixelOf(canvas, 5, 5), QColor(Qt::white));
        QCOMPARE(stack()->count(), steps);
        editor.load(QUrl::fromLocalFile(picture));
        QCOMPARE(pixelOf(canvas, 5, 5), QColor(0, 0, 255, 200));
        QCOMPARE(canvas->url(), url);
        QCOMPARE(stack()->count(), std::min(steps + 1, stack()->undoLimit()));
        history().undo();
        QCOMPARE(pixelOf(canvas, 5, 5), QColor(Qt::white));
        history().redo();

        const QString saved = m_dir.filePath(QStringLiteral("saved.png"));
        QVERIFY(editor.save(QUrl::fromLocalFile(saved)));
        QCOMPARE(QImage(saved).convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 canvas->raster());
    }

    // undo() to a raster of another size and load() of a picture of another size are each one
    // history step, whose undo and redo put back the pixels and the box's size (the box keeps
    // its place), also for an editor bound to a canvas it does not edit.
    void otherSizeIsOneStep_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("installed");
        QTest::newRow("load() larger") << "load" << QSize(120, 90) << true;
        QTest::newRow("load() smaller, not installed") << "load" << QSize(30, 20) << false;
        QTest::newRow("undo() to the larger raster") << "undo" << QSize(50, 40) << true;
        QTest::newRow("undo(), not installed") << "undo" << QSize(50, 40) << false;
    }
    void otherSizeIsOneStep()
    {
        QFETCH(QString, operation);
        QFETCH(QSize, size);
        QFETCH(bool, installed);
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 80, 60), Qt::red);
        ZCanvasEditor editor;
        editor.setGuidTemplate(kCanvasGuid);
        editor.setTarget(canvas);
        if (installed)
            m_fixture.explorer()->setCurrentTool(&editor);
        else
            canvas->releaseRaster();
        const QString path = m_dir.filePath(QStringLiteral("green%1.png").arg(size.width()));
        QImage green(size, QImage::Format_ARGB32);
        green.fill(Qt::green);
        QVERIFY(green.save(path));
        // The box's size and the colour of its pixels; the raster is read from its file when
        // it is released.
        const auto state = [canvas] {
            const QImage raster =
                canvas->isRasterLoaded() ? canvas->raster() : QImage(canvas->url().toLocalFile());
            const QColor colour = raster.isNull() ? QColor() : raster.pixelColor(1, 1);
            return std::make_tuple(canvas->bbxOnSelf(), raster.size(), colour.rgba());
        };
        const QPointF corner = canvas->bbxOnSelf().topLeft();
        const auto redState =
            std::make_tuple(QRectF(corner, QSizeF(80, 60)), QSize(80, 60), QColor(Qt::red).rgba());
        const auto greenState =
            std::make_tuple(QRectF(corner, size), size, QColor(Qt::green).rgba());

        if (operation == QLatin1String("undo")) {
            if (!installed)
                QVERIFY(canvas->loadRaster());
            editor.setUndoPoint();
            editor.load(QUrl::fromLocalFile(path));
            QCOMPARE(state(), greenState);
            const int steps = stack()->count();
            QVERIFY(editor.undo());
            QCOMPARE(state(), redState);
            QCOMPARE(stack()->count(), steps + 1);
            history().undo();
            QCOMPARE(state(), greenState);
            history().redo();
            QCOMPARE(state(), redState);
        } else {
            const int steps = stack()->count();
            editor.load(QUrl::fromLocalFile(path));
            QCOMPARE(state(), greenState);
            QCOMPARE(stack()->count(), steps + 1);
            history().undo();
            QCOMPARE(state(), redState);
            history().redo();
            QCOMPARE(state(), greenState);
        }
        QCOMPARE(canvas->isRasterLoaded(), installed);
        m_fixture.explorer()->setCurrentTool(&selector());
    }

    // A drag that starts inside the selection moves it only as far as it stays on the canvas;
    // a selection that reaches beyond the canvas already may still move back in.
    void selectionMoveStaysOnCanvas_data()
    {
        QTest::addColumn<QRectF>("selected"); // canvas-local pixels
        QTest::addColumn<QPoint>("drag"); // window pixels at zoom 1
        QTest::addColumn<QPointF>("moved");
        QTest::newRow("within") << QRectF(20, 20, 30, 20) << QPoint(15, 10) << QPointF(15, 10);
        QTest::newRow("beyond the right")
            << QRectF(20, 20, 30, 20) << QPoint(300, 0) << QPointF(100, 0);
        QTest::newRow("beyond the top left")
            << QRectF(20, 20, 30, 20) << QPoint(-100, -100) << QPointF(-20, -20);
        QTest::newRow("beyond the bottom")
            << QRectF(20, 20, 30, 20) << QPoint(5, 200) << QPointF(5, 40);
        QTest::newRow("out already, back in")
            << QRectF(-10, 20, 30, 20) << QPoint(12, 0) << QPointF(12, 0);
        QTest::newRow("out already, not further")
            << QRectF(-10, 20, 30, 20) << QPoint(-12, 0) << QPointF(0, 0);
    }
    void selectionMoveStaysOnCanvas()
    {
        QFETCH(QRectF, selected);
        QFETCH(QPoint, drag);
        QFETCH(QPointF, moved);
        // The box covers stage (100, 100) to (250, 180), the window point of stage (0, 0) is
        // (100, 100): a canvas-local pixel p lies at window point p + (200, 200).
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 150, 80), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        editor.setMode(ZCanvasEditor::Select);
        QPainterPath path;
        path.addRect(selected.translated(canvas->bbxOnSelf().topLeft()));
        editor.setSelection(path, false);
        const QRectF before = editor.selection().boundingRect();
        QQuickWindow *window = m_fixture.window();
        const QPointF inside = (selected & QRectF(0, 0, 150, 80)).center();
        const QPoint press =
            m_fixture.stageToWindow(canvas->bbxOnSelf().topLeft() + QPointF(100, 100) + inside);
        // Ctrl on the selection grabs it.
        QTest::mousePress(window, Qt::LeftButton, Qt::ControlModifier, press);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(window, press + drag * i / 5);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::ControlModifier, press + drag);
        QCOMPARE(editor.selection().boundingRect(), before.translated(moved));
        m_fixture.explorer()->setCurrentTool(&selector());
    }

    // Escape drops the outline being drawn by the lasso or the rectangle: nothing is shown
    // and no selection comes of it; the editor stays.
    void escapeDropsOutline_data()
    {
        QTest::addColumn<int>("tool");
        QTest::newRow("lasso") << int(ZCanvasEditor::Lasso);
        QTest::newRow("rectangle") << int(ZCanvasEditor::Rectangle);
    }
    void escapeDropsOutline()
    {
        QFETCH(int, tool);
        // Clear of the standard symbols, grey: the lasso's red line and the rectangle's white
        // and black dashes both show on it.
        ZCanvas *canvas = addCanvas(QRectF(420, 20, 150, 100), Qt::lightGray);
        ZCanvasEditor editor;
        install(editor, canvas);
        editor.setMode(ZCanvasEditor::Select);
        editor.setDrawToolMode(ZCanvasEditor::DrawToolMode(tool));
        QQuickWindow *window = m_fixture.window();
        const auto at = [this](double x, double y) {
            return m_fixture.stageToWindow(QPointF(420 + x, 20 + y));
        };
        // The outline shows as pixels changed along the line from (20, 30) to (100, 30).
        const QImage plain = m_fixture.grabWindow();
        const auto outlineShown = [this, &at, &plain] {
            const QImage grab = m_fixture.grabWindow();
            int marked = 0;
            for (int x = 40; x <= 80; ++x)
                marked += grab.pixel(at(x, 30)) != plain.pixel(at(x, 30)) ? 1 : 0;
            return marked > 10;
        };
        QTest::mouseMove(window, at(20, 30));
        if (tool == ZCanvasEditor::Lasso) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(20, 30));
            QTest::mouseMove(window, at(100, 30));
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at(100, 30));
            QTest::mouseMove(window, at(100, 60));
        } else {
            QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(20, 30));
            QTest::mouseMove(window, at(60, 45));
            QTest::mouseMove(window, at(100, 60));
        }
        QVERIFY(outlineShown());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!outlineShown());
        // The rectangle's release comes after the Escape and makes no selection either.
        if (tool == ZCanvasEditor::Rectangle)
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(100, 60));
        QVERIFY(editor.selection().isEmpty());
        QVERIFY(editor.canvasSelection().rubberBand().isEmpty());
        QCOMPARE(m_fixture.explorer()->currentTool(), &editor);
        m_fixture.explorer()->setCurrentTool(&selector());
    }

    // Key presses in the page view reach the current brush; what its keys change shows in
    // the editor's properties.
    void keysReachBrush()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 100, 60), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        editor.setBrushSize(30);
        QSignalSpy sizeSpy(&editor, &ZCanvasEditor::brushSizeChanged);
        QSignalSpy flowSpy(&editor, &ZCanvasEditor::flowChanged);
        QTest::keyClick(m_fixture.window(), Qt::Key_Z);
        QCOMPARE(editor.brushSize(), 28);
        QCOMPARE(sizeSpy.count(), 1);
        QCOMPARE(flowSpy.count(), 0);
        QTest::keyClick(m_fixture.window(), Qt::Key_Z, Qt::ShiftModifier);
        QCOMPARE(editor.brushSize(), 30);
    }

    // A press outside the canvas's box leaves the editor for the selector on the desktop, but
    // not in the mobile version; a press inside keeps it.
    void pressOutside_data()
    {
        QTest::addColumn<bool>("mobile");
        QTest::addColumn<QPointF>("stagePoint");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("desktop outside") << false << QPointF(400, 400) << true;
        QTest::newRow("desktop inside") << false << QPointF(150, 130) << false;
        QTest::newRow("mobile outside") << true << QPointF(400, 400) << false;
    }

    void pressOutside()
    {
        QFETCH(bool, mobile);
        QFETCH(QPointF, stagePoint);
        QFETCH(bool, leaves);
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 100, 60), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        if (mobile) {
            editor.setIsMobileVersion(40);
            QVERIFY(!editor.usePaintedCanvas());
            QCOMPARE(ZCanvasEditor::controlSize(), 40);
        }
        const QPoint at = m_fixture.stageToWindow(stagePoint);
        QTest::mousePress(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(m_fixture.window(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(m_fixture.explorer()->currentTool(),
                 leaves ? &selector() : static_cast<ZTool *>(&editor));
        // Leaving released the raster; staying keeps it.
        QCOMPARE(canvas->isRasterLoaded(), !leaves);
    }

    // The selection starts the crawl and the delete action; its region task makes it
    // pixel-aligned (each edge 0.1 out); a selection moved before its region task delivered is
    // not set back to the task's outline.
    void selection()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 100, 60), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        QVERIFY(!editor.enableDelete());
        QPainterPath drawn;
        drawn.addRect(110, 110, 20, 20);
        editor.setSelection(drawn, true);
        QCOMPARE(editor.selection(), drawn);
        QVERIFY(editor.canvasSelection().crawling());
        QVERIFY(editor.enableDelete());
        QTRY_VERIFY(!editor.canvasSelection().isRegionTaskRunning());
        QTRY_COMPARE(editor.selection().boundingRect(), QRectF(109.9, 109.9, 20.2, 20.2));

        QPainterPath moved = drawn.translated(5, 0);
        editor.setSelection(drawn, true);
        editor.setSelection(moved, false);
        QTRY_VERIFY(!editor.canvasSelection().isRegionTaskRunning());
        QVERIFY(waitForDelayedEvents());
        QCOMPARE(editor.selection(), moved);

        editor.setSelection(QPainterPath(), true);
        QVERIFY(!editor.canvasSelection().crawling());
        QVERIFY(!editor.enableDelete());
    }

    // With no input the crawl holds still after CrawlHold, so an idle editor draws no frames;
    // a pointer move over the canvas starts it again, and an empty selection stops it.
    void crawlHoldsStillUntilInput()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 100, 60), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        editor.setMode(ZCanvasEditor::Select);
        QPainterPath drawn;
        drawn.addRect(110, 110, 20, 20);
        editor.setSelection(drawn, true);
        QVERIFY(editor.canvasSelection().crawling());
        QTRY_VERIFY_WITH_TIMEOUT(!editor.canvasSelection().crawling(),
                                 ZCanvasSelection::CrawlHold + 10000);
        QVERIFY(!editor.selection().isEmpty());

        QTest::mouseMove(m_fixture.window(), m_fixture.stageToWindow(QPointF(150, 130)));
        QTRY_VERIFY(editor.canvasSelection().crawling());
        QTRY_VERIFY_WITH_TIMEOUT(!editor.canvasSelection().crawling(),
                                 ZCanvasSelection::CrawlHold + 10000);

        // A new selection starts it at once.
        editor.setSelection(drawn.translated(2, 0), false);
        QVERIFY(editor.canvasSelection().crawling());
        editor.setSelection(QPainterPath(), false);
        QVERIFY(!editor.canvasSelection().crawling());
    }

    // A pixel selection of many pieces (every other pixel of every other row: 15,000 single
    // pixels) has its outline drawn once on a worker; each paint then colours the same pixels
    // a direct stroke of the outline covers, black and white in bands that move from one paint
    // to the next.
    void outlineOfManyPiecesMarches()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 300, 200), Qt::white);
        ZCanvasEditor editor;
        install(editor, canvas);
        editor.setMode(ZCanvasEditor::Select);
        const QRect box(0, 0, 300, 200);
        std::vector<quint8> inside(size_t(box.width() * box.height()), 0);
        for (int y = 0; y < box.height(); y += 2) {
            for (int x = 0; x < box.width(); x += 2)
                inside[size_t(y * box.width() + x)] = 1;
        }
        auto selection = std::make_shared<const ZPixelSelection>(box, inside);
        const QPointF origin = canvas->bbxOnSelf().topLeft();
        editor.canvasSelection().setPixels(selection, origin);

        const QSize size(int(std::ceil(editor.width())), int(std::ceil(editor.height())));
        const auto paint = [&editor, &size] {
            QImage overlay(size, QImage::Format_ARGB32_Premultiplied);
            overlay.fill(Qt::transparent);
            QPainter painter(&overlay);
            // As the page view paints the editor.
            painter.setRenderHint(QPainter::Antialiasing);
            editor.paint(&painter);
            return overlay;
        };
        paint();
        QTRY_VERIFY(!editor.selectionOutline().isTaskRunning());
        const QImage first = paint();
        const QImage second = paint();
        // The canvas's frame, drawn beside the outline, is left out of the comparison.
        editor.setSelection(QPainterPath(), false);
        const QImage frameOnly = paint();

        // The outline stroked directly, as a selection of few pieces is drawn.
        const QPointF at = editor.mapFromCanvas(origin);
        const QTransform view(1, 0, 0, 1, at.x(), at.y());
        QVERIFY(editor.mapFromCanvas(origin + QPointF(7, 5)) == view.map(QPointF(7, 5)));
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setTransform(view);
            QPen white(Qt::white, 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
            white.setCosmetic(true);
            painter.setPen(white);
            painter.drawPath(selection->outline(box.adjusted(-1, -1, 1, 1), 1));
        }
        const QRect frame = view.mapRect(QRectF(box)).toAlignedRect().adjusted(-3, -3, 3, 3);
        int covered = 0;
        int black = 0;
        int white = 0;
        int recoloured = 0;
        int wrong = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y) {
            for (int x = frame.left(); x <= frame.right(); ++x) {
                if (qAlpha(frameOnly.pixel(x, y)) > 0)
                    continue;
                const QRgb pixel = first.pixel(x, y);
                const bool line = qAlpha(expected.pixel(x, y)) > 0;
                wrong += line != (qAlpha(pixel) > 0) ? 1 : 0;
                wrong += line != (qAlpha(second.pixel(x, y)) > 0) ? 1 : 0;
                if (!line)
                    continue;
                ++covered;
                black += qRed(pixel) == 0 ? 1 : 0;
                white += qRed(pixel) == qAlpha(pixel) ? 1 : 0;
                recoloured += pixel != second.pixel(x, y) ? 1 : 0;
            }
        }
        QCOMPARE(wrong, 0);
        QVERIFY(covered > box.width() * box.height() / 2);
        QCOMPARE(black + white, covered);
        QVERIFY(black > covered / 3 && white > covered / 3);
        QVERIFY(recoloured > covered / 10);
    }

    // An editor destroyed while bound to a canvas and with a region task running.
    void destroyedWithTask()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 100, 60), Qt::white);
        auto *editor = new ZCanvasEditor;
        editor->setGuidTemplate(kCanvasGuid);
        editor->setTarget(canvas);
        QPainterPath path;
        path.addEllipse(100, 100, 100, 60);
        editor->setSelection(path, true);
        delete editor;
        QCOMPARE(ZCanvasEditor::instance(), nullptr);
        QVERIFY(waitForDelayedEvents());
        QVERIFY(canvas->url().isLocalFile());
    }

    // A black stroke across the middle of a transparent 200 x 70 picture, in the brush's
    // size, painted by the brush itself; the paint colour, the page view and the history stay
    // as they were, and so do the edited canvas's pixels.
    void brushPreview()
    {
        ZCanvas *canvas = addCanvas(QRectF(100, 100, 100, 60), Qt::white);
        ZCanvasEditor editor;
        QCOMPARE(editor.brushPreview().size(), QSize(200, 70));
        editor.setSource(whiteTip(20));
        editor.setBrushSize(10);
        editor.setColor(Qt::red);
        install(editor, canvas);
        const QImage canvasBefore = canvas->raster().copy();
        const int steps = stack()->count();
        const int symbols = m_fixture.stage()->symbolChildren().size();
        const int viewChildren = m_fixture.explorer()->childItems().size();
        QSignalSpy colourSpy(&editor, &ZCanvasEditor::colorChanged);

        const QImage preview = editor.brushPreview();
        QCOMPARE(preview.size(), QSize(200, 70));
        QCOMPARE(editor.color(), QColor(Qt::red));
        QCOMPARE(colourSpy.count(), 0);
        for (int x = 50; x <= 155; x += 15)
            QCOMPARE(QColor::fromRgba(preview.pixel(x, 35)), QColor(Qt::black));
        QCOMPARE(qAlpha(preview.pixel(105, 45)), 0);
        QCOMPARE(qAlpha(preview.pixel(30, 35)), 0);
        QCOMPARE(qAlpha(preview.pixel(170, 35)), 0);
        QCOMPARE(stack()->count(), steps);
        QCOMPARE(m_fixture.stage()->symbolChildren().size(), symbols);
        QCOMPARE(m_fixture.explorer()->childItems().size(), viewChildren);
        QCOMPARE(m_fixture.explorer()->currentTool(), &editor);
        QCOMPARE(canvas->raster(), canvasBefore);

        editor.setMode(7);
        const QImage empty = editor.brushPreview();
        QCOMPARE(empty.size(), QSize(200, 70));
        QCOMPARE(qAlpha(empty.pixel(105, 35)), 0);
    }

    void instanceClearedOnDestruction()
    {
        {
            ZCanvasEditor first;
            {
                ZCanvasEditor second;
                QCOMPARE(ZCanvasEditor::instance(), &second);
            }
            QCOMPARE(ZCanvasEditor::instance(), nullptr);
        }
        QCOMPARE(ZCanvasEditor::instance(), nullptr);
    }
};

ZEKRA_TEST_MAIN(TestZCanvasEditor)
#include "tst_zcanvaseditor.moc"
