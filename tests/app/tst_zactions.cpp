// The interface's actions on the real core and main window: shortcuts sent as keys to the
// window, the document commands with the save reminder, the view switches, the symbol
// commands kept out of the undo history, and the shared functions.
#include "ZMainWindowTest.h"
#include "ZTestCommands.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "ZPageViewFixture.h"
#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolEffectGroup.h"
#include "document/ZSymbolVisual.h"
#include "document/ZTool.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {
// A page view tool that can delete what it edits, as a control-point editor can.
class DeletingTool : public ZTool
{
public:
    // Answering true here sends the Delete key to the tool as its deleteContent signal, instead of
    // removing the selected symbols through the history. Nothing else of ZTool is overridden.
    bool enableDelete() const override { return true; }
};
} // namespace

// Runs against one core and one main window shared by all tests. Qt Test calls init() and
// cleanup() around every test function, and around every data row of it, so each row starts from
// its own new document. Tests act through press() or through QML expressions given to evaluate(),
// then check the result on the C++ objects or by evaluating again. State that cleanup() does not
// reset, such as the ruler or the alignment reference, has to be put back by the test that changes
// it.
class TestZActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void shortcutTable_data();
    void shortcutTable();
    void documentKeys_data();
    void documentKeys();
    void undoAndRedoKeys();
    void lockAndHideKeepNoUndoStep_data();
    void lockAndHideKeepNoUndoStep();
    void zoomAndRulerKeys();
    void layerListAndTemplateToolKeys();
    void openingTheOpenDocumentOnlyWarns();
    void appendEffectTwiceAddsOne();
    void deleteGoesToAToolThatCanDelete();
    void mapPictureIsAGeoTiff_data();
    void mapPictureIsAGeoTiff();
    void exportFormatByTypedSuffix_data();
    void exportFormatByTypedSuffix();
    void exportAsksBeforeReplacing();
    void alignRefPageCheckedWithOneSelected();
    void collectingWithoutPackageOffersToCreateOne();
    void enabledWithoutDocument_data();
    void enabledWithoutDocument();
    void keysAndWelcomeWithoutDocument();

private:
    // Private helpers, not slots: Qt Test would run a private slot as a test of its own.
    QVariant evaluate(const QString &expression) const;
    void press(int key, Qt::KeyboardModifiers modifiers);
    void makeUnsaved();
    ZSymbol *addRectangle(const QRectF &rect);
    QObject *dialogOf(const QString &loader) const;
    void hideDialogs();

    // Must stay running as long as m_window exists, because the window is created from its engine.
    ZekraCoreFixture m_core;
    // Lives as long as the test object, so a document saved here keeps its file after the test
    // that wrote it. Tests that list a folder's contents use a folder of their own.
    QTemporaryDir m_files;
    // Owned here: created in initTestCase() and deleted in cleanupTestCase(), before the core
    // stops.
    QQuickWindow *m_window = nullptr;
};

// The expression is run in the window's own context, so it can use names known there, such as
// zActions, uiManager or zDialogSet.
QVariant TestZActions::evaluate(const QString &expression) const
{
    return evaluateInWindow(m_window, expression);
}

// Keys go to the window as a user's do: the shortcut map sees them while it is active.
void TestZActions::press(int key, Qt::KeyboardModifiers modifiers)
{
    // Activation is only a request to the window system, so the next line polls until the window
    // has the focus. A key sent earlier could miss the shortcuts.
    m_window->requestActivate();
    // Both sides must have the same type for the comparison, hence the cast to QWindow. Like the
    // other QTRY and QVERIFY macros it returns from the enclosing function on failure, here before
    // the key is sent.
    QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window));
    QTest::keyClick(m_window, Qt::Key(key), modifiers);
}

// Makes one undoable change that touches no symbol, so it can be combined with any selection.
// undoAndRedoKeys() relies on its details: the stage's object name becomes "changed", and one undo
// brings back the empty name.
void TestZActions::makeUnsaved()
{
    history().push(new ZTestCommands::PropertyCommand(document().mainStage(), "objectName",
                                                      QStringLiteral("changed")));
    QVERIFY(!history().isSaved());
}

// The symbol goes straight onto the stage, not through a command, so the history stays saved and
// has nothing to undo. Tests that check for "no undo step" depend on that. Each call places its
// rectangle above the earlier ones.
ZSymbol *TestZActions::addRectangle(const QRectF &rect)
{
    ZSymbol *symbol = ZPageViewFixture::rectangleSymbol(rect, Qt::red);
    document().mainStage()->appendSymbol(symbol);
    return symbol;
}

// Takes the QML expression of a loader, for example "zDialogSet.messageLoader", and reads its
// item. The result is null while the loader holds no dialog, which is how tests check that none
// was opened.
QObject *TestZActions::dialogOf(const QString &loader) const
{
    return evaluate(loader + QStringLiteral(".item")).value<QObject *>();
}

