#include "ZUserRoutes.h"

#include "ZStoreAccounts.h"
#include "ZStoreCodes.h"
#include "ZStoreConfig.h"
#include "ZStoreDatabase.h"
#include "ZStoreHashing.h"
#include "ZStoreOutbox.h"
#include "ZStoreRequest.h"
#include "ZStoreRouter.h"
#include "ZStoreStatus.h"
#include "ZStoreThrottle.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace {
const QString kRegistered = QStringLiteral("s000001");
const QString kLoggedIn = QStringLiteral("s000002");
const QString kLoggedOut = QStringLiteral("s000003");
const QString kProfile = QStringLiteral("s000004");
const QString kResetPasswordSuccess = QStringLiteral("s000018");
const QString kModifyUserInfoSuccess = QStringLiteral("s000019");
const QString kModifyPasswordSuccess = QStringLiteral("s000020");
const QString kResendActivationSuccess = QStringLiteral("s000026");
const QString kFeedbackSuccess = QStringLiteral("s000028");
const QString kRegisterInputs = QStringLiteral("s110100");
const QString kPasswordFormat = QStringLiteral("s110102");
const QString kRepeatUser = QStringLiteral("s110103");
const QString kInvalidName = QStringLiteral("s110111");
const QString kRegistrableEMail = QStringLiteral("s110113");
const QString kRegistrablePhone = QStringLiteral("s110114");
const QString kRegistrableUser = QStringLiteral("s110115");
const QString kNameLooksLikeEP = QStringLiteral("s110116");
const QString kLoginInput = QStringLiteral("s110200");
const QString kLoginNoUser = QStringLiteral("s110201");
const QString kLoginNoPhone = QStringLiteral("s110202");
const QString kLoginNoEMail = QStringLiteral("s110203");
// Too many failed logins of the account or from the address: locked for a while.
const QString kLoginLocked = QStringLiteral("s110205");
const QString kUserInsertError = QStringLiteral("s121001");

constexpr int kMaxNameLength = 32;
// A password typed on the reset page: the program's own password rule.
constexpr int kMinPasswordLength = 6;
constexpr int kMaxPasswordLength = 30;
// Feedback: the dialog asks for 5 to 300 characters of content; the server takes any
// non-empty text up to a bound that no dialog reaches, so nothing a person wrote is lost.
constexpr int kMaxFeedbackContent = 2000;
constexpr int kMaxFeedbackLine = 200;
constexpr int kMinBirthYear = 1900;

const QString kResetPath = QStringLiteral("/api/v1/user/password/reset");

bool isPasswordDigest(const QString &text)
{
    return ZStoreAccounts::isPasswordDigest(text);
}

