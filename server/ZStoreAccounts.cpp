/*
 * Turns login names, password digests and session cookies into account ids, and keeps the database
 * rows behind them. A login chains findAccount, which picks the column to search by kindOf,
 * checkPassword, which derives the key again and compares it, and startSession, whose token goes
 * out through sessionCookie; later requests come back through requestAccount and sessionAccount.
 * Names pass normalisedName before isCleanName and nameLook, which both judge the normalised text.
 * The functions keep no state between calls and commit nothing themselves, so several can share
 * the caller's transaction. Look-ups answer -1 for a failed query as well as for no match.
 */
#include "ZStoreAccounts.h"

#include "ZStoreHashing.h"
#include "ZStoreRequest.h"
#include "ZStoreSecrets.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>

namespace {
// The derivation below hashes single blocks with SHA256_Transform, which OpenSSL 3 still ships
// but marks as deprecated together with the other low-level SHA-256 calls.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

void writeState(const SHA256_CTX &state, unsigned char *out)
{
    // SHA-256 defines its digest as big-endian words, so each word is split by shifts whatever the
    // machine's byte order: 0x01020304 is written as the bytes 01 02 03 04.
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = static_cast<unsigned char>(state.h[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(state.h[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(state.h[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(state.h[i]);
    }
}

// PBKDF2 with HMAC-SHA-256 for one block of output (32 bytes) and a password of at most 64
// bytes: the same key as PKCS5_PBKDF2_HMAC, about three times faster. Every iteration after the
// first hashes a 32-byte message under the password, so both of its HMAC hashes are a single
// SHA-256 block after the state of the padded password, which is computed once; OpenSSL's
// general derivation sets up its HMAC anew on every iteration, which costs more than the
// hashing itself.
bool pbkdf2Sha256Block(const QByteArray &password, const QByteArray &salt, int iterations,
                       unsigned char *out)
{
    constexpr int kBlock = 64;
    constexpr int kDigest = 32;
    // HMAC replaces a key longer than one block by its hash, which is not done here; false sends
    // deriveKey to the general derivation instead.
    if (password.size() > kBlock || iterations <= 0)
        return false;
    // The zero fill matters: HMAC pads a short key with zeros to the block size, so a 32-byte
    // password is followed by 32 zero bytes before the XOR with each pad.
    unsigned char padded[kBlock] = {};
    std::memcpy(padded, password.constData(), size_t(password.size()));
    unsigned char pad[kBlock];
    SHA256_CTX inner;
    SHA256_CTX outer;
    for (int i = 0; i < kBlock; ++i)
        pad[i] = padded[i] ^ 0x36;
    // Exactly one full block goes in, so nothing stays buffered in the context and its state words
    // can be copied and continued with SHA256_Transform.
    SHA256_Init(&inner);
    SHA256_Update(&inner, pad, kBlock);
    for (int i = 0; i < kBlock; ++i)
        pad[i] = padded[i] ^ 0x5c;
    SHA256_Init(&outer);
    SHA256_Update(&outer, pad, kBlock);

    // U1 = HMAC(password, salt || 1).
    const QByteArray first = salt + QByteArray("\0\0\0\1", 4);
    unsigned char u[kDigest];
    unsigned int length = kDigest;
    // The first round goes through the ordinary HMAC because the salt may have any length; the
    // single-block shortcut below holds only for 32-byte messages.
    if (!HMAC(EVP_sha256(), password.constData(), password.size(),
              reinterpret_cast<const unsigned char *>(first.constData()), size_t(first.size()), u,
              &length) ||
        length != kDigest)
        return false;
    // The key is the XOR of all rounds and starts as U1. With iterations = 1 the loop does not run
    // and U1 itself is the result.
    unsigned char key[kDigest];
    std::memcpy(key, u, kDigest);
    // The block after the padded password: 32 bytes of message, the end mark and the length
    // of the whole hashed message, 64 + 32 bytes = 768 bits.
    unsigned char block[kBlock] = {};
    block[kDigest] = 0x80;
    // 768 is 0x0300, and the length field is big-endian at the end of the block: byte 62 is 3 and
    // byte 63 stays 0. The loop rewrites only bytes 0 to 31, so this tail serves every round.
    block[kBlock - 2] = 0x03;
    for (int n = 1; n < iterations; ++n) {
        SHA256_CTX state = inner;
        std::memcpy(block, u, kDigest);
        SHA256_Transform(&state, block);
        // The inner digest replaces the message in the same block. The outer hash also covers 64 +
        // 32 bytes, so the end mark and length are right for it unchanged.
        writeState(state, block);
        state = outer;
        SHA256_Transform(&state, block);
        writeState(state, u);
        for (int i = 0; i < kDigest; ++i)
            key[i] ^= u[i];
    }
    std::memcpy(out, key, kDigest);
    return true;
}

#pragma GCC diagnostic pop
} // namespace

const char *const ZStoreAccounts::kSessionCookie = "zekra_session";
const QString ZStoreAccounts::kReviewerRole = QStringLiteral("reviewer");

qint64 ZStoreAccounts::roleAccount(QSqlDatabase &db, const QString &role)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT account_id FROM account_roles WHERE role = ?"));
    query.addBindValue(role);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

// A negative id deletes the role's row and any other id inserts or overwrites it, so a role has at
// most one holder. The upsert relies on a unique constraint on role. Removing a role that nobody
// holds also succeeds.
bool ZStoreAccounts::setRoleAccount(QSqlDatabase &db, const QString &role, qint64 accountId)
{
    QSqlQuery query(db);
    if (accountId < 0) {
        query.prepare(QStringLiteral("DELETE FROM account_roles WHERE role = ?"));
        query.addBindValue(role);
    } else {
        query.prepare(
            QStringLiteral("INSERT INTO account_roles (role, account_id) VALUES (?, ?)"
                           " ON CONFLICT (role) DO UPDATE SET account_id = excluded.account_id"));
        query.addBindValue(role);
        query.addBindValue(accountId);
    }
    return query.exec();
}

bool ZStoreAccounts::recordReviewer(QSqlDatabase &db, const QString &name)
{
    if (name.isEmpty())
        return true;
    // A recorded reviewer keeps the role whatever it is called now: the name only finds the
    // first holder.
    QSqlQuery held(db);
    // The join ignores a role row whose account no longer exists, so such a role counts as free
    // and can be recorded again.
    held.prepare(QStringLiteral("SELECT 1 FROM account_roles JOIN accounts"
                                " ON accounts.id = account_roles.account_id WHERE role = ?"));
    held.addBindValue(kReviewerRole);
    if (!held.exec())
        return false;
    if (held.next())
        return true;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id FROM accounts WHERE name = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return false;
    // No account of that name is a success, not an error. Only a failed query or a failed write
    // gives false.
    return !query.next() || setRoleAccount(db, kReviewerRole, query.value(0).toLongLong());
}

ZStoreAccounts::NameKind ZStoreAccounts::kindOf(const QString &loginName)
{
    // The '@' test comes first, then the digits: "12345" is taken for a phone number, while "1234"
    // is too short for one and is taken for a name.
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{5,20}$"));
    if (loginName.contains(QLatin1Char('@')))
        return NameKind::EMail;
    if (phone.match(loginName).hasMatch())
        return NameKind::Phone;
    return NameKind::Name;
}

QString ZStoreAccounts::normalisedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_KC);
}

// Expects the output of normalisedName. An empty name passes, since the loop finds nothing to
// refuse, so callers that need a non-empty name test that themselves.
bool ZStoreAccounts::isCleanName(const QString &name)
{
    bool latin = false;
    bool greek = false;
    bool cyrillic = false;
    // By code point, so characters beyond the first plane (tag characters among them) are
    // judged whole.
    for (const uint c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Other_NotAssigned || category == QChar::Other_PrivateUse ||
            category == QChar::Other_Surrogate || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph || (QChar::isSpace(c) && c != ' '))
            return false;
        // Fillers that show as nothing.
        if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0)
            return false;
        // Digits, punctuation and letters of other scripts set no flag and mix with any alphabet.
        switch (QChar::script(c)) {
        case QChar::Script_Latin:
            latin = true;
            break;
        case QChar::Script_Greek:
            greek = true;
            break;
        case QChar::Script_Cyrillic:
            cyrillic = true;
            break;
        default:
            break;
        }
    }
    // "Ivan 7" sets one flag and passes; the same word with a Cyrillic "а" sets latin and
    // cyrillic, the sum is 2, and it is refused.
    return int(latin) + int(greek) + int(cyrillic) <= 1;
}

QString ZStoreAccounts::nameLook(const QString &name)
{
    // Greek and Cyrillic letters drawn like Latin ones, and the Latin letter each looks like.
    static const QHash<ushort, QChar> alike = [] {
        // The two texts are matched by position, so a letter added to one needs its counterpart at
        // the same place in the other.
        const char16_t *const from = u"ΑΒΕΖΗΙΚΜΝΟΡΤΥΧαιικνορυχε"
                                     u"АВЕКМНОРСТХЅІЈаеорсухѕіјһԁԛԝ";
        const char *const to = "ABEZHIKMNOPTYXaiiknopuxe"
                               "ABEKMHOPCTXSIJaeopcyxsijhdqw";
        QHash<ushort, QChar> table;
        for (int i = 0; from[i]; ++i)
            table.insert(ushort(from[i]), QLatin1Char(to[i]));
        return table;
    }();
    QString look = name;
    for (QChar &c : look)
        c = alike.value(c.unicode(), c);
    // Folding must follow the replacement. Greek capital "Η" is in the table and ends as "h";
    // folded first it would be "η", which is not, and the likeness would be missed.
    return look.toCaseFolded();
}

bool ZStoreAccounts::fillNameLooks(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral(
            "SELECT id, name FROM accounts WHERE name IS NOT NULL AND name_key IS NULL")))
        return false;
    // The rows are read out before the first update, because the updates change name_key, the
    // column this query selects by.
    QList<QPair<qint64, QString>> accounts;
    while (query.next())
        accounts.append({ query.value(0).toLongLong(), query.value(1).toString() });
    for (const auto &account : qAsConst(accounts)) {
        const QString look = nameLook(normalisedName(account.second));
        // The check sees keys written earlier in this same loop, so of two unfilled accounts that
        // look alike the first one read gets the key and the second is reported.
        QSqlQuery other(db);
        other.prepare(QStringLiteral("SELECT name FROM accounts WHERE name_key = ? AND id <> ?"));
        other.addBindValue(look);
        other.addBindValue(account.first);
        if (!other.exec())
            return false;
        if (other.next()) {
            // Reported, never resolved here: which of two people keeps a name is the
            // operator's choice.
            qWarning("accounts \"%s\" and \"%s\" have names that look alike; \"%s\" keeps "
                     "no name key until one of them is renamed",
                     qPrintable(other.value(0).toString()), qPrintable(account.second),
                     qPrintable(account.second));
            continue;
        }
        QSqlQuery update(db);
        update.prepare(QStringLiteral("UPDATE accounts SET name_key = ? WHERE id = ?"));
        update.addBindValue(look);
        update.addBindValue(account.first);
        if (!update.exec())
            return false;
    }
    return true;
}

