#include "ZUserRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreDatabase.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"

#include <QDate>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kRegistered = QStringLiteral("s000001");
const QString kLoggedIn = QStringLiteral("s000002");
const QString kLoggedOut = QStringLiteral("s000003");
const QString kProfile = QStringLiteral("s000004");
const QString kNeedLogin = QStringLiteral("s110001");
const QString kRegisterInputs = QStringLiteral("s110100");
const QString kPasswordFormat = QStringLiteral("s110102");
const QString kRepeatUser = QStringLiteral("s110103");
const QString kRepeatEMail = QStringLiteral("s110104");
const QString kRepeatPhone = QStringLiteral("s110105");
const QString kInsufficientField = QStringLiteral("s110108");
const QString kInvalidPhone = QStringLiteral("s110109");
const QString kInvalidEMail = QStringLiteral("s110110");
const QString kInvalidName = QStringLiteral("s110111");
const QString kInvalidToken = QStringLiteral("s110112");
const QString kNameLooksLikeEP = QStringLiteral("s110116");
const QString kLoginInput = QStringLiteral("s110200");
const QString kLoginNoUser = QStringLiteral("s110201");
const QString kLoginNoPhone = QStringLiteral("s110202");
const QString kLoginNoEMail = QStringLiteral("s110203");
const QString kLoginPassword = QStringLiteral("s110204");
const QString kDbError = QStringLiteral("s121000");
const QString kUserInsertError = QStringLiteral("s121001");

constexpr int kMaxNameLength = 32;
constexpr int kMaxEMailLength = 254;

bool isPasswordDigest(const QString &text)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-fA-F]{32}$"));
    return digest.match(text).hasMatch();
}

bool isEMail(const QString &text)
{
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return text.size() <= kMaxEMailLength && mail.match(text).hasMatch();
}

bool isName(const QString &text)
{
    if (text.size() > kMaxNameLength || text.trimmed() != text)
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char('/'))
            return false;
    }
    return true;
}

bool taken(QSqlDatabase &db, const char *column, const QString &value, bool *failed)
{
    QSqlQuery query(db);
    // The column is one of this file's names; the value is bound.
    query.prepare(QStringLiteral("SELECT 1 FROM accounts WHERE %1 = ?").arg(QLatin1String(column)));
    query.addBindValue(value);
    if (!query.exec()) {
        *failed = true;
        return false;
    }
    return query.next();
}

QVariant nullWhenEmpty(const QString &text)
{
    return text.isEmpty() ? QVariant(QVariant::String) : QVariant(text);
}
} // namespace

ZUserRoutes::ZUserRoutes(const ZStoreOutbox &outbox, const QString &baseUrl, int kdfIterations)
    : m_outbox(outbox), m_baseUrl(baseUrl), m_kdfIterations(kdfIterations)
{ }

void ZUserRoutes::addTo(ZStoreRouter &router) const
{
    router.add(QStringLiteral("POST"), QStringLiteral("/api/v1/user"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return registerUser(request);
               });
    router.add(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/user/login"),
        [this](const ZStoreRequest &request, const QStringList &) { return login(request); });
    router.add(
        QStringLiteral("PUT"), QStringLiteral("/api/v1/user/logout"),
        [this](const ZStoreRequest &request, const QStringList &) { return logout(request); });
    router.add(
        QStringLiteral("GET"), QStringLiteral("/api/v1/user/"),
        [this](const ZStoreRequest &request, const QStringList &) { return profile(request); });
}

ZStoreReply ZUserRoutes::registerUser(const ZStoreRequest &request) const
{
    const QString name = request.field(QStringLiteral("name"));
    const QString email = request.field(QStringLiteral("email"));
    const QString phone = request.field(QStringLiteral("phone"));
    const QString password = request.field(QStringLiteral("password")).toLower();
    const QString levelText = request.field(QStringLiteral("passwordLevel"));

    if (password.isEmpty() || (email.isEmpty() && phone.isEmpty()))
        return ZStoreReply::api(kInsufficientField);
    if (!isPasswordDigest(password))
        return ZStoreReply::api(kPasswordFormat);
    qint64 level = 0;
    if (!levelText.trimmed().isEmpty() &&
        (!ZStoreRequest::readInt(levelText, &level) || level < 0 || level > 100))
        return ZStoreReply::api(kRegisterInputs);
    if (!email.isEmpty() && !isEMail(email))
        return ZStoreReply::api(kInvalidEMail);
    if (!phone.isEmpty() && ZStoreAccounts::kindOf(phone) != ZStoreAccounts::NameKind::Phone)
        return ZStoreReply::api(kInvalidPhone);
    if (!name.isEmpty() && ZStoreAccounts::kindOf(name) != ZStoreAccounts::NameKind::Name)
        return ZStoreReply::api(kNameLooksLikeEP);
    if (!name.isEmpty() && !isName(name))
        return ZStoreReply::api(kInvalidName);
    // A phone number counts only with the code this server sent to it, and no phone code is
    // on record here: a phone registration cannot prove its number.
    if (!phone.isEmpty())
        return ZStoreReply::api(kInvalidToken);

    QSqlDatabase db = ZStoreDatabase::connection();
    bool failed = false;
    if (!name.isEmpty() && taken(db, "name", name, &failed))
        return ZStoreReply::api(kRepeatUser);
    if (!email.isEmpty() && taken(db, "email", email, &failed))
        return ZStoreReply::api(kRepeatEMail);
    if (failed)
        return ZStoreReply::api(kDbError);

    const QByteArray salt = ZStoreAccounts::randomBytes(ZStoreAccounts::kSaltBytes);
    const QByteArray key = ZStoreAccounts::deriveKey(password, salt, m_kdfIterations);
    const QByteArray activation = ZStoreAccounts::randomBytes(ZStoreAccounts::kTokenBytes).toHex();
    const QString subject = QStringLiteral("Activate your store account");
    const QString body =
        QStringLiteral("Open this link to activate the store account of %1:\n%2/api/v1/user/email/"
                       "activate?token=%3")
            .arg(email, m_baseUrl, QString::fromLatin1(activation));
    qint64 mailId = -1;
    const bool stored = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        QSqlQuery insert(tx);
        insert.prepare(QStringLiteral(
            "INSERT INTO accounts (name, email, phone, salt, iterations, derived_key,"
            " password_level, activation_hash, reg_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        insert.addBindValue(nullWhenEmpty(name));
        insert.addBindValue(nullWhenEmpty(email));
        insert.addBindValue(nullWhenEmpty(phone));
        insert.addBindValue(salt);
        insert.addBindValue(m_kdfIterations);
        insert.addBindValue(key);
        insert.addBindValue(level);
        insert.addBindValue(ZStoreAccounts::tokenHash(activation));
        insert.addBindValue(QDate::currentDate().toString(Qt::ISODate));
        if (!insert.exec())
            return false;
        mailId = m_outbox.add(tx, QStringLiteral("mail"), email, subject, body);
        return mailId >= 0;
    });
    if (!stored)
        return ZStoreReply::api(kUserInsertError);
    m_outbox.writeFile(mailId, QStringLiteral("mail"), email, subject, body);
    return ZStoreReply::api(kRegistered);
}

