/*
 * Issues short numeric codes and checks them against salted hashes in the verification_codes
 * table. newCode() clears expired and superseded rows, draws a code, stores its hash and hands the
 * plain text back to the caller. consume() loads the newest matching row, rebuilds the hash from
 * what was typed, and then either deletes the row or raises its wrong-try count. Both find rows by
 * account and purpose, or by purpose and target when the account id is negative. They share no
 * state but the table, and neither opens a transaction.
 */
#include "ZStoreCodes.h"

#include "ZStoreAccounts.h"
#include "ZStoreSecrets.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Must stay ten to the power of kDigits: a larger count would give codes longer than the padding,
// a smaller one would leave leading digits always zero.
constexpr quint32 kCodeCount = 1000000;
constexpr int kSaltBytes = 16;

// The NUL between the parts keeps their borders distinct: without it, purpose "ab" with target "c"
// would give the same bytes as "a" with "bc".
QByteArray macInput(const QString &purpose, const QString &target, const QString &code)
{
    QByteArray message = purpose.toUtf8();
    message += '\0';
    message += target.toUtf8();
    message += '\0';
    message += code.toUtf8();
    return message;
}

// The code's hash, bound to its purpose and target (a code sent for one address does not match
// for another; none of the three holds a NUL, as request fields with one are refused) and
// keyed with the server key, which is not in the database.
QByteArray codeHash(const QByteArray &salt, const QString &purpose, const QString &target,
                    const QString &code)
{
    // Length 5 takes in the literal's closing NUL, which ends the prefix before the salt.
    return ZStoreSecrets::mac(QByteArray("code", 5) + salt + macInput(purpose, target, code));
}

// The hash of a code in a row without a server key: salted only. Such a row lives 30
// minutes at most and is accepted for that time.
QByteArray legacyCodeHash(const QByteArray &salt, const QString &purpose, const QString &target,
                          const QString &code)
{
    return QMessageAuthenticationCode::hash(macInput(purpose, target, code), salt,
                                            QCryptographicHash::Sha256);
}

// A negative id becomes a typed SQL NULL, which the account_id IS NULL conditions below find; -1
// itself would break the foreign key to accounts.
QVariant accountValue(qint64 accountId)
{
    return accountId >= 0 ? QVariant(accountId) : QVariant(QVariant::LongLong);
}

bool removeCode(QSqlDatabase &db, qint64 id)
{
    QSqlQuery remove(db);
    remove.prepare(QStringLiteral("DELETE FROM verification_codes WHERE id = ?"));
    remove.addBindValue(id);
    return remove.exec();
}
} // namespace

// These texts are stored in the rows and hashed into the codes, so changing one makes the codes
// already issued under it unusable.
const QString ZStoreCodes::kEMailChange = QStringLiteral("email-change");
const QString ZStoreCodes::kPhoneBinding = QStringLiteral("phone-binding");
const QString ZStoreCodes::kPhoneSignUp = QStringLiteral("phone-signup");
const QString ZStoreCodes::kCreditsPhone = QStringLiteral("credits-phone");

QString ZStoreCodes::randomCode()
{
    // Values at or above the largest multiple of the code count below 2^32 are drawn again,
    // so the remainder is uniform.
    constexpr quint64 range = quint64(1) << 32;
    // 2^32 is 4294967296 and leaves 967296 over a million, so the limit is 4294000000, which still
    // fits 32 bits.
    constexpr quint32 limit = quint32(range - range % kCodeCount);
    QRandomGenerator *generator = QRandomGenerator::system();
    quint32 value = generator->generate();
    while (value >= limit)
        value = generator->generate();
    // Pads with zeros on the left: a remainder of 42 becomes "000042".
    return QStringLiteral("%1").arg(value % kCodeCount, kDigits, 10, QLatin1Char('0'));
}

