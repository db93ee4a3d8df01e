// The password change page of the personal centre on the real main window against a store
// server of the test, driven with the mouse and the keyboard: the input checks that send
// nothing, the strength bar, a change that ends the login and the new password that logs in,
// and the change after a remembered login, where the server alone judges the old password. A
// picture of the page is saved (in ZEKRA_SCREENSHOT_DIR, else the test's working folder).
#include "ZDialogWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QColor>
#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

const QString kChangePath = QStringLiteral("/api/v1/user/password/change");
const QString kPage = QStringLiteral("storeProfileModifyPassword");
const QString kAccountDialog = QStringLiteral("zDialogSet.accountLoader.item");
const QColor kDark(QStringLiteral("#1DA2B3"));
const QColor kLight(QStringLiteral("#A1ECE7"));

} // namespace

class TestZStorePassword : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    // Logs in as name and opens the password page with a short blink; null when a step fails.
    QQuickItem *openPage(const QString &name, bool remembered = false, int blink = 40)
    {
        const bool loggedIn = remembered ? m_store.loginRemembered(name) : m_store.login(name);
        if (!loggedIn || !m_store.openStore(QStringLiteral("个人中心")))
            return nullptr;
        m_store.evaluateInStore(
            QStringLiteral("storeUIManager.currentProfileTab = \"ModifyPassword\""));
        QQuickItem *page = m_store.waitFor(kPage);
        if (page)
            page->setProperty("blinkInterval", blink);
        return page;
    }

    QObject *tipOf(QQuickItem *page) const { return page->property("tip").value<QObject *>(); }

    // Clicks into the field named name, empties it and types text key by key.

    bool fill(const QString &oldPassword, const QString &newPassword, const QString &again)
    {
        return m_store.typeInto(QStringLiteral("storeModifyOld"), oldPassword) &&
            m_store.typeInto(QStringLiteral("storeModifyNew"), newPassword) &&
            m_store.typeInto(QStringLiteral("storeModifyAgain"), again);
    }

    // The status code of a login with password on the server.
    QString serverLogin(const QString &name, const QString &password)
    {
        const QByteArray form = "nep=" + name.toUtf8() +
            "&password=" + ZStoreServerFixture::digestOf(password.toUtf8());
        return m_store.server().request("PUT", "/api/v1/user/login", form).statusCode;
    }

