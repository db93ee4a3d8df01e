// The title bar and the menus of the main window on the real core: the menu titles and when
// they are enabled, the Shape menu's rule, the recent documents submenu, the title's mark of
// unsaved changes, the Linux window state and a screenshot with the File menu open.
#include "ZMainWindowTest.h"
#include "ZTestCommands.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "document/ZSymbol.h"
#include "document/ZSymbolVisual.h"
#include "editing/ZDesigner.h"
#include "editing/ZHistory.h"
#include "resource/ZResource.h"
#include "runtime/ZEngine.h"
#include "runtime/ZLogger.h"
#include "runtime/ZUIStyle.h"
#include "runtime/ZekraCore.h"
#include "visuals/CommonGeometry/ZShapePath.h"
#include "visuals/ZStyleShape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPolygonF>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

using Lib = ZTestTemplateLibrary;

// The recent documents submenu, in the window's own context.
static const QString kRecentMenu =
    QStringLiteral("arr(titleBar.menuBar.menus[0].items).filter(function(i) {"
                   "    return i.objectName === 'recentFilesMenu' })[0]");

// The tests drive one main window on a real core: initTestCase() builds both once, and the tests
// read and change the window's QML state through evaluate(). init() closes the document before
// each test, but the recent list, the login and the window state carry over from test to test. So
// a test that depends on the recent list clears it first, and one that changes the login or the
// window state puts it back.
class TestZMainTitleBar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these three by name: this one once before the tests, cleanupTestCase() once
    // after them, and init() before each test and each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();

    // Qt Test runs the slots in the order they are declared, so this one sees the state the window
    // opened in, before doubleClickTogglesMaximised() changes it.
    void linuxWindowOpensMaximised();
    void menuTitlesAndWhenEnabled();
    void everyEntryShowsAnAction();
    void shapeMenuFollowsFirstSelectedSymbol_data();
    void shapeMenuFollowsFirstSelectedSymbol();
    void shapeMenuSimplifiesPath();
    void shapeMenuTellsRefusals_data();
    void shapeMenuTellsRefusals();
    void helpMenuFollowsLogin();
    void titleMarksUnsavedChanges();
    void recentDocumentsSubmenu();
    void recentEntryOutlivesItsListEntry();
    void recentEntryOfAGoneFile();
    void doubleClickTogglesMaximised();
    void screenshotWithFileMenuOpen();

private:
    QVariant evaluate(const QString &expression) const;
    QString writeDocument(const QString &name) const;
    ZSymbol *placeSymbol(const QString &guid);
    void closeDocument();

    ZekraCoreFixture m_core;
    // Holds the documents the tests write. The folder is removed with its contents when this
    // object goes.
    QTemporaryDir m_files;
    // Owned here and deleted in cleanupTestCase(), since its engine belongs to m_core and must
    // outlive it.
    QQuickWindow *m_window = nullptr;
};

// Evaluates JavaScript in the window's own context, where its ids are known; arr(list) turns
// a QML list property into an array.
QVariant TestZMainTitleBar::evaluate(const QString &expression) const
{
    // The window is also the scope object, so a script can name the window's own properties
    // without a prefix. arr() is declared ahead of the expression, which leaves the expression's
    // last statement as the script's value.
    QQmlExpression script(qmlContext(m_window), m_window,
                          QStringLiteral("function arr(list) { var a = [];"
                                         " for (var i = 0; i < list.length; ++i) a.push(list[i]);"
                                         " return a }\n") +
                              expression);
    const QVariant value = script.evaluate();
    // A script that throws gives an invalid QVariant, which toBool() reads as false, toInt() as 0
    // and toString() as empty. The warning in the log tells such a failure from a real value.
    if (script.hasError())
        qWarning() << script.error().toString();
    return value;
}

