#include "ZBindingRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreCodes.h"
#include "ZStoreDatabase.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kModifyEMailSuccess = QStringLiteral("s000021");
const QString kModifyPhoneSuccess = QStringLiteral("s000022");
const QString kEMailCodeSent = QStringLiteral("s000027");

// True when any account, the asking one included, has the address or number; *failed on a
// database error.
bool isTaken(QSqlDatabase &db, bool email, const QString &value, bool *failed)
{
    QSqlQuery query(db);
    query.prepare(email ? QStringLiteral("SELECT 1 FROM accounts WHERE email = ?")
                        : QStringLiteral("SELECT 1 FROM accounts WHERE phone = ?"));
    query.addBindValue(value);
    if (!query.exec()) {
        *failed = true;
        return false;
    }
    return query.next();
}

bool isPhone(const QString &value)
{
    return ZStoreAccounts::kindOf(value) == ZStoreAccounts::NameKind::Phone;
}

// A phone number as it is stored, sent to and limited: one text however it was typed. Text
// that is no number stays as it is, to be refused as such.
QString phoneText(const QString &value)
{
    return isPhone(value) ? ZStoreAccounts::storedPhone(value) : value;
}

// The message that carries a code; the code is its only run of digits longer than two. The
// texts between the markers are what a person reads; the translation check
// (scripts/check-translations.sh) fails on any of them that is not Chinese.
// chinese-texts: begin
ZStoreOutbox::Message codeMessage(bool email, bool signUp, const QString &recipient,
                                  const QString &code)
{
    if (email)
        return { ZStoreOutbox::kMail, recipient, QStringLiteral("您的商城验证码"),
                 QStringLiteral("您将此邮箱绑定到商城账户的验证码是 %1。\n请在 30 分钟内到个人中心"
                                "输入，验证码只能使用一次。如果您没有申请，请忽略这封邮件，账户"
                                "不会有任何变化。")
                     .arg(code) };
    const QString use = signUp ? QStringLiteral("注册") : QStringLiteral("绑定手机");
    return { ZStoreOutbox::kTextMessage, recipient, QString(),
             QStringLiteral("商城%1验证码：%2。30 分钟内有效，只能使用一次。如非本人操作，请忽略"
                            "此短信。")
                 .arg(use, code) };
}
// chinese-texts: end
} // namespace

ZBindingRoutes::ZBindingRoutes(const ZStoreOutbox &outbox) : m_outbox(outbox) { }

void ZBindingRoutes::addTo(ZStoreRouter &router) const
{
    router.add(QStringLiteral("PUT"),
               QStringLiteral("/api/v1/user/email/{}/emailVerificationToken"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return requestEMailCode(request, arguments.at(0));
               });
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/email/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return changeEMail(request, arguments.at(0));
               });
    router.add(QStringLiteral("PUT"),
               QStringLiteral("/api/v1/user/phone/{}/bindingPhoneVerification"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return requestPhoneCode(request, arguments.at(0));
               });
    // Before the phone change, which has as many segments.
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/phone/signup-verification"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return requestSignUpPhoneCode(request);
               });
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/phone/{}"),
               [this](const ZStoreRequest &request, const QStringList &arguments) {
                   return changePhone(request, arguments.at(0));
               });
}

ZStoreReply ZBindingRoutes::requestEMailCode(const ZStoreRequest &request,
                                             const QString &email) const
{
    return requestCode(request, Kind::EMail, email);
}

ZStoreReply ZBindingRoutes::changeEMail(const ZStoreRequest &request, const QString &email) const
{
    return change(request, Kind::EMail, email);
}

ZStoreReply ZBindingRoutes::requestPhoneCode(const ZStoreRequest &request,
                                             const QString &phone) const
{
    return requestCode(request, Kind::Phone, phoneText(phone));
}

ZStoreReply ZBindingRoutes::changePhone(const ZStoreRequest &request, const QString &phone) const
{
    return change(request, Kind::Phone, phoneText(phone));
}

