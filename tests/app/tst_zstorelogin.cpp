// The account dialogs' frames, and the login dialog in the real main window against a store
// server: a remembered user's placeholder password and its token login, the check boxes a new
// name turns on, the input checks that send nothing, the server's refusals and a stopped
// server, a login that ends after its dialog closed or was cancelled, and the remembered users'
// bubble with its delete button and the wheel over the drop-down button. Pictures of the dialog
// and of the bubble are saved (in ZEKRA_SCREENSHOT_DIR, else the test's working folder). Every
// action is a click, a key press or a wheel turn on the dialog's window; what went to the
// server is read from its request log.
#include "ZCannedReplyServer.h"
#include "ZDialogWindowTest.h"
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QCursor>
#include <QDir>
#include <QJSValue>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTcpServer>
#include <QTest>
#include <QWheelEvent>

using namespace ZDialogWindowTest;

namespace {

const QString kDialog = QStringLiteral("zDialogSet.accountLoader.item");
const QString kLoginPath = QStringLiteral("/api/v1/user/login");
const QString kUserTip = QStringLiteral("请输入注册的用户名、邮箱或手机号");
const QString kPasswordTip = QStringLiteral("密码格式不正确");

QString placeholderOf(int length)
{
    return QString(length, QLatin1Char('a'));
}

QJsonObject formOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("form")).toObject();
}

} // namespace

