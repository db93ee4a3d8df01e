// The canvas in the main window. New canvas documents from the File menu: "新建画布" makes a
// document with one transparent canvas of the default page size, "从图片新建画布…" one holding a
// copy of a picture; a file that is no picture or a picture over the raster limits leaves the
// open document as it is, and unsaved changes pass through the save reminder first. The canvas
// panel in the property strip drives the canvas editor: its modes, colour and brush tips.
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
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

namespace {
// A picture with opaque and half-transparent pixels of several colours, 40 x 30.
QImage makePicture()
{
    QImage picture(40, 30, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 6, y * 8, 200, x < 20 ? 255 : 128));
    }
    return picture;
}
} // namespace

class TestZCanvasInterface : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void entriesFollowNew();
    void createFromMenu_data();
    void createFromMenu();
    void unsavedChangesAskFirst_data();
    void unsavedChangesAskFirst();
    void panelDrivesTheEditor();

private:
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    // The canvas of the main stage's only symbol; null unless the stage holds exactly one
    // symbol and its visual is a canvas.
    static ZCanvas *onlyCanvas();
    // Triggers the entry: "canvas" for "新建画布", else "从图片新建画布…" answered with file.
    void trigger(const QString &entry, const QString &file);
    bool clickChild(QWindow *window, const QString &name);
    QVariant editorValue(const QString &expression) const
    {
        return evaluate(QStringLiteral("Explorer.currentTool.") + expression);
    }

    ZekraCoreFixture m_core;
    QTemporaryDir m_files;
    QQuickWindow *m_window = nullptr;
};

ZCanvas *TestZCanvasInterface::onlyCanvas()
{
    const QList<ZSymbol *> symbols = document().mainStage()->symbolChildren();
    return symbols.size() == 1 ? qobject_cast<ZCanvas *>(symbols.first()->visual()) : nullptr;
}

void TestZCanvasInterface::trigger(const QString &entry, const QString &file)
{
    if (entry == QLatin1String("canvas")) {
        evaluate(QStringLiteral("zActions.newCanvasAction.trigger()"));
        return;
    }
    evaluate(QStringLiteral("zActions.newCanvasFromPictureAction.trigger()"));
    QVERIFY(evaluate(QStringLiteral("canvasPictureDialog.isOpen")).toBool());
    QVERIFY(evaluate(QStringLiteral("canvasPictureDialog.answer('%1', '')")
                         .arg(QUrl::fromLocalFile(file).toString()))
                .toBool());
}