// Makes a new document, saves it under the name in the temporary folder and closes it. Returns the
// full path, or an empty string when creating or saving fails, so callers check isEmpty(). It uses
// the one shared document(), so it is called while nothing is open that a test still needs.
QString TestZMainTitleBar::writeDocument(const QString &name) const
{
    const QString path = QDir(m_files.path()).filePath(name);
    if (!document().create())
        return QString();
    document().mainStage()->setSize(QSizeF(320, 200));
    const bool saved = document().save(QUrl::fromLocalFile(path), false);
    // Closes after a failed save too, so the document is not left open for the caller.
    document().close();
    return saved ? path : QString();
}

// Puts a new symbol with the visual of that guid on the main stage, or returns null when the guid
// gives no ZSymbolVisual. The symbol goes to the stage directly and leaves no undo step, which the
// tests that count undo steps rely on.
ZSymbol *TestZMainTitleBar::placeSymbol(const QString &guid)
{
    auto *visual = qobject_cast<ZSymbolVisual *>(resource().createVisualByGuid(guid, QVariant()));
    if (!visual)
        return nullptr;
    ZSymbol *symbol = ZSymbol::createSymbol();
    symbol->setVisual(visual, true);
    document().mainStage()->appendSymbol(symbol);
    return symbol;
}

// Waits until the document is really empty. A failed wait marks the test as failed but returns
// from this function alone, so the caller's next line still runs.
void TestZMainTitleBar::closeDocument()
{
    if (!document().empty())
        document().close();
    QTRY_VERIFY(document().empty());
}

// The order matters: the templates go into the folder first, then the core starts, and the window
// comes last because it is created on the running core's engine.
void TestZMainTitleBar::initTestCase()
{
    initProgramResources();
    QVERIFY(m_files.isValid());
    QVERIFY(m_core.installTestTemplates());
    QVERIFY(Lib(m_core.templateFolder()).addShapeTemplates());
    QVERIFY(m_core.start());

    m_window = createMainWindow(m_core.engine());
    QVERIFY(m_window);
    // The window takes no mouse input for its first half second.
    QVERIFY(waitForStartupMask(m_window));
}

// Runs even when initTestCase() has failed; m_window may then be null, which delete accepts. The
// window goes before m_core.stop() because it lives in the core's engine.
void TestZMainTitleBar::cleanupTestCase()
{
    delete m_window;
    m_window = nullptr;
    m_core.stop();
}

// A failed check here makes Qt Test skip the test itself. The history has to be at its saved
// state, or the title would start with its mark and closing a document could ask about changes.
void TestZMainTitleBar::init()
{
    QVERIFY(m_window);
    closeDocument();
    QVERIFY(history().isSaved());
}

void TestZMainTitleBar::linuxWindowOpensMaximised()
{
    // This is the Linux build: the window has no buttons of its own and opens maximised.
    QVERIFY(uiStyle().isMainWindowMax());
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->windowStates() & Qt::WindowMaximized);
    // findChild() goes by objectName and finds hidden items as well. The button does exist; it is
    // the visibility of its parent, which holds it, that shows whether the buttons are offered.
    QObject *buttons = m_window->findChild<QObject *>(QStringLiteral("maximizeButton"));
    QVERIFY(buttons);
    QVERIFY(!buttons->parent()->property("visible").toBool());
}

void TestZMainTitleBar::menuTitlesAndWhenEnabled()
{
    // Gives one string a menu, its title followed by '+' or '-', such as "文件+" for an enabled File
    // menu. One comparison then checks the titles, their order and their states together.
    const QString enabledStates = QStringLiteral("arr(titleBar.menuBar.menus).map(function(m) { "
                                                 "return m.title + (m.enabled ? '+' : '-') })");
    QCOMPARE(evaluate(enabledStates).toStringList(),
             QStringList({ "文件+", "编辑-", "布局-", "形状-", "滤镜-", "变形-", "收藏+", "窗口-",
                           "帮助+" }));

    // An open document enables 编辑, 布局 and 窗口; the three menus that work on a selection stay
    // disabled.
    QVERIFY(document().create());
    QCOMPARE(evaluate(enabledStates).toStringList(),
             QStringList({ "文件+", "编辑+", "布局+", "形状-", "滤镜-", "变形-", "收藏+", "窗口+",
                           "帮助+" }));
    // One selected object enables the Filter and Morph menus.
    ZSymbol *symbol = placeSymbol(Lib::visualGuid());
    QVERIFY(symbol);
    // The symbol has a plain visual, not a shape, so 形状 stays '-' below while 滤镜 and 变形 change to
    // '+'.
    designer().select(symbol, true);
    QVERIFY(designer().singleSelection());
    QCOMPARE(evaluate(enabledStates).toStringList(),
             QStringList({ "文件+", "编辑+", "布局+", "形状-", "滤镜+", "变形+", "收藏+", "窗口+",
                           "帮助+" }));
    // The blur submenu holds the four blur entries.
    QCOMPARE(evaluate(QStringLiteral("var blur = arr(titleBar.menuBar.menus[4].items).filter("
                                     "function(i) { return i.title === '模糊' })[0];"
                                     "blur.items.length"))
                 .toInt(),
             4);
}

