/*
 * Creates recharge orders, serves their payment page and answers their status. recharge stores a
 * row with status 0 and an expiry time; the other handlers find it through readOrder, which turns
 * the stored status and the clock into an OrderState. Of these handlers only payAction changes a
 * stored order, from status 0 to 1 or -1, and a confirmation credits the account in the same
 * transaction. Expiry is not written to the row but worked out at each read.
 */
#include "ZRechargeRoutes.h"

#include "ZCreditValues.h"
#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kRequestPaySuccess = QStringLiteral("s000033");
const QString kPaySuccess = QStringLiteral("s000034");
const QString kRechargeInsertError = QStringLiteral("s121004");

const QString kPayWay = QStringLiteral("zhifubao");
constexpr int kBillBytes = 16;

// Takes lower-case digits only, the form that toHex gives in recharge. readOrder asks this first,
// so malformed text costs no query.
bool isBillNo(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    return form.match(text).hasMatch();
}

// Unknown covers both a malformed bill number and one with no row, while Failed means the query
// itself went wrong. Expired has no stored value of its own: it is status 0 past its time.
enum class OrderState { Unknown, Pending, Paid, Cancelled, Expired, Failed };

struct Order
{
    OrderState state = OrderState::Unknown;
    qint64 accountId = -1;
    qint64 amount = 0;
    qint64 expires = 0;
};

Order readOrder(QSqlDatabase &db, const QString &billNo)
{
    // The state starts as Unknown, which is what the early returns for a malformed number and for
    // a missing row hand back.
    Order order;
    if (!isBillNo(billNo))
        return order;
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(query,
                             QStringLiteral("SELECT account_id, amount, status, expires FROM"
                                            " recharge_orders WHERE bill_no = ?"),
                             { billNo })) {
        order.state = OrderState::Failed;
        return order;
    }
    if (!query.next())
        return order;
    order.accountId = query.value(0).toLongLong();
    order.amount = query.value(1).toLongLong();
    order.expires = query.value(3).toLongLong();
    // The stored status goes before the clock, so a paid order stays Paid after its time has run
    // out. An order made at second 1000 expires at 2800: it is Pending at 2799 and Expired at
    // 2800.
    const int status = query.value(2).toInt();
    if (status == 1)
        order.state = OrderState::Paid;
    else if (status != 0)
        order.state = OrderState::Cancelled;
    else if (order.expires <= QDateTime::currentSecsSinceEpoch())
        order.state = OrderState::Expired;
    else
        order.state = OrderState::Pending;
    return order;
}

// Fen as yuan: "100", or "12.34" when there are fen.
QString yuanText(qint64 fen)
{
    if (fen % 100 == 0)
        return QString::number(fen / 100);
    // The fen are padded to two digits: 1234 gives "12.34" and 1205 gives "12.05", not "12.5".
    return QStringLiteral("%1.%2").arg(fen / 100).arg(fen % 100, 2, 10, QLatin1Char('0'));
}

// The payment pages. The texts between the markers are what a person reads; the translation
// check (scripts/check-translations.sh) fails on any of them that is not Chinese.
// chinese-texts: begin
ZStoreReply pendingPage(const QString &billNo, const Order &order)
{
    const QString bill = ZStoreReply::escaped(billNo);
    QString body = QStringLiteral("<p>支付金额：%1 元</p><p>订单号：%2</p>"
                                  "<p>请在 %3 前完成支付，逾期订单自动关闭。</p>")
                       .arg(ZStoreReply::escaped(yuanText(order.amount)), bill,
                            ZStoreReply::escaped(ZCreditValues::timeText(order.expires)));
    // One template serves both buttons. The hidden field named action carries the word that
    // payAction compares, so the values below and the words there must change together.
    const QString form = QStringLiteral("<form method=\"post\" action=\"/pay/%1\">"
                                        "<input type=\"hidden\" name=\"action\" value=\"%2\">"
                                        "<button type=\"submit\">%3</button></form>");
    body += form.arg(bill, QStringLiteral("confirm"), QStringLiteral("确认支付"));
    body += form.arg(bill, QStringLiteral("cancel"), QStringLiteral("取消"));
    return ZStoreReply::html(200, QStringLiteral("确认支付"), body);
}