bool isEMail(const QString &text)
{
    return ZStoreAccounts::isEMailAddress(text);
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

// An absent field reads as a null string, which would be bound as NULL; the columns it goes to
// hold text.
QVariant emptyWhenNull(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// The stored sex as a reply member: 0 or 1, or null for a sex the user never chose.
QJsonValue sexValue(const QVariant &stored)
{
    return stored.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(stored.toInt());
}

// A token this server made: 32 random bytes as hex text.
bool isToken(const QString &text)
{
    static const QRegularExpression token(QStringLiteral("^[0-9a-f]{64}$"));
    return token.match(text).hasMatch();
}

// The registration's name rule: the code of a refused name, empty for a good one.
QString nameRefusal(const QString &name)
{
    if (ZStoreAccounts::kindOf(name) != ZStoreAccounts::NameKind::Name)
        return kNameLooksLikeEP;
    if (!isName(name) || !ZStoreAccounts::isCleanName(name))
        return kInvalidName;
    return QString();
}

// The strength level the program gives a password: -1 below the least length, else -1 plus
// one for each kind of character in it (lower-case letter, digit, upper-case letter, other).
int passwordLevel(const QString &password)
{
    if (password.size() < kMinPasswordLength)
        return -1;
    bool lower = false;
    bool digit = false;
    bool upper = false;
    bool other = false;
    for (const QChar c : password) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            lower = true;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            upper = true;
        else
            other = true;
    }
    return -1 + int(lower) + int(digit) + int(upper) + int(other);
}

// The digest the program sends for a typed password: lower-case hex MD5 of its UTF-8 bytes.
QString clientDigest(const QString &password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool readPasswordLevel(const QString &text, qint64 *level)
{
    *level = 0;
    return text.trimmed().isEmpty() ||
        (ZStoreRequest::readInt(text, level) && *level >= 0 && *level <= 100);
}

// Sets the account's password to a new one's salted key and strength level, in the caller's
// write transaction (the key is derived before it starts).
bool storePasswordKey(QSqlDatabase &tx, qint64 account, const QByteArray &salt, int iterations,
                      const QByteArray &key, qint64 level)
{
    QSqlQuery update(tx);
    return ZStoreDatabase::run(update,
                               QStringLiteral("UPDATE accounts SET salt = ?, iterations = ?,"
                                              " derived_key = ?, password_level = ? WHERE id = ?"),
                               { salt, iterations, key, level, account });
}

enum class ResetState { Valid, Unknown, Used, Expired, Failed };

ResetState resetState(QSqlDatabase &db, const QString &token)
{
    if (!isToken(token))
        return ResetState::Unknown;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("SELECT expires, used FROM password_resets WHERE token_hash IN (?, ?)"));
    query.addBindValue(ZStoreAccounts::tokenHash(token.toLatin1()));
    query.addBindValue(ZStoreAccounts::legacyTokenHash(token.toLatin1()));
    if (!query.exec())
        return ResetState::Failed;
    if (!query.next())
        return ResetState::Unknown;
    if (query.value(1).toInt() != 0)
        return ResetState::Used;
    if (query.value(0).toLongLong() <= QDateTime::currentSecsSinceEpoch())
        return ResetState::Expired;
    return ResetState::Valid;
}

// The texts between the markers are what a person reads: the account's mails and the pages
// its links open. The translation check (scripts/check-translations.sh) fails on any of them
// that is not Chinese.
// chinese-texts: begin
QString activationMailSubject()
{
    return QStringLiteral("激活您的商城账户");
}

QString activationMailBody(const QString &email, const QString &link)
{
    return QStringLiteral("请打开下面的链接，激活商城账户 %1：\n%2\n如果您没有注册商城账户，请忽略"
                          "这封邮件。")
        .arg(email, link);
}

QString resetMailSubject()
{
    return QStringLiteral("设置商城账户的新密码");
}

QString resetMailBody(const QString &email, const QString &link)
{
    return QStringLiteral("请在 30 分钟内打开下面的链接，为商城账户 %1 设置新密码：\n%2\n此链接只能"
                          "使用一次。如果您没有申请，请忽略这封邮件，密码保持不变。")
        .arg(email, link);
}

QString feedbackSubject(const QString &title)
{
    return QStringLiteral("商城反馈：%1")
        .arg(title.isEmpty() ? QStringLiteral("（无标题）") : title);
}

QString feedbackBody(const QString &content, const QString &contact, const QString &account)
{
    return QStringLiteral("%1\n\n联系方式：%2\n账户编号：%3")
        .arg(content, contact.isEmpty() ? QStringLiteral("（未填写）") : contact,
             account.isEmpty() ? QStringLiteral("（未登录）") : account);
}

ZStoreReply resetRefusal(ResetState state)
{
    switch (state) {
    case ResetState::Used:
        return ZStoreReply::html(
            410, QStringLiteral("链接已使用"),
            QStringLiteral("<p>此链接已经用来设置过新密码。每个链接只能使用一次；如需再次设置密码，"
                           "请在登录窗口重新申请。</p>"));
    case ResetState::Expired:
        return ZStoreReply::html(
            410, QStringLiteral("链接已过期"),
            QStringLiteral("<p>此链接已过期：设置新密码的链接在 30 分钟内有效。请在登录窗口重新"
                           "申请。</p>"));
    case ResetState::Failed:
        return ZStoreReply::html(500, QStringLiteral("请稍后再试"),
                                 QStringLiteral("<p>商城暂时无法读取此链接，请稍后再试。</p>"));
    case ResetState::Unknown:
    case ResetState::Valid:
        break;
    }
    return ZStoreReply::html(
        410, QStringLiteral("链接无效"),
        QStringLiteral("<p>此链接不能设置密码。请在登录窗口重新申请，并打开最新一封邮件中的"
                       "链接。</p>"));
}

// The form for a valid reset token, with an error line above it after a refused input.
ZStoreReply resetForm(int httpStatus, const QString &token, const QString &error)
{
    QString body;
    if (!error.isEmpty())
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(ZStoreReply::escaped(error));
    body +=
        QStringLiteral("<form method=\"post\" action=\"%1\">"
                       "<input type=\"hidden\" name=\"token\" value=\"%2\">"
                       "<label for=\"password\">新密码（%3 到 %4 个字符）</label>"
                       "<input type=\"password\" id=\"password\" name=\"password\" minlength=\"%3\""
                       " maxlength=\"%4\" autocomplete=\"new-password\" required>"
                       "<label for=\"passwordAgain\">再次输入新密码</label>"
                       "<input type=\"password\" id=\"passwordAgain\" name=\"passwordAgain\""
                       " minlength=\"%3\" maxlength=\"%4\" autocomplete=\"new-password\" required>"
                       "<button type=\"submit\">设置密码</button></form>")
            .arg(kResetPath, ZStoreReply::escaped(token))
            .arg(kMinPasswordLength)
            .arg(kMaxPasswordLength);
    return ZStoreReply::html(httpStatus, QStringLiteral("设置新密码"), body);
}

// Why a password typed on the reset page is refused, empty when it is accepted.
QString typedPasswordRefusal(const QString &password, const QString &again)
{
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return QStringLiteral("密码需要 %1 到 %2 个字符。")
            .arg(kMinPasswordLength)
            .arg(kMaxPasswordLength);
    for (const QChar c : password) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("密码不能包含空格或控制字符。");
    }
    if (password != again)
        return QStringLiteral("两次输入的密码不一致。");
    return QString();
}

ZStoreReply passwordChangedPage()
{
    return ZStoreReply::html(
        200, QStringLiteral("密码已修改"),
        QStringLiteral("<p>新密码已设置，请用新密码登录；此账户之前的所有登录都已结束。</p>"));
}

ZStoreReply activationRefusedPage()
{
    return ZStoreReply::html(
        410, QStringLiteral("链接无效"),
        QStringLiteral("<p>此激活链接无效，或者已经使用过。登录后可以在个人中心重新获取激活"
                       "链接。</p>"));
}

ZStoreReply activationFailedPage()
{
    return ZStoreReply::html(500, QStringLiteral("请稍后再试"),
                             QStringLiteral("<p>商城暂时无法激活此邮箱，请稍后再次打开链接。</p>"));
}

ZStoreReply activatedPage(const QString &email)
{
    return ZStoreReply::html(200, QStringLiteral("邮箱已激活"),
                             QStringLiteral("<p>您的商城账户的邮箱 <b>%1</b> 已激活。</p>")
                                 .arg(ZStoreReply::escaped(email)));
}
// chinese-texts: end
} // namespace