bool TestZCanvasInterface::clickChild(QWindow *window, const QString &name)
{
    QQuickItem *item = window->findChild<QQuickItem *>(name);
    if (!item || !item->isVisible())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

void TestZCanvasInterface::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    // The shipped library holds the canvas template.
    QVERIFY(m_core.installTemplateCopy(ZekraCoreFixture::shippedTemplateFolder()));
    // Two brush tips: a round one and a square one.
    const QDir tips(m_core.resourceFolder() + QStringLiteral("DefaultBrush"));
    QVERIFY(tips.mkpath(QStringLiteral(".")));
    QImage tip(32, 32, QImage::Format_ARGB32);
    tip.fill(Qt::black);
    QVERIFY(tip.save(tips.filePath(QStringLiteral("square.png"))));
    tip.fill(Qt::transparent);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if ((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 256)
                tip.setPixel(x, y, qRgba(0, 0, 0, 255));
        }
    }
    QVERIFY(tip.save(tips.filePath(QStringLiteral("round.png"))));
    QFile index(tips.filePath(QStringLiteral("index.json")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write(R"([{"icon": "round.png", "brush": "round.png"},
                    {"icon": "square.png", "brush": "square.png"}])");
    index.close();
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);

    QVERIFY(makePicture().save(m_files.filePath(QStringLiteral("picture.png"))));
    QFile text(m_files.filePath(QStringLiteral("notes.png")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("no picture, only text with a picture's suffix\n");
    text.close();
    // One pixel wider than a raster may be.
    QImage wide(ZCanvas::MaxSide + 1, 2, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(m_files.filePath(QStringLiteral("wide.png"))));
}

void TestZCanvasInterface::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

void TestZCanvasInterface::init()
{
    QVERIFY(openNewDocument());
    QTRY_VERIFY(evaluate(QStringLiteral("zActions.enabled")).toBool());
}

void TestZCanvasInterface::cleanup()
{
    evaluate(QStringLiteral("canvasPictureDialog.cancel()"));
    for (const char *loader : { "zDialogSet.messageLoader.item", "remindDocumentSaveDlg.item" }) {
        QPointer<QObject> dialog = evaluate(QString::fromLatin1(loader)).value<QObject *>();
        if (dialog) {
            dialog->setProperty("visible", false);
            QTRY_VERIFY(dialog.isNull());
        }
    }
    evaluate(QStringLiteral("Explorer.currentTool = Selector"));
}

// The two entries stand right after "新建" and, like it, need no open document; the picture
// entry opens a file dialog for the pictures the program reads.
void TestZCanvasInterface::entriesFollowNew()
{
    const QVariant order = evaluate(QStringLiteral(
        "(function() { var m = titleBar.menuBar.menus[0]; var a = [];"
        " for (var i = 0; i < m.items.length; ++i) a.push(m.items[i].action || null);"
        " var n = a.indexOf(zActions.newFileAction);"
        " return [a.indexOf(zActions.newCanvasAction) - n,"
        "         a.indexOf(zActions.newCanvasFromPictureAction) - n] })()"));
    QCOMPARE(order.toList(), QVariantList({ 1, 2 }));
    QCOMPARE(evaluate(QStringLiteral("zActions.newCanvasAction.text")).toString(),
             QStringLiteral("新建画布"));
    QCOMPARE(evaluate(QStringLiteral("zActions.newCanvasFromPictureAction.text")).toString(),
             QStringLiteral("从图片新建画布…"));

    document().close();
    QTRY_VERIFY(document().empty());
    QVERIFY(evaluate(QStringLiteral("zActions.newCanvasAction.enabled")).toBool());
    QVERIFY(evaluate(QStringLiteral("zActions.newCanvasFromPictureAction.enabled")).toBool());
    evaluate(QStringLiteral("zActions.newCanvasFromPictureAction.trigger()"));
    QVERIFY(evaluate(QStringLiteral("canvasPictureDialog.isOpen")).toBool());
    const QString filter =
        evaluate(QStringLiteral("canvasPictureDialog.nameFilters[0]")).toString();
    QVERIFY2(filter.contains(QStringLiteral("*.png")) && filter.contains(QStringLiteral("*.jpg")),
             qPrintable(filter));
    QVERIFY(evaluate(QStringLiteral("canvasPictureDialog.cancel()")).toBool());
    QVERIFY(document().empty());
}

void TestZCanvasInterface::createFromMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("file");
    // The new page's size; an empty size: the open document stays.
    QTest::addColumn<QSize>("page");
    QTest::addColumn<bool>("message");

    QTest::newRow("new canvas") << "canvas" << QString() << QSize(720, 1024) << false;
    QTest::newRow("picture") << "picture"
                             << "picture.png" << QSize(40, 30) << false;
    QTest::newRow("text file") << "picture"
                               << "notes.png" << QSize() << false;
    QTest::newRow("picture over the raster limit") << "picture"
                                                   << "wide.png" << QSize() << true;
}

