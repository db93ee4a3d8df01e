#include "Store/ZUser.h"

#include "Store/StoreExport.h"
#include "Store/ZJsonHelper.h"
#include "Store/ZNetHelper.h"
#include "Store/ZNetworkCookieJar.h"
#include "Store/ZUserHistory.h"
#include "Store/ZUserRecord.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {

const QString kUserPath = QStringLiteral("/api/v1/user");
const QString kEmailPath = QStringLiteral("/api/v1/user/email");
const QString kPhonePath = QStringLiteral("/api/v1/user/phone");
const QString kPasswordPath = QStringLiteral("/api/v1/user/password");
const QString kLogoutPath = QStringLiteral("/api/v1/user/logout");

const QString kDefaultDate = QStringLiteral("2014-08-01");
const QString kNetworkFailure = QStringLiteral("{\"statusCode\":\"s100001\"}");
// The server's own failure (a database it could not reach).
const QString kServerFailure = QStringLiteral("s121000");
const QString kSessionCookie = QStringLiteral("zekra_session");

const QString kLoginSucceeded = QStringLiteral("s000002");
const QString kLoginNeeded = QStringLiteral("s110001");
const QString kProfileDelivered = QStringLiteral("s000004");

// The members of a profile reply the account takes; the login state, the password, the id,
// the reply channel and the two login choices are the client's own and never come from it.
const QStringList kProfileKeys = {
    QStringLiteral("name"),          QStringLiteral("avatar"),        QStringLiteral("email"),
    QStringLiteral("interest"),      QStringLiteral("regTime"),       QStringLiteral("birthday"),
    QStringLiteral("phone"),         QStringLiteral("sex"),           QStringLiteral("credits"),
    QStringLiteral("emailVerified"), QStringLiteral("passwordLevel"),
};

using Fields = QList<QPair<QString, QString>>;

QString enc(const QString &value)
{
    return ZNetHelper::encoded(value);
}

// The "message" object of a reply, or an empty object with ok false when the reply is not a
// JSON object or its message is not an object.
QJsonObject messageOf(const QByteArray &reply, bool *ok)
{
    const QJsonDocument document = QJsonDocument::fromJson(reply);
    const QJsonValue message = document.object().value(QStringLiteral("message"));
    *ok = document.isObject() && message.isObject();
    return message.toObject();
}

QString hardId()
{
    return netHelper().hardId();
}

} // namespace

ZUser::ZUser(QObject *parent)
    : QObject(parent), m_cookieJar(new ZNetworkCookieJar(this)), m_history(new ZUserHistory(this))
{
    // The network manager is made with the first request (see request()): making one starts
    // Qt's network configuration scan, which start-up does not need to wait for.
}

ZUser::~ZUser()
{
    // A running reply reports nothing once the account goes.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply.data();
    }
    delete m_history;
    m_history = nullptr;
}

bool ZUser::initialize()
{
    m_initialized = true;
    readConfig();
    return true;
}

void ZUser::uninitialize()
{
    m_initialized = false;
}

void ZUser::setUid(qint64 uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit userInfoChanged();
}

void ZUser::setLoginNEP(const QString &loginNEP)
{
    if (loginNEP == m_loginNEP)
        return;
    m_loginNEP = loginNEP;
    emit userInfoChanged();
}

void ZUser::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit userInfoChanged();
}

void ZUser::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit userInfoChanged();
}

void ZUser::setPasswordLevel(int passwordLevel)
{
    if (passwordLevel == m_passwordLevel)
        return;
    m_passwordLevel = passwordLevel;
    emit userInfoChanged();
}

void ZUser::setPasswordLength(int passwordLength)
{
    if (passwordLength == m_passwordLength)
        return;
    m_passwordLength = passwordLength;
    emit userInfoChanged();
}

void ZUser::setAvatar(const QString &avatar)
{
    if (avatar == m_avatar)
        return;
    m_avatar = avatar;
    emit userInfoChanged();
}