void TestZMainTitleBar::everyEntryShowsAnAction()
{
    // Entries (type 1) without an action, named by their menu and position; the recent
    // documents submenu makes its own entries.
    const QString script = QStringLiteral(R"(
        var missing = []
        function check(menu, name) {
            for (var i = 0; i < menu.items.length; ++i) {
                var item = menu.items[i]
                if (item.type === 2 && item.objectName !== "recentFilesMenu")
                    check(item, name + "/" + item.title)
                else if (item.type === 1 && !item.action)
                    missing.push(name + " " + i)
            }
        }
        arr(titleBar.menuBar.menus).forEach(function(m) { check(m, m.title) })
        check(contextMenu, "selection")
        check(contextMenuNoSelection, "no selection")
        missing
    )");
    // check() walks into submenus (type 2) and lengthens the name with a slash each time. An entry
    // without an action at index 3 of the File menu would be listed here as "文件 3".
    QCOMPARE(evaluate(script).toStringList(), QStringList());
    // The selection menu names four actions its own way.
    QCOMPARE(
        evaluate(QStringLiteral("[zActions.composeShapeAction, zActions.uncomposeShapeAction,"
                                " zActions.morphAction, zActions.shearAction].map(function(a) {"
                                "    return arr(contextMenu.items).filter(function(i) {"
                                "        return i.action === a })[0].text })"))
            .toStringList(),
        QStringList({ "形状合并", "形状拆分", "自由变换", "投影变换" }));
}

// The names in the first column stand for the two symbols the test places, given in the order they
// are selected.
void TestZMainTitleBar::shapeMenuFollowsFirstSelectedSymbol_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("nothing") << QStringList() << false;
    QTest::newRow("one shape") << QStringList({ "shape" }) << true;
    QTest::newRow("one plain visual") << QStringList({ "plain" }) << false;
    // This row and the next select the same two symbols in opposite orders: the menu follows the
    // first one, so a shape in second place does not enable it.
    QTest::newRow("shape first") << QStringList({ "shape", "plain" }) << true;
    QTest::newRow("shape second") << QStringList({ "plain", "shape" }) << false;
}

void TestZMainTitleBar::shapeMenuFollowsFirstSelectedSymbol()
{
    QFETCH(QStringList, selected);
    QFETCH(bool, enabled);
    QVERIFY(document().create());
    ZSymbol *shape = placeSymbol(Lib::rectangleShapeGuid());
    ZSymbol *plain = placeSymbol(Lib::visualGuid());
    QVERIFY(shape && plain);
    QVERIFY(shape->isShapeVisual());
    QVERIFY(!plain->isShapeVisual());

    // Keeps the order of the row, since which symbol comes first is what the test is about.
    QList<QObject *> selection;
    for (const QString &name : selected)
        selection << (name == QLatin1String("shape") ? shape : plain);
    designer().unselectAll();
    designer().select(selection, true);
    // value(0) gives null for an empty list, so the "nothing" row expects firstSelected() to be
    // null rather than reading past the end.
    QCOMPARE(designer().firstSelected(), selection.value(0));
    // Index 3 is 形状, the fourth title in the menu bar.
    QCOMPARE(evaluate(QStringLiteral("titleBar.menuBar.menus[3].enabled")).toBool(), enabled);
}