class TestZStoreLogin : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    QVariant dialogValue(const QString &property) const
    {
        return evaluate(kDialog + QLatin1Char('.') + property);
    }

    // Opens the login dialog as the shell does and waits until it shows.
    QQuickWindow *openLogin()
    {
        evaluate(QStringLiteral("zDialogSet.openLoginDlg()"));
        return waitForDialog(m_store.window(), kDialog);
    }

    // Opens the login dialog and types user and password into its empty fields; null when a
    // step fails.
    QQuickWindow *openFilledLogin(const QString &user, const QString &password)
    {
        QQuickWindow *dialog = openLogin();
        if (!dialog || !clearField(dialog, QStringLiteral("userInput")))
            return nullptr;
        typeText(dialog, user);
        return type(dialog, QStringLiteral("passwordInput"), password) ? dialog : nullptr;
    }

    bool dialogGone() const
    {
        return QTest::qWaitFor(
            [this] { return evaluate(kDialog + QStringLiteral(" === null")).toBool(); });
    }

    static QString textOf(QQuickWindow *dialog, const QString &name)
    {
        QQuickItem *item = child(dialog, name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    // Empties the field named name by selecting all of it and deleting, as a user would.
    static bool clearField(QQuickWindow *dialog, const QString &name)
    {
        if (!click(dialog, name))
            return false;
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(dialog, Qt::Key_Delete);
        return textOf(dialog, name).isEmpty();
    }

    // A user whose login is remembered on this machine with its token while logged out, as
    // after a start of the program: logged in once with "记住密码" ticked, then logged out
    // locally (a logout would tell the server and forget the token).
    bool rememberUser(const QString &name, const QString &password)
    {
        evaluate(QStringLiteral("User.logined = false; User.rememberPassword = true; "
                                "User.autoLogin = false"));
        if (!m_store.login(name, password))
            return false;
        evaluate(QStringLiteral("User.logined = false"));
        return !evaluate(QStringLiteral("User.passwordOfNEP(\"%1\")").arg(name))
                    .toString()
                    .isEmpty();
    }

    QStringList historyNames() const
    {
        return evaluate(QStringLiteral("User.historyUsers.map(function(u) { return u.loginNEP })"))
            .toStringList();
    }

    // The login requests since mark once the dialog has had time to send one. The callers
    // expect none: a login request, which must not be sent, would reach the server within this
    // time.
    QList<QJsonObject> loginRequestsSince(int mark) const
    {
        QTest::qWait(300); // a login request that must not be sent would arrive within this
        return m_store.requestsSince(mark, kLoginPath);
    }

    // Turns the wheel over item by one notch up.
    static void wheelOver(QQuickWindow *window, QQuickItem *item)
    {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QWheelEvent event(at, window->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &event);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.start(false));
        QVERIFY(m_store.server().addAccount("carol"));
    }

    void cleanupTestCase() { m_store.stop(); }

    void cleanup()
    {
        evaluate(kDialog + QStringLiteral(" && ") + kDialog + QStringLiteral(".close()"));
        QVERIFY(dialogGone());
        evaluate(QStringLiteral("User.logined = false"));
        m_store.setStoreUrl();
        QCOMPARE(m_store.takeQmlWarnings(), QStringList());
    }

    // The frames: the account dialog's title area and the agreement frame's title bar drag
    // their windows; the agreement frame keeps its callback, shows its title and the close
    // button's tooltip, and its close button hides it.
    void framesDragAndClose()
    {
        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QCOMPARE(dialog->size(), QSize(667, 405));
        const QPoint start = dialog->position();
        QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QTest::mouseMove(dialog, QPoint(330, 60));
        QTRY_COMPARE(dialog->position(), start + QPoint(30, 20));
        // The window followed the pointer: it is over the press point again.
        QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QCOMPARE(dialog->position(), start + QPoint(30, 20));
        QVERIFY(click(dialog, QStringLiteral("closeButton")));
        QVERIFY(dialogGone());

        auto *frame = qobject_cast<QQuickWindow *>(
            evaluate(QStringLiteral(
                         "(function() {"
                         "  var frame = Qt.createComponent('qrc:/Store/qml/ZStoreDialog2.qml')"
                         "      .createObject(zMainWindow);"
                         "  frame.open(function(agreed) { return agreed ? 'agreed' : 'not' });"
                         "  return frame"
                         "})()"))
                .value<QObject *>());
        QVERIFY(frame);
        QVERIFY(QTest::qWaitForWindowExposed(frame));
        QCOMPARE(frame->size(), QSize(790, 530));
        QCOMPARE(textOf(frame, QStringLiteral("titleText")), QStringLiteral("用户协议"));
        QJSValue callback = frame->property("callback").value<QJSValue>();
        QVERIFY(callback.isCallable());
        QCOMPARE(callback.call({ QJSValue(true) }).toString(), QStringLiteral("agreed"));

        const QPoint frameStart = frame->position();
        QTest::mousePress(frame, Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
        QTest::mouseMove(frame, QPoint(190, 40));
        QTRY_COMPARE(frame->position(), frameStart + QPoint(-10, 25));
        QTest::mouseRelease(frame, Qt::LeftButton, Qt::NoModifier, QPoint(200, 15));
        QCOMPARE(frame->position(), frameStart + QPoint(-10, 25));

        QQuickItem *close = child(frame, QStringLiteral("closeButton"));
        QVERIFY(close);
        QTest::mouseMove(frame, centreOf(close));
        QTRY_VERIFY(child(frame, QStringLiteral("closeTooltip"))->isVisible());
        QCOMPARE(child(frame, QStringLiteral("closeTooltip"))
                     ->childItems()
                     .value(0)
                     ->property("text")
                     .toString(),
                 QStringLiteral("关闭"));
        QVERIFY(click(frame, QStringLiteral("closeButton")));
        QTRY_VERIFY(!frame->isVisible());
        delete frame;
    }

    // The remembered user shows as many placeholder characters as its password had, the
    // placeholder never becomes a digest: the login sends the remembered token, and the
    // account's password stays unknown.
    void rememberedUserLogsInWithToken()
    {
        QVERIFY(rememberUser(QStringLiteral("alice"), QStringLiteral("secret123")));
        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("userInput")), QStringLiteral("alice"));
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), placeholderOf(9));
        QVERIFY(dialogValue(QStringLiteral("rememberedShown")).toBool());
        ZStoreWindowTest::saveScreenshot(dialog, QStringLiteral("login-dialog"));

        const int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QVERIFY(
            QTest::qWaitFor([this] { return evaluate(QStringLiteral("User.logined")).toBool(); }));
        QVERIFY(dialogGone());

        const QList<QJsonObject> requests = m_store.requestsSince(mark, kLoginPath);
        QCOMPARE(requests.size(), 1);
        const QJsonObject form = formOf(requests.first());
        QCOMPARE(form.value(QStringLiteral("nep")).toString(), QStringLiteral("alice"));
        QVERIFY(form.contains(QStringLiteral("token")));
        QVERIFY(!form.contains(QStringLiteral("password")));
        QCOMPARE(evaluate(QStringLiteral("User.password")).toString(), QString());
        QCOMPARE(evaluate(QStringLiteral("User.passwordLength")).toInt(), 9);
    }

    // Focusing the password field drops the placeholder: the typed password is sent as its
    // digest, and the server checks it.
    void typedPasswordReplacesPlaceholder()
    {
        QVERIFY(rememberUser(QStringLiteral("bella"), QStringLiteral("secret12")));
        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), placeholderOf(8));

        QVERIFY(click(dialog, QStringLiteral("passwordInput")));
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), QString());
        QVERIFY(!dialogValue(QStringLiteral("rememberedShown")).toBool());
        typeText(dialog, QStringLiteral("secret12"));
        const int mark = m_store.mark();
        QTest::keyClick(dialog, Qt::Key_Return);
        QVERIFY(
            QTest::qWaitFor([this] { return evaluate(QStringLiteral("User.logined")).toBool(); }));

        const QList<QJsonObject> requests = m_store.requestsSince(mark, kLoginPath);
        QCOMPARE(requests.size(), 1);
        QVERIFY(formOf(requests.first()).contains(QStringLiteral("password")));
        QVERIFY(!formOf(requests.first()).contains(QStringLiteral("token")));
        QCOMPARE(evaluate(QStringLiteral("User.password")).toString(),
                 QString::fromLatin1(ZStoreServerFixture::digestOf("secret12")));
    }

    // A name without a remembered password turns both choices on; ticking them off first shows
    // that the name does it.
    void newNameTurnsBothCheckBoxesOn()
    {
        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QVERIFY(clearField(dialog, QStringLiteral("userInput")));
        if (child(dialog, QStringLiteral("rememberPasswordCheckBox"))->property("checked").toBool())
            QVERIFY(click(dialog, QStringLiteral("rememberPasswordCheckBox")));
        QCOMPARE(evaluate(QStringLiteral("User.rememberPassword")).toBool(), false);
        QCOMPARE(evaluate(QStringLiteral("User.autoLogin")).toBool(), false);
        QCOMPARE(child(dialog, QStringLiteral("autoLoginCheckBox"))->property("checked").toBool(),
                 false);

        QVERIFY(type(dialog, QStringLiteral("userInput"), QStringLiteral("newcomer")));
        QVERIFY(child(dialog, QStringLiteral("rememberPasswordCheckBox"))
                    ->property("checked")
                    .toBool());
        QVERIFY(child(dialog, QStringLiteral("autoLoginCheckBox"))->property("checked").toBool());
        QVERIFY(evaluate(QStringLiteral("User.rememberPassword")).toBool());
        QVERIFY(evaluate(QStringLiteral("User.autoLogin")).toBool());
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), QString());

        // Unticking "自动登录" alone leaves "记住密码" ticked.
        QVERIFY(click(dialog, QStringLiteral("autoLoginCheckBox")));
        QVERIFY(!evaluate(QStringLiteral("User.autoLogin")).toBool());
        QVERIFY(evaluate(QStringLiteral("User.rememberPassword")).toBool());
    }

    // 退出账号 forgets the password with 记住密码 and 自动登录: the login dialog then shows the
    // account with both unticked over the empty password field, and the next start of the
    // program finds no remembered login.
    void logoutClearsRememberPassword()
    {
        QVERIFY(rememberUser(QStringLiteral("wren"), QStringLiteral("secret123")));
        QVERIFY(m_store.login(QStringLiteral("wren"), QStringLiteral("secret123")));
        QVERIFY(evaluate(QStringLiteral("User.rememberPassword")).toBool());
        QVERIFY(m_store.logout());
        QVERIFY(!evaluate(QStringLiteral("User.rememberPassword")).toBool());
        QVERIFY(!evaluate(QStringLiteral("User.autoLogin")).toBool());
        QCOMPARE(evaluate(QStringLiteral("User.passwordOfNEP(\"wren\")")).toString(), QString());
        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("userInput")), QStringLiteral("wren"));
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), QString());
        QVERIFY(!child(dialog, QStringLiteral("rememberPasswordCheckBox"))
                     ->property("checked")
                     .toBool());
        QVERIFY(!child(dialog, QStringLiteral("autoLoginCheckBox"))->property("checked").toBool());
        const QVariant record = evaluate(QStringLiteral(
            "User.historyUsers.filter(function(u) { return u.loginNEP === \"wren\" })"
            ".map(function(u) { return u.rememberPassword || u.autoLogin })[0]"));
        QCOMPARE(record.toBool(), false);
    }

    void inputChecksSendNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("tip");

        QTest::newRow("empty user") << QString() << QStringLiteral("secret1") << false << kUserTip;
        QTest::newRow("one-letter user")
            << QStringLiteral("c") << QStringLiteral("secret1") << true << kUserTip;
        QTest::newRow("empty password")
            << QStringLiteral("carol") << QString() << false << kPasswordTip;
        QTest::newRow("five-character password")
            << QStringLiteral("carol") << QStringLiteral("12345") << true << kPasswordTip;
        // Characters outside the password pattern cannot be typed: what is left is too short.
        QTest::newRow("refused characters")
            << QStringLiteral("carol") << QStringLiteral("密码密码1234") << false << kPasswordTip;
    }

    void inputChecksSendNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, byEnter);
        QFETCH(QString, tip);

        QQuickWindow *dialog = openFilledLogin(user, password);
        QVERIFY(dialog);
        const int mark = m_store.mark();
        if (byEnter)
            QTest::keyClick(dialog, Qt::Key_Return);
        else
            QVERIFY(click(dialog, QStringLiteral("loginButton")));

        QCOMPARE(textOf(dialog, QStringLiteral("tipText")), tip);
        QVERIFY(!dialogValue(QStringLiteral("showCancelButton")).toBool());
        QVERIFY(loginRequestsSince(mark).isEmpty());
        // Focusing the user field again empties the tip.
        QVERIFY(click(dialog, QStringLiteral("userInput")));
        QCOMPARE(textOf(dialog, QStringLiteral("tipText")), QString());
    }

    void refusedLoginShowsTheServersMessage_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("tip");

        QTest::newRow("wrong password")
            << QStringLiteral("carol") << QStringLiteral("wrong99") << QStringLiteral("密码错误");
        QTest::newRow("unknown user") << QStringLiteral("nobody") << QStringLiteral("secret1")
                                      << QStringLiteral("用户名不存在");
        QTest::newRow("unknown e-mail")
            << QStringLiteral("nobody@example.org") << QStringLiteral("secret1")
            << QStringLiteral("该邮箱未注册");
    }

    // The reply's message shows, the form is usable again and the user stays logged out.
    void refusedLoginShowsTheServersMessage()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, tip);

        QQuickWindow *dialog = openFilledLogin(user, password);
        QVERIFY(dialog);
        const int mark = m_store.mark();
        QTest::keyClick(dialog, Qt::Key_Return);

        QTRY_COMPARE_WITH_TIMEOUT(textOf(dialog, QStringLiteral("tipText")), tip, 10000);
        QCOMPARE(m_store.requestsSince(mark, kLoginPath).size(), 1);
        QVERIFY(!dialogValue(QStringLiteral("showCancelButton")).toBool());
        QVERIFY(child(dialog, QStringLiteral("loginButton")));
        QVERIFY(child(dialog, QStringLiteral("userInput"))->isEnabled());
        QVERIFY(!evaluate(QStringLiteral("User.logined")).toBool());
    }

    // A remembered token the server no longer knows is refused and forgotten: the user, who
    // typed no password, reads that the login expired (not a wrong password), and the
    // placeholder goes, so the next login needs the typed password.
    void refusedTokenDropsThePlaceholder()
    {
        QVERIFY(rememberUser(QStringLiteral("dora"), QStringLiteral("secret1")));
        QVERIFY(m_store.server().execute(QStringLiteral("DELETE FROM login_sessions")));
        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), placeholderOf(7));
        QVERIFY(click(dialog, QStringLiteral("loginButton")));

        QTRY_COMPARE_WITH_TIMEOUT(textOf(dialog, QStringLiteral("tipText")),
                                  QStringLiteral("登录已过期，请重新登录"), 10000);
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), QString());
        QVERIFY(!dialogValue(QStringLiteral("rememberedShown")).toBool());
        QCOMPARE(evaluate(QStringLiteral("User.passwordOfNEP(\"dora\")")).toString(), QString());

        // Pressing log in again asks for the password instead of sending an empty one.
        const int mark = m_store.mark();
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QCOMPARE(textOf(dialog, QStringLiteral("tipText")), kPasswordTip);
        QVERIFY(loginRequestsSince(mark).isEmpty());
    }

    // With the server stopped the login fails with the network message and the form is usable
    // again; once the server is back, the same form logs in.
    void stoppedServerEnablesTheFormAgain()
    {
        QCOMPARE(m_store.server().stop(), 0);
        QQuickWindow *dialog = openFilledLogin(QStringLiteral("carol"), QStringLiteral("secret1"));
        QVERIFY(dialog);
        QVERIFY(click(dialog, QStringLiteral("loginButton")));

        QTRY_COMPARE_WITH_TIMEOUT(textOf(dialog, QStringLiteral("tipText")),
                                  QStringLiteral("服务器连接失败"), 25000);
        QVERIFY(!dialogValue(QStringLiteral("showCancelButton")).toBool());
        QVERIFY(child(dialog, QStringLiteral("userInput"))->isEnabled());
        QVERIFY(child(dialog, QStringLiteral("loginButton")));

        QVERIFY(m_store.server().start());
        m_store.setStoreUrl();
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QVERIFY(
            QTest::qWaitFor([this] { return evaluate(QStringLiteral("User.logined")).toBool(); }));
        QVERIFY(dialogGone());
    }

    void loginEndsAfterTheDialog_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("closed") << QStringLiteral("closeButton");
        QTest::newRow("cancelled") << QStringLiteral("cancelButton");
    }

    // A login whose dialog is closed (or whose waiting is cancelled) while its request runs is
    // not withdrawn: its reply still logs the user in, and a cancelled dialog closes then.
    void loginEndsAfterTheDialog()
    {
        QFETCH(QString, button);
        const QByteArray path = kLoginPath.toLatin1();
        ZCannedReplyServer peer;
        QVERIFY(peer.start());
        peer.setRoute(path, "200 OK",
                      "Content-Type: application/json\r\n"
                      "Set-Cookie: zekra_session=" +
                          QByteArray(64, 'c') + "; Path=/; HttpOnly\r\n",
                      R"({"statusCode":"s000002","message":{"name":"erin","id":77}})");
        peer.hold(path);
        m_store.setStoreUrl(peer.url());

        QQuickWindow *dialog = openFilledLogin(QStringLiteral("erin"), QStringLiteral("secret1"));
        QVERIFY(dialog);
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QVERIFY(QTest::qWaitFor([&] { return peer.waiting(path) == 1; }));
        // Waiting: the form is disabled and only the cancel button shows.
        QVERIFY(!child(dialog, QStringLiteral("userInput"))->isEnabled());
        QVERIFY(!child(dialog, QStringLiteral("loginButton"))->isVisible());

        QVERIFY(click(dialog, button));
        if (button == QLatin1String("closeButton")) {
            QVERIFY(dialogGone());
        } else {
            QVERIFY(child(dialog, QStringLiteral("userInput"))->isEnabled());
            QVERIFY(child(dialog, QStringLiteral("loginButton"))->isVisible());
        }
        QVERIFY(!evaluate(QStringLiteral("User.logined")).toBool());

        peer.release(path);
        QVERIFY(
            QTest::qWaitFor([this] { return evaluate(QStringLiteral("User.logined")).toBool(); }));
        QCOMPARE(evaluate(QStringLiteral("User.loginNEP")).toString(), QStringLiteral("erin"));
        QCOMPARE(evaluate(QStringLiteral("User.uid")).toLongLong(), 77);
        QVERIFY(dialogGone());
        QCOMPARE(peer.requests.size(), 1);
    }

    void otherDialogsReplaceTheLogin_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("samePlace");
        QTest::newRow("register") << QStringLiteral("registerButton")
                                  << QStringLiteral("qrc:/Store/qml/ZStoreRegister.qml") << true;
        QTest::newRow("forgot password")
            << QStringLiteral("forgetPasswordLink")
            << QStringLiteral("qrc:/Store/qml/ZStoreRetrievePassword.qml") << false;
    }

    // "注  册" puts the registration dialog where the login dialog stood (also after a drag);
    // "忘记密码" puts the retrieval dialog in its place.
    void otherDialogsReplaceTheLogin()
    {
        QFETCH(QString, target);
        QFETCH(QString, source);
        QFETCH(bool, samePlace);

        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        const QPoint place = dialog->position() + QPoint(-10, -10);
        QTest::mousePress(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
        QTest::mouseMove(dialog, QPoint(290, 30));
        QTRY_COMPARE(dialog->position(), place);
        QTest::mouseRelease(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));

        QVERIFY(click(dialog, target));
        QTRY_COMPARE(evaluate(QStringLiteral("zDialogSet.accountLoader.source")).toString(),
                     source);
        QQuickWindow *next = waitForDialog(m_store.window(), kDialog);
        QVERIFY(next);
        if (samePlace)
            QTRY_COMPARE(next->position(), place);
    }

    // The bubble lists the remembered users newest first with the shown one current; hovering
    // moves the current row, whose delete button forgets its user; a click takes a user; the
    // wheel over the drop-down button goes to the next one.
    void usersBubble()
    {
        QVERIFY(rememberUser(QStringLiteral("gina"), QStringLiteral("secret12")));
        QVERIFY(rememberUser(QStringLiteral("hank"), QStringLiteral("secret123")));
        QVERIFY(rememberUser(QStringLiteral("ivan"), QStringLiteral("secret1234")));
        const QStringList names = historyNames();
        QCOMPARE(names.mid(0, 3),
                 QStringList(
                     { QStringLiteral("ivan"), QStringLiteral("hank"), QStringLiteral("gina") }));

        QQuickWindow *dialog = openLogin();
        QVERIFY(dialog);
        QCOMPARE(textOf(dialog, QStringLiteral("userInput")), QStringLiteral("ivan"));
        // The screen's pointer goes to the drop-down button first: left where the bubble opens,
        // its hover would make another row current before the rows are measured.
        QQuickItem *dropDown = child(dialog, QStringLiteral("usersDropDownButton"));
        QVERIFY(dropDown);
        const QPoint onButton = dialog->mapToGlobal(centreOf(dropDown));
        QCursor::setPos(onButton);
        QTRY_COMPARE(QCursor::pos(), onButton);
        QVERIFY(click(dialog, QStringLiteral("usersDropDownButton")));
        QQuickItem *bubble = child(dialog, QStringLiteral("usersBubble"));
        QVERIFY(bubble && bubble->isVisible());
        QList<QQuickItem *> rows = visibleItemsByPosition(bubble, QStringLiteral("userRow"));
        QStringList shown;
        for (QQuickItem *row : rows)
            shown << row->property("loginNEP").toString();
        QCOMPARE(shown, names);
        ZStoreWindowTest::saveScreenshot(dialog, QStringLiteral("login-users-bubble"));
        QCOMPARE(rows.first()->height(), 30.0);
        QCOMPARE(rows.at(1)->height(), 25.0);
        // As high as its rows up to nine users, then 100 px with a scroll bar.
        QCOMPARE(bubble->height(),
                 names.size() < 10 ? 30.0 + 25.0 * (names.size() - 1) + 10.0 : 100.0);

        // Hover "hank", then delete it.
        QTest::mouseMove(dialog, centreOf(rows.at(1)));
        QTRY_COMPARE(rows.at(1)->property("current").toBool(), true);
        QVERIFY(!rows.first()->property("current").toBool());
        QQuickItem *deleteButton = child(dialog, QStringLiteral("deleteUserButton"));
        QVERIFY(deleteButton && rows.at(1)->isAncestorOf(deleteButton));
        QVERIFY(click(dialog, QStringLiteral("deleteUserButton")));
        QTRY_VERIFY(!historyNames().contains(QStringLiteral("hank")));
        QVERIFY(bubble->isVisible());
        QTRY_COMPARE(visibleItems(bubble, QStringLiteral("userRow")).size(), names.size() - 1);
        QCOMPARE(textOf(dialog, QStringLiteral("userInput")), QStringLiteral("ivan"));

        // A click on "gina" takes her, with her placeholder, and closes the bubble.
        rows = visibleItemsByPosition(bubble, QStringLiteral("userRow"));
        QCOMPARE(rows.at(1)->property("loginNEP").toString(), QStringLiteral("gina"));
        QTest::mouseMove(dialog, centreOf(rows.at(1)));
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, centreOf(rows.at(1)));
        QTRY_VERIFY(!bubble->isVisible());
        QCOMPARE(evaluate(QStringLiteral("User.loginNEP")).toString(), QStringLiteral("gina"));
        QCOMPARE(textOf(dialog, QStringLiteral("userInput")), QStringLiteral("gina"));
        QCOMPARE(textOf(dialog, QStringLiteral("passwordInput")), placeholderOf(8));

        // The wheel goes on from "gina" to the next remembered user, cyclically.
        const QStringList left = historyNames();
        const QString next = left.at((left.indexOf(QStringLiteral("gina")) + 1) % left.size());
        wheelOver(dialog, child(dialog, QStringLiteral("usersDropDownButton")));
        QTRY_COMPARE(evaluate(QStringLiteral("User.loginNEP")).toString(), next);
        QCOMPARE(textOf(dialog, QStringLiteral("userInput")), next);
        const int length = evaluate(QStringLiteral("User.passwordLength")).toInt();
        QCOMPARE(
            textOf(dialog, QStringLiteral("passwordInput")),
            evaluate(QStringLiteral("User.passwordOfNEP(\"%1\")").arg(next)).toString().isEmpty()
                ? QString()
                : placeholderOf(length));
    }
};

ZEKRA_TEST_MAIN(TestZStoreLogin)
#include "tst_zstorelogin.moc"
