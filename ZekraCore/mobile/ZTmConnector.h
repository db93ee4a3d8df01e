#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class ZTmTerminal;

// The transport under a link terminal: one TCP connection that carries short raw control
// texts ("ZEKRA_TM_START", "ZEKRA_TM_STOP") and framed messages. A message ("command:data")
// goes out as an 8-byte header frame announcing its total size, then data frames of at most
// 4096 payload bytes; all integers are big-endian:
//   type int16 (0 header, 1 data with more to follow, 2 last data), size int16 read unsigned
//   (the whole frame), then for a header the total size (int32), for data the payload length
//   n (uint32, always size - 8) and the payload.
// Incoming bytes are judged frame by frame as soon as a frame's 8 bytes are there; anything
// that breaks these rules makes receive() return false and the connection is closed.
class ZEKRACORE_EXPORT ZTmConnector : public QObject
{
    Q_OBJECT
public:
    static constexpr int kHeaderSize = 8;
    static constexpr int kFramePayload = 4096;
    // Largest message accepted: documents and symbol packages of 16 MiB plus room for the
    // command name and the JSON around them.
    static constexpr int kMaxMessage = 16 * 1024 * 1024 + 64 * 1024;
    // Longest command name a message may carry, in bytes.
    static constexpr int kMaxCommandName = 127;

    explicit ZTmConnector(QObject *parent = nullptr);
    ~ZTmConnector() override;

    ZTmTerminal *terminal() const { return m_terminal; }
    void setTerminal(ZTmTerminal *terminal) { m_terminal = terminal; }
    // Empty after every start and stop; the reason when a start failed.
    QString connectResult() const { return m_connectResult; }

    // Opens the link under the host name (the desktop: starts listening and a new session;
    // the mobile: connects to the host). False when it could not, with the reason in
    // connectResult().
    virtual bool start(const QString &host) = 0;
    // Closes the link: the peer is told "ZEKRA_TM_STOP" and the terminal returns to idle.
    virtual void stop() = 0;
    // Queues bytes for the peer; writes never block.
    virtual void write(const char *data, int size) = 0;
    // The port the desktop listens on while it listens, else 0.
    virtual int port() const { return 0; }
    // The current link session's token (16 raw bytes), empty when there is none.
    virtual QByteArray token() const { return QByteArray(); }

    // Frames and writes one message; the terminal's progress follows the data frames when
    // there are several.
    void send(const char *data, int size);
    // Takes bytes read from the peer and handles every whole frame and control text in them;
    // bytes of an unfinished frame stay for the next read. False when the bytes break the
    // protocol: the caller closes the connection.
    bool receive(const char *data, int size);

protected:
    enum class Control { Start, Stop };

    // A control text at a frame boundary; false closes the connection.
    virtual bool onControl(Control control) = 0;
    // One whole message with a command name of 1..127 bytes before its first ":"; the default
    // hands it to the terminal. False closes the connection.
    virtual bool onMessage(const QByteArray &message);
    // Largest total a header may announce now.
    virtual int messageLimit() const { return kMaxMessage; }
    // Forgets buffered bytes and the message being assembled. Callbacks made from receive()
    // that reset the receiver (a stop, a closed connection) end the running receive().
    void resetReceiver();
    // A peer's name cut to at most length UTF-16 units, never inside a surrogate pair.
    static QString cutName(const QString &name, int length);
    // Lets go of a connection's socket: with tellStop and while connected the peer is told
    // "ZEKRA_TM_STOP" and the connection closes once that is written, else it is cut at once.
    // The socket no longer reaches this connector and is deleted later.
    void releaseSocket(QTcpSocket *socket, bool tellStop);

    QString m_connectResult;

private:
    ZTmTerminal *m_terminal = nullptr;
    QByteArray m_buffer;
    QByteArray m_message;
    qint32 m_total = 0;
    qint32 m_received = 0;
    bool m_inMessage = false;
    quint64 m_generation = 0;
};
