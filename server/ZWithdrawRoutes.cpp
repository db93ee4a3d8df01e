/*
 * Shows a logged-in account its credits, lets it set the payout account they go to, and books
 * withdrawals. Each handler first resolves the account from the request and answers kNeedLogin
 * when there is none. Changing the payout account and withdrawing also need the password digest
 * and a phone code, so a client calls requestPhoneCode before either of them; one kind of code
 * serves both. The checks that depend on stored data run inside the transaction that makes the
 * change, on the account row as read there. Balance, codes, change log and withdrawals live in the
 * database, which is all that links one request to the next.
 */
#include "ZWithdrawRoutes.h"

#include "ZCreditValues.h"
#include "ZStoreAccounts.h"
#include "ZStoreCodes.h"
#include "ZStoreDatabase.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <functional>

namespace {
// Success codes of the routes that don't answer with the general kSuccess or kPhoneCodeSent.
const QString kWithdrawSuccess = QStringLiteral("s000035");
const QString kOverviews = QStringLiteral("s000036");
const QString kModifyAlipaySuccess = QStringLiteral("s000041");

// The account's password digest from the request's "password" field is right.
bool passwordRight(QSqlDatabase &db, qint64 account, const ZStoreRequest &request)
{
    // Lower-cased, so a digest sent in capitals matches too. The format test runs first and keeps
    // a missing or malformed field from reaching checkPassword.
    const QString password = request.field(QStringLiteral("password")).toLower();
    return ZStoreAccounts::isPasswordDigest(password) &&
        ZStoreAccounts::checkPassword(db, account, password);
}

// One reading of an account row. It is only as fresh as its query, so the changing handlers read
// it again inside their transaction instead of carrying it in.
struct AccountState
{
    double credits = 0;
    // The part of credits that can't be withdrawn: with credits 1000 and rechargeCredits 400,
    // withdraw allows up to 600.
    double rechargeCredits = 0;
    QString phone;
    QString alipayId;
    QString alipayName;
    bool alipayStatus = false;
};

// Returns false both when the query fails and when the account has no row; callers answer kDbError
// for either, except where a callback passes the false on. The state is left untouched then.
bool readAccount(QSqlDatabase &db, qint64 account, AccountState *state)
{
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(query,
                             QStringLiteral("SELECT credits, recharge_credits, phone, alipay_id,"
                                            " alipay_name, alipay_status FROM accounts"
                                            " WHERE id = ?"),
                             { account }) ||
        !query.next())
        return false;
    // The indexes follow the column order of the SELECT, so both have to change together. A NULL
    // text column becomes an empty string, which the handlers treat as not set.
    state->credits = query.value(0).toDouble();
    state->rechargeCredits = query.value(1).toDouble();
    state->phone = query.value(2).toString();
    state->alipayId = query.value(3).toString();
    state->alipayName = query.value(4).toString();
    // The stored flag counts only together with an id, so an account without a payout id never
    // shows as set up.
    state->alipayStatus = query.value(5).toInt() != 0 && !state->alipayId.isEmpty();
    return true;
}

// The reply of a route that shows the request's account: the fields message takes from the
// account's state, or the refusal when no one is logged in or the state cannot be read.
ZStoreReply accountStateReply(const ZStoreRequest &request,
                              const std::function<QJsonObject(const AccountState &)> &message)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    AccountState state;
    if (!readAccount(db, account, &state))
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(ZStoreStatus::kSuccess, message(state));
}

// A payout account or holder name as typed: no control characters, a bounded length.
bool isPayAccountText(const QString &text)
{
    // Counts UTF-16 units, so a character outside the basic plane counts as two. Empty text passes
    // here; changePayAccount refuses it beforehand.
    if (text.size() > ZWithdrawRoutes::kMaxPayAccountText)
        return false;
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        // Format characters are invisible ones such as the zero-width space or the direction
        // overrides, which could make two different names look alike.
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// The first moment of the current month in the server's local time, as epoch seconds to compare
// with alipay_changes.changed. On 17 May it gives the start of 1 May, so the count of changes
// starts afresh each calendar month, not after a sliding 30 days.
qint64 monthStart()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1).startOfDay().toSecsSinceEpoch();
}

