/*
 * Packs outgoing messages into frames and rebuilds incoming ones from a byte stream that may split
 * or join them anywhere. Bytes collect in one buffer; receive() walks it from frame to frame,
 * gives control texts to onControl and assembled messages to onMessage, and keeps an unfinished
 * rest for the next read. Both callbacks may close or restart the link, so a generation counter
 * raised by each reset tells the loop when its position in the buffer no longer counts. Subclasses
 * supply the socket and write().
 */
#include "mobile/ZTmConnector.h"

#include "mobile/ZTmCommands.h"
#include "mobile/ZTmTerminal.h"

#include <QTcpSocket>
#include <QtEndian>

#include <cstring>

namespace {

enum FrameType : qint16 { HeaderFrame = 0, MoreDataFrame = 1, LastDataFrame = 2 };

void appendFrameStart(QByteArray &out, qint16 type, int size, quint32 field)
{
    char bytes[ZTmConnector::kHeaderSize];
    qToBigEndian<qint16>(type, bytes);
    qToBigEndian<quint16>(static_cast<quint16>(size), bytes + 2);
    qToBigEndian<quint32>(field, bytes + 4);
    out.append(bytes, sizeof bytes);
}

// How the bytes at the start of text compare with a control text.
enum class Match { No, Partial, Whole };

// Compares only the bytes that have arrived, so a text cut off by the end of a read is Partial and
// not a mismatch.
Match matchControl(const char *text, int size, const QByteArray &control)
{
    const int n = qMin(size, control.size());
    if (std::memcmp(text, control.constData(), n) != 0)
        return Match::No;
    return n == control.size() ? Match::Whole : Match::Partial;
}

} // namespace

ZTmConnector::ZTmConnector(QObject *parent) : QObject(parent) { }

ZTmConnector::~ZTmConnector() = default;

void ZTmConnector::send(const char *data, int size)
{
    if (size <= 0)
        return;
    // All frames go to the socket in one write: the socket sends each write as its own
    // block, so frame-sized writes would cost one system call and event each.
    const int frames = (size + kFramePayload - 1) / kFramePayload;
    // A message of 10000 bytes needs 3 data frames with payloads of 4096, 4096 and 1808 bytes;
    // with the header frame the block is 4 * 8 + 10000 = 10032 bytes.
    QByteArray out;
    out.reserve(kHeaderSize * (frames + 1) + size);
    appendFrameStart(out, HeaderFrame, kHeaderSize, static_cast<quint32>(size));
    for (int offset = 0; offset < size; offset += kFramePayload) {
        const bool last = offset + kFramePayload >= size;
        const int n = last ? size - offset : kFramePayload;
        appendFrameStart(out, last ? LastDataFrame : MoreDataFrame, kHeaderSize + n,
                         static_cast<quint32>(n));
        out.append(data + offset, n);
        // A message that fits one frame reports no progress; the one of 10000 bytes reports
        // 0.4096, 0.8192 and 1.
        if (n != size && m_terminal)
            m_terminal->setProgress(double(offset + n) / size);
    }
    write(out.constData(), out.size());
}

