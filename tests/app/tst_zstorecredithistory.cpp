// The four credits histories of the personal centre in the real store window against the store
// server: the states of recharge orders (paid, cancelled, expired, waiting with the pay link that
// opens the payment page and the payment dialog again), the time filter's ranges as sent to the
// server, withdrawal states, the purchase and revenue records of a real package purchase, and
// paging. Orders are made with the account client and paid or cancelled on the server's payment
// page; other records are written into the server's database. Pictures of the pages are saved
// (in ZEKRA_SCREENSHOT_DIR, else the test's working folder).
#include "ZStoreWindowTest.h"
#include "ZekraTestMain.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <QUuid>

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
const QString kCreditsPath = QStringLiteral("/api/v1/user/credits/");

// The credits menu's entries of the histories, by route.
int entryOf(const QString &route)
{
    const QStringList routes = { QStringLiteral("recharges"), QStringLiteral("withdraws"),
                                 QStringLiteral("revenues"), QStringLiteral("purchases") };
    return 3 + int(routes.indexOf(route));
}

QString pageOf(const QString &route)
{
    if (route == QLatin1String("recharges"))
        return QStringLiteral("storeCreditsRechargeHistory");
    if (route == QLatin1String("withdraws"))
        return QStringLiteral("storeCreditsWithdrawHistory");
    if (route == QLatin1String("revenues"))
        return QStringLiteral("storeCreditsRevenueHistory");
    return QStringLiteral("storeCreditsPurchaseHistory");
}

QString timeText(qint64 secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toString(kTimeFormat);
}

} // namespace

class TestZStoreCreditHistory : public QObject
{
    Q_OBJECT

private:
    ZStoreWindowTest m_store;

    QVariant evaluate(const QString &expression) const { return m_store.evaluate(expression); }

    // Logs in as name (registered when new), opens the credits pages and the history of route,
    // and waits until its first page of records has come. Null when a step fails.
    QQuickItem *openHistory(const QString &name, const QString &route)
    {
        if (!m_store.login(name) || !m_store.openStore(QStringLiteral("个人中心")))
            return nullptr;
        m_store.evaluateInStore(QStringLiteral("storeUIManager.currentProfileTab = \"Credits\""));
        if (!m_store.waitFor(QStringLiteral("storeCreditsTitle")) ||
            !m_store.clickOn(QStringLiteral("storeCreditsEntry%1").arg(entryOf(route))))
            return nullptr;
        QQuickItem *page = m_store.waitFor(pageOf(route));
        return page && waitLoaded(page) ? page : nullptr;
    }

    // Waits until the page's request has its records.
    static bool waitLoaded(QQuickItem *page)
    {
        return QTest::qWaitFor([page] {
            return page->property("loaded").toBool() && !page->property("waiting").toBool();
        });
    }

    // The texts of the shown row index, empty when there is none.
    QStringList rowTexts(int index) const
    {
        QQuickItem *row = m_store.find(QStringLiteral("storeHistoryRow%1").arg(index));
        return row ? row->property("cellTexts").toStringList() : QStringList();
    }

    int rowCount(QQuickItem *page) const { return page->property("rows").toList().size(); }

    // The list requests of route since mark, as the server decoded their queries.
    QList<QJsonObject> queriesSince(int mark, const QString &route) const
    {
        QList<QJsonObject> queries;
        for (const QJsonObject &request : m_store.requestsSince(mark)) {
            if (request.value(QStringLiteral("path")).toString().startsWith(kCreditsPath + route))
                queries.append(request.value(QStringLiteral("query")).toObject());
        }
        return queries;
    }

