// The personal centre's profile, security settings and credits entry in the real store window
// against the store server: the profile's save checks (each with its message and nothing sent),
// the birthday input that takes only dates that exist, a saved change shown on the profile, a
// rename of the name the user logs in by (logged out, the old remembered user forgotten, the
// login dialog with the new name), a rename of a user who logs in by e-mail (stays logged in,
// profile refreshed), the password level, the e-mail activation state before and after the
// mailed link is opened, the resting resend button, and the ways to the credits pages. Every
// action is a click or key press on the window; what went to the server is read from its
// request log. Pictures of the pages are saved (in ZEKRA_SCREENSHOT_DIR, else the test's
// working folder).
#include "ZDialogWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include "view/ZPopup.h"

#include <QDate>
#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>

using namespace ZDialogWindowTest;

namespace {

const QString kUserPath = QStringLiteral("/api/v1/user");
const QString kProfilePath = QStringLiteral("/api/v1/user/");
const QString kResendPath = QStringLiteral("/api/v1/user/email/signUpEmailActiveLink");
const QString kLoginDialog = QStringLiteral("zDialogSet.accountLoader.item");
const QString kBirthdayTip = QStringLiteral("请输入正确的生日格式");
const QString kTakenTip = QStringLiteral("该用户名已被使用");

} // namespace