bool ZTmConnector::receive(const char *data, int size)
{
    if (size > 0)
        m_buffer.append(data, size);
    // Remembered to notice a reset made inside a callback, after which the buffer, the offset and
    // the message state belong to nothing read here.
    const quint64 generation = m_generation;
    int offset = 0;
    bool ok = true;
    while (offset < m_buffer.size()) {
        const char *at = m_buffer.constData() + offset;
        const int available = m_buffer.size() - offset;
        // Frames begin with the high byte of a type 0, 1 or 2, so a "Z" begins a control text.
        if (at[0] == 'Z') {
            const Match stop = matchControl(at, available, ZTmCommand::StopText);
            const Match start = matchControl(at, available, ZTmCommand::StartText);
            // The two texts share their beginning: after "ZEKRA_TM_ST" both are Partial and the
            // loop waits for more bytes, while one more "O" rules the start text out.
            if (stop == Match::Partial || (start == Match::Partial && stop != Match::Whole))
                break;
            if (stop == Match::No && start == Match::No) {
                ok = false;
                break;
            }
            offset +=
                stop == Match::Whole ? ZTmCommand::StopText.size() : ZTmCommand::StartText.size();
            if (!onControl(stop == Match::Whole ? Control::Stop : Control::Start)) {
                ok = false;
                break;
            }
            // The reset has already emptied the buffer, so returning here skips the removal below,
            // whose offset is stale. The result is true because the link was ended or restarted on
            // purpose, and the caller must not end it again.
            if (generation != m_generation)
                return true;
            continue;
        }
        if (available < kHeaderSize)
            break;
        const qint16 type = qFromBigEndian<qint16>(at);
        const int frameSize = qFromBigEndian<quint16>(at + 2);
        const quint32 field = qFromBigEndian<quint32>(at + 4);
        if (type == HeaderFrame) {
            // Read as signed, so a field of 0x80000000 or more turns negative and fails the lower
            // bound.
            const qint32 total = static_cast<qint32>(field);
            if (frameSize != kHeaderSize || total < 1 || total > messageLimit()) {
                ok = false;
                break;
            }
            m_message.clear();
            m_message.reserve(total);
            m_total = total;
            m_received = 0;
            m_inMessage = true;
            offset += kHeaderSize;
            continue;
        }
        if (type != MoreDataFrame && type != LastDataFrame) {
            ok = false;
            break;
        }
        // A data frame: judged on its first 8 bytes, before its payload arrives.
        const qint64 after = qint64(m_received) + field;
        if (!m_inMessage || frameSize < kHeaderSize || frameSize > kHeaderSize + kFramePayload ||
            field != quint32(frameSize - kHeaderSize) || after > m_total ||
            (type == LastDataFrame) != (after == m_total)) {
            ok = false;
            break;
        }
        // The payload is taken only whole; until then the offset stays on this frame, and its
        // header is checked again at the next read.
        if (available < frameSize)
            break;
        m_message.append(at + kHeaderSize, int(field));
        m_received = qint32(after);
        offset += frameSize;
        if (int(field) != m_total && m_terminal) {
            m_terminal->setProgress(double(m_received) / m_total);
            if (generation != m_generation)
                return true;
        }
        if (type == LastDataFrame) {
            QByteArray message;
            // The message moves to a local and the assembly state is cleared before the handler
            // runs, so a handler that resets the receiver does not destroy the bytes it is
            // reading.
            message.swap(m_message);
            m_total = 0;
            m_received = 0;
            m_inMessage = false;
            // The position of the first colon equals the length of the command name, so 1 to 127
            // is accepted; a missing colon gives -1 and fails as well.
            const int colon = message.indexOf(':');
            if (colon < 1 || colon > kMaxCommandName || !onMessage(message)) {
                ok = false;
                break;
            }
            if (generation != m_generation)
                return true;
        }
    }
    if (!ok) {
        resetReceiver();
        return false;
    }
    // Consumed frames leave the buffer once per read, so long reads stay linear.
    m_buffer.remove(0, offset);
    return true;
}

bool ZTmConnector::onMessage(const QByteArray &message)
{
    if (m_terminal)
        m_terminal->dispatch(message.constData(), message.size());
    return true;
}

void ZTmConnector::resetReceiver()
{
    m_buffer.clear();
    m_message.clear();
    m_message.squeeze();
    m_total = 0;
    m_received = 0;
    m_inMessage = false;
    // The counter only has to differ from the value a running receive() remembered; it is never
    // set back.
    ++m_generation;
}

QString ZTmConnector::cutName(const QString &name, int length)
{
    if (name.size() <= length)
        return name;
    // Never keep half of a surrogate pair.
    return name.left(name.at(length - 1).isHighSurrogate() ? length - 1 : length);
}

void ZTmConnector::releaseSocket(QTcpSocket *socket, bool tellStop)
{
    // Cut off first, so that the disconnected signal caused by closing does not come back into
    // this connector's slots.
    socket->disconnect(this);
    if (tellStop && socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(ZTmCommand::StopText);
        socket->flush();
        socket->disconnectFromHost();
    } else {
        socket->abort();
    }
    // Deletion waits for the event loop because this can run inside one of the socket's own
    // signals.
    socket->deleteLater();
}
