#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDateTime>
#include <QObject>
#include <QString>

// A saved user of the login dialog, QML type "ZUserRecord": the login name, the server's login
// token while the login is remembered, and the two choices of the dialog. A record is valid
// when it has a login name. Every write stores the value and reports it only when it differs.
class ZEKRACORE_EXPORT ZUserRecord : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString loginNEP READ loginNEP WRITE setLoginNEP NOTIFY dataChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY dataChanged)
    Q_PROPERTY(bool autoLogin READ autoLogin WRITE setAutoLogin NOTIFY dataChanged)
    Q_PROPERTY(
        bool rememberPassword READ rememberPassword WRITE setRememberPassword NOTIFY dataChanged)
    Q_PROPERTY(QDateTime recordTime READ recordTime WRITE setRecordTime NOTIFY dataChanged)
    Q_PROPERTY(QDateTime lastLoginTime READ lastLoginTime WRITE setLastLoginTime NOTIFY dataChanged)
    Q_PROPERTY(int passwordLength READ passwordLength WRITE setPasswordLength NOTIFY dataChanged)
    Q_PROPERTY(qint64 uid READ uid WRITE setUid NOTIFY dataChanged)
    Q_PROPERTY(QString token READ token WRITE setToken NOTIFY dataChanged)
public:
    explicit ZUserRecord(QObject *parent = nullptr);
    ~ZUserRecord() override;

    bool isValid() const { return !m_loginNEP.isEmpty(); }

    // Login name, e-mail or phone: the key of the record.
    QString loginNEP() const { return m_loginNEP; }
    void setLoginNEP(const QString &loginNEP);
    // Kept in the file's layout and always empty there: a remembered login keeps the token,
    // never the password or its digest.
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool autoLogin() const { return m_autoLogin; }
    void setAutoLogin(bool autoLogin);
    bool rememberPassword() const { return m_rememberPassword; }
    void setRememberPassword(bool rememberPassword);
    QDateTime recordTime() const { return m_recordTime; }
    void setRecordTime(const QDateTime &recordTime);
    // Last login or update of this user: the order of the saved users.
    QDateTime lastLoginTime() const { return m_lastLoginTime; }
    void setLastLoginTime(const QDateTime &lastLoginTime);
    // Number of characters of the clear password.
    int passwordLength() const { return m_passwordLength; }
    void setPasswordLength(int passwordLength);
    // Account id at the login that wrote the record; -1 when unknown.
    qint64 uid() const { return m_uid; }
    void setUid(qint64 uid);
    // The store server's login token of a remembered login; empty when the login is not
    // remembered. Replayed instead of a password, and replaced at each login.
    QString token() const { return m_token; }
    void setToken(const QString &token);

    // The order of the saved users: the later login first.
    static bool laterLoginFirst(const ZUserRecord *a, const ZUserRecord *b);

signals:
    void dataChanged();

private:
    QString m_loginNEP;
    QString m_password;
    bool m_autoLogin = false;
    bool m_rememberPassword = false;
    QDateTime m_recordTime;
    QDateTime m_lastLoginTime;
    int m_passwordLength = 0;
    qint64 m_uid = -1;
    QString m_token;
};