void ZUser::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit userInfoChanged();
}

void ZUser::setInterest(const QString &interest)
{
    if (interest == m_interest)
        return;
    m_interest = interest;
    emit userInfoChanged();
}

void ZUser::setRegTime(const QString &regTime)
{
    if (regTime == m_regTime)
        return;
    m_regTime = regTime;
    emit userInfoChanged();
}

void ZUser::setBirthday(const QString &birthday)
{
    if (birthday == m_birthday)
        return;
    m_birthday = birthday;
    emit userInfoChanged();
}

void ZUser::setPhone(const QString &phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    emit userInfoChanged();
}

void ZUser::setSex(int sex)
{
    if (sex != 0 && sex != 1)
        sex = SexUnset;
    if (sex == m_sex)
        return;
    m_sex = sex;
    emit userInfoChanged();
}

void ZUser::setCredits(double credits)
{
    if (credits == m_credits)
        return;
    m_credits = credits;
    emit userInfoChanged();
}

void ZUser::setEmailVerified(int emailVerified)
{
    if (emailVerified == m_emailVerified)
        return;
    m_emailVerified = emailVerified;
    emit userInfoChanged();
}

void ZUser::setLogined(bool logined)
{
    if (logined == m_logined)
        return;
    m_logined = logined;
    if (logined)
        writeConfig();
    else
        reset();
    emit userInfoChanged();
}

void ZUser::setAutoLogin(bool autoLogin)
{
    if (autoLogin == m_autoLogin)
        return;
    m_autoLogin = autoLogin;
    if (autoLogin && !m_rememberPassword) {
        m_rememberPassword = true;
        emit userInfoChanged();
    }
    emit userInfoChanged();
}

void ZUser::setRememberPassword(bool rememberPassword)
{
    if (rememberPassword == m_rememberPassword)
        return;
    m_rememberPassword = rememberPassword;
    if (!rememberPassword) {
        setAutoLogin(false);
        // The current user's remembered login is forgotten at once, not at the next login.
        ZUserRecord *record = m_history->find(m_loginNEP);
        if (record && !record->token().isEmpty()) {
            record->setToken(QString());
            m_history->write(userConfigPath(), hardId());
        }
    }
    emit userInfoChanged();
}

void ZUser::setReplyInfo(const QString &replyInfo)
{
    // The session ends before the pages see the reply: a page that answers it finds the user
    // logged out already. The login dialog that says so opens after the pages had the reply.
    const bool expired = m_logined && ZJsonHelper::statusCodeOf(replyInfo.toUtf8()) == kLoginNeeded;
    if (expired)
        endSession();
    m_replyInfo = replyInfo;
    emit replyInfoChanged();
    if (expired)
        emit sessionExpired();
}

void ZUser::expireSession()
{
    if (!m_logined)
        return;
    endSession();
    emit sessionExpired();
}

void ZUser::endSession()
{
    qDebug() << "session expired";
    logoutLocally();
    // The refused session's token is of no further use: the next start does not replay it.
    writeConfig();
    emit userInfoChanged();
}

QList<QObject *> ZUser::historyUsers() const
{
    QList<QObject *> list;
    for (ZUserRecord *record : m_history->records())
        list.append(record);
    return list;
}

void ZUser::reset()
{
    // The values a user sets in the profile read as not set, never as a made-up choice.
    m_birthday.clear();
    m_sex = SexUnset;
    m_regTime = kDefaultDate;
    // "记住密码" and "自动登录" stay as the user left them: nothing ticks them on its own.
    m_passwordLevel = 0;
    m_interest.clear();
    m_phone.clear();
    m_avatar.clear();
    m_email.clear();
    m_credits = 0;
    m_reviewer = false;
}

void ZUser::logoutLocally()
{
    m_logined = false;
    reset();
}

// Requests.