ZUserRoutes::ZUserRoutes(const ZStoreOutbox &outbox, const QString &baseUrl,
                         const ZStoreConfig &config)
    : m_outbox(outbox), m_baseUrl(baseUrl), m_kdfIterations(config.kdfIterations),
      m_reviewer(config.reviewer), m_loginGuard(std::make_unique<ZStoreLoginGuard>()),
      m_registrations(std::make_unique<ZStoreRateLimit>(QStringLiteral("registration"),
                                                        config.addressHourlyLimit, 3600)),
      m_feedback(std::make_unique<ZStoreRateLimit>(QStringLiteral("feedback"),
                                                   config.addressHourlyLimit, 3600))
{ }

void ZUserRoutes::addHashingRoutes(ZStoreHashLane &lane)
{
    lane.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user"));
    lane.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/login"));
    lane.addRoute(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/password/change"));
    lane.addRoute(QStringLiteral("POST"), kResetPath);
    lane.addRoute(QStringLiteral("PUT"),
                  QStringLiteral("/api/v1/user/email/{}/emailVerificationToken"));
    lane.addRoute(QStringLiteral("PUT"),
                  QStringLiteral("/api/v1/user/phone/{}/bindingPhoneVerification"));
    lane.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user/credits/pay/account"));
    lane.addRoute(QStringLiteral("POST"), QStringLiteral("/api/v1/user/credits/withdraw"));
}

ZUserRoutes::~ZUserRoutes() = default;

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
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return updateProfile(request);
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/checked/{}"),
               [this](const ZStoreRequest &, const QStringList &arguments) {
                   return check(CheckKind::Name, arguments.first());
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/email/checked/{}"),
               [this](const ZStoreRequest &, const QStringList &arguments) {
                   return check(CheckKind::EMail, arguments.first());
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/phone/checked/{}"),
               [this](const ZStoreRequest &, const QStringList &arguments) {
                   return check(CheckKind::Phone, arguments.first());
               });
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/password/change"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return changePassword(request);
               });
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/password"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return retrievePassword(request);
               });
    router.add(
        QStringLiteral("GET"), kResetPath,
        [this](const ZStoreRequest &request, const QStringList &) { return resetPage(request); });
    router.add(QStringLiteral("POST"), kResetPath,
               [this](const ZStoreRequest &request, const QStringList &) {
                   return resetPassword(request);
               });
    router.add(QStringLiteral("GET"), QStringLiteral("/api/v1/user/email/activate"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return activateEMail(request);
               });
    router.add(QStringLiteral("PUT"), QStringLiteral("/api/v1/user/email/signUpEmailActiveLink"),
               [this](const ZStoreRequest &request, const QStringList &) {
                   return resendActivation(request);
               });
    router.add(
        QStringLiteral("POST"), QStringLiteral("/api/v1/user/feedback"),
        [this](const ZStoreRequest &request, const QStringList &) { return feedback(request); });
}

QString ZUserRoutes::activationSubject() const
{
    return activationMailSubject();
}

QString ZUserRoutes::activationBody(const QString &email, const QByteArray &token) const
{
    return activationMailBody(email,
                              QStringLiteral("%1/api/v1/user/email/activate?token=%2")
                                  .arg(m_baseUrl, QString::fromLatin1(token)));
}

