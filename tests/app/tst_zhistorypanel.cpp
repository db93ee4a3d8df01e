// The undo history in the real main window: the edit menu's undo and redo entries name their
// steps, the history panel of the right dock lists the steps and jumps to any of them by a
// click, the preferences dialog sets how many steps are kept, and the status bar shows the
// history's note of steps dropped to save memory. Leaves screenshots of the panel and the
// dialog.
#include "ZMainWindowTest.h"
#include "ZPageViewFixture.h"
#include "ZQuickItems.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZRectangle.h"
#include "visuals/ZStyleShape.h"

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUndoStack>

class TestZHistoryPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void editMenuNamesTheSteps();
    void entriesOfThePanelAndThePreferences();
    void panelListsTheStepsAndJumps();
    void newStepAfterAJumpDropsTheUndoneRows();
    void preferencesSetTheUndoLimit_data();
    void preferencesSetTheUndoLimit();
    void statusBarShowsReleasedSteps();

private:
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }
    // A 40 x 30 rectangle on the main stage, put there without a step.
    ZSymbol *addRectangle();
    // Widens symbol to each width in turn, one step each.
    void widen(ZSymbol *symbol, const QList<int> &widths);
    QQuickItem *panel() const
    {
        return findItem(m_window->contentItem(), QStringLiteral("historyPanel"));
    }
    // The panel's rows, top to bottom.
    QList<QQuickItem *> rows() const
    {
        return visibleItemsByPosition(panel(), QStringLiteral("historyRow"));
    }
    static QString rowText(QQuickItem *row)
    {
        QQuickItem *text = findItem(row, QStringLiteral("historyRowText"));
        return text ? text->property("text").toString() : QString();
    }
    // The texts of the steps the history holds, oldest first.
    static QStringList stepTexts();
    // What the history shows the interface: the text of the step undo takes, and how many
    // steps are applied.
    static QString undoText() { return history().property("undoText").toString(); }
    static int currentIndex() { return history().property("currentIndex").toInt(); }

    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

void TestZHistoryPanel::initTestCase()
{
    initProgramResources();
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(m_core.start());
    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    QVERIFY(waitForStartupMask(m_window));
}

void TestZHistoryPanel::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

// Every test starts on a new document with an empty history and the right dock closed.
void TestZHistoryPanel::init()
{
    QVERIFY(openNewDocument());
    evaluate(QStringLiteral("uiManager.topPanelName = ''; uiManager.rightDockerArea = ''"));
    history().undoStack()->clear();
}

void TestZHistoryPanel::cleanup()
{
    if (!document().empty())
        designer().unselectAll();
}

ZSymbol *TestZHistoryPanel::addRectangle()
{
    auto *shape = new ZStyleShape(false);
    auto *rectangle = new ZRectangle();
    shape->setGeometry(rectangle, true);
    rectangle->setControlPoint(2, QPointF(40, 30));
    shape->setEditorRect(QRectF(0, 0, 40, 30));
    shape->setBrush(Qt::red);
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(shape, true);
    symbol->setPosition(QPointF(60, 60));
    symbol->setName(QStringLiteral("Box"));
    document().mainStage()->appendSymbol(symbol);
    return symbol;
}

void TestZHistoryPanel::widen(ZSymbol *symbol, const QList<int> &widths)
{
    for (int width : widths) {
        const QRectF box = symbol->visual()->editorRect();
        history().modifySymbolEditorRect(symbol, QRectF(box.topLeft(), QSizeF(width, box.height())),
                                         -1);
    }
}

QStringList TestZHistoryPanel::stepTexts()
{
    auto *model =
        qobject_cast<QAbstractItemModel *>(history().property("steps").value<QObject *>());
    if (!model)
        return { QStringLiteral("no steps model") };
    const int role = model->roleNames().key("text");
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, 0).data(role).toString();
    return texts;
}

// The entries read "撤销：<step>" and "重做：<step>", or plain "撤销" and "重做" with no step
// to take, and keep their shortcuts; the menu shows the actions' texts.
void TestZHistoryPanel::editMenuNamesTheSteps()
{
    const QString texts =
        QStringLiteral("[zActions.undoEditAction.text, zActions.redoEditAction.text,"
                       " zActions.undoEditAction.enabled, zActions.redoEditAction.enabled]"
                       ".join('|')");
    QCOMPARE(evaluate(texts).toString(), QStringLiteral("撤销|重做|false|false"));

    ZSymbol *box = addRectangle();
    widen(box, { 90 });
    QCOMPARE(undoText(), QStringLiteral("修改宽度"));
    QCOMPARE(evaluate(texts).toString(), QStringLiteral("撤销：修改宽度|重做|true|false"));
    const QString menuTexts = QStringLiteral(
        "var items = titleBar.menuBar.menus[1].items; [items[0].text, items[1].text].join('|')");
    QCOMPARE(evaluate(menuTexts).toString(), QStringLiteral("撤销：修改宽度|重做"));

    // A step of another kind names itself the way the history does.
    history().modifyItemAttribute(box, QStringLiteral("opacityVs"), 0.5);
    QVERIFY(!undoText().isEmpty());
    QCOMPARE(evaluate(QStringLiteral("zActions.undoEditAction.text")).toString(),
             QStringLiteral("撤销：") + undoText());

    QVERIFY(evaluate(QStringLiteral("zActions.undoEditAction.trigger(); true")).toBool());
    QVERIFY(evaluate(QStringLiteral("zActions.undoEditAction.trigger(); true")).toBool());
    QCOMPARE(box->visual()->editorRect().width(), 40.0);
    QCOMPARE(evaluate(texts).toString(), QStringLiteral("撤销|重做：修改宽度|false|true"));
    QCOMPARE(evaluate(QStringLiteral("[zActions.undoEditAction.shortcut,"
                                     " zActions.redoEditAction.shortcut].join('|')"))
                 .toString(),
             QStringLiteral("Ctrl+Z|Ctrl+Y"));
}