    // Makes a recharge order of count fen with the account client; its bill number and link.
    bool recharge(double count, QString *billNo, QString *link)
    {
        evaluate(QStringLiteral("User.recharge(\"zhifubao\", %1)").arg(count));
        QJsonObject message;
        const bool replied = QTest::qWaitFor([&] {
            const QJsonObject reply =
                QJsonDocument::fromJson(
                    evaluate(QStringLiteral("User.replyInfo")).toString().toUtf8())
                    .object();
            message = reply.value(QStringLiteral("message")).toObject();
            return reply.value(QStringLiteral("statusCode")).toString() == QLatin1String("s000033");
        });
        *billNo = message.value(QStringLiteral("billNo")).toString();
        *link = message.value(QStringLiteral("link")).toString();
        return replied && !billNo->isEmpty();
    }

    // Adds a recharge order of the account, created secsAgo seconds ago and expiring 30 minutes
    // after that.
    bool addOrder(qint64 account, int amount, int status, qint64 secsAgo)
    {
        const qint64 created = QDateTime::currentSecsSinceEpoch() - secsAgo;
        return m_store.server().execute(
            QStringLiteral("INSERT INTO recharge_orders (bill_no, account_id, amount, source, "
                           "status, created, expires) VALUES (?, ?, ?, 'zhifubao', ?, ?, ?)"),
            { QUuid::createUuid().toString(QUuid::Id128), account, amount, status, created,
              created + 1800 });
    }

    // Picks choice in the page's time filter and waits for the records; a picture of the open
    // menu is saved under picture when given.
    bool choose(QQuickItem *page, int choice, const QString &picture = QString())
    {
        if (!m_store.clickOn(QStringLiteral("storeQueryConditionBox")))
            return false;
        if (!picture.isEmpty() &&
            m_store.waitFor(QStringLiteral("storeQueryConditionEntry%1").arg(choice)))
            ZStoreWindowTest::saveScreenshot(m_store.window(), picture);
        // The choice asks at once, so the page waits for records when the click returns.
        return m_store.clickOn(QStringLiteral("storeQueryConditionEntry%1").arg(choice)) &&
            waitLoaded(page);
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
        if (evaluate(QStringLiteral("User.logined")).toBool())
            QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
    }

    // An order made by the client, then paid, cancelled or aged on the server, reads with its
    // time, amount in yuan, way of payment and state; only a waiting order has the pay link,
    // which opens the order's payment page and the payment dialog again. An order past its
    // expiry is closed although nobody closed it.
    void rechargeStates_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("state");

