// The welcome dialog on the real core and main window: its recent documents (saved by the
// test) open, stay or leave the list as the user asks, a collected document template makes a
// new document from it, and the main window's keys of New, Open and Quit work on it.
#include "ZMainWindowTest.h"
#include "ZQuickItems.h"
#include "ZTestTemplateLibrary.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "document/ZDocument.h"
#include "document/ZStage.h"
#include "resource/ZResource.h"
#include "runtime/ZekraCore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopedPointer>
#include <QScreen>
#include <QTemporaryDir>

namespace {

using Library = ZTestTemplateLibrary;

const QString kPackage = QStringLiteral("E0000000-0000-4000-8000-000000000001");
const QString kDocument = QStringLiteral("E2000000-0000-4000-8000-000000000001");
const QString kMain = QStringLiteral("E1000000-0000-4000-8000-000000000001");

} // namespace

class TestZWelcomeDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_files.isValid());
        QVERIFY(m_core.installTestTemplates());
        QVERIFY(m_core.start());

        // A collected document whose main stage is the collected stage "Cover".
        const QString package = Library::packageFolder(m_core.resourceFolder(), kPackage);
        QVERIFY(Library::addPackage(m_core.resourceFolder(), kPackage, QStringLiteral("Mine")));
        QScopedPointer<ZStage> stage(new ZStage);
        stage->setName(QStringLiteral("Cover"));
        stage->setSwitcher(QStringLiteral("cover-switcher"));
        QVERIFY(Library::addCollectedStage(package, QStringLiteral("Stages"), kMain, stage.data()));
        QVERIFY(Library::addCollectedDocument(package, QStringLiteral("Documents"), kDocument,
                                              kMain, QString(), QString()));
        resource().uninitialize();
        QVERIFY(resource().initialize(QUrl::fromLocalFile(m_core.templateFolder()),
                                      QUrl::fromLocalFile(m_core.resourceFolder())));

        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        // The main window shows the welcome dialog itself when it starts without a document.
        QVERIFY(closeWelcomeDialog(m_window));
    }

    void cleanupTestCase()
    {
        delete m_window;
        m_window = nullptr;
        document().close();
        m_core.stop();
    }

    void cleanup()
    {
        if (evaluate("remindDocumentSaveDlg.item !== null").toBool())
            evaluate("remindDocumentSaveDlg.item.close()");
        QVERIFY(closeWelcomeDialog(m_window));
        QTRY_VERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());
    }

    // Without recent documents the left list holds only the new-document tile; a click on it
    // asks for the new-document dialog and closes the welcome dialog.
    void noRecentDocuments()
    {
        evaluate("Document.clearRecentDocuments()");
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        QCOMPARE(recentCount(), 1);
        QVERIFY(visibleTiles(welcome, "recentTile").isEmpty());
        QVERIFY(click(welcome, findVisible(welcome->contentItem(), "newDocumentTile")));
        QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item !== null").toBool());
        QCOMPARE(evaluate("zDialogSet.documentLoader.item.width").toInt(), 560);
        evaluate("zDialogSet.documentLoader.item.close()");
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
    }

    // Two saved documents are listed, newest first. A click on the open one only shows the
    // page, says it is open (as the recent menu and File, Open say) and leaves the dialog open;
    // with unsaved changes a click on the other asks the save reminder to open it; once saved, a
    // click opens it and closes the dialog.
    void recentDocumentClicks()
    {
        const QString first = saveNewDocument(QStringLiteral("first.zis"));
        const QString second = saveNewDocument(QStringLiteral("second.zis"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(document().open(QUrl::fromLocalFile(second)));

        evaluate("uiManager.topPanelName = 'Welcome'");
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        QCOMPARE(recentCount(), 3);
        QVERIFY(click(welcome, recentTile(welcome, second)));
        QCOMPARE(evaluate("uiManager.topPanelName").toString(), QString());
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item !== null").toBool());
        QCOMPARE(evaluate("zDialogSet.messageLoader.item.msg").toString(),
                 QStringLiteral("文件已经打开"));
        evaluate("zDialogSet.messageLoader.item.visible = false");
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        // What the click queued has run: posted calls and the designer's delayed events.
        QCoreApplication::processEvents();
        QVERIFY(waitForDelayedEvents());
        QVERIFY(evaluate("welcomeDialog.item !== null && welcomeDialog.item.visible").toBool());
        QVERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());

        evaluate("History.modifyItemAttribute(Document.mainStage, 'opacity', 0.5)");
        QVERIFY(!evaluate("History.isSaved").toBool());
        QVERIFY(click(welcome, recentTile(welcome, first)));
        QTRY_VERIFY(evaluate("remindDocumentSaveDlg.item !== null").toBool());
        QCOMPARE(evaluate("remindDocumentSaveDlg.item.pendingCommand").toString(),
                 QStringLiteral("OpenDocument"));
        QCOMPARE(evaluate("remindDocumentSaveDlg.item.needOpenUrl").toUrl(),
                 QUrl::fromLocalFile(first));
        QCOMPARE(document().url(), QUrl::fromLocalFile(second));
        evaluate("remindDocumentSaveDlg.item.close()");
        QTRY_VERIFY(evaluate("remindDocumentSaveDlg.item === null").toBool());

        evaluate("History.save('')");
        QTRY_VERIFY(evaluate("History.isSaved").toBool());
        QVERIFY(click(welcome, recentTile(welcome, first)));
        QTRY_COMPARE(document().url(), QUrl::fromLocalFile(first));
        QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());
    }

    // Each tile names its file under its preview. The tile of the open document whose file
    // was deleted meanwhile says that what is open is an unsaved copy, and the dialog stays.
    void openDocumentWhoseFileIsGone()
    {
        const QString gone = saveNewDocument(QStringLiteral("gone harbour.zis"));
        QVERIFY(!gone.isEmpty());
        QVERIFY(document().open(QUrl::fromLocalFile(gone)));
        QVERIFY(QFile::remove(gone));

        evaluate("uiManager.topPanelName = 'Welcome'");
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        QQuickItem *tile = recentTile(welcome, gone);
        QVERIFY(tile);
        QQuickItem *name = findVisible(tile, "recentTileName");
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), QStringLiteral("gone harbour.zis"));
        QVERIFY(name->y() >= tile->property("previewHeight").toReal());
        QVERIFY(name->y() + name->height() <= tile->height());

        QVERIFY(click(welcome, tile));
        QCOMPARE(evaluate("uiManager.topPanelName").toString(), QString());
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item !== null").toBool());
        QCOMPARE(evaluate("zDialogSet.messageLoader.item.msg").toString(),
                 QStringLiteral("文件已被移动或删除，当前打开的是未保存的副本"));
        evaluate("zDialogSet.messageLoader.item.visible = false");
        QTRY_VERIFY(evaluate("zDialogSet.messageLoader.item === null").toBool());
        QVERIFY(evaluate("welcomeDialog.item !== null && welcomeDialog.item.visible").toBool());
        QCOMPARE(document().url(), QUrl::fromLocalFile(gone));
        evaluate("Document.removeRecentDocument('" + gone + "')");
        document().close();
    }

    // The delete button of a recent entry takes it off the list and its tile off the dialog at
    // once; the other entry stays.
    void deleteRecentEntry()
    {
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        const int before = recentCount();
        QVERIFY(before >= 3);
        const QString path = evaluate("Document.recentDocuments[1].url").toString();
        QQuickItem *tile = recentTile(welcome, path);
        QVERIFY(tile);
        // The delete button shows under the mouse.
        const QPointF centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2));
        QTest::mouseMove(welcome, centre.toPoint() - QPoint(5, 5));
        QTest::mouseMove(welcome, centre.toPoint());
        QQuickItem *remove = nullptr;
        QTRY_VERIFY((remove = findVisible(tile, "deleteButton")));
        QVERIFY(click(welcome, remove));
        QCOMPARE(recentCount(), before - 1);
        QVERIFY(!evaluate("Document.recentDocuments.some(function (r) { return r.url === '" + path +
                          "' })")
                     .toBool());
        QTRY_VERIFY(!recentTile(welcome, path));
        QCOMPARE(visibleTiles(welcome, "recentTile").size(), before - 2);
    }

    // The collected document appears as a template; a click makes a new document from it and
    // closes the dialog. A screenshot of the dialog with recent documents and templates is
    // left in /tmp/shots.
    void templateCreatesDocument()
    {
        document().close();
        QTRY_VERIFY(document().empty());
        const QString third = saveNewDocument(QStringLiteral("third.zis"));
        QVERIFY(!third.isEmpty());
        document().close();
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        QQuickItem *tile = nullptr;
        for (QQuickItem *item : visibleTiles(welcome, "templateTile")) {
            if (item->property("guid").toString() == kDocument)
                tile = item;
        }
        QVERIFY(tile);
        QVERIFY(waitForStillWindow(welcome));
        const QImage shot = welcome->grabWindow();
        QVERIFY(!shot.isNull());
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        shot.save(QStringLiteral("/tmp/shots/welcome-dialog.png"));

        QVERIFY(click(welcome, tile));
        QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());
        QTRY_VERIFY(!document().empty());
        QCOMPARE(document().mainStage()->switcher(), QStringLiteral("cover-switcher"));
        QVERIFY(document().url().isEmpty());
        document().close();
    }

    // On a screen narrower than the dialog's drawn size (the tests' 1280 x 1024) the dialog
    // shrinks to the screen's free area, where its close button lies whole; its content
    // follows the new size. A click on the button closes the dialog, and so does Escape.
    void fitsScreenAndCloses()
    {
        for (const bool byEscape : { false, true }) {
            QQuickWindow *welcome = openWelcome();
            QVERIFY(welcome);
            const QRect free = welcome->screen()->availableGeometry();
            QCOMPARE(welcome->width(), qMin(1459, free.width()));
            QCOMPARE(welcome->height(), qMin(901, free.height()));
            QVERIFY(free.contains(welcome->geometry()));
            auto *content = welcome->findChild<QQuickItem *>(QStringLiteral("welcomeContent"));
            QVERIFY(content);
            QCOMPARE(content->width(), welcome->width() - 60.0);
            QCOMPARE(content->height(), welcome->height() - 141.0);

            auto *close = welcome->findChild<QQuickItem *>(QStringLiteral("closeButton"));
            QVERIFY(close);
            const QPoint corner = welcome->mapToGlobal(close->mapToScene({ 0, 0 }).toPoint());
            const QRect button(corner, QSize(qRound(close->width()), qRound(close->height())));
            QVERIFY2(free.contains(button),
                     qPrintable(QStringLiteral("%1,%2 %3x%4")
                                    .arg(button.x())
                                    .arg(button.y())
                                    .arg(button.width())
                                    .arg(button.height())));
            // The dialog goes away on the press: a release sent to it would reach a deleted
            // window.
            if (byEscape)
                QTest::keyPress(welcome, Qt::Key_Escape);
            else
                QVERIFY(click(welcome, close));
            QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());
        }
    }

    // The keys of New, Open and Quit work while the welcome dialog holds the keyboard (a window
    // of its own, which the main window's shortcuts do not reach): each closes the dialog and
    // does what it does in the main window, the save reminder first where changes would be
    // lost. Ctrl+Q without changes ends the program, which the scripted welcome path shows.
    void mainWindowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("unsaved");
        // The loader whose dialog the key shows ("" for the file dialog), and the reminder's
        // pending command when it is the reminder.
        QTest::addColumn<QString>("loader");
        QTest::addColumn<QString>("pending");
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << false << "zDialogSet.documentLoader"
                                << "";
        QTest::newRow("Ctrl+N unsaved") << int(Qt::Key_N) << true << "remindDocumentSaveDlg"
                                        << "NewDocument";
        QTest::newRow("Ctrl+O") << int(Qt::Key_O) << false << ""
                                << "";
        QTest::newRow("Ctrl+Q unsaved") << int(Qt::Key_Q) << true << "remindDocumentSaveDlg"
                                        << "Quit";
    }

    void mainWindowKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, unsaved);
        QFETCH(QString, loader);
        QFETCH(QString, pending);
        document().close();
        QTRY_VERIFY(document().empty());
        if (unsaved) {
            QVERIFY(document().create());
            evaluate("History.modifyItemAttribute(Document.mainStage, 'opacity', 0.5)");
            QVERIFY(!evaluate("History.isSaved").toBool());
        }
        QQuickWindow *welcome = openWelcome();
        QVERIFY(welcome);
        welcome->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), static_cast<QWindow *>(welcome));
        // The dialog goes away on the press: a release sent to it would reach a deleted window.
        QTest::keyPress(welcome, Qt::Key(key), Qt::ControlModifier);
        QTRY_VERIFY(evaluate("welcomeDialog.item === null").toBool());

        if (loader.isEmpty()) {
            QTRY_VERIFY(evaluate("openDocumentDialog.isOpen").toBool());
            QVERIFY(evaluate("openDocumentDialog.cancel()").toBool());
        } else {
            QTRY_VERIFY(evaluate(loader + ".item !== null").toBool());
            if (!pending.isEmpty())
                QCOMPARE(evaluate(loader + ".item.pendingCommand").toString(), pending);
            evaluate(loader + ".item.close()");
            QTRY_VERIFY(evaluate(loader + ".item === null").toBool());
        }
        // Nothing was lost or quit: the document and its changes stay.
        QCOMPARE(document().empty(), !unsaved);
        QCOMPARE(evaluate("History.isSaved").toBool(), !unsaved);
        document().close();
    }