// Removes the "+", "00" or single "0" in front, then tests for a mobile number: "013800000000"
// loses its "0", matches, and becomes "+8613800000000". "00" has to be tested before "0", or an
// international prefix would lose just one zero. Text that matches nothing and had no
// international prefix comes back merely trimmed, its leading "0" kept.
QString ZStoreAccounts::normalisedPhone(const QString &text)
{
    static const QRegularExpression mobile(QStringLiteral("^(?:86)?(1[3-9][0-9]{9})$"));
    QString digits = text.trimmed();
    bool international = false;
    if (digits.startsWith(QLatin1Char('+'))) {
        digits.remove(0, 1);
        international = true;
    }
    if (digits.startsWith(QLatin1String("00"))) {
        digits.remove(0, 2);
        international = true;
    } else if (digits.startsWith(QLatin1Char('0'))) {
        digits.remove(0, 1);
    }
    const QRegularExpressionMatch match = mobile.match(digits);
    if (match.hasMatch())
        return QStringLiteral("+86") + match.captured(1);
    return international ? QLatin1Char('+') + digits : text.trimmed();
}

QString ZStoreAccounts::storedPhone(const QString &text)
{
    const QString normalised = normalisedPhone(text);
    // "+8613800000000" has 14 characters, 3 of prefix and 11 digits, and is cut to "13800000000".
    // A "+86" number of another length keeps its prefix.
    return normalised.startsWith(QLatin1String("+86")) && normalised.size() == 14
        ? normalised.mid(3)
        : normalised;
}

