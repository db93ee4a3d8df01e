/*
 * Answers a signed-in account's GET requests for its recharges, withdrawals, revenues and
 * purchases as pages of JSON. The four share one path: list() finds the account, readFilter()
 * turns the request's fields into a page and a time range, and a switch fills a ListShape with the
 * SQL pieces and the row converter of the chosen list. The same condition and bound values then
 * serve two statements, a count that gives the number of pages and a select that fetches the rows
 * of one page.
 */
#include "ZCreditHistoryRoutes.h"

#include "ZCreditValues.h"
#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

#include <functional>

namespace {
// Each list reports success with its own code, carried in ListShape::code to the reply.
const QString kPurchases = QStringLiteral("s000037");
const QString kRevenues = QStringLiteral("s000038");
const QString kRecharges = QStringLiteral("s000039");
const QString kWithdraws = QStringLiteral("s000040");

// The defaults stand for the first page without a time limit; start and end count only while
// limited is set.
struct Filter
{
    qint64 page = 1;
    bool limited = false;
    qint64 start = 0;
    qint64 end = 0;
};

// False means the fields are malformed, and list() then answers kClientError before it runs a
// count or select. Fields left out keep the defaults of Filter.
bool readFilter(const ZStoreRequest &request, Filter *filter)
{
    const QString page = request.field(QStringLiteral("pageIndex"));
    // The text must equal its trimmed form, so " 2" is refused, and so are 0 and negative pages.
    // The lower bound keeps the offset computed in list() from going below zero.
    if (!page.isEmpty() &&
        (!ZStoreRequest::readInt(page, &filter->page) || page != page.trimmed() ||
         filter->page < 1))
        return false;
    const QString start = request.field(QStringLiteral("startTime"));
    const QString end = request.field(QStringLiteral("endTime"));
    // Only when both are left out are the times skipped; if one is given, both must get through
    // readTime.
    if (start.isEmpty() && end.isEmpty())
        return true;
    if (!ZCreditValues::readTime(start, &filter->start) ||
        !ZCreditValues::readTime(end, &filter->end))
        return false;
    // The texts are compared, not the parsed times. A start later than the end still sets the
    // limit, and BETWEEN then matches no row, so the reply is one empty page.
    filter->limited = start != end;
    return true;
}

// What differs between the lists. The owner's id is the one value bound in "from"; the time
// column is in epoch seconds.
struct ListShape
{
    QString code;
    QString columns;
    QString from;
    QString timeColumn;
    QString order;
    // Reads the columns by position, so its indexes must follow the order of the names in columns.
    std::function<QJsonObject(const QSqlQuery &)> row;
};
} // namespace

// Payment links are made by appending "/pay/" and the bill number, so baseUrl has to come without
// a trailing slash.
ZCreditHistoryRoutes::ZCreditHistoryRoutes(const QString &baseUrl) : m_baseUrl(baseUrl) { }

void ZCreditHistoryRoutes::addTo(ZStoreRouter &router) const
{
    const QList<QPair<QString, List>> lists = {
        { QStringLiteral("recharges"), List::Recharges },
        { QStringLiteral("withdraws"), List::Withdraws },
        { QStringLiteral("revenues"), List::Revenues },
        { QStringLiteral("purchases"), List::Purchases },
    };
    for (const auto &entry : lists) {
        const List which = entry.second;
        // The list kind is captured by value because the table it comes from ends with addTo().
        // The handler also keeps this, so the object must live as long as the router can call it.
        router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/credits/") + entry.first,
                   [this, which](const ZStoreRequest &request, const QStringList &) {
                       return list(request, which);
                   });
    }
}