void ZUser::login(const QString &nep, const QString &passwd, int passwordLength)
{
    if (nep.isEmpty())
        return;
    const ZUserRecord *record = m_history->find(nep);
    const bool tokenLogin = record && !record->token().isEmpty() && passwd == record->token();
    m_loginNEP = nep;
    m_password = tokenLogin ? QString() : passwd;
    m_passwordLength = passwordLength;
    emit userInfoChanged();
    const QString content = ZNetHelper::formText(
        { { QStringLiteral("nep"), nep },
          { tokenLogin ? QStringLiteral("token") : QStringLiteral("password"), passwd } });
    request(netHelper().packageServiceHost(), kUserPath + QStringLiteral("/login"), RT_PUT, content,
            tokenLogin ? nep : QString());
}

void ZUser::logout()
{
    if (!m_logined)
        return;
    request(kLogoutPath, RT_PUT, QString());
    logoutLocally();
    m_rememberPassword = false;
    m_autoLogin = false;
    // The remembered login of this user ends with the session.
    writeConfig();
    emit userInfoChanged();
}

void ZUser::registerUser(const QString &name, const QString &passwd, const QString &email,
                         const QString &phone, int passwdLevel, int passwdLength)
{
    registerUser(name, passwd, email, phone, passwdLevel, passwdLength, QString());
}

void ZUser::registerUser(const QString &name, const QString &passwd, const QString &email,
                         const QString &phone, int passwdLevel, int passwdLength,
                         const QString &phoneToken)
{
    if (email.isEmpty() && phone.isEmpty()) {
        qDebug() << "Need more fields";
        return;
    }
    m_name = name;
    m_email = email;
    m_phone = phone;
    m_password = passwd;
    m_passwordLength = passwdLength;
    m_passwordLevel = passwdLevel;
    request(
        kUserPath, RT_POST,
        ZNetHelper::formText({ { QStringLiteral("phone"), phone },
                               { QStringLiteral("email"), email },
                               { QStringLiteral("name"), name },
                               { QStringLiteral("password"), passwd },
                               { QStringLiteral("passwordLevel"), QString::number(passwdLevel) },
                               { QStringLiteral("verificationToken"), phoneToken } }));
}

void ZUser::checkedUser(const QString &name)
{
    request(kUserPath + QStringLiteral("/checked/") + enc(name), RT_GET, QString());
}

void ZUser::checkedEMail(const QString &email)
{
    request(kEmailPath + QStringLiteral("/checked/") + enc(email), RT_GET, QString());
}

void ZUser::checkedPhone(const QString &phone)
{
    request(kPhonePath + QStringLiteral("/checked/") + enc(phone), RT_GET, QString());
}

void ZUser::retrievePassword(const QString &phone, const QString &mail)
{
    if (phone.isEmpty() && mail.isEmpty())
        return;
    request(kPasswordPath + QStringLiteral("/?phone=%1&email=%2").arg(enc(phone), enc(mail)),
            RT_PUT, QString());
}

void ZUser::modifyPassword(const QString &oldPassword, const QString &newPassword,
                           int passwordLevel)
{
    request(kPasswordPath + QStringLiteral("/change"), RT_PUT,
            ZNetHelper::formText(
                { { QStringLiteral("oldPassword"), oldPassword },
                  { QStringLiteral("newPassword"), newPassword },
                  { QStringLiteral("passwordLevel"), QString::number(passwordLevel) } }));
}

void ZUser::modifyMail(const QString &validMa, const QString &newMail)
{
    if (!m_logined)
        return;
    request(kEmailPath + QLatin1Char('/') + enc(newMail) + QStringLiteral("?token=") + enc(validMa),
            RT_PUT, QString());
}

void ZUser::requestModifyMailVerification(const QString &newMail, const QString &passwordDigest)
{
    if (!m_logined)
        return;
    request(kEmailPath + QLatin1Char('/') + enc(newMail) +
                QStringLiteral("/emailVerificationToken"),
            RT_PUT, ZNetHelper::formText({ { QStringLiteral("password"), passwordDigest } }));
}