ZStoreReply ZUserRoutes::registerUser(const ZStoreRequest &request) const
{
    const QString name = ZStoreAccounts::normalisedName(request.field(QStringLiteral("name")));
    const QString email = request.field(QStringLiteral("email"));
    const QString typedPhone = request.field(QStringLiteral("phone"));
    const QString password = request.field(QStringLiteral("password")).toLower();
    const QString levelText = request.field(QStringLiteral("passwordLevel"));

    if (password.isEmpty() || (email.isEmpty() && typedPhone.isEmpty()))
        return ZStoreReply::api(ZStoreStatus::kInsufficientField);
    if (!isPasswordDigest(password))
        return ZStoreReply::api(kPasswordFormat);
    qint64 level = 0;
    if (!levelText.trimmed().isEmpty() &&
        (!ZStoreRequest::readInt(levelText, &level) || level < 0 || level > 100))
        return ZStoreReply::api(kRegisterInputs);
    if (!email.isEmpty() && !isEMail(email))
        return ZStoreReply::api(ZStoreStatus::kInvalidEMail);
    if (!typedPhone.isEmpty() &&
        ZStoreAccounts::kindOf(typedPhone) != ZStoreAccounts::NameKind::Phone)
        return ZStoreReply::api(ZStoreStatus::kInvalidPhone);
    const QString phone =
        typedPhone.isEmpty() ? typedPhone : ZStoreAccounts::storedPhone(typedPhone);
    if (!name.isEmpty() && ZStoreAccounts::kindOf(name) != ZStoreAccounts::NameKind::Name)
        return ZStoreReply::api(kNameLooksLikeEP);
    if (!name.isEmpty() && (!isName(name) || !ZStoreAccounts::isCleanName(name)))
        return ZStoreReply::api(kInvalidName);
    // A phone number counts only with the code this server sent to it for registration.
    const QString phoneCode = request.field(QStringLiteral("verificationToken"));
    if (!phone.isEmpty() && phoneCode.trimmed().isEmpty())
        return ZStoreReply::api(ZStoreStatus::kInvalidToken);

    QSqlDatabase db = ZStoreDatabase::connection();
    bool failed = false;
    if (!name.isEmpty() &&
        (taken(db, "name", name, &failed) ||
         taken(db, "name_key", ZStoreAccounts::nameLook(name), &failed)))
        return ZStoreReply::api(kRepeatUser);
    // The reviewer's name is registered once, by the account that then holds the role.
    const bool reviewerName = !m_reviewer.isEmpty() && !name.isEmpty() &&
        ZStoreAccounts::nameLook(name) == ZStoreAccounts::nameLook(m_reviewer);
    if (reviewerName && ZStoreAccounts::roleAccount(db, ZStoreAccounts::kReviewerRole) >= 0)
        return ZStoreReply::api(kRepeatUser);
    if (!email.isEmpty() && taken(db, "email", email, &failed))
        return ZStoreReply::api(ZStoreStatus::kRepeatEMail);
    if (!phone.isEmpty() && taken(db, "phone", phone, &failed))
        return ZStoreReply::api(ZStoreStatus::kRepeatPhone);
    if (failed)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    // Each registration costs a key derivation and may send a mail: one client address makes
    // a bounded number an hour.
    switch (m_registrations->check(request.remoteAddress)) {
    case ZStoreRateLimit::Result::Taken:
        break;
    case ZStoreRateLimit::Result::Limited:
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);
    case ZStoreRateLimit::Result::Failed:
        return ZStoreReply::api(ZStoreStatus::kDbError);
    }

    const QByteArray salt = ZStoreAccounts::randomBytes(ZStoreAccounts::kSaltBytes);
    const QByteArray key = ZStoreAccounts::deriveKey(password, salt, m_kdfIterations);
    const QByteArray activation = ZStoreAccounts::randomBytes(ZStoreAccounts::kTokenBytes).toHex();
    // The phone's code is used up in the transaction that adds the account; a wrong code is
    // counted there too, with nothing else stored. An account without an e-mail address gets
    // no activation mail.
    bool codeRefused = false;
    // The checks above are made again inside the transaction, which no other write passes:
    // of registrations that race for one name (or one look of a name), address or number, one
    // makes the account and the others are told it is taken.
    QString takenCode;
    const bool stored =
        m_outbox.withMessages([&](QSqlDatabase &tx, QList<ZStoreOutbox::Message> &messages) {
            bool readFailed = false;
            if (!name.isEmpty() &&
                (taken(tx, "name", name, &readFailed) ||
                 taken(tx, "name_key", ZStoreAccounts::nameLook(name), &readFailed)))
                takenCode = kRepeatUser;
            else if (!email.isEmpty() && taken(tx, "email", email, &readFailed))
                takenCode = ZStoreStatus::kRepeatEMail;
            else if (!phone.isEmpty() && taken(tx, "phone", phone, &readFailed))
                takenCode = ZStoreStatus::kRepeatPhone;
            if (readFailed)
                return false;
            if (!takenCode.isEmpty())
                return true;
            if (!phone.isEmpty()) {
                const ZStoreCodes::Check check =
                    ZStoreCodes::consume(tx, -1, ZStoreCodes::kPhoneSignUp, phone, phoneCode);
                if (check == ZStoreCodes::Check::Failed)
                    return false;
                if (check == ZStoreCodes::Check::Refused) {
                    codeRefused = true;
                    return true;
                }
            }
            QSqlQuery insert(tx);
            insert.prepare(QStringLiteral(
                "INSERT INTO accounts (name, name_key, email, phone, salt, iterations,"
                " derived_key, password_level, activation_hash, reg_time)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
            insert.addBindValue(nullWhenEmpty(name));
            insert.addBindValue(nullWhenEmpty(ZStoreAccounts::nameLook(name)));
            insert.addBindValue(nullWhenEmpty(email));
            insert.addBindValue(nullWhenEmpty(phone));
            insert.addBindValue(salt);
            insert.addBindValue(m_kdfIterations);
            insert.addBindValue(key);
            insert.addBindValue(level);
            insert.addBindValue(email.isEmpty() ? QVariant(QVariant::ByteArray)
                                                : QVariant(ZStoreAccounts::tokenHash(activation)));
            insert.addBindValue(QDate::currentDate().toString(Qt::ISODate));
            if (!insert.exec())
                return false;
            const qint64 id = ZStoreDatabase::insertedId(insert);
            if (reviewerName) {
                if (id < 0 || ZStoreAccounts::roleAccount(tx, ZStoreAccounts::kReviewerRole) >= 0 ||
                    !ZStoreAccounts::setRoleAccount(tx, ZStoreAccounts::kReviewerRole, id))
                    return false;
            }
            if (!email.isEmpty())
                messages.append({ ZStoreOutbox::kMail, email, activationSubject(),
                                  activationBody(email, activation) });
            return true;
        });
    if (!stored)
        return ZStoreReply::api(kUserInsertError);
    if (!takenCode.isEmpty())
        return ZStoreReply::api(takenCode);
    if (codeRefused)
        return ZStoreReply::api(ZStoreStatus::kInvalidToken);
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
    // Failed password logins count per account and client address (a name without an account
    // only against the address); a remembered login's token is too long to be guessed.
    const QString &address = request.remoteAddress;
    bool pairRecorded = true;
    if (!byToken) {
        switch (m_loginGuard->admit(account, address, &pairRecorded)) {
        case ZStoreLoginGuard::Verdict::Locked:
            return ZStoreReply::api(kLoginLocked);
        case ZStoreLoginGuard::Verdict::TooSoon:
            return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);
        case ZStoreLoginGuard::Verdict::Allowed:
            break;
        }
    }
    if (account < 0) {
        if (!byToken)
            m_loginGuard->failed(account, address);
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

    // The key derivation runs on the hashing pool, before and outside the write transaction,
    // so parallel logins do not queue on the database's write lock.
    if (!byToken) {
        if (!ZStoreAccounts::checkPassword(db, account, password)) {
            const bool locked = m_loginGuard->failed(account, address);
            return ZStoreReply::api(locked ? kLoginLocked : ZStoreStatus::kLoginPassword);
        }
        m_loginGuard->succeeded(account, address, pairRecorded);
    }

    QByteArray newToken;
    bool refused = false;
    bool done = false;
    if (byToken) {
        done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
            // A remembered login's token is used once: it is replaced by a new one.
            if (ZStoreAccounts::sessionAccount(tx, token) != account) {
                refused = true;
                return false;
            }
            if (!ZStoreAccounts::endSession(tx, token))
                return false;
            newToken = ZStoreAccounts::startSession(tx, account);
            return !newToken.isEmpty();
        });
    } else {
        // A new session is one row that no check depends on: it is added on its own, without
        // the write lock every process's transactions take in turn, so a burst of logins does
        // not queue on it.
        newToken = ZStoreAccounts::startSession(db, account);
        done = !newToken.isEmpty();
    }
    if (refused)
        return ZStoreReply::api(ZStoreStatus::kLoginPassword);
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);

    // The account's name, state and whether it holds the reviewer's role, in one query.
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT name, email_verified, EXISTS (SELECT 1 FROM account_roles WHERE role = ? AND"
        " account_id = accounts.id) FROM accounts WHERE id = ?"));
    query.addBindValue(ZStoreAccounts::kReviewerRole);
    query.addBindValue(account);
    if (!query.exec() || !query.next())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonObject message;
    message.insert(QStringLiteral("id"), double(account));
    message.insert(QStringLiteral("name"), query.value(0).toString());
    message.insert(QStringLiteral("emailVerified"), query.value(1).toInt());
    // The client shows the review page only to the account holding the reviewer's role; the
    // review routes check the role on every request all the same.
    message.insert(QStringLiteral("reviewer"), query.value(2).toBool());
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
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    if (!ZStoreAccounts::endSession(db, token))
        return ZStoreReply::api(ZStoreStatus::kDbError);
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
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    QSqlQuery query(db);
    query.prepare(QStringLiteral(
        "SELECT name, email, phone, avatar, interest, reg_time, birthday, sex, credits,"
        " email_verified, password_level FROM accounts WHERE id = ?"));
    query.addBindValue(account);
    if (!query.exec() || !query.next())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    QJsonObject message;
    message.insert(QStringLiteral("id"), double(account));
    message.insert(QStringLiteral("name"), query.value(0).toString());
    message.insert(QStringLiteral("email"), query.value(1).toString());
    message.insert(QStringLiteral("phone"), query.value(2).toString());
    message.insert(QStringLiteral("avatar"), query.value(3).toString());
    message.insert(QStringLiteral("interest"), query.value(4).toString());
    message.insert(QStringLiteral("regTime"), query.value(5).toString());
    message.insert(QStringLiteral("birthday"), query.value(6).toString());
    message.insert(QStringLiteral("sex"), sexValue(query.value(7)));
    message.insert(QStringLiteral("credits"), query.value(8).toDouble());
    message.insert(QStringLiteral("emailVerified"), query.value(9).toInt());
    message.insert(QStringLiteral("passwordLevel"), query.value(10).toInt());
    message.insert(QStringLiteral("reviewer"),
                   ZStoreAccounts::roleAccount(db, ZStoreAccounts::kReviewerRole) == account);
    return ZStoreReply::api(kProfile, message);
}