// The text message with a code for the credits (its only run of digits longer than two). The
// translation check (scripts/check-translations.sh) fails when it is not Chinese.
// chinese-texts: begin
QString creditsCodeText(const QString &code)
{
    // The validity is fixed text, so a change to how long the codes last has to be made here as
    // well.
    return QStringLiteral("商城积分验证码：%1。用于确认提现或修改收款账户，30 分钟内有效，只能使用"
                          "一次。如非本人操作，请勿告诉他人。")
        .arg(code);
}
// chinese-texts: end
} // namespace

ZWithdrawRoutes::ZWithdrawRoutes(const ZStoreOutbox &outbox) : m_outbox(outbox) { }

void ZWithdrawRoutes::addTo(ZStoreRouter &router) const
{
    // This handler alone captures the object, because it needs the outbox; the object must
    // therefore outlive the router's use of it. The "{}" part of the path arrives as
    // arguments.at(0).
    router.add(QStringLiteral("PUT"),
               QStringLiteral("/api/v1/user/phone/{}/phoneVerificationToken"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return requestPhoneCode(request, arguments.at(0));
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/credits"),
               [](const ZStoreRequest &request, const QStringList &) { return state(request); });
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/credits/overviews"),
               [](const ZStoreRequest &request, const QStringList &) { return overview(request); });
    router.add(
        QStringLiteral("GET"), QStringLiteral("/api/v1/user/credits/pay/account"),
        [](const ZStoreRequest &request, const QStringList &) { return payAccount(request); });
    router.add(QStringLiteral("POST"), QStringLiteral("/api/v1/user/credits/pay/account"),
               [](const ZStoreRequest &request, const QStringList &) {
                   return changePayAccount(request);
               });
    router.add(QStringLiteral("POST"), QStringLiteral("/api/v1/user/credits/withdraw"),
               [](const ZStoreRequest &request, const QStringList &) { return withdraw(request); });
}

ZStoreReply ZWithdrawRoutes::state(const ZStoreRequest &request)
{
    return accountStateReply(request, [](const AccountState &state) {
        QJsonObject message;
        // The whole balance, recharged part included; a client gets the withdrawable amount by
        // subtracting rechargeCredits.
        message.insert(QStringLiteral("creditsAll"), state.credits);
        message.insert(QStringLiteral("phone"), state.phone);
        message.insert(QStringLiteral("rechargeCredits"), state.rechargeCredits);
        message.insert(QStringLiteral("alipayId"), state.alipayId);
        return message;
    });
}

ZStoreReply ZWithdrawRoutes::overview(const ZStoreRequest &request)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    // Each total in one read, so the totals agree with each other.
    QSqlQuery query(db);
    // COALESCE turns the NULL that SUM gives over no rows into 0. Revenue adds up the prices paid
    // for packages the account wrote, purchases what it paid itself. Recharge orders count with
    // status 1 only, while withdrawals count with status 0 too, the one withdraw inserts, because
    // their credits are already off the balance.
    if (!ZStoreDatabase::run(
            query,
            QStringLiteral(
                "SELECT credits,"
                " (SELECT COALESCE(SUM(p.price), 0) FROM purchases p"
                "  JOIN packages k ON k.id = p.package_id WHERE k.author_id = a.id),"
                " (SELECT COALESCE(SUM(price), 0) FROM purchases WHERE account_id = a.id),"
                " (SELECT COALESCE(SUM(amount), 0) FROM recharge_orders"
                "  WHERE account_id = a.id AND status = 1),"
                " (SELECT COALESCE(SUM(amount), 0) FROM withdrawals"
                "  WHERE account_id = a.id AND status IN (0, 1))"
                " FROM accounts a WHERE a.id = ?"),
            { account }) ||
        !query.next())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonObject message;
    message.insert(QStringLiteral("allCredits"), query.value(0).toDouble());
    message.insert(QStringLiteral("revenueCredits"), query.value(1).toDouble());
    message.insert(QStringLiteral("purchaseCredits"), query.value(2).toDouble());
    message.insert(QStringLiteral("rechargeSum"), query.value(3).toDouble());
    message.insert(QStringLiteral("withdrawSum"), query.value(4).toDouble());
    return ZStoreReply::api(kOverviews, message);
}

