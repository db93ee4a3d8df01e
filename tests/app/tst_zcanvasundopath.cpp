// A canvas session in the main window, through its panel, the page view and the keyboard:
// strokes in several colours and modes, bucket fills and the magic eraser, F2 and a double
// click leaving and entering the canvas editor, Ctrl+Z in the middle and right after a fill.
// Ctrl+Z then takes every step back until 撤销 is grey and the canvas holds its first pixels;
// Ctrl+Y brings every step back until 重做 is grey and the canvas holds its last pixels.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "canvas/ZCanvas.h"
#include "canvas/ZCanvasEditor.h"
#include "canvas/ZTracingRegion.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUndoStack>

namespace {
// The picture the canvas starts from: white with blocks of three colours.
QImage makePicture()
{
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(QRect(20, 20, 100, 60), QColor(200, 30, 30));
    painter.fillRect(QRect(160, 40, 100, 120), QColor(30, 160, 40));
    painter.fillRect(QRect(40, 120, 90, 60), QColor(20, 40, 220));
    return picture;
}
} // namespace

class TestZCanvasUndoPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void sessionUndoneToStart();
    void undoDuringStroke();

private:
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    bool editing() const
    {
        return evaluate(QStringLiteral("Explorer.currentTool ? Explorer.currentTool.name : ''"))
                   .toString() == QLatin1String("Canvas Editor");
    }
    // The window point over raster pixel (x, y) of the canvas.
    QPoint windowPoint(double x, double y) const
    {
        return m_canvas->mapToScene(m_canvas->bbxOnSelf().topLeft() + QPointF(x, y)).toPoint();
    }
    QPoint randomPoint()
    {
        const QSizeF size = m_canvas->bbxOnSelf().size();
        return windowPoint(4 + m_random.bounded(size.width() - 8),
                           4 + m_random.bounded(size.height() - 8));
    }
    QImage pixels() const
    {
        const QImage image =
            m_canvas->isRasterLoaded() ? m_canvas->raster() : QImage(m_canvas->url().toLocalFile());
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // A new canvas document made from the picture, its editor and panel shown, the history
    // empty; the canvas, or null.
    ZCanvas *openPicture();
    // Keys go to the window as a user's do: the shortcut map sees them while it is active.
    // Gives the window the keyboard focus; the event loop turns only while it waits for it.
    bool focus()
    {
        m_window->requestActivate();
        return QTest::qWaitFor([this] { return QGuiApplication::focusWindow() == m_window; });
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QVERIFY(focus());
        QTest::keyClick(m_window, Qt::Key(key), modifiers);
    }
    // A click on the panel's item of that name once the panel has laid out its change.
    bool clickPanelItem(const QString &name)
    {
        if (!waitForFrame(m_window))
            return false;
        QQuickItem *panel =
            evaluate(QStringLiteral("propertyStrip.hostedEditor")).value<QQuickItem *>();
        QQuickItem *item = panel ? findVisible(panel, name) : nullptr;
        if (!item || !item->isEnabled())
            return false;
        clickItem(item);
        return true;
    }
    // The colour region under way has ended: a waiting fill is on the raster.
    bool regionSettled() const
    {
        ZCanvasEditor *editor = ZCanvasEditor::instance();
        return QTest::qWaitFor([editor] {
            const auto *region = editor
                ? qobject_cast<ZTracingRegion *>(editor->brushSet().brushes().at(5))
                : nullptr;
            // A step of a fill that came to nothing is taken off on a later turn.
            const QUndoStack *stack = history().undoStack();
            const int index = stack->index();
            return (!region || !region->isBusy()) &&
                !(index > 0 && stack->command(index - 1)->isObsolete());
        });
    }
    void drag(const QPoint &from, const QPoint &to)
    {
        QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 12; ++i)
            QTest::mouseMove(m_window, from + (to - from) * i / 12);
        QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    }
    // Records the canvas after an operation: a new step's pixels, or none when the history
    // did not move (the pixels then stay as they were).
    void record(int before, const QString &what)
    {
        QVERIFY2(regionSettled(), qPrintable(what));
        const int index = history().undoStack()->index();
        const QString where = QStringLiteral("seed %1, %2").arg(m_seed).arg(what);
        if (index == before) {
            QVERIFY2(pixels() == m_states.at(index), qPrintable(where + ": pixels, no step"));
            return;
        }
        QVERIFY2(index == before + 1 && history().undoStack()->count() == index,
                 qPrintable(where + ": more than one step"));
        m_states.erase(m_states.begin() + index, m_states.end());
        m_states.append(pixels());
    }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QQuickWindow *m_window = nullptr;
    QPointer<ZCanvas> m_canvas;
    QRandomGenerator m_random;
    quint32 m_seed = 0;
    // The canvas's pixels at each index of the undo stack.
    QList<QImage> m_states;
};