// The birthday ("yyyy-MM-dd", or empty for none), the sex (0 or 1) and the name can each be
// left out; a sex left out stays as it was, unset (null in the replies) until the user
// chooses one. An empty name leaves the account's name as it is: a page of an account that has
// no name sends the name empty, and a name once chosen can be changed but not removed.
ZStoreReply ZUserRoutes::updateProfile(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);

    QStringList columns;
    QVariantList values;
    if (request.hasField(QStringLiteral("birthday"))) {
        const QString birthday = request.field(QStringLiteral("birthday")).trimmed();
        if (!birthday.isEmpty()) {
            const QDate date = QDate::fromString(birthday, QStringLiteral("yyyy-MM-dd"));
            if (birthday.size() != 10 || !date.isValid() || date.year() < kMinBirthYear ||
                date > QDate::currentDate())
                return ZStoreReply::api(kRegisterInputs);
        }
        columns << QStringLiteral("birthday");
        values << emptyWhenNull(birthday);
    }
    if (request.hasField(QStringLiteral("sex"))) {
        qint64 sex = -1;
        if (!ZStoreRequest::readInt(request.field(QStringLiteral("sex")), &sex) ||
            (sex != 0 && sex != 1))
            return ZStoreReply::api(kRegisterInputs);
        columns << QStringLiteral("sex");
        values << sex;
    }
    const QString name = ZStoreAccounts::normalisedName(request.field(QStringLiteral("name")));
    if (!name.isEmpty()) {
        const QString refusal = nameRefusal(name);
        if (!refusal.isEmpty())
            return ZStoreReply::api(refusal);
        // The reviewer's name is never taken by a rename: rights go by the account, and a
        // name that reads as the reviewer's would mislead.
        if (!m_reviewer.isEmpty() &&
            ZStoreAccounts::nameLook(name) == ZStoreAccounts::nameLook(m_reviewer) &&
            ZStoreAccounts::roleAccount(db, ZStoreAccounts::kReviewerRole) != account)
            return ZStoreReply::api(kRepeatUser);
        columns << QStringLiteral("name") << QStringLiteral("name_key");
        values << name << ZStoreAccounts::nameLook(name);
    }

    bool nameTaken = false;
    QJsonObject stored;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        if (!name.isEmpty()) {
            QSqlQuery other(tx);
            other.prepare(QStringLiteral(
                "SELECT 1 FROM accounts WHERE (name = ? OR name_key = ?) AND id != ?"));
            other.addBindValue(name);
            other.addBindValue(ZStoreAccounts::nameLook(name));
            other.addBindValue(account);
            if (!other.exec())
                return false;
            if (other.next()) {
                nameTaken = true;
                return false;
            }
        }
        if (!columns.isEmpty()) {
            QSqlQuery update(tx);
            // The column names are this function's own; the values are bound.
            update.prepare(QStringLiteral("UPDATE accounts SET %1 = ? WHERE id = ?")
                               .arg(columns.join(QStringLiteral(" = ?, "))));
            for (const QVariant &value : qAsConst(values))
                update.addBindValue(value);
            update.addBindValue(account);
            if (!update.exec())
                return false;
        }
        QSqlQuery read(tx);
        read.prepare(QStringLiteral("SELECT birthday, sex, name FROM accounts WHERE id = ?"));
        read.addBindValue(account);
        if (!read.exec() || !read.next())
            return false;
        stored.insert(QStringLiteral("birthday"), read.value(0).toString());
        stored.insert(QStringLiteral("sex"), sexValue(read.value(1)));
        stored.insert(QStringLiteral("name"), read.value(2).toString());
        return true;
    });
    if (nameTaken)
        return ZStoreReply::api(kRepeatUser);
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    // The stored values after the change, which the page writes into its account.
    return ZStoreReply::api(kModifyUserInfoSuccess, stored);
}