QString ZStoreCodes::newCode(QSqlDatabase &db, qint64 accountId, const QString &purpose,
                             const QString &target)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSqlQuery old(db);
    if (accountId >= 0) {
        old.prepare(QStringLiteral("DELETE FROM verification_codes WHERE expires <= ?"
                                   " OR (account_id = ? AND purpose = ?)"));
        old.addBindValue(now);
        old.addBindValue(accountId);
        old.addBindValue(purpose);
    } else {
        // Codes without an account all have a NULL account_id, so the target has to tell them
        // apart; otherwise one registration would delete another's code.
        old.prepare(QStringLiteral("DELETE FROM verification_codes WHERE expires <= ?"
                                   " OR (account_id IS NULL AND purpose = ? AND target = ?)"));
        old.addBindValue(now);
        old.addBindValue(purpose);
        old.addBindValue(target);
    }
    if (!old.exec())
        return QString();

    const QString code = randomCode();
    const QByteArray salt = ZStoreAccounts::randomBytes(kSaltBytes);
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO verification_codes (account_id, purpose, target,"
                                  " salt, code_hash, expires, wrong_tries)"
                                  " VALUES (?, ?, ?, ?, ?, ?, 0)"));
    insert.addBindValue(accountValue(accountId));
    insert.addBindValue(purpose);
    insert.addBindValue(target);
    insert.addBindValue(salt);
    insert.addBindValue(codeHash(salt, purpose, target, code));
    insert.addBindValue(now + kLifeSeconds);
    if (!insert.exec())
        return QString();
    return code;
}

ZStoreCodes::Check ZStoreCodes::consume(QSqlDatabase &db, qint64 accountId, const QString &purpose,
                                        const QString &target, const QString &code)
{
    // The account branch does not select by target: a code typed for another target finds the row,
    // fails the hash comparison and costs a try.
    QSqlQuery query(db);
    if (accountId >= 0) {
        query.prepare(QStringLiteral("SELECT id, salt, code_hash, expires, wrong_tries"
                                     " FROM verification_codes WHERE account_id = ? AND purpose = ?"
                                     " ORDER BY id DESC LIMIT 1"));
        query.addBindValue(accountId);
        query.addBindValue(purpose);
    } else {
        query.prepare(QStringLiteral("SELECT id, salt, code_hash, expires, wrong_tries"
                                     " FROM verification_codes WHERE account_id IS NULL"
                                     " AND purpose = ? AND target = ? ORDER BY id DESC LIMIT 1"));
        query.addBindValue(purpose);
        query.addBindValue(target);
    }
    if (!query.exec())
        return Check::Failed;
    if (!query.next())
        return Check::Refused;
    const qint64 id = query.value(0).toLongLong();
    const QByteArray salt = query.value(1).toByteArray();
    const QByteArray stored = query.value(2).toByteArray();
    const qint64 expires = query.value(3).toLongLong();
    const int wrongTries = query.value(4).toInt();
    // Ends the read before the same row is deleted or updated.
    query.finish();

    // A code is already dead in the second it expires, matching the "expires <= ?" clean-up in
    // newCode().
    if (expires <= QDateTime::currentSecsSinceEpoch() || wrongTries >= kMaxWrongTries)
        return removeCode(db, id) ? Check::Refused : Check::Failed;
    const QString typed = code.trimmed();
    // The row does not say which of the two hashes it holds, so both are tried.
    if (ZStoreAccounts::sameBytes(codeHash(salt, purpose, target, typed), stored) ||
        ZStoreAccounts::sameBytes(legacyCodeHash(salt, purpose, target, typed), stored))
        return removeCode(db, id) ? Check::Accepted : Check::Failed;
    // With four wrong tries stored, this miss is the fifth and removes the row instead of counting
    // it.
    if (wrongTries + 1 >= kMaxWrongTries)
        return removeCode(db, id) ? Check::Refused : Check::Failed;
    QSqlQuery count(db);
    count.prepare(
        QStringLiteral("UPDATE verification_codes SET wrong_tries = wrong_tries + 1 WHERE id = ?"));
    count.addBindValue(id);
    return count.exec() ? Check::Refused : Check::Failed;
}
