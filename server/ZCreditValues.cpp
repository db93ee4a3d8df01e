/*
 * Turns request text into credit amounts and times and back, and fetches single values from the
 * database. The three readers set their output only after their checks have passed, so a caller's
 * variable keeps its old value on a false return.
 */
#include "ZCreditValues.h"

#include "ZStoreDatabase.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <cmath>

namespace {
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// Longest amount text taken; no amount the routes accept needs more.
constexpr int kMaxAmountText = 32;
// Doubles hold every whole number up to 2^53 exactly.
constexpr double kMaxExact = 9007199254740992.0;
} // namespace

bool ZCreditValues::readWholeAmount(const QString &text, qint64 *value)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9]+(?:\\.[0-9]+)?(?:[eE][+-]?[0-9]+)?$"));
    // The length is bounded before the pattern runs, and the pattern admits no sign, so a negative
    // amount ends here.
    if (text.size() > kMaxAmountText || !form.match(text).hasMatch())
        return false;
    bool ok = false;
    const double number = text.toDouble(&ok);
    // "1e+07" gives 10000000 and passes; "1000.5" differs from its floor, 1000, and is refused.
    if (!ok || !std::isfinite(number) || number > kMaxExact || std::floor(number) != number)
        return false;
    *value = qint64(number);
    return true;
}

QString ZCreditValues::timeText(qint64 epochSeconds)
{
    return QDateTime::fromSecsSinceEpoch(epochSeconds).toString(kTimeFormat);
}

bool ZCreditValues::readTime(const QString &text, qint64 *epochSeconds)
{
    const QDateTime time = QDateTime::fromString(text, kTimeFormat);
    if (!time.isValid())
        return false;
    *epochSeconds = time.toSecsSinceEpoch();
    return true;
}

bool ZCreditValues::scalar(QSqlDatabase &db, const QString &sql, const QVariantList &values,
                           QVariant *value)
{
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(query, sql, values) || !query.next())
        return false;
    *value = query.value(0);
    return true;
}