// Closes what a test left open and returns only when the dialogs are destroyed, so the next step
// cannot find an old one in a loader. Also used inside tests, where hiding a question stands for
// declining it.
void TestZActions::hideDialogs()
{
    for (const char *loader :
         { "zDialogSet.documentLoader", "zDialogSet.messageLoader", "remindDocumentSaveDlg" }) {
        // A guarded pointer, because the dialog is destroyed as a consequence of being hidden; the
        // wait below watches for it to turn null.
        QPointer<QObject> dialog = dialogOf(QString::fromLatin1(loader));
        if (!dialog)
            continue;
        // Hiding is enough to make the loader let go of its item, but not at once, so the loop
        // polls before it goes on to the next loader.
        dialog->setProperty("visible", false);
        QTRY_VERIFY(dialog.isNull());
    }
    // Comes after the dialogs are gone, so that no command left pending by one of them is carried
    // into the next test.
    evaluate(QStringLiteral("ShellCommands.dropPending()"));
}

// The order matters: the test templates are installed before the core starts, and the window is
// created last because it needs the running engine. If a check fails here, Qt Test skips the test
// functions.
void TestZActions::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
}

void TestZActions::cleanupTestCase()
{
    // The window goes first, while the engine it was created from still exists.
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

// Every test starts on a new, saved document shown in the page view with nothing selected.
void TestZActions::init()
{
    QVERIFY(openNewDocument());
    // The actions may become enabled only after some events have been handled, so this waits.
    // Without it the first key of a test could meet a disabled action.
    QTRY_VERIFY(evaluate(QStringLiteral("zActions.enabled")).toBool());
    // The baseline for the tests: a change seen later in isSaved() or canUndo() comes from the
    // test itself.
    QVERIFY(history().isSaved());
}

// Runs after failed tests too, so it assumes nothing about how far the test came: it cancels all
// three file dialogs and tries all dialog loaders, whether or not they are in use.
void TestZActions::cleanup()
{
    evaluate(QStringLiteral(
        "openDocumentDialog.cancel(); saveFileDialog.cancel(); savePictureDialog.cancel()"));
    hideDialogs();
    // documentKeys() puts a panel over the page view, which would keep the actions disabled.
    evaluate(QStringLiteral("uiManager.topPanelName = ''"));
    g_designer->unselectAll();
    // A test may have pushed any number of steps, so undo goes on until none is left.
    while (history().canUndo())
        history().undo();
}

// One row per action: its name in zActions, the key with its modifiers, and a selection under
// which the action is enabled, since shortcutTable() insists on that. Keys whose effect depends on
// more than the selection, such as Ctrl+N, Ctrl+Z or Delete, have tests of their own.
void TestZActions::shortcutTable_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // Of three rectangles lowest first: "" none selected, "middle" the middle one, "all" all.
    QTest::addColumn<QString>("selected");
    // Kept as plain integers to fit the int column; shortcutTable() turns them back into
    // Qt::KeyboardModifiers.
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    const struct
    {
        const char *action;
        int key;
        int modifiers;
        const char *selected;
    } rows[] = {
        { "openFileAction", Qt::Key_O, ctrl, "" },
        { "saveAction", Qt::Key_S, ctrl, "" },
        { "saveAsAction", Qt::Key_S, ctrl | shift, "" },
        { "exportAction", Qt::Key_E, ctrl, "" },
        { "quitAction", Qt::Key_Q, ctrl, "" },
        { "selectorEditAction", Qt::Key_F2, 0, "" },
        { "returnEditAction", Qt::Key_F4, 0, "" },
        { "zoomToEditAction", Qt::Key_2, ctrl, "middle" },
        { "selectAllAction", Qt::Key_A, ctrl, "" },
        { "invertSelectAction", Qt::Key_I, ctrl, "middle" },
        { "copyRasterAction", Qt::Key_C, ctrl | alt, "middle" },
        { "groupEditAction", Qt::Key_G, ctrl, "all" },
        { "selectionToImageAction", Qt::Key_R, ctrl, "middle" },
        { "outputSelectionAction", Qt::Key_P, ctrl, "middle" },
        { "alignLeftAction", Qt::Key_L, ctrl | shift, "all" },
        { "alignRightAction", Qt::Key_R, ctrl | shift, "all" },
        { "alignTopAction", Qt::Key_T, ctrl | shift, "all" },
        { "orderTopAction", Qt::Key_PageUp, ctrl | shift, "middle" },
        { "orderBottomAction", Qt::Key_PageDown, ctrl | shift, "middle" },
        { "orderForwardAction", Qt::Key_PageUp, ctrl, "middle" },
        { "orderBackAction", Qt::Key_PageDown, ctrl, "middle" },
        { "composeShapeAction", Qt::Key_G, ctrl | shift, "all" },
        { "uncomposeShapeAction", Qt::Key_U, ctrl | shift, "middle" },
        { "createShapeByBorderAction", Qt::Key_S, alt, "middle" },
        { "morphAction", Qt::Key_T, shift, "middle" },
        { "shearAction", Qt::Key_T, ctrl, "middle" },
        { "actualPixelViewAction", Qt::Key_1, ctrl, "" },
        { "displayAllViewAction", Qt::Key_0, ctrl, "" },
        { "griddingViewAction", Qt::Key_Apostrophe, ctrl, "" },
        { "lockRulersAction", Qt::Key_Semicolon, ctrl | alt, "" },
        { "attributeViewAction", Qt::Key_F5, 0, "" },
        { "frameViewAction", Qt::Key_F6, 0, "middle" },
        { "effectViewAction", Qt::Key_F7, 0, "middle" },
    };
    // The action's name also names the row, so a failure report says which shortcut broke.
    for (const auto &row : rows)
        QTest::newRow(row.action) << QString::fromLatin1(row.action) << row.key << row.modifiers
                                  << QString::fromLatin1(row.selected);
}