ZStoreReply ZUserRoutes::login(const ZStoreRequest &request) const
{
    const QString nep = request.field(QStringLiteral("nep"));
    const bool byToken = request.hasField(QStringLiteral("token"));
    const QString password = request.field(QStringLiteral("password")).toLower();
    const QByteArray token = request.field(QStringLiteral("token")).toLatin1();
    if (nep.isEmpty() || (byToken ? token.isEmpty() : password.isEmpty()))
        return ZStoreReply::api(kLoginInput);

    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::findAccount(db, nep);
    if (account < 0) {
        switch (ZStoreAccounts::kindOf(nep)) {
        case ZStoreAccounts::NameKind::EMail:
            return ZStoreReply::api(kLoginNoEMail);
        case ZStoreAccounts::NameKind::Phone:
            return ZStoreReply::api(kLoginNoPhone);
        case ZStoreAccounts::NameKind::Name:
            break;
        }
        return ZStoreReply::api(kLoginNoUser);
    }

    QByteArray newToken;
    bool refused = false;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        if (byToken) {
            // A remembered login's token is used once: it is replaced by a new one.
            if (ZStoreAccounts::sessionAccount(tx, token) != account) {
                refused = true;
                return false;
            }
            if (!ZStoreAccounts::endSession(tx, token))
                return false;
        } else if (!ZStoreAccounts::checkPassword(tx, account, password)) {
            refused = true;
            return false;
        }
        newToken = ZStoreAccounts::startSession(tx, account);
        return !newToken.isEmpty();
    });
    if (refused)
        return ZStoreReply::api(kLoginPassword);
    if (!done)
        return ZStoreReply::api(kDbError);

    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name, email_verified FROM accounts WHERE id = ?"));
    query.addBindValue(account);
    if (!query.exec() || !query.next())
        return ZStoreReply::api(kDbError);
    QJsonObject message;
    message.insert(QStringLiteral("id"), double(account));
    message.insert(QStringLiteral("name"), query.value(0).toString());
    message.insert(QStringLiteral("emailVerified"), query.value(1).toInt());
    ZStoreReply reply = ZStoreReply::api(kLoggedIn, message);
    reply.headers.append(
        qMakePair(QByteArrayLiteral("Set-Cookie"), ZStoreAccounts::sessionCookie(newToken)));
    return reply;
}

ZStoreReply ZUserRoutes::logout(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const QByteArray token = request.cookie(QString::fromLatin1(ZStoreAccounts::kSessionCookie));
    if (ZStoreAccounts::sessionAccount(db, token) < 0)
        return ZStoreReply::api(kNeedLogin);
    if (!ZStoreAccounts::endSession(db, token))
        return ZStoreReply::api(kDbError);
    ZStoreReply reply = ZStoreReply::api(kLoggedOut);
    reply.headers.append(
        qMakePair(QByteArrayLiteral("Set-Cookie"), ZStoreAccounts::clearedSessionCookie()));
    return reply;
}

ZStoreReply ZUserRoutes::profile(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(kNeedLogin);
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT name, email, phone, avatar, interest, reg_time, birthday, sex, credits,"
        " email_verified, password_level FROM accounts WHERE id = ?"));
    query.addBindValue(account);
    if (!query.exec() || !query.next())
        return ZStoreReply::api(kDbError);
    QJsonObject message;
    message.insert(QStringLiteral("id"), double(account));
    message.insert(QStringLiteral("name"), query.value(0).toString());
    message.insert(QStringLiteral("email"), query.value(1).toString());
    message.insert(QStringLiteral("phone"), query.value(2).toString());
    message.insert(QStringLiteral("avatar"), query.value(3).toString());
    message.insert(QStringLiteral("interest"), query.value(4).toString());
    message.insert(QStringLiteral("regTime"), query.value(5).toString());
    message.insert(QStringLiteral("birthday"), query.value(6).toString());
    message.insert(QStringLiteral("sex"), query.value(7).toInt());
    message.insert(QStringLiteral("credits"), query.value(8).toDouble());
    message.insert(QStringLiteral("emailVerified"), query.value(9).toInt());
    message.insert(QStringLiteral("passwordLevel"), query.value(10).toInt());
    return ZStoreReply::api(kProfile, message);
}