private:
    QQuickWindow *openWelcome() { return openWelcomeDialog(m_window); }

    // Entries of the recent list: the new-document tile and one per recent document.
    int recentCount() const
    {
        auto *window =
            qobject_cast<QQuickWindow *>(evaluate("welcomeDialog.item").value<QObject *>());
        QQuickItem *list =
            window ? window->findChild<QQuickItem *>(QStringLiteral("recentList")) : nullptr;
        return list ? list->property("count").toInt() : -1;
    }

    QString saveNewDocument(const QString &name)
    {
        const QUrl url = QUrl::fromLocalFile(m_files.filePath(name));
        if (!document().create() || !document().save(url, false))
            return QString();
        // The page's preview is grabbed and stored after the save; the tile shows it.
        if (!QTest::qWaitFor([&url] { return !ZDocument::getStageOverview(url, 0).isNull(); },
                             5000))
            qWarning() << "no preview was stored for" << name;
        document().close();
        return url.toLocalFile();
    }

    static QList<QQuickItem *> visibleTiles(QQuickWindow *window, const char *name)
    {
        return visibleItems(window->contentItem(), QLatin1String(name));
    }

    static QQuickItem *recentTile(QQuickWindow *window, const QString &path)
    {
        for (QQuickItem *tile : visibleTiles(window, "recentTile")) {
            if (tile->property("path").toString() == path)
                return tile;
        }
        return nullptr;
    }

    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    QTemporaryDir m_files;
    ZekraCoreFixture m_core;
    QQuickWindow *m_window = nullptr;
};

ZEKRA_TEST_MAIN(TestZWelcomeDialog)
#include "tst_zwelcomedialog.moc"