// Each key of the table reaches its action once (a key two actions claimed would reach
// neither). The document has unsaved changes, so the quit key only asks.
void TestZActions::shortcutTable()
{
    QFETCH(QString, action);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, selected);
    // Neighbours overlap by 20 x 20: the first spans x 10 to 60 and y 10 to 50, the second x 40 to
    // 90 and y 30 to 70. The middle one has a symbol above it and one below it, so the order
    // actions have somewhere to move it in both directions.
    const QList<ZSymbol *> symbols = { addRectangle(QRectF(10, 10, 50, 40)),
                                       addRectangle(QRectF(40, 30, 50, 40)),
                                       addRectangle(QRectF(70, 50, 50, 40)) };
    if (selected == QLatin1String("middle"))
        g_designer->select(QList<ZSymbol *>({ symbols.at(1) }), true);
    else if (selected == QLatin1String("all"))
        g_designer->select(symbols, true);
    makeUnsaved();
    QObject *target = evaluate(QStringLiteral("zActions.") + action).value<QObject *>();
    QVERIFY(target);
    // Checked before the key is sent, so that a wrong starting state is not mistaken for a missing
    // shortcut.
    QVERIFY(target->property("enabled").toBool());
    // The action is known only as a QObject from QML, so the signal is named by its signature
    // text. The compiler cannot check that text; isValid() does it at run time.
    QSignalSpy triggered(target, SIGNAL(triggered(QObject *)));
    QVERIFY(triggered.isValid());
    press(key, Qt::KeyboardModifiers(modifiers));
    // Counted without waiting: the action has to fire while the key event is being handled.
    QCOMPARE(triggered.count(), 1);
}

// Ctrl+N and Ctrl+W are each tried with a saved document, with an unsaved one and under a panel.
// For the reminder, the outcome is the name of the command that it holds back.
void TestZActions::documentKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<QString>("panel");
    // "dialog": the new-document dialog; "closed": the document closed; "" nothing;
    // else the reminder with that pending command.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Ctrl+N saved") << int(Qt::Key_N) << false << ""
                                  << "dialog";
    QTest::newRow("Ctrl+N unsaved") << int(Qt::Key_N) << true << ""
                                    << "NewDocument";
    QTest::newRow("Ctrl+W saved") << int(Qt::Key_W) << false << ""
                                  << "closed";
    QTest::newRow("Ctrl+W unsaved") << int(Qt::Key_W) << true << ""
                                    << "CloseDocument";
    // A panel over the page view disables the actions: their shortcuts do nothing.
    QTest::newRow("Ctrl+W under a panel") << int(Qt::Key_W) << true << "Help"
                                          << "";
    QTest::newRow("Ctrl+N under a panel") << int(Qt::Key_N) << false << "Help"
                                          << "";
}

void TestZActions::documentKeys()
{
    QFETCH(int, key);
    QFETCH(bool, unsaved);
    QFETCH(QString, panel);
    QFETCH(QString, outcome);
    if (unsaved)
        makeUnsaved();
    // Set before the key is sent, because the panel decides whether the actions are enabled when
    // the key arrives.
    evaluate(QStringLiteral("uiManager.topPanelName = '%1'").arg(panel));
    press(key, Qt::ControlModifier);

    // Both dialogs are looked up right after the key, so they must have been loaded by the time
    // the key event is done. Each branch also checks that the dialog of the other outcome is
    // absent.
    QObject *newDialog = dialogOf(QStringLiteral("zDialogSet.documentLoader"));
    QObject *reminder = dialogOf(QStringLiteral("remindDocumentSaveDlg"));
    if (outcome == QLatin1String("dialog")) {
        QVERIFY(newDialog);
        // The same loader serves several dialogs, the export options among them, so a loaded item
        // alone does not prove that it is the new-document dialog.
        QVERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.source.toString()"))
                    .toString()
                    .endsWith(QLatin1String("ZNewDocumentDialog.qml")));
        QVERIFY(!reminder);
    } else if (outcome == QLatin1String("closed")) {
        // Closing may finish after the key event, so the empty document is waited for.
        QTRY_VERIFY(document().empty());
        QVERIFY(!reminder);
    } else if (outcome.isEmpty()) {
        // Gives a delayed close the time to happen; otherwise the check that the document is still
        // there could pass too early.
        QVERIFY(waitForDelayedEvents());
        QVERIFY(!newDialog && !reminder);
        QVERIFY(!document().empty());
    } else {
        QVERIFY(!newDialog);
        QVERIFY(reminder);
        // The reminder keeps the command to carry out later, so for now the document must still be
        // open.
        QCOMPARE(reminder->property("pendingCommand").toString(), outcome);
        QVERIFY(!document().empty());
    }
}

