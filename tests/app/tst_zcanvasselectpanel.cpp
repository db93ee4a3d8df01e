// The canvas panel beyond painting, in the main window: the Select mode ("选区") with its
// drawing tools and operators, and the colour-region modes with their channel, tolerances and
// fill colour, each within the strip's room. And the keys a user presses on a canvas being edited:
// Delete clears the selected pixels as one undo step, Escape abandons an unfinished outline, Up and
// Down change the colour tolerance, also after a panel field held the keyboard focus.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>

namespace {
const QRgb kRed = qRgba(220, 40, 40, 255);
const QRgb kBlue = qRgba(40, 60, 220, 255);

// 120 x 90: a red left half and a blue right half, opaque.
QImage makePicture()
{
    QImage picture(120, 90, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, x < 60 ? kRed : kBlue);
    }
    return picture;
}
} // namespace

class TestZCanvasSelectPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void panelFollowsTheMode_data();
    void panelFollowsTheMode();
    void selectControlsDriveTheEditor();
    void regionControlsDriveTheEditor();
    void deleteClearsTheSelectedPixels();
    void escapeAbandonsAnOpenOutline_data();
    void escapeAbandonsAnOpenOutline();
    void arrowsReachTheEditorAfterAField();

private:
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    QVariant editorValue(const QString &expression) const
    {
        return evaluate(QStringLiteral("Explorer.currentTool.") + expression);
    }
    // A new canvas document made from the picture, its editor current and its panel shown;
    // gives the canvas, or null with a failed test.
    ZCanvas *openPicture();
    // The window point over raster pixel (x, y) of the canvas.
    static QPoint windowPoint(ZCanvas *canvas, double x, double y);
    // A click on the panel's item of that name once the panel has laid out its change.
    bool clickPanelItem(const QString &name);
    // Keys go to the window as a user's do: the shortcut map sees them while it is active.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    bool shown(const QString &name) const;
    bool checked(const QString &name) const;
    void triggerAction(const QString &action);

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_panel = nullptr;
};

ZCanvas *TestZCanvasSelectPanel::openPicture()
{
    evaluate(QStringLiteral("zActions.newCanvasFromPictureAction.trigger()"));
    if (!evaluate(QStringLiteral("canvasPictureDialog.answer('%1', '')")
                      .arg(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("picture.png")))
                               .toString()))
             .toBool()) {
        qWarning("the picture dialog took no answer");
        return nullptr;
    }
    if (!waitForDelayedEvents())
        return nullptr;
    const QList<ZSymbol *> symbols = document().mainStage()->symbolChildren();
    auto *canvas =
        symbols.size() == 1 ? qobject_cast<ZCanvas *>(symbols.first()->visual()) : nullptr;
    if (!canvas)
        return nullptr;
    if (!QTest::qWaitFor([this] {
            return editorValue(QStringLiteral("name")).toString() ==
                QLatin1String("Canvas Editor") &&
                evaluate(QStringLiteral("propertyStrip.hostedEditor")).value<QQuickItem *>();
        }))
        return nullptr;
    m_panel = evaluate(QStringLiteral("propertyStrip.hostedEditor")).value<QQuickItem *>();
    if (!waitForFrame(m_window))
        return nullptr;
    return canvas;
}

QPoint TestZCanvasSelectPanel::windowPoint(ZCanvas *canvas, double x, double y)
{
    return canvas->mapToScene(canvas->bbxOnSelf().topLeft() + QPointF(x, y)).toPoint();
}

bool TestZCanvasSelectPanel::clickPanelItem(const QString &name)
{
    if (!waitForFrame(m_window))
        return false;
    QQuickItem *item = findVisible(m_panel, name);
    if (!item || !item->isEnabled())
        return false;
    clickItem(item);
    return true;
}

void TestZCanvasSelectPanel::press(int key, Qt::KeyboardModifiers modifiers)
{
    m_window->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window));
    QTest::keyClick(m_window, Qt::Key(key), modifiers);
}

bool TestZCanvasSelectPanel::shown(const QString &name) const
{
    return findVisible(m_panel, name) != nullptr;
}

bool TestZCanvasSelectPanel::checked(const QString &name) const
{
    QQuickItem *item = findVisible(m_panel, name);
    return item && item->property("checked").toBool();
}

void TestZCanvasSelectPanel::triggerAction(const QString &action)
{
    evaluate(QStringLiteral("zActions.%1.trigger()").arg(action));
}

void TestZCanvasSelectPanel::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    QVERIFY(makePicture().save(m_files.filePath(QStringLiteral("picture.png"))));
}