ZStoreReply ZWithdrawRoutes::payAccount(const ZStoreRequest &request)
{
    return accountStateReply(request, [](const AccountState &state) {
        QJsonObject message;
        message.insert(QStringLiteral("alipayId"), state.alipayId);
        message.insert(QStringLiteral("alipayName"), state.alipayName);
        message.insert(QStringLiteral("phone"), state.phone);
        message.insert(QStringLiteral("alipayStatus"), state.alipayStatus);
        return message;
    });
}

ZStoreReply ZWithdrawRoutes::changePayAccount(const ZStoreRequest &request)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    // Password and field checks need no transaction, so bad input is turned away before one starts
    // and before the code is touched.
    if (!passwordRight(db, account, request))
        return ZStoreReply::api(ZStoreStatus::kLoginPassword);
    // Trimmed before the empty test, so a field of spaces counts as missing.
    const QString alipayId = request.field(QStringLiteral("alipayId")).trimmed();
    const QString alipayName = request.field(QStringLiteral("alipayName")).trimmed();
    if (alipayId.isEmpty() || alipayName.isEmpty())
        return ZStoreReply::api(ZStoreStatus::kInsufficientField);
    if (!isPayAccountText(alipayId) || !isPayAccountText(alipayName))
        return ZStoreReply::api(ZStoreStatus::kClientError);
    const QString code = request.field(QStringLiteral("validMa"));

    // Carries a refusal out of the transaction. The callback returns true with this set for an
    // answer to the client, and false only for a database failure, which becomes kDbError.
    QString refusal;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        AccountState state;
        if (!readAccount(tx, account, &state))
            return false;
        if (state.phone.isEmpty()) {
            refusal = ZStoreStatus::kInsufficientField;
            return true;
        }
        QVariant changes;
        // Only completed changes are logged, so refused tries don't use up the month's allowance.
        // The limit is tested before the code is consumed, so a client over it doesn't spend a
        // code.
        if (!ZCreditValues::scalar(tx,
                                   QStringLiteral("SELECT COUNT(*) FROM alipay_changes"
                                                  " WHERE account_id = ? AND changed >= ?"),
                                   { account, monthStart() }, &changes))
            return false;
        if (changes.toInt() >= ZWithdrawRoutes::kChangesPerMonth) {
            refusal = ZStoreStatus::kOperateTooMuch;
            return true;
        }
        // The phone is the one bound to the account now, as read in this transaction, not one the
        // request names.
        const ZStoreCodes::Check check =
            ZStoreCodes::consume(tx, account, ZStoreCodes::kCreditsPhone, state.phone, code);
        if (check == ZStoreCodes::Check::Failed)
            return false;
        if (check == ZStoreCodes::Check::Refused) {
            // Committed, so the wrong try counts.
            refusal = ZStoreStatus::kInvalidToken;
            return true;
        }
        QSqlQuery change(tx);
        // No row changed means the account is gone; returning false then fails the transaction,
        // the consumed code included.
        if (!ZStoreDatabase::run(
                change,
                QStringLiteral("UPDATE accounts SET alipay_id = ?, alipay_name = ?,"
                               " alipay_status = 1 WHERE id = ?"),
                { alipayId, alipayName, account }) ||
            change.numRowsAffected() != 1)
            return false;
        // The row that the monthly count above reads. Written in the same transaction as the
        // update, so neither can exist without the other.
        return ZStoreDatabase::run(
            change,
            QStringLiteral("INSERT INTO alipay_changes (account_id, changed) VALUES (?, ?)"),
            { account, QDateTime::currentSecsSinceEpoch() });
    });
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(refusal.isEmpty() ? kModifyAlipaySuccess : refusal);
}