// Follows one change back and forth: after Ctrl+Z the name is empty and the document counts as
// saved again, after Ctrl+Y the name is "changed" and nothing is left to redo.
void TestZActions::undoAndRedoKeys()
{
    QVERIFY(!evaluate(QStringLiteral("zActions.undoEditAction.enabled")).toBool());
    makeUnsaved();
    QVERIFY(evaluate(QStringLiteral("zActions.undoEditAction.enabled")).toBool());
    press(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(document().mainStage()->objectName(), QString());
    QVERIFY(history().isSaved());
    QVERIFY(evaluate(QStringLiteral("zActions.redoEditAction.enabled")).toBool());
    press(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(document().mainStage()->objectName(), QStringLiteral("changed"));
    QVERIFY(!history().canRedo());
}

// Each key is paired with the property it changes and the value it sets: locking turns "locked"
// on, hiding turns "visibleVs" off.
void TestZActions::lockAndHideKeepNoUndoStep_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<bool>("value");
    QTest::newRow("Alt+L locks") << int(Qt::Key_L) << QByteArray("locked") << true;
    QTest::newRow("Alt+H hides") << int(Qt::Key_H) << QByteArray("visibleVs") << false;
}

void TestZActions::lockAndHideKeepNoUndoStep()
{
    QFETCH(int, key);
    QFETCH(QByteArray, property);
    QFETCH(bool, value);
    ZSymbol *first = addRectangle(QRectF(10, 10, 50, 40));
    ZSymbol *second = addRectangle(QRectF(100, 10, 50, 40));
    ZSymbol *untouched = addRectangle(QRectF(200, 10, 50, 40));
    // New symbols start with equal values, so one reading from the symbol that is never selected
    // serves as the expected value for all three.
    const QVariant before = untouched->property(property);
    // Nothing selected: the action is off and its key changes nothing.
    press(key, Qt::AltModifier);
    QCOMPARE(first->property(property), before);

    // The same key is sent again, now with two of the three selected, so any difference from the
    // first press comes from the selection.
    g_designer->select(QList<ZSymbol *>({ first, second }), true);
    QVERIFY(history().isSaved());
    press(key, Qt::AltModifier);
    QCOMPARE(first->property(property).toBool(), value);
    QCOMPARE(second->property(property).toBool(), value);
    QCOMPARE(untouched->property(property), before);
    // The action also clears the selection, so locked or hidden symbols do not stay selected.
    QVERIFY(g_designer->noSelection());
    // Both conditions are checked: there is no step to undo, and the document does not count as
    // changed.
    QVERIFY(!history().canUndo());
    QVERIFY(history().isSaved());

    // Unlocking and showing all put the symbols back, again outside the history.
    evaluate(QStringLiteral("zActions.unlockAll.trigger(); zActions.showAll.trigger()"));
    QCOMPARE(first->property(property), before);
    QCOMPARE(second->property(property), before);
    QVERIFY(!history().canUndo());
}

void TestZActions::zoomAndRulerKeys()
{
    ZExplorer *explorer = qobject_cast<ZExplorer *>(
        zekra().contextProperty(QStringLiteral("zExplorer")).value<QObject *>());
    QVERIFY(explorer);
    // A known start for the steps below. Zooming in multiplies by 1.25 and zooming out divides by
    // it: 1 becomes 1.25, then 1.5625, and one step out gives 1.25 again.
    explorer->setPageZoomRatio(1);
    press(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(explorer->pageZoomRatio(), 1.25);
    press(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(explorer->pageZoomRatio(), 1.5625);
    press(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(explorer->pageZoomRatio(), 1.25);
    // Goes straight to 1 from 1.25, whereas another step out would have given 0.8.
    press(Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(explorer->pageZoomRatio(), 1.0);

    QObject *reference = zekra().contextProperty(QStringLiteral("explorerRef")).value<QObject *>();
    QVERIFY(reference);
    // The ruler may be on or off at this point, so the checks compare with the value found instead
    // of a fixed one.
    const bool shown = reference->property("visibleRuler").toBool();
    press(Qt::Key_Semicolon, Qt::ControlModifier);
    QCOMPARE(reference->property("visibleRuler").toBool(), !shown);
    QCOMPARE(evaluate(QStringLiteral("zActions.scalePlateViewAction.checked")).toBool(), !shown);
    press(Qt::Key_Semicolon, Qt::ControlModifier);
    QCOMPARE(reference->property("visibleRuler").toBool(), shown);
    // The check mark follows the layer when something else changes it.
    reference->setProperty("visibleRuler", !shown);
    QCOMPARE(evaluate(QStringLiteral("zActions.scalePlateViewAction.checked")).toBool(), !shown);
    // The ruler setting is not reset by init() or cleanup(), so it is put back here for the tests
    // that follow.
    reference->setProperty("visibleRuler", shown);
}

void TestZActions::layerListAndTemplateToolKeys()
{
    // Reads the name of the open area and the action's check mark in one evaluation, so the two
    // are compared as a pair. F10 must switch both together: to "layer" and true, then back.
    const QString layer = QStringLiteral("[uiManager.rightDockerArea, "
                                         "zActions.layerManagerViewAction.checked]");
    QCOMPARE(evaluate(layer).toList(), (QVariantList { QString(), false }));
    press(Qt::Key_F10, Qt::NoModifier);
    QCOMPARE(evaluate(layer).toList(), (QVariantList { QStringLiteral("layer"), true }));
    press(Qt::Key_F10, Qt::NoModifier);
    QCOMPARE(evaluate(layer).toList(), (QVariantList { QString(), false }));

    // The test library has no creator for the hidden command's template: the tool stays.
    ZExplorer *explorer = qobject_cast<ZExplorer *>(
        zekra().contextProperty(QStringLiteral("zExplorer")).value<QObject *>());
    QVERIFY(explorer);
    // Remembered so that the check after F12 can compare the very same tool object, not merely one
    // of the same kind.
    ZTool *tool = explorer->currentTool();
    QVERIFY(tool);
    press(Qt::Key_F12, Qt::NoModifier);
    QCOMPARE(explorer->currentTool(), tool);
}

void TestZActions::openingTheOpenDocumentOnlyWarns()
{
    const QUrl url = QUrl::fromLocalFile(QDir(m_files.path()).filePath(QStringLiteral("open.zis")));
    // The document must really have this address, or opening it below would be an ordinary open.
    QVERIFY(document().save(url, false));
    QCOMPARE(document().url(), url);
    // Even with unsaved changes only the warning shows: no reminder, no reopening.
    makeUnsaved();
    // Created after the save, so it counts only what the open request causes.
    QSignalSpy changes(&document(), &ZDocument::documentChanged);
    // The address passes through the expression as text; Qt.resolvedUrl() turns it back into a
    // URL, the type the function is to receive.
    evaluate(
        QStringLiteral("zActions.openDocumentWidthUrl(Qt.resolvedUrl('%1'))").arg(url.toString()));
    QObject *warning = dialogOf(QStringLiteral("zDialogSet.messageLoader"));
    QVERIFY(warning);
    QCOMPARE(warning->property("msg").toString(), QStringLiteral("文件已经打开"));
    QVERIFY(!dialogOf(QStringLiteral("remindDocumentSaveDlg")));
    // A reopening could start late. Only after this wait do the zero count, the same address and
    // the kept change show that nothing was reopened.
    QVERIFY(waitForDelayedEvents());
    QCOMPARE(changes.count(), 0);
    QCOMPARE(document().url(), url);
    QVERIFY(!history().isSaved());
}

void TestZActions::appendEffectTwiceAddsOne()
{
    ZSymbol *symbol = addRectangle(QRectF(10, 10, 80, 60));
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    // The edited symbol may follow the selection with a delay. The effects are added only once it
    // is this one, so both calls work on the same symbol.
    QTRY_COMPARE(g_designer->editSymbol(), symbol);
    const QString append =
        QStringLiteral("zActions.appendEffect('%1')").arg(ZTestTemplateLibrary::effectGuid());
    evaluate(append);
    evaluate(append);
    // Makes sure that an effect group exists before its count is read.
    QVERIFY(symbol->effect());
    QCOMPARE(symbol->effect()->count(), 1);
}

void TestZActions::mapPictureIsAGeoTiff_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // Multiplies the document's dpi, and the pixel size grows in step: 160 x 120 at factor 1, 320
    // x 240 at 2.
    QTest::addColumn<double>("dpiFactor");
    QTest::addColumn<QSize>("size");
    QTest::newRow("no suffix") << "sheet"
                               << "sheet.tif" << 1.0 << QSize(160, 120);
    QTest::newRow(".tiff") << "sheet.tiff"
                           << "sheet.tiff" << 1.0 << QSize(160, 120);
    QTest::newRow(".TIF") << "Sheet.TIF"
                          << "Sheet.TIF" << 1.0 << QSize(160, 120);
    // A foreign suffix is kept as part of the name and ".tif" is added after it, so nothing the
    // user typed is lost.
    QTest::newRow("another suffix") << "sheet.png"
                                    << "sheet.png.tif" << 1.0 << QSize(160, 120);
    QTest::newRow("twice the document's dpi") << "sheet"
                                              << "sheet.tif" << 2.0 << QSize(320, 240);
    // 16000 x 12000 pixels, beyond the document's largest picture: refused, nothing written.
    QTest::newRow("beyond the largest picture") << "sheet"
                                                << "" << 100.0 << QSize(16000, 12000);
}

// "Output selection to picture" with one map sheet selected offers GeoTIFF alone and writes the
// chosen name with ".tif" unless it ends in ".tif" or ".tiff", at the resolution its export
// options choose (the document's own unless changed).
void TestZActions::mapPictureIsAGeoTiff()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(double, dpiFactor);
    QFETCH(QSize, size);

    QVERIFY(addSelectedMapSheet(m_core.engine()));
    evaluate(QStringLiteral("zActions.savePicture()"));
    QTRY_VERIFY(evaluate(QStringLiteral("savePictureDialog.isOpen")).toBool());
    QCOMPARE(evaluate(QStringLiteral("savePictureDialog.nameFilters")).toStringList(),
             QStringList({ QStringLiteral("GeoTIFF影像 (*.tif *.tiff)") }));

    // A new folder for every row, so that the listing at the end shows exactly what this row
    // wrote.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Encoded in full further down, so that spaces or other special characters in the temporary
    // path reach the dialog as a valid URL.
    const QUrl chosen = QUrl::fromLocalFile(folder.filePath(typed));
    // Stands in for the user choosing a name in the dialog; true tells that the answer was taken.
    QVERIFY(evaluate(QStringLiteral("savePictureDialog.answer('%1', '')")
                         .arg(chosen.toString(QUrl::FullyEncoded)))
                .toBool());
    QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item !== null")).toBool());
    // A prefix for the expressions that follow, each of which adds one property or call of the
    // export options.
    const QString options = QStringLiteral("zDialogSet.documentLoader.item.");
    QCOMPARE(evaluate(options + "format").toString(), QStringLiteral("geotiff"));
    QCOMPARE(evaluate(options + "dpi").toDouble(), document().dpi());
    evaluate(options + "setDpi(" + QString::number(document().dpi() * dpiFactor) + ")");
    // Checked before accepting: the options must show the new pixel width as soon as the dpi
    // changes. At twice the dpi, 160 becomes 320.
    QCOMPARE(evaluate(options + "pixelSize.width").toInt(), size.width());
    if (written.isEmpty()) {
        QVERIFY(evaluate(options + "tooLarge").toBool());
        QVERIFY(evaluate(options + "sizeText").toString().contains("超出上限"));
        // Accepting must have no effect while the picture is too large, so no export may be
        // running afterwards. The options are then cancelled, and the folder must still be empty.
        evaluate(options + "acceptStep()");
        QVERIFY(!evaluate(options + "running").toBool());
        evaluate(options + "cancelStep()");
        QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
        return;
    }
    evaluate(options + "acceptStep()");
    // The export goes on after acceptStep() returns. First a file with content is awaited, then
    // the closing of the options, and only then are the folder and the picture read.
    QTRY_VERIFY(QFileInfo(folder.filePath(written)).size() > 0);
    QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList({ written }));
    // Compares width and height as stored in the file itself. QImageReader needs a TIFF plugin for
    // this and returns an invalid size without one.
    QCOMPARE(QImageReader(folder.filePath(written)).size(), size);
}

void TestZActions::exportFormatByTypedSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("mapSelected");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("format");

    // The picture filter is shown: a typed suffix of any offered format wins over it.
    QTest::newRow("no suffix") << "x" << false << "x.png"
                               << "png";
    QTest::newRow(".pdf") << "x.pdf" << false << "x.pdf"
                          << "pdf";
    QTest::newRow(".SVG") << "x.SVG" << false << "x.SVG"
                          << "svg";
    QTest::newRow(".jpg") << "x.jpg" << false << "x.jpg"
                          << "jpg";
    QTest::newRow(".tif") << "x.tif" << false << "x.tif"
                          << "tif";
    // The same typed name as in the row before: the selected map sheet alone changes the format
    // from "tif" to "geotiff".
    QTest::newRow(".tif of a map sheet") << "x.tif" << true << "x.tif"
                                         << "geotiff";
    // A suffix that no format uses counts as part of the name, and the filter's own is added:
    // "x.docx" becomes "x.docx.png".
    QTest::newRow("unknown suffix") << "x.docx" << false << "x.docx.png"
                                    << "png";
}

// File -> "导出" proposes the document's name (the title of an unsaved one) with the filter's
// suffix; the name chosen goes to the export options with the format of its suffix.
void TestZActions::exportFormatByTypedSuffix()
{
    QFETCH(QString, typed);
    QFETCH(bool, mapSelected);
    QFETCH(QString, written);
    QFETCH(QString, format);

    // Must come before the export starts, since the selection at that time decides whether the
    // options get a map.
    if (mapSelected)
        QVERIFY(addSelectedMapSheet(m_core.engine()));
    evaluate(QStringLiteral("zActions.exportDocument()"));
    QTRY_VERIFY(evaluate(QStringLiteral("saveFileDialog.isOpen")).toBool());
    QCOMPARE(evaluate(QStringLiteral("saveFileDialog.proposedName")).toString(),
             document().displayName() + QStringLiteral(".png"));
    // The rows without a known suffix expect "png" only because this filter comes first.
    QVERIFY(evaluate(QStringLiteral("saveFileDialog.nameFilters[0]")).toString().contains("*.png"));

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QUrl chosen = QUrl::fromLocalFile(folder.filePath(typed));
    QVERIFY(evaluate(QStringLiteral("saveFileDialog.answer('%1', '')")
                         .arg(chosen.toString(QUrl::FullyEncoded)))
                .toBool());
    QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item !== null")).toBool());
    const QString options = QStringLiteral("zDialogSet.documentLoader.item.");
    QCOMPARE(evaluate(options + "format").toString(), format);
    // Compared as local paths, so the way the URL is encoded makes no difference. The export
    // itself is not started; cleanup() closes the options.
    QCOMPARE(QUrl(evaluate(options + "url").toString()).toLocalFile(), folder.filePath(written));
    QCOMPARE(evaluate(options + "map !== null").toBool(), mapSelected);
}

// A chosen name that exists is replaced only after a question: declined, nothing opens and the
// file stays; accepted, the export options open for it.
void TestZActions::exportAsksBeforeReplacing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString existing = folder.filePath(QStringLiteral("old.pdf"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Known content, by which the declined round can tell that the file was not touched.
    file.write("earlier");
    file.close();

    // Declining comes first: it leaves no dialog behind and the file as it was, so the second
    // round starts from the same state. Accepting leaves the export options open.
    for (bool replace : { false, true }) {
        evaluate(QStringLiteral("zActions.exportDocument()"));
        QTRY_VERIFY(evaluate(QStringLiteral("saveFileDialog.isOpen")).toBool());
        QVERIFY(evaluate(QStringLiteral("saveFileDialog.answer('%1', '')")
                             .arg(QUrl::fromLocalFile(existing).toString(QUrl::FullyEncoded)))
                    .toBool());
        QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.messageLoader.item !== null")).toBool());
        const QString question = QStringLiteral("zDialogSet.messageLoader.item.");
        QVERIFY(evaluate(question + "msg").toString().contains(QStringLiteral("old.pdf")));
        // While the question is showing, the export options must not be open yet.
        QVERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool());
        if (!replace) {
            // Hides the question without calling its yes callback, which is the declined case.
            hideDialogs();
            QVERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool());
            QFile kept(existing);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray("earlier"));
            continue;
        }
        // Calls what the yes button would call, without having to find and click the button.
        evaluate(question + "yesButtonCallback()");
        QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item !== null")).toBool());
        QCOMPARE(evaluate(QStringLiteral("zDialogSet.documentLoader.item.format")).toString(),
                 QStringLiteral("pdf"));
    }
}

