#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmConnector.h"

#include <QPointer>

class QTcpSocket;
class QTimer;

// The mobile's transport: connects to the desktop, presents the session's token in its
// first message ("ZEKRA_TM_Hello:" + token in hex + "\n" + the terminal's local name) and
// is linked when the desktop answers "ZEKRA_TM_START" within the link timeout; otherwise the
// attempt is dropped and the terminal returns to Idle.
class ZEKRACORE_EXPORT ZTmClientConnector : public ZTmConnector
{
    Q_OBJECT
public:
    static constexpr int kDefaultLinkTimeout = 2000;
    // Longest local name announced, in characters, so that the hello stays within 1 KiB.
    static constexpr int kMaxAnnouncedName = 256;

    explicit ZTmClientConnector(QObject *parent = nullptr);
    ~ZTmClientConnector() override;

    // The port and token the next start uses (taken from a pairing text); afterwards they
    // return to port 9090 and no token.
    void setPairing(quint16 port, const QByteArray &token);

    bool start(const QString &host) override;
    void stop() override;
    void write(const char *data, int size) override;

    int linkTimeout() const { return m_linkTimeout; }
    void setLinkTimeout(int ms) { m_linkTimeout = ms; }

protected:
    bool onControl(Control control) override;
    bool onMessage(const QByteArray &message) override;

private slots:
    void onTimeOut();
    void onConnected();
    void onDisconnected();
    void onReadTcpPendingDatagrams();

private:
    void closeSocket(bool tellStop);
    void endLink();

    QPointer<QTcpSocket> m_socket;
    QTimer *m_timer = nullptr;
    QString m_host;
    quint16 m_nextPort;
    QByteArray m_nextToken;
    QByteArray m_token;
    bool m_linked = false;
    int m_linkTimeout = kDefaultLinkTimeout;
};
