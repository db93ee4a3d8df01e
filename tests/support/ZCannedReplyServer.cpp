/*
 * Each accepted connection gets its own socket and byte buffer, and a readyRead handler gathers
 * bytes until the headers and the announced body have arrived. The request is then recorded and
 * its path decides what follows: held paths queue in m_waiting, unrouted ones get no reply while
 * silent is set, and the rest go to answer(). release() goes through answer() too, so a held
 * request gets the reply configured at release time.
 */
#include "ZCannedReplyServer.h"

#include <QSharedPointer>
#include <QTcpSocket>

ZCannedReplyServer::ZCannedReplyServer(QObject *parent) : QTcpServer(parent) { }

bool ZCannedReplyServer::start()
{
    return listen(QHostAddress::LocalHost);
}

QString ZCannedReplyServer::url() const
{
    // Call after start(): serverPort() is 0 until the server listens.
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void ZCannedReplyServer::incomingConnection(qintptr handle)
{
    ++connections;
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
    // The handler shares ownership of this buffer, so a request split over several readyRead
    // signals accumulates across calls.
    auto received = QSharedPointer<QByteArray>::create();
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const int headerEnd = received->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : received->left(headerEnd).split('\n')) {
            const int colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the length of the blank-line separator: with headerEnd at 50 and a
        // Content-Length of 10, the request is complete at 64 bytes.
        if (received->size() - headerEnd - 4 < length)
            return;
        requests.append(*received);
        const QList<QByteArray> requestLine = received->left(received->indexOf('\r')).split(' ');
        const QByteArray target = requestLine.value(1);
        targets.append(target);
        received->clear();
        // A target of "/a?x=1" is matched as "/a", while targets keeps the query.
        const int query = target.indexOf('?');
        const QByteArray path = query < 0 ? target : target.left(query);
        if (m_held.contains(path)) {
            m_waiting.append(Held { socket, path });
            return;
        }
        if (!routes.contains(path) && silent)
            return;
        answer(socket, path);
    });
}

void ZCannedReplyServer::answer(QTcpSocket *socket, const QByteArray &path)
{
    const auto route = routes.constFind(path);
    const Canned reply =
        route == routes.constEnd() ? Canned { status, headers, body } : route.value();
    socket->write("HTTP/1.1 " + reply.status +
                  "\r\nContent-Type: application/octet-stream\r\n"
                  "Connection: close\r\n" +
                  reply.headers + "Content-Length: " + QByteArray::number(reply.body.size()) +
                  "\r\n\r\n");
    socket->write(reply.body);
    // The socket closes only after the pending bytes are written, so the reply is not cut short.
    socket->disconnectFromHost();
}

void ZCannedReplyServer::hold(const QByteArray &path)
{
    m_held.insert(path);
}

void ZCannedReplyServer::release(const QByteArray &path)
{
    m_held.remove(path);
    // Iterates over a copy because m_waiting is rebuilt in the loop, keeping the order of the
    // other paths' entries.
    const QList<Held> waiting = m_waiting;
    m_waiting.clear();
    for (const Held &held : waiting) {
        if (held.path != path)
            m_waiting.append(held);
        else if (held.socket)
            answer(held.socket, path);
    }
}

int ZCannedReplyServer::waiting(const QByteArray &path) const
{
    int count = 0;
    for (const Held &held : m_waiting) {
        // The QPointer turns null once a disconnected socket is deleted, so clients that gave up
        // are not counted.
        if (held.path == path && held.socket)
            ++count;
    }
    return count;
}

void ZCannedReplyServer::setRoute(const QByteArray &path, const QByteArray &status,
                                  const QByteArray &headers, const QByteArray &body)
{
    routes.insert(path, Canned { status, headers, body });
}

void ZCannedReplyServer::setRedirect(const QByteArray &path, const QByteArray &location)
{
    setRoute(path, "302 Found", "Location: " + location + "\r\n", "moved");
}