// A value that registration would refuse gets registration's code for it, so a page never
// reads "registrable" for a value it cannot register.
ZStoreReply ZUserRoutes::check(CheckKind kind, const QString &value) const
{
    const char *column = "name";
    QString checked = value;
    QString registrable = kRegistrableUser;
    QString repeat = kRepeatUser;
    switch (kind) {
    case CheckKind::Name: {
        checked = ZStoreAccounts::normalisedName(value);
        const QString refusal = nameRefusal(checked);
        if (!refusal.isEmpty())
            return ZStoreReply::api(refusal);
        break;
    }
    case CheckKind::EMail:
        if (!isEMail(value))
            return ZStoreReply::api(ZStoreStatus::kInvalidEMail);
        column = "email";
        registrable = kRegistrableEMail;
        repeat = ZStoreStatus::kRepeatEMail;
        break;
    case CheckKind::Phone:
        if (ZStoreAccounts::kindOf(value) != ZStoreAccounts::NameKind::Phone)
            return ZStoreReply::api(ZStoreStatus::kInvalidPhone);
        checked = ZStoreAccounts::storedPhone(value);
        column = "phone";
        registrable = kRegistrablePhone;
        repeat = ZStoreStatus::kRepeatPhone;
        break;
    }
    QSqlDatabase db = ZStoreDatabase::connection();
    bool failed = false;
    const bool isTaken = taken(db, column, checked, &failed) ||
        (kind == CheckKind::Name &&
         taken(db, "name_key", ZStoreAccounts::nameLook(checked), &failed));
    if (failed)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(isTaken ? repeat : registrable);
}

// Both digests come in the body. The login sessions of the account other than the one making
// the change end, remembered logins on other computers included.
ZStoreReply ZUserRoutes::changePassword(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    const QString oldPassword = request.field(QStringLiteral("oldPassword")).toLower();
    const QString newPassword = request.field(QStringLiteral("newPassword")).toLower();
    if (oldPassword.isEmpty() || newPassword.isEmpty())
        return ZStoreReply::api(ZStoreStatus::kInsufficientField);
    if (!isPasswordDigest(oldPassword) || !isPasswordDigest(newPassword))
        return ZStoreReply::api(kPasswordFormat);
    qint64 level = 0;
    if (!readPasswordLevel(request.field(QStringLiteral("passwordLevel")), &level))
        return ZStoreReply::api(kRegisterInputs);
    if (!ZStoreAccounts::checkPassword(db, account, oldPassword))
        return ZStoreReply::api(kPasswordFormat);

    const QByteArray salt = ZStoreAccounts::randomBytes(ZStoreAccounts::kSaltBytes);
    const QByteArray key = ZStoreAccounts::deriveKey(newPassword, salt, m_kdfIterations);
    const QByteArray session = request.cookie(QString::fromLatin1(ZStoreAccounts::kSessionCookie));
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        if (!storePasswordKey(tx, account, salt, m_kdfIterations, key, level))
            return false;
        QSqlQuery sessions(tx);
        sessions.prepare(QStringLiteral("DELETE FROM login_sessions WHERE account_id = ?"
                                        " AND token_hash NOT IN (?, ?)"));
        sessions.addBindValue(account);
        sessions.addBindValue(ZStoreAccounts::tokenHash(session));
        sessions.addBindValue(ZStoreAccounts::legacyTokenHash(session));
        return sessions.exec();
    });
    if (!done)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kModifyPasswordSuccess);
}