void TestZActions::deleteGoesToAToolThatCanDelete()
{
    ZSymbol *symbol = addRectangle(QRectF(10, 10, 80, 60));
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    ZExplorer *explorer = qobject_cast<ZExplorer *>(
        zekra().contextProperty(QStringLiteral("zExplorer")).value<QObject *>());
    QVERIFY(explorer);
    // The tool to return to. Guarded, so it turns null instead of dangling should the page view
    // destroy that tool meanwhile.
    QPointer<ZTool> selector = explorer->currentTool();

    // Declared before the guard below: locals are destroyed in reverse order, so the guard takes
    // the tool out of the page view while it still exists.
    DeletingTool tool;
    QSignalSpy deletes(&tool, &ZTool::deleteContent);
    explorer->setCurrentTool(&tool);
    // The page view never keeps this test's tool, whatever way the test ends.
    const auto restore = qScopeGuard([&] {
        // By the normal end of the test the selector is already back, and the guard then does
        // nothing. It acts when a failed check returns early.
        if (explorer->currentTool() == &tool)
            explorer->setCurrentTool(selector);
    });
    QVERIFY(evaluate(QStringLiteral("zActions.deleteEditAction.enabled")).toBool());
    press(Qt::Key_Delete, Qt::NoModifier);
    QCOMPARE(deletes.count(), 1);
    // The symbol is still selected at this point, so its remaining on the stage shows that the key
    // went to the tool alone.
    QCOMPARE(symbol->page(), static_cast<ZPage *>(document().mainStage()));
    QVERIFY(!history().canUndo());

    // A tool that cannot delete leaves it to the history: the selection goes, as one step.
    explorer->setCurrentTool(selector);
    // Selected anew after the tools were switched, so that the key has something to delete
    // whatever the switch did to the selection.
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    press(Qt::Key_Delete, Qt::NoModifier);
    // The count stays at the earlier 1: the test's tool is no longer asked once it has been
    // replaced.
    QCOMPARE(deletes.count(), 1);
    QVERIFY(document().mainStage()->symbolChildren().isEmpty());
    QVERIFY(history().canUndo());
}

