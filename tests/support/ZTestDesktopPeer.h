#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class ZTmClient;

// A desktop made of a listening socket on 127.0.0.1, for tests of the mobile side of the
// link: accepts the mobile's connection, checks the token of its hello, links it with
// "ZEKRA_TM_START" and then writes framed messages and reads the messages the mobile sends.
class ZTestDesktopPeer
{
public:
    struct Message
    {
        QByteArray command;
        QByteArray payload;
    };

    ZTestDesktopPeer();

    // Pairs the client; extra goes to the mobile in the same write as the acceptance.
    bool link(ZTmClient &client, const QByteArray &extra = QByteArray());

    // The accepted connection to the mobile, null before link().
    QTcpSocket *peer() const { return m_peer.get(); }

    // Writes "command:payload" to the mobile as one framed message.
    void send(const QByteArray &command, const QByteArray &payload);

    // The message in the link's frames: a start frame, then parts of at most the connector's
    // frame payload, the last one marked as such.
    static QByteArray framed(const QByteArray &message);

    // Waits for the next whole message from the mobile.
    bool next(Message *message, int timeout = 10000);

private:
    static QByteArray frameStart(qint16 type, int size, quint32 field);
    // Takes the frames read so far apart (the mobile's frames are trusted to be well formed);
    // a "ZEKRA_TM_STOP" between them is passed over.
    void readAll();

    QTcpServer m_server;
    std::unique_ptr<QTcpSocket> m_peer;
    QByteArray m_buffer;
    QByteArray m_message;
    QList<Message> m_messages;
};
