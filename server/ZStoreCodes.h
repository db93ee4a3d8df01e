#pragma once

#include <QSqlDatabase>
#include <QString>

// Verification codes: six digits sent to an address or number (the target) for one purpose,
// such as proving a new e-mail address of an account. A code belongs to an account, or to no
// account when it is asked for before one exists (a registration), and is bound to its purpose
// and target. The database keeps only an HMAC-SHA256 of salt, purpose, target and code under
// the server key, which lies outside the database, never the code. A code lives 30 minutes and
// works once; a new code for the same account and purpose (without an account: the same purpose and
// target) replaces the unused ones before it; after five wrong tries a code is void, so its million
// values cannot be tried out within its life.
class ZStoreCodes
{
public:
    static constexpr qint64 kLifeSeconds = 30 * 60;
    static constexpr int kMaxWrongTries = 5;
    static constexpr int kDigits = 6;

    // The purposes of the account routes; other areas name their own.
    static const QString kEMailChange;
    static const QString kPhoneBinding;
    static const QString kPhoneSignUp;
    // Proves the account's bound phone for a withdrawal or a payout account change.
    static const QString kCreditsPhone;

    // A new code for the purpose and target, of the account (-1: of none); runs in the
    // caller's transaction. Returns the code, empty on failure.
    static QString newCode(QSqlDatabase &db, qint64 accountId, const QString &purpose,
                           const QString &target);

    enum class Check {
        // The code was right and is used up.
        Accepted,
        // No live code, or a wrong one (counted as a try).
        Refused,
        // The database failed; the caller rolls back.
        Failed,
    };
    // Checks a typed code against the live code of the account and purpose (without an
    // account: of the purpose and target); a right code is used up, a wrong one counts as a
    // try. Runs in the caller's transaction, which must commit after Refused too, so the try
    // counts.
    static Check consume(QSqlDatabase &db, qint64 accountId, const QString &purpose,
                         const QString &target, const QString &code);

    // Six digits from the system's cryptographic random source, every value equally likely.
    static QString randomCode();
};
