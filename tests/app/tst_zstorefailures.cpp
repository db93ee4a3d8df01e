// The store pages when a request fails, in the real main window against a store server of the
// test's own: with the server stopped every page shows "服务器连接失败" in place of its content
// (never the empty-result text, never a page that refreshes for good), and "重试" once the server
// is back shows the content; with a session the server no longer knows, the pages of the
// account say the login expired, the user is logged out once with the login dialog saying so,
// a follow shown at once is taken back, the account's lists are gone, and after a new login
// "重试" shows them again.
#include "ZQuickItems.h"
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
const QString kConnectionFailed = QStringLiteral("服务器连接失败");
const QString kExpired = QStringLiteral("登录已过期，请重新登录");
const QString kUser = QStringLiteral("failureuser");
} // namespace

class TestZStoreFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.start(true));
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.logout());
        const qint64 account = m_store.accountId(kUser);
        QVERIFY(account >= 0);
        // One followed and one installed package, for the lists of the account.
        QVERIFY(m_store.server().execute(
            QStringLiteral("INSERT INTO attentions (account_id, package_id, created)"
                           " VALUES (?, 1, ?)"),
            { account, QDateTime::currentSecsSinceEpoch() }));
        QVERIFY(m_store.server().execute(
            QStringLiteral("INSERT INTO installs (account_id, package_id, created)"
                           " VALUES (?, 1, ?)"),
            { account, QDateTime::currentSecsSinceEpoch() }));
    }

    void cleanupTestCase() { m_store.stop(); }

    void init()
    {
        if (!m_store.server().isRunning()) {
            QVERIFY(m_store.server().start());
            m_store.setStoreUrl();
        }
        QVERIFY(m_store.closeStore());
        QVERIFY(m_store.closeTip());
        QVERIFY(closeLoginDialog());
        // What an earlier store asked the catalogue for is answered before this test counts.
        QVERIFY(QTest::qWaitFor(
            [this] { return !m_store.evaluate(QStringLiteral("Store.requesting()")).toBool(); },
            20000));
    }

    void cleanup()
    {
        QVERIFY(closeLoginDialog());
        m_store.closeStore();
        if (m_store.server().isRunning() &&
            m_store.evaluate(QStringLiteral("User.logined")).toBool())
            m_store.logout();
    }

    // Every page, with the tab it opens on, the script that shows it in the store, whether
    // it needs a login, and the item that shows its content.
    void serverStopped_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("show");
        QTest::addColumn<bool>("login");
        QTest::addColumn<QString>("content");
        QTest::newRow("home") << QStringLiteral("精品推荐") << QString() << false
                              << QStringLiteral("storeViewItem");
        QTest::newRow("best sellers")
            << QStringLiteral("畅销新品") << QString() << false << QStringLiteral("storeViewItem");
        QTest::newRow("search") << QStringLiteral("精品推荐")
                                << QStringLiteral("zStoreWindow.searchByCondition('')") << false
                                << QStringLiteral("storeViewItem");
        QTest::newRow("category list")
            << QStringLiteral("精品推荐")
            << QStringLiteral("storeUIManager.catePackagesDetailCate = '符号';"
                              " storeUIManager.catePackagesDetailCulling = true;"
                              " storeUIManager.showCatePackagesDetail = true")
            << false << QStringLiteral("storeViewItem");
        QTest::newRow("package page") << QStringLiteral("精品推荐")
                                      << QStringLiteral("storeUIManager.detailPackageId = 1;"
                                                        " storeUIManager.showPackageDetail = true")
                                      << false << QStringLiteral("installButton");
        QTest::newRow("follows") << QStringLiteral("我的关注") << QString() << true
                                 << QStringLiteral("storeViewItem");
        QTest::newRow("installs") << QStringLiteral("安装记录") << QString() << true
                                  << QStringLiteral("storeViewItem");
        QTest::newRow("withdrawal")
            << QStringLiteral("个人中心") << QStringLiteral("storeUIManager.openCredits('提现')")
            << true << QStringLiteral("storeWithdrawAmount");
        QTest::newRow("payout account")
            << QStringLiteral("个人中心")
            << QStringLiteral("storeUIManager.openCredits('支付宝绑定')") << true
            << QStringLiteral("storeAlipayAccount");
    }

    // The server is stopped: the page says the connection failed, with "重试", and shows no
    // empty result; "重试" once the server is back shows the content.
    void serverStopped()
    {
        QFETCH(QString, tab);
        QFETCH(QString, show);
        QFETCH(bool, login);
        QFETCH(QString, content);
        if (login)
            QVERIFY(m_store.login(kUser));
        QCOMPARE(m_store.server().stop(), 0);
        QVERIFY(m_store.openStore(tab));
        if (!show.isEmpty())
            m_store.evaluateInStore(show);
        QQuickItem *failure = m_store.waitFor(QStringLiteral("storeFailureText"), 25000);
        QVERIFY2(failure, "no failure shown");
        QCOMPARE(failure->property("text").toString(), kConnectionFailed);
        QCOMPARE(m_store.find(QStringLiteral("storeEmptyText")), nullptr);
        QCOMPARE(m_store.find(QStringLiteral("storeWithdrawRefreshing")), nullptr);
        QCOMPARE(m_store.find(QStringLiteral("storeAlipayRefreshing")), nullptr);
        QCOMPARE(m_store.find(content), nullptr);
        ZStoreWindowTest::saveScreenshot(m_store.window(),
                                         QStringLiteral("failure-") + QTest::currentDataTag());

        QVERIFY(m_store.server().start());
        m_store.setStoreUrl();
        QVERIFY(m_store.clickOn(QStringLiteral("storeRetryButton")));
        QVERIFY2(m_store.waitFor(content, 20000), "the content did not come");
        QTRY_COMPARE(m_store.find(QStringLiteral("storeFailureText")), nullptr);
    }

    // The credits pages, by their entry in the credits column, with the item that shows
    // their content and the figures that must not show as zeros while unknown.
    void creditsServerStopped_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("figures");
        QTest::newRow("my credits") << 0 << QStringLiteral("storeCreditsOverview")
                                    << QStringList { QStringLiteral("storeCreditsOverviewBalance"),
                                                     QStringLiteral("storeCreditsRevenue"),
                                                     QStringLiteral("storeCreditsPurchase"),
                                                     QStringLiteral("storeCreditsRechargeSum"),
                                                     QStringLiteral("storeCreditsWithdrawSum") };
        QTest::newRow("recharge history")
            << 3 << QStringLiteral("storeCreditsRechargeHistory") << QStringList();
        QTest::newRow("purchase history")
            << 6 << QStringLiteral("storeCreditsPurchaseHistory") << QStringList();
    }

    // The server is stopped: a credits page says the connection failed, with "重试", shows its
    // figures as unknown ("--", no zeros) and no empty history; "重试" once the server is back
    // shows the content.
    void creditsServerStopped()
    {
        QFETCH(int, entry);
        QFETCH(QString, page);
        QFETCH(QStringList, figures);
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.openStore(QStringLiteral("个人中心")));
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab = \"Credits\""));
        QVERIFY(m_store.waitFor(QStringLiteral("storeCreditsTitle"), 20000));
        QCOMPARE(m_store.server().stop(), 0);
        QVERIFY(m_store.clickOn(QStringLiteral("storeCreditsEntry%1").arg(entry)));
        QQuickItem *shown = m_store.waitFor(page);
        QVERIFY(shown);
        QQuickItem *failure = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (failure = findVisible(shown, QStringLiteral("storeFailureText"))) != nullptr, 25000);
        QCOMPARE(failure->property("text").toString(), kConnectionFailed);
        QVERIFY(findVisible(shown, QStringLiteral("storeRetryButton")));
        QCOMPARE(findVisible(shown, QStringLiteral("storeHistoryEmpty")), nullptr);
        for (const QString &name : figures) {
            QQuickItem *figure = findVisible(shown, name);
            QVERIFY2(figure, qPrintable(name));
            QCOMPARE(figure->property("text").toString(), QStringLiteral("--"));
        }
        // The header's balance follows 我的积分: unknown there too, never the last figure.
        if (page == QLatin1String("storeCreditsOverview"))
            QCOMPARE(
                m_store.find(QStringLiteral("storeCreditsBalance"))->property("text").toString(),
                QStringLiteral("--"));
        ZStoreWindowTest::saveScreenshot(m_store.window(),
                                         QStringLiteral("failure-") + QTest::currentDataTag());

        QVERIFY(m_store.server().start());
        m_store.setStoreUrl();
        QVERIFY(m_store.clickPlaced(findVisible(shown, QStringLiteral("storeRetryButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(findVisible(shown, QStringLiteral("storeFailureText")), nullptr,
                                  20000);
        for (const QString &name : figures)
            QTRY_VERIFY(findVisible(shown, name)->property("text").toString() !=
                        QStringLiteral("--"));
        if (figures.isEmpty())
            QTRY_VERIFY(findVisible(shown, QStringLiteral("storeHistoryEmpty")) ||
                        findVisible(shown, QStringLiteral("storeHistoryRow0")));
    }

    // The profile cannot be asked for: the page keeps the values it had, says that they may
    // not be current and why, with "重试", which asks again once the server is back.
    void profileServerStopped()
    {
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.openStore(QStringLiteral("个人中心")));
        QQuickItem *name = m_store.waitFor(QStringLiteral("storeProfileName"), 20000);
        QVERIFY(name);
        QTRY_COMPARE(name->property("text").toString(), kUser);
        QCOMPARE(m_store.find(QStringLiteral("storeProfileStale")), nullptr);
        QCOMPARE(m_store.server().stop(), 0);
        // Shown again, the page asks again.
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab = '精品推荐'"));
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab = '个人中心'"));
        QQuickItem *stale = m_store.waitFor(QStringLiteral("storeProfileStale"), 25000);
        QVERIFY(stale);
        QQuickItem *failure = findVisible(stale, QStringLiteral("storeFailureText"));
        QVERIFY(failure);
        QCOMPARE(failure->property("text").toString(), kConnectionFailed);
        QVERIFY(findVisible(stale, QStringLiteral("storeProfileStaleText")));
        QCOMPARE(name->property("text").toString(), kUser);
        ZStoreWindowTest::saveScreenshot(m_store.window(), QStringLiteral("failure-profile"));

        QVERIFY(m_store.server().start());
        m_store.setStoreUrl();
        QVERIFY(m_store.clickPlaced(findVisible(stale, QStringLiteral("storeRetryButton"))));
        QTRY_COMPARE_WITH_TIMEOUT(m_store.find(QStringLiteral("storeProfileStale")), nullptr,
                                  20000);
    }

    void sessionExpired_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::newRow("follows") << QStringLiteral("我的关注");
        QTest::newRow("installs") << QStringLiteral("安装记录");
    }

    // The server forgot the session: the account's list says the login expired and is empty,
    // the user is logged out once and the login dialog says why; after a new login the list
    // shows again.
    void sessionExpired()
    {
        QFETCH(QString, tab);
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.openStore(tab));
        QVERIFY(m_store.waitFor(QStringLiteral("storeViewItem"), 20000));
        forgetSessions();
        // Shown again, the list asks again.
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab = '精品推荐'"));
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentTab = '%1'").arg(tab));
        QQuickItem *failure = m_store.waitFor(QStringLiteral("storeFailureText"), 20000);
        QVERIFY(failure);
        QCOMPARE(failure->property("text").toString(), kExpired);
        QVERIFY(!m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QCOMPARE(m_store.find(QStringLiteral("storeViewItem")), nullptr);
        QTRY_COMPARE(loginDialogTip(), kExpired);
        // The remembered token of the refused session is forgotten.
        QCOMPARE(m_store.evaluate(QStringLiteral("User.passwordOfNEP('%1')").arg(kUser)).toString(),
                 QString());
        QVERIFY(closeLoginDialog());

        // Logged in again, the list is asked for anew.
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.waitFor(QStringLiteral("storeViewItem"), 20000));
        QTRY_COMPARE(m_store.find(QStringLiteral("storeFailureText")), nullptr);
    }

    // A follow shows at once; refused for an expired session it is taken back and the user
    // is asked to log in again. A follow the server cannot be reached for is taken back with
    // the connection's message.
    void followTakenBack()
    {
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.openStore());
        m_store.evaluateInStore(QStringLiteral(
            "storeUIManager.detailPackageId = 2; storeUIManager.showPackageDetail = true"));
        QQuickItem *heart = m_store.waitFor(QStringLiteral("attentionButton"), 20000);
        QVERIFY(heart);
        QQuickItem *page = m_store.waitFor(QStringLiteral("storePackageDetail"));
        QVERIFY(page);
        QTRY_VERIFY(page->property("zisPackage").isValid() &&
                    !page->property("zisPackage").isNull());
        QVERIFY(!page->property("attention").toBool());

        forgetSessions();
        QVERIFY(m_store.clickPlaced(heart));
        QTRY_VERIFY(!m_store.evaluate(QStringLiteral("User.logined")).toBool());
        QTRY_VERIFY(!page->property("attention").toBool());
        QTRY_COMPARE(loginDialogTip(), kExpired);
        QVERIFY(closeLoginDialog());

        QVERIFY(m_store.login(kUser));
        QCOMPARE(m_store.server().stop(), 0);
        QVERIFY(m_store.clickPlaced(heart));
        QTRY_COMPARE(m_store.tipText(), kConnectionFailed);
        QVERIFY(!page->property("attention").toBool());
        QVERIFY(m_store.closeTip());
    }

    // After a logout the lists of the account are gone from the pages.
    void listsClearedAfterLogout()
    {
        QVERIFY(m_store.login(kUser));
        QVERIFY(m_store.openStore(QStringLiteral("我的关注")));
        QVERIFY(m_store.waitFor(QStringLiteral("storeViewItem"), 20000));
        QQuickItem *watchs = m_store.find(QStringLiteral("storeWatchs"));
        QVERIFY(watchs);
        QVERIFY(m_store.logout());
        QTRY_COMPARE(watchs->property("packages").toList().size(), 0);
        QQuickItem *installs = nullptr;
        for (QQuickItem *item : m_store.store()->findChildren<QQuickItem *>()) {
            if (item->objectName() == QLatin1String("storeInstalls"))
                installs = item;
        }
        QVERIFY(installs);
        QCOMPARE(installs->property("packages").toList().size(), 0);
    }

private:
    // The server forgets every session, as when they expire.
    void forgetSessions()
    {
        QVERIFY(m_store.server().execute(QStringLiteral("DELETE FROM login_sessions")));
    }

    QString loginDialogTip() const
    {
        return m_store
            .evaluate(QStringLiteral("zDialogSet.accountLoader.item"
                                     " && zDialogSet.accountLoader.item.visible"
                                     " ? String(zDialogSet.accountLoader.item.tipText) : ''"))
            .toString();
    }

    bool closeLoginDialog()
    {
        if (m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item !== null")).toBool())
            m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item.close()"));
        return QTest::qWaitFor([this] {
            return m_store.evaluate(QStringLiteral("zDialogSet.accountLoader.item === null"))
                .toBool();
        });
    }

    ZStoreWindowTest m_store;
};

ZEKRA_TEST_MAIN(TestZStoreFailures)
#include "tst_zstorefailures.moc"
