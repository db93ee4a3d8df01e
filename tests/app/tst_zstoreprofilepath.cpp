// A user's way through the personal centre, scripted on the real main window against a seeded
// store server: an account registered by e-mail logs in through the login dialog, opens
// "个人中心", sees the sex and birthday it never set shown as not set, sets a user name in the
// profile (leaving the sex unset), and binds a phone number with the code read from the
// server's outbox. Pictures of the profile and of the security settings are saved under
// /tmp/shots/profile/.
#include "ZDialogWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

using namespace ZDialogWindowTest;

namespace {

const QString kMail = QStringLiteral("walker@example.com");
const QString kPassword = QStringLiteral("Harbour#77");
const QString kUserName = QStringLiteral("walker");
const QString kPhone = QStringLiteral("13912345678");
const QString kShots = QStringLiteral("/tmp/shots/profile/");
const QString kAccountDialog = QStringLiteral("zDialogSet.accountLoader.item");

} // namespace

class TestZStoreProfilePath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_store.start(true)); }
    void cleanupTestCase() { m_store.stop(); }

    void path()
    {
        // An account registered by e-mail, without a user name.
        const QByteArray digest =
            QCryptographicHash::hash(kPassword.toUtf8(), QCryptographicHash::Md5).toHex();
        QCOMPARE(m_store.server()
                     .request("POST", "/api/v1/user",
                              "phone=&email=" + QUrl::toPercentEncoding(kMail) +
                                  "&name=&password=" + digest + "&passwordLevel=2")
                     .statusCode,
                 QStringLiteral("s000001"));

        // The store's personal centre asks for a login first.
        QVERIFY(m_store.openStore());
        QVERIFY(m_store.clickOn(QStringLiteral("storeTabProfile")));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kAccountDialog);
        QVERIFY(dialog);
        QVERIFY(click(dialog, QStringLiteral("userInput")));
        QTest::keyClick(dialog, Qt::Key_A, Qt::ControlModifier);
        typeText(dialog, kMail);
        QVERIFY(type(dialog, QStringLiteral("passwordInput"), kPassword));
        QVERIFY(click(dialog, QStringLiteral("loginButton")));
        QTRY_VERIFY_WITH_TIMEOUT(m_store.evaluate(QStringLiteral("User.logined")).toBool(), 20000);
        QTRY_VERIFY(m_store.evaluate(kAccountDialog + QStringLiteral(" === null")).toBool());

        QVERIFY(m_store.clickOn(QStringLiteral("storeTabProfile")));
        QQuickItem *name = m_store.waitFor(QStringLiteral("storeProfileName"));
        QVERIFY(name);
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("未设置"));
        QTRY_VERIFY(!m_store.evaluate(QStringLiteral("User.regTime")).toString().isEmpty());
        // Neither sex nor birthday was ever set: both read as not set, not as a made-up value.
        QTRY_COMPARE(textOf(QStringLiteral("storeProfileSex")), QStringLiteral("未设置"));
        QTRY_COMPARE(textOf(QStringLiteral("storeProfileBirthday")), QStringLiteral("未设置"));
        QVERIFY(saveShot(QStringLiteral("profile-unset.png")));

        // A user name set in the profile; the login by e-mail stays. The form ticks no sex, and
        // a save without one leaves it unset.
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        QVERIFY(m_store.waitFor(QStringLiteral("storeProfileNameInput")));
        for (const QString &button :
             { QStringLiteral("storeProfileMale"), QStringLiteral("storeProfileFemale") }) {
            QQuickItem *item = m_store.waitFor(button);
            QVERIFY2(item && !item->property("checked").toBool(), qPrintable(button));
        }
        QVERIFY(type(m_store.window(), QStringLiteral("storeProfileNameInput"), kUserName));
        QVERIFY(saveShot(QStringLiteral("profile-edit.png")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSave")));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab")).toString(),
            QStringLiteral("Base"), 20000);
        name = m_store.waitFor(QStringLiteral("storeProfileName"));
        QVERIFY(name);
        QTRY_COMPARE_WITH_TIMEOUT(name->property("text").toString(), kUserName, 20000);
        QVERIFY(m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QCOMPARE(accountValue(QStringLiteral("name")), kUserName);
        QVERIFY(m_store.server()
                    .rows(QStringLiteral("SELECT sex FROM accounts WHERE email = ?"), { kMail })
                    .value(0)
                    .value(QStringLiteral("sex"))
                    .isNull());
        QTRY_COMPARE(textOf(QStringLiteral("storeProfileSex")), QStringLiteral("未设置"));
        QVERIFY(saveShot(QStringLiteral("profile.png")));

        // A phone number bound with the code that the server sent to it.
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSecurityLink")));
        QVERIFY(m_store.waitFor(QStringLiteral("storeSecurityLevel")));
        QVERIFY(saveShot(QStringLiteral("security.png")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeSecurityModifyPhone")));
        QQuickItem *page = m_store.waitFor(QStringLiteral("storeProfileModifyPhone"));
        QVERIFY(page);
        page->setProperty("blinkInterval", 20);
        QVERIFY(type(m_store.window(), QStringLiteral("storeBindPassword"), kPassword));
        QVERIFY(type(m_store.window(), QStringLiteral("storeBindValue"), kPhone));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSend")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.replyCode(), QStringLiteral("s000025"), 20000);
        const QString code = m_store.server().latestCode(kPhone);
        QCOMPARE(code.size(), 6);
        QVERIFY(!m_store.evaluate(QStringLiteral("User.replyInfo")).toString().contains(code));
        QVERIFY(type(m_store.window(), QStringLiteral("storeBindCode"), code));
        QVERIFY(saveShot(QStringLiteral("phone.png")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        QTRY_COMPARE_WITH_TIMEOUT(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab")).toString(),
            QStringLiteral("SaveSetting"), 20000);
        QCOMPARE(accountValue(QStringLiteral("phone")), kPhone);
        QTRY_COMPARE_WITH_TIMEOUT(m_store.evaluate(QStringLiteral("User.phone")).toString(), kPhone,
                                  20000);
        QVERIFY(m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QQuickItem *phone = m_store.waitFor(QStringLiteral("storeSecurityPhone"));
        QVERIFY(phone);
        QTRY_VERIFY(phone->property("text").toString().contains(kPhone));
        QVERIFY(saveShot(QStringLiteral("security-phone.png")));

        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

private:
    // A picture to be looked at, taken once the window has settled (one that does not settle
    // in time is taken as it is).
    bool saveShot(const QString &file)
    {
        (void)waitForStillWindow(m_store.window());
        return QDir().mkpath(kShots) && m_store.window()->grabWindow().save(kShots + file);
    }

    // The text of the visible store item named name; empty when there is none.
    QString textOf(const QString &name)
    {
        QQuickItem *item = m_store.waitFor(name);
        return item ? item->property("text").toString() : QString();
    }

    QString accountValue(const QString &column)
    {
        return m_store.server()
            .rows(QStringLiteral("SELECT %1 FROM accounts WHERE email = ?").arg(column), { kMail })
            .value(0)
            .value(column)
            .toString();
    }

    ZStoreWindowTest m_store;
};

ZEKRA_TEST_MAIN(TestZStoreProfilePath)
#include "tst_zstoreprofilepath.moc"