void TestZCanvasSelectPanel::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZCanvasSelectPanel::init()
{
    QVERIFY(openNewDocument());
    QTRY_VERIFY(evaluate(QStringLiteral("zActions.enabled")).toBool());
}

void TestZCanvasSelectPanel::cleanup()
{
    evaluate(QStringLiteral("canvasPictureDialog.cancel()"));
    evaluate(QStringLiteral("Explorer.currentTool = Selector"));
    m_panel = nullptr;
}

void TestZCanvasSelectPanel::panelFollowsTheMode_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("mode");
    // The controls shown: brush tips and the brush page's tab (painting), the drawing tools
    // (Select), the channels (colour regions); whether the fill colour takes input.
    QTest::addColumn<bool>("painting");
    QTest::addColumn<bool>("selecting");
    QTest::addColumn<bool>("regions");
    QTest::addColumn<bool>("fillColour");

    QTest::newRow("pen") << "canvasPenAction" << 0 << true << false << false << false;
    QTest::newRow("smear") << "canvasSmearAction" << 2 << true << false << false << false;
    QTest::newRow("select") << "canvasSelectAction" << 3 << false << true << false << false;
    QTest::newRow("magic eraser") << "canvasMagicEraseAction" << 4 << false << false << true
                                  << false;
    QTest::newRow("cut out shape")
        << "canvasCutoutShapeAction" << 5 << false << false << true << false;
    QTest::newRow("paint bucket") << "canvasColorBoxAction" << 6 << false << false << true << true;
}

// Each mode button sets the editor's mode and the panel shows that mode's controls; a mode
// without a brush of its own takes the panel back from the brush page to the first one.
void TestZCanvasSelectPanel::panelFollowsTheMode()
{
    QFETCH(QString, action);
    QFETCH(int, mode);
    QFETCH(bool, painting);
    QFETCH(bool, selecting);
    QFETCH(bool, regions);
    QFETCH(bool, fillColour);
    QVERIFY(openPicture());
    QCOMPARE(evaluate(QStringLiteral("zActions.canvasSelectAction.text")).toString(),
             QStringLiteral("选区"));
    // The mode button sets the mode.
    QVERIFY(clickPanelItem(action));
    QCOMPARE(editorValue(QStringLiteral("mode")).toInt(), mode);
    QVERIFY(checked(action));
    // The mode changes elsewhere while the pen's brush page is open.
    triggerAction(QStringLiteral("canvasPenAction"));
    QVERIFY(clickPanelItem(QStringLiteral("canvasTab_brush")));
    QVERIFY(shown(QStringLiteral("canvas_brushSize")));
    triggerAction(action);
    QCOMPARE(editorValue(QStringLiteral("mode")).toInt(), mode);
    QVERIFY(waitForFrame(m_window));
    QCOMPARE(shown(QStringLiteral("canvas_brushSize")), painting);
    QCOMPARE(shown(QStringLiteral("canvasTab_brush")), painting);
    QCOMPARE(shown(QStringLiteral("canvasTab_jitter")), painting);
    if (painting)
        QVERIFY(clickPanelItem(QStringLiteral("canvasTab_paint")));
    QVERIFY(checked(action));
    QCOMPARE(shown(QStringLiteral("canvasModes")), true);
    QCOMPARE(shown(QStringLiteral("canvasTips")), painting);
    QCOMPARE(shown(QStringLiteral("canvasColor")), painting);
    QCOMPARE(shown(QStringLiteral("canvasSelectTools")), selecting);
    QCOMPARE(shown(QStringLiteral("canvasOperators")), selecting);
    QCOMPARE(shown(QStringLiteral("canvasChannels")), regions);
    QCOMPARE(shown(QStringLiteral("canvasChannelTolerance")), regions);
    QCOMPARE(shown(QStringLiteral("canvasTracingTolerance")), regions);
    QQuickItem *fill = findVisible(m_panel, QStringLiteral("canvasFillColor"));
    QCOMPARE(fill != nullptr, regions);
    if (fill)
        QCOMPARE(fill->isEnabled(), fillColour);
    // The mode's controls fit the room the strip of a 1280-pixel window leaves the panel.
    QQuickItem *page = findVisible(m_panel, QStringLiteral("canvasPaintPage"));
    QVERIFY(page);
    QVERIFY(m_window->width() <= 1280);
    QVERIFY2(page->mapToItem(m_panel, QPointF(page->width(), 0)).x() <= m_panel->width(),
             qPrintable(QStringLiteral("%1 > %2")
                            .arg(page->mapToItem(m_panel, QPointF(page->width(), 0)).x())
                            .arg(m_panel->width())));
}