// The shape menu's "简化路径" leaves out the points of the selected path that lie on its edges,
// as one step of that name; a shape that is no editable path stays as it is.
void TestZMainTitleBar::shapeMenuSimplifiesPath()
{
    QVERIFY(document().create());
    ZSymbol *box = placeSymbol(Lib::rectangleShapeGuid());
    ZSymbol *symbol = placeSymbol(ZResource::defaltShapeGroup());
    QVERIFY(box && symbol);
    // Two casts lead to the points: the symbol's visual must be a ZStyleShape, and that shape's
    // geometry an editable ZShapePath.
    auto *path =
        qobject_cast<ZShapePath *>(qobject_cast<ZStyleShape *>(symbol->visual())->geometry());
    QVERIFY(path);
    QPainterPath outline;
    // A square with one point too many: (50, 0.5) lies half a unit off the straight top edge from
    // (0, 0) to (100, 0), near enough to count as lying on it.
    outline.addPolygon(QPolygonF({ { 0, 0 }, { 50, 0.5 }, { 100, 0 }, { 100, 100 }, { 0, 100 } }));
    outline.closeSubpath();
    path->setPath(outline);
    path->setRect(QRectF(0, 0, 100, 100));
    // Five points count as 15, three for each. Without the one near the top edge four remain,
    // which gives the 12 expected below.
    QCOMPARE(path->controlPointCount(), 15);
    const QString inMenu = QStringLiteral("arr(titleBar.menuBar.menus[3].items).some(function(i) {"
                                          "    return i.action === zActions.simplifyPathAction })");
    // Shows that the Shape menu holds this very action, so triggering the action below does what
    // choosing the entry would.
    QVERIFY(evaluate(inMenu).toBool());

    designer().select(box, true);
    // The rectangle is a shape but no editable path: the action is enabled for it, and yet
    // triggering it must add no undo step.
    QVERIFY(evaluate(QStringLiteral("zActions.simplifyPathAction.enabled")).toBool());
    evaluate(QStringLiteral("zActions.simplifyPathAction.trigger()"));
    QCOMPARE(history().undoStack()->count(), 0);

    designer().select(symbol, true);
    evaluate(QStringLiteral("zActions.simplifyPathAction.trigger()"));
    QCOMPARE(path->controlPointCount(), 12);
    QCOMPARE(history().undoStack()->count(), 1);
    QCOMPARE(history().undoText(), QStringLiteral("简化路径"));
    // A single undo brings back the left-out point, so the whole simplification was one step.
    QVERIFY(history().undo());
    QCOMPARE(path->controlPointCount(), 15);
}

// "told" is the message expected in the status line; an empty one means the request is carried
// out.
void TestZMainTitleBar::shapeMenuTellsRefusals_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("guid");
    QTest::addColumn<QString>("told");
    const QString refused = QStringLiteral("所选符号中没有形状，或合并后没有轮廓：形状未改变");
    QTest::newRow("intersection of shapes that do not meet")
        << "mergeIntersectShapeAction" << Lib::rectangleShapeGuid() << refused;
    QTest::newRow("union of symbols that are no shapes")
        << "mergeUniteShapeAction" << Lib::visualGuid() << refused;
    // The same two rectangles as in the first row: apart from each other they have no common area,
    // so their intersection is refused, but their union still has an outline.
    QTest::newRow("union of shapes that do not meet")
        << "mergeUniteShapeAction" << Lib::rectangleShapeGuid() << QString();
}

