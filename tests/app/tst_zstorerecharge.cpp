// The credits pages' overview, recharge page and payment dialog in the real store window against
// a store server of the test: the counts a recharge sends and the orders the server keeps, the
// counts the server refuses, a whole payment (the payment page confirmed, the dialog's poll
// closing it, the overview showing the new balance), the payment addresses that open nothing,
// and the ways between the pages. Pictures of the overview and the recharge page are saved (in
// ZEKRA_SCREENSHOT_DIR, else the test's working folder).
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

// A JavaScript string literal of text (for the links written into the reply channel).
QString jsString(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

class TestZStoreRecharge : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    QString textOf(const QString &name) const
    {
        QQuickItem *item = m_store.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }

    // The credits pages' manager (current page, payment), null while they are not made.
    QObject *panelManager() const
    {
        QQuickItem *store = m_store.store();
        return store ? store->findChild<QObject *>(QStringLiteral("creditsPanelManager")) : nullptr;
    }

    QString currentPage() const
    {
        QObject *manager = panelManager();
        return manager ? manager->property("currentLeftItem").toString() : QString();
    }

    // Logs in as name (registered on first use with credits), opens the credits pages on entry
    // and waits for that page; null when a step fails.
    QQuickItem *openCredits(const QString &name, const QString &entry, double credits = 250)
    {
        const bool fresh = m_store.accountId(name) < 0;
        if (!m_store.login(name))
            return nullptr;
        if (fresh && !m_store.server().setCredits(m_store.accountId(name), credits))
            return nullptr;
        if (!m_store.openStore(QStringLiteral("个人中心")))
            return nullptr;
        m_store.evaluateInStore(QStringLiteral("storeUIManager.creditsInitTab = %1;"
                                               " storeUIManager.currentProfileTab = \"Credits\";"
                                               " storeUIManager.creditsInitTab = \"我的积分\"")
                                    .arg(jsString(entry)));
        const QString page = entry == QStringLiteral("充值")
            ? QStringLiteral("storeCreditsRecharge")
            : QStringLiteral("storeCreditsOverview");
        return m_store.waitFor(page);
    }

    QObject *payLoader() const
    {
        return m_store.find(QStringLiteral("storeCreditsPayDialogLoader"));
    }

    // The open payment dialog; null while none shows.
    QQuickWindow *payDialog() const
    {
        QObject *loader = payLoader();
        if (!loader || !loader->property("active").toBool())
            return nullptr;
        auto *dialog = qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    QQuickWindow *waitForPayDialog() const
    {
        QQuickWindow *dialog = nullptr;
        (void)QTest::qWaitFor([&] { return (dialog = payDialog()) != nullptr; }, 10000);
        if (dialog && !QTest::qWaitForWindowExposed(dialog))
            return nullptr;
        return dialog;
    }

    // Clicks the item named name in the payment dialog.
    bool clickInDialog(QQuickWindow *dialog, const QString &name)
    {
        QQuickItem *item = findVisible(dialog->contentItem(), name);
        if (!item)
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }

    // Closes the payment dialog, if one shows, and waits until it is gone.
    bool closePayDialog()
    {
        if (QQuickWindow *dialog = payDialog())
            QMetaObject::invokeMethod(dialog, "close");
        return QTest::qWaitFor([this] { return payDialog() == nullptr; }, 5000);
    }

    // The recharge orders of the account name on the server, oldest first.
    QList<QVariantMap> ordersOf(const QString &name)
    {
        return m_store.server().rows(QStringLiteral("SELECT bill_no, amount, status FROM "
                                                    "recharge_orders WHERE account_id = ? "
                                                    "ORDER BY created, rowid"),
                                     { m_store.accountId(name) });
    }

    // The form of the recharge requests since mark.
    QList<QJsonObject> rechargeForms(int mark) const
    {
        QList<QJsonObject> forms;
        for (const QJsonObject &request : m_store.requestsSince(mark)) {
            if (request.value(QStringLiteral("method")).toString() == QLatin1String("POST") &&
                request.value(QStringLiteral("path")).toString() ==
                    QLatin1String("/api/v1/user/credits/pay"))
                forms.append(request.value(QStringLiteral("form")).toObject());
        }
        return forms;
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
        if (m_store.store())
            QVERIFY(closePayDialog());
        if (evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
    }

    // A reply that names a payment page opens it, and the dialog, only for an https address or
    // one on this computer with a bill number; anything else opens nothing and says so.
    void paymentAddresses_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<bool>("opened");

        const QString bill = QStringLiteral("b1");
        QTest::newRow("foreign http")
            << QStringLiteral("http://example.org/pay/1") << bill << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << bill << false;
        QTest::newRow("script") << QStringLiteral("javascript:alert(1)") << bill << false;
        QTest::newRow("loopback look-alike")
            << QStringLiteral("http://127.0.0.1.example.org/pay/1") << bill << false;
        QTest::newRow("no bill number")
            << QStringLiteral("http://127.0.0.1:9/pay/1") << QString() << false;
        QTest::newRow("https") << QStringLiteral("https://pay.example.org/pay/1") << bill << true;
        QTest::newRow("loopback") << QStringLiteral("http://127.0.0.1:9/pay/1") << bill << true;
    }

    void paymentAddresses()
    {
        QFETCH(QString, link);
        QFETCH(QString, billNo);
        QFETCH(bool, opened);

        QVERIFY(openCredits(QStringLiteral("paylinks"), QStringLiteral("充值")));
        const QString before = m_store.lastOpenedUrl();
        evaluate(QStringLiteral("User.replyInfo = JSON.stringify({statusCode: \"s000033\","
                                " message: {link: %1, billNo: %2}})")
                     .arg(jsString(link), jsString(billNo)));
        if (opened) {
            QVERIFY(waitForPayDialog());
            QCOMPARE(m_store.lastOpenedUrl(), link);
            QCOMPARE(payDialog()->property("link").toString(), link);
            QCOMPARE(payDialog()->property("billNo").toString(), billNo);
            QCOMPARE(textOf(QStringLiteral("storeRechargeTip")), QStringLiteral("<none>"));
        } else {
            QTRY_VERIFY(m_store.find(QStringLiteral("storeRechargeTip")));
            QCOMPARE(m_store.lastOpenedUrl(), before);
            QVERIFY(!payDialog());
            QVERIFY(!payLoader()->property("active").toBool());
        }
    }

    // The amount goes in fen in the 'g' format with 6 digits; the server keeps the order.
    void rechargeCounts_data()
    {
        QTest::addColumn<QString>("typed"); // empty: the preset tile is clicked
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("count");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("credits");

        QTest::newRow("100 yuan") << QStringLiteral("100") << -1 << QStringLiteral("10000")
                                  << qint64(10000) << QStringLiteral("10000");
        QTest::newRow("most") << QStringLiteral("100000") << -1 << QStringLiteral("1e+07")
                              << qint64(10000000) << QStringLiteral("10000000");
        QTest::newRow("preset 800") << QString() << 8 << QStringLiteral("80000") << qint64(80000)
                                    << QStringLiteral("80000");
    }

    void rechargeCounts()
    {
        QFETCH(QString, typed);
        QFETCH(int, preset);
        QFETCH(QString, count);
        QFETCH(qint64, stored);
        QFETCH(QString, credits);

        QVERIFY(openCredits(QStringLiteral("payer"), QStringLiteral("充值")));
        if (typed.isEmpty())
            QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePreset%1").arg(preset)));
        else
            QVERIFY(m_store.typeInto(QStringLiteral("storeRechargeAmount"), typed));
        QCOMPARE(textOf(QStringLiteral("storeRechargeCredits")), credits);
        const int orders = ordersOf(QStringLiteral("payer")).size();
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePay")));

        QQuickWindow *dialog = waitForPayDialog();
        QVERIFY(dialog);
        const QList<QJsonObject> forms = rechargeForms(mark);
        QCOMPARE(forms.size(), 1);
        QCOMPARE(forms.first().value(QStringLiteral("count")).toString(), count);
        QCOMPARE(forms.first().value(QStringLiteral("payWay")).toString(),
                 QStringLiteral("zhifubao"));

        const QList<QVariantMap> rows = ordersOf(QStringLiteral("payer"));
        QCOMPARE(rows.size(), orders + 1);
        QCOMPARE(rows.last().value(QStringLiteral("amount")).toLongLong(), stored);
        const QString billNo = rows.last().value(QStringLiteral("bill_no")).toString();
        QCOMPARE(dialog->property("billNo").toString(), billNo);
        // The server's own page on this computer is opened in the browser.
        const QString link = m_store.server().url() + QStringLiteral("/pay/") + billNo;
        QCOMPARE(m_store.lastOpenedUrl(), link);
        QCOMPARE(dialog->property("link").toString(), link);
    }

    // Counts that are not whole fen, or outside 10..100000 yuan, are refused and place no order.
    void refusedCounts_data()
    {
        QTest::addColumn<double>("count");

        QTest::newRow("below the least") << 999.0;
        QTest::newRow("fraction of a fen") << 1000.5;
        QTest::newRow("above the most") << 20000000.0;
    }

    void refusedCounts()
    {
        QFETCH(double, count);

        QVERIFY(openCredits(QStringLiteral("refused"), QStringLiteral("充值")));
        const int orders = ordersOf(QStringLiteral("refused")).size();
        evaluate(QStringLiteral("User.replyInfo = \"\""));
        evaluate(QStringLiteral("User.recharge(\"zhifubao\", %1)").arg(count, 0, 'f', 1));
        QTRY_VERIFY(evaluate(QStringLiteral("User.replyInfo"))
                        .toString()
                        .contains(QLatin1String("s110000")));
        QCOMPARE(ordersOf(QStringLiteral("refused")).size(), orders);
        QVERIFY(!payDialog());
    }

    // An amount outside 10..100000 yuan is set back to 10 when the field is left, and a click on
    // the payment method then orders 10 yuan at most.
    void amountReset_data()
    {
        QTest::addColumn<QString>("typed");

        QTest::newRow("below") << QStringLiteral("9");
        QTest::newRow("above") << QStringLiteral("100001");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters refused") << QStringLiteral("abc");
    }

    void amountReset()
    {
        QFETCH(QString, typed);

        QVERIFY(openCredits(QStringLiteral("resetter"), QStringLiteral("充值")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeRechargeAmount"), QStringLiteral("200")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargeAmount")));
        QTest::keyClick(m_store.window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(m_store.window(), Qt::Key_Delete);
        for (const QChar c : typed)
            QTest::sendKeyEvent(QTest::Click, m_store.window(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        if (typed == QLatin1String("abc"))
            QCOMPARE(textOf(QStringLiteral("storeRechargeAmount")), QString());
        // Leaving the field.
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargeNote")));
        QTRY_COMPARE(textOf(QStringLiteral("storeRechargeAmount")), QStringLiteral("10"));
        QCOMPARE(textOf(QStringLiteral("storeRechargeCredits")), QStringLiteral("1000"));
    }

    // A mistyped amount is set back to 10 by the click on the pay button that leaves the field;
    // that click orders nothing, so the user sees the amount before paying it.
    void mistypedAmountIsNotPaid()
    {
        QVERIFY(openCredits(QStringLiteral("mistyper"), QStringLiteral("充值")));
        QVERIFY(m_store.typeInto(QStringLiteral("storeRechargeAmount"), QStringLiteral("5")));
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePay")));
        QTRY_COMPARE(textOf(QStringLiteral("storeRechargeAmount")), QStringLiteral("10"));
        // An order, which must not come, would reach the server within this time; the wait also
        // outlasts the 1 s after the reset in which the page drops a pay click (a time that
        // nothing shows).
        QTest::qWait(1100);
        QVERIFY(rechargeForms(mark).isEmpty());
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePay")));
        QTRY_COMPARE_WITH_TIMEOUT(rechargeForms(mark).size(), 1, 20000);
        QCOMPARE(rechargeForms(mark).first().value(QStringLiteral("count")).toString(),
                 QStringLiteral("1000"));
    }

    // A payment confirmed on the server's page: the dialog's poll sees it, closes the dialog and
    // the overview shows the new balance and the recharged sum; the link can be copied.
    void paymentCompletes()
    {
        QVERIFY(openCredits(QStringLiteral("completer"), QStringLiteral("充值"), 250));
        QVERIFY(m_store.typeInto(QStringLiteral("storeRechargeAmount"), QStringLiteral("12")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePay")));
        QQuickWindow *dialog = waitForPayDialog();
        QVERIFY(dialog);
        ZStoreWindowTest::saveScreenshot(dialog, QStringLiteral("store-credits-pay-dialog"));
        const QString link = dialog->property("link").toString();
        const QString billNo = dialog->property("billNo").toString();
        QVERIFY(!billNo.isEmpty());

        QVERIFY(clickInDialog(dialog, QStringLiteral("storePayCopy")));
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), link);

        // Nothing paid yet: the poll keeps the dialog open.
        dialog->setProperty("pollInterval", 100);
        const int mark = m_store.mark();
        QTRY_VERIFY(
            m_store.requestsSince(mark, QStringLiteral("/api/v1/user/credits/pay/") + billNo)
                .size() >= 2);
        QVERIFY(payDialog());

        const ZStoreServerFixture::Reply page = m_store.server().request(
            "POST", QByteArray("/pay/") + billNo.toUtf8(), "action=confirm");
        QCOMPARE(page.httpStatus, 200);
        QTRY_VERIFY(!payDialog());
        QCOMPARE(currentPage(), QStringLiteral("我的积分"));
        QTRY_COMPARE(textOf(QStringLiteral("storeCreditsOverviewBalance")), QStringLiteral("1450"));
        QCOMPARE(textOf(QStringLiteral("storeCreditsRechargeSum")), QStringLiteral("12 元"));
        QCOMPARE(textOf(QStringLiteral("storeCreditsBalance")), QStringLiteral("1450"));
        const QList<QVariantMap> rows = ordersOf(QStringLiteral("completer"));
        QCOMPARE(rows.last().value(QStringLiteral("status")).toInt(), 1);
    }

    // The dialog's buttons close it and show the overview or the recharge records; the overview
    // is asked for again even when it showed already.
    void dialogButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("page");

        QTest::newRow("payment done")
            << QStringLiteral("storePayDone") << QStringLiteral("我的积分");
        QTest::newRow("payment problem")
            << QStringLiteral("storePayProblem") << QStringLiteral("充值记录");
    }

    void dialogButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, page);

        QVERIFY(openCredits(QStringLiteral("buttons"), QStringLiteral("我的积分")));
        const QString link = m_store.server().url() + QStringLiteral("/pay/none");
        const int mark = m_store.mark();
        QVERIFY(panelManager());
        QVariant opened;
        QVERIFY(QMetaObject::invokeMethod(panelManager(), "openPayment",
                                          Q_RETURN_ARG(QVariant, opened), Q_ARG(QVariant, link),
                                          Q_ARG(QVariant, QStringLiteral("none"))));
        QVERIFY(opened.toBool());
        QQuickWindow *dialog = waitForPayDialog();
        QVERIFY(dialog);
        QVERIFY(clickInDialog(dialog, button));
        QTRY_VERIFY(!payDialog());
        QCOMPARE(currentPage(), page);
        if (page == QStringLiteral("我的积分"))
            QTRY_VERIFY(
                !m_store.requestsSince(mark, QStringLiteral("/api/v1/user/credits/overviews/"))
                     .isEmpty());
    }

    // The overview's buttons and links, and the menu, lead to their pages; the overview shows
    // the server's totals.
    void pageRoutes_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("page");

        QTest::newRow("recharge button")
            << QStringLiteral("storeCreditsOverviewRecharge") << QStringLiteral("充值");
        QTest::newRow("withdraw button")
            << QStringLiteral("storeCreditsOverviewWithdraw") << QStringLiteral("提现");
        QTest::newRow("recharge records")
            << QStringLiteral("storeCreditsOverviewRechargeHistory") << QStringLiteral("充值记录");
        QTest::newRow("withdrawal records")
            << QStringLiteral("storeCreditsOverviewWithdrawHistory") << QStringLiteral("提现记录");
        QTest::newRow("menu last entry")
            << QStringLiteral("storeCreditsEntry7") << QStringLiteral("支付宝绑定");
        QTest::newRow("menu recharge entry")
            << QStringLiteral("storeCreditsEntry1") << QStringLiteral("充值");
    }

    void pageRoutes()
    {
        QFETCH(QString, control);
        QFETCH(QString, page);

        QVERIFY(openCredits(QStringLiteral("router"), QStringLiteral("我的积分"), 321));
        QTRY_COMPARE(textOf(QStringLiteral("storeCreditsOverviewBalance")), QStringLiteral("321"));
        QCOMPARE(textOf(QStringLiteral("storeCreditsRevenue")), QStringLiteral("0 积分"));
        QCOMPARE(textOf(QStringLiteral("storeCreditsWithdrawSum")), QStringLiteral("0 元"));
        if (QTest::currentDataTag() == QByteArray("recharge button")) {
            ZStoreWindowTest::saveScreenshot(m_store.window(),
                                             QStringLiteral("store-credits-overview"));
            QVERIFY(m_store.clickOn(control));
            QTRY_COMPARE(currentPage(), page);
            QVERIFY(m_store.waitFor(QStringLiteral("storeRechargePay")));
            QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePreset4")));
            ZStoreWindowTest::saveScreenshot(m_store.window(),
                                             QStringLiteral("store-credits-recharge"));
            return;
        }
        QVERIFY(m_store.clickOn(control));
        QTRY_COMPARE(currentPage(), page);
        QVERIFY(!m_store.find(QStringLiteral("storeCreditsOverviewBalance")));
    }
};

ZEKRA_TEST_MAIN(TestZStoreRecharge)
#include "tst_zstorerecharge.moc"