// A canvas document has a page of the canvas's size and the canvas as its only symbol, being
// edited with the canvas editor; a picture's pixels come along in a copy of their own.
void TestZCanvasInterface::createFromMenu()
{
    QFETCH(QString, entry);
    QFETCH(QString, file);
    QFETCH(QSize, page);
    QFETCH(bool, message);
    const QString path = file.isEmpty() ? QString() : m_files.filePath(file);
    QVERIFY(history().isSaved());
    const QPointer<ZStage> before = document().mainStage();
    QSignalSpy warnings(&document(), &ZDocument::warningMessage);

    trigger(entry, path);
    QVERIFY(waitForDelayedEvents());
    QVERIFY(!evaluate(QStringLiteral("remindDocumentSaveDlg.item")).value<QObject *>());
    QCOMPARE(warnings.count(), message ? 1 : 0);

    if (page.isEmpty()) {
        QCOMPARE(document().mainStage(), before.data());
        QVERIFY(document().mainStage()->symbolChildren().isEmpty());
        QVERIFY(!history().canUndo());
        if (message)
            QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.messageLoader.item")).isValid());
        return;
    }
    QCOMPARE(evaluate(QStringLiteral("Designer.designPage.width")).toDouble(), page.width());
    QCOMPARE(evaluate(QStringLiteral("Designer.designPage.height")).toDouble(), page.height());
    ZCanvas *canvas = onlyCanvas();
    QVERIFY(canvas);
    QCOMPARE(canvas->bbxOnSelf(), QRectF(QPointF(0, 0), page));
    QVERIFY(evaluate(QStringLiteral("Designer.editSymbol && Designer.editSymbol.visual"))
                .value<QObject *>() == canvas);
    QTRY_COMPARE(evaluate(QStringLiteral("Explorer.currentTool ? Explorer.currentTool.name : ''"))
                     .toString(),
                 QStringLiteral("Canvas Editor"));

    QVERIFY(canvas->url().isLocalFile());
    const QString written = canvas->url().toLocalFile();
    QVERIFY2(written.contains(QStringLiteral("/canvas_img/")), qPrintable(written));
    QImage pixels = canvas->isRasterLoaded() ? canvas->image() : QImage(written);
    QCOMPARE(pixels.size(), page);
    pixels = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (entry == QLatin1String("canvas")) {
        QImage transparent(page, QImage::Format_ARGB32_Premultiplied);
        transparent.fill(Qt::transparent);
        QCOMPARE(pixels, transparent);
    } else {
        QVERIFY(written != path);
        QCOMPARE(pixels, makePicture().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // The user's picture stays as it was.
        QCOMPARE(QImage(path).convertToFormat(QImage::Format_ARGB32), makePicture());
    }
}

void TestZCanvasInterface::unsavedChangesAskFirst_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<bool>("creates");

    QTest::newRow("new canvas, not saved") << "canvas"
                                           << "closeButton"
                                           << "CreateCanvas" << true;
    QTest::newRow("new canvas, cancelled") << "canvas"
                                           << "cancelButton"
                                           << "CreateCanvas" << false;
    QTest::newRow("picture, not saved") << "picture"
                                        << "closeButton"
                                        << "CreateCanvasFromPicture" << true;
    QTest::newRow("picture, cancelled") << "picture"
                                        << "cancelButton"
                                        << "CreateCanvasFromPicture" << false;
}

// A changed document is not dropped unasked: the reminder holds the canvas command, "不保存"
// runs it and "取消" keeps the document with its change.
void TestZCanvasInterface::unsavedChangesAskFirst()
{
    QFETCH(QString, entry);
    QFETCH(QString, button);
    QFETCH(QString, pending);
    QFETCH(bool, creates);
    evaluate(QStringLiteral("History.modifyItemAttribute(Document.mainStage, 'opacity', 0.5)"));
    QVERIFY(!history().isSaved());
    const QPointer<ZStage> before = document().mainStage();

    trigger(entry, m_files.filePath(QStringLiteral("picture.png")));
    QWindow *reminder = waitForDialogWindow(m_window, QStringLiteral("remindDocumentSaveDlg.item"));
    QVERIFY(reminder);
    QCOMPARE(evaluate(QStringLiteral("remindDocumentSaveDlg.item.pendingCommand")).toString(),
             pending);
    // Nothing is made before the answer.
    QVERIFY(waitForDelayedEvents());
    QCOMPARE(document().mainStage(), before.data());

    QVERIFY2(clickChild(reminder, button), qPrintable(button));
    QTRY_VERIFY(evaluate(QStringLiteral("remindDocumentSaveDlg.item === null")).toBool());
    QVERIFY(waitForDelayedEvents());
    if (!creates) {
        QCOMPARE(document().mainStage(), before.data());
        QVERIFY(!history().isSaved());
        QVERIFY(document().mainStage()->symbolChildren().isEmpty());
        return;
    }
    ZCanvas *canvas = onlyCanvas();
    QVERIFY(canvas);
    QCOMPARE(canvas->bbxOnSelf().size(),
             entry == QLatin1String("canvas") ? QSizeF(720, 1024) : QSizeF(40, 30));
}

