// A user's way through the credits pages, scripted on the real main window against a seeded
// store server: a logged-in user binds a phone number with the code read from the server's
// outbox, recharges 10 yuan through the server's simulated payment page, sees the new balance
// and the recharge in its history, and binds a payout account with the code texted to that
// phone. Pictures of the overview, the recharge page, the history and the payout account page
// are saved under /tmp/shots/credits/.
#include "ZDialogWindowTest.h"
#include "ZStoreWindowTest.h"
#include "ZTestWaits.h"
#include "ZekraTestMain.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

using namespace ZDialogWindowTest;

namespace {

const QString kName = QStringLiteral("payer");
const QString kPassword = QStringLiteral("secret1");
const QString kPhone = QStringLiteral("13711112222");
const QString kShots = QStringLiteral("/tmp/shots/credits/");

} // namespace

class TestZStoreCreditPath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_store.start(true)); }
    void cleanupTestCase() { m_store.stop(); }

    void path()
    {
        QVERIFY(m_store.login(kName, kPassword));
        QVERIFY(m_store.openStore(QStringLiteral("个人中心")));

        // A phone number bound with the code that the server texted to it.
        QVERIFY(m_store.clickOn(QStringLiteral("storeProfileSecurityLink")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeSecurityModifyPhone")));
        QQuickItem *page = m_store.waitFor(QStringLiteral("storeProfileModifyPhone"));
        QVERIFY(page);
        page->setProperty("blinkInterval", 20);
        QVERIFY(type(m_store.window(), QStringLiteral("storeBindPassword"), kPassword));
        QVERIFY(type(m_store.window(), QStringLiteral("storeBindValue"), kPhone));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSend")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.replyCode(), QStringLiteral("s000025"), 20000);
        QVERIFY(type(m_store.window(), QStringLiteral("storeBindCode"),
                     m_store.server().latestCode(kPhone)));
        QVERIFY(m_store.clickOn(QStringLiteral("storeBindSave")));
        QTRY_COMPARE_WITH_TIMEOUT(profileTab(), QStringLiteral("SaveSetting"), 20000);
        QCOMPARE(accountValue(QStringLiteral("phone")).toString(), kPhone);

        // The credits pages open on the overview.
        QVERIFY(m_store.clickOn(QStringLiteral("storeSecurityCredits")));
        QTRY_COMPARE(profileTab(), QStringLiteral("Credits"));
        QQuickItem *balance = m_store.waitFor(QStringLiteral("storeCreditsOverviewBalance"));
        QVERIFY(balance);
        QTRY_COMPARE_WITH_TIMEOUT(balance->property("text").toString(), QStringLiteral("0"), 20000);

        // A recharge of 10 yuan, the default amount: the payment page opens in the (recording)
        // browser and the dialog waits for the payment.
        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsEntry1")));
        QVERIFY(m_store.waitFor(QStringLiteral("storeRechargePay")));
        QVERIFY(saveShot(QStringLiteral("recharge.png")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeRechargePay")));
        QTRY_VERIFY_WITH_TIMEOUT(!m_store.lastOpenedUrl().isEmpty(), 20000);
        const QUrl link(m_store.lastOpenedUrl());
        QCOMPARE(link.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(link.path().startsWith(QLatin1String("/pay/")));
        QObject *loader = findObject(QStringLiteral("storeCreditsPayDialogLoader"));
        QVERIFY(loader);
        QTRY_VERIFY(loader->property("item").value<QObject *>() != nullptr);
        auto *dialog = qobject_cast<QQuickWindow *>(loader->property("item").value<QObject *>());
        QVERIFY(dialog);
        dialog->setProperty("pollInterval", 200);
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(saveDialogShot(dialog, QStringLiteral("pay-dialog.png")));

        // The person pays on the page (its form's post); the dialog's poll sees it, closes and
        // shows the overview with the new balance.
        const ZStoreServerFixture::Reply page1 =
            m_store.server().request("GET", link.path().toUtf8());
        QCOMPARE(page1.httpStatus, 200);
        QVERIFY(page1.body.contains("10"));
        const ZStoreServerFixture::Reply paid =
            m_store.server().request("POST", link.path().toUtf8(), "action=confirm");
        QCOMPARE(paid.httpStatus, 200);
        QTRY_VERIFY_WITH_TIMEOUT(loader->property("item").value<QObject *>() == nullptr, 20000);
        QTRY_COMPARE(creditsPage(), QStringLiteral("我的积分"));
        balance = m_store.waitFor(QStringLiteral("storeCreditsOverviewBalance"));
        QVERIFY(balance);
        QTRY_COMPARE_WITH_TIMEOUT(balance->property("text").toString(), QStringLiteral("1000"),
                                  20000);
        QCOMPARE(accountValue(QStringLiteral("credits")).toDouble(), 1000.0);
        QVERIFY(saveShot(QStringLiteral("overview.png")));

        // The recharge in its history.
        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsEntry3")));
        QQuickItem *history = m_store.waitFor(QStringLiteral("storeCreditsRechargeHistory"));
        QVERIFY(history);
        QTRY_VERIFY_WITH_TIMEOUT(visibleText(history).contains(QStringLiteral("交易已完成")),
                                 20000);
        QVERIFY(visibleText(history).contains(QStringLiteral("10 元")));
        QVERIFY(saveShot(QStringLiteral("recharge-history.png")));

        // A payout account, saved with the code texted to the bound phone.
        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsEntry7")));
        QQuickItem *alipay = m_store.waitFor(QStringLiteral("storeCreditsBindingAlipay"));
        QVERIFY(alipay);
        alipay->setProperty("blinkInterval", 20);
        QTRY_VERIFY_WITH_TIMEOUT(alipay->property("contentShown").toBool(), 20000);
        QVERIFY(type(m_store.window(), QStringLiteral("storeAlipayAccount"),
                     QStringLiteral("payer@pay.example.org")));
        QVERIFY(type(m_store.window(), QStringLiteral("storeAlipayName"), QStringLiteral("张三")));
        QVERIFY(type(m_store.window(), QStringLiteral("storeCreditsPassword"), kPassword));
        const int mark = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsSendCode")));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.replyCode(), QStringLiteral("s000025"), 20000);
        QCOMPARE(m_store.requestsSince(mark).size(), 1);
        const QString code = m_store.server().latestCode(kPhone);
        QCOMPARE(code.size(), 6);
        QVERIFY(type(m_store.window(), QStringLiteral("storeCreditsCode"), code));
        QVERIFY(saveShot(QStringLiteral("payout.png")));
        QVERIFY(m_store.clickOn(QStringLiteral("storeAlipaySave")));
        QTRY_COMPARE_WITH_TIMEOUT(accountValue(QStringLiteral("alipay_id")).toString(),
                                  QStringLiteral("payer@pay.example.org"), 20000);
        QCOMPARE(accountValue(QStringLiteral("alipay_name")).toString(), QStringLiteral("张三"));
        QQuickItem *current = m_store.waitFor(QStringLiteral("storeAlipayCurrent"));
        QVERIFY(current);
        QTRY_VERIFY_WITH_TIMEOUT(
            current->property("text").toString().contains(QStringLiteral("payer@pay.example.org")),
            20000);

        const QStringList warnings = m_store.takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

private:
    // Pictures to be looked at, taken once the window has settled (one that does not settle in
    // time is taken as it is).
    bool saveShot(const QString &file)
    {
        (void)waitForStillWindow(m_store.window());
        return QDir().mkpath(kShots) && m_store.window()->grabWindow().save(kShots + file);
    }

    bool saveDialogShot(QQuickWindow *dialog, const QString &file)
    {
        // A dialog that shows but is not on the screen yet has nothing to grab.
        if (!QTest::qWaitForWindowExposed(dialog))
            return false;
        (void)waitForStillWindow(dialog);
        return QDir().mkpath(kShots) && dialog->grabWindow().save(kShots + file);
    }

    QString profileTab() const
    {
        return m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab"))
            .toString();
    }

    QString creditsPage()
    {
        QObject *manager = findObject(QStringLiteral("creditsPanelManager"));
        return manager ? manager->property("currentLeftItem").toString() : QString();
    }

    QObject *findObject(const QString &name) const
    {
        QQuickItem *root = m_store.store();
        return root ? root->findChild<QObject *>(name) : nullptr;
    }

    // The texts of the visible text items under item.
    static QString visibleText(QQuickItem *item)
    {
        QString text;
        if (!item || !item->isVisible())
            return text;
        if (item->metaObject()->indexOfProperty("text") >= 0)
            text += item->property("text").toString() + QLatin1Char('\n');
        for (QQuickItem *child : item->childItems())
            text += visibleText(child);
        return text;
    }

    QVariant accountValue(const QString &column)
    {
        return m_store.server()
            .rows(QStringLiteral("SELECT %1 FROM accounts WHERE name = ?").arg(column), { kName })
            .value(0)
            .value(column);
    }

    ZStoreWindowTest m_store;
};

ZEKRA_TEST_MAIN(TestZStoreCreditPath)
#include "tst_zstorecreditpath.moc"