bool ZStoreAccounts::isEMailAddress(const QString &text)
{
    constexpr int maxLength = 254;
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return text.size() <= maxLength && mail.match(text).hasMatch();
}

// Both letter cases are accepted, but deriveKey hashes the text as it stands, so the same digest
// in capitals derives another key.
bool ZStoreAccounts::isPasswordDigest(const QString &text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return digest.match(text).hasMatch();
}

QByteArray ZStoreAccounts::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    // system() draws on the operating system's generator. Session tokens are made here, so the
    // source has to stay unpredictable.
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(generator->bounded(256));
    return bytes;
}

QByteArray ZStoreAccounts::deriveKey(const QString &passwordDigest, const QByteArray &salt,
                                     int iterations)
{
    // PBKDF2 with HMAC-SHA-256, the derivation every stored key was made with; its cost is
    // what a burst of logins waits for.
    static_assert(kKeyBytes == 32, "the derivation makes one SHA-256 block");
    // The lambda captures the arguments by reference and its result is returned directly, so run
    // must finish the work before it returns. A digest of 32 hex digits is 32 bytes and fits the
    // fast path; the general derivation takes over for longer text. An empty array means that no
    // key could be made.
    return ZStoreHashPool::instance().run([&] {
        const QByteArray password = passwordDigest.toUtf8();
        QByteArray key(kKeyBytes, Qt::Uninitialized);
        if (pbkdf2Sha256Block(password, salt, iterations,
                              reinterpret_cast<unsigned char *>(key.data())))
            return key;
        if (iterations <= 0 ||
            PKCS5_PBKDF2_HMAC(password.constData(), password.size(),
                              reinterpret_cast<const unsigned char *>(salt.constData()),
                              salt.size(), iterations, EVP_sha256(), key.size(),
                              reinterpret_cast<unsigned char *>(key.data())) != 1)
            return QByteArray();
        return key;
    });
}

