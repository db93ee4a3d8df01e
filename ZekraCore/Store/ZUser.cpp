#include "Store/ZUser.h"

ZUser::ZUser(QObject *parent) : QObject(parent) { }
ZUser::~ZUser() = default;

bool ZUser::initialize()
{
    m_initialized = true;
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

void ZUser::setLogined(bool logined)
{
    if (logined == m_logined)
        return;
    m_logined = logined;
    emit userInfoChanged();
}

void ZUser::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit userInfoChanged();
}

void ZUser::logout()
{
    if (!m_logined)
        return;
    m_logined = false;
    m_uid = -1;
    m_name.clear();
    emit userInfoChanged();
}