// The page for an order that takes no action (any more). paidNow and cancelledNow: the post
// just did it.
ZStoreReply statePage(const Order &order, bool paidNow, bool cancelledNow)
{
    const QString amount = ZStoreReply::escaped(yuanText(order.amount));
    // The two flags go before the switch because order still holds the state read before the
    // change. That state is Pending, which the switch would answer with the 404 page.
    if (paidNow)
        return ZStoreReply::html(
            200, QStringLiteral("支付成功"),
            QStringLiteral("<p>已支付 %1 元，积分已存入您的账户。您可以关闭此页面。</p>")
                .arg(amount));
    if (cancelledNow)
        return ZStoreReply::html(
            200, QStringLiteral("订单已取消"),
            QStringLiteral("<p>此订单已取消，未支付任何款项。您可以关闭此页面。</p>"));
    switch (order.state) {
    case OrderState::Paid:
        return ZStoreReply::html(
            200, QStringLiteral("订单已支付"),
            QStringLiteral("<p>此订单已支付 %1 元，不会重复支付。</p>").arg(amount));
    case OrderState::Cancelled:
        return ZStoreReply::html(
            410, QStringLiteral("订单已取消"),
            QStringLiteral("<p>此订单已取消，无法支付。请在商店中重新充值。</p>"));
    case OrderState::Expired:
        return ZStoreReply::html(
            410, QStringLiteral("订单已过期"),
            QStringLiteral(
                "<p>此订单超过 30 分钟未支付，已关闭，无法支付。请在商店中重新充值。</p>"));
    case OrderState::Failed:
        return ZStoreReply::html(500, QStringLiteral("请稍后再试"),
                                 QStringLiteral("<p>暂时无法读取此订单，请稍后再试。</p>"));
    // Callers draw a pending order with pendingPage or set one of the flags, so in practice it is
    // Unknown that ends in the 404 below.
    case OrderState::Unknown:
    case OrderState::Pending:
        break;
    }
    return ZStoreReply::html(404, QStringLiteral("订单不存在"),
                             QStringLiteral("<p>没有这个订单，请检查链接是否完整。</p>"));
}
// chinese-texts: end
} // namespace

ZRechargeRoutes::ZRechargeRoutes(const QString &baseUrl) : m_baseUrl(baseUrl) { }

void ZRechargeRoutes::addTo(ZStoreRouter &router) const
{
    // This handler keeps a pointer to the object for its base URL, so the object must outlive the
    // router's use of it. The other three call static methods and capture nothing.
    router.add(
        QStringLiteral("POST"), QStringLiteral("/api/v1/user/credits/pay"),
        [this](const ZStoreRequest &request, const QStringList &) { return recharge(request); });
    // After ".../pay/account", which the status route would otherwise take.
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/credits/pay/{}"),
               [](const ZStoreRequest &, const QStringList &arguments) {
                   return payStatus(arguments.at(0));
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/pay/{}"),
               [](const ZStoreRequest &, const QStringList &arguments) {
                   return payPage(arguments.at(0));
               });
    router.add(QStringLiteral("POST"), QStringLiteral("/pay/{}"),
               [](const ZStoreRequest &request, const QStringList &arguments) {
                   return payAction(request, arguments.at(0));
               });
}

ZStoreReply ZRechargeRoutes::recharge(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    qint64 count = 0;
    // Both ends of the range are allowed: "1000" and "1e+07" pass, "999" does not.
    if (request.field(QStringLiteral("payWay")) != kPayWay ||
        !ZCreditValues::readWholeAmount(request.field(QStringLiteral("count")), &count) ||
        count < kMinCount || count > kMaxCount)
        return ZStoreReply::api(ZStoreStatus::kClientError);

    // 16 random bytes become 32 hexadecimal digits, the length isBillNo asks for.
    const QString billNo = QString::fromLatin1(ZStoreAccounts::randomBytes(kBillBytes).toHex());
    // The clock is read once for both columns, so expires is exactly 1800 seconds after created.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSqlQuery insert(db);
    if (!ZStoreDatabase::run(insert,
                             QStringLiteral("INSERT INTO recharge_orders (bill_no, account_id,"
                                            " amount, source, status, created, expires)"
                                            " VALUES (?, ?, ?, ?, 0, ?, ?)"),
                             { billNo, account, count, kPayWay, now, now + kOrderSeconds }))
        return ZStoreReply::api(kRechargeInsertError);
    QJsonObject message;
    // The path must match the "/pay/{}" routes added in addTo.
    message.insert(QStringLiteral("link"), m_baseUrl + QStringLiteral("/pay/") + billNo);
    message.insert(QStringLiteral("billNo"), billNo);
    return ZStoreReply::api(kRequestPaySuccess, message);
}