// The drawing-tool and operator buttons write the editor's drawToolMode and operatorMode and
// show the editor's values checked, one button of each row at a time.
void TestZCanvasSelectPanel::selectControlsDriveTheEditor()
{
    QVERIFY(openPicture());
    QVERIFY(clickPanelItem(QStringLiteral("canvasSelectAction")));
    const QStringList tools = { "Rectangle", "Ellipse", "Polygon", "Bezier", "Magic", "Lasso" };
    const QStringList operators = { "Replace", "Unite", "Intersect", "Substract" };
    QVERIFY(checked(QStringLiteral("canvasDrawRectangle")));
    QVERIFY(checked(QStringLiteral("canvasOperatorReplace")));
    // Backwards, so that every click changes the value.
    for (int i = tools.size() - 1; i >= 0; --i) {
        QVERIFY(clickPanelItem(QStringLiteral("canvasDraw") + tools[i]));
        QCOMPARE(editorValue(QStringLiteral("drawToolMode")).toInt(), i);
        for (int j = 0; j < tools.size(); ++j)
            QCOMPARE(checked(QStringLiteral("canvasDraw") + tools[j]), i == j);
    }
    for (int i = operators.size() - 1; i >= 0; --i) {
        QVERIFY(clickPanelItem(QStringLiteral("canvasOperator") + operators[i]));
        QCOMPARE(editorValue(QStringLiteral("operatorMode")).toInt(), i);
        for (int j = 0; j < operators.size(); ++j)
            QCOMPARE(checked(QStringLiteral("canvasOperator") + operators[j]), i == j);
    }
    // A value set elsewhere shows too.
    evaluate(QStringLiteral("Explorer.currentTool.drawToolMode = 4"));
    QVERIFY(checked(QStringLiteral("canvasDrawMagic")));
}

// The channel buttons choose the channel; the tolerance field edits the chosen channel's own
// tolerance and shows it; the smoothness and the fill colour go to the editor, which keeps
// its ranges. Nothing of it enters the document's history.
void TestZCanvasSelectPanel::regionControlsDriveTheEditor()
{
    QVERIFY(openPicture());
    const int steps = history().undoStack()->count();
    QVERIFY(clickPanelItem(QStringLiteral("canvasMagicEraseAction")));
    QQuickItem *tolerance = findVisible(m_panel, QStringLiteral("canvasChannelTolerance"));
    QQuickItem *smoothness = findVisible(m_panel, QStringLiteral("canvasTracingTolerance"));
    QVERIFY(tolerance && smoothness);
    QCOMPARE(editorValue(QStringLiteral("mattingChanel")).toInt(), 2);

    QVERIFY(clickPanelItem(QStringLiteral("canvasChannel4")));
    QCOMPARE(editorValue(QStringLiteral("mattingChanel")).toInt(), 4);
    QVERIFY(QMetaObject::invokeMethod(tolerance, "updateValue", Q_ARG(QVariant, 37),
                                      Q_ARG(QVariant, false)));
    QCOMPARE(editorValue(QStringLiteral("mattingGreenTol")).toInt(), 37);
    QCOMPARE(editorValue(QStringLiteral("mattingValTol")).toInt(), 15);
    QCOMPARE(tolerance->property("text").toInt(), 37);
    QVERIFY(clickPanelItem(QStringLiteral("canvasChannel2")));
    QCOMPARE(tolerance->property("text").toInt(), 15);
    evaluate(QStringLiteral("Explorer.currentTool.mattingValTol = 60"));
    QCOMPARE(tolerance->property("text").toInt(), 60);

    QVERIFY(QMetaObject::invokeMethod(smoothness, "updateValue", Q_ARG(QVariant, 150),
                                      Q_ARG(QVariant, false)));
    QCOMPARE(editorValue(QStringLiteral("tracingTol")).toInt(), 100);
    QCOMPARE(smoothness->property("text").toInt(), 100);

    QVERIFY(clickPanelItem(QStringLiteral("canvasColorBoxAction")));
    QQuickItem *fill = findVisible(m_panel, QStringLiteral("canvasFillColor"));
    QVERIFY(fill && fill->isEnabled());
    QVERIFY(QMetaObject::invokeMethod(fill, "updateColor", Q_ARG(QColor, QColor(0, 128, 64)),
                                      Q_ARG(bool, false), Q_ARG(QVariant, QVariant())));
    QCOMPARE(editorValue(QStringLiteral("fillColor")).value<QColor>(), QColor(0, 128, 64));
    QCOMPARE(fill->property("color").value<QColor>(), QColor(0, 128, 64));

    QCOMPARE(history().undoStack()->count(), steps);
}