bool ZStoreAccounts::sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of returning at the first one, which
    // would let the time tell how many leading bytes match.
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QByteArray ZStoreAccounts::tokenHash(const QByteArray &token)
{
    // The length 6 takes in the literal's closing zero byte, which separates the label from the
    // token. Changing the label would make the stored hashes of running sessions unfindable.
    return ZStoreSecrets::mac(QByteArray("token", 6) + token);
}

QByteArray ZStoreAccounts::legacyTokenHash(const QByteArray &token)
{
    return QCryptographicHash::hash(token, QCryptographicHash::Sha256);
}

qint64 ZStoreAccounts::findAccount(QSqlDatabase &db, const QString &loginName)
{
    QSqlQuery query(db);
    switch (kindOf(loginName)) {
    case NameKind::EMail:
        query.prepare(QStringLiteral("SELECT id FROM accounts WHERE email = ?"));
        break;
    case NameKind::Phone:
        // A number stored as typed before numbers were normalised is still found.
        query.prepare(QStringLiteral("SELECT id FROM accounts WHERE phone IN (?, ?)"
                                     " ORDER BY phone = ? DESC LIMIT 1"));
        query.addBindValue(storedPhone(loginName));
        query.addBindValue(loginName);
        query.addBindValue(storedPhone(loginName));
        break;
    case NameKind::Name:
        // A name stored before names were normalised is still found as it was typed.
        query.prepare(QStringLiteral(
            "SELECT id FROM accounts WHERE name IN (?, ?) ORDER BY name = ? DESC LIMIT 1"));
        query.addBindValue(normalisedName(loginName));
        query.addBindValue(loginName);
        query.addBindValue(normalisedName(loginName));
        break;
    }
    if (kindOf(loginName) == NameKind::EMail)
        query.addBindValue(loginName);
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool ZStoreAccounts::checkPassword(QSqlDatabase &db, qint64 accountId,
                                   const QString &passwordDigest)
{
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT salt, iterations, derived_key FROM accounts WHERE id = ?"));
    query.addBindValue(accountId);
    if (!query.exec() || !query.next())
        return false;
    const QByteArray salt = query.value(0).toByteArray();
    const int iterations = query.value(1).toInt();
    const QByteArray stored = query.value(2).toByteArray();
    // The length check also covers failure: deriveKey answers with an empty array then, which
    // would equal an empty stored key.
    if (iterations <= 0 || stored.size() != kKeyBytes)
        return false;
    return sameBytes(deriveKey(passwordDigest, salt, iterations), stored);
}

QByteArray ZStoreAccounts::startSession(QSqlDatabase &db, qint64 accountId)
{
    // 32 random bytes become 64 hex characters. That text, not the raw bytes, is hashed and handed
    // to the client, so a cookie's value can be hashed as received.
    const QByteArray token = randomBytes(kTokenBytes).toHex();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO login_sessions (token_hash, account_id, created,"
                                 " expires) VALUES (?, ?, ?, ?)"));
    query.addBindValue(tokenHash(token));
    query.addBindValue(accountId);
    query.addBindValue(now);
    query.addBindValue(now + kSessionSeconds);
    if (!query.exec())
        return QByteArray();
    return token;
}

