// The withdrawal and payout account pages of the credits management on the real main window
// against a store server of the test, driven with the mouse and the keyboard: the rules that
// keep "确认提现" greyed, a withdrawal with a refused code and then the right one from the
// outbox, a payout account change, and both pages after a remembered login, where the server
// judges the password. The account's credits, phone and payout account are written into the
// server's database before a page shows. Pictures of the pages are saved (in
// ZEKRA_SCREENSHOT_DIR, else the test's working folder).
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace {

const QString kWithdrawPath = QStringLiteral("/api/v1/user/credits/withdraw");
const QString kPayAccountPath = QStringLiteral("/api/v1/user/credits/pay/account");

// What the server knows of an account's money matters before a page shows.
struct Funds
{
    double credits = 0;
    double recharged = 0;
    // Empty: no bound phone.
    QString phone;
    QString alipayId;
    QString alipayName;
    bool alipayStatus = false;
};

} // namespace

class TestZStoreWithdraw : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;
    int m_phones = 0;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    // A phone number that no account has yet.
    QString freshPhone()
    {
        return QStringLiteral("1370000%1").arg(++m_phones, 4, 10, QLatin1Char('0'));
    }

    // Logs in as name (registering it once), writes funds into its account and opens the
    // credits page of the menu entry with short timers; null when a step fails.
    QQuickItem *openPage(const QString &name, const Funds &funds, int entry, const QString &page,
                         bool remembered = false)
    {
        const bool loggedIn = remembered ? m_store.loginRemembered(name) : m_store.login(name);
        if (!loggedIn)
            return nullptr;
        const qint64 id = m_store.accountId(name);
        // The text columns take no NULL.
        const auto text = [](const QString &s) { return s.isNull() ? QString::fromLatin1("") : s; };
        const bool written = m_store.server().execute(
            QStringLiteral("UPDATE accounts SET credits = ?, recharge_credits = ?, phone = ?,"
                           " alipay_id = ?, alipay_name = ?, alipay_status = ? WHERE id = ?"),
            { funds.credits, funds.recharged,
              funds.phone.isEmpty() ? QVariant(QVariant::String) : QVariant(funds.phone),
              text(funds.alipayId), text(funds.alipayName), funds.alipayStatus ? 1 : 0, id });
        if (!written || !m_store.openStore(QStringLiteral("个人中心")))
            return nullptr;
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab = \"Credits\""));
        if (!m_store.clickOn(QStringLiteral("storeCreditsEntry%1").arg(entry)))
            return nullptr;
        QQuickItem *item = m_store.waitFor(page);
        if (!item)
            return nullptr;
        item->setProperty("blinkInterval", 40);
        item->setProperty("resendInterval", 60000);
        // The page shows its content once the overview request is answered: on a loaded
        // machine that takes longer than QTest's default of 5 s, so it waits as long as the
        // store window's other waits.
        if (!QTest::qWaitFor([item] { return item->property("contentShown").toBool(); }, 10000))
            return nullptr;
        return item;
    }

    QQuickItem *openWithdraw(const QString &name, const Funds &funds, bool remembered = false)
    {
        return openPage(name, funds, 2, QStringLiteral("storeCreditsWithdraw"), remembered);
    }

    QQuickItem *openAlipay(const QString &name, const Funds &funds, bool remembered = false)
    {
        return openPage(name, funds, 7, QStringLiteral("storeCreditsBindingAlipay"), remembered);
    }

    QObject *tipOf(QQuickItem *page) const { return page->property("tip").value<QObject *>(); }

    bool greyed(const QString &name) const
    {
        QQuickItem *button = m_store.find(name);
        return button && button->property("grayDisable").toBool();
    }

    QString textOf(const QString &name) const
    {
        QQuickItem *item = m_store.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    // Clicks the send button and waits until the page knows the code went out.
    bool sendCode(QQuickItem *page)
    {
        return m_store.clickOn(QStringLiteral("storeCreditsSendCode")) &&
            QTest::qWaitFor([page] { return page->property("codeSent").toBool(); });
    }

    QVariant accountValue(const QString &column, const QString &name)
    {
        const QList<QVariantMap> rows = m_store.server().rows(
            QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(column),
            { m_store.accountId(name) });
        return rows.isEmpty() ? QVariant() : rows.first().first();
    }

    QList<QVariantMap> withdrawals(const QString &name)
    {
        return m_store.server().rows(
            QStringLiteral("SELECT amount, status FROM withdrawals WHERE account_id = ?"),
            { m_store.accountId(name) });
    }

    // The status codes of the requests to path since mark.
    QStringList repliesTo(int mark, const QString &path) const
    {
        QStringList codes;
        for (const QJsonObject &request : m_store.requestsSince(mark)) {
            const QString logged = QUrl::fromPercentEncoding(
                request.value(QStringLiteral("path")).toString().toUtf8());
            if (logged == path)
                codes.append(request.value(QStringLiteral("statusCode")).toString());
        }
        return codes;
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
        m_store.setStoreUrl();
        if (evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
    }

    // "确认提现" takes a click only with at least 50 withdrawable yuan (recharged credits do not
    // count), a payout account, a code sent to the bound phone and typed, a password that is
    // not known to be wrong and an amount of 50 to 5000 yuan; an amount outside is set back to
    // 50 when the field is left. A greyed button sends nothing.
    void confirmRules_data()
    {
        QTest::addColumn<double>("credits");
        QTest::addColumn<double>("recharged");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<QString>("alipay");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("send");
        QTest::addColumn<QString>("withdrawable");
        QTest::addColumn<QString>("amountAfter");
        QTest::addColumn<bool>("lowHint");
        QTest::addColumn<bool>("enabled");

        const QString pay = QStringLiteral("pay@example.org");
        const QString right = QStringLiteral("secret1");
        QTest::newRow("ready") << 10000.0 << 0.0 << true << pay << QStringLiteral("100") << right
                               << true << QStringLiteral("100") << QStringLiteral("100") << false
                               << true;
        QTest::newRow("4999 credits")
            << 4999.0 << 0.0 << true << pay << QStringLiteral("50") << right << true
            << QStringLiteral("49.99") << QStringLiteral("50") << true << false;
        QTest::newRow("recharged credits excluded")
            << 10000.0 << 6000.0 << true << pay << QStringLiteral("50") << right << true
            << QStringLiteral("40") << QStringLiteral("50") << true << false;
        QTest::newRow("no payout account")
            << 10000.0 << 0.0 << true << QString() << QStringLiteral("50") << right << true
            << QStringLiteral("100") << QStringLiteral("50") << false << false;
        QTest::newRow("no bound phone")
            << 10000.0 << 0.0 << false << pay << QStringLiteral("50") << right << false
            << QStringLiteral("100") << QStringLiteral("50") << false << false;
        QTest::newRow("code typed, none sent")
            << 10000.0 << 0.0 << true << pay << QStringLiteral("50") << right << false
            << QStringLiteral("100") << QStringLiteral("50") << false << false;
        QTest::newRow("wrong password")
            << 10000.0 << 0.0 << true << pay << QStringLiteral("50") << QStringLiteral("wrong12")
            << true << QStringLiteral("100") << QStringLiteral("50") << false << false;
        QTest::newRow("amount below 50 reset")
            << 10000.0 << 0.0 << true << pay << QStringLiteral("30") << right << true
            << QStringLiteral("100") << QStringLiteral("50") << false << true;
        QTest::newRow("amount above 5000 reset")
            << 600000.0 << 0.0 << true << pay << QStringLiteral("5001") << right << true
            << QStringLiteral("6000") << QStringLiteral("50") << false << true;
        QTest::newRow("5000 kept")
            << 600000.0 << 0.0 << true << pay << QStringLiteral("5000") << right << true
            << QStringLiteral("6000") << QStringLiteral("5000") << false << true;
    }

    void confirmRules()
    {
        QFETCH(double, credits);
        QFETCH(double, recharged);
        QFETCH(bool, phone);
        QFETCH(QString, alipay);
        QFETCH(QString, amount);
        QFETCH(QString, password);
        QFETCH(bool, send);
        QFETCH(QString, withdrawable);
        QFETCH(QString, amountAfter);
        QFETCH(bool, lowHint);
        QFETCH(bool, enabled);

        Funds funds;
        funds.credits = credits;
        funds.recharged = recharged;
        funds.phone = phone ? freshPhone() : QString();
        funds.alipayId = alipay;
        funds.alipayName = QStringLiteral("张三");
        funds.alipayStatus = true;
        QQuickItem *page = openWithdraw(QStringLiteral("wdrules"), funds);
        QVERIFY(page);
        QCOMPARE(textOf(QStringLiteral("storeWithdrawWithdrawable")), withdrawable);
        QCOMPARE(m_store.find(QStringLiteral("storeWithdrawLowHint")) != nullptr, lowHint);
        QCOMPARE(m_store.find(QStringLiteral("storeWithdrawSetAlipay")) != nullptr,
                 alipay.isEmpty());
        QCOMPARE(m_store.find(QStringLiteral("storeCreditsSetPhone")) != nullptr, !phone);
        QCOMPARE(greyed(QStringLiteral("storeCreditsSendCode")), !phone);

        QVERIFY(m_store.typeInto(QStringLiteral("storeWithdrawAmount"), amount));
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsPassword"), password));
        QCOMPARE(textOf(QStringLiteral("storeWithdrawAmount")), amountAfter);
        QCOMPARE(m_store.find(QStringLiteral("storeCreditsPasswordHint")) != nullptr,
                 password != QLatin1String("secret1"));
        if (send)
            QVERIFY(sendCode(page));
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"),
                                 send ? m_store.server().latestCode(funds.phone)
                                      : QStringLiteral("hzkv")));
        QCOMPARE(!greyed(QStringLiteral("storeWithdrawConfirm")), enabled);
        if (QByteArray(QTest::currentDataTag()) == "4999 credits") {
            ZStoreWindowTest::saveScreenshot(m_store.window(),
                                             QStringLiteral("store-credits-withdraw"));
            QVERIFY(m_store.clickOn(QStringLiteral("storeWithdrawLowHintClose")));
            QVERIFY(!m_store.find(QStringLiteral("storeWithdrawLowHint")));
        }
        if (enabled)
            return;
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeWithdrawConfirm")));
        QTest::keyClick(m_store.window(), Qt::Key_Return);
        // A withdrawal, which must not be sent, would reach the server within this time.
        QTest::qWait(300);
        QCOMPARE(repliesTo(mark, kWithdrawPath), QStringList());
    }

    // The code goes to the bound phone and the reply that says so carries none; the send
    // button is locked meanwhile. A wrong code is refused: "验证码已过期" shows until the code
    // is edited, the withdrawal needs a new code, and nothing is withdrawn. With a new code
    // from the outbox the withdrawal of 100 yuan reserves 10000 credits and waits for review;
    // the success blink leads to the overview.
    void withdrawWithWrongThenRightCode()
    {
        const QString name = QStringLiteral("wdflow");
        Funds funds;
        funds.credits = 20000;
        funds.recharged = 5000;
        funds.phone = freshPhone();
        funds.alipayId = QStringLiteral("flow@example.org");
        funds.alipayName = QStringLiteral("李四");
        funds.alipayStatus = true;
        QQuickItem *page = openWithdraw(name, funds);
        QVERIFY(page);
        QCOMPARE(textOf(QStringLiteral("storeWithdrawCredits")), QStringLiteral("20000"));
        QCOMPARE(textOf(QStringLiteral("storeWithdrawWithdrawable")), QStringLiteral("150"));
        QCOMPARE(textOf(QStringLiteral("storeWithdrawAlipay")), funds.alipayId);
        QCOMPARE(textOf(QStringLiteral("storeCreditsPhone")), funds.phone);
        QVERIFY(
            textOf(QStringLiteral("storeWithdrawRechargedNote")).contains(QStringLiteral("5000")));

        QVERIFY(m_store.typeInto(QStringLiteral("storeWithdrawAmount"), QStringLiteral("100")));
        QVERIFY(
            m_store.typeInto(QStringLiteral("storeCreditsPassword"), QStringLiteral("secret1")));
        const QString codePath =
            QStringLiteral("/api/v1/user/phone/%1/phoneVerificationToken").arg(funds.phone);
        int mark = m_store.mark();
        QVERIFY(sendCode(page));
        QCOMPARE(textOf(QStringLiteral("storeCreditsSendCode")),
                 QStringLiteral("1分钟后可重新发送"));
        QVERIFY(greyed(QStringLiteral("storeCreditsSendCode")));
        QVERIFY(m_store.find(QStringLiteral("storeCreditsCodeSentNote")));
        const QString first = m_store.server().latestCode(funds.phone);
        QCOMPARE(first.size(), 6);
        QVERIFY(!evaluate(QStringLiteral("User.replyInfo")).toString().contains(first));
        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsSendCode")));
        // A second code request, which must not be sent, would reach the server within this
        // time.
        QTest::qWait(200);
        QCOMPARE(repliesTo(mark, codePath), QStringList { QStringLiteral("s000025") });

        const QString wrong =
            first == QLatin1String("000000") ? QStringLiteral("111111") : QStringLiteral("000000");
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"), wrong));
        mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeWithdrawConfirm")));
        QTRY_VERIFY(m_store.find(QStringLiteral("storeCreditsCodeExpired")));
        QCOMPARE(repliesTo(mark, kWithdrawPath), QStringList { QStringLiteral("s110112") });
        QVERIFY(!page->property("codeSent").toBool());
        QVERIFY(greyed(QStringLiteral("storeWithdrawConfirm")));
        QVERIFY(withdrawals(name).isEmpty());
        QCOMPARE(accountValue(QStringLiteral("credits"), name).toDouble(), 20000.0);

        QVERIFY(sendCode(page));
        const QString second = m_store.server().latestCode(funds.phone);
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"), second));
        QVERIFY(!m_store.find(QStringLiteral("storeCreditsCodeExpired")));
        mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeWithdrawConfirm")));
        QObject *tip = tipOf(page);
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("success"));
        QCOMPARE(tip->property("tipText").toString(),
                 QStringLiteral("提现请求成功！\n请耐心等待审核。"));
        const QList<QJsonObject> sent = m_store.requestsSince(mark, kWithdrawPath);
        QCOMPARE(sent.size(), 1);
        const QJsonObject form = sent.first().value(QStringLiteral("form")).toObject();
        QCOMPARE(form.value(QStringLiteral("amount")).toString(), QStringLiteral("10000"));
        // The log gives the length of the digest.
        QCOMPARE(form.value(QStringLiteral("password")).toInt(), 32);
        QTRY_VERIFY(m_store.find(QStringLiteral("storeCreditsOverview")));
        QVERIFY(!m_store.find(QStringLiteral("storeCreditsWithdraw")));

        const QList<QVariantMap> rows = withdrawals(name);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("amount")).toInt(), 10000);
        QCOMPARE(rows.first().value(QStringLiteral("status")).toInt(), 0);
        QCOMPARE(accountValue(QStringLiteral("credits"), name).toDouble(), 10000.0);
    }

    // The page shows the current account with its holder and the mismatch mark while the
    // holder is not confirmed. "保存" waits for a code sent to the bound phone and both new
    // fields; the change with the code from the outbox is saved and the page reads the new
    // account back after the success blink.
    void payoutAccountSaves()
    {
        const QString name = QStringLiteral("alipaysave");
        Funds funds;
        funds.phone = freshPhone();
        funds.alipayId = QStringLiteral("old@example.org");
        funds.alipayName = QStringLiteral("旧名");
        QQuickItem *page = openAlipay(name, funds);
        QVERIFY(page);
        page->setProperty("resendInterval", 1000);
        QCOMPARE(textOf(QStringLiteral("storeAlipayCurrent")),
                 QStringLiteral("old@example.org(旧名)"));
        QVERIFY(m_store.find(QStringLiteral("storeAlipayMismatch")));
        QCOMPARE(textOf(QStringLiteral("storeCreditsPhone")), funds.phone);

        QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayAccount"),
                                 QStringLiteral("new@example.org")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayName"), QStringLiteral("王五")));
        QVERIFY(
            m_store.typeInto(QStringLiteral("storeCreditsPassword"), QStringLiteral("secret1")));
        // A typed code before any was sent opens nothing.
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"), QStringLiteral("hzkv")));
        QVERIFY(greyed(QStringLiteral("storeAlipaySave")));
        QVERIFY(sendCode(page));
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"),
                                 m_store.server().latestCode(funds.phone)));
        QVERIFY(!greyed(QStringLiteral("storeAlipaySave")));
        // The resend lock ends by itself; the code sent stays good.
        QVERIFY(greyed(QStringLiteral("storeCreditsSendCode")));
        QTRY_VERIFY(!greyed(QStringLiteral("storeCreditsSendCode")));
        QCOMPARE(textOf(QStringLiteral("storeCreditsSendCode")), QStringLiteral("发送验证码"));
        QVERIFY(!m_store.find(QStringLiteral("storeCreditsCodeSentNote")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayName"), QStringLiteral(" ")));
        QVERIFY(greyed(QStringLiteral("storeAlipaySave")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayName"), QStringLiteral("王五")));
        QVERIFY(!greyed(QStringLiteral("storeAlipaySave")));
        ZStoreWindowTest::saveScreenshot(m_store.window(), QStringLiteral("store-credits-alipay"));

        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeAlipaySave")));
        QTRY_COMPARE(tipOf(page)->property("status").toString(), QStringLiteral("success"));
        QCOMPARE(repliesTo(mark, kPayAccountPath).first(), QStringLiteral("s000041"));
        QTRY_COMPARE(textOf(QStringLiteral("storeAlipayCurrent")),
                     QStringLiteral("new@example.org(王五)"));
        QVERIFY(!m_store.find(QStringLiteral("storeAlipayMismatch")));
        QCOMPARE(accountValue(QStringLiteral("alipay_id"), name).toString(),
                 QStringLiteral("new@example.org"));
        QCOMPARE(accountValue(QStringLiteral("alipay_name"), name).toString(),
                 QStringLiteral("王五"));
    }

    // A request that cannot reach the server ends with the network failure blink; the page
    // stays and nothing is changed.
    void networkFailure_data()
    {
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<QString>("tipText");

        QTest::newRow("withdraw") << true << QStringLiteral("请求服务失败！\n请检查网络。");
        QTest::newRow("alipay") << false << QStringLiteral("请求服务失败！\n请检查网络");
    }

    void networkFailure()
    {
        QFETCH(bool, withdraw);
        QFETCH(QString, tipText);
        const QString name = QStringLiteral("wdoffline");
        Funds funds;
        funds.credits = 10000;
        funds.phone = freshPhone();
        funds.alipayId = QStringLiteral("net@example.org");
        funds.alipayName = QStringLiteral("孙八");
        funds.alipayStatus = true;
        QQuickItem *page = withdraw ? openWithdraw(name, funds) : openAlipay(name, funds);
        QVERIFY(page);
        const QString button =
            withdraw ? QStringLiteral("storeWithdrawConfirm") : QStringLiteral("storeAlipaySave");
        if (!withdraw) {
            QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayAccount"),
                                     QStringLiteral("lost@example.org")));
            QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayName"), QStringLiteral("周九")));
        }
        QVERIFY(
            m_store.typeInto(QStringLiteral("storeCreditsPassword"), QStringLiteral("secret1")));
        QVERIFY(sendCode(page));
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"),
                                 m_store.server().latestCode(funds.phone)));

        // A loopback port where nothing listens.
        m_store.setStoreUrl(QStringLiteral("http://127.0.0.1:1"));
        QVERIFY(m_store.clickOn(button));
        QObject *tip = tipOf(page);
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("failure"));
        QCOMPARE(tip->property("tipText").toString(), tipText);
        QTRY_VERIFY(!tip->property("running").toBool());
        QVERIFY(page->isVisible());
        QVERIFY(withdrawals(name).isEmpty());
        QCOMPARE(accountValue(QStringLiteral("alipay_id"), name).toString(), funds.alipayId);
        QCOMPARE(accountValue(QStringLiteral("credits"), name).toDouble(), 10000.0);
    }

    // After a remembered login the account knows no password digest: no hint shows, a typed
    // password enables the buttons and the server judges it. A wrong one is refused and
    // changes nothing; the right one goes through.
    void afterRememberedLogin_data()
    {
        QTest::addColumn<bool>("withdraw");
        QTest::addColumn<QString>("password");

        QTest::newRow("withdraw right") << true << QStringLiteral("secret1");
        QTest::newRow("withdraw wrong") << true << QStringLiteral("wrong12");
        QTest::newRow("alipay right") << false << QStringLiteral("secret1");
        QTest::newRow("alipay wrong") << false << QStringLiteral("wrong12");
    }

    void afterRememberedLogin()
    {
        QFETCH(bool, withdraw);
        QFETCH(QString, password);
        const bool right = password == QLatin1String("secret1");
        const QString name = QStringLiteral("wdremembered%1%2").arg(withdraw ? 1 : 2).arg(right);
        Funds funds;
        funds.credits = 10000;
        funds.phone = freshPhone();
        funds.alipayId = QStringLiteral("kept@example.org");
        funds.alipayName = QStringLiteral("赵六");
        funds.alipayStatus = true;
        QQuickItem *page =
            withdraw ? openWithdraw(name, funds, true) : openAlipay(name, funds, true);
        QVERIFY(page);
        QCOMPARE(evaluate(QStringLiteral("User.password")).toString(), QString());
        const QString button =
            withdraw ? QStringLiteral("storeWithdrawConfirm") : QStringLiteral("storeAlipaySave");
        if (!withdraw) {
            QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayAccount"),
                                     QStringLiteral("changed@example.org")));
            QVERIFY(m_store.typeInto(QStringLiteral("storeAlipayName"), QStringLiteral("钱七")));
        }
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsPassword"), password));
        QVERIFY(!m_store.find(QStringLiteral("storeCreditsPasswordHint")));
        QVERIFY(sendCode(page));
        QVERIFY(m_store.typeInto(QStringLiteral("storeCreditsCode"),
                                 m_store.server().latestCode(funds.phone)));
        QVERIFY(!greyed(button));

        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(button));
        QObject *tip = tipOf(page);
        const QString path = withdraw ? kWithdrawPath : kPayAccountPath;
        if (right) {
            QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("success"));
            QCOMPARE(repliesTo(mark, path).size(), 1);
            if (withdraw)
                QCOMPARE(withdrawals(name).size(), 1);
            else
                QCOMPARE(accountValue(QStringLiteral("alipay_id"), name).toString(),
                         QStringLiteral("changed@example.org"));
            return;
        }
        QTRY_COMPARE(tip->property("status").toString(), QStringLiteral("failure"));
        QCOMPARE(tip->property("tipText").toString(),
                 withdraw ? QStringLiteral("请求失败！\n请稍后再试。")
                          : QStringLiteral("密码错误"));
        QCOMPARE(repliesTo(mark, path), QStringList { QStringLiteral("s110204") });
        QVERIFY(withdrawals(name).isEmpty());
        QCOMPARE(accountValue(QStringLiteral("credits"), name).toDouble(), 10000.0);
        QCOMPARE(accountValue(QStringLiteral("alipay_id"), name).toString(), funds.alipayId);
        QVERIFY(evaluate(QStringLiteral("User.logined")).toBool());
        // The page stays for another try.
        QTRY_VERIFY(!tip->property("running").toBool());
        QVERIFY(page->property("contentShown").toBool());
    }
};

ZEKRA_TEST_MAIN(TestZStoreWithdraw)
#include "tst_zstorewithdraw.moc"