void TestZCanvasUndoPath::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    // A brush tip for the panel: a round one.
    const QDir tips(m_core.resourceFolder() + QStringLiteral("DefaultBrush"));
    QVERIFY(tips.mkpath(QStringLiteral(".")));
    QImage tip(24, 24, QImage::Format_ARGB32);
    tip.fill(Qt::transparent);
    {
        QPainter painter(&tip);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::black);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(1, 1, 22, 22));
    }
    QVERIFY(tip.save(tips.filePath(QStringLiteral("round.png"))));
    QFile index(tips.filePath(QStringLiteral("index.json")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(R"([{"icon": "round.png", "brush": "round.png"}])");
    index.close();
    QVERIFY(makePicture().save(m_files.filePath(QStringLiteral("picture.png"))));
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
}

void TestZCanvasUndoPath::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZCanvasUndoPath::init()
{
    QVERIFY(openNewDocument());
    QTRY_VERIFY(evaluate(QStringLiteral("zActions.enabled")).toBool());
}

ZCanvas *TestZCanvasUndoPath::openPicture()
{
    evaluate(QStringLiteral("zActions.newCanvasFromPictureAction.trigger()"));
    if (!evaluate(QStringLiteral("canvasPictureDialog.answer('%1', '')")
                      .arg(QUrl::fromLocalFile(m_files.filePath(QStringLiteral("picture.png")))
                               .toString()))
             .toBool() ||
        !waitForDelayedEvents())
        return nullptr;
    const QList<ZSymbol *> symbols = document().mainStage()->symbolChildren();
    m_canvas = symbols.size() == 1 ? qobject_cast<ZCanvas *>(symbols.first()->visual()) : nullptr;
    if (!m_canvas || !QTest::qWaitFor([this] {
            return editing() &&
                evaluate(QStringLiteral("propertyStrip.hostedEditor")).value<QQuickItem *>();
        }))
        return nullptr;
    if (!waitForFrame(m_window))
        return nullptr;
    // Deep enough for the whole session whatever the history's default depth.
    QUndoStack *stack = history().undoStack();
    stack->clear();
    stack->setUndoLimit(0);
    return m_canvas;
}

void TestZCanvasUndoPath::sessionUndoneToStart()
{
    // ZEKRA_TEST_SEED replays the session a failure named.
    bool given = false;
    m_seed = qEnvironmentVariable("ZEKRA_TEST_SEED").toUInt(&given);
    if (!given)
        m_seed = QRandomGenerator::global()->generate();
    m_random.seed(m_seed);
    QVERIFY(openPicture());
    QUndoStack *stack = history().undoStack();
    m_states = { pixels() };
    const QImage start = m_states.first();

    const QStringList swatches { QStringLiteral("canvasSwatch0"), QStringLiteral("canvasSwatch2"),
                                 QStringLiteral("canvasSwatch3"), QStringLiteral("canvasSwatch4"),
                                 QStringLiteral("canvasSwatch5") };
    // Thirty random actions, and more while fewer than five steps stand: a seed whose undos and
    // leaves outweigh its strokes would otherwise leave too short a history to walk back.
    for (int step = 0; step < 30 || (stack->index() < 5 && step < 120); ++step) {
        const int before = stack->index();
        const int pick = int(m_random.bounded(10));
        if (!editing()) {
            // Back into the editor: a double click on the canvas.
            QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, randomPoint());
            QTRY_VERIFY2(editing(), qPrintable(QStringLiteral("seed %1").arg(m_seed)));
            QVERIFY(waitForFrame(m_window));
            QCOMPARE(stack->index(), before);
            continue;
        }
        if (pick < 4) {
            QVERIFY(clickPanelItem(m_random.bounded(3) ? QStringLiteral("canvasPenAction")
                                                       : QStringLiteral("canvasEraseAction")));
            QVERIFY(clickPanelItem(swatches.at(int(m_random.bounded(swatches.size())))));
            drag(randomPoint(), randomPoint());
            record(before, QStringLiteral("stroke %1").arg(step));
        } else if (pick < 7) {
            const bool bucket = m_random.bounded(2);
            QVERIFY(clickPanelItem(bucket ? QStringLiteral("canvasColorBoxAction")
                                          : QStringLiteral("canvasMagicEraseAction")));
            evaluate(QStringLiteral("Explorer.currentTool.fillColor = '%1'")
                         .arg(QColor::fromRgb(m_random.generate() | 0xff000000u).name()));
            QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, randomPoint());
            // Ctrl+Z at once takes the fill back, whether its region has arrived or not. A
            // fill that came to nothing is marked obsolete and taken off the history on a later
            // turn of the event loop, and Ctrl+Z then takes back the step before it; the loop
            // turns while the test waits for the focus and as Control goes down. So the fill's
            // step is looked at once Control is down, and Z follows with no turn between.
            if (m_random.bounded(3) == 0 && focus()) {
                QTest::keyPress(m_window, Qt::Key_Control);
                const int index = stack->index();
                const bool fillStep = index > before && !stack->command(index - 1)->isObsolete();
                if (fillStep) {
                    QTest::simulateEvent(m_window, true, Qt::Key_Z, Qt::ControlModifier, QString(),
                                         false);
                    QTest::simulateEvent(m_window, false, Qt::Key_Z, Qt::ControlModifier, QString(),
                                         false);
                }
                QTest::keyRelease(m_window, Qt::Key_Control);
                if (fillStep) {
                    QVERIFY(regionSettled());
                    QCOMPARE(stack->index(), before);
                    QCOMPARE(pixels(), m_states.at(before));
                    press(Qt::Key_Y, Qt::ControlModifier);
                }
            }
            record(before, QStringLiteral("fill %1").arg(step));
        } else if (pick < 8) {
            // F2 makes the selector the tool: the editor writes its pixels and leaves.
            press(Qt::Key_F2);
            QTRY_VERIFY(!editing());
            record(before, QStringLiteral("leave %1").arg(step));
            QCOMPARE(stack->index(), before);
        } else if (before > 0) {
            press(Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(regionSettled());
            QCOMPARE(stack->index(), before - 1);
            QCOMPARE(pixels(), m_states.at(before - 1));
        }
    }
    const int steps = stack->index();
    // The session may end on an undo: redo goes on to its last step.
    const int total = stack->count();
    QVERIFY2(steps >= 5, qPrintable(QStringLiteral("seed %1: %2 steps").arg(m_seed).arg(steps)));

    // Ctrl+Z until 撤销 (the undo action) is grey: every step comes back, the first pixels
    // last.
    int undone = 0;
    while (evaluate(QStringLiteral("zActions.undoEditAction.enabled")).toBool() &&
           undone <= steps) {
        press(Qt::Key_Z, Qt::ControlModifier);
        ++undone;
        QCOMPARE(pixels(), m_states.at(steps - undone));
    }
    QCOMPARE(undone, steps);
    QCOMPARE(pixels(), start);

    int redone = 0;
    while (evaluate(QStringLiteral("zActions.redoEditAction.enabled")).toBool() &&
           redone <= total) {
        press(Qt::Key_Y, Qt::ControlModifier);
        ++redone;
        QCOMPARE(pixels(), m_states.at(redone));
    }
    QCOMPARE(redone, total);
    QCOMPARE(pixels(), m_states.at(total));
}