// A shape menu entry whose request the history refuses changes nothing, and the status line
// (which shows the logger's messages) says why; a request carried out says nothing.
void TestZMainTitleBar::shapeMenuTellsRefusals()
{
    QFETCH(QString, action);
    QFETCH(QString, guid);
    QFETCH(QString, told);
    QVERIFY(document().create());
    ZSymbol *first = placeSymbol(guid);
    ZSymbol *second = placeSymbol(guid);
    QVERIFY(first && second);
    // Moves the second symbol 5000 units away both ways, so that the two do not meet; left in
    // place they would lie on top of each other.
    second->setPosition(first->position() + QPointF(5000, 5000));
    designer().select(QList<ZSymbol *> { first, second }, true);
    const QString entry = QStringLiteral("zActions.") + action;
    QVERIFY(evaluate(entry + QStringLiteral(".enabled")).toBool());
    // Starts listening just before the trigger, so messages from placing and selecting the symbols
    // are not counted.
    QSignalSpy messages(&logger(), &ZLogger::infoChanged);
    evaluate(entry + QStringLiteral(".trigger()"));
    // Exactly one of the two happens: a request carried out adds one undo step and no message, a
    // refused one adds no step and one message.
    QCOMPARE(history().undoStack()->count(), told.isEmpty() ? 1 : 0);
    QCOMPARE(messages.count(), told.isEmpty() ? 0 : 1);
    if (!told.isEmpty())
        QCOMPARE(messages.first().first().toString(), told);
}

void TestZMainTitleBar::helpMenuFollowsLogin()
{
    // The login entry's text, and whether the register entry shows.
    const QString state =
        QStringLiteral("var items = arr(titleBar.menuBar.menus[8].items);"
                       "function entry(action) { return items.filter(function(i) {"
                       "    return i.action === action })[0] }"
                       "[entry(zActions.userLoginAction).text,"
                       " entry(zActions.userRegisterAction).visible ? 'register' : 'no register']");
    QCOMPARE(evaluate(state).toStringList(), QStringList({ "Login", "register" }));
    // The script sets the property and then reads it back, so the check sees the value that User
    // really holds.
    QVERIFY(evaluate(QStringLiteral("User.logined = true; User.logined")).toBool());
    QCOMPARE(evaluate(state).toStringList(), QStringList({ "Exit Login", "no register" }));
    // Logging out asks first; a cancelled question keeps the login.
    QObject *loader = evaluate(QStringLiteral("zDialogSet.messageLoader")).value<QObject *>();
    QVERIFY(loader);
    // The closing "true" is the script's value: it is reached when trigger() has returned without
    // an error, so a script that throws fails the check.
    QVERIFY(evaluate(QStringLiteral("zActions.userLoginAction.trigger(); true")).toBool());
    QTRY_VERIFY(loader->property("item").value<QObject *>());
    // A QPointer, because the loader may delete the dialog once it is answered; the pointer then
    // turns null instead of dangling.
    QPointer<QObject> question = loader->property("item").value<QObject *>();
    QTRY_VERIFY(question->property("visible").toBool());
    QCOMPARE(question->property("msg").toString(), QStringLiteral("确定退出登录吗？"));
    QVERIFY(QMetaObject::invokeMethod(question, "cancelRequested"));
    // Either sign will do: the dialog may already be deleted, or still exist but be hidden.
    QTRY_VERIFY(question.isNull() || !question->property("visible").toBool());
    QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
    // Logs out directly, without the question, so that the tests after this one start logged out
    // again.
    QVERIFY(!evaluate(QStringLiteral("User.logined = false; User.logined")).toBool());
    QCOMPARE(evaluate(state).toStringList(), QStringList({ "Login", "register" }));
}

void TestZMainTitleBar::titleMarksUnsavedChanges()
{
    QObject *titler = m_window->findChild<QObject *>(QStringLiteral("titler"));
    QVERIFY(titler);
    QCOMPARE(titler->property("text").toString(), QString());
    QVERIFY(document().create());
    const QString name = document().displayName();
    QVERIFY(!name.isEmpty());
    QCOMPARE(titler->property("text").toString(), name);
    // Any undo step takes the history away from its saved state; this one changes no more than the
    // stage's objectName.
    history().push(new ZTestCommands::PropertyCommand(document().mainStage(), "objectName",
                                                      QStringLiteral("changed")));
    QCOMPARE(titler->property("text").toString(), name + QLatin1Char('*'));
    // Undoing returns the history to its saved state, which removes the star and also meets the
    // isSaved() check in init() before the next test.
    history().undo();
    QCOMPARE(titler->property("text").toString(), name);
}

