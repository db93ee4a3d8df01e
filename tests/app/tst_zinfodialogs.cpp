// The small dialogs of the main window on the real core: feedback (its checks, the request and
// the answer), the shortcut table read from the user's "shortcut.json" without running it,
// the font warning's height, the version dialog's loading mark and the about box.
#include "ZMainWindowTest.h"
#include "ZStoreServerFixture.h"
#include "ZTestWaits.h"
#include "ZekraCoreFixture.h"
#include "ZekraTestMain.h"

#include "runtime/ZekraCore.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScopedPointer>
#include <QSignalSpy>

// Drives each dialog as a user would: a test opens it by evaluating a QML expression in the main
// window, sends real mouse and key events to its items, then reads back its properties and the
// items that show. One core, one main window and the account object are shared by the whole run,
// so state set by one test reaches the next. For that reason cleanup() logs out and closes
// whatever dialog a test left open, also after a failed check. Where a test has rows, the slot of
// the same name ending in _data() supplies them.
class TestZInfoDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The order matters: the window is created on the engine of the started core, and evaluate()
    // needs that window to look up the account object. If a check fails here, Qt Test runs none of
    // the tests.
    void initTestCase()
    {
        initProgramResources();
        QVERIFY(m_core.start());
        m_window = createMainWindow(m_core.engine());
        QVERIFY(m_window);
        QVERIFY(closeWelcomeDialog(m_window));
        // Kept as a plain QObject, so the feedback tests can spy on its replyInfoChanged() signal
        // and set its replyInfo property directly.
        m_user = evaluate("User").value<QObject *>();
        QVERIFY(m_user);
    }

    void cleanupTestCase()
    {
        // Deleted before the core stops, because the window was created on the core's engine.
        delete m_window;
        m_window = nullptr;
        m_core.stop();
    }

    // Qt Test calls this after each test row, even when a failed check returned early, so tests
    // may leave their dialog open.
    void cleanup()
    {
        evaluate("User.logined = false");
        // The feedback and version dialogs use accountLoader, the shortcut table and the about box
        // documentLoader. Both are checked after each row, whichever test ran.
        for (const char *loader : { "zDialogSet.accountLoader", "zDialogSet.documentLoader" }) {
            const QString item = QString::fromLatin1(loader) + QStringLiteral(".item");
            if (evaluate(item + " !== null").toBool())
                evaluate(item + ".close()");
            // Waits until the loader has dropped its item. Otherwise the next openDialog() could
            // find the old dialog, still visible, and return it as the new one.
            QTRY_VERIFY(evaluate(item + " === null").toBool());
        }
        if (evaluate("fontWarinigDialog.item !== null").toBool())
            evaluate("fontWarinigDialog.item.close()");
        QTRY_VERIFY(evaluate("fontWarinigDialog.item === null").toBool());
    }

    // Typed feedback is checked before anything is sent: 5 to 300 characters, and a contact
    // that is a mail address or a QQ number while logged out. A sent feedback reads
    // "正在提交" until the answer, which replaces the form: the store server's thanks, or the
    // connection failure when no server listens.
    void feedbackChecks_data()
    {
        QTest::addColumn<bool>("logined");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("store");

        const QString lengthTip = QStringLiteral("请将您的反馈内容字数限定在5-300");
        const QString contactTip = QStringLiteral("您的邮箱或QQ格式不正确，请重新输入");
        // An empty tip marks a row whose input must pass the checks; feedbackChecks() branches on
        // it.
        const QString sent;
        QTest::newRow("4 characters") << false << "abcd"
                                      << "anna@example.com" << lengthTip << false;
        // One above the upper limit, as the row before is one below the lower one; the rows with 5
        // and 300 characters sit exactly on the limits and must be sent.
        QTest::newRow("301 characters")
            << false << QString(301, QLatin1Char('x')) << "anna@example.com" << lengthTip << false;
        QTest::newRow("5 characters") << false << "abcde"
                                      << "anna@example.com" << sent << false;
        // Also covers the contact's lower limit: the five digits of "12345" pass, while the next
        // row's four are refused.
        QTest::newRow("300 characters")
            << false << QString(300, QLatin1Char('x')) << "12345" << sent << false;
        QTest::newRow("QQ of 4 digits") << false << "abcde"
                                        << "1234" << contactTip << false;
        QTest::newRow("QQ of 11 digits") << false << "abcde"
                                         << "12345678901" << contactTip << false;
        QTest::newRow("neither mail nor number") << false << "abcde"
                                                 << "anna at home" << contactTip << false;
        QTest::newRow("no contact") << false << "abcde"
                                    << "" << contactTip << false;
        // The contact field is hidden when logged in, so an empty contact must not stop the
        // feedback.
        QTest::newRow("logged in without contact") << true << "abcde"
                                                   << "" << sent << false;
        // The spaces and the "&" would be altered by a request that did not encode its text; the
        // row read from the server's table is compared with this exact string.
        QTest::newRow("answered by the store server")
            << false << "The text is too small & hard to read"
            << "anna@example.com" << sent << true;
    }

    void feedbackChecks()
    {
        QFETCH(bool, logined);
        QFETCH(QString, content);
        QFETCH(QString, contact);
        QFETCH(QString, tip);
        QFETCH(bool, store);

        // Stays null unless the row asks for the store server, so the other sent rows meet a
        // failing connection.
        QScopedPointer<ZStoreServerFixture> server;
        if (store) {
            server.reset(new ZStoreServerFixture);
            QVERIFY(server->start());
        }
        // Runs on every way out, including the return inside a failing QVERIFY. Being declared
        // after the pointer, the guard is destroyed first and still finds the server alive.
        const auto stopServer = qScopeGuard([&server] {
            if (server) {
                server->stop();
                // The environment belongs to the whole process, so a value left here would reach
                // the following rows.
                qunsetenv("ZEKRA_STORE_URL");
            }
        });
        evaluate(QStringLiteral("User.logined = %1").arg(logined ? "true" : "false"));
        QQuickWindow *dialog =
            openDialog("zDialogSet.openUserFeedbackDialog()", "zDialogSet.accountLoader.item");
        QVERIFY(dialog);
        // child() falls back to a hidden item, so the lookup succeeds when logged in too and the
        // visibility can be compared in both cases.
        QQuickItem *contactInput = child(dialog, "contactInput");
        QVERIFY(contactInput);
        QCOMPARE(contactInput->isVisible(), !logined);
        QVERIFY(type(dialog, "contentEdit", content));
        // Typing starts with a click, which fails on a hidden field, so a logged-in row must skip
        // this.
        if (!logined && !contact.isEmpty())
            QVERIFY(type(dialog, "contactInput", contact));

        // Created before the click so that no reply can slip past it. The string form of the
        // signal is needed because only the QObject base is known here.
        QSignalSpy replies(m_user, SIGNAL(replyInfoChanged()));
        QVERIFY(click(dialog, "submitButton"));
        if (!tip.isEmpty()) {
            // Compared without waiting: the input check has to set the tip within the click
            // itself.
            QCOMPARE(dialog->property("tip").toString(), tip);
            QVERIFY(child(dialog, "tipText")->isVisible());
            // A reply would come through a queued call.
            QCoreApplication::processEvents();
            QCOMPARE(replies.count(), 0);
            QVERIFY(!dialog->property("sending").toBool());
            QVERIFY(!dialog->property("answered").toBool());
            // Editing the contact clears the tip.
            if (!logined) {
                // The rows with a length tip come through here too, so editing the contact must
                // clear a tip that was about the content.
                QVERIFY(type(dialog, "contactInput", QStringLiteral("1")));
                QCOMPARE(dialog->property("tip").toString(), QString());
            }
            return;
        }
        // Sent: the answer comes from the event loop and replaces the form.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->property("answered").toBool(), 25000);
        // One click gives exactly one reply, also when the connection fails.
        QCOMPARE(replies.count(), 1);
        const QString answer = store
            ? QStringLiteral("您的建议已成功提交！\n我们会尽快分析并处理。")
            : QStringLiteral("服务器连接失败");
        QCOMPARE(dialog->property("tip").toString(), answer);
        QVERIFY(!child(dialog, "feedbackForm")->isVisible());
        if (logined)
            saveShot(dialog, "feedback-answer.png");
        if (store) {
            saveShot(dialog, "feedback-committed.png");
            // Reads the server's own table, so the test covers the whole way of the text and not
            // only the answer shown.
            const QList<QVariantMap> rows =
                server->rows(QStringLiteral("SELECT content, contact FROM feedback"));
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().value("content").toString(), content);
            QCOMPARE(rows.first().value("contact").toString(), contact);
        }
        // The property checked above is the dialog's state; this is the text the user actually
        // sees.
        QCOMPARE(child(dialog, "answerText")->property("text").toString(), answer);
        QVERIFY(click(dialog, "closeAnswerButton"));
        QTRY_VERIFY(evaluate("zDialogSet.accountLoader.item === null").toBool());
    }

    // Whatever reply reaches the account while the dialog shows ends the sending state; a
    // reply that is not JSON or has no status code is logged as malformed.
    void feedbackReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("malformed");
        QTest::newRow("committed") << R"({"statusCode":"s000028","message":""})"
                                   << "您的建议已成功提交！\n我们会尽快分析并处理。" << false;
        QTest::newRow("network failure") << R"({"statusCode":"s100001"})"
                                         << "服务器连接失败" << false;
        QTest::newRow("too many") << R"({"statusCode":"s110006"})"
                                  << "操作太频繁，请稍后再试" << false;
        // A status code is present, so the reply is well formed, but there is no text for it and
        // the tip stays empty.
        QTest::newRow("code without a message") << R"({"statusCode":"s000002"})"
                                                << "" << false;
        QTest::newRow("no status code") << R"({"message":"ok"})"
                                        << "" << true;
        QTest::newRow("not JSON") << "<html>502 Bad Gateway</html>"
                                  << "" << true;
        // This is valid JSON, yet a string and not an object, so it can hold no status code.
        QTest::newRow("JSON text") << R"("s000028")"
                                   << "" << true;
    }

    void feedbackReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, tip);
        QFETCH(bool, malformed);

        QQuickWindow *dialog =
            openDialog("zDialogSet.openUserFeedbackDialog()", "zDialogSet.accountLoader.item");
        QVERIFY(dialog);
        // No request is sent in this test. The sending state is set by hand so that the reply has
        // something to end.
        dialog->setProperty("sending", true);
        // Has to be announced before the reply is set. Qt Test fails the row if the expected
        // message never comes; the pattern fixes only its beginning.
        if (malformed)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^响应格式不正确")));
        // The checks below do not wait, so the dialog must react to the property's change signal
        // within this call.
        m_user->setProperty("replyInfo", reply);
        QVERIFY(dialog->property("answered").toBool());
        QVERIFY(!dialog->property("sending").toBool());
        QCOMPARE(dialog->property("tip").toString(), tip);
    }

    // "shortcut.json" is parsed, never run: an array gives the rows that have both texts; an
    // expression (even one that would give an array) or text that is not JSON leaves the
    // table empty, and the expression's side effect does not happen.
    void shortcutTable_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("operations");
        // Of the six entries only the first two are kept: 5 and null are no objects, the fifth has
        // no shortcut and the last has the number 7 where a text is needed.
        QTest::newRow("array") << QByteArray(R"([{"operate":"复制","shortcut":"Ctrl+C"},
            {"operate":"粘贴","shortcut":"Ctrl+V"}, 5, null, {"operate":"剪切"},
            {"operate":"撤销","shortcut":7}])")
                               << QStringList { "复制", "粘贴" };
        // A comma expression: if it were run, it would store "yes" under shortcutRan and then
        // yield a valid one-row array. The test could see both effects.
        QTest::newRow("expression with a side effect")
            << QByteArray("(Zekra.setKeyValue('shortcutRan', 'yes'), "
                          "[{\"operate\":\"a\",\"shortcut\":\"b\"}])")
            << QStringList();
        QTest::newRow("not JSON") << QByteArray("operate: copy") << QStringList();
        // Has both texts, but stands alone and not in an array, so it gives no row.
        QTest::newRow("object") << QByteArray(R"({"operate":"a","shortcut":"b"})") << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList();
    }

    void shortcutTable()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, operations);
        // Written before the dialog opens, into the core's resource folder. All rows share this
        // file, and Truncate removes what the previous row wrote.
        QFile json(m_core.resourceFolder() + QStringLiteral("/shortcut.json"));
        QVERIFY(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(json.write(file), file.size());
        json.close();

        QQuickWindow *dialog =
            openDialog("zDialogSet.openShortcutDialog()", "zDialogSet.documentLoader.item");
        QVERIFY(dialog);
        // Tells a table that was read and found empty from one not read yet; without this wait the
        // rows that expect no entries could pass too early.
        QTRY_VERIFY(dialog->property("loaded").toBool());
        QStringList shown;
        for (const QVariant &row : dialog->property("shortcuts").toList())
            shown << row.toMap().value(QStringLiteral("operate")).toString();
        QCOMPARE(shown, operations);
        QCOMPARE(dialog->property("rowCount").toInt(), operations.size());
        // The second argument is the fallback for a key that was never stored, so "no" means the
        // expression had no effect.
        QCOMPARE(evaluate("Zekra.keyValue('shortcutRan', 'no')").toString(), QStringLiteral("no"));
        if (!operations.isEmpty())
            saveShot(dialog, "shortcut-dialog.png");
        QVERIFY(click(dialog, "okButton"));
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
    }

    // One red 20-pixel row per missing font: three names make the dialog 40 pixels taller
    // than one.
    void fontWarningHeight()
    {
        QQuickWindow *one =
            openDialog("fontWarinigDialog.open(['Song'])", "fontWarinigDialog.item");
        QVERIFY(one);
        // Measured instead of fixed, so the test depends only on the growth per row: two more
        // fonts at 20 pixels each give the 40 added below.
        const int oneHeight = one->height();
        QCOMPARE(visibleChildren(one, "fontRow"), 1);
        QVERIFY(click(one, "okButton"));
        // The second dialog appears under the same item, so the first must be gone before it is
        // opened.
        QTRY_VERIFY(evaluate("fontWarinigDialog.item === null").toBool());

        QQuickWindow *three =
            openDialog("fontWarinigDialog.open(['Song', 'Hei', 'Kai'])", "fontWarinigDialog.item");
        QVERIFY(three);
        QCOMPARE(visibleChildren(three, "fontRow"), 3);
        QCOMPARE(three->height(), oneHeight + 40);
    }

    // The loading mark turns until the latest version is known, then the version shows.
    void versionLoadingMark()
    {
        // An empty string stands for a version not yet known. It is set before the dialog opens so
        // that the mark shows from the start.
        evaluate("Zekra.lastVersion = ''");
        QQuickWindow *dialog =
            openDialog("zDialogSet.openVersionInfoDialog()", "zDialogSet.accountLoader.item");
        QVERIFY(dialog);
        QQuickItem *loading = child(dialog, "loadingImage");
        QVERIFY(loading && loading->isVisible());
        QCOMPARE(child(dialog, "currentVersion")->property("text").toString(),
                 evaluate("Zekra.versionStr").toString());
        // One sample of the angle; the mark counts as turning as soon as a later sample differs.
        const qreal start = loading->rotation();
        QTRY_VERIFY(!qFuzzyCompare(loading->rotation(), start));
        QVERIFY(!child(dialog, "lastVersion")->isVisible());

        // Stands in for the arrival of the version. The mark must hide and the text show at once,
        // since nothing waits here.
        evaluate("Zekra.lastVersion = 'v3.002.0101'");
        QVERIFY(!loading->isVisible());
        QQuickItem *last = child(dialog, "lastVersion");
        QVERIFY(last->isVisible());
        QCOMPARE(last->property("text").toString(), QStringLiteral("v3.002.0101"));
        // Clicking OK must log this text, or the test fails; it has to be announced before the
        // click.
        QTest::ignoreMessage(QtDebugMsg, "update version");
        QVERIFY(click(dialog, "okButton"));
        // The core is shared, so the version goes back to unknown for the tests that follow.
        evaluate("Zekra.lastVersion = ''");
    }

    // The about box names the program and its version; its OK button closes it.
    void aboutBox()
    {
        QQuickWindow *dialog =
            openDialog("zDialogSet.openAboutDialog()", "zDialogSet.documentLoader.item");
        QVERIFY(dialog);
        const QString line = child(dialog, "productLine")->property("text").toString();
        QVERIFY(line.startsWith(QStringLiteral("Kestrow ")));
        QVERIFY(line.contains(evaluate("Zekra.versionStr").toString()));
        QVERIFY(child(dialog, "logo")->property("status").toInt() == 1);
        saveShot(dialog, "about-dialog.png");
        QVERIFY(click(dialog, "okButton"));
        QTRY_VERIFY(evaluate("zDialogSet.documentLoader.item === null").toBool());
    }

