#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// Accounts and login sessions. An account keeps a random salt, its PBKDF2-HMAC-SHA256
// iteration count and the derived key of the password digest the client sends; never the
// digest itself. A login session is a random token that the client keeps in the
// "zekra_session" cookie; the database holds only its HMAC under the server key.
class ZStoreRequest;

class ZStoreAccounts
{
public:
    static constexpr int kSaltBytes = 16;
    static constexpr int kKeyBytes = 32;
    static constexpr int kTokenBytes = 32;
    static constexpr qint64 kSessionSeconds = 30 * 24 * 3600;
    static const char *const kSessionCookie;

    // What the login name names: an account's name, e-mail address or phone number.
    enum class NameKind { Name, EMail, Phone };
    static NameKind kindOf(const QString &loginName);
    // One text per phone number, so that limits and look-ups count a number once however it
    // was typed: a Chinese mobile number written nationally ("13800000000", with a trunk
    // "0"), with its country code ("8613800000000", "008613800000000", "+8613800000000") or
    // with a stray "+" or "00" in front becomes "+8613800000000"; another number keeps its
    // digits, with "+" for one given internationally ("+" or "00").
    static QString normalisedPhone(const QString &text);
    // The form a phone number is stored, looked up and sent to in: a Chinese mobile number's
    // eleven national digits (the form its owners type), another number normalised as above.
    static QString storedPhone(const QString &text);
    // An account name as it is stored and looked up: its NFKC form (full-width letters become
    // the plain ones).
    static QString normalisedName(const QString &name);
    // Whether a normalised name may be an account's: no control, format (bidirectional
    // controls, zero-width characters) or space character other than the plain space, and no
    // letters of two of the alphabets whose letters look alike (Latin, Greek, Cyrillic).
    static bool isCleanName(const QString &name);
    // What a name looks like: its Greek and Cyrillic letters that look like Latin ones
    // replaced by those, then case-folded ("Boss" and "boss" look alike). Two accounts never
    // share it (a unique index holds it), so no name imitates another.
    static QString nameLook(const QString &name);
    // Fills the look of the accounts that have none (stored before it was kept, or before it
    // was case-folded); in the caller's transaction. An account whose look another account
    // already has keeps none and is reported on stderr with the other's name, each start, until
    // one of them is renamed: both keep their names, and no further account can take the look.
    static bool fillNameLooks(QSqlDatabase &db);
    // An e-mail address that registration and an address change take.
    static bool isEMailAddress(const QString &text);
    // A password digest as the client sends it: 32 hex digits.
    static bool isPasswordDigest(const QString &text);

    static QByteArray randomBytes(int count);
    static QByteArray deriveKey(const QString &passwordDigest, const QByteArray &salt,
                                int iterations);
    // Compares in time that depends on the lengths only.
    static bool sameBytes(const QByteArray &a, const QByteArray &b);
    // What the database keeps of a token: its HMAC under the server key.
    static QByteArray tokenHash(const QByteArray &token);
    // What it kept before the server had a key, the token's SHA-256: rows stored so still
    // match until they expire.
    static QByteArray legacyTokenHash(const QByteArray &token);

    // The id of the account a login name names, -1 when none.
    static qint64 findAccount(QSqlDatabase &db, const QString &loginName);
    // True when the digest derives the account's stored key.
    static bool checkPassword(QSqlDatabase &db, qint64 accountId, const QString &passwordDigest);

    // The reviewer's role: held by one account id, recorded when the server starts with a
    // reviewer's name while no account holds it, or when that name is first registered.
    static const QString kReviewerRole;
    // The account holding the role, -1 when none does (or the database fails).
    static qint64 roleAccount(QSqlDatabase &db, const QString &role);
    // Gives the role to the account (-1: to none); in the caller's transaction or alone.
    static bool setRoleAccount(QSqlDatabase &db, const QString &role, qint64 accountId);
    // Records the reviewer at the server's start while no account holds the role: the account
    // named name; with no such account the role waits for the registration of the name. A
    // recorded holder keeps the role across renames and restarts; an empty name leaves the
    // role as it is.
    static bool recordReviewer(QSqlDatabase &db, const QString &name);

    // Starts a login session for the account and returns its token (hex text), empty on
    // failure; runs in the caller's transaction.
    static QByteArray startSession(QSqlDatabase &db, qint64 accountId);
    // The account of a live login session, -1 for an unknown or expired token.
    static qint64 sessionAccount(QSqlDatabase &db, const QByteArray &token);
    static bool endSession(QSqlDatabase &db, const QByteArray &token);
    // The account of the request's "zekra_session" cookie, -1 without a live login session.
    static qint64 requestAccount(QSqlDatabase &db, const ZStoreRequest &request);
    // True when the request carries a session cookie with a value, known or not.
    static bool hasSessionCookie(const ZStoreRequest &request);

    // The Set-Cookie value that gives the client the token, or that clears it.
    static QByteArray sessionCookie(const QByteArray &token);
    static QByteArray clearedSessionCookie();
};
