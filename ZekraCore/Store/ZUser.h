#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;
class ZNetworkCookieJar;
class ZUserHistory;
class ZUserRecord;

// The user account: login, registration, password, profile, credits and feedback requests to
// the store server, and the users remembered on this machine. QML singleton "User".
//
// At most one request runs; a request made while one runs aborts it (the aborted one reports
// nothing) and of several such requests only the last is sent. Every reply reaches the reply
// channel replyInfo, where the store pages read its "statusCode"; a failed request, also one
// without a known server address, answers {"statusCode":"s100001"} there from the event loop.
// Operations that need a login do nothing while logged out.
class ZEKRACORE_EXPORT ZUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 uid READ uid WRITE setUid NOTIFY userInfoChanged)
    Q_PROPERTY(QString loginNEP READ loginNEP WRITE setLoginNEP NOTIFY userInfoChanged)
    Q_PROPERTY(bool logined READ logined WRITE setLogined NOTIFY userInfoChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY userInfoChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY userInfoChanged)
    Q_PROPERTY(int passwordLevel READ passwordLevel WRITE setPasswordLevel NOTIFY userInfoChanged)
    Q_PROPERTY(
        int passwordLength READ passwordLength WRITE setPasswordLength NOTIFY userInfoChanged)
    Q_PROPERTY(QString avatar READ avatar WRITE setAvatar NOTIFY userInfoChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY userInfoChanged)
    Q_PROPERTY(QString interest READ interest WRITE setInterest NOTIFY userInfoChanged)
    Q_PROPERTY(QString regTime READ regTime WRITE setRegTime NOTIFY userInfoChanged)
    Q_PROPERTY(QString birthday READ birthday WRITE setBirthday NOTIFY userInfoChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY userInfoChanged)
    Q_PROPERTY(int sex READ sex WRITE setSex NOTIFY userInfoChanged)
    Q_PROPERTY(double credits READ credits WRITE setCredits NOTIFY userInfoChanged)
    Q_PROPERTY(int emailVerified READ emailVerified WRITE setEmailVerified NOTIFY userInfoChanged)
    // The server named this account its reviewer (login and profile replies).
    Q_PROPERTY(bool reviewer READ reviewer NOTIFY userInfoChanged)
    Q_PROPERTY(QString replyInfo READ replyInfo WRITE setReplyInfo NOTIFY replyInfoChanged)
    Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin NOTIFY userInfoChanged)
    Q_PROPERTY(bool rememberPassword READ rememberPassword WRITE setRememberPassword NOTIFY
                   userInfoChanged)
    Q_PROPERTY(QList<QObject *> historyUsers READ historyUsers NOTIFY historyUsersChanged)