ZStoreReply ZCreditHistoryRoutes::list(const ZStoreRequest &request, List which) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    Filter filter;
    if (!readFilter(request, &filter))
        return ZStoreReply::api(ZStoreStatus::kClientError);

    // Read once, so that the rows' payable test and the reply's currentDT agree on the same
    // second.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    ListShape shape;
    // Every case has to set all six fields: the code after the switch uses them unchecked, and
    // calling an empty row function would throw.
    switch (which) {
    case List::Recharges:
        // The rowid settles the order of entries created in the same second; without it, rows with
        // equal times could change places between pages.
        shape = { kRecharges,
                  QStringLiteral("bill_no, created, amount, source, status, expires"),
                  QStringLiteral("recharge_orders WHERE account_id = ?"),
                  QStringLiteral("created"),
                  QStringLiteral("created DESC, rowid DESC"),
                  [this, now](const QSqlQuery &q) {
                      const QString billNo = q.value(0).toString();
                      const int status = q.value(4).toInt();
                      const qint64 expires = q.value(5).toLongLong();
                      // Only an order that can still be paid carries its payment link.
                      const bool payable = status == 0 && expires > now;
                      // An order whose expires equals now is no longer payable. Its link and
                      // bcBillNo stay in the object as empty strings, while status shows the
                      // stored value.
                      return QJsonObject {
                          { QStringLiteral("timestamp"),
                            ZCreditValues::timeText(q.value(1).toLongLong()) },
                          { QStringLiteral("amount"), q.value(2).toDouble() },
                          { QStringLiteral("source"), q.value(3).toString() },
                          { QStringLiteral("status"), status },
                          { QStringLiteral("expiredTimestamp"), ZCreditValues::timeText(expires) },
                          { QStringLiteral("link"),
                            payable ? m_baseUrl + QStringLiteral("/pay/") + billNo : QString() },
                          { QStringLiteral("bcBillNo"), payable ? billNo : QString() },
                      };
                  } };
        break;
    case List::Withdraws:
        shape = { kWithdraws,
                  QStringLiteral("created, amount, alipay_id, alipay_name, status, description"),
                  QStringLiteral("withdrawals WHERE account_id = ?"),
                  QStringLiteral("created"),
                  QStringLiteral("created DESC, id DESC"),
                  [](const QSqlQuery &q) {
                      return QJsonObject {
                          { QStringLiteral("timestamp"),
                            ZCreditValues::timeText(q.value(0).toLongLong()) },
                          { QStringLiteral("amount"), q.value(1).toDouble() },
                          { QStringLiteral("alipayId"), q.value(2).toString() },
                          { QStringLiteral("alipayName"), q.value(3).toString() },
                          { QStringLiteral("status"), q.value(4).toInt() },
                          { QStringLiteral("description"), q.value(5).toString() },
                      };
                  } };
        break;
    case List::Revenues:
        // The owner here is the author of the package, not the buyer, so the account is matched
        // through the join. The amount comes from the purchase row and therefore stays what was
        // paid even if the package's price changes.
        shape = { kRevenues,
                  QStringLiteral("p.rowid, p.created, p.price, k.name"),
                  QStringLiteral("purchases p JOIN packages k ON k.id = p.package_id"
                                 " WHERE k.author_id = ?"),
                  QStringLiteral("p.created"),
                  QStringLiteral("p.created DESC, p.rowid DESC"),
                  [](const QSqlQuery &q) {
                      // JSON numbers are doubles, which hold whole ids exactly up to 2^53.
                      return QJsonObject {
                          { QStringLiteral("id"), q.value(0).toDouble() },
                          { QStringLiteral("timestamp"),
                            ZCreditValues::timeText(q.value(1).toLongLong()) },
                          { QStringLiteral("amount"), q.value(2).toDouble() },
                          { QStringLiteral("description"),
                            QStringLiteral("售出素材包：") + q.value(3).toString() },
                      };
                  } };
        break;
    case List::Purchases:
        // The same join as for revenues, but the owner is the buyer and packages only supplies the
        // name.
        shape = { kPurchases,
                  QStringLiteral("p.rowid, p.created, p.price, p.package_id, k.name"),
                  QStringLiteral("purchases p JOIN packages k ON k.id = p.package_id"
                                 " WHERE p.account_id = ?"),
                  QStringLiteral("p.created"),
                  QStringLiteral("p.created DESC, p.rowid DESC"),
                  [](const QSqlQuery &q) {
                      return QJsonObject {
                          { QStringLiteral("id"), q.value(0).toDouble() },
                          { QStringLiteral("timestamp"),
                            ZCreditValues::timeText(q.value(1).toLongLong()) },
                          { QStringLiteral("price"), q.value(2).toDouble() },
                          { QStringLiteral("goodId"), q.value(3).toDouble() },
                          { QStringLiteral("description"),
                            QStringLiteral("购买素材包：") + q.value(4).toString() },
                      };
                  } };
        break;
    }

    // The statements are this file's texts; only the values are bound.
    QString where = shape.from;
    // The order must follow the placeholders: the account in "from", then start and end, and for
    // the page select the limit and offset last.
    QVariantList values { account };
    if (filter.limited) {
        where += QStringLiteral(" AND %1 BETWEEN ? AND ?").arg(shape.timeColumn);
        values << filter.start << filter.end;
    }
    QVariant count;
    if (!ZCreditValues::scalar(db, QStringLiteral("SELECT COUNT(*) FROM ") + where, values, &count))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    const qint64 rows = count.toLongLong();
    // Rounds up, with at least one page: 0 rows give 1, 10 rows give 19 / 10 = 1, and 11 rows give
    // 20 / 10 = 2.
    const qint64 pageCount = qMax<qint64>(1, (rows + kPageSize - 1) / kPageSize);

    QJsonArray datas;
    // A page past the last is empty; checking first also keeps the offset small.
    if (filter.page <= pageCount) {
        QSqlQuery query(db);
        // Page 3 skips (3 - 1) * 10 = 20 rows and reads up to 10.
        if (!ZStoreDatabase::run(query,
                                 QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT ? OFFSET ?")
                                     .arg(shape.columns, where, shape.order),
                                 values +
                                     QVariantList { kPageSize, (filter.page - 1) * kPageSize }))
            return ZStoreReply::api(ZStoreStatus::kDbError);
        while (query.next())
            datas.append(shape.row(query));
    }
    QJsonObject message;
    if (which == List::Recharges)
        message.insert(QStringLiteral("currentDT"), ZCreditValues::timeText(now));
    // Sent even when the requested page lies past the last, so the client can tell from it why
    // datas is empty.
    message.insert(QStringLiteral("pageCount"), double(pageCount));
    message.insert(QStringLiteral("datas"), datas);
    return ZStoreReply::api(shape.code, message);
}