void TestZMainTitleBar::recentDocumentsSubmenu()
{
    const QString recent = kRecentMenu;
    // The entries' texts and enabled states, the separator as "|".
    const QString entries = QStringLiteral("arr(%1.items).filter(function(i) { return i.visible })"
                                           ".map(function(i) { return i.type === 0 ? '|'"
                                           " : i.text + (i.enabled ? '+' : '-') })")
                                .arg(recent);
    // The list outlasts closing a document, so entries of other tests have to go before the exact
    // comparisons below.
    document().clearRecentDocuments();
    QCOMPARE(evaluate(recent + QStringLiteral(".title")).toString(),
             QStringLiteral("最近使用的文档"));
    QVERIFY(!evaluate(recent + QStringLiteral(".enabled")).toBool());
    // With no documents the separator is hidden as well, which leaves the disabled "清除" alone.
    QCOMPARE(evaluate(entries).toStringList(), QStringList({ "清除-" }));

    // Names that a URL built by hand would spoil.
    const QString first = writeDocument(QStringLiteral("Harbour plan #1.zis"));
    const QString second = writeDocument(QStringLiteral("Harbour 100%.zis"));
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    QVERIFY(document().open(QUrl::fromLocalFile(first)));
    QVERIFY(document().open(QUrl::fromLocalFile(second)));
    closeDocument();
    QTRY_VERIFY(evaluate(recent + QStringLiteral(".enabled")).toBool());
    // The newest comes first: second was opened after first, so it stands at the top.
    QCOMPARE(evaluate(entries).toStringList(),
             QStringList({ second + "+", first + "+", "|", "清除+" }));

    // An entry opens its document.
    QVERIFY(evaluate(recent + QStringLiteral(".items[1].trigger(); true")).toBool());
    QTRY_COMPARE(document().url(), QUrl::fromLocalFile(first));
    // The entry of the open document, now the newest, only says so.
    QCOMPARE(evaluate(recent + QStringLiteral(".items[0].text")).toString(), first);
    QVERIFY(evaluate(recent + QStringLiteral(".items[0].trigger(); true")).toBool());
    QObject *loader = evaluate(QStringLiteral("zDialogSet.messageLoader")).value<QObject *>();
    QVERIFY(loader);
    QTRY_VERIFY(loader->property("item").value<QObject *>());
    // The loader makes a new dialog for each message, so the pointer is fetched anew after each
    // trigger.
    QPointer<QObject> warning = loader->property("item").value<QObject *>();
    QTRY_VERIFY(warning->property("visible").toBool());
    QCOMPARE(warning->property("msg").toString(), QStringLiteral("文件已经打开"));
    warning->setProperty("visible", false);
    // Hiding the dialog unloads it. Waiting for that here keeps the next message from being
    // mistaken for this one.
    QTRY_VERIFY(warning.isNull());
    // Had the entry tried to open the file again, the question about saving could have come up;
    // its loader must be empty.
    QVERIFY(!evaluate(QStringLiteral("remindDocumentSaveDlg.item")).value<QObject *>());
    QCOMPARE(document().url(), QUrl::fromLocalFile(first));
    // Once its file is deleted, the same entry says that what is open is an unsaved copy.
    QVERIFY(QFile::remove(first));
    QVERIFY(evaluate(recent + QStringLiteral(".items[0].trigger(); true")).toBool());
    QTRY_VERIFY(loader->property("item").value<QObject *>());
    warning = loader->property("item").value<QObject *>();
    QTRY_VERIFY(warning->property("visible").toBool());
    QCOMPARE(warning->property("msg").toString(),
             QStringLiteral("文件已被移动或删除，当前打开的是未保存的副本"));
    warning->setProperty("visible", false);
    QTRY_VERIFY(warning.isNull());
    QCOMPARE(document().url(), QUrl::fromLocalFile(first));
    closeDocument();

    // "清除" empties the list, and the submenu follows.
    QVERIFY(
        evaluate(recent + QStringLiteral(".items[%1.items.length - 1].trigger(); true").arg(recent))
            .toBool());
    // Read through the property system as plain objects, so the test needs no knowledge of the
    // entries' type.
    QVERIFY(document().property("recentDocuments").value<QList<QObject *>>().isEmpty());
    QVERIFY(!evaluate(recent + QStringLiteral(".enabled")).toBool());
    QCOMPARE(evaluate(entries).toStringList(), QStringList({ "清除-" }));
}