// The panel of a canvas being edited: its mode buttons are the window's canvas-mode actions,
// a swatch sets the paint colour and a tip button the current brush's picture. Before the
// editor is the page view's tool its controls are off.
void TestZCanvasInterface::panelDrivesTheEditor()
{
    evaluate(QStringLiteral("zActions.newCanvasAction.trigger()"));
    QVERIFY(waitForDelayedEvents());
    QVERIFY(onlyCanvas());
    QTRY_COMPARE(editorValue(QStringLiteral("name")).toString(), QStringLiteral("Canvas Editor"));
    QTRY_VERIFY(evaluate(QStringLiteral("propertyStrip.hostedEditor")).value<QQuickItem *>());
    auto *panel = evaluate(QStringLiteral("propertyStrip.hostedEditor")).value<QQuickItem *>();
    QVERIFY(findVisible(panel, QStringLiteral("canvasModes")));
    QVERIFY(waitForFrame(m_window));
    const int steps = history().undoStack()->count();

    auto clickPanelItem = [panel](const QString &name) {
        QQuickItem *item = findVisible(panel, name);
        if (!item || !item->isEnabled())
            return false;
        clickItem(item);
        return true;
    };
    auto checked = [panel](const QString &name) {
        QQuickItem *item = findVisible(panel, name);
        return item && item->property("checked").toBool();
    };

    QVERIFY(checked(QStringLiteral("canvasPenAction")));
    QVERIFY(clickPanelItem(QStringLiteral("canvasEraseAction")));
    QCOMPARE(editorValue(QStringLiteral("mode")).toInt(), 1);
    QVERIFY(checked(QStringLiteral("canvasEraseAction")));
    QVERIFY(!checked(QStringLiteral("canvasPenAction")));
    QVERIFY(clickPanelItem(QStringLiteral("canvasSmearAction")));
    QCOMPARE(editorValue(QStringLiteral("mode")).toInt(), 2);
    QVERIFY(clickPanelItem(QStringLiteral("canvasPenAction")));
    QCOMPARE(editorValue(QStringLiteral("mode")).toInt(), 0);

    QVERIFY(clickPanelItem(QStringLiteral("canvasSwatch2")));
    QCOMPARE(editorValue(QStringLiteral("color")).value<QColor>(), QColor(0xe0, 0x20, 0x20));

    QVERIFY(editorValue(QStringLiteral("source"))
                .toUrl()
                .path()
                .endsWith(QStringLiteral("/round.png")));
    QVERIFY(checked(QStringLiteral("canvasTip0")));
    QVERIFY(clickPanelItem(QStringLiteral("canvasTip1")));
    QVERIFY(editorValue(QStringLiteral("source"))
                .toUrl()
                .path()
                .endsWith(QStringLiteral("/square.png")));
    QVERIFY(checked(QStringLiteral("canvasTip1")));
    QVERIFY(!checked(QStringLiteral("canvasTip0")));
    // The pen values go to the editor, which keeps them in their ranges.
    QVERIFY(clickPanelItem(QStringLiteral("canvasTab_jitter")));
    QQuickItem *jitter = findVisible(panel, QStringLiteral("canvas_posOffset"));
    QVERIFY(jitter);
    QVERIFY(QMetaObject::invokeMethod(jitter, "updateValue", Q_ARG(QVariant, 5000),
                                      Q_ARG(QVariant, false)));
    QCOMPARE(editorValue(QStringLiteral("posOffset")).toInt(), 1000);
    QTRY_COMPARE(jitter->property("text").toString(), QStringLiteral("1000"));
    QVERIFY(clickPanelItem(QStringLiteral("canvasTab_paint")));

    // The panel edits the editor only: the history is as it was.
    QCOMPARE(history().undoStack()->count(), steps);

    evaluate(QStringLiteral("Explorer.currentTool = Selector"));
    QTRY_VERIFY(findVisible(panel, QStringLiteral("canvasHint")));
    QVERIFY(!clickPanelItem(QStringLiteral("canvasEraseAction")));
    QVERIFY(!clickPanelItem(QStringLiteral("canvasTip0")));
}

ZEKRA_TEST_MAIN(TestZCanvasInterface)
#include "tst_zcanvasinterface.moc"
