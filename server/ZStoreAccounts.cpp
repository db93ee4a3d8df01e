#include "ZStoreAccounts.h"

#include "ZStoreRequest.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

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

bool ZStoreAccounts::setRoleAccount(QSqlDatabase &db, const QString &role, qint64 accountId)
{
    QSqlQuery query(db);
    if (accountId < 0) {
        query.prepare(QStringLiteral("DELETE FROM account_roles WHERE role = ?"));
        query.addBindValue(role);
    } else {
        query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO account_roles (role, account_id) VALUES (?, ?)"));
        query.addBindValue(role);
        query.addBindValue(accountId);
    }
    return query.exec();
}

bool ZStoreAccounts::recordReviewer(QSqlDatabase &db, const QString &name)
{
    if (name.isEmpty())
        return true;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT id FROM accounts WHERE name = ?"));
    query.addBindValue(name);
    if (!query.exec())
        return false;
    return setRoleAccount(db, kReviewerRole, query.next() ? query.value(0).toLongLong() : -1);
}

ZStoreAccounts::NameKind ZStoreAccounts::kindOf(const QString &loginName)
{
    static const QRegularExpression phone(QStringLiteral("^\\+?[0-9]{5,20}$"));
    if (loginName.contains(QLatin1Char('@')))
        return NameKind::EMail;
    if (phone.match(loginName).hasMatch())
        return NameKind::Phone;
    return NameKind::Name;
}

bool ZStoreAccounts::isEMailAddress(const QString &text)
{
    constexpr int maxLength = 254;
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return text.size() <= maxLength && mail.match(text).hasMatch();
}

bool ZStoreAccounts::isPasswordDigest(const QString &text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return digest.match(text).hasMatch();
}

QByteArray ZStoreAccounts::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator *generator = QRandomGenerator::system();
    for (int i = 0; i < count; ++i)
        bytes[i] = char(generator->bounded(256));
    return bytes;
}

QByteArray ZStoreAccounts::deriveKey(const QString &passwordDigest, const QByteArray &salt,
                                     int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, passwordDigest.toUtf8(),
                                              salt, iterations, kKeyBytes);
}

bool ZStoreAccounts::sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

QByteArray ZStoreAccounts::tokenHash(const QByteArray &token)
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
        query.prepare(QStringLiteral("SELECT id FROM accounts WHERE phone = ?"));
        break;
    case NameKind::Name:
        query.prepare(QStringLiteral("SELECT id FROM accounts WHERE name = ?"));
        break;
    }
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
    if (iterations <= 0 || stored.size() != kKeyBytes)
        return false;
    return sameBytes(deriveKey(passwordDigest, salt, iterations), stored);
}

QByteArray ZStoreAccounts::startSession(QSqlDatabase &db, qint64 accountId)
{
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
        "SELECT account_id FROM login_sessions WHERE token_hash = ? AND expires > ?"));
    query.addBindValue(tokenHash(token));
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec() || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

bool ZStoreAccounts::endSession(QSqlDatabase &db, const QByteArray &token)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM login_sessions WHERE token_hash = ?"));
    query.addBindValue(tokenHash(token));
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
    return QByteArray(kSessionCookie) + '=' + token +
        "; Path=/; Max-Age=" + QByteArray::number(kSessionSeconds) + "; HttpOnly; SameSite=Strict";
}

QByteArray ZStoreAccounts::clearedSessionCookie()
{
    return QByteArray(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict";
}