void TestZActions::alignRefPageCheckedWithOneSelected()
{
    ZSymbol *first = addRectangle(QRectF(10, 10, 50, 40));
    ZSymbol *second = addRectangle(QRectF(100, 10, 50, 40));
    // The stored choice must start as "not the page", or the marks for a single symbol would prove
    // nothing.
    QVERIFY(!evaluate(QStringLiteral("uiManager.layoutRefPage")).toBool());
    const QString checked = QStringLiteral("[zActions.alignRefPageAction.checked, "
                                           "zActions.alignUnRefPageAction.checked]");
    // A single symbol has no other to align to, so the page is marked although the stored choice
    // says otherwise. With two selected the marks follow the stored choice.
    g_designer->select(QList<ZSymbol *>({ first }), true);
    QCOMPARE(evaluate(checked).toList(), (QVariantList { true, false }));
    g_designer->select(QList<ZSymbol *>({ first, second }), true);
    QCOMPARE(evaluate(checked).toList(), (QVariantList { false, true }));
    // Triggering the switch changes the stored choice, which the check marks follow.
    evaluate(QStringLiteral("zActions.alignRefPageAction.trigger()"));
    QVERIFY(evaluate(QStringLiteral("uiManager.layoutRefPage")).toBool());
    QCOMPARE(evaluate(checked).toList(), (QVariantList { true, false }));
    // Also restores the stored choice, which cleanup() leaves alone.
    evaluate(QStringLiteral("zActions.alignUnRefPageAction.trigger()"));
    QVERIFY(!evaluate(QStringLiteral("uiManager.layoutRefPage")).toBool());
    QCOMPARE(evaluate(checked).toList(), (QVariantList { false, true }));
}