// A rectangle dragged in the Select mode and the Delete key: the pixels inside turn transparent,
// those outside stay; Ctrl+Z brings them back in one step, and the canvas stays in its editor.
void TestZCanvasSelectPanel::deleteClearsTheSelectedPixels()
{
    ZCanvas *canvas = openPicture();
    QVERIFY(canvas);
    QVERIFY(clickPanelItem(QStringLiteral("canvasSelectAction")));
    QVERIFY(clickPanelItem(QStringLiteral("canvasDrawRectangle")));
    const QImage before = canvas->image();
    const int steps = history().undoStack()->count();

    const QPoint from = windowPoint(canvas, 40, 20);
    const QPoint to = windowPoint(canvas, 80, 70);
    QTest::mouseMove(m_window, from);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(m_window, from + (to - from) * i / 8);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    QTRY_VERIFY(editorValue(QStringLiteral("enableDelete()")).toBool());
    QVERIFY(waitForDelayedEvents());

    press(Qt::Key_Delete);
    QTRY_COMPARE(qAlpha(canvas->image().pixel(60, 45)), 0);
    const QImage cleared = canvas->image();
    for (const QPoint &inside : { QPoint(45, 25), QPoint(75, 65) })
        QCOMPARE(qAlpha(cleared.pixel(inside)), 0);
    for (const QPoint &outside : { QPoint(30, 45), QPoint(90, 45), QPoint(60, 10), QPoint(60, 80) })
        QCOMPARE(cleared.pixel(outside), before.pixel(outside));
    QCOMPARE(history().undoStack()->count(), steps + 1);
    QCOMPARE(document().mainStage()->symbolChildren().size(), 1);
    QCOMPARE(editorValue(QStringLiteral("name")).toString(), QStringLiteral("Canvas Editor"));

    press(Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(canvas->image(), before);
}

void TestZCanvasSelectPanel::escapeAbandonsAnOpenOutline_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Escape after two corners") << true;
    QTest::newRow("no Escape") << false;
}

// Two corners of a polygon, then Escape, then a double click elsewhere: the double click starts
// and closes a new polygon of one point, which selects nothing. Without Escape the same double
// click closes the triangle of the three points. Escape leaves the editor current.
void TestZCanvasSelectPanel::escapeAbandonsAnOpenOutline()
{
    QFETCH(bool, escape);
    ZCanvas *canvas = openPicture();
    QVERIFY(canvas);
    QVERIFY(clickPanelItem(QStringLiteral("canvasSelectAction")));
    QVERIFY(clickPanelItem(QStringLiteral("canvasDrawPolygon")));
    for (const QPoint &corner : { windowPoint(canvas, 10, 10), windowPoint(canvas, 100, 15) }) {
        QTest::mouseMove(m_window, corner);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, corner);
    }
    if (escape)
        press(Qt::Key_Escape);
    QCOMPARE(editorValue(QStringLiteral("name")).toString(), QStringLiteral("Canvas Editor"));
    const QPoint last = windowPoint(canvas, 50, 80);
    QTest::mouseMove(m_window, last);
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, last);
    QVERIFY(waitForDelayedEvents());
    QTRY_COMPARE(editorValue(QStringLiteral("enableDelete()")).toBool(), !escape);
}

// Up and Down reach the editor in a colour-region mode and move the channel's tolerance by 2,
// also after a click into the panel's tolerance field took the keyboard focus and a click on
// the canvas gave it back.
void TestZCanvasSelectPanel::arrowsReachTheEditorAfterAField()
{
    ZCanvas *canvas = openPicture();
    QVERIFY(canvas);
    QVERIFY(clickPanelItem(QStringLiteral("canvasMagicEraseAction")));
    // The field is clicked where the panel puts it after laying out the new mode's controls.
    QVERIFY(clickPanelItem(QStringLiteral("canvasChannelTolerance")));
    QQuickItem *tolerance = findVisible(m_panel, QStringLiteral("canvasChannelTolerance"));
    QVERIFY(tolerance);
    QTRY_VERIFY(evaluate(QStringLiteral("zMainWindow.focusInputItem !== null")).toBool());

    const QPoint onCanvas = windowPoint(canvas, 30, 45);
    QTest::mouseMove(m_window, onCanvas);
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, onCanvas);
    QVERIFY(waitForDelayedEvents());
    evaluate(QStringLiteral("Explorer.currentTool.mattingValTol = 15"));
    press(Qt::Key_Up);
    QCOMPARE(editorValue(QStringLiteral("mattingValTol")).toInt(), 17);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(editorValue(QStringLiteral("mattingValTol")).toInt(), 13);
    QTRY_COMPARE(tolerance->property("text").toInt(), 13);
}

ZEKRA_TEST_MAIN(TestZCanvasSelectPanel)
#include "tst_zcanvasselectpanel.moc"
