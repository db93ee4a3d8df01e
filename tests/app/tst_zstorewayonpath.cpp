// The store tells a user what happened and offers the way on, scripted by clicks on the real
// main window and its dialogs against a store server filled with the demo catalogue:
// 1. a paid package with too few credits offers "去充值", which opens the recharge page;
// 2. a registration ends with the message that the activation mail went to the address;
// 3. a remembered login that the server no longer accepts says "登录已过期，请重新登录" in the
//    login dialog, not a wrong password the user never typed.
// Pictures of each step are left in /tmp/shots/store-way-on.
#include "ZDialogWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>

using namespace ZDialogWindowTest;

namespace {
const QString kShots = QStringLiteral("/tmp/shots/store-way-on/");
const QString kAccountDialog = QStringLiteral("zDialogSet.accountLoader.item");
const QString kMessageDialog = QStringLiteral("zDialogSet.messageLoader.item");

void shot(QQuickWindow *window, const QString &name)
{
    QDir().mkpath(kShots);
    if (window)
        window->grabWindow().save(kShots + name + QStringLiteral(".png"));
}
} // namespace

class TestZStoreWayOnPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_store.start(true)); }
    void cleanupTestCase() { m_store.stop(); }

    void tooFewCreditsLeadToRecharge()
    {
        QVERIFY(m_store.login(QStringLiteral("poorbuyer")));
        QVERIFY(m_store.server().setCredits(m_store.accountId(QStringLiteral("poorbuyer")), 1));
        QVERIFY(m_store.openStore());
        // Package 1 of the demo catalogue costs 8 credits.
        m_store.evaluateInStore(QStringLiteral(
            "storeUIManager.detailPackageId = 1; storeUIManager.showPackageDetail = true"));
        QVERIFY(m_store.clickOn(QStringLiteral("installButton"), 20000));
        QQuickWindow *tip = waitForDialog(m_store.window(), kMessageDialog);
        QVERIFY(tip);
        QCOMPARE(m_store.tipText(), QStringLiteral("积分不够，请充值！"));
        QCOMPARE(child(tip, QStringLiteral("yesButton"))->property("text").toString(),
                 QStringLiteral("去充值"));
        QVERIFY(child(tip, QStringLiteral("cancelButton"))->isVisible());
        shot(tip, QStringLiteral("1-too-few-credits"));
        QVERIFY(click(tip, QStringLiteral("yesButton")));
        QTRY_VERIFY(m_store.evaluate(kMessageDialog + QStringLiteral(" === null")).toBool());
        QTRY_COMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab")).toString(),
            QStringLiteral("个人中心"));
        QTRY_COMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab")).toString(),
            QStringLiteral("Credits"));
        QObject *panel = nullptr;
        QTRY_VERIFY(
            (panel = m_store.store()->findChild<QObject *>(QStringLiteral("creditsPanelManager"))));
        QTRY_COMPARE(panel->property("currentLeftItem").toString(), QStringLiteral("充值"));
        QVERIFY(
            !m_store.evaluateInStore(QStringLiteral("storeUIManager.showPackageDetail")).toBool());
        shot(m_store.window(), QStringLiteral("2-recharge-page"));
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.logout());
    }

    void registrationSaysTheMailWasSent()
    {
        const QString mail = QStringLiteral("waiting@example.com");
        m_store.evaluate(QStringLiteral("User.replyInfo = ''"));
        m_store.evaluate(QStringLiteral("zDialogSet.openRegisterDlg()"));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        QVERIFY(type(dialog, QStringLiteral("passwordField"), QStringLiteral("abc123")));
        QVERIFY(type(dialog, QStringLiteral("repeatPasswordField"), QStringLiteral("abc123")));
        QVERIFY(type(dialog, QStringLiteral("codeField"),
                     m_store.evaluate(kAccountDialog + QStringLiteral(".code")).toString()));
        QVERIFY(click(dialog, QStringLiteral("agreeCheckBox")));
        QVERIFY(type(dialog, QStringLiteral("emailField"), mail));
        QVERIFY(click(dialog, QStringLiteral("registerButton")));
        QQuickWindow *tip = waitForDialog(m_store.window(), kMessageDialog, 20000);
        QVERIFY(tip);
        QVERIFY2(m_store.tipText().contains(mail) &&
                     m_store.tipText().contains(QStringLiteral("激活邮件")),
                 qPrintable(m_store.tipText()));
        QVERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());
        shot(tip, QStringLiteral("3-mail-sent"));
        QVERIFY(click(tip, QStringLiteral("yesButton")));
        QTRY_VERIFY(m_store.evaluate(kMessageDialog + QStringLiteral(" === null")).toBool());
        QCOMPARE(m_store.server().outbox().last().value(QStringLiteral("recipient")).toString(),
                 mail);
    }

    void refusedRememberedLoginHasExpired()
    {
        const QString name = QStringLiteral("rememberme");
        QVERIFY(m_store.loginRemembered(name));
        const QString token =
            m_store.evaluate(QStringLiteral("User.passwordOfNEP('%1')").arg(name)).toString();
        QVERIFY(!token.isEmpty());
        // The server forgets its sessions, as when they expire, while the program keeps the
        // remembered token.
        QVERIFY(m_store.server().execute(QStringLiteral("DELETE FROM login_sessions")));
        // As at a later start: logged out here, with the token remembered.
        m_store.evaluate(QStringLiteral("User.logined = false"));
        m_store.evaluate(QStringLiteral("zDialogSet.openLoginDlg()"));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        QVERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(".rememberedShown")).toBool());
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QTRY_COMPARE(m_store.evaluate(kAccountDialog + QStringLiteral(".tipText")).toString(),
                     QStringLiteral("登录已过期，请重新登录"));
        QVERIFY(!m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QCOMPARE(m_store.evaluate(QStringLiteral("User.passwordOfNEP('%1')").arg(name)).toString(),
                 QString());
        shot(dialog, QStringLiteral("4-login-expired"));
        m_store.evaluate(kAccountDialog + QStringLiteral(".close()"));
        QTRY_VERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());
    }

private:
    ZStoreWindowTest m_store;
};

ZEKRA_TEST_MAIN(TestZStoreWayOnPath)
#include "tst_zstorewayonpath.moc"