void TestZActions::collectingWithoutPackageOffersToCreateOne()
{
    ZSymbol *symbol = addRectangle(QRectF(10, 10, 50, 40));
    g_designer->select(QList<ZSymbol *>({ symbol }), true);
    // The condition for the offer: the test resources hold no symbol package. With one present,
    // the action would have no reason to ask.
    QVERIFY(evaluate(QStringLiteral("Resource.packagesList(Resource.PT_Symbol).length === 0"))
                .toBool());
    evaluate(QStringLiteral("zActions.collectSymbolFavoriteAction.trigger()"));
    QObject *offer = dialogOf(QStringLiteral("zDialogSet.messageLoader"));
    QVERIFY(offer);
    QCOMPARE(offer->property("msg").toString(),
             QStringLiteral("未创建该类型的素材包，点击确定打开创建窗口！"));
    // The offer takes the place of the favourites dialog, so the two must not be open together.
    QVERIFY(!evaluate(QStringLiteral("favorityDialog.item")).value<QObject *>());
    // Confirming opens the resource manager on that package type.
    evaluate(QStringLiteral("zDialogSet.messageLoader.item.yesButtonCallback()"));
    QCOMPARE(evaluate(QStringLiteral("[managerDialog.__openWay, managerDialog.__openArgument]"))
                 .toList(),
             (QVariantList { QStringLiteral("openWithType"), 8 }));
    // The manager is not among the dialogs that hideDialogs() closes, so it is closed here.
    evaluate(QStringLiteral("managerDialog.active = false"));
}