        const QString alipay = QStringLiteral("zhifubao");
        QTest::newRow("paid") << QStringLiteral("histpaid") << QStringLiteral("confirm") << alipay
                              << QStringLiteral("交易已完成");
        QTest::newRow("cancelled") << QStringLiteral("histcancelled") << QStringLiteral("cancel")
                                   << alipay << QStringLiteral("交易已关闭");
        QTest::newRow("expired") << QStringLiteral("histexpired") << QStringLiteral("age") << alipay
                                 << QStringLiteral("交易已关闭");
        QTest::newRow("waiting") << QStringLiteral("histwaiting") << QString() << alipay
                                 << QStringLiteral("等待付款");
        QTest::newRow("other way, waiting")
            << QStringLiteral("histweixin") << QString() << QStringLiteral("weixin")
            << QStringLiteral("等待付款");
    }

    void rechargeStates()
    {
        QFETCH(QString, account);
        QFETCH(QString, action);
        QFETCH(QString, source);
        QFETCH(QString, state);

        const QString &name = account;
        QVERIFY(m_store.login(name));
        QString billNo;
        QString link;
        QVERIFY(recharge(12345, &billNo, &link));
        if (action == QLatin1String("age")) {
            QVERIFY(m_store.server().execute(
                QStringLiteral("UPDATE recharge_orders SET created = created - 1860, "
                               "expires = expires - 1860 WHERE bill_no = ?"),
                { billNo }));
        } else if (!action.isEmpty()) {
            // The buttons of the payment page.
            m_store.server().request("POST", "/pay/" + billNo.toUtf8(),
                                     "action=" + action.toUtf8());
            QCOMPARE(m_store.server()
                         .rows(QStringLiteral("SELECT status FROM recharge_orders "
                                              "WHERE bill_no = ?"),
                               { billNo })
                         .value(0)
                         .value(QStringLiteral("status"))
                         .toInt(),
                     action == QLatin1String("confirm") ? 1 : -1);
        }
        QVERIFY(m_store.server().execute(
            QStringLiteral("UPDATE recharge_orders SET source = ? WHERE bill_no = ?"),
            { source, billNo }));
        const qint64 created = m_store.server()
                                   .rows(QStringLiteral("SELECT created FROM recharge_orders "
                                                        "WHERE bill_no = ?"),
                                         { billNo })
                                   .value(0)
                                   .value(QStringLiteral("created"))
                                   .toLongLong();

        QQuickItem *page = openHistory(name, QStringLiteral("recharges"));
        QVERIFY(page);
        QCOMPARE(rowCount(page), 1);
        const QString way = source == QLatin1String("zhifubao") ? QStringLiteral("支付宝支付")
                                                                : QStringLiteral("微信支付");
        QCOMPARE(rowTexts(0),
                 QStringList({ timeText(created), QStringLiteral("123.45 元"), way, state }));
        QQuickItem *header = m_store.find(QStringLiteral("storeHistoryHeader"));
        QVERIFY(header);
        QCOMPARE(header->property("cellTexts").toStringList().size(), 4);

        const bool waiting = state == QStringLiteral("等待付款");
        QCOMPARE(m_store.find(QStringLiteral("storeHistoryPay0")) != nullptr, waiting);
        if (!waiting)
            return;
        if (source == QLatin1String("zhifubao"))
            ZStoreWindowTest::saveScreenshot(m_store.window(),
                                             QStringLiteral("store-credits-recharge-history"));
        QVERIFY(link.startsWith(m_store.server().url()));
        QVERIFY(m_store.clickOn(QStringLiteral("storeHistoryPay0")));
        QTRY_COMPARE(m_store.lastOpenedUrl(), link);
        QQuickItem *loader = m_store.find(QStringLiteral("storeCreditsPayDialogLoader"));
        QVERIFY(loader);
        QTRY_VERIFY(loader->property("active").toBool());
        QCOMPARE(loader->property("billNo").toString(), billNo);
        loader->setProperty("active", false);
    }

    // The filter's ranges as the server receives them: "全部记录", shown first, sends equal
    // start and end times; the others a start a week, a month or a year before the end. The
    // records shown follow the range: an order 40 days old is in the year only.
    void timeRange_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("rows");

        QTest::newRow("week") << 0 << QStringLiteral("week") << 0;
        QTest::newRow("month") << 1 << QStringLiteral("month") << 0;
        QTest::newRow("year") << 2 << QStringLiteral("year") << 1;
        QTest::newRow("all records") << 3 << QString() << 1;
    }

    void timeRange()
    {
        QFETCH(int, choice);
        QFETCH(QString, range);
        QFETCH(int, rows);

        const QString name = QStringLiteral("histrange");
        if (m_store.accountId(name) < 0) {
            QVERIFY(m_store.server().addAccount(name.toUtf8()));
            QVERIFY(addOrder(m_store.accountId(name), 5000, 1, 40 * 86400));
        }
        const int mark = m_store.mark();
        QQuickItem *page = openHistory(name, QStringLiteral("recharges"));
        QVERIFY(page);
        QCOMPARE(rowCount(page), 1);
        QList<QJsonObject> queries = queriesSince(mark, QStringLiteral("recharges"));
        QCOMPARE(queries.size(), 1);
        const QString start = queries.first().value(QStringLiteral("startTime")).toString();
        QVERIFY2(QDateTime::fromString(start, kTimeFormat).isValid(), qPrintable(start));
        QCOMPARE(queries.first().value(QStringLiteral("endTime")).toString(), start);
        QCOMPARE(queries.first().value(QStringLiteral("pageIndex")).toString(),
                 QStringLiteral("1"));

        const int chosen = m_store.mark();
        QVERIFY(choose(page, choice,
                       choice == 0 ? QStringLiteral("store-credits-history-filter") : QString()));
        QCOMPARE(rowCount(page), rows);
        queries = queriesSince(chosen, QStringLiteral("recharges"));
        QCOMPARE(queries.size(), 1);
        const QDateTime startTime = QDateTime::fromString(
            queries.first().value(QStringLiteral("startTime")).toString(), kTimeFormat);
        const QDateTime endTime = QDateTime::fromString(
            queries.first().value(QStringLiteral("endTime")).toString(), kTimeFormat);
        QVERIFY(endTime.isValid());
        QVERIFY(qAbs(endTime.secsTo(QDateTime::currentDateTime())) < 60);
        QDateTime expected = endTime;
        if (range == QLatin1String("week"))
            expected = endTime.addDays(-7);
        else if (range == QLatin1String("month"))
            expected = endTime.addMonths(-1);
        else if (range == QLatin1String("year"))
            expected = endTime.addYears(-1);
        QCOMPARE(startTime, expected);
        QCOMPARE(queries.first().value(QStringLiteral("pageIndex")).toString(),
                 QStringLiteral("1"));
    }

    // Withdrawals read with their amount in yuan, the payout account with its holder, and the
    // state: waiting for review, paid out, or failed with the reason; newest first.
    void withdrawStates()
    {
        const QString name = QStringLiteral("histwd");
        QVERIFY(m_store.server().addAccount(name.toUtf8()));
        const qint64 account = m_store.accountId(name);
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const QList<QVariantList> withdrawals = {
            { account, 10000, 100, QStringLiteral("pay@example.org"), QStringLiteral("张三"), 0,
              QStringLiteral(""), now - 60 },
            { account, 250000, 2500, QStringLiteral("pay@example.org"), QStringLiteral("张三"), 1,
              QStringLiteral(""), now - 120 },
            { account, 5000, 100, QStringLiteral("old@example.org"), QStringLiteral("李四"), -1,
              QStringLiteral("账户姓名不符"), now - 180 },
        };
        for (const QVariantList &values : withdrawals) {
            QVERIFY(m_store.server().execute(
                QStringLiteral("INSERT INTO withdrawals (account_id, amount, fee, alipay_id, "
                               "alipay_name, status, description, created) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                values));
        }

        QQuickItem *page = openHistory(name, QStringLiteral("withdraws"));
        QVERIFY(page);
        QCOMPARE(rowCount(page), 3);
        QCOMPARE(
            rowTexts(0),
            QStringList({ timeText(now - 60), QStringLiteral("100 元"),
                          QStringLiteral("pay@example.org(张三)"), QStringLiteral("等待审核") }));
        QCOMPARE(rowTexts(1).value(1), QStringLiteral("2500 元"));
        QCOMPARE(rowTexts(1).value(3), QStringLiteral("交易已完成"));
        QCOMPARE(rowTexts(2),
                 QStringList({ timeText(now - 180), QStringLiteral("50 元"),
                               QStringLiteral("old@example.org(李四)"),
                               QStringLiteral("交易失败(账户姓名不符)") }));
        QVERIFY(!m_store.find(QStringLiteral("storeHistoryPay0")));
    }

    // A real purchase of another account's package shows in the buyer's purchase records with
    // the price and the package's number, and in the author's revenue records.
    void purchaseAndRevenue()
    {
        qint64 seller = -1;
        QByteArray buyerSession;
        QVERIFY(m_store.server().addAccount("histseller", nullptr, &seller));
        QVERIFY(m_store.server().addAccount("histbuyer", &buyerSession));
        QVERIFY(m_store.server().setCredits(m_store.accountId(QStringLiteral("histbuyer")), 1000));
        ZStoreServerFixture::PackageRow row;
        row.name = QStringLiteral("历史测试包");
        row.price = 300;
        row.authorId = seller;
        const qint64 package = m_store.server().addPackage(row, QByteArray("history package"));
        QVERIFY(package > 0);
        const auto bought = m_store.server().request(
            "PUT", "/api/v1/user/credits/packageCredits/" + QByteArray::number(package),
            QByteArray(), m_store.server().cookie(QStringLiteral("histbuyer")));
        QCOMPARE(bought.statusCode, QStringLiteral("s000012"));

        QQuickItem *page = openHistory(QStringLiteral("histbuyer"), QStringLiteral("purchases"));
        QVERIFY(page);
        QCOMPARE(rowCount(page), 1);
        QStringList texts = rowTexts(0);
        QCOMPARE(texts.size(), 5);
        QVERIFY(!texts.at(0).isEmpty());
        QVERIFY2(QDateTime::fromString(texts.at(1), kTimeFormat).isValid(),
                 qPrintable(texts.at(1)));
        QCOMPARE(
            texts.mid(2, 2),
            QStringList({ QStringLiteral("300 积分"), QStringLiteral("包编号：%1").arg(package) }));

        QVERIFY(m_store.logout());
        QVERIFY(m_store.closeStore());
        page = openHistory(QStringLiteral("histseller"), QStringLiteral("revenues"));
        QVERIFY(page);
        QCOMPARE(rowCount(page), 1);
        texts = rowTexts(0);
        QCOMPARE(texts.size(), 4);
        QVERIFY(!texts.at(0).isEmpty());
        QVERIFY2(QDateTime::fromString(texts.at(1), kTimeFormat).isValid(),
                 qPrintable(texts.at(1)));
        QCOMPARE(texts.at(2), QStringLiteral("300 积分"));
    }

    // Eleven records make two pages: the pager asks for page 2 in the same range, and a change
    // of the filter starts again at page 1.
    void paging()
    {
        const QString name = QStringLiteral("histpages");
        QVERIFY(m_store.server().addAccount(name.toUtf8()));
        for (int i = 0; i < 11; ++i)
            QVERIFY(addOrder(m_store.accountId(name), 1000 * (i + 1), 1, 60 * (i + 1)));

        const int mark = m_store.mark();
        QQuickItem *page = openHistory(name, QStringLiteral("recharges"));
        QVERIFY(page);
        QCOMPARE(rowCount(page), 10);
        QCOMPARE(page->property("pageCount").toInt(), 2);
        QCOMPARE(rowTexts(0).value(1), QStringLiteral("10 元"));
        const QJsonObject first = queriesSince(mark, QStringLiteral("recharges")).value(0);

        const int next = m_store.mark();
        QVERIFY(m_store.clickOn(QStringLiteral("storePageNext")));
        QTRY_COMPARE(rowCount(page), 1);
        QCOMPARE(rowTexts(0).value(1), QStringLiteral("110 元"));
        QCOMPARE(page->property("pageIndex").toInt(), 2);
        ZStoreWindowTest::saveScreenshot(m_store.window(),
                                         QStringLiteral("store-credits-history-page2"));
        QList<QJsonObject> queries = queriesSince(next, QStringLiteral("recharges"));
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first().value(QStringLiteral("pageIndex")).toString(),
                 QStringLiteral("2"));
        QCOMPARE(queries.first().value(QStringLiteral("startTime")),
                 first.value(QStringLiteral("startTime")));
        QCOMPARE(queries.first().value(QStringLiteral("endTime")),
                 first.value(QStringLiteral("endTime")));

        const int chosen = m_store.mark();
        QVERIFY(choose(page, 0));
        QTRY_COMPARE(rowCount(page), 10);
        QCOMPARE(page->property("pageIndex").toInt(), 1);
        queries = queriesSince(chosen, QStringLiteral("recharges"));
        QCOMPARE(queries.size(), 1);
        QCOMPARE(queries.first().value(QStringLiteral("pageIndex")).toString(),
                 QStringLiteral("1"));
    }
};

ZEKRA_TEST_MAIN(TestZStoreCreditHistory)
#include "tst_zstorecredithistory.moc"