private:
    // Evaluates the opening expression, then waits in turn for the item to exist and be visible,
    // for its window to be exposed and for the fade to end. Returns null when a wait times out or
    // the item is no window, so callers check the result before using it.
    QQuickWindow *openDialog(const char *open, const char *item)
    {
        evaluate(QString::fromLatin1(open));
        const QString loaded = QString::fromLatin1(item);
        if (!QTest::qWaitFor(
                [&] { return evaluate(loaded + " !== null && " + loaded + ".visible").toBool(); }))
            return nullptr;
        auto *window = qobject_cast<QQuickWindow *>(evaluate(loaded).value<QObject *>());
        if (!window || !QTest::qWaitForWindowExposed(window))
            return nullptr;
        // The framed dialogs fade in over 100 ms.
        if (!QTest::qWaitFor([window] { return qFuzzyCompare(window->opacity(), 1.0); }, 1000))
            return nullptr;
        return window;
    }

    // Leaves a picture of the dialog in /tmp/shots for a look at it.
    static void saveShot(QQuickWindow *window, const char *name)
    {
        // A failed check in this helper marks the test as failed but returns only from here; the
        // calling test goes on. The wait keeps a running animation out of the picture.
        QVERIFY(waitForStillWindow(window));
        QDir().mkpath(QStringLiteral("/tmp/shots"));
        window->grabWindow().save(QStringLiteral("/tmp/shots/") + QLatin1String(name));
    }

    // Prefers a visible item, as several may share a name; otherwise returns the first hidden
    // match, or null if there is none. A caller that needs the item on screen must still check its
    // visibility.
    static QQuickItem *child(QQuickWindow *window, const char *name)
    {
        for (QQuickItem *item : window->findChildren<QQuickItem *>(QString::fromLatin1(name))) {
            if (item->isVisible())
                return item;
        }
        return window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }

    // The visible items of that name in the window's visual tree (delegates of a repeater are
    // not QObject children of the window).
    static int visibleChildren(QQuickWindow *window, const char *name)
    {
        int count = 0;
        // A breadth-first walk from the root item. isVisible() is false when a parent is hidden,
        // so items inside a hidden part are visited but not counted.
        QList<QQuickItem *> items { window->contentItem() };
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeFirst();
            if (item->objectName() == QLatin1String(name) && item->isVisible())
                ++count;
            items << item->childItems();
        }
        return count;
    }

    // Returns false for a missing or hidden item instead of failing, so the caller's QVERIFY
    // reports its own line. A click at a hidden item's place would hit whatever lies there.
    static bool click(QQuickWindow *window, const char *name)
    {
        QQuickItem *item = child(window, name);
        if (!item || !item->isVisible())
            return false;
        // mouseClick() expects window coordinates, which are the scene's. A button of 80 by 30 at
        // (100, 200) is clicked at (140, 215).
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // Clicks into the field and types the text (ASCII), as a user would.
    static bool type(QQuickWindow *window, const char *name, const QString &text)
    {
        // The click gives the field the focus; the keys below are sent to the window, which passes
        // them to the focused item.
        if (!click(window, name))
            return false;
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        return true;
    }

    // Needs m_window, so it can't be used before initTestCase() has created the window. Results
    // come as QVariant, and callers convert them to the type they expect.
    QVariant evaluate(const QString &expression) const
    {
        return evaluateInWindow(m_window, expression);
    }

    ZekraCoreFixture m_core;
    // Owned by this class and deleted in cleanupTestCase(), unlike m_user, which is only looked
    // up.
    QQuickWindow *m_window = nullptr;
    QObject *m_user = nullptr;
};

ZEKRA_TEST_MAIN(TestZInfoDialogs)
#include "tst_zinfodialogs.moc"
