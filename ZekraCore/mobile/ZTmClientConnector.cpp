/*
 * Drives one outgoing TCP connection at a time and turns its socket events into link states of the
 * terminal. A start opens the socket and the timer; once connected the hello goes out, and bytes
 * read pass through receive(), which calls back into onControl and onMessage. Bytes that break the
 * protocol, a stop text, a disconnect and a timeout before acceptance lead to endLink. A token has
 * to be set before each start that needs one, because start uses it up.
 */
#include "mobile/ZTmClientConnector.h"

#include "mobile/ZTmCommands.h"
#include "mobile/ZTmPairing.h"
#include "mobile/ZTmTerminal.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kMaxDesktopName = 64;

} // namespace

ZTmClientConnector::ZTmClientConnector(QObject *parent)
    : ZTmConnector(parent), m_timer(new QTimer(this)), m_nextPort(ZTmPairing::kDefaultPort)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ZTmClientConnector::onTimeOut);
}

ZTmClientConnector::~ZTmClientConnector()
{
    if (m_socket)
        m_socket->disconnect(this);
}

void ZTmClientConnector::setPairing(quint16 port, const QByteArray &token)
{
    m_nextPort = port;
    m_nextToken = token;
}

bool ZTmClientConnector::start(const QString &host)
{
    // A start during a running attempt drops the old socket without a stop text; the reset then
    // keeps its leftover bytes out of the new connection.
    closeSocket(false);
    resetReceiver();
    m_connectResult.clear();
    m_host = host;
    m_token = m_nextToken;
    const quint16 port = m_nextPort;
    m_nextToken.clear();
    m_nextPort = ZTmPairing::kDefaultPort;

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &ZTmClientConnector::onReadTcpPendingDatagrams);
    connect(m_socket, &QTcpSocket::connected, this, &ZTmClientConnector::onConnected);
    connect(m_socket, &QTcpSocket::disconnected, this, &ZTmClientConnector::onDisconnected);
    m_socket->connectToHost(host, port);
    // An attempt that never connects emits no disconnected signal, so this timer is what ends it.
    m_timer->start(m_linkTimeout);
    return true;
}

void ZTmClientConnector::stop()
{
    m_connectResult.clear();
    m_timer->stop();
    closeSocket(true);
    resetReceiver();
    if (terminal() && terminal()->state() != ZTmTerminal::Idle)
        terminal()->endLink();
}

void ZTmClientConnector::write(const char *data, int size)
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(data, size);
}

bool ZTmClientConnector::onControl(Control control)
{
    if (control == Control::Stop) {
        endLink();
        return true;
    }
    // A repeated start text on a linked connection changes nothing.
    if (!m_linked) {
        m_linked = true;
        m_timer->stop();
        if (terminal()) {
            // The desktop's name follows in its own message.
            terminal()->setRemoteName(QString());
            terminal()->setState(ZTmTerminal::Linked);
        }
    }
    return true;
}

bool ZTmClientConnector::onMessage(const QByteArray &message)
{
    // Nothing is taken from a desktop that has not accepted the link.
    if (!m_linked)
        return false;
    if (message.startsWith(ZTmCommand::DesktopNamePrefix)) {
        if (terminal())
            terminal()->setRemoteName(
                cutName(QString::fromUtf8(message.mid(ZTmCommand::DesktopNamePrefix.size())),
                        kMaxDesktopName));
        return true;
    }
    return ZTmConnector::onMessage(message);
}

void ZTmClientConnector::onTimeOut()
{
    if (!m_linked)
        endLink();
}

void ZTmClientConnector::onConnected()
{
    QString name = terminal() ? terminal()->localName() : QString();
    // With 256 units of at most 3 UTF-8 bytes, the hello of a 16-byte token takes at most 15 + 32
    // + 1 + 768 = 816 bytes.
    if (name.size() > kMaxAnnouncedName)
        name = name.left(name.at(kMaxAnnouncedName - 1).isHighSurrogate() ? kMaxAnnouncedName - 1
                                                                          : kMaxAnnouncedName);
    const QByteArray hello = ZTmCommand::HelloPrefix + m_token.toHex() + '\n' + name.toUtf8();
    send(hello.constData(), hello.size());
}

void ZTmClientConnector::onDisconnected()
{
    if (sender() == m_socket)
        endLink();
}

void ZTmClientConnector::onReadTcpPendingDatagrams()
{
    QTcpSocket *socket = m_socket;
    if (!socket || sender() != socket)
        return;
    const QByteArray bytes = socket->readAll();
    if (!receive(bytes.constData(), bytes.size()))
        endLink();
}

void ZTmClientConnector::closeSocket(bool tellStop)
{
    QTcpSocket *socket = m_socket;
    m_linked = false;
    if (!socket)
        return;
    m_socket = nullptr;
    releaseSocket(socket, tellStop);
}

void ZTmClientConnector::endLink()
{
    // The connector is fully reset before the terminal hears of it. Raising the receiver's
    // generation also ends a receive() still running further up the stack.
    m_timer->stop();
    closeSocket(false);
    resetReceiver();
    m_token.clear();
    if (terminal())
        terminal()->endLink();
}
