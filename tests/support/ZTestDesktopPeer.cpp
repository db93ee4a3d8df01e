/*
 * Plays the desktop end of the link over a loopback socket. link() has to succeed before send(),
 * which writes through the socket accepted there. next() runs the event loop while readAll() turns
 * the received bytes into queued messages. Bytes of an unfinished frame wait in m_buffer and the
 * parts of an unfinished message in m_message, so it does not matter how the socket splits or
 * joins them.
 */
#include "ZTestDesktopPeer.h"

#include "mobile/ZTmClient.h"
#include "mobile/ZTmConnector.h"
#include "mobile/ZTmPairing.h"

#include <QTest>
#include <QtEndian>

ZTestDesktopPeer::ZTestDesktopPeer()
{
    // Port 0 lets the system pick a free port; link() reads it back for the pairing text.
    m_server.listen(QHostAddress::LocalHost, 0);
}

bool ZTestDesktopPeer::link(ZTmClient &client, const QByteArray &extra)
{
    QByteArray token(ZTmPairing::kTokenBytes, '\0');
    // The bytes run 0x30, 0x37, 0x3e and so on, so the token is the same in every run.
    for (int i = 0; i < token.size(); ++i)
        token[i] = char(0x30 + i * 7);
    const QString text =
        ZTmPairing::pairingText(QStringLiteral("127.0.0.1"), m_server.serverPort(), token);
    client.setLinkTimeout(10000);
    if (!client.linkText(text) || !m_server.waitForNewConnection(5000))
        return false;
    m_peer.reset(m_server.nextPendingConnection());
    Message hello;
    if (!next(&hello, 5000) || hello.command != "ZEKRA_TM_Hello" ||
        !hello.payload.startsWith(token.toHex() + '\n'))
        return false;
    m_peer->write("ZEKRA_TM_START" + extra);
    return QTest::qWaitFor([&] { return client.state() == ZTmTerminal::Linked; }, 5000);
}

void ZTestDesktopPeer::send(const QByteArray &command, const QByteArray &payload)
{
    m_peer->write(framed(command + ':' + payload));
}

QByteArray ZTestDesktopPeer::framed(const QByteArray &message)
{
    // The start frame's size covers only its header, and its last field holds the length of the
    // whole message; in a part that field holds the part's own length. A message of kFramePayload
    // + 10 bytes gives a start frame, a full part of type 1 and a part of type 2 with 10 bytes.
    QByteArray out = frameStart(0, 8, quint32(message.size()));
    for (int offset = 0; offset < message.size(); offset += ZTmConnector::kFramePayload) {
        const QByteArray part = message.mid(offset, ZTmConnector::kFramePayload);
        const bool last = offset + part.size() >= message.size();
        out += frameStart(last ? 2 : 1, 8 + part.size(), quint32(part.size())) + part;
    }
    return out;
}

bool ZTestDesktopPeer::next(Message *message, int timeout)
{
    if (!QTest::qWaitFor(
            [&] {
                readAll();
                return !m_messages.isEmpty();
            },
            timeout))
        return false;
    *message = m_messages.takeFirst();
    return true;
}

QByteArray ZTestDesktopPeer::frameStart(qint16 type, int size, quint32 field)
{
    QByteArray bytes(8, '\0');
    qToBigEndian<qint16>(type, bytes.data());
    qToBigEndian<quint16>(quint16(size), bytes.data() + 2);
    qToBigEndian<quint32>(field, bytes.data() + 4);
    return bytes;
}

void ZTestDesktopPeer::readAll()
{
    if (!m_peer)
        return;
    m_buffer += m_peer->readAll();
    for (;;) {
        // The stop text has no frame header, so it is taken off before the next bytes are read as
        // one.
        if (m_buffer.startsWith("ZEKRA_TM_STOP")) {
            m_buffer.remove(0, 13);
            continue;
        }
        // A start frame (type 0), then parts (type 1) up to the last one (type 2), each an
        // 8-byte header with its size.
        if (m_buffer.size() < 8)
            return;
        const auto type = qFromBigEndian<qint16>(m_buffer.constData());
        const int size = qFromBigEndian<quint16>(m_buffer.constData() + 2);
        if (type == 0) {
            m_message.clear();
            m_buffer.remove(0, 8);
            continue;
        }
        // The header stays in the buffer until its whole part is there, and is read again on the
        // next call.
        if (m_buffer.size() < size)
            return;
        m_message += m_buffer.mid(8, size - 8);
        m_buffer.remove(0, size);
        if (type == 2) {
            // Only the first colon separates, so a payload may contain colons itself.
            const int colon = m_message.indexOf(':');
            m_messages.append({ m_message.left(colon), m_message.mid(colon + 1) });
            m_message.clear();
        }
    }
}