private slots:
    void initTestCase() { QVERIFY(m_store.start()); }

    void cleanupTestCase()
    {
        m_store.stop();
        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanup()
    {
        evaluate(kAccountDialog + QStringLiteral(" && ") + kAccountDialog +
                 QStringLiteral(".close()"));
        QTRY_VERIFY(evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());
        if (evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
    }

    // Input the page refuses itself: its hints show and save sends nothing. The old password
    // is judged here because the login typed it.
    void refusedInput_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("again");
        QTest::addColumn<bool>("oldHint");
        QTest::addColumn<bool>("againHint");

        QTest::newRow("wrong old") << QStringLiteral("wrong12") << QStringLiteral("Newpass1")
                                   << QStringLiteral("Newpass1") << true << false;
        QTest::newRow("repeat differs") << QStringLiteral("secret1") << QStringLiteral("Newpass1")
                                        << QStringLiteral("Newpass2") << false << true;
        QTest::newRow("too short") << QStringLiteral("secret1") << QStringLiteral("Ab1de")
                                   << QStringLiteral("Ab1de") << false << false;
        QTest::newRow("no old") << QString() << QStringLiteral("Newpass1")
                                << QStringLiteral("Newpass1") << false << false;
    }

    void refusedInput()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, again);
        QFETCH(bool, oldHint);
        QFETCH(bool, againHint);

        QQuickItem *page = openPage(QStringLiteral("pwrefused"));
        QVERIFY(page);
        QVERIFY(fill(oldPassword, newPassword, again));
        QCOMPARE(m_store.find(QStringLiteral("storeModifyOldHint")) != nullptr, oldHint);
        QCOMPARE(m_store.find(QStringLiteral("storeModifyAgainHint")) != nullptr, againHint);
        if (QTest::currentDataTag() == QByteArrayLiteral("wrong old"))
            ZStoreWindowTest::saveScreenshot(m_store.window(),
                                             QStringLiteral("store-modify-password"));

        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeModifySave")));
        // Enter in the last field saves as the button does.
        QTest::keyClick(m_store.window(), Qt::Key_Return);
        // A change, which must not be sent, would reach the server within this time.
        QTest::qWait(300);
        QCOMPARE(m_store.requestsSince(mark, kChangePath).size(), 0);
        QVERIFY(!tipOf(page)->property("running").toBool());
        QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
    }

    // Block i of the bar is dark from the new password's level i on.
    void strengthBar_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("level");

        QTest::newRow("short") << QStringLiteral("Ab1!") << -1;
        QTest::newRow("letters") << QStringLiteral("abcdef") << 0;
        QTest::newRow("letters and digits") << QStringLiteral("abc123") << 1;
        QTest::newRow("three classes") << QStringLiteral("Abc123") << 2;
        QTest::newRow("four classes") << QStringLiteral("Abc12!") << 3;
    }

    void strengthBar()
    {
        QFETCH(QString, password);
        QFETCH(int, level);

        QVERIFY(openPage(QStringLiteral("pwbar")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeModifyNew"), password));
        for (int i = 0; i < 3; ++i) {
            QQuickItem *block = m_store.find(QStringLiteral("storeModifyBar%1").arg(i));
            QVERIFY(block);
            QCOMPARE(block->property("color").value<QColor>(), level >= i ? kDark : kLight);
        }
    }

    // A change sends the digests, blinks its success and ends the login: the store leaves the
    // tab, the user's remembered login is gone, and the login dialog opens for the same user.
    // Only the new password logs in afterwards.
    void successLogsOut()
    {
        const QString name = QStringLiteral("pwchange");
        QQuickItem *page = openPage(name);
        QVERIFY(page);
        QVERIFY(fill(QStringLiteral("secret1"), QStringLiteral("Better12"),
                     QStringLiteral("Better12")));
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeModifySave")));
        QObject *tip = tipOf(page);
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("success"));
        QCOMPARE(tip->property("tipText").toString(), QStringLiteral("修改成功！"));

        const QList<QJsonObject> sent = m_store.requestsSince(mark, kChangePath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject form = sent.first().value(QStringLiteral("form")).toObject();
        // The log gives the lengths of the digests.
        QCOMPARE(form.value(QStringLiteral("oldPassword")).toInt(), 32);
        QCOMPARE(form.value(QStringLiteral("newPassword")).toInt(), 32);
        QCOMPARE(form.value(QStringLiteral("passwordLevel")).toString(), QStringLiteral("2"));

        QTRY_VERIFY(!evaluate(QStringLiteral("User.logined")).toBool());
        QVERIFY(ZDialogWindowTest::waitForDialog(m_store.window(), kAccountDialog));
        QCOMPARE(evaluate(QStringLiteral("User.loginNEP")).toString(), name);
        QCOMPARE(evaluate(QStringLiteral("User.passwordOfNEP(\"%1\")").arg(name)).toString(),
                 QString());
        QVERIFY(m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab")).toString() !=
                QStringLiteral("个人中心"));

        QCOMPARE(serverLogin(name, QStringLiteral("secret1")), QStringLiteral("s110204"));
        QCOMPARE(serverLogin(name, QStringLiteral("Better12")), QStringLiteral("s000002"));
    }

    // After a remembered login the account knows no digest: no hint shows, the typed old
    // password goes to the server, which takes the right one and refuses a wrong one. The
    // back link is inert while the failure blinks, and still logged in afterwards.
    void afterRememberedLogin_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<bool>("changed");

        QTest::newRow("right old")
            << QStringLiteral("pwremembered1") << QStringLiteral("secret1") << true;
        QTest::newRow("wrong old")
            << QStringLiteral("pwremembered2") << QStringLiteral("wrong12") << false;
    }

    void afterRememberedLogin()
    {
        QFETCH(QString, name);
        QFETCH(QString, oldPassword);
        QFETCH(bool, changed);

        QQuickItem *page = openPage(name, true, changed ? 40 : 400);
        QVERIFY(page);
        QVERIFY(fill(oldPassword, QStringLiteral("Better12"), QStringLiteral("Better12")));
        QVERIFY(!m_store.find(QStringLiteral("storeModifyOldHint")));
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeModifySave")));
        QTRY_COMPARE(m_store.requestsSince(mark, kChangePath).size(), 1);
        QCOMPARE(m_store.requestsSince(mark, kChangePath)
                     .first()
                     .value(QStringLiteral("statusCode"))
                     .toString(),
                 changed ? QStringLiteral("s000020") : QStringLiteral("s110102"));

        QObject *tip = tipOf(page);
        if (changed) {
            QTRY_VERIFY(!evaluate(QStringLiteral("User.logined")).toBool());
            QCOMPARE(serverLogin(name, QStringLiteral("Better12")), QStringLiteral("s000002"));
            return;
        }
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("failure"));
        QVERIFY(tip->property("running").toBool());
        QCOMPARE(tip->property("tipText").toString(), QStringLiteral("原始密码不正确"));
        QVERIFY(m_store.clickOn(QStringLiteral("storeModifyBack")));
        QCOMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab")).toString(),
            QStringLiteral("ModifyPassword"));
        QTRY_VERIFY(!tip->property("running").toBool());
        QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
        QVERIFY(m_store.clickOn(QStringLiteral("storeModifyBack")));
        QTRY_COMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab")).toString(),
            QStringLiteral("SaveSetting"));
        QCOMPARE(serverLogin(name, QStringLiteral("secret1")), QStringLiteral("s000002"));
    }
};

ZEKRA_TEST_MAIN(TestZStorePassword)
#include "tst_zstorepassword.moc"
