/*
 * Keeps the values of one remembered login and announces changes through the single signal
 * dataChanged(). Each setter returns early on an equal value, so writing the same value back from
 * a slot ends there instead of looping. The member is stored before the signal goes out, so a slot
 * that reads the record sees the new value. A listener cannot tell from the signal which value
 * changed, and setting several fields emits once per changed field.
 */
#include "Store/ZUserRecord.h"

ZUserRecord::ZUserRecord(QObject *parent) : QObject(parent) { }

ZUserRecord::~ZUserRecord() = default;

void ZUserRecord::setLoginNEP(const QString &loginNEP)
{
    if (loginNEP == m_loginNEP)
        return;
    m_loginNEP = loginNEP;
    emit dataChanged();
}

void ZUserRecord::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit dataChanged();
}

void ZUserRecord::setAutoLogin(bool autoLogin)
{
    if (autoLogin == m_autoLogin)
        return;
    m_autoLogin = autoLogin;
    emit dataChanged();
}

void ZUserRecord::setRememberPassword(bool rememberPassword)
{
    if (rememberPassword == m_rememberPassword)
        return;
    m_rememberPassword = rememberPassword;
    emit dataChanged();
}

void ZUserRecord::setRecordTime(const QDateTime &recordTime)
{
    if (recordTime == m_recordTime)
        return;
    m_recordTime = recordTime;
    emit dataChanged();
}

void ZUserRecord::setLastLoginTime(const QDateTime &lastLoginTime)
{
    if (lastLoginTime == m_lastLoginTime)
        return;
    m_lastLoginTime = lastLoginTime;
    emit dataChanged();
}

void ZUserRecord::setPasswordLength(int passwordLength)
{
    if (passwordLength == m_passwordLength)
        return;
    m_passwordLength = passwordLength;
    emit dataChanged();
}

void ZUserRecord::setUid(qint64 uid)
{
    if (uid == m_uid)
        return;
    m_uid = uid;
    emit dataChanged();
}

void ZUserRecord::setToken(const QString &token)
{
    if (token == m_token)
        return;
    m_token = token;
    emit dataChanged();
}

bool ZUserRecord::laterLoginFirst(const ZUserRecord *a, const ZUserRecord *b)
{
    // Strictly greater, as std::stable_sort requires: records with equal times compare false both
    // ways and keep their order.
    return a->lastLoginTime() > b->lastLoginTime();
}
