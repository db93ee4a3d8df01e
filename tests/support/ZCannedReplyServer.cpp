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
    return QStringLiteral("http://127.0.0.1:%1").arg(serverPort());
}

void ZCannedReplyServer::incomingConnection(qintptr handle)
{
    ++connections;
    auto *socket = new QTcpSocket(this);
    socket->setSocketDescriptor(handle);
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
        if (received->size() - headerEnd - 4 < length)
            return;
        requests.append(*received);
        received->clear();
        if (silent)
            return;
        socket->write("HTTP/1.1 " + status +
                      "\r\nContent-Type: application/octet-stream\r\n"
                      "Connection: close\r\n" +
                      headers + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        socket->write(body);
        socket->disconnectFromHost();
    });
}