public:
    explicit ZUser(QObject *parent = nullptr);
    ~ZUser() override;

    // Reads the saved users file and starts the remembered user's login when both choices
    // are set.
    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }
    bool isValid() const { return true; }
    bool reviewer() const { return m_reviewer; }

    // Account id from the store server; -1 until a login reply gives one.
    qint64 uid() const { return m_uid; }
    void setUid(qint64 uid);
    // The name, e-mail or phone used to log in.
    QString loginNEP() const { return m_loginNEP; }
    void setLoginNEP(const QString &loginNEP);
    bool logined() const { return m_logined; }
    // true writes the saved users file; false resets the profile.
    void setLogined(bool logined);
    // May be empty while logged in: a user registered by e-mail has no name until it is set.
    QString name() const { return m_name; }
    void setName(const QString &name);
    // The digest of a password typed in this run of the program; empty after a remembered
    // login. Never written to a file or a log.
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    int passwordLevel() const { return m_passwordLevel; }
    void setPasswordLevel(int passwordLevel);
    // Characters of the clear password: the login page draws that many placeholders.
    int passwordLength() const { return m_passwordLength; }
    void setPasswordLength(int passwordLength);
    QString avatar() const { return m_avatar; }
    void setAvatar(const QString &avatar);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString interest() const { return m_interest; }
    void setInterest(const QString &interest);
    QString regTime() const { return m_regTime; }
    void setRegTime(const QString &regTime);
    // "yyyy-MM-dd"; empty while the user has not set one.
    QString birthday() const { return m_birthday; }
    void setBirthday(const QString &birthday);
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    // 1 male, 0 female, SexUnset while the user has not chosen; a write of another value
    // stores SexUnset.
    static constexpr int SexUnset = -1;
    int sex() const { return m_sex; }
    void setSex(int sex);
    double credits() const { return m_credits; }
    void setCredits(double credits);
    // 0 while the e-mail address is not verified.
    int emailVerified() const { return m_emailVerified; }
    void setEmailVerified(int emailVerified);
    // true also turns rememberPassword on.
    bool autoLogin() const { return m_autoLogin; }
    void setAutoLogin(bool autoLogin);
    // false also turns autoLogin off and forgets the current user's remembered token.
    bool rememberPassword() const { return m_rememberPassword; }
    void setRememberPassword(bool rememberPassword);

    // The reply channel of the store pages: the text of the last reply. Every write is
    // reported, also one that repeats the previous text; a reply whose "statusCode" is
    // "s110001" (login needed) ends the session first (expireSession).
    QString replyInfo() const { return m_replyInfo; }
    void setReplyInfo(const QString &replyInfo);

    // The remembered users, newest login first.
    QList<QObject *> historyUsers() const;

    // The account's cookies: the login reply's session cookie lands here, and every store
    // client copies them before it sends while the user is logged in. Owned by the account.
    ZNetworkCookieJar *cookieJar() const { return m_cookieJar; }

    // Requests. Values are percent-encoded into paths and bodies.
    // passwd is a digest from cryptoPassword, or the token passwordOfNEP gave for nep: a
    // token is sent as "token=" and leaves password empty. Nothing for an empty nep.
    Q_INVOKABLE void login(const QString &nep, const QString &passwd, int passwordLength);
    // Leaves the logged-in state at once and tells the server; nothing while logged out. The
    // account's token, 记住密码 and 自动登录 are forgotten with it.
    Q_INVOKABLE void logout();
    // The server no longer knows the session: logs out here without asking the server,
    // forgets the remembered token and emits sessionExpired(). Nothing while logged out.
    Q_INVOKABLE void expireSession();
    // Nothing (log "Need more fields") when both email and phone are empty. Does not log in.
    Q_INVOKABLE void registerUser(const QString &name, const QString &passwd, const QString &email,
                                  const QString &phone, int passwdLevel, int passwdLength);
    Q_INVOKABLE void registerUser(const QString &name, const QString &passwd, const QString &email,
                                  const QString &phone, int passwdLevel, int passwdLength,
                                  const QString &phoneToken);
    Q_INVOKABLE void checkedUser(const QString &name);
    Q_INVOKABLE void checkedEMail(const QString &email);
    Q_INVOKABLE void checkedPhone(const QString &phone);
    // Asks the server to mail a link that sets a new password; nothing when both are empty.
    Q_INVOKABLE void retrievePassword(const QString &phone, const QString &mail);
    // Sends both digests in the body; the server checks the old one.
    Q_INVOKABLE void modifyPassword(const QString &oldPassword, const QString &newPassword,
                                    int passwordLevel);
    Q_INVOKABLE void modifyMail(const QString &validMa, const QString &newMail);
    // passwordDigest is the digest of the password typed on the page; the server checks it
    // before it mails a code to the new address.
    Q_INVOKABLE void requestModifyMailVerification(const QString &newMail,
                                                   const QString &passwordDigest);
    Q_INVOKABLE void modifyPhone(const QString &validMa, const QString &newPhone);
    Q_INVOKABLE void requestPhoneVerification(const QString &phone);
    // passwordDigest as for requestModifyMailVerification; the code goes to the new number.
    Q_INVOKABLE void requestBindingPhoneVerification(const QString &phone,
                                                     const QString &passwordDigest);
    Q_INVOKABLE void requestSignUpPhoneVerification(const QString &phone);
    Q_INVOKABLE void requestSignUpEMailActiveLink();
    // passwordDigest: the digest of the password the user typed to confirm.
    Q_INVOKABLE void modifyAlipay(const QString &alipay, const QString &alipayName,
                                  const QString &validMa, const QString &passwordDigest);
    // sex 1 or 0 is sent; any other value (SexUnset: the user chose none) leaves the sex out,
    // so the server keeps what it has.
    Q_INVOKABLE void updateBaseUserInfo(const QString &birthday, int sex, const QString &name);
    Q_INVOKABLE void requestBaseUserInfo();
    Q_INVOKABLE void purchasePackage(const QString &packageId);
    // count goes as 'g' with precision 6: 10000 is "10000", 10,000,000 is "1e+07".
    Q_INVOKABLE void recharge(const QString &payWay, double count);
    Q_INVOKABLE void requestPayStatus(const QString &billNo);
    // passwordDigest: the digest of the password the user typed to confirm.
    Q_INVOKABLE void withdraw(int amount, const QString &validMa, const QString &passwordDigest);
    Q_INVOKABLE void postFeedback(const QString &title, const QString &content,
                                  const QString &contact);
    // A GET of a path the credits pages build.
    Q_INVOKABLE void requestLE(const QString &path);

    // Lower-case hex MD5 of the UTF-8 password; empty below 2 characters.
    Q_INVOKABLE QString cryptoPassword(const QString &password) const;
    // The user agreement, "userProtocol.txt" of the configuration folder; empty when missing
    // (read again at the next call).
    Q_INVOKABLE QString userProtocol();

    // The remembered users.
    // The token of nep's remembered login, empty when its login is not remembered.
    Q_INVOKABLE QString passwordOfNEP(const QString &nep) const;
    // Takes nep's login name, password length and choices into the account.
    Q_INVOKABLE void changeUser(const QString &nep);
    // Takes the next (or previous) remembered user, cyclically.
    Q_INVOKABLE void changeUser(bool next);
    void changeUser(ZUserRecord *record);
    Q_INVOKABLE void deleteHistoryUser(const QString &nep);
    // The saved users file: the user folder's "userConfig.dat".
    static QString userConfigPath();
    void readConfig();
    void writeConfig();

    // Aborts the running request; it reports nothing. A pending request is still sent.
    Q_INVOKABLE void cancelRequest();