// Two lists of action names, the first expected to be enabled and the second disabled. The names
// are looked up in zActions as written, so their spelling has to match the one used there.
void TestZActions::enabledWithoutDocument_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("enabled");
    // The ways on from an empty window.
    for (const char *name :
         { "newFileAction", "selectTemplate", "openFileAction", "quitAction", "shortcutAction",
           "versionHelpAction", "aboutZekraAction", "feedbackAction", "userLoginAction",
           "shopAction", "manageFavoriteAction", "zoomInVeiwAction" })
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    // Everything that needs a page keeps needing it.
    for (const char *name :
         { "setPageSizeAction", "saveAction", "saveAsAction", "exportAction", "closeAction",
           "undoEditAction", "selectAllAction", "pasteEditAction", "selectorEditAction",
           "templateToolAction", "stageGridViewAction", "nextStageAction" })
        QTest::newRow(name) << QString::fromLatin1(name) << false;
}

// With the document closed and no welcome dialog shown, each action follows its own condition.
void TestZActions::enabledWithoutDocument()
{
    QFETCH(QString, action);
    QFETCH(bool, enabled);
    document().close();
    QTRY_VERIFY(document().empty());
    // The window reports "Welcome" as its top panel although no dialog is showing, so the actions
    // cannot simply depend on there being no panel.
    QCOMPARE(evaluate(QStringLiteral("uiManager.topPanelName")).toString(),
             QStringLiteral("Welcome"));
    QCOMPARE(evaluate(QStringLiteral("zActions.%1.enabled").arg(action)).toBool(), enabled);
}

// The empty window takes New and Open from their keys; "从模板新建" shows the welcome dialog,
// which turns every action off while it shows.
void TestZActions::keysAndWelcomeWithoutDocument()
{
    document().close();
    QTRY_VERIFY(document().empty());

    press(Qt::Key_N, Qt::ControlModifier);
    QObject *created = dialogOf(QStringLiteral("zDialogSet.documentLoader"));
    QVERIFY(created);
    QVERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.source.toString()"))
                .toString()
                .endsWith(QLatin1String("ZNewDocumentDialog.qml")));
    // The dialog has to be gone before the next key, so that Ctrl+O again meets an empty window.
    hideDialogs();

    press(Qt::Key_O, Qt::ControlModifier);
    QVERIFY(evaluate(QStringLiteral("openDocumentDialog.isOpen")).toBool());
    QVERIFY(evaluate(QStringLiteral("openDocumentDialog.cancel()")).toBool());

    evaluate(QStringLiteral("zActions.selectTemplate.trigger()"));
    // Guarded, because the dialog is destroyed after it is hidden below, and the test waits for
    // exactly that.
    QPointer<QObject> welcome = evaluate(QStringLiteral("welcomeDialog.item")).value<QObject *>();
    QVERIFY(welcome);
    QVERIFY(welcome->property("visible").toBool());
    QVERIFY(!evaluate(QStringLiteral("zActions.enabled")).toBool());
    // The same action worked from its key a moment ago, so only the visible dialog can have turned
    // it off.
    QVERIFY(!evaluate(QStringLiteral("zActions.newFileAction.enabled")).toBool());
    welcome->setProperty("visible", false);
    QTRY_VERIFY(welcome.isNull());
    // With the dialog gone the action is available again, though still no document is open.
    QVERIFY(evaluate(QStringLiteral("zActions.newFileAction.enabled")).toBool());
}

// Supplies the program's main function for this class. The moc file has to be included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
ZEKRA_TEST_MAIN(TestZActions)
#include "tst_zactions.moc"