void ZUser::modifyPhone(const QString &validMa, const QString &newPhone)
{
    if (!m_logined)
        return;
    request(kPhonePath + QLatin1Char('/') + enc(newPhone) + QStringLiteral("?token=") +
                enc(validMa),
            RT_PUT, QString());
}

void ZUser::requestPhoneVerification(const QString &phone)
{
    if (!m_logined)
        return;
    request(kPhonePath + QLatin1Char('/') + enc(phone) + QStringLiteral("/phoneVerificationToken"),
            RT_PUT, QString());
}

void ZUser::requestBindingPhoneVerification(const QString &phone, const QString &passwordDigest)
{
    if (!m_logined)
        return;
    request(kPhonePath + QLatin1Char('/') + enc(phone) +
                QStringLiteral("/bindingPhoneVerification"),
            RT_PUT, ZNetHelper::formText({ { QStringLiteral("password"), passwordDigest } }));
}

void ZUser::requestSignUpPhoneVerification(const QString &phone)
{
    request(kPhonePath + QStringLiteral("/signup-verification?phone=") + enc(phone), RT_PUT,
            QString());
}

void ZUser::requestSignUpEMailActiveLink()
{
    if (!m_logined)
        return;
    request(kEmailPath + QStringLiteral("/signUpEmailActiveLink"), RT_PUT, QString());
}

void ZUser::modifyAlipay(const QString &alipay, const QString &alipayName, const QString &validMa,
                         const QString &passwordDigest)
{
    if (!m_logined)
        return;
    request(kUserPath + QStringLiteral("/credits/pay/account"), RT_POST,
            ZNetHelper::formText({ { QStringLiteral("alipayId"), alipay },
                                   { QStringLiteral("alipayName"), alipayName },
                                   { QStringLiteral("validMa"), validMa },
                                   { QStringLiteral("password"), passwordDigest } }));
}

void ZUser::updateBaseUserInfo(const QString &birthday, int sex, const QString &name)
{
    if (!m_logined)
        return;
    // A sex the user did not choose is not sent: the server keeps it unset.
    const QString sexField = sex == 0 || sex == 1 ? QStringLiteral("&sex=%1").arg(sex) : QString();
    request(kUserPath +
                QStringLiteral("?birthday=%1%2&name=%3").arg(enc(birthday), sexField, enc(name)),
            RT_PUT, QString());
}

void ZUser::requestBaseUserInfo()
{
    if (!m_logined)
        return;
    request(kUserPath + QLatin1Char('/'), RT_GET, QString());
}

void ZUser::purchasePackage(const QString &packageId)
{
    if (!m_logined)
        return;
    request(kUserPath + QStringLiteral("/credits/packageCredits/") + enc(packageId), RT_PUT,
            QString());
}

void ZUser::recharge(const QString &payWay, double count)
{
    if (!m_logined)
        return;
    request(kUserPath + QStringLiteral("/credits/pay"), RT_POST,
            ZNetHelper::formText({ { QStringLiteral("payWay"), payWay },
                                   { QStringLiteral("count"), QString::number(count, 'g', 6) } }));
}

void ZUser::requestPayStatus(const QString &billNo)
{
    request(kUserPath + QStringLiteral("/credits/pay/") + enc(billNo), RT_GET, QString());
}

void ZUser::withdraw(int amount, const QString &validMa, const QString &passwordDigest)
{
    if (!m_logined)
        return;
    request(kUserPath + QStringLiteral("/credits/withdraw"), RT_POST,
            ZNetHelper::formText({ { QStringLiteral("amount"), QString::number(amount) },
                                   { QStringLiteral("validMa"), validMa },
                                   { QStringLiteral("password"), passwordDigest } }));
}

void ZUser::postFeedback(const QString &title, const QString &content, const QString &contact)
{
    request(kUserPath + QStringLiteral("/feedback"), RT_POST,
            ZNetHelper::formText({ { QStringLiteral("title"), title },
                                   { QStringLiteral("content"), content },
                                   { QStringLiteral("contact"), contact } }));
}