signals:
    void userInfoChanged();
    void historyUsersChanged();
    void replyInfoChanged();
    // The session ended without the user asking (a "login needed" reply), or the server
    // refused a remembered login: the user is to log in again.
    void sessionExpired();
    // A login succeeded: the session belongs to the account now.
    void loggedIn();

private:
    struct Pending
    {
        QString host;
        QString path;
        int rt = 0;
        QString content;
        // The nep of a login that replays a remembered token; empty for any other request.
        QString tokenLoginNEP;
    };

    void request(const QString &host, const QString &path, int rt, const QString &content,
                 const QString &tokenLoginNEP = QString());
    void request(const QString &path, int rt, const QString &content);
    void slotReadyRead();
    void slotFinished();
    void parseResponse();
    // Logged-out defaults of the profile; emits nothing.
    void reset();
    // Leaves the logged-in state locally.
    void logoutLocally();
    // Ends a session the server no longer knows: logs out locally, forgets the token.
    void endSession();

    bool m_initialized = false;
    ZNetworkCookieJar *m_cookieJar = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_buffer;
    bool m_aborted = false;
    // The login of the running request replays a remembered token of this nep.
    QString m_runningTokenLoginNEP;
    Pending m_pending;
    bool m_hasPending = false;
    // The pending request waits for the server's host look-up to answer.
    bool m_waitingForHost = false;
    ZUserHistory *m_history = nullptr;
    QString m_protocol;
    // The login token of the current session, from the login reply's cookie.
    QString m_token;

    qint64 m_uid = -1;
    QString m_loginNEP;
    bool m_logined = false;
    QString m_name;
    QString m_password;
    int m_passwordLevel = 0;
    int m_passwordLength = 0;
    QString m_avatar;
    QString m_email;
    QString m_interest;
    QString m_regTime;
    QString m_birthday;
    QString m_phone;
    int m_sex = SexUnset;
    double m_credits = 0;
    int m_emailVerified = 0;
    bool m_reviewer = false;
    QString m_replyInfo;
    bool m_autoLogin = false;
    bool m_rememberPassword = false;
};