qint64 ZStoreAccounts::sessionAccount(QSqlDatabase &db, const QByteArray &token)
{
    if (token.isEmpty())
        return -1;
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT account_id FROM login_sessions WHERE token_hash IN (?, ?) AND expires > ?"));
    // Both hash forms are tried in one query. The expiry test is strict: a session whose expires
    // equals the current second has ended.
    query.addBindValue(tokenHash(token));
    query.addBindValue(legacyTokenHash(token));
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool ZStoreAccounts::endSession(QSqlDatabase &db, const QByteArray &token)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM login_sessions WHERE token_hash IN (?, ?)"));
    query.addBindValue(tokenHash(token));
    query.addBindValue(legacyTokenHash(token));
    // False means either a failed query or that no row matched the token.
    return query.exec() && query.numRowsAffected() > 0;
}

qint64 ZStoreAccounts::requestAccount(QSqlDatabase &db, const ZStoreRequest &request)
{
    return sessionAccount(db, request.cookie(QString::fromLatin1(kSessionCookie)));
}

bool ZStoreAccounts::hasSessionCookie(const ZStoreRequest &request)
{
    return !request.cookie(QString::fromLatin1(kSessionCookie)).isEmpty();
}

QByteArray ZStoreAccounts::sessionCookie(const QByteArray &token)
{
    // Max-Age is the session's own lifetime, 30 days or 2592000 seconds, so the cookie lapses
    // together with the row that startSession wrote.
    return QByteArray(kSessionCookie) + '=' + token +
        "; Path=/; Max-Age=" + QByteArray::number(kSessionSeconds) + "; HttpOnly; SameSite=Strict";
}

QByteArray ZStoreAccounts::clearedSessionCookie()
{
    // Max-Age=0 makes the browser drop the cookie at once. Name and path must stay those of
    // sessionCookie, or the browser would keep the old one.
    return QByteArray(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict";
}