// "首选项…" ends the Edit menu and "历史记录" follows the layer list in the Window menu; the
// latter shows and hides the panel in the right dock, as F9 does.
void TestZHistoryPanel::entriesOfThePanelAndThePreferences()
{
    QCOMPARE(
        evaluate(QStringLiteral("var items = titleBar.menuBar.menus[1].items;"
                                " items[items.length - 1].action === zActions.preferencesAction"
                                " && items[items.length - 1].text"))
            .toString(),
        QStringLiteral("首选项…"));
    QCOMPARE(
        evaluate(QStringLiteral("var items = titleBar.menuBar.menus[7].items; var at = -1;"
                                " for (var i = 0; i < items.length; ++i)"
                                "     if (items[i].action === zActions.historyViewAction) at = i;"
                                " [items[at].text, items[at - 1].action === "
                                "zActions.layerManagerViewAction].join('|')"))
            .toString(),
        QStringLiteral("历史记录|true"));

    QVERIFY(!evaluate(QStringLiteral("zActions.historyViewAction.checked")).toBool());
    // Keys go to the window as a user's do: the shortcut map sees them while it is active.
    m_window->requestActivate();
    QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(m_window));
    QTest::keyClick(m_window, Qt::Key_F9);
    QTRY_VERIFY(panel() && panel()->isVisible());
    QCOMPARE(evaluate(QStringLiteral("uiManager.rightDockerArea")).toString(),
             QStringLiteral("history"));
    QVERIFY(evaluate(QStringLiteral("zActions.historyViewAction.checked")).toBool());
    QVERIFY(evaluate(QStringLiteral("zActions.historyViewAction.trigger(); true")).toBool());
    QCOMPARE(evaluate(QStringLiteral("uiManager.rightDockerArea")).toString(), QString());
    QVERIFY(!evaluate(QStringLiteral("zActions.historyViewAction.checked")).toBool());
}

// "初始状态" and the steps, oldest first; the current state's row is highlighted and the
// undone steps are grey; a click on a row undoes or redoes the steps between.
void TestZHistoryPanel::panelListsTheStepsAndJumps()
{
    ZSymbol *box = addRectangle();
    widen(box, { 60, 80, 100 });
    QCOMPARE(currentIndex(), 3);
    evaluate(QStringLiteral("zActions.historyViewAction.trigger()"));
    QTRY_VERIFY(panel() && panel()->isVisible());
    QTRY_COMPARE(rows().size(), 4);
    QStringList shown;
    for (QQuickItem *row : rows())
        shown << rowText(row);
    QCOMPARE(shown, QStringList { QStringLiteral("初始状态") } + stepTexts());
    QCOMPARE(shown.mid(1),
             (QStringList { QStringLiteral("修改宽度"), QStringLiteral("修改宽度"),
                            QStringLiteral("修改宽度") }));

    const auto states = [this] {
        // Per row: "*" current, "-" undone, "+" done.
        QString marks;
        for (QQuickItem *row : rows())
            marks += row->property("isCurrent").toBool() ? QLatin1Char('*')
                : row->property("done").toBool()         ? QLatin1Char('+')
                                                         : QLatin1Char('-');
        return marks;
    };
    QCOMPARE(states(), QStringLiteral("+++*"));
    QVERIFY(waitForStillWindow(m_window));
    const QImage frame = m_window->grabWindow();
    const QRectF dock = panel()->mapRectToScene(QRectF(0, 0, panel()->width(), 160));
    const qreal ratio = frame.devicePixelRatio();
    QVERIFY(!ZPageViewFixture::saveScreenshot(
                 frame.copy(QRectF(dock.topLeft() * ratio, dock.size() * ratio).toRect()),
                 QStringLiteral("history-panel"))
                 .isEmpty());

    struct Jump
    {
        int row;
        qreal width;
        const char *states;
    };
    for (const Jump &jump : { Jump { 1, 60, "+*--" }, Jump { 0, 40, "*---" },
                              Jump { 3, 100, "+++*" }, Jump { 2, 80, "++*-" } }) {
        QVERIFY(click(m_window, rows().value(jump.row)));
        QTRY_COMPARE(currentIndex(), jump.row);
        QCOMPARE(box->visual()->editorRect().width(), jump.width);
        QTRY_COMPARE(states(), QString::fromLatin1(jump.states));
    }
    // The edit menu follows the jumps.
    QCOMPARE(evaluate(QStringLiteral("zActions.redoEditAction.text")).toString(),
             QStringLiteral("重做：修改宽度"));
}