class TestZStoreProfile : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    QString profileTab() const
    {
        return m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab"))
            .toString();
    }

    // The text of the visible item named name.
    QString textOf(const QString &name) const
    {
        QQuickItem *item = m_store.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }

    bool logined() const { return evaluate(QStringLiteral("User.logined")).toBool(); }

    // Logs in as user (registered when new) and opens the store on the personal centre, which
    // shows the profile once the server has answered the page's profile request.
    bool openProfileAs(const QString &user)
    {
        if (!m_store.closeStore())
            return false;
        if (logined() && !m_store.logout())
            return false;
        if (!m_store.login(user) || !m_store.openStore(QStringLiteral("个人中心")))
            return false;
        return m_store.waitFor(QStringLiteral("storeProfileEdit")) &&
            QTest::qWaitFor([this] { return profileTab() == QLatin1String("Base"); });
    }

    // Clicks into the field named name, empties it and types text, as a user would.

    // Fills the profile form and clicks "保存".
    bool fillAndSave(const QString &name, const QString &birthday)
    {
        return m_store.typeKeys(QStringLiteral("storeProfileNameInput"), name) &&
            m_store.typeKeys(QStringLiteral("storeProfileBirthdayInput"), birthday) &&
            m_store.clickOn(QStringLiteral("storeProfileSave"));
    }

    // The profile saves (PUT /api/v1/user) since mark.
    int savesSince(int mark) const
    {
        int count = 0;
        for (const QJsonObject &request : m_store.requestsSince(mark, kUserPath)) {
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("PUT"))
                ++count;
        }
        return count;
    }

    QStringList historyNames() const
    {
        return evaluate(QStringLiteral("User.historyUsers.map(function(u) { return u.loginNEP })"))
            .toStringList();
    }

    QVariant accountValue(const QString &column, const QString &user)
    {
        return m_store.server()
            .rows(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(column),
                  { m_store.accountId(user) })
            .value(0)
            .value(column);
    }

    // Saves a picture of the main window to be looked at, once it has settled (one that does
    // not settle in time is taken as it is).
    void saveScreenshot(const QString &name)
    {
        QString folder = qEnvironmentVariable("ZEKRA_SCREENSHOT_DIR");
        if (folder.isEmpty())
            folder = QDir::currentPath();
        QDir().mkpath(folder);
        (void)waitForStillWindow(m_store.window());
        const QString path = QDir(folder).absoluteFilePath(name + QStringLiteral(".png"));
        if (m_store.window()->grabWindow().save(path, "PNG"))
            qInfo().noquote() << "screenshot:" << path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.start(true));
        // An account whose name others cannot take.
        QVERIFY(m_store.server().addAccount("bob"));
    }

    void cleanupTestCase() { m_store.stop(); }

    void cleanup()
    {
        evaluate(kLoginDialog + QStringLiteral(" && ") + kLoginDialog + QStringLiteral(".close()"));
        QTRY_VERIFY(evaluate(kLoginDialog + QStringLiteral(" === null")).toBool());
        QCOMPARE(m_store.takeQmlWarnings(), QStringList());
    }

    // The save checks, in their order: each failure shows its message and sends nothing. A
    // name the server refused as taken stays refused until the name is edited.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("message");

        const QString valid = QStringLiteral("1990-05-06");
        const QString future = QStringLiteral("2999-01-01");
        const QString mail = QStringLiteral("dora@example.org");
        QTest::newRow("taken name") << QStringLiteral("bob") << valid << kTakenTip;
        QTest::newRow("birthday not before now")
            << QStringLiteral("dora") << future << kBirthdayTip;
        // The input refuses the last digit, so the date is never complete.
        QTest::newRow("birthday that does not exist")
            << QStringLiteral("dora") << QStringLiteral("2023-02-29") << kBirthdayTip;
        QTest::newRow("birthday before the name") << mail << future << kBirthdayTip;
        QTest::newRow("e-mail address") << mail << valid << QStringLiteral("不能用邮箱作为用户名");
        QTest::newRow("phone number")
            << QStringLiteral("13812345678") << valid << QStringLiteral("不能用手机号作为用户名");
        QTest::newRow("digits only")
            << QStringLiteral("123456") << valid << QStringLiteral("不能用纯数字作为用户名");
        QTest::newRow("invalid name")
            << QStringLiteral("d") << valid
            << QStringLiteral("用户名格式不正确，用户名支持中文、数字或大小写字母，长度2-20");
    }

    void saveChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, birthday);
        QFETCH(QString, message);

        if (!logined() || !m_store.find(QStringLiteral("storeProfileNameInput"))) {
            QVERIFY(openProfileAs(QStringLiteral("dora")));
            QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
            QTRY_COMPARE(profileTab(), QStringLiteral("BaseModify"));
        }
        QQuickItem *tip = m_store.waitFor(QStringLiteral("storeProfileTip"));
        QVERIFY(tip);

        if (message == kTakenTip) {
            // The server refuses the name first.
            const int mark = m_store.mark();
            QVERIFY(fillAndSave(name, birthday));
            QTRY_COMPARE(tip->property("text").toString(), kTakenTip);
            QCOMPARE(savesSince(mark), 1);
            // Editing the birthday empties the tip but keeps the name refused.
            QVERIFY(m_store.typeKeys(QStringLiteral("storeProfileBirthdayInput"), birthday));
            QCOMPARE(tip->property("text").toString(), QString());
        } else {
            QVERIFY(m_store.typeKeys(QStringLiteral("storeProfileNameInput"), name));
            QVERIFY(m_store.typeKeys(QStringLiteral("storeProfileBirthdayInput"), birthday));
            QCOMPARE(tip->property("text").toString(), QString());
        }
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSave")));
        QTRY_COMPARE(tip->property("text").toString(), message);
        // A save, which must not be sent, would reach the server within this time.
        QTest::qWait(300);
        QCOMPARE(savesSince(mark), 0);
        QCOMPARE(profileTab(), QStringLiteral("BaseModify"));
    }

    // The birthday input takes the characters of a date that exists and refuses the character
    // that would make any other.
    void birthdayInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");

        QTest::newRow("ordinary") << "1987-11-30" << true;
        QTest::newRow("29 February of a leap year") << "2024-02-29" << true;
        QTest::newRow("29 February of a leap century") << "2000-02-29" << true;
        QTest::newRow("29 February of another century") << "1900-02-29" << false;
        QTest::newRow("29 February of another year") << "2023-02-29" << false;
        QTest::newRow("31 April") << "2023-04-31" << false;
        QTest::newRow("month 13") << "2023-13-01" << false;
        QTest::newRow("year 0") << "0000-01-01" << false;
        QTest::newRow("letters") << "19a0-01-01" << false;
    }

    void birthdayInput()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);

        if (!m_store.find(QStringLiteral("storeProfileBirthdayInput"))) {
            QVERIFY(openProfileAs(QStringLiteral("dora")));
            QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        }
        QQuickItem *input = m_store.waitFor(QStringLiteral("storeProfileBirthdayInput"));
        QVERIFY(input);
        QVERIFY(m_store.typeKeys(QStringLiteral("storeProfileBirthdayInput"), typed));
        QCOMPARE(input->property("text").toString() == typed, taken);
        auto *textInput = input->property("textInput").value<QQuickItem *>();
        QVERIFY(textInput);
        QCOMPARE(textInput->property("acceptableInput").toBool(), taken);
    }

    // A valid save sends the values, goes back to "Base" and shows them; the user, who keeps
    // the name, stays logged in.
    void validSaveShowsNewValues()
    {
        QVERIFY(openProfileAs(QStringLiteral("erin")));
        QCOMPARE(textOf(QStringLiteral("storeProfileName")), QStringLiteral("erin"));
        QTRY_COMPARE(textOf(QStringLiteral("storeProfileRegTime")),
                     QDate::currentDate().toString(Qt::ISODate));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileMale")));
        QVERIFY(m_store.typeKeys(QStringLiteral("storeProfileBirthdayInput"),
                                 QStringLiteral("1991-03-04")));
        saveScreenshot(QStringLiteral("profile-basemodify"));

        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSave")));
        QTRY_COMPARE(profileTab(), QStringLiteral("Base"));
        const QList<QJsonObject> saves = m_store.requestsSince(mark, kUserPath);
        QCOMPARE(saves.size(), 1);
        const QJsonObject query = saves.first().value(QStringLiteral("query")).toObject();
        QCOMPARE(query.value(QStringLiteral("birthday")).toString(), QStringLiteral("1991-03-04"));
        QCOMPARE(query.value(QStringLiteral("sex")).toString(), QStringLiteral("1"));
        QCOMPARE(query.value(QStringLiteral("name")).toString(), QStringLiteral("erin"));

        QTRY_COMPARE(textOf(QStringLiteral("storeProfileSex")), QStringLiteral("男"));
        QCOMPARE(textOf(QStringLiteral("storeProfileBirthday")), QStringLiteral("1991-03-04"));
        QCOMPARE(textOf(QStringLiteral("storeProfileName")), QStringLiteral("erin"));
        QVERIFY(logined());
        QCOMPARE(accountValue(QStringLiteral("birthday"), QStringLiteral("erin")).toString(),
                 QStringLiteral("1991-03-04"));
        QCOMPARE(accountValue(QStringLiteral("sex"), QStringLiteral("erin")).toInt(), 1);
        saveScreenshot(QStringLiteral("profile-base"));

        // The form starts again from the account's values.
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        QQuickItem *male = m_store.waitFor(QStringLiteral("storeProfileMale"));
        QVERIFY(male);
        QVERIFY(male->property("checked").toBool());
        QCOMPARE(textOf(QStringLiteral("storeProfileBirthdayInput")), QStringLiteral("1991-03-04"));
    }

    // The calendar button opens the calendar on the typed birthday; a click on a day writes
    // that day into the input.
    void calendarPicksBirthday()
    {
        if (!m_store.find(QStringLiteral("storeProfileBirthdayInput"))) {
            QVERIFY(openProfileAs(QStringLiteral("erin")));
            QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        }
        QVERIFY(m_store.typeKeys(QStringLiteral("storeProfileBirthdayInput"),
                                 QStringLiteral("1991-03-04")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileCalendarButton")));
        QTRY_COMPARE(ZPopup::openPopups().size(), 1);
        ZPopup *popup = ZPopup::openPopups().first();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        // A day in the middle of the month's grid.
        const QPoint day(150, 190);
        QTest::mouseMove(popup, day);
        QTest::mouseClick(popup, Qt::LeftButton, {}, day);
        QTRY_VERIFY(ZPopup::openPopups().isEmpty());
        const QString picked = textOf(QStringLiteral("storeProfileBirthdayInput"));
        QVERIFY2(picked.startsWith(QLatin1String("1991-03-")) && picked != "1991-03-04",
                 qPrintable(picked));
    }

    // Renaming the user whose login name is the old name ends the login: logged out, the
    // remembered user of the old name forgotten, the login dialog open with the new name.
    void renameOfLoginNameLogsOut()
    {
        evaluate(QStringLiteral("User.rememberPassword = true"));
        QVERIFY(openProfileAs(QStringLiteral("fred")));
        QVERIFY(historyNames().contains(QStringLiteral("fred")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        QVERIFY(fillAndSave(QStringLiteral("fredrik"), QStringLiteral("1985-07-08")));

        QTRY_VERIFY(!logined());
        QTRY_VERIFY(evaluate(kLoginDialog + QStringLiteral(" !== null")).toBool());
        QCOMPARE(evaluate(QStringLiteral("User.loginNEP")).toString(), QStringLiteral("fredrik"));
        QVERIFY(!historyNames().contains(QStringLiteral("fred")));
        QQuickWindow *dialog = waitForDialog(m_store.window(), kLoginDialog);
        QVERIFY(dialog);
        QCOMPARE(child(dialog, QStringLiteral("userInput"))->property("text").toString(),
                 QStringLiteral("fredrik"));
        QCOMPARE(m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab")).toString(),
                 QStringLiteral("全部"));
        QCOMPARE(m_store.server()
                     .rows(QStringLiteral("SELECT COUNT(*) AS n FROM accounts WHERE name = ?"),
                           { QStringLiteral("fredrik") })
                     .value(0)
                     .value(QStringLiteral("n"))
                     .toInt(),
                 1);
    }

    // A user who logs in by e-mail keeps the login after taking a name; the profile is asked
    // for again and shows it.
    void mailLoginKeepsLogin()
    {
        QVERIFY(openProfileAs(QStringLiteral("gina@example.org")));
        QCOMPARE(textOf(QStringLiteral("storeProfileName")), QStringLiteral("未设置"));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileEdit")));
        const int mark = m_store.mark();
        QVERIFY(fillAndSave(QStringLiteral("gina"), QStringLiteral("1992-02-29")));
        QTRY_COMPARE(profileTab(), QStringLiteral("Base"));
        QTRY_COMPARE(textOf(QStringLiteral("storeProfileName")), QStringLiteral("gina"));
        QVERIFY(logined());
        QCOMPARE(evaluate(QStringLiteral("User.loginNEP")).toString(),
                 QStringLiteral("gina@example.org"));
        // The save, then the profile asked for again.
        QTRY_VERIFY(!m_store.requestsSince(mark, kProfilePath).isEmpty());
        QCOMPARE(
            accountValue(QStringLiteral("name"), QStringLiteral("gina@example.org")).toString(),
            QStringLiteral("gina"));
    }

    // The password level shows as its word, read from the profile that the page asks for as
    // it shows.
    void securityLevel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("word");

        QTest::newRow("3") << 3 << QStringLiteral("强");
        QTest::newRow("2") << 2 << QStringLiteral("强");
        QTest::newRow("1") << 1 << QStringLiteral("中");
        QTest::newRow("0") << 0 << QStringLiteral("弱");
        QTest::newRow("-1") << -1 << QStringLiteral("弱");
    }

    void securityLevel()
    {
        QFETCH(int, level);
        QFETCH(QString, word);

        if (evaluate(QStringLiteral("User.loginNEP")).toString() != QLatin1String("hana") ||
            !logined())
            QVERIFY(openProfileAs(QStringLiteral("hana")));
        QVERIFY(m_store.server().execute(
            QStringLiteral("UPDATE accounts SET password_level = ? WHERE id = ?"),
            { level, m_store.accountId(QStringLiteral("hana")) }));
        if (m_store.find(QStringLiteral("storeSecurityBack")))
            QVERIFY(m_store.clickOn(QStringLiteral("storeSecurityBack")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSecurityLink")));
        QTRY_COMPARE(profileTab(), QStringLiteral("SaveSetting"));
        QTRY_COMPARE(textOf(QStringLiteral("storeSecurityLevel")), word);
    }

    // The activation mail sent again: one request, and the button rests, greyed, until its
    // time is over.
    void resendRests()
    {
        QVERIFY(openProfileAs(QStringLiteral("ivan")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSecurityLink")));
        QQuickItem *page = m_store.waitFor(QStringLiteral("storeProfileSaveSetting"));
        QVERIFY(page);
        page->setProperty("resendActivationInterval", 1500);
        QQuickItem *resend = m_store.waitFor(QStringLiteral("storeSecurityResend"));
        QVERIFY(resend);
        QCOMPARE(resend->property("text").toString(), QStringLiteral("重新发送激活邮件"));
        const int mails = m_store.server().outbox().size();

        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeSecurityResend")));
        QTRY_COMPARE(resend->property("text").toString(), QStringLiteral("30分钟后可重发"));
        QVERIFY(!resend->isEnabled());
        QVERIFY(m_store.clickPlaced(resend));
        QTRY_COMPARE(m_store.server().outbox().size(), mails + 1);
        // A second request, which must not be sent, would reach the server within this time.
        QTest::qWait(300);
        QCOMPARE(m_store.requestsSince(mark, kResendPath).size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(resend->property("text").toString(),
                                  QStringLiteral("重新发送激活邮件"), 5000);
        QVERIFY(resend->isEnabled());
    }

    // "(邮箱未激活)" shows until the mailed link is opened and the page shows again.
    void activationShowsWhenPageShowsAgain()
    {
        QVERIFY(openProfileAs(QStringLiteral("jack")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSecurityLink")));
        QTRY_COMPARE(textOf(QStringLiteral("storeSecurityMail")),
                     QStringLiteral("jack@example.org"));
        QVERIFY(m_store.waitFor(QStringLiteral("storeSecurityMailState")));
        QCOMPARE(textOf(QStringLiteral("storeSecurityMailState")), QStringLiteral("(邮箱未激活)"));
        QCOMPARE(textOf(QStringLiteral("storeSecurityPhoneLabel")), QStringLiteral("未绑定手机"));
        saveScreenshot(QStringLiteral("profile-savesetting"));

        QString body;
        for (const QVariantMap &mail : m_store.server().outbox()) {
            if (mail.value(QStringLiteral("recipient")).toString() ==
                QLatin1String("jack@example.org"))
                body = mail.value(QStringLiteral("body")).toString();
        }
        const QRegularExpressionMatch link =
            QRegularExpression(QStringLiteral("(/api/v1/user/email/activate\\?token=[0-9a-f]+)"))
                .match(body);
        QVERIFY2(link.hasMatch(), qPrintable(body));
        QCOMPARE(m_store.server().request("GET", link.captured(1).toUtf8()).httpStatus, 200);

        QVERIFY(m_store.clickOn(QStringLiteral("storeSecurityBack")));
        QTRY_COMPARE(profileTab(), QStringLiteral("Base"));
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSecurityLink")));
        QTRY_VERIFY(!m_store.find(QStringLiteral("storeSecurityMailState")));
        QVERIFY(!m_store.find(QStringLiteral("storeSecurityResend")));
        QCOMPARE(textOf(QStringLiteral("storeSecurityMail")), QStringLiteral("jack@example.org"));
    }

    // "充值", "提现" and "进入积分管理" open the credits pages on their page; the credits
    // pages' way back leads to the profile.
    void creditsRoutes_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");

        const QString none;
        QTest::newRow("recharge") << none << QStringLiteral("storeProfileRecharge")
                                  << QStringLiteral("充值");
        QTest::newRow("withdraw") << none << QStringLiteral("storeProfileWithdraw")
                                  << QStringLiteral("提现");
        QTest::newRow("credits link")
            << none << QStringLiteral("storeProfileCreditsLink") << QStringLiteral("我的积分");
        QTest::newRow("from the security settings")
            << QStringLiteral("storeProfileSecurityLink") << QStringLiteral("storeSecurityCredits")
            << QStringLiteral("我的积分");
    }

    void creditsRoutes()
    {
        QFETCH(QString, route);
        QFETCH(QString, button);
        QFETCH(QString, page);

        if (evaluate(QStringLiteral("User.loginNEP")).toString() != QLatin1String("kate") ||
            !logined()) {
            QVERIFY(m_store.server().addAccount("kate"));
            QVERIFY(m_store.server().setCredits(m_store.accountId(QStringLiteral("kate")), 250));
            QVERIFY(openProfileAs(QStringLiteral("kate")));
        }
        QTRY_COMPARE(textOf(QStringLiteral("storeProfileCredits")), QStringLiteral("250"));
        if (!route.isEmpty())
            QVERIFY(m_store.clickOn(route));
        QVERIFY(m_store.clickOn(button));
        QTRY_COMPARE(profileTab(), QStringLiteral("Credits"));
        QQuickItem *title = m_store.waitFor(QStringLiteral("storeCreditsTitle"));
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("积分管理"));
        QCOMPARE(textOf(QStringLiteral("storeCreditsTab")), page);
        // On 我的积分 the header's figure is the page's own, known once the page has read it.
        QTRY_COMPARE(textOf(QStringLiteral("storeCreditsBalance")), QStringLiteral("250"));
        QCOMPARE(
            m_store.evaluateInStore(QStringLiteral("storeUIManager.creditsInitTab")).toString(),
            QStringLiteral("我的积分"));

        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsBack")));
        QTRY_COMPARE(profileTab(), QStringLiteral("Base"));
    }
};

ZEKRA_TEST_MAIN(TestZStoreProfile)
#include "tst_zstoreprofile.moc"
