#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

// The user account: login, registration, profile and credits. QML singleton "User".
//
// The account holds the login state, the user name and the account id that the interface
// reads; it starts logged out with no id.
class ZEKRACORE_EXPORT ZUser : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 uid READ uid WRITE setUid NOTIFY userInfoChanged)
    Q_PROPERTY(bool logined READ logined WRITE setLogined NOTIFY userInfoChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY userInfoChanged)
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

    // Leaves the logged-in state at once: logged out, no account id, no name. Nothing while
    // logged out.
    Q_INVOKABLE void logout();

signals:
    void userInfoChanged();

private:
    bool m_initialized = false;
    qint64 m_uid = -1;
    bool m_logined = false;
    QString m_name;
};
