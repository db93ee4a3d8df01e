#include "Store/ZUser.h"

#include "Store/ZNetworkCookieJar.h"

#include <QMetaObject>

ZUser::ZUser(QObject *parent) : QObject(parent), m_cookieJar(new ZNetworkCookieJar(this)) { }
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

void ZUser::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit userInfoChanged();
}

void ZUser::setReplyInfo(const QString &replyInfo)
{
    m_replyInfo = replyInfo;
    emit replyInfoChanged();
}

void ZUser::postFeedback(const QString &title, const QString &content, const QString &contact)
{
    Q_UNUSED(title)
    Q_UNUSED(content)
    Q_UNUSED(contact)
    QMetaObject::invokeMethod(
        this, [this] { setReplyInfo(QStringLiteral("{\"statusCode\":\"s100001\"}")); },
        Qt::QueuedConnection);
}

void ZUser::logout()
{
    if (!m_logined)
        return;
    m_logined = false;
    m_uid = -1;
    m_name.clear();
    m_email.clear();
    emit userInfoChanged();
}
