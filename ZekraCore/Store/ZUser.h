#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

class ZNetworkCookieJar;

// The user account: login, registration, profile and credits. QML singleton "User".
//
// The account holds the login state, the user name, the e-mail address and the account id
// that the interface reads, and the reply channel where the store pages read the status of
// the last reply; it starts logged out with no id.
class ZEKRACORE_EXPORT ZUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 uid READ uid WRITE setUid NOTIFY userInfoChanged)
    Q_PROPERTY(bool logined READ logined WRITE setLogined NOTIFY userInfoChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY userInfoChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY userInfoChanged)
    Q_PROPERTY(QString replyInfo READ replyInfo WRITE setReplyInfo NOTIFY replyInfoChanged)
public:
    explicit ZUser(QObject *parent = nullptr);
    ~ZUser() override;

    bool initialize();
    void uninitialize();
    bool isInitialized() const { return m_initialized; }

    // Account id from the store server; -1 until a login reply gives one.
    qint64 uid() const { return m_uid; }
    void setUid(qint64 uid);
    bool logined() const { return m_logined; }
    void setLogined(bool logined);
    // May be empty while logged in: a user registered by e-mail has no name until it is set.
    QString name() const { return m_name; }
    void setName(const QString &name);

    QString email() const { return m_email; }
    void setEmail(const QString &email);

    // The account's cookies: the login reply's session cookie lands here, and every store
    // client copies them before it sends while the user is logged in. Owned by the account.
    ZNetworkCookieJar *cookieJar() const { return m_cookieJar; }

    // The reply channel of the store pages: the text of the last reply. Every write is
    // reported, also one that repeats the previous text.
    QString replyInfo() const { return m_replyInfo; }
    void setReplyInfo(const QString &replyInfo);

    // Answers the user's feedback as a failed request is answered: nothing is sent, and
    // {"statusCode":"s100001"} reaches replyInfo from the event loop, as a network reply would.
    Q_INVOKABLE void postFeedback(const QString &title, const QString &content,
                                  const QString &contact);

    // Leaves the logged-in state at once: logged out, no account id, no name, no e-mail. Nothing
    // while logged out.
    Q_INVOKABLE void logout();

signals:
    void userInfoChanged();
    void replyInfoChanged();

private:
    bool m_initialized = false;
    ZNetworkCookieJar *m_cookieJar = nullptr;
    qint64 m_uid = -1;
    bool m_logined = false;
    QString m_name;
    QString m_email;
    QString m_replyInfo;
};
