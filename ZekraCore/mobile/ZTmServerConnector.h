#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmConnector.h"

#include <QPointer>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The desktop's transport: listens from start() to stop() on the port of the setting
// "link/port" (9090 by default, 0 picks a free port) and holds one mobile at a time.
//
// Each start from Idle begins a link session with a new random token. A peer must send
// "ZEKRA_TM_Hello:" + the token in lower-case hex + "\n" + its name as its first message
// (at most 1 KiB) within the hello timeout; only then is it told "ZEKRA_TM_START" and
// linked. A peer that breaks the protocol, sends anything else first or keeps silent is
// closed and the session goes on waiting; a second peer is closed at once. When a linked
// mobile leaves, the session ends (the terminal goes Idle) and listening goes on until the
// next start or a stop.
class ZEKRACORE_EXPORT ZTmServerConnector : public ZTmConnector
{
    Q_OBJECT
public:
    static constexpr int kDefaultHelloTimeout = 2000;
    // Largest message a peer may send before its hello is accepted.
    static constexpr int kHelloLimit = 1024;
    // Longest remote name kept, in characters.
    static constexpr int kMaxRemoteName = 64;

    explicit ZTmServerConnector(QObject *parent = nullptr);
    ~ZTmServerConnector() override;

    bool start(const QString &host) override;
    void stop() override;
    void write(const char *data, int size) override;
    int port() const override;
    QByteArray token() const override { return m_token; }

    int helloTimeout() const { return m_helloTimeout; }
    void setHelloTimeout(int ms) { m_helloTimeout = ms; }

protected:
    bool onControl(Control control) override;
    bool onMessage(const QByteArray &message) override;
    int messageLimit() const override;

private slots:
    void onNewConnection();
    void onDisconnected();
    void onReadTcpPendingDatagrams();
    void onHelloTimeOut();

private:
    bool acceptHello(const QByteArray &message);
    // Closes the held peer; a linked one ends the session.
    void closeClient(bool tellStop);
    void endSession();

    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    QPointer<QTimer> m_helloTimer;
    bool m_linked = false;
    QString m_host;
    QByteArray m_token;
    int m_helloTimeout = kDefaultHelloTimeout;
};
