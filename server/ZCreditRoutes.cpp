/*
 * Sells a package to the signed-in account: one PUT route leads to purchase(), which takes the
 * price from the buyer's credits, adds it to the author's and records the sale. The checks and the
 * writes share one transaction, whose callback returns false for a database failure and true for a
 * decided outcome, with the reply code left in a captured variable.
 */
#include "ZCreditRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kPurchased = QStringLiteral("s000012");
} // namespace

void ZCreditRoutes::addTo(ZStoreRouter &router)
{
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/credits/packageCredits/{}"),
               [](const ZStoreRequest &request, const QStringList &arguments) {
                   return purchase(request, arguments.at(0));
               });
}

ZStoreReply ZCreditRoutes::purchase(const ZStoreRequest &request, const QString &idText)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    qint64 id = 0;
    if (!ZStoreRequest::readInt(idText, &id) || id <= 0 || idText != idText.trimmed())
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // Starts as success, so a callback that returns true early without setting it answers
    // kPurchased; only refusals overwrite it.
    QString code = kPurchased;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tdb) {
        QSqlQuery package(tdb);
        if (!ZStoreDatabase::run(
                package,
                QStringLiteral("SELECT price, author_id FROM packages WHERE id = ? AND state = 1"),
                { id }))
            return false;
        // An unknown id and a package whose state is not 1 get the same answer.
        if (!package.next()) {
            code = ZStoreStatus::kClientError;
            return true;
        }
        const int price = package.value(0).toInt();
        const QVariant author = package.value(1);
        // A free package or the buyer's own succeeds with no charge and no purchase row.
        if (price <= 0 || (!author.isNull() && author.toLongLong() == account))
            return true;
        QSqlQuery bought(tdb);
        if (!ZStoreDatabase::run(
                bought,
                QStringLiteral("SELECT 1 FROM purchases WHERE account_id = ? AND package_id = ?"),
                { account, id }))
            return false;
        // Repeating the request is answered as success without charging twice.
        if (bought.next())
            return true;
        QSqlQuery credits(tdb);
        if (!ZStoreDatabase::run(
                credits, QStringLiteral("SELECT credits FROM accounts WHERE id = ?"), { account }))
            return false;
        if (!credits.next())
            return false;
        // Credits equal to the price are enough.
        if (credits.value(0).toDouble() < double(price)) {
            code = ZStoreStatus::kTooFewCredits;
            return true;
        }
        // With 100 credits, 30 of them recharged, a price of 50 leaves 50 and 0; a price of 20
        // leaves 80 and 10.
        QSqlQuery change(tdb);
        // Recharged credits are spent first, so what stays is earned credits as far as
        // possible: those alone can be withdrawn.
        if (!ZStoreDatabase::run(
                change,
                QStringLiteral("UPDATE accounts SET credits = credits - ?,"
                               " recharge_credits = CASE WHEN recharge_credits > ?"
                               " THEN recharge_credits - ? ELSE 0 END WHERE id = ?"),
                { price, price, price, account }))
            return false;
        // Only credits grows, not recharge_credits, so the author's income counts as earned.
        // Without an author the price is credited to nobody.
        if (!author.isNull() &&
            !ZStoreDatabase::run(
                change, QStringLiteral("UPDATE accounts SET credits = credits + ? WHERE id = ?"),
                { price, author }))
            return false;
        // Stores the price paid, which the purchase and revenue lists show later.
        return ZStoreDatabase::run(
            change,
            QStringLiteral("INSERT INTO purchases (account_id, package_id, price, created)"
                           " VALUES (?, ?, ?, ?)"),
            { account, id, price, QDateTime::currentSecsSinceEpoch() });
    });
    return ZStoreReply::api(done ? code : ZStoreStatus::kDbError);
}
