// The store server's credit account: recharge orders and their payment page, withdrawals and
// their rules, the payout account with its monthly limit, the code to the bound phone, the
// credit lists with their paging and time filter, the totals, and purchases spending recharged
// credits first.
#include "ZStoreServerFixture.h"
#include "ZekraTestMain.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

namespace {
// Drives the credit account of one store server through its HTTP routes and the payment page, and
// uses SQL to set up balances, move times into the past and read what was stored. The helpers wrap
// one route each and return a status code, a code or the whole reply, so a test reads as a list of
// requests with their effects. Amounts are in fen, 100 to the yuan. Server and database live
// through all tests; balances are therefore compared with values read before, or set outright at
// the start of a test.
const QByteArray kSecret = "secret1";

// Another six-digit code than the one given.
QByteArray otherCode(const QString &code)
{
    // Adds one and wraps at a million, so "123456" gives "123457" and "999999" gives "000000". The
    // result is always six digits long and differs from the given code.
    return QByteArray::number((code.toInt() + 1) % 1000000).rightJustified(6, '0');
}

// Writes the time as the queries expect it, with the blank and the colons encoded: noon on 1 March
// 2024 becomes "2024-03-01%2012%3A00%3A00".
QByteArray encodedTime(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8().toPercentEncoding();
}
} // namespace

// Each topic has its own accounts: rita recharges, walt and vera withdraw, pam sets a payout
// account, ivy lists her orders, ann sells to bob. Only hugo serves two tests, the paging and
// later the totals, and the second one removes the orders of the first.
class TestZCreditAccount : public QObject
{
    Q_OBJECT

    ZStoreServerFixture m_server;

    qint64 id(const QString &account) const { return m_server.accountId(account); }
    // The column name is placed in the SQL text because only values can be bound. An account
    // without a row gives a null QVariant.
    QVariant column(const QString &account, const QString &name) const
    {
        // The column is one of this test's names.
        return m_server
            .rows(QStringLiteral("SELECT %1 FROM accounts WHERE id = ?").arg(name), { id(account) })
            .value(0)
            .value(name);
    }
    // The account's cookie is the only thing that identifies the caller. An empty name is used
    // where a test wants a request without a login.
    ZStoreServerFixture::Reply get(const QString &account, const QByteArray &target) const
    {
        return m_server.request("GET", target, QByteArray(), m_server.cookie(account));
    }
    ZStoreServerFixture::Reply post(const QString &account, const QByteArray &target,
                                    const QByteArray &form) const
    {
        return m_server.request("POST", target, form, m_server.cookie(account));
    }
    // A message that is missing or is not an object gives an empty object, and its fields then
    // read as 0 or empty. Tests that expect a status of 0 therefore read it with toInt(-9), so
    // that a missing field does not pass for 0.
    QJsonObject message(const ZStoreServerFixture::Reply &reply) const
    {
        return reply.json.value(QStringLiteral("message")).toObject();
    }
    // A new order of count fen; empty when the recharge was refused.
    QString recharge(const QString &account, const QByteArray &count) const
    {
        // A refused recharge carries no bill number, so callers check the result for emptiness
        // before they use it.
        const auto reply =
            post(account, "/api/v1/user/credits/pay", "payWay=zhifubao&count=" + count);
        return message(reply).value(QStringLiteral("billNo")).toString();
    }
    // Without an action this shows the page, with "confirm" or "cancel" it submits one of the
    // page's two forms. No cookie is sent in either case: the bill number alone leads to the
    // order.
    ZStoreServerFixture::Reply payPage(const QString &billNo, const QByteArray &action = {}) const
    {
        const QByteArray target = "/pay/" + billNo.toLatin1();
        return action.isEmpty() ? m_server.request("GET", target)
                                : m_server.request("POST", target, "action=" + action);
    }
    QString pageText(const ZStoreServerFixture::Reply &reply) const
    {
        return QString::fromUtf8(reply.body);
    }
    // Sends a code to the account's phone and returns it; empty when it was refused.
    QString phoneCode(const QString &account, const QByteArray &phone) const
    {
        const auto reply =
            m_server.request("PUT", "/api/v1/user/phone/" + phone + "/phoneVerificationToken",
                             QByteArray(), m_server.cookie(account));
        // Other answers mean that no code was sent. Returning here keeps an older code for the
        // same number from being taken for a new one.
        if (reply.statusCode != QLatin1String("s000025"))
            return QString();
        const QString code = m_server.latestCode(QString::fromLatin1(phone));
        // A reply that contains the code counts as a failure too: the empty result makes the
        // callers' check for six digits fail.
        return reply.body.contains(code.toLatin1()) ? QString() : code;
    }
    // Returns only the status code; the tests read the balance and the stored row themselves. The
    // field validMa carries the code sent to the phone.
    QString withdraw(const QString &account, const QByteArray &amount, const QByteArray &code,
                     const QByteArray &password = kSecret) const
    {
        return post(account, "/api/v1/user/credits/withdraw",
                    "amount=" + amount + "&validMa=" + code +
                        "&password=" + ZStoreServerFixture::digestOf(password))
            .statusCode;
    }
    // Account and name are percent-encoded because they hold "@" and blanks. Encoding also lets a
    // test send a name made of a single blank, as "%20".
    QString changePayAccount(const QString &account, const QByteArray &alipayId,
                             const QByteArray &alipayName, const QByteArray &code,
                             const QByteArray &password = kSecret) const
    {
        return post(account, "/api/v1/user/credits/pay/account",
                    "alipayId=" + alipayId.toPercentEncoding() +
                        "&alipayName=" + alipayName.toPercentEncoding() + "&validMa=" + code +
                        "&password=" + ZStoreServerFixture::digestOf(password))
            .statusCode;
    }
    // Counts one account's rows, so rows that other tests left for other accounts do not matter.
    int rowCount(const QString &table, const QString &account) const
    {
        // The table is one of this test's names.
        return m_server
            .rows(QStringLiteral("SELECT 1 FROM %1 WHERE account_id = ?").arg(table),
                  { id(account) })
            .size();
    }
    // Collects one field from each row in the order the server sent them, so a comparison checks
    // order and content together. A row without the field adds 0.
    QList<double> listed(const QJsonObject &message, const QString &key) const
    {
        QList<double> values;
        for (const QJsonValue &row : message.value(QStringLiteral("datas")).toArray())
            values.append(row.toObject().value(key).toDouble());
        return values;
    }

private slots:
    // The server starts once and the accounts are made once. Phones, payout accounts and balances
    // are added by the tests that need them.
    void initTestCase()
    {
        QVERIFY(m_server.start());
        for (const char *name : { "rita", "walt", "vera", "pam", "hugo", "ivy", "ann", "bob" })
            QVERIFY2(m_server.addAccount(name), name);
    }
    // Stopping the server must give 0, so a server that ends badly fails the run even if all the
    // tests passed.
    void cleanupTestCase() { QCOMPARE(m_server.stop(), 0); }