void TestZMainTitleBar::recentEntryOutlivesItsListEntry()
{
    // A save puts its file first in the recent list at once, deleting the entry the file had,
    // but tells the list's views only once the saved page's preview is stored: never, when the
    // document closes before the preview is taken. The menu's entry then outlives the list
    // entry it was made from, and still opens its file.
    document().clearRecentDocuments();
    const QString path = writeDocument(QStringLiteral("Quay.zis"));
    QVERIFY(!path.isEmpty());
    QVERIFY(document().open(QUrl::fromLocalFile(path)));
    QCOMPARE(evaluate(kRecentMenu + QStringLiteral(".items[0].text")).toString(), path);
    // Made after open(), which changes the list itself, so the spy hears the save alone.
    QSignalSpy told(&document(), &ZDocument::recentDocumentsChanged);
    QVERIFY(document().save(QUrl(), false));
    // Follows the save with no wait in between, so the preview has not been taken yet. A wait here
    // would let the list tell its views, and the case would be lost.
    document().close();
    // The list's old entry goes once control is back in an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The spy is empty: the menu was not told of the change and still holds the entry it made
    // before the save.
    QVERIFY(told.isEmpty());
    QCOMPARE(evaluate(kRecentMenu + QStringLiteral(".items[0].text")).toString(), path);

    QVERIFY(evaluate(kRecentMenu + QStringLiteral(".items[0].trigger(); true")).toBool());
    QTRY_COMPARE(document().url(), QUrl::fromLocalFile(path));
}

void TestZMainTitleBar::recentEntryOfAGoneFile()
{
    // An entry whose file has gone says so and asks whether to take it out of the list; "取消"
    // keeps it, "确定" takes it out. The open document stays as it is either way.
    document().clearRecentDocuments();
    const QString gone = writeDocument(QStringLiteral("Moved away.zis"));
    const QString kept = writeDocument(QStringLiteral("Still here.zis"));
    QVERIFY(!gone.isEmpty() && !kept.isEmpty());
    QVERIFY(document().open(QUrl::fromLocalFile(gone)));
    QVERIFY(document().open(QUrl::fromLocalFile(kept)));
    // Deleted after both documents were opened, so "gone" is in the list behind "kept", and "kept"
    // is the open document.
    QVERIFY(QFile::remove(gone));
    // The paths in the list, newest first. An entry's url property is compared as a plain path
    // here, not as a file URL.
    const auto listed = [] {
        QStringList paths;
        for (QObject *entry : document().property("recentDocuments").value<QList<QObject *>>())
            paths << entry->property("url").toString();
        return paths;
    };
    QCOMPARE(listed(), QStringList({ kept, gone }));
    QObject *loader = evaluate(QStringLiteral("zDialogSet.messageLoader")).value<QObject *>();
    QVERIFY(loader);

    // The cancel has to come first: it leaves the entry in place, so the second round can trigger
    // the same items[1] and accept.
    for (const char *answer : { "cancelRequested", "acceptRequested" }) {
        QCOMPARE(evaluate(kRecentMenu + QStringLiteral(".items[1].text")).toString(), gone);
        QVERIFY(evaluate(kRecentMenu + QStringLiteral(".items[1].trigger(); true")).toBool());
        QTRY_VERIFY(loader->property("item").value<QObject *>());
        QPointer<QObject> question = loader->property("item").value<QObject *>();
        QTRY_VERIFY(question->property("visible").toBool());
        const QString message = question->property("msg").toString();
        // Checks the key words and the path but not the whole sentence; on failure the log shows
        // the message that came.
        QVERIFY2(message.contains(QStringLiteral("找不到文件")) && message.contains(gone),
                 qPrintable(message));
        QCOMPARE(question->property("yesButtonLabel").toString(), QStringLiteral("确定"));
        QVERIFY(!question->property("disableCancel").toBool());
        QVERIFY(QMetaObject::invokeMethod(question, answer));
        QTRY_VERIFY(question.isNull() || !question->property("visible").toBool());
        QCOMPARE(document().url(), QUrl::fromLocalFile(kept));
        // Neither answer may bring the file back, for instance by saving something to its path.
        QVERIFY(!QFileInfo::exists(gone));
    }
    QCOMPARE(listed(), QStringList({ kept }));
    QCOMPARE(evaluate(kRecentMenu + QStringLiteral(".items[0].text")).toString(), kept);
    // One document, the separator and "清除" make three.
    QCOMPARE(evaluate(kRecentMenu + QStringLiteral(".items.length")).toInt(), 3);
}

