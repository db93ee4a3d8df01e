/*
 * Runs the listening end of the link over TCP. Starting opens the port and makes a fresh token; an
 * arriving socket is adopted as the one peer, and its first message must carry that token.
 * Acceptance sets m_linked, which decides the message limit, whether writes go out and what losing
 * the peer means: before it only the connection is dropped and the token stays valid, after it the
 * session ends and the terminal is told.
 */
#include "mobile/ZTmServerConnector.h"

#include "mobile/ZTmCommands.h"
#include "mobile/ZTmPairing.h"
#include "mobile/ZTmTerminal.h"
#include "runtime/ZErrorReason.h"
#include "runtime/ZSettings.h"

#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// The port of the setting "link/port": 9090 unless set; 0 lets the system pick one.
quint16 settingPort()
{
    const ZSettings settings;
    bool ok = false;
    const int port =
        settings.value(QStringLiteral("link/port"), ZTmPairing::kDefaultPort).toInt(&ok);
    // Text that is no number and values outside the port range, such as 70000, fall back to the
    // default.
    return ok && port >= 0 && port <= 65535 ? quint16(port) : ZTmPairing::kDefaultPort;
}

QByteArray newToken()
{
    QByteArray token(ZTmPairing::kTokenBytes, Qt::Uninitialized);
    QRandomGenerator *random = QRandomGenerator::system();
    for (int i = 0; i < token.size(); i += 4) {
        const quint32 value = random->generate();
        memcpy(token.data() + i, &value, size_t(qMin(4, token.size() - i)));
    }
    return token;
}

// Compares in a time that does not depend on where the texts differ.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

ZTmServerConnector::ZTmServerConnector(QObject *parent)
    : ZTmConnector(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ZTmServerConnector::onNewConnection);
}

ZTmServerConnector::~ZTmServerConnector()
{
    // The socket goes down with the server, after this class's own part is destroyed; its
    // disconnected signal must not reach the slots then.
    if (m_client)
        m_client->disconnect(this);
}

bool ZTmServerConnector::start(const QString &host)
{
    closeClient(false);
    resetReceiver();
    m_connectResult.clear();
    m_token.clear();
    const quint16 wanted = settingPort();
    // A server already listening is kept if its port still fits; a wanted port of 0 fits whatever
    // port is held. Going from 9090 to 9100 closes it and listens again.
    if (!m_server->isListening() || (wanted != 0 && wanted != m_server->serverPort())) {
        m_server->close();
        if (!m_server->listen(QHostAddress::Any, wanted)) {
            // Shown in the link dialog under its state.
            m_connectResult =
                ZErrorReason::ofSocket(m_server->serverError(), m_server->errorString());
            return false;
        }
    }
    m_host = host;
    m_token = newToken();
    return true;
}

void ZTmServerConnector::stop()
{
    m_connectResult.clear();
    // Runs while m_linked still holds, because only a linked peer is told to stop.
    closeClient(true);
    m_server->close();
    m_token.clear();
    resetReceiver();
    if (terminal() && terminal()->state() != ZTmTerminal::Idle)
        terminal()->endLink();
}

void ZTmServerConnector::write(const char *data, int size)
{
    if (m_client && m_linked)
        m_client->write(data, size);
}

int ZTmServerConnector::port() const
{
    return m_server->isListening() ? m_server->serverPort() : 0;
}

bool ZTmServerConnector::onControl(Control control)
{
    if (control != Control::Stop)
        return false;
    // A linked peer's stop ends the session; an unlinked one loses just its connection.
    if (m_linked)
        endSession();
    else
        closeClient(false);
    return true;
}

bool ZTmServerConnector::onMessage(const QByteArray &message)
{
    if (!m_linked)
        return acceptHello(message);
    return ZTmConnector::onMessage(message);
}

int ZTmServerConnector::messageLimit() const
{
    return m_linked ? kMaxMessage : kHelloLimit;
}

void ZTmServerConnector::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // One peer at a time, and only during a session.
        if (m_client || m_token.isEmpty()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_client = socket;
        m_linked = false;
        // Bytes left over from an earlier peer must not become the start of this one's hello.
        resetReceiver();
        connect(socket, &QTcpSocket::readyRead, this,
                &ZTmServerConnector::onReadTcpPendingDatagrams);
        connect(socket, &QTcpSocket::disconnected, this, &ZTmServerConnector::onDisconnected);
        // The timer is a child of the socket and dies with it, which empties the m_helloTimer
        // pointer.
        m_helloTimer = new QTimer(socket);
        m_helloTimer->setSingleShot(true);
        connect(m_helloTimer, &QTimer::timeout, this, &ZTmServerConnector::onHelloTimeOut);
        m_helloTimer->start(m_helloTimeout);
    }
}

void ZTmServerConnector::onDisconnected()
{
    // A late signal from a socket already let go must not close the peer that took its place.
    if (sender() != m_client)
        return;
    if (m_linked)
        endSession();
    else
        closeClient(false);
}

void ZTmServerConnector::onReadTcpPendingDatagrams()
{
    QTcpSocket *socket = m_client;
    if (!socket || sender() != socket || m_host.isEmpty())
        return;
    const QByteArray bytes = socket->readAll();
    if (receive(bytes.constData(), bytes.size()))
        return;
    if (m_linked)
        endSession();
    else
        closeClient(false);
}

void ZTmServerConnector::onHelloTimeOut()
{
    if (m_client && !m_linked)
        closeClient(false);
}

bool ZTmServerConnector::acceptHello(const QByteArray &message)
{
    if (!message.startsWith(ZTmCommand::HelloPrefix) || m_token.isEmpty() || !m_client)
        return false;
    const int newline = message.indexOf('\n', ZTmCommand::HelloPrefix.size());
    if (newline < 0)
        return false;
    // With a hex part of "ab12" the 15-character prefix puts the newline at 19, so this takes 4
    // characters from 15 and the name starts at 20.
    const QByteArray given =
        message.mid(ZTmCommand::HelloPrefix.size(), newline - ZTmCommand::HelloPrefix.size());
    if (!sameSecret(given, m_token.toHex()))
        return false;
    m_linked = true;
    if (m_helloTimer)
        m_helloTimer->stop();
    m_client->write(ZTmCommand::StartText);
    const QString localName =
        terminal() ? cutName(terminal()->localName(), kMaxRemoteName) : QString();
    if (!localName.isEmpty()) {
        const QByteArray named = ZTmCommand::DesktopNamePrefix + localName.toUtf8();
        send(named.constData(), named.size());
    }
    if (terminal()) {
        // The name goes in before the state, so whoever reacts to Linked can already read it.
        terminal()->setRemoteName(
            cutName(QString::fromUtf8(message.mid(newline + 1)), kMaxRemoteName));
        terminal()->setState(ZTmTerminal::Linked);
    }
    return true;
}

void ZTmServerConnector::closeClient(bool tellStop)
{
    QTcpSocket *socket = m_client;
    if (!socket)
        return;
    const bool linked = m_linked;
    // Cleared before the release: a disconnected signal raised by it then no longer matches
    // m_client, and onDisconnected() ignores it.
    m_client = nullptr;
    m_linked = false;
    if (m_helloTimer)
        m_helloTimer->stop();
    releaseSocket(socket, tellStop && linked);
    resetReceiver();
}

void ZTmServerConnector::endSession()
{
    closeClient(false);
    // The port stays open, but without a token new peers are refused until the next start.
    m_token.clear();
    if (terminal())
        terminal()->endLink();
}