// The account's password (its digest in the body) is checked before anything else is looked
// at, so the route tells nothing about addresses to someone who only holds a login session.
ZStoreReply ZBindingRoutes::requestCode(const ZStoreRequest &request, Kind kind,
                                        const QString &value) const
{
    const bool email = kind == Kind::EMail;
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    const QString password = request.field(QStringLiteral("password")).toLower();
    if (!ZStoreAccounts::isPasswordDigest(password) ||
        !ZStoreAccounts::checkPassword(db, account, password))
        return ZStoreReply::api(ZStoreStatus::kLoginPassword);
    if (email ? !ZStoreAccounts::isEMailAddress(value) : !isPhone(value))
        return ZStoreReply::api(email ? ZStoreStatus::kInvalidEMail : ZStoreStatus::kInvalidPhone);

    if (!m_outbox.admit(value, request.remoteAddress))
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);

    const QString purpose = email ? ZStoreCodes::kEMailChange : ZStoreCodes::kPhoneBinding;
    bool taken = false;
    const bool sent =
        m_outbox.withMessages([&](QSqlDatabase &tx, QList<ZStoreOutbox::Message> &messages) {
            bool failed = false;
            taken = isTaken(tx, email, value, &failed);
            if (failed || taken)
                return false;
            const QString code = ZStoreCodes::newCode(tx, account, purpose, value);
            if (code.isEmpty())
                return false;
            messages.append(codeMessage(email, false, value, code));
            return true;
        });
    if (taken)
        return ZStoreReply::api(email ? ZStoreStatus::kRepeatEMail : ZStoreStatus::kRepeatPhone);
    if (!sent)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(email ? kEMailCodeSent : ZStoreStatus::kPhoneCodeSent);
}

ZStoreReply ZBindingRoutes::requestSignUpPhoneCode(const ZStoreRequest &request) const
{
    const QString phone = phoneText(request.field(QStringLiteral("phone")));
    if (!isPhone(phone))
        return ZStoreReply::api(ZStoreStatus::kInvalidPhone);
    // No login is needed here, so the limits per number and per client are all that keep
    // this route from sending without end.
    if (!m_outbox.admit(phone, request.remoteAddress))
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);
    bool taken = false;
    const bool sent =
        m_outbox.withMessages([&](QSqlDatabase &tx, QList<ZStoreOutbox::Message> &messages) {
            bool failed = false;
            taken = isTaken(tx, false, phone, &failed);
            if (failed || taken)
                return false;
            const QString code = ZStoreCodes::newCode(tx, -1, ZStoreCodes::kPhoneSignUp, phone);
            if (code.isEmpty())
                return false;
            messages.append(codeMessage(false, true, phone, code));
            return true;
        });
    if (taken)
        return ZStoreReply::api(ZStoreStatus::kRepeatPhone);
    if (!sent)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(ZStoreStatus::kPhoneCodeSent);
}

// The code is checked first: a wrong one is counted and committed with nothing else changed.
// A right one is used up in the transaction that binds the value, which the write lock taken
// at its start keeps free between the check and the update; when the value was bound to an
// account meanwhile, everything rolls back and the code stays. An address set this way is
// proven, so it counts as activated, and links mailed to the old address end: the pending
// activation and the unused password links.
ZStoreReply ZBindingRoutes::change(const ZStoreRequest &request, Kind kind,
                                   const QString &value) const
{
    const bool email = kind == Kind::EMail;
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    const QString code = request.field(QStringLiteral("token"));
    const QString purpose = email ? ZStoreCodes::kEMailChange : ZStoreCodes::kPhoneBinding;

    bool refused = false;
    bool taken = false;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        const ZStoreCodes::Check check = ZStoreCodes::consume(tx, account, purpose, value, code);
        if (check == ZStoreCodes::Check::Failed)
            return false;
        if (check == ZStoreCodes::Check::Refused) {
            refused = true;
            return true;
        }
        bool failed = false;
        taken = isTaken(tx, email, value, &failed);
        if (failed || taken)
            return false;
        QSqlQuery update(tx);
        update.prepare(email ? QStringLiteral("UPDATE accounts SET email = ?, email_verified = 1,"
                                              " activation_hash = NULL WHERE id = ?")
                             : QStringLiteral("UPDATE accounts SET phone = ? WHERE id = ?"));
        update.addBindValue(value);
        update.addBindValue(account);
        if (!update.exec() || update.numRowsAffected() != 1)
            return false;
        if (!email)
            return true;
        QSqlQuery links(tx);
        links.prepare(
            QStringLiteral("DELETE FROM password_resets WHERE account_id = ? AND used = 0"));
        links.addBindValue(account);
        return links.exec();
    });
    if (taken)
        return ZStoreReply::api(email ? ZStoreStatus::kRepeatEMail : ZStoreStatus::kRepeatPhone);
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    if (refused)
        return ZStoreReply::api(ZStoreStatus::kInvalidToken);
    return ZStoreReply::api(email ? kModifyEMailSuccess : kModifyPhoneSuccess);
}