void ZUser::requestLE(const QString &path)
{
    request(path, RT_GET, QString());
}

QString ZUser::cryptoPassword(const QString &password) const
{
    if (password.size() < 2)
        return QString();
    return QString::fromLatin1(
        QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString ZUser::userProtocol()
{
    if (m_protocol.isEmpty()) {
        const QString folder = g_engine
            ? g_engine->configPath()
            : QCoreApplication::applicationDirPath() + QStringLiteral("/config/");
        QFile file(folder + QStringLiteral("userProtocol.txt"));
        if (file.open(QIODevice::ReadOnly))
            m_protocol = QString::fromUtf8(file.readAll());
    }
    qDebug() << "protocal" << m_protocol.size() << "characters";
    return m_protocol;
}

// The remembered users.

QString ZUser::passwordOfNEP(const QString &nep) const
{
    const ZUserRecord *record = m_history->find(nep);
    return record ? record->token() : QString();
}

void ZUser::changeUser(const QString &nep)
{
    changeUser(m_history->find(nep));
}

void ZUser::changeUser(bool next)
{
    changeUser(m_history->neighbour(m_loginNEP, next));
}

void ZUser::changeUser(ZUserRecord *record)
{
    if (!record)
        return;
    // Taken as they are: the setters would forget a remembered login of the user shown
    // before.
    m_loginNEP = record->loginNEP();
    m_passwordLength = record->passwordLength();
    m_rememberPassword = record->rememberPassword();
    m_autoLogin = record->autoLogin();
    emit userInfoChanged();
}

void ZUser::deleteHistoryUser(const QString &nep)
{
    if (!m_history->remove(nep))
        return;
    if (nep == m_loginNEP && !m_logined)
        m_loginNEP.clear();
    // Only the list changes: the current user's record keeps its remembered login.
    m_history->write(userConfigPath(), hardId());
    emit historyUsersChanged();
    emit userInfoChanged();
}

QString ZUser::userConfigPath()
{
    const QString folder = g_engine
        ? g_engine->userFolder()
        : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
            QStringLiteral("/Kestrow");
    return folder + QStringLiteral("/userConfig.dat");
}

void ZUser::readConfig()
{
    m_history->read(userConfigPath(), hardId());
    emit historyUsersChanged();
    if (m_history->isEmpty())
        return;
    const ZUserRecord *first = m_history->records().first();
    m_rememberPassword = false;
    m_autoLogin = false;
    m_loginNEP = first->loginNEP();
    if (!first->rememberPassword()) {
        emit userInfoChanged();
        return;
    }
    m_rememberPassword = true;
    m_passwordLength = first->passwordLength();
    m_autoLogin = first->autoLogin();
    emit userInfoChanged();
    // A remembered login without a token (ended by a logout) waits for the password.
    if (m_autoLogin && !first->token().isEmpty())
        login(m_loginNEP, first->token(), m_passwordLength);
}

void ZUser::writeConfig()
{
    if (m_loginNEP.isEmpty())
        return;
    if (m_logined) {
        ZUserHistory::Account account;
        account.logined = true;
        account.loginNEP = m_loginNEP;
        account.rememberPassword = m_rememberPassword;
        account.autoLogin = m_autoLogin;
        account.passwordLength = m_passwordLength;
        account.token = m_rememberPassword ? m_token : QString();
        account.uid = m_uid;
        m_history->update(account, QDateTime::currentDateTime());
    } else {
        // Logged out: the user's token is forgotten with the password, and so are 记住密码
        // and 自动登录, which would otherwise show ticked over an empty password field.
        ZUserRecord *record = m_history->find(m_loginNEP);
        if (!record)
            return;
        record->setToken(QString());
        record->setRememberPassword(false);
        record->setAutoLogin(false);
        m_password.clear();
    }
    m_history->write(userConfigPath(), hardId());
}

// The request machinery.

void ZUser::cancelRequest()
{
    if (!m_reply)
        return;
    m_aborted = true;
    m_reply->abort();
}

void ZUser::request(const QString &path, int rt, const QString &content)
{
    request(netHelper().packageServiceHost(), path, rt, content);
}

void ZUser::request(const QString &host, const QString &path, int rt, const QString &content,
                    const QString &tokenLoginNEP)
{
    if (m_reply || m_hasPending) {
        // The newest request replaces a waiting one; it goes once the running one has ended,
        // from the event loop, so a burst of requests sends only its last.
        const bool scheduled = m_hasPending;
        m_pending = Pending { host, path, rt, content, tokenLoginNEP };
        m_hasPending = true;
        qDebug() << "One request is running";
        if (m_reply) {
            m_aborted = true;
            m_reply->abort();
        } else if (!scheduled) {
            QMetaObject::invokeMethod(this, &ZUser::slotFinished, Qt::QueuedConnection);
        }
        return;
    }
    if (host.isEmpty() && netHelperPtr() && netHelperPtr()->lookupRunning()) {
        // The server's address is still being looked up (at start-up, the remembered login):
        // the request goes out once the look-up answered, or fails then.
        m_pending = Pending { host, path, rt, content, tokenLoginNEP };
        m_hasPending = true;
        if (!m_waitingForHost) {
            m_waitingForHost = true;
            netHelperPtr()->whenAddressKnown(this, [this] {
                m_waitingForHost = false;
                if (m_reply || !m_hasPending)
                    return;
                Pending pending = m_pending;
                m_pending = Pending();
                m_hasPending = false;
                if (pending.host.isEmpty() && netHelperPtr())
                    pending.host = netHelperPtr()->packageServiceHost();
                request(pending.host, pending.path, pending.rt, pending.content,
                        pending.tokenLoginNEP);
            });
        }
        return;
    }
    if (host.isEmpty()) {
        qDebug() << "can't connect to server";
        QMetaObject::invokeMethod(
            this, [this] { setReplyInfo(kNetworkFailure); }, Qt::QueuedConnection);
        return;
    }
    qDebug() << "request" << host << ZNetHelper::loggedPath(path);
    m_buffer.clear();
    m_aborted = false;
    m_runningTokenLoginNEP = tokenLoginNEP;

    QNetworkRequest networkRequest = ZNetHelper::buildRequest(host, path);
    // The session cookie goes only while logged in, and with the logout that ends it.
    if (!m_logined && path != kLogoutPath)
        networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute,
                                    QNetworkRequest::Manual);
    if (!m_manager) {
        // The manager takes the jar as its child; both live as long as the account.
        m_manager = new QNetworkAccessManager(this);
        m_manager->setCookieJar(m_cookieJar);
    }
    QNetworkReply *reply =
        ZNetHelper::sendRequest(m_manager, networkRequest, rt, content.toUtf8(),
                                QStringLiteral("application/x-www-form-urlencoded"));
    m_reply = reply;
    followReply(reply, this, &ZUser::slotReadyRead, &ZUser::slotFinished);
}

void ZUser::slotReadyRead()
{
    if (m_reply && sender() == m_reply)
        m_buffer.append(m_reply->readAll());
}

void ZUser::slotFinished()
{
    // Also called from the event loop to send a waiting request when none runs.
    if (QNetworkReply *reply = takeFinishedReply(m_reply, sender(), this)) {
        if (m_aborted) {
            m_aborted = false;
        } else {
            m_buffer.append(reply->readAll());
            const QVariant redirect = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
            if (reply->error() != QNetworkReply::NoError) {
                qDebug() << "Request failed:" << reply->error()
                         << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
                m_buffer.clear();
                m_runningTokenLoginNEP.clear();
                setReplyInfo(kNetworkFailure);
            } else if (redirect.isValid()) {
                qDebug() << "redirection url" << redirect.toUrl().toString(QUrl::RemoveQuery);
            } else {
                parseResponse();
            }
        }
        if (!m_reply) {
            m_buffer.clear();
            m_runningTokenLoginNEP.clear();
            if (m_hasPending)
                QMetaObject::invokeMethod(this, &ZUser::slotFinished, Qt::QueuedConnection);
        }
        return;
    }
    if (m_reply || !m_hasPending)
        return;
    const Pending pending = m_pending;
    m_pending = Pending();
    m_hasPending = false;
    request(pending.host, pending.path, pending.rt, pending.content, pending.tokenLoginNEP);
}

void ZUser::parseResponse()
{
    // Taken out first: a page may start the next request while this reply is reported.
    const QByteArray buffer = m_buffer;
    const QString tokenLoginNEP = m_runningTokenLoginNEP;
    m_buffer.clear();
    m_runningTokenLoginNEP.clear();
    if (buffer.isEmpty())
        return;
    const QString code = ZJsonHelper::statusCodeOf(buffer);
    qDebug() << "user reply" << code;
    // The server could not answer (its database was away): a failure to reach the store, shown
    // as such with its retry, never taken for an answer about the account.
    if (code == kServerFailure) {
        setReplyInfo(kNetworkFailure);
        return;
    }
    const QString text = QString::fromUtf8(buffer);

    const bool tokenRefused = !tokenLoginNEP.isEmpty() && code != kLoginSucceeded;
    // A login refusal (s1102xx, or the token is unknown or expired), not a failure of the
    // server: the user is asked to log in again.
    const bool tokenExpired = tokenRefused &&
        (code.startsWith(QLatin1String("s1102")) || code == kLoginNeeded ||
         code == QLatin1String("s110112"));
    // Only a refusal ends the remembered login; any other answer leaves it for the next try.
    if (tokenExpired) {
        // The server refused the remembered token: it is of no further use.
        if (ZUserRecord *record = m_history->find(tokenLoginNEP)) {
            record->setToken(QString());
            m_history->write(userConfigPath(), hardId());
        }
    }

    if (code == kLoginSucceeded) {
        bool ok = false;
        const QJsonObject message = messageOf(buffer, &ok);
        if (!ok)
            return;
        m_name = message.value(QStringLiteral("name")).toString();
        m_uid = qint64(message.value(QStringLiteral("id")).toDouble(-1));
        m_emailVerified = message.value(QStringLiteral("emailVerified")).toInt(0);
        m_reviewer = message.value(QStringLiteral("reviewer")).toBool(false);
        m_token.clear();
        for (const QNetworkCookie &cookie : m_cookieJar->cookies()) {
            if (cookie.name() == kSessionCookie.toLatin1())
                m_token = QString::fromLatin1(cookie.value());
        }
        m_logined = true;
        // Also when already logged in: a login replaces the session's token.
        writeConfig();
        emit userInfoChanged();
        setReplyInfo(text);
        emit loggedIn();
    } else if (code == kProfileDelivered) {
        bool ok = false;
        const QJsonObject message = messageOf(buffer, &ok);
        if (!ok)
            return;
        // A value the user never set comes as null (or not at all): it reads as not set,
        // never as what the account showed before.
        QJsonObject values = message;
        const QJsonValue sex = message.value(QStringLiteral("sex"));
        values.insert(QStringLiteral("sex"), sex.isDouble() ? sex : QJsonValue(SexUnset));
        values.insert(QStringLiteral("birthday"),
                      message.value(QStringLiteral("birthday")).toString());
        objectFromJson<ZUser>(values, this, kProfileKeys);
        // A server that does not say names no reviewer.
        m_reviewer = message.value(QStringLiteral("reviewer")).toBool(false);
        emit userInfoChanged();
        setReplyInfo(text);
    } else {
        // A "login needed" reply logs out through the reply channel.
        setReplyInfo(text);
        // The user typed no password: a refused remembered login is an expired one.
        if (tokenExpired)
            emit sessionExpired();
    }
}