// No password travels: the account's e-mail address gets a link to this server's reset page,
// which works once within 30 minutes; a new retrieval replaces the account's unused links.
// The e-mail address wins when both fields are given. No text message leaves this server, so a
// retrieval by phone number mails the link to the account's e-mail address, and an account
// without one cannot be reached: it is answered like an unknown number.
ZStoreReply ZUserRoutes::retrievePassword(const ZStoreRequest &request) const
{
    const QString email = request.field(QStringLiteral("email"));
    const QString typedPhone = request.field(QStringLiteral("phone"));
    if (email.isEmpty() && typedPhone.isEmpty())
        return ZStoreReply::api(ZStoreStatus::kInsufficientField);
    const QString phone = ZStoreAccounts::kindOf(typedPhone) == ZStoreAccounts::NameKind::Phone
        ? ZStoreAccounts::storedPhone(typedPhone)
        : typedPhone;
    const bool byMail = !email.isEmpty();

    QSqlDatabase db = ZStoreDatabase::connection();
    QSqlQuery query(db);
    query.prepare(byMail ? QStringLiteral("SELECT id, email FROM accounts WHERE email = ?")
                         : QStringLiteral("SELECT id, email FROM accounts WHERE phone = ?"));
    query.addBindValue(byMail ? email : phone);
    if (!query.exec())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    if (!query.next())
        return ZStoreReply::api(byMail ? kLoginNoEMail : kLoginNoPhone);
    const qint64 account = query.value(0).toLongLong();
    const QString address = query.value(1).toString();
    if (address.isEmpty())
        return ZStoreReply::api(kLoginNoPhone);
    if (!m_outbox.admit(address, request.remoteAddress))
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);

    const QByteArray token = ZStoreAccounts::randomBytes(ZStoreAccounts::kTokenBytes).toHex();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString subject = resetMailSubject();
    const QString body = resetMailBody(
        address,
        QStringLiteral("%1%2?token=%3").arg(m_baseUrl, kResetPath, QString::fromLatin1(token)));
    const bool stored = m_outbox.mailWith(
        [&](QSqlDatabase &tx) {
            QSqlQuery old(tx);
            old.prepare(QStringLiteral(
                "DELETE FROM password_resets WHERE expires <= ? OR (account_id = ? AND used = 0)"));
            old.addBindValue(now);
            old.addBindValue(account);
            if (!old.exec())
                return false;
            QSqlQuery insert(tx);
            insert.prepare(QStringLiteral("INSERT INTO password_resets (token_hash, account_id,"
                                          " expires, used) VALUES (?, ?, ?, 0)"));
            insert.addBindValue(ZStoreAccounts::tokenHash(token));
            insert.addBindValue(account);
            insert.addBindValue(now + kResetSeconds);
            return insert.exec();
        },
        address, subject, body, kResetSeconds);
    if (!stored)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kResetPasswordSuccess);
}

ZStoreReply ZUserRoutes::resetPage(const ZStoreRequest &request) const
{
    const QString token = request.field(QStringLiteral("token")).toLower();
    QSqlDatabase db = ZStoreDatabase::connection();
    const ResetState state = resetState(db, token);
    if (state != ResetState::Valid)
        return resetRefusal(state);
    return resetForm(200, token, QString());
}

// The page has no script: it posts the typed password itself (the page is served only over
// this server's own origin), and the server makes the digest the program would send for it
// and stores that digest's salted key, as registration does. The token is marked used in the
// same transaction that sets the key, so two posts of one link cannot both succeed; the
// account's login sessions and its other reset links end with it.
ZStoreReply ZUserRoutes::resetPassword(const ZStoreRequest &request) const
{
    const QString token = request.field(QStringLiteral("token")).toLower();
    QSqlDatabase db = ZStoreDatabase::connection();
    const ResetState state = resetState(db, token);
    if (state != ResetState::Valid)
        return resetRefusal(state);
    const QString password = request.field(QStringLiteral("password"));
    const QString refusal =
        typedPasswordRefusal(password, request.field(QStringLiteral("passwordAgain")));
    if (!refusal.isEmpty())
        return resetForm(400, token, refusal);

    const QByteArray salt = ZStoreAccounts::randomBytes(ZStoreAccounts::kSaltBytes);
    const QByteArray key = ZStoreAccounts::deriveKey(clientDigest(password), salt, m_kdfIterations);
    const QByteArray hash = ZStoreAccounts::tokenHash(token.toLatin1());
    const QByteArray legacyHash = ZStoreAccounts::legacyTokenHash(token.toLatin1());
    bool refused = false;
    qint64 account = -1;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        QSqlQuery use(tx);
        use.prepare(QStringLiteral("UPDATE password_resets SET used = 1"
                                   " WHERE token_hash IN (?, ?) AND used = 0 AND expires > ?"));
        use.addBindValue(hash);
        use.addBindValue(legacyHash);
        use.addBindValue(QDateTime::currentSecsSinceEpoch());
        if (!use.exec())
            return false;
        if (use.numRowsAffected() != 1) {
            refused = true;
            return false;
        }
        QSqlQuery owner(tx);
        owner.prepare(
            QStringLiteral("SELECT account_id FROM password_resets WHERE token_hash IN (?, ?)"));
        owner.addBindValue(hash);
        owner.addBindValue(legacyHash);
        if (!owner.exec() || !owner.next())
            return false;
        account = owner.value(0).toLongLong();
        if (!storePasswordKey(tx, account, salt, m_kdfIterations, key, passwordLevel(password)))
            return false;
        QSqlQuery sessions(tx);
        sessions.prepare(QStringLiteral("DELETE FROM login_sessions WHERE account_id = ?"));
        sessions.addBindValue(account);
        if (!sessions.exec())
            return false;
        QSqlQuery others(tx);
        others.prepare(
            QStringLiteral("DELETE FROM password_resets WHERE account_id = ? AND used = 0"));
        others.addBindValue(account);
        return others.exec();
    });
    if (refused)
        return resetRefusal(resetState(db, token));
    if (!done)
        return resetRefusal(ResetState::Failed);
    // The link came to the account's mail: whoever set the password owns the account, and
    // the failed logins of others no longer keep it locked.
    m_loginGuard->clearAccount(account);
    return passwordChangedPage();
}

