// The dialogs of the main window and the store window on the real core: each opens through
// the opener the window offers and is destroyed once it closes; the store takes the tool from
// the page view and gives the selection tool back when it is left.
#include "ZAppShell.h"
#include "ZCannedReplyServer.h"
#include "ZMainWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZTool.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"
#include "view/ZExplorer.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QWindow>

// Runs one main window over a started core and drives it with script text evaluated in that
// window, reading the results back as QVariant. The store server, the core and the window are set
// up once, in that order, and the tests share them, so a test closes the dialogs and documents it
// opened before the next one starts. Results that may arrive later are polled with the QTRY
// macros, while plain checks demand that the effect is already there. Where a button matters, a
// mouse click is sent to the centre of the item instead of calling its handler.
class TestZShellDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        // A store that takes requests and never answers: a refused connection would show the
        // store's "服务器连接失败" tip at a moment of its own, over the dialog or page under test
        // (the publish dialog closes on it).
        m_store.silent = true;
        QVERIFY(m_store.start());
        // The server is started first because its URL is read here, and the variable is set before
        // the core and the window exist, so that code reading it during their start-up already
        // finds the local server.
        qputenv("ZEKRA_STORE_URL", m_store.url().toUtf8());
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
    }

    void cleanupTestCase()
    {
        // The window was created from the core's engine, so it goes before the core is stopped. If
        // set-up failed before the window was made, the pointer is still null and the delete does
        // nothing.
        delete m_window;
        m_window = nullptr;
        m_core.stop();
    }

    // Each row holds three scripts: one that opens the dialog, one that names the object to watch,
    // and a condition on that object, which the condition calls "item".
    void openAndClose_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("check");

        // Five rows share each of these two loaders, so a non-null item does not tell which dialog
        // was loaded. The check column does that through a property value expected of the dialog.
        const QString documentLoader = "zDialogSet.documentLoader.item";
        const QString accountLoader = "zDialogSet.accountLoader.item";
        QTest::newRow("new document")
            << "zDialogSet.openCreateNewDocumentDialog()" << documentLoader << "item.width === 560";
        QTest::newRow("page size")
            << "zDialogSet.openSetPageSizeDialog()" << documentLoader << "item.height === 450";
        QTest::newRow("about") << "zDialogSet.openAboutDialog()" << documentLoader
                               << "item.caption === '关于Kestrow'";
        QTest::newRow("shortcuts")
            << "zDialogSet.openShortcutDialog()" << documentLoader << "item.height === 700";
        QTest::newRow("publish")
            << "zDialogSet.openPublishDialog({ name: 'pack', localPackage: null })"
            << documentLoader << "item.name === 'pack'";
        QTest::newRow("feedback") << "zDialogSet.openUserFeedbackDialog()" << accountLoader
                                  << "item.caption === '意见反馈'";
        QTest::newRow("version") << "zDialogSet.openVersionInfoDialog()" << accountLoader
                                 << "item.okBtnName === '更新'";
        QTest::newRow("login") << "zDialogSet.openLoginDlg()" << accountLoader
                               << "item.width === 667 && item.showLoginButton";
        QTest::newRow("register") << "zDialogSet.openRegisterDlg({})" << accountLoader
                                  << "item.height === 405";
        // The height is the same 405 as in the register row, so the check also requires that
        // neither button is shown.
        QTest::newRow("retrieve password")
            << "zDialogSet.openRetrievePasswordDlg()" << accountLoader
            << "!item.showLoginButton && !item.showCancelButton && item.height === 405";
        // The expected width follows the space available: with 1280 available it is 1280, with
        // 1920 it is capped at 1459. The row therefore does not depend on one screen size.
        QTest::newRow("welcome") << "welcomeDialog.open()"
                                 << "welcomeDialog.item"
                                 << "item.width === Math.min(1459, item.availableWidth)";
        // The data is set before opening; the check expects 'setCollectSymbol' to give the
        // classification 'Symbol' with editName off.
        QTest::newRow("favourites")
            << "favorityDialog.data = 'setCollectSymbol'; favorityDialog.open()"
            << "favorityDialog.item"
            << "item.classification === 'Symbol' && !item.editName";
        QTest::newRow("font warning") << "fontWarinigDialog.open(['Song', 'Hei', 'Kai'])"
                                      << "fontWarinigDialog.item"
                                      << "item.fonts.length === 3";
        QTest::newRow("resource manager") << "managerDialog.openWithType(8)"
                                          << "managerDialog.item"
                                          << "item.packageType === 8";
        // Any pending command is dropped first, so the reminder does not open with one left from
        // elsewhere. The label is compared with its translation, which keeps the row independent
        // of the language in use.
        QTest::newRow("remind to save")
            << "ShellCommands.dropPending(); remindDocumentSaveDlg.open()"
            << "remindDocumentSaveDlg.item"
            << "item.yesButtonLabel === qsTr('Save') && !item.disableClose";
    }

    void openAndClose()
    {
        QFETCH(QString, open);
        QFETCH(QString, item);
        QFETCH(QString, check);
        evaluate(open);
        // The null test comes first so that "visible" is not read from a null item while the
        // loader has nothing yet.
        QTRY_VERIFY(evaluate(item + " !== null && " + item + ".visible").toBool());
        QWindow *dialog = qobject_cast<QWindow *>(evaluate(item).value<QObject *>());
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // The condition is wrapped in a function whose parameter is "item". For the page size row
        // this evaluates (function(item) { return item.height === 450
        // })(zDialogSet.documentLoader.item).
        QVERIFY(evaluate("(function(item) { return " + check + " })(" + item + ")").toBool());
        evaluate(item + ".close()");
        // Waiting for null matters to the next row too: with a shared loader, a dialog still
        // present would satisfy that row's first wait. The dialog pointer must not be used after
        // this.
        QTRY_VERIFY(evaluate(item + " === null").toBool());
    }

    // What the core asks of the shell reaches the window made by the shared helper as it
    // reaches the program's: the wait indicator shows and goes, the font warning lists the
    // missing fonts. Attaching the shell again keeps the one the window is bound to.
    void coreRequestsReachTheWindow()
    {
        ZAppShell *shell = ZAppShell::attach(m_core.engine());
        QCOMPARE(ZAppShell::attach(m_core.engine()), shell);
        // The cast gives both sides the same pointer type, as QCOMPARE needs, and compares the
        // base class address.
        QCOMPARE(ZShellHost::installed(), static_cast<ZShellHost *>(shell));

        zekra().showWaitProgress();
        // There is no retry here, so the overlay must already be active when showWaitProgress
        // returns; the same holds for hiding it.
        QVERIFY(evaluate("progressOverlay.active").toBool());
        zekra().hideWaitProgress();
        QVERIFY(!evaluate("progressOverlay.active").toBool());

        zekra().showFontWarning({ QStringLiteral("Song"), QStringLiteral("Hei") });
        QTRY_VERIFY(evaluate("fontWarinigDialog.item !== null").toBool());
        // Joining the list checks the number of fonts, their names and their order in one
        // comparison.
        QCOMPARE(evaluate("fontWarinigDialog.item.fonts.join('|')").toString(),
                 QStringLiteral("Song|Hei"));
        evaluate("fontWarinigDialog.item.close()");
        QTRY_VERIFY(evaluate("fontWarinigDialog.item === null").toBool());
    }
    // The store takes the tool away from the page view and, when it is left by its way back,
    // makes the selection tool current again.
    void storeWindow()
    {
        QVERIFY(document().create());
        QTRY_COMPARE(evaluate("uiManager.topPanelName").toString(), QString());
        evaluate("Selector.isUsing = true");
        // Without a current tool at this point, the later check that the store removed it would
        // pass without proving anything.
        QVERIFY(explorer() && explorer()->currentTool());

        // The panel to return to is set before the store is entered; the empty name is what
        // topPanelName must hold again after the back button is clicked.
        evaluate("uiManager.storeBackPanel = ''; uiManager.topPanelName = 'Store'");
        QTRY_VERIFY(evaluate("storeLoader.item !== null").toBool());
        QVERIFY(!explorer()->currentTool());
        QCOMPARE(evaluate("storeLoader.item.width === zMainWindow.getContent().width").toBool(),
                 true);

        QQuickItem *back = storeItem()->findChild<QQuickItem *>(QStringLiteral("backButton"));
        QVERIFY(back);
        // The centre is converted from the button's own coordinates to those of the window, which
        // mouseClick expects. A 40 by 20 button at (10, 10) in the scene is clicked at (30, 20).
        const QPointF centre = back->mapToScene(QPointF(back->width() / 2, back->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QTRY_VERIFY(evaluate("storeLoader.item === null").toBool());
        QCOMPARE(evaluate("uiManager.topPanelName").toString(), QString());
        QVERIFY(evaluate("Selector.isUsing").toBool());
        document().close();
    }

    // The save reminder carries out its pending command after "Not save" at once, and after
    // "Save" on a new document once the save file dialog has saved it. A save that fails keeps
    // the document open and the command pending.
    void reminderRunsPendingCommand_data()
    {
        // The columns are the object name of the reminder's button, the target file relative to a
        // temporary folder, and whether the document ends up closed. An empty target means that no
        // file dialog is expected.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("not save") << "closeButton"
                                  << "" << true;
        QTest::newRow("save to a new file") << "yesButton"
                                            << "new.zis" << true;
        QTest::newRow("save fails") << "yesButton"
                                    << "notAFolder/new.zis" << false;
    }

    void reminderRunsPendingCommand()
    {
        QFETCH(QString, button);
        QFETCH(QString, saveAs);
        QFETCH(bool, closes);
        QTemporaryDir files;
        // A file where the folder of the failing target should be.
        QFile blocker(files.filePath("notAFolder"));
        // Opening for writing creates the file, so "notAFolder/new.zis" has a regular file where
        // its parent folder should be and cannot be created, whatever the user's permissions. The
        // other rows are not affected.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        QVERIFY(document().create());
        // The edit makes the history unsaved, which is the state in which closing has to ask
        // first.
        evaluate("History.modifyItemAttribute(Document.mainStage, 'opacity', 0.5)");
        QVERIFY(!evaluate("History.isSaved").toBool());
        evaluate("zActions.closeDocument()");
        QTRY_VERIFY(evaluate("remindDocumentSaveDlg.item !== null").toBool());
        QCOMPARE(evaluate("remindDocumentSaveDlg.item.pendingCommand").toString(),
                 QStringLiteral("CloseDocument"));
        QWindow *reminder =
            qobject_cast<QWindow *>(evaluate("remindDocumentSaveDlg.item").value<QObject *>());
        QVERIFY(QTest::qWaitForWindowExposed(reminder));
        QVERIFY2(clickChild(reminder, button), qPrintable(button));
        QTRY_VERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());

        if (!saveAs.isEmpty()) {
            // The file dialog must already be open once the reminder is gone, and it must have
            // taken over the pending command.
            QCOMPARE(evaluate("saveFileDialog.isOpen").toBool(), true);
            QCOMPARE(evaluate("saveFileDialog.title").toString(), QStringLiteral("保存文档"));
            QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                     QStringLiteral("CloseDocument"));
            const QUrl target = QUrl::fromLocalFile(files.filePath(saveAs));
            // The answer is expected to return true in the failing row as well, so it does not
            // report whether the save worked. The file on disk shows that: it must exist exactly
            // when the row expects the document to close.
            QVERIFY(evaluate("saveFileDialog.answer('" + target.toString() +
                             "', saveFileDialog.documentFilter)")
                        .toBool());
            QCOMPARE(QFile::exists(target.toLocalFile()), closes);
        }
        if (closes) {
            QTRY_VERIFY(document().empty());
            return;
        }
        // A retrying check for "still open" would succeed at once, so delayed events get their
        // chance to close the document before it is examined.
        QVERIFY(waitForDelayedEvents());
        QVERIFY(!document().empty());
        QVERIFY(!evaluate("History.isSaved").toBool());
        QCOMPARE(evaluate("saveFileDialog.pendingCommand").toString(),
                 QStringLiteral("CloseDocument"));
        // The command was kept on purpose, so it is dropped here and does not stay pending for
        // later tests.
        evaluate("ShellCommands.dropPending()");
        document().close();
    }

    // The new document dialog creates a document of the size last accepted.
    void newDocumentTakesRememberedSize()
    {
        // The remembered size is written before the dialog opens, and the dialog is accepted
        // untouched, so 640 by 480 can only come from these keys.
        evaluate("Zekra.setKeyValue('page_default_width_key', 640);"
                 "Zekra.setKeyValue('page_default_height_key', 480)");
        evaluate("zDialogSet.openCreateNewDocumentDialog()");
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item !== null").toBool());
        QWindow *dialog =
            qobject_cast<QWindow *>(evaluate("zDialogSet.documentLoader.item").value<QObject *>());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(clickChild(dialog, QStringLiteral("okButton")));
        QTRY_VERIFY(!document().empty());
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
        QCOMPARE(evaluate("Designer.designPage.width").toDouble(), 640.0);
        QCOMPARE(evaluate("Designer.designPage.height").toDouble(), 480.0);
        document().close();
    }

    // Opening the document that is already open only says so.
    void openingTheOpenDocumentWarns()
    {
        QTemporaryDir files;
        const QUrl url = QUrl::fromLocalFile(files.filePath("open.zis"));
        QVERIFY(document().create());
        // Saving gives the open document a file, and the same URL is then passed to the open
        // action.
        QVERIFY(document().save(url, false));
        evaluate("zActions.openDocumentWidthUrl('" + url.toString() + "')");
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item !== null").toBool());
        QCOMPARE(evaluate("zDialogSet.messageLoader.item.msg").toString().toUtf8(),
                 QByteArray("文件已经打开"));
        // The reminder must stay away: the request ends with the message and does not go on to ask
        // about saving.
        QCOMPARE(evaluate("remindDocumentSaveDlg.item === null").toBool(), true);
        evaluate("zDialogSet.messageLoader.item.close()");
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        document().close();
    }

private:
    // Returns false if no such child exists or it is hidden, since a click at a hidden item's
    // position would land on whatever else is there. Callers wait until the window is exposed
    // before clicking.
    bool clickChild(QWindow *window, const QString &name)
    {
        QQuickItem *item = window->findChild<QQuickItem *>(name);
        if (!item || !item->isVisible())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    QQuickItem *storeItem() const
    {
        return qobject_cast<QQuickItem *>(evaluate("storeLoader.item").value<QObject *>());
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    // Members are destroyed in reverse order, so the server outlives the core that may still hold
    // connections to it.
    ZCannedReplyServer m_store;
    ZekraCoreFixture m_core;
    // Owned by this class, but deleted in cleanupTestCase and not by a destructor.
    QQuickWindow *m_window = nullptr;
};

// The moc include after it is needed because a Q_OBJECT class defined in a source file has its
// meta-object code generated separately; without it the program would not link.
ZEKRA_TEST_MAIN(TestZShellDialogs)
#include "tst_zshelldialogs.moc"