ZStoreReply ZWithdrawRoutes::requestPhoneCode(const ZStoreRequest &request,
                                              const QString &phone) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    // Asked before the number is compared with the bound one, so requests for other numbers have
    // to pass the same limit.
    if (!m_outbox.admit(phone, request.remoteAddress))
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);
    // The callback returns false for a wrong number and for a database failure alike; this flag
    // tells them apart, which is why it is tested before sent.
    bool refused = false;
    const bool sent =
        m_outbox.withMessages([&](QSqlDatabase &tx, QList<ZStoreOutbox::Message> &messages) {
            AccountState state;
            if (!readAccount(tx, account, &state))
                return false;
            // Codes go to the bound phone only.
            if (state.phone.isEmpty() || state.phone != phone) {
                refused = true;
                return false;
            }
            const QString code =
                ZStoreCodes::newCode(tx, account, ZStoreCodes::kCreditsPhone, phone);
            // An empty code means none could be made, so the callback stops before a message is
            // appended.
            if (code.isEmpty())
                return false;
            const QString text = creditsCodeText(code);
            messages.append({ ZStoreOutbox::kTextMessage, phone, QString(), text });
            return true;
        });
    if (refused)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    if (!sent)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(ZStoreStatus::kPhoneCodeSent);
}

// The rules are checked in the transaction that takes the credits off, whose write lock keeps
// the balance as read; the code comes last.
ZStoreReply ZWithdrawRoutes::withdraw(const ZStoreRequest &request)
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    if (!passwordRight(db, account, request))
        return ZStoreReply::api(ZStoreStatus::kLoginPassword);
    qint64 amount = 0;
    // The amount must be a whole number of hundreds within the limits: 250 is refused, 300 passes
    // the remainder test. The parse comes first, so the other tests never judge an amount that
    // wasn't read.
    if (!ZCreditValues::readWholeAmount(request.field(QStringLiteral("amount")), &amount) ||
        amount % 100 != 0 || amount < kMinAmount || amount > kMaxAmount)
        return ZStoreReply::api(ZStoreStatus::kClientError);
    // One percent, held between kMinFee and kMaxFee: 2500 gives 25 before the bounds apply. The
    // division leaves no remainder, as the amount is a multiple of 100.
    const qint64 fee = std::clamp(amount / 100, kMinFee, kMaxFee);
    const QString code = request.field(QStringLiteral("validMa"));

    QString refusal;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        AccountState state;
        if (!readAccount(tx, account, &state))
            return false;
        // The payout account has to be set through changePayAccount first, and the code below is
        // checked against the bound phone.
        if (state.alipayId.isEmpty() || state.phone.isEmpty()) {
            refusal = ZStoreStatus::kInsufficientField;
            return true;
        }
        // Recharged credits stay out of reach: with a balance of 1000, 400 of it recharged, 600
        // passes and 700 is refused.
        if (state.credits - state.rechargeCredits < double(amount)) {
            refusal = ZStoreStatus::kTooFewCredits;
            return true;
        }
        // Consumed after the other rules, so a refusal for too few credits leaves the code usable
        // for a smaller amount.
        const ZStoreCodes::Check check =
            ZStoreCodes::consume(tx, account, ZStoreCodes::kCreditsPhone, state.phone, code);
        if (check == ZStoreCodes::Check::Failed)
            return false;
        if (check == ZStoreCodes::Check::Refused) {
            // Returns true despite the refusal, so that the failed try is committed and counts.
            refusal = ZStoreStatus::kInvalidToken;
            return true;
        }
        QSqlQuery change(tx);
        // Takes off the amount alone; the fee is only recorded with the withdrawal.
        // recharge_credits stays as it is: after 600 of the 1000 above, 400 remain, all recharged,
        // and nothing more can be withdrawn.
        if (!ZStoreDatabase::run(change,
                                 QStringLiteral("UPDATE accounts SET credits = credits - ?"
                                                " WHERE id = ?"),
                                 { amount, account }) ||
            change.numRowsAffected() != 1)
            return false;
        // The payout id and name are copied into the row, so a later change of the payout account
        // doesn't redirect a withdrawal already booked. A failure here also undoes the deduction.
        return ZStoreDatabase::run(
            change,
            QStringLiteral("INSERT INTO withdrawals (account_id, amount, fee, alipay_id,"
                           " alipay_name, status, description, created)"
                           " VALUES (?, ?, ?, ?, ?, 0, '', ?)"),
            { account, amount, fee, state.alipayId, state.alipayName,
              QDateTime::currentSecsSinceEpoch() });
    });
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(refusal.isEmpty() ? kWithdrawSuccess : refusal);
}