ZStoreReply ZUserRoutes::activateEMail(const ZStoreRequest &request) const
{
    const QString token = request.field(QStringLiteral("token")).toLower();
    if (!isToken(token))
        return activationRefusedPage();
    const QByteArray hash = ZStoreAccounts::tokenHash(token.toLatin1());
    const QByteArray legacyHash = ZStoreAccounts::legacyTokenHash(token.toLatin1());
    QString email;
    bool unknown = false;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        QSqlQuery query(tx);
        query.prepare(
            QStringLiteral("SELECT id, email FROM accounts WHERE activation_hash IN (?, ?)"));
        query.addBindValue(hash);
        query.addBindValue(legacyHash);
        if (!query.exec())
            return false;
        if (!query.next()) {
            unknown = true;
            return false;
        }
        const qint64 account = query.value(0).toLongLong();
        email = query.value(1).toString();
        QSqlQuery update(tx);
        update.prepare(QStringLiteral("UPDATE accounts SET email_verified = 1,"
                                      " activation_hash = NULL WHERE id = ?"));
        update.addBindValue(account);
        return update.exec();
    });
    if (unknown)
        return activationRefusedPage();
    if (!done)
        return activationFailedPage();
    return activatedPage(email);
}

// A new link replaces the one mailed before. An account whose address is already activated
// gets no mail and the same success code: the page that asks only wants to know that nothing
// is left to do. An account without an e-mail address has nothing to activate.
ZStoreReply ZUserRoutes::resendActivation(const ZStoreRequest &request) const
{
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    if (account < 0)
        return ZStoreReply::api(ZStoreStatus::kNeedLogin);
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT email, email_verified FROM accounts WHERE id = ?"));
    query.addBindValue(account);
    if (!query.exec() || !query.next())
        return ZStoreReply::api(ZStoreStatus::kDbError);
    const QString email = query.value(0).toString();
    if (email.isEmpty())
        return ZStoreReply::api(ZStoreStatus::kInsufficientField);
    if (query.value(1).toInt() != 0)
        return ZStoreReply::api(kResendActivationSuccess);
    if (!m_outbox.admit(email, request.remoteAddress))
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);

    const QByteArray token = ZStoreAccounts::randomBytes(ZStoreAccounts::kTokenBytes).toHex();
    const QString subject = activationSubject();
    const QString body = activationBody(email, token);
    const bool stored = m_outbox.mailWith(
        [&](QSqlDatabase &tx) {
            QSqlQuery update(tx);
            update.prepare(QStringLiteral("UPDATE accounts SET activation_hash = ? WHERE id = ?"));
            update.addBindValue(ZStoreAccounts::tokenHash(token));
            update.addBindValue(account);
            return update.exec();
        },
        email, subject, body);
    if (!stored)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kResendActivationSuccess);
}

// A login is not needed; with one, the feedback keeps the account's id.
ZStoreReply ZUserRoutes::feedback(const ZStoreRequest &request) const
{
    const QString title = request.field(QStringLiteral("title"));
    const QString content = request.field(QStringLiteral("content"));
    const QString contact = request.field(QStringLiteral("contact"));
    if (content.trimmed().isEmpty())
        return ZStoreReply::api(ZStoreStatus::kInsufficientField);
    if (content.size() > kMaxFeedbackContent || title.size() > kMaxFeedbackLine ||
        contact.size() > kMaxFeedbackLine)
        return ZStoreReply::api(kRegisterInputs);
    switch (m_feedback->check(request.remoteAddress)) {
    case ZStoreRateLimit::Result::Taken:
        break;
    case ZStoreRateLimit::Result::Limited:
        return ZStoreReply::api(ZStoreStatus::kOperateTooMuch);
    case ZStoreRateLimit::Result::Failed:
        return ZStoreReply::api(ZStoreStatus::kDbError);
    }
    QSqlDatabase db = ZStoreDatabase::connection();
    const qint64 account = ZStoreAccounts::requestAccount(db, request);
    // The post is stored, and mailed to the operator when an address is set, in one
    // transaction.
    const bool stored = m_outbox.withMessages([&](QSqlDatabase &tx,
                                                  QList<ZStoreOutbox::Message> &messages) {
        QSqlQuery insert(tx);
        insert.prepare(QStringLiteral("INSERT INTO feedback (account_id, title, content,"
                                      " contact, created) VALUES (?, ?, ?, ?, ?)"));
        insert.addBindValue(account >= 0 ? QVariant(account) : QVariant(QVariant::LongLong));
        insert.addBindValue(emptyWhenNull(title));
        insert.addBindValue(content);
        insert.addBindValue(emptyWhenNull(contact));
        insert.addBindValue(QDateTime::currentSecsSinceEpoch());
        if (!insert.exec())
            return false;
        if (!m_outbox.feedbackTo().isEmpty())
            messages.append({ ZStoreOutbox::kMail, m_outbox.feedbackTo(), feedbackSubject(title),
                              feedbackBody(content, contact,
                                           account >= 0 ? QString::number(account) : QString()) });
        return true;
    });
    if (!stored)
        return ZStoreReply::api(ZStoreStatus::kDbError);
    return ZStoreReply::api(kFeedbackSuccess);
}