// A new step after jumping back replaces the undone steps, in the list too.
void TestZHistoryPanel::newStepAfterAJumpDropsTheUndoneRows()
{
    ZSymbol *box = addRectangle();
    widen(box, { 60, 80, 100 });
    evaluate(QStringLiteral("uiManager.rightDockerArea = 'history'"));
    QTRY_COMPARE(rows().size(), 4);
    QVERIFY(click(m_window, rows().value(1)));
    QTRY_COMPARE(currentIndex(), 1);
    history().modifyItemAttribute(box, QStringLiteral("opacityVs"), 0.5);
    QTRY_COMPARE(rows().size(), 3);
    QCOMPARE(rowText(rows().value(2)), stepTexts().value(1));
    QVERIFY(rows().value(2)->property("isCurrent").toBool());
    QCOMPARE(box->visual()->editorRect().width(), 60.0);
}

void TestZHistoryPanel::preferencesSetTheUndoLimit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("limit");
    QTest::newRow("25 accepted") << QStringLiteral("25") << true << 25;
    QTest::newRow("500 cancelled") << QStringLiteral("500") << false << 100;
    QTest::newRow("1000 accepted") << QStringLiteral("1000") << true << 1000;
}

// The dialog shows the history's limit; OK hands over the number typed, Cancel keeps it.
void TestZHistoryPanel::preferencesSetTheUndoLimit()
{
    QFETCH(QString, typed);
    QFETCH(bool, accept);
    QFETCH(int, limit);
    history().setProperty("undoLimit", 100);
    evaluate(QStringLiteral("zActions.preferencesAction.trigger()"));
    QWindow *dialog =
        waitForDialogWindow(m_window, QStringLiteral("zDialogSet.documentLoader.item"));
    QVERIFY(dialog);
    QObject *box = dialog->findChild<QObject *>(QStringLiteral("undoLimitBox"));
    QVERIFY(box);
    QCOMPARE(box->property("value").toInt(), 100);
    QCOMPARE(box->property("minimumValue").toInt(), 10);
    QCOMPARE(box->property("maximumValue").toInt(), 1000);
    if (QTest::currentDataTag() == QByteArray("25 accepted")) {
        auto *quick = qobject_cast<QQuickWindow *>(dialog);
        QVERIFY(quick && waitForStillWindow(quick));
        QVERIFY(!ZPageViewFixture::saveScreenshot(quick->grabWindow(),
                                                  QStringLiteral("preferences-dialog"))
                     .isEmpty());
    }

    // The box holds the focus: the typed number replaces its text.
    QTRY_VERIFY(dialog->isActive());
    QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
    for (const QChar digit : typed)
        QTest::keyClick(dialog, digit.toLatin1());
    QTRY_COMPARE(box->property("value").toInt(), typed.toInt());
    QTest::keyClick(dialog, accept ? Qt::Key_Return : Qt::Key_Escape);
    QTRY_VERIFY(evaluate(QStringLiteral("zDialogSet.documentLoader.item === null")).toBool());
    QCOMPARE(history().property("undoLimit").toInt(), limit);
    QCOMPARE(evaluate(QStringLiteral("History.undoLimit")).toInt(), limit);
    history().setProperty("undoLimit", 100);
}

// The note shows in the status bar for a few seconds; a later message is not taken away.
void TestZHistoryPanel::statusBarShowsReleasedSteps()
{
    QQuickItem *status = findItem(m_window->contentItem(), QStringLiteral("statusText"));
    QVERIFY(status);
    const QString note = QStringLiteral("最早的撤销步骤已释放以节省内存");
    QVERIFY(QMetaObject::invokeMethod(&history(), "stepsReleased", Q_ARG(QString, note)));
    QCOMPARE(status->property("text").toString().trimmed(), note);
    QTRY_VERIFY_WITH_TIMEOUT(!status->property("text").toString().contains(note), 10000);

    QVERIFY(QMetaObject::invokeMethod(&history(), "stepsReleased", Q_ARG(QString, note)));
    QObject *bar = findItem(m_window->contentItem(), QStringLiteral("statusText"))->parent();
    QVERIFY(QMetaObject::invokeMethod(bar, "updateLog", Q_ARG(QVariant, QStringLiteral("已保存"))));
    // Once the note's time is over, the later message is still there.
    QObject *timer = m_window->findChild<QObject *>(QStringLiteral("releasedNoteTimer"));
    QVERIFY(timer && timer->property("running").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!timer->property("running").toBool(), 10000);
    QCOMPARE(status->property("text").toString().trimmed(), QStringLiteral("已保存"));
}

ZEKRA_TEST_MAIN(TestZHistoryPanel)
#include "tst_zhistorypanel.moc"
