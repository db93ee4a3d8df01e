#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>

// One end of the link with the mobile app. A terminal never listens or connects: its state
// stays idle and its remote name empty.
class ZEKRACORE_EXPORT ZTmTerminal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString remoteName READ remoteName NOTIFY remoteNameChanged)
public:
    enum State { Idle = 0 };
    Q_ENUM(State)

    explicit ZTmTerminal(QObject *parent = nullptr);
    ~ZTmTerminal() override;

    int state() const { return m_state; }
    QString remoteName() const { return m_remoteName; }

    // Asks to open the link under the given host name, or under the local name. A terminal
    // has no connector, so it ignores the call: the state stays idle.
    Q_INVOKABLE void start(const QString &hostName);
    Q_INVOKABLE void start();
    // Stops the connection, forgets the remote name and returns to idle.
    Q_INVOKABLE void stop();

signals:
    void stateChanged();
    void remoteNameChanged();

private:
    int m_state = Idle;
    QString m_remoteName;
};