// Ctrl+Z with the mouse still held on a stroke takes back that stroke, as far as it has come:
// it becomes its own step first. The step before it stays.
void TestZCanvasUndoPath::undoDuringStroke()
{
    QVERIFY(openPicture());
    QUndoStack *stack = history().undoStack();
    QVERIFY(clickPanelItem(QStringLiteral("canvasPenAction")));
    QVERIFY(clickPanelItem(QStringLiteral("canvasSwatch0")));
    drag(windowPoint(20, 100), windowPoint(280, 100));
    QCOMPARE(stack->count(), 1);
    const QImage first = pixels();

    QVERIFY(clickPanelItem(QStringLiteral("canvasSwatch4")));
    const QPoint from = windowPoint(150, 10);
    const QPoint to = windowPoint(150, 190);
    QTest::mousePress(m_window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 12; ++i)
        QTest::mouseMove(m_window, from + (to - from) * i / 12);
    const QImage painted = pixels();
    QVERIFY(painted != first);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->index(), 1);
    QCOMPARE(pixels(), first);
    QTest::mouseRelease(m_window, Qt::LeftButton, Qt::NoModifier, to);
    QCOMPARE(stack->count(), 2);
    QCOMPARE(pixels(), first);

    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(pixels(), painted);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(stack->index(), 0);
    QCOMPARE(pixels(), makePicture().convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

ZEKRA_TEST_MAIN(TestZCanvasUndoPath)
#include "tst_zcanvasundopath.moc"