    // The count is fen: a whole decimal, an exponent allowed (the client writes 100000 yuan as
    // "1e+07"), 1000 to 10000000. An order's link is this server's page for its bill number.
    void rechargeCount_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QString>("statusCode");
        // An amount of 0 marks a row whose recharge must be refused and leave no order.
        QTest::addColumn<qint64>("amount");
        const QString rita = QStringLiteral("rita");
        const QString ok = QStringLiteral("s000033");
        const QString refused = QStringLiteral("s110000");
        QTest::newRow("100 yuan") << rita << QByteArray("payWay=zhifubao&count=10000") << ok
                                  << qint64(10000);
        // In a form a plain "+" stands for a blank, so the exponent's sign is sent as %2B. The
        // value, 10000000, is the upper limit itself and is still accepted.
        QTest::newRow("100000 yuan, exponent")
            << rita << QByteArray("payWay=zhifubao&count=1e%2B07") << ok << qint64(10000000);
        // This is the lower limit itself. The zero fraction is allowed since the value is whole.
        QTest::newRow("10 yuan, zero fraction")
            << rita << QByteArray("payWay=zhifubao&count=1000.0") << ok << qint64(1000);
        // One fen below the lower limit.
        QTest::newRow("below 10 yuan")
            << rita << QByteArray("payWay=zhifubao&count=999") << refused << qint64(0);
        // The value is within the limits and is refused only because it is not whole.
        QTest::newRow("fraction of a fen")
            << rita << QByteArray("payWay=zhifubao&count=1000.5") << refused << qint64(0);
        QTest::newRow("above 100000 yuan")
            << rita << QByteArray("payWay=zhifubao&count=2e%2B07") << refused << qint64(0);
        QTest::newRow("negative") << rita << QByteArray("payWay=zhifubao&count=-1000") << refused
                                  << qint64(0);
        QTest::newRow("no count") << rita << QByteArray("payWay=zhifubao") << refused << qint64(0);
        QTest::newRow("unknown pay way")
            << rita << QByteArray("payWay=cash&count=10000") << refused << qint64(0);
        QTest::newRow("no login") << QString() << QByteArray("payWay=zhifubao&count=10000")
                                  << QStringLiteral("s110001") << qint64(0);
    }
    void rechargeCount()
    {
        QFETCH(QString, account);
        QFETCH(QByteArray, form);
        QFETCH(QString, statusCode);
        QFETCH(qint64, amount);
        const int orders = m_server.rows(QStringLiteral("SELECT 1 FROM recharge_orders")).size();
        // Taken before the request, so the order's creation time cannot be earlier than this.
        const qint64 before = QDateTime::currentSecsSinceEpoch();
        const auto reply = post(account, "/api/v1/user/credits/pay", form);
        QCOMPARE(reply.statusCode, statusCode);
        // For a refusal it is enough that the number of orders stayed the same, as there is no
        // order to look at.
        if (amount == 0) {
            QCOMPARE(m_server.rows(QStringLiteral("SELECT 1 FROM recharge_orders")).size(), orders);
            return;
        }
        const QString billNo = message(reply).value(QStringLiteral("billNo")).toString();
        // The number is 32 lower-case hex digits, so it can stand in a path without encoding.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(billNo).hasMatch());
        QCOMPARE(message(reply).value(QStringLiteral("link")).toString(),
                 m_server.url() + QStringLiteral("/pay/") + billNo);
        const QVariantMap order =
            m_server
                .rows(QStringLiteral("SELECT account_id, amount, source, status, created, expires"
                                     " FROM recharge_orders WHERE bill_no = ?"),
                      { billNo })
                .value(0);
        QCOMPARE(order.value(QStringLiteral("account_id")).toLongLong(), id(account));
        QCOMPARE(order.value(QStringLiteral("amount")).toLongLong(), amount);
        QCOMPARE(order.value(QStringLiteral("source")).toString(), QStringLiteral("zhifubao"));
        // 0 is the state of an order that is neither paid nor cancelled.
        QCOMPARE(order.value(QStringLiteral("status")).toInt(), 0);
        QVERIFY(order.value(QStringLiteral("created")).toLongLong() >= before);
        // An order can be paid for 1800 seconds from its creation.
        QCOMPARE(order.value(QStringLiteral("expires")).toLongLong() -
                     order.value(QStringLiteral("created")).toLongLong(),
                 qint64(30 * 60));
    }

    // The page shows the amount and the two forms; a confirmation credits the account once, as
    // recharged credits, and the status route then answers paySuccess.
    void paymentConfirm()
    {
        const QString rita = QStringLiteral("rita");
        // Both balances are read first because rita may have credits from earlier tests; the
        // checks below use only the difference.
        const double credits = column(rita, QStringLiteral("credits")).toDouble();
        const double recharged = column(rita, QStringLiteral("recharge_credits")).toDouble();
        const QString billNo = recharge(rita, "10000");
        QVERIFY(!billNo.isEmpty());
        const QByteArray status = "/api/v1/user/credits/pay/" + billNo.toLatin1();

        auto page = payPage(billNo);
        QCOMPARE(page.httpStatus, 200);
        QVERIFY(page.header("Content-Type").startsWith("text/html"));
        for (const QString &part :
             { QStringLiteral("支付金额：100 元"), billNo, QStringLiteral("确认支付"),
               QStringLiteral("取消"), QStringLiteral("name=\"action\" value=\"confirm\""),
               QStringLiteral("name=\"action\" value=\"cancel\"") })
            QVERIFY2(pageText(page).contains(part), qPrintable(part));
        // The status is asked for without a login. As long as the order is open the route answers
        // with status 0, and -9 would show that the field is missing.
        auto reply = m_server.request("GET", status);
        QCOMPARE(reply.statusCode, QStringLiteral("s000000"));
        QCOMPARE(message(reply).value(QStringLiteral("status")).toInt(-9), 0);

        page = payPage(billNo, "confirm");
        QCOMPARE(page.httpStatus, 200);
        QVERIFY(pageText(page).contains(QStringLiteral("支付成功")));
        // Credits and recharged credits both rise by the full 10000, as the recharged ones are a
        // part of the total and not a second purse beside it.
        QCOMPARE(column(rita, QStringLiteral("credits")).toDouble(), credits + 10000);
        QCOMPARE(column(rita, QStringLiteral("recharge_credits")).toDouble(), recharged + 10000);
        reply = get(rita, "/api/v1/user/credits");
        QCOMPARE(reply.statusCode, QStringLiteral("s000000"));
        QCOMPARE(message(reply).value(QStringLiteral("rechargeCredits")).toDouble(),
                 recharged + 10000);
        QCOMPARE(message(reply).value(QStringLiteral("creditsAll")).toDouble(), credits + 10000);

        // A second confirmation and a late cancel change nothing.
        page = payPage(billNo, "confirm");
        // The page answers that the order is already paid, and a cancel that comes after the
        // payment gets the same text. The balance below shows that the second confirmation added
        // nothing.
        QVERIFY(pageText(page).contains(QStringLiteral("订单已支付")));
        page = payPage(billNo, "cancel");
        QVERIFY(pageText(page).contains(QStringLiteral("订单已支付")));
        QCOMPARE(column(rita, QStringLiteral("credits")).toDouble(), credits + 10000);
        // A paid order is reported by a status code of its own, not by a value in the message as
        // the open and closed orders are.
        QCOMPARE(m_server.request("GET", status).statusCode, QStringLiteral("s000034"));
        QVERIFY(pageText(payPage(billNo)).contains(QStringLiteral("订单已支付")));

        // Unknown and malformed bills.
        const QString unknown(32, QLatin1Char('0'));
        // 32 zeros have the form of a bill number but belong to no order. The next request sends
        // "x<b>", which has not even the form, and gets the same answer.
        QCOMPARE(
            m_server.request("GET", "/api/v1/user/credits/pay/" + unknown.toLatin1()).statusCode,
            QStringLiteral("s110000"));
        QCOMPARE(m_server.request("GET", "/api/v1/user/credits/pay/x%3Cb%3E").statusCode,
                 QStringLiteral("s110000"));
        // For an unknown bill both showing the page and confirming give 404, whereas a known but
        // closed order gives 410 in the next test.
        QCOMPARE(payPage(unknown).httpStatus, 404);
        QCOMPARE(payPage(unknown, "confirm").httpStatus, 404);
    }

    // A cancelled order and one left unpaid for 30 minutes are closed: the page says so, a
    // confirmation credits nothing, and the status route answers -1.
    void paymentClosed_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("closedText");
        QTest::newRow("cancelled") << true << QStringLiteral("订单已取消");
        QTest::newRow("expired") << false << QStringLiteral("订单已过期");
    }
    void paymentClosed()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, closedText);
        const QString rita = QStringLiteral("rita");
        const double credits = column(rita, QStringLiteral("credits")).toDouble();
        const QString billNo = recharge(rita, "50000");
        QVERIFY(!billNo.isEmpty());
        if (cancel) {
            const auto page = payPage(billNo, "cancel");
            QCOMPARE(page.httpStatus, 200);
            QVERIFY(pageText(page).contains(closedText));
        } else {
            // An order lives 1800 seconds, so moving it back by 1860 puts its expiry a minute into
            // the past. Both times move together, which keeps the distance between them as the
            // server made it.
            QVERIFY(m_server.execute(QStringLiteral("UPDATE recharge_orders SET created ="
                                                    " created - 1860, expires = expires - 1860"
                                                    " WHERE bill_no = ?"),
                                     { billNo }));
        }
        QVERIFY(pageText(payPage(billNo)).contains(closedText));
        // A closed order's page must not offer the confirmation any more. The POST below is sent
        // all the same, because a page opened earlier still has the button.
        QVERIFY(!pageText(payPage(billNo)).contains(QStringLiteral("value=\"confirm\"")));
        const auto page = payPage(billNo, "confirm");
        QCOMPARE(page.httpStatus, 410);
        QVERIFY(pageText(page).contains(closedText));
        QCOMPARE(column(rita, QStringLiteral("credits")).toDouble(), credits);
        const auto reply = m_server.request("GET", "/api/v1/user/credits/pay/" + billNo.toLatin1());
        QCOMPARE(reply.statusCode, QStringLiteral("s000000"));
        QCOMPARE(message(reply).value(QStringLiteral("status")).toInt(), -1);
        const int stored = m_server
                               .rows(QStringLiteral("SELECT status FROM recharge_orders"
                                                    " WHERE bill_no = ?"),
                                     { billNo })
                               .value(0)
                               .value(QStringLiteral("status"))
                               .toInt();
        // Only a cancel is written to the row as -1. An expired order keeps status 0, and the
        // server works out from the expiry time that it is closed, so code that reads the table
        // must look at both columns.
        QCOMPARE(stored, cancel ? -1 : 0);
    }

    // Every refusal leaves the credits, the recharged credits and the withdrawals as they were.
    void withdrawRefusals_data()
    {
        QTest::addColumn<QByteArray>("amount");
        // With phone false the account has no bound phone, and with payout false it has no payout
        // account. Each row breaks one rule and keeps the others, so the answer can be traced to
        // that rule.
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("payout");
        // "right", "wrong", "expired" or "none".
        QTest::addColumn<QString>("code");
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<QString>("statusCode");
        const QString right = QStringLiteral("right");
        // 4900 is just under the least amount of 5000, and the next row's 500100 is just over the
        // largest, 500000.
        QTest::newRow("49 yuan") << QByteArray("4900") << true << true << right << kSecret
                                 << QStringLiteral("s110000");
        QTest::newRow("5001 yuan") << QByteArray("500100") << true << true << right << kSecret
                                   << QStringLiteral("s110000");
        // 5050 fen lies within the limits but is 50.50 yuan, and only multiples of 100 fen are
        // accepted.
        QTest::newRow("not whole yuan")
            << QByteArray("5050") << true << true << right << kSecret << QStringLiteral("s110000");
        // 1000 yuan of credits, 200 of them recharged.
        QTest::newRow("recharged credits")
            << QByteArray("90000") << true << true << right << kSecret << QStringLiteral("s110002");
        QTest::newRow("no payout account")
            << QByteArray("5000") << true << false << right << kSecret << QStringLiteral("s110108");
        // Without a bound phone no code can be sent, so the row uses "none" and a made-up code is
        // typed. The answer is still the one for the missing binding, not the one for a wrong
        // code.
        QTest::newRow("no bound phone")
            << QByteArray("5000") << false << true << QStringLiteral("none") << kSecret
            << QStringLiteral("s110108");
        QTest::newRow("wrong code") << QByteArray("5000") << true << true << QStringLiteral("wrong")
                                    << kSecret << QStringLiteral("s110112");
        QTest::newRow("expired code")
            << QByteArray("5000") << true << true << QStringLiteral("expired") << kSecret
            << QStringLiteral("s110112");
        QTest::newRow("wrong password") << QByteArray("5000") << true << true << right
                                        << QByteArray("secret2") << QStringLiteral("s110204");
    }
    void withdrawRefusals()
    {
        QFETCH(QByteArray, amount);
        QFETCH(bool, phone);
        QFETCH(bool, payout);
        QFETCH(QString, code);
        QFETCH(QByteArray, password);
        QFETCH(QString, statusCode);
        const QString walt = QStringLiteral("walt");
        const QByteArray number = "13500000001";
        // Sets every field that the rules look at, so no row depends on the one before it. The
        // null string variant stores NULL for a missing phone. Of the 100000 credits 20000 are
        // recharged, which leaves 80000 to withdraw; the row asking for 90000 fails on that.
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE accounts SET credits = 100000,"
                           " recharge_credits = 20000, phone = ?,"
                           " alipay_id = ?, alipay_name = ?,"
                           " alipay_status = ? WHERE id = ?"),
            { phone ? QVariant(QString::fromLatin1(number)) : QVariant(QVariant::String),
              payout ? "walt@example.org" : "", payout ? "Walt" : "", payout ? 1 : 0, id(walt) }));
        // Stands in when the row asks for no code.
        QByteArray typed = "123456";
        if (code != QLatin1String("none")) {
            // A new code is asked for in each row that needs one, so a code spoiled by the row
            // before plays no part.
            const QString sent = phoneCode(walt, number);
            QCOMPARE(sent.size(), 6);
            typed = code == QLatin1String("wrong") ? otherCode(sent) : sent.toLatin1();
            if (code == QLatin1String("expired"))
                QVERIFY(
                    m_server.execute(QStringLiteral("UPDATE verification_codes SET expires = ?"),
                                     { QDateTime::currentSecsSinceEpoch() - 1 }));
        }

        // All rows go through the same request, and the three checks below hold for each of them:
        // a refusal must come before anything is written.
        QCOMPARE(withdraw(walt, amount, typed, password), statusCode);
        QCOMPARE(column(walt, QStringLiteral("credits")).toDouble(), 100000.0);
        QCOMPARE(column(walt, QStringLiteral("recharge_credits")).toDouble(), 20000.0);
        QCOMPARE(rowCount(QStringLiteral("withdrawals"), walt), 0);
    }

    // A withdrawal takes its credits off at once and waits for review with its fee (1 %, at
    // least 1 yuan). A request refused by a rule leaves the code usable; a used code is gone.
    void withdrawAccepted_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("fee");
        // 1 % of 5000 would be 50, so the least fee of 100 applies. For 80000 the percentage gives
        // 800, which is above the least fee and is used as it is.
        QTest::newRow("50 yuan, least fee") << qint64(5000) << qint64(100);
        QTest::newRow("800 yuan") << qint64(80000) << qint64(800);
        // 500000 is the largest amount allowed, and the fee has no upper limit below its 5000.
        QTest::newRow("5000 yuan") << qint64(500000) << qint64(5000);
    }
    void withdrawAccepted()
    {
        QFETCH(qint64, amount);
        QFETCH(qint64, fee);
        const QString vera = QStringLiteral("vera");
        // The balances set next depend on the amount. In the first row they are 25050 credits with
        // 20100 recharged, so only 4950 can be withdrawn, 50 less than the 5000 asked for.
        const QByteArray number = "13500000002";
        // Withdrawable at first: 50 credits too few.
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE accounts SET credits = ?, recharge_credits = ?, phone = ?,"
                           " alipay_id = 'vera@example.org', alipay_name = 'Vera',"
                           " alipay_status = 1 WHERE id = ?"),
            { amount + 20050, 20100, QString::fromLatin1(number), id(vera) }));
        // Removes what the previous data row left, so that exactly one withdrawal is expected
        // below.
        QVERIFY(m_server.execute(QStringLiteral("DELETE FROM withdrawals")));
        const QByteArray code = phoneCode(vera, number).toLatin1();
        QCOMPARE(code.size(), 6);
        const QByteArray amountText = QByteArray::number(amount);

        // Refused for the balance although the code is right. The same code is sent again after
        // the balance is corrected, which works only if a refusal by a rule does not spend it.
        QCOMPARE(withdraw(vera, amountText, code), QStringLiteral("s110002"));
        // Recharged credits drop from 20100 to 20000, so in the first row 25050 - 20000 = 5050 can
        // be withdrawn and the 5000 fit.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE accounts SET recharge_credits = 20000"
                                                " WHERE id = ?"),
                                 { id(vera) }));
        QCOMPARE(withdraw(vera, amountText, code), QStringLiteral("s000035"));
        // Exactly the amount is gone, so the fee is not charged on top of it. It is only noted in
        // the withdrawal's row.
        QCOMPARE(column(vera, QStringLiteral("credits")).toDouble(), 20050.0);
        // A withdrawal takes from the credits that were not recharged and leaves the recharged
        // ones untouched.
        QCOMPARE(column(vera, QStringLiteral("recharge_credits")).toDouble(), 20000.0);
        const QList<QVariantMap> rows =
            m_server.rows(QStringLiteral("SELECT amount, fee, alipay_id, alipay_name, status,"
                                         " description FROM withdrawals WHERE account_id = ?"),
                          { id(vera) });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(QStringLiteral("amount")).toLongLong(), amount);
        QCOMPARE(rows[0].value(QStringLiteral("fee")).toLongLong(), fee);
        // The payout account is copied into the withdrawal's row, together with the name.
        QCOMPARE(rows[0].value(QStringLiteral("alipay_id")).toString(),
                 QStringLiteral("vera@example.org"));
        QCOMPARE(rows[0].value(QStringLiteral("status")).toInt(), 0);
        QCOMPARE(rows[0].value(QStringLiteral("description")).toString(), QString());

        const auto list = get(vera, "/api/v1/user/credits/withdraws/?pageIndex=1");
        QCOMPARE(list.statusCode, QStringLiteral("s000040"));
        const QJsonObject row =
            message(list).value(QStringLiteral("datas")).toArray().first().toObject();
        QCOMPARE(row.value(QStringLiteral("amount")).toDouble(), double(amount));
        QCOMPARE(row.value(QStringLiteral("alipayName")).toString(), QStringLiteral("Vera"));
        // 0 means the withdrawal still waits for its review; -9 would show a missing field.
        QCOMPARE(row.value(QStringLiteral("status")).toInt(-9), 0);

        // The code worked once.
        QVERIFY(m_server.setCredits(id(vera), 50000));
        // The credits were filled up just before and the amount is allowed, so the spent code is
        // what the refusal has to name.
        QCOMPARE(withdraw(vera, "5000", code), QStringLiteral("s110112"));
    }

    // The code goes only to the bound phone; the payout account needs the password, both
    // fields, a bound phone and the code, and changes at most three times a calendar month.
    void payoutAccount()
    {
        const QString pam = QStringLiteral("pam");
        const QByteArray number = "13500000003";
        // Counted before the refused requests, so the check after them shows that none of them
        // sent a message.
        const int messages = m_server.outbox().size();
        // First a request without a login, then one from pam while she has no bound phone.
        QCOMPARE(phoneCode(QString(), number), QString());
        QCOMPARE(phoneCode(pam, number), QString());
        // No phone is bound yet, and that is the answer even though the typed code is made up as
        // well.
        QCOMPARE(changePayAccount(pam, "pam@example.org", "Pam", "123456"),
                 QStringLiteral("s110108"));
        QVERIFY(m_server.execute(QStringLiteral("UPDATE accounts SET phone = ? WHERE id = ?"),
                                 { QString::fromLatin1(number), id(pam) }));
        // A phone is bound now, but the request names another number, and no code may go there.
        QCOMPARE(phoneCode(pam, "13500000004"), QString());
        QCOMPARE(m_server.outbox().size(), messages);

        auto reply = get(pam, "/api/v1/user/credits/pay/account");
        QCOMPARE(reply.statusCode, QStringLiteral("s000000"));
        // The whole object is compared, so an extra or a missing field fails too. Without a payout
        // account the texts are empty and not absent, and alipayStatus is a real boolean.
        QCOMPARE(message(reply),
                 QJsonObject({ { "alipayId", "" },
                               { "alipayName", "" },
                               { "phone", QString::fromLatin1(number) },
                               { "alipayStatus", false } }));

        QByteArray code = phoneCode(pam, number).toLatin1();
        QCOMPARE(code.size(), 6);
        const QVariantMap sms = m_server.outbox().last();
        QCOMPARE(sms.value(QStringLiteral("kind")).toString(), QStringLiteral("sms"));
        QCOMPARE(sms.value(QStringLiteral("recipient")).toByteArray(), number);
        // A wrong password, a blank name and a wrong code are each refused with an answer of their
        // own, and the check after them shows that nothing was stored.
        QCOMPARE(changePayAccount(pam, "pam@example.org", "Pam", code, "secret2"),
                 QStringLiteral("s110204"));
        // A name of one blank counts as missing, as an empty one would.
        QCOMPARE(changePayAccount(pam, "pam@example.org", " ", code), QStringLiteral("s110108"));
        QCOMPARE(
            changePayAccount(pam, "pam@example.org", "Pam", otherCode(QString::fromLatin1(code))),
            QStringLiteral("s110112"));
        QCOMPARE(column(pam, QStringLiteral("alipay_id")).toString(), QString());

        // Uses up the three changes allowed in a month. Every round asks for a new code, because a
        // successful change spends the one it used.
        for (int i = 1; i <= 3; ++i) {
            code = phoneCode(pam, number).toLatin1();
            const QByteArray account = "pam" + QByteArray::number(i) + "@example.org";
            QCOMPARE(changePayAccount(pam, account, "Pam Li", code), QStringLiteral("s000041"));
            reply = get(pam, "/api/v1/user/credits/pay/account");
            QCOMPARE(message(reply).value(QStringLiteral("alipayId")).toString(),
                     QString::fromLatin1(account));
            QCOMPARE(message(reply).value(QStringLiteral("alipayName")).toString(),
                     QStringLiteral("Pam Li"));
            QCOMPARE(message(reply).value(QStringLiteral("alipayStatus")).toBool(), true);
        }
        // The code for the fourth change is fresh, so the monthly limit is the reason for the
        // refusal. The code is kept for the last request of the test.
        code = phoneCode(pam, number).toLatin1();
        QCOMPARE(changePayAccount(pam, "pam4@example.org", "Pam Li", code),
                 QStringLiteral("s110006"));
        QCOMPARE(column(pam, QStringLiteral("alipay_id")).toString(),
                 QStringLiteral("pam3@example.org"));
        // Changes of an earlier month do not count, and the refused request left the code.
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE alipay_changes SET changed = changed - 40 * 86400")));
        // The shift by 40 days is longer than the longest month, so on whatever day the test runs
        // the three changes fall into an earlier calendar month and the count starts again.
        QCOMPARE(changePayAccount(pam, "pam4@example.org", "Pam Li", code),
                 QStringLiteral("s000041"));
    }

    // Paging (10 a page, newest first), the inclusive time filter, equal times for no limit,
    // and refused queries, on twelve recharge orders an hour apart.
    void historyPaging_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("statusCode");
        // 0 marks a refused query, for which the test looks at the status code only.
        QTest::addColumn<int>("pageCount");
        // Orders by hour, 0 to 11; each order's amount is 1000 x (hour + 1).
        QTest::addColumn<QList<int>>("hours");
        // The first order is made at 10:00 and the others follow hourly up to 21:00, so noon is
        // the time of order 2.
        const QDateTime base(QDate(2024, 3, 1), QTime(10, 0));
        const QByteArray noon = encodedTime(base.addSecs(2 * 3600));
        const QString ok = QStringLiteral("s000039");
        // Taken literally, noon to noon would find order 2 alone. Equal times mean no limit, so
        // all twelve are listed, ten on this page and two on the next.
        QTest::newRow("equal times, page 1")
            << ("pageIndex=1&startTime=" + noon + "&endTime=" + noon) << ok << 2
            << QList<int> { 11, 10, 9, 8, 7, 6, 5, 4, 3, 2 };
        QTest::newRow("equal times, page 2")
            << ("pageIndex=2&startTime=" + noon + "&endTime=" + noon) << ok << 2
            << QList<int> { 1, 0 };
        // A page beyond the last one is not an error: the list is empty and the page count stays
        // at 2.
        QTest::newRow("past the last page") << QByteArray("pageIndex=3") << ok << 2 << QList<int>();
        // From 12:00 to 15:00, with an order exactly at either end. Orders 2 to 5 come back, so
        // both ends belong to the range.
        QTest::newRow("limits included")
            << ("pageIndex=1&startTime=" + noon + "&endTime=" + encodedTime(base.addSecs(5 * 3600)))
            << ok << 1 << QList<int> { 5, 4, 3, 2 };
        // An empty result still counts as one page, not as none.
        QTest::newRow("nothing in range")
            << ("pageIndex=1&startTime=" + encodedTime(base.addDays(-2)) +
                "&endTime=" + encodedTime(base.addDays(-1)))
            << ok << 1 << QList<int>();
        const QString refused = QStringLiteral("s110000");
        QTest::newRow("date without time")
            << ("pageIndex=1&startTime=2024-03-01&endTime=" + noon) << refused << 0 << QList<int>();
        // The two times work only as a pair; one alone is refused and not read as an open range.
        QTest::newRow("one time only")
            << ("pageIndex=1&endTime=" + noon) << refused << 0 << QList<int>();
        // Pages are counted from 1.
        QTest::newRow("page 0") << QByteArray("pageIndex=0") << refused << 0 << QList<int>();
        QTest::newRow("page not a number")
            << QByteArray("pageIndex=x") << refused << 0 << QList<int>();
    }
    void historyPaging()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, statusCode);
        QFETCH(int, pageCount);
        QFETCH(QList<int>, hours);
        const QString hugo = QStringLiteral("hugo");
        const QDateTime base(QDate(2024, 3, 1), QTime(10, 0));
        // The orders are written on the first data row and used by all the others. They go in by
        // SQL because the route could not give them times in 2024, and with status 1, so they
        // count as paid.
        if (rowCount(QStringLiteral("recharge_orders"), hugo) == 0) {
            for (int hour = 0; hour < 12; ++hour) {
                // The time is local, as is the text sent in the queries, so both name the same
                // moment whatever the time zone.
                const qint64 created = base.addSecs(hour * 3600).toSecsSinceEpoch();
                QVERIFY(m_server.execute(
                    QStringLiteral("INSERT INTO recharge_orders (bill_no, account_id, amount,"
                                   " source, status, created, expires) VALUES (?, ?, ?,"
                                   " 'zhifubao', 1, ?, ?)"),
                    { QStringLiteral("%1").arg(hour, 32, 16, QLatin1Char('0')), id(hugo),
                      1000 * (hour + 1), created, created + 1800 }));
            }
        }
        const auto reply = get(hugo, "/api/v1/user/credits/recharges/?" + query);
        QCOMPARE(reply.statusCode, statusCode);
        // A refused query has no list to check, so the rest, with the request without a login,
        // runs only for the accepted ones.
        if (pageCount == 0)
            return;
        QCOMPARE(message(reply).value(QStringLiteral("pageCount")).toInt(), pageCount);
        // The amounts tell the orders apart: hour 0 has 1000 and hour 11 has 12000, so comparing
        // the amounts in order also checks that the newest comes first.
        QList<double> amounts;
        for (int hour : hours)
            amounts.append(1000.0 * (hour + 1));
        QCOMPARE(listed(message(reply), QStringLiteral("amount")), amounts);
        if (!hours.isEmpty()) {
            const QJsonObject first =
                message(reply).value(QStringLiteral("datas")).toArray().first().toObject();
            // The row's time is text in the form the queries use. For the range from noon to 15:00
            // the first row is order 5, with "2024-03-01 15:00:00".
            QCOMPARE(
                first.value(QStringLiteral("timestamp")).toString(),
                base.addSecs(hours.first() * 3600).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        }
        QCOMPARE(get(QString(), "/api/v1/user/credits/recharges/?" + query).statusCode,
                 QStringLiteral("s110001"));
    }

    // A pending order carries its link and bill number; one left unpaid past its expiry keeps
    // status 0 with an expiry before the reply's current time and no link; a paid one has none.
    void rechargeRowStates()
    {
        const QString ivy = QStringLiteral("ivy");
        // The three orders differ in amount so that their rows can be found again by it.
        const QString aged = recharge(ivy, "2000");
        const QString paid = recharge(ivy, "3000");
        const QString pending = recharge(ivy, "4000");
        QVERIFY(!aged.isEmpty() && !paid.isEmpty() && !pending.isEmpty());
        // 1860 seconds back on a life of 1800 puts the expiry one minute before now.
        QVERIFY(m_server.execute(QStringLiteral("UPDATE recharge_orders SET created ="
                                                " created - 1860, expires = expires - 1860"
                                                " WHERE bill_no = ?"),
                                 { aged }));
        QVERIFY(pageText(payPage(paid, "confirm")).contains(QStringLiteral("支付成功")));

        const auto reply = get(ivy, "/api/v1/user/credits/recharges/?pageIndex=1");
        QCOMPARE(reply.statusCode, QStringLiteral("s000039"));
        // The server's own time is used for the comparisons below, not this machine's clock. They
        // compare text, which gives the right order because the year comes first and the fields
        // have fixed widths.
        const QString now = message(reply).value(QStringLiteral("currentDT")).toString();
        const QJsonArray rows = message(reply).value(QStringLiteral("datas")).toArray();
        QCOMPARE(rows.size(), 3);
        // The three orders can be created within one second, so the test does not rely on their
        // positions but looks each one up by its amount. Whole numbers of this size are exact as
        // double keys.
        QHash<double, QJsonObject> byAmount;
        for (const QJsonValue &row : rows)
            byAmount.insert(row.toObject().value(QStringLiteral("amount")).toDouble(),
                            row.toObject());
        const QJsonObject open = byAmount.value(4000);
        QCOMPARE(open.value(QStringLiteral("status")).toInt(-9), 0);
        QCOMPARE(open.value(QStringLiteral("source")).toString(), QStringLiteral("zhifubao"));
        QCOMPARE(open.value(QStringLiteral("link")).toString(),
                 m_server.url() + QStringLiteral("/pay/") + pending);
        QCOMPARE(open.value(QStringLiteral("bcBillNo")).toString(), pending);
        QVERIFY(open.value(QStringLiteral("expiredTimestamp")).toString() > now);
        // The list reports the order as stored, still with status 0. A reader learns that it is
        // closed from the expiry lying before currentDT and from the missing link.
        const QJsonObject closed = byAmount.value(2000);
        QCOMPARE(closed.value(QStringLiteral("status")).toInt(-9), 0);
        QVERIFY(closed.value(QStringLiteral("expiredTimestamp")).toString() < now);
        QCOMPARE(closed.value(QStringLiteral("link")).toString(), QString());
        const QJsonObject done = byAmount.value(3000);
        QCOMPARE(done.value(QStringLiteral("status")).toInt(), 1);
        QCOMPARE(done.value(QStringLiteral("link")).toString(), QString());
        // The aged order is the oldest.
        QCOMPARE(rows.last().toObject().value(QStringLiteral("amount")).toDouble(), 2000.0);
    }

    // A purchase spends recharged credits first and is the author's revenue; the lists and the
    // totals show it from both sides.
    void purchaseSpendsRechargeFirst()
    {
        const QString ann = QStringLiteral("ann");
        const QString bob = QStringLiteral("bob");
        // One record serves for both packages; only name and price change in between, so both
        // belong to ann and to the same category.
        ZStoreServerFixture::PackageRow row;
        row.cateTitle = QStringLiteral("Maps");
        row.authorId = id(ann);
        row.name = QStringLiteral("Atlas");
        row.price = 4000;
        const qint64 atlas = m_server.addPackage(row, "atlas bytes");
        row.name = QStringLiteral("Tiles");
        row.price = 3000;
        const qint64 tiles = m_server.addPackage(row, "tiles bytes");
        QVERIFY(atlas > 0 && tiles > 0);
        QVERIFY(m_server.execute(
            QStringLiteral("UPDATE accounts SET credits = 10000, recharge_credits = 6000"
                           " WHERE id = ?"),
            { id(bob) }));

        // Both purchases are made by a PUT with bob's login on this path followed by the package's
        // id.
        const QByteArray path = "/api/v1/user/credits/packageCredits/";
        QCOMPARE(m_server.request("PUT", path + QByteArray::number(atlas), {}, m_server.cookie(bob))
                     .statusCode,
                 QStringLiteral("s000012"));
        // Atlas costs 4000 and comes wholly out of the recharged credits: the total falls from
        // 10000 to 6000 and the recharged part from 6000 to 2000.
        QCOMPARE(column(bob, QStringLiteral("credits")).toDouble(), 6000.0);
        QCOMPARE(column(bob, QStringLiteral("recharge_credits")).toDouble(), 2000.0);
        QCOMPARE(m_server.request("PUT", path + QByteArray::number(tiles), {}, m_server.cookie(bob))
                     .statusCode,
                 QStringLiteral("s000012"));
        // Tiles costs 3000. The remaining 2000 recharged credits go first and 1000 of the others
        // follow, so the total is 3000 and the recharged part stops at 0 and does not turn
        // negative.
        QCOMPARE(column(bob, QStringLiteral("credits")).toDouble(), 3000.0);
        QCOMPARE(column(bob, QStringLiteral("recharge_credits")).toDouble(), 0.0);
        auto reply = get(ann, "/api/v1/user/credits");
        // ann gets both prices in full, 4000 + 3000. They are not recharged credits even though
        // bob paid mostly with such, so the next check expects 0.
        QCOMPARE(message(reply).value(QStringLiteral("creditsAll")).toDouble(), 7000.0);
        QCOMPARE(message(reply).value(QStringLiteral("rechargeCredits")).toDouble(), 0.0);

        reply = get(bob, "/api/v1/user/credits/purchases/?pageIndex=1");
        QCOMPARE(reply.statusCode, QStringLiteral("s000037"));
        // The later purchase, Tiles, comes first; the ids below follow the same order.
        QCOMPARE(listed(message(reply), QStringLiteral("price")), (QList<double> { 3000, 4000 }));
        QCOMPARE(listed(message(reply), QStringLiteral("goodId")),
                 (QList<double> { double(tiles), double(atlas) }));
        QVERIFY(message(reply)
                    .value(QStringLiteral("datas"))
                    .toArray()
                    .first()
                    .toObject()
                    .value(QStringLiteral("description"))
                    .toString()
                    .contains(QStringLiteral("Tiles")));
        // Both lists take the time filter on the purchase time.
        const QDateTime now = QDateTime::currentDateTime();
        // Two minutes to each side of now leave room for a slow run and still hold both purchases.
        const QByteArray around = "pageIndex=1&startTime=" + encodedTime(now.addSecs(-120)) +
            "&endTime=" + encodedTime(now.addSecs(120));
        // A range that ended two days ago must give an empty list, which shows that the filter is
        // applied and not ignored.
        const QByteArray before = "pageIndex=1&startTime=" + encodedTime(now.addDays(-3)) +
            "&endTime=" + encodedTime(now.addDays(-2));
        // The same two purchases are looked at as ann's revenue and as bob's spending. The lists
        // name the sum differently, "amount" for a revenue and "price" for a purchase.
        for (const QByteArray &list : { QByteArray("revenues"), QByteArray("purchases") }) {
            const QString account = list == "revenues" ? ann : bob;
            const QString key =
                list == "revenues" ? QStringLiteral("amount") : QStringLiteral("price");
            reply = get(account, "/api/v1/user/credits/" + list + "/?" + around);
            QCOMPARE(listed(message(reply), key), (QList<double> { 3000, 4000 }));
            reply = get(account, "/api/v1/user/credits/" + list + "/?" + before);
            QCOMPARE(listed(message(reply), key), QList<double>());
        }
        // bob has sold nothing: the request succeeds and the list is empty.
        reply = get(bob, "/api/v1/user/credits/revenues/?pageIndex=1");
        QCOMPARE(reply.statusCode, QStringLiteral("s000038"));
        QCOMPARE(listed(message(reply), QStringLiteral("amount")), QList<double>());

        reply = get(bob, "/api/v1/user/credits/overviews/");
        QCOMPARE(reply.statusCode, QStringLiteral("s000036"));
        // The total spent is the sum of both prices, 4000 + 3000, whichever kind of credits paid
        // for them.
        QCOMPARE(message(reply).value(QStringLiteral("purchaseCredits")).toDouble(), 7000.0);
        QCOMPARE(message(reply).value(QStringLiteral("allCredits")).toDouble(), 3000.0);
        reply = get(ann, "/api/v1/user/credits/overviews/");
        QCOMPARE(message(reply).value(QStringLiteral("revenueCredits")).toDouble(), 7000.0);
        QCOMPARE(message(reply).value(QStringLiteral("purchaseCredits")).toDouble(), 0.0);
    }

    // The totals count paid recharges only, and withdrawals that did not fail.
    void overviewSums()
    {
        const QString hugo = QStringLiteral("hugo");
        // hugo still has the twelve paid orders of the paging test, which would count in the
        // recharge sum.
        QVERIFY(m_server.execute(QStringLiteral("DELETE FROM recharge_orders WHERE account_id = ?"),
                                 { id(hugo) }));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Pairs of amount and status: paid, open and cancelled. Only the first may count, so the
        // sum is 10000.
        const QList<QPair<int, int>> orders = { { 10000, 1 }, { 5000, 0 }, { 3000, -1 } };
        // The bill number is 100 + i in hex, padded to 32 digits, so the three end in 64, 65 and
        // 66 and differ from each other.
        for (int i = 0; i < orders.size(); ++i)
            QVERIFY(m_server.execute(
                QStringLiteral("INSERT INTO recharge_orders (bill_no, account_id, amount, source,"
                               " status, created, expires) VALUES (?, ?, ?, 'zhifubao', ?, ?, ?)"),
                { QStringLiteral("%1").arg(100 + i, 32, 16, QLatin1Char('0')), id(hugo),
                  orders[i].first, orders[i].second, now, now + 1800 }));
        // Pairs of amount and status: waiting, done and failed. The first two count, 5000 + 6000 =
        // 11000, and the failed 7000 do not. The fee of 100 in each row is not added.
        const QList<QPair<int, int>> withdrawals = { { 5000, 0 }, { 6000, 1 }, { 7000, -1 } };
        for (const auto &withdrawal : withdrawals)
            QVERIFY(m_server.execute(
                QStringLiteral("INSERT INTO withdrawals (account_id, amount, fee, alipay_id,"
                               " alipay_name, status, description, created)"
                               " VALUES (?, ?, 100, 'h@example.org', 'Hugo', ?, '', ?)"),
                { id(hugo), withdrawal.first, withdrawal.second, now }));
        // The balance is set to a figure that does not follow from the rows above, so allCredits
        // must come from the account and not from adding up its history.
        QVERIFY(m_server.setCredits(id(hugo), 1234));
        const auto reply = get(hugo, "/api/v1/user/credits/overviews/");
        QCOMPARE(reply.statusCode, QStringLiteral("s000036"));
        // Comparing the whole object also shows that hugo, who neither bought nor sold, gets zeros
        // and not missing fields.
        QCOMPARE(message(reply),
                 QJsonObject({ { "allCredits", 1234 },
                               { "revenueCredits", 0 },
                               { "purchaseCredits", 0 },
                               { "rechargeSum", 10000 },
                               { "withdrawSum", 11000 } }));
        QCOMPARE(get(QString(), "/api/v1/user/credits/overviews/").statusCode,
                 QStringLiteral("s110001"));
    }
};

ZEKRA_TEST_MAIN(TestZCreditAccount)
#include "tst_zcreditaccount.moc"