void TestZMainTitleBar::doubleClickTogglesMaximised()
{
    QQuickItem *logo = m_window->findChild<QQuickItem *>(QStringLiteral("logo"));
    QVERIFY(logo);
    // Mouse events take window coordinates, so the middle of the logo is mapped from the item to
    // the scene. The point is used for both double clicks and so needs the logo to keep its place
    // when the window changes size.
    const QPoint onLogo =
        logo->mapToScene(QPointF(logo->width() / 2, logo->height() / 2)).toPoint();
    QVERIFY(uiStyle().isMainWindowMax());
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, onLogo);
    // The program's own flag and the state of the real window are checked separately; both are
    // waited for, as the window system may answer late.
    QTRY_VERIFY(!uiStyle().isMainWindowMax());
    QTRY_VERIFY(!(m_window->windowStates() & Qt::WindowMaximized));
    // The second double click proves the way back and leaves the window maximised, as it was
    // found.
    QTest::mouseDClick(m_window, Qt::LeftButton, Qt::NoModifier, onLogo);
    QTRY_VERIFY(uiStyle().isMainWindowMax());
    QTRY_VERIFY(m_window->windowStates() & Qt::WindowMaximized);
}

void TestZMainTitleBar::screenshotWithFileMenuOpen()
{
    QVERIFY(document().create());
    // Waits for a drawn frame so that the menu bar has its final layout before the click position
    // is worked out.
    QVERIFY(waitForFrame(m_window));
    // The File title's cell in the menu bar.
    const QVariantList cell =
        evaluate(QStringLiteral("var cell = titleBar.menuBar.menus[0].__visualItem;"
                                "var p = cell.mapToItem(null, cell.width / 2, cell.height / 2);"
                                "[p.x, p.y]"))
            .toList();
    // A failed script gives an empty list, so the size is checked before the two coordinates are
    // read.
    QCOMPARE(cell.size(), 2);
    const QPoint onFile(cell.at(0).toInt(), cell.at(1).toInt());
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, onFile);
    QTRY_VERIFY(evaluate(QStringLiteral("titleBar.menuBar.menus[0].__popupVisible")).toBool());
    // The popup being visible does not mean it is painted; without this wait the picture could
    // show an empty menu.
    QVERIFY(waitForFrameOfEveryWindow());

    // The menu is a window of its own: the screen's grab shows both.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    QVERIFY(!screen.isNull());
    // Beside the test program rather than in m_files, so the picture is still there after the run;
    // the next run overwrites it.
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("screenshots");
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("main-window-file-menu.png"));
    QVERIFY(screen.save(path));
    qInfo() << "screenshot:" << path;

    QTest::keyClick(m_window, Qt::Key_Escape);
    // Closes the popup by script as well, so the check below does not depend on the Escape key
    // reaching the menu.
    evaluate(QStringLiteral("titleBar.menuBar.menus[0].__dismissAndDestroy()"));
    QTRY_VERIFY(!evaluate(QStringLiteral("titleBar.menuBar.menus[0].__popupVisible")).toBool());
}

ZEKRA_TEST_MAIN(TestZMainTitleBar)
#include "tst_zmaintitlebar.moc"