ZStoreReply ZRechargeRoutes::payStatus(const QString &billNo)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const Order order = readOrder(db, billNo);
    switch (order.state) {
    case OrderState::Unknown:
        return ZStoreReply::api(ZStoreStatus::kClientError);
    case OrderState::Failed:
        return ZStoreReply::api(ZStoreStatus::kDbError);
    case OrderState::Paid:
        return ZStoreReply::api(kPaySuccess);
    case OrderState::Pending:
    case OrderState::Cancelled:
    case OrderState::Expired:
        break;
    }
    QJsonObject message;
    // The number tells a client whether to go on asking: 0 while the order can still be paid, -1
    // once it is cancelled or expired. A paid order has already been answered above with its own
    // code.
    message.insert(QStringLiteral("status"), order.state == OrderState::Pending ? 0 : -1);
    return ZStoreReply::api(ZStoreStatus::kSuccess, message);
}

ZStoreReply ZRechargeRoutes::payPage(const QString &billNo)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const Order order = readOrder(db, billNo);
    if (order.state == OrderState::Pending)
        return pendingPage(billNo, order);
    return statePage(order, false, false);
}

// The order is read again inside the transaction, whose write lock keeps it as read until the
// change commits: of two confirmations only the first finds it pending.
ZStoreReply ZRechargeRoutes::payAction(const ZStoreRequest &request, const QString &billNo)
{
    const QString action = request.field(QStringLiteral("action"));
    const bool confirm = action == QLatin1String("confirm");
    // A post with any other action changes nothing. It shows the forms again with status 400 while
    // the order is pending, otherwise the page for its state.
    if (!confirm && action != QLatin1String("cancel")) {
        QSqlDatabase db = ZStoreDatabase::connection();
        const Order order = readOrder(db, billNo);
        if (order.state != OrderState::Pending)
            return statePage(order, false, false);
        ZStoreReply page = pendingPage(billNo, order);
        page.httpStatus = 400;
        return page;
    }
    Order order;
    bool changed = false;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        // The order is kept outside the lambda, because the page after the transaction needs its
        // amount and state.
        order = readOrder(tx, billNo);
        if (order.state == OrderState::Failed)
            return false;
        // An order that is already paid, cancelled, expired or unknown is no failure: changed
        // stays false and statePage explains what was found.
        if (order.state != OrderState::Pending)
            return true;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QSqlQuery update(tx);
        // The condition on status and the count of exactly one row repeat the check made by the
        // read, so a row that is no longer pending cannot be changed. A cancellation stores NULL
        // as its paid time.
        if (!ZStoreDatabase::run(
                update,
                QStringLiteral("UPDATE recharge_orders SET status = ?, paid = ?"
                               " WHERE bill_no = ? AND status = 0"),
                { confirm ? 1 : -1, confirm ? QVariant(now) : QVariant(), billNo }) ||
            update.numRowsAffected() != 1)
            return false;
        // Both columns rise by the same amount: an order of 5000 adds 5000 to credits and 5000 to
        // recharge_credits. If no account row is hit the step fails, so an order is not marked
        // paid without its credits.
        if (confirm) {
            QSqlQuery credit(tx);
            if (!ZStoreDatabase::run(credit,
                                     QStringLiteral("UPDATE accounts SET credits = credits + ?,"
                                                    " recharge_credits = recharge_credits + ?"
                                                    " WHERE id = ?"),
                                     { order.amount, order.amount, order.accountId }) ||
                credit.numRowsAffected() != 1)
                return false;
        }
        changed = true;
        return true;
    });
    // This goes before any use of changed, which may already be true when the commit itself fails.
    if (!done)
        return statePage(Order { OrderState::Failed }, false, false);
    return statePage(order, changed && confirm, changed && !confirm);
}
