#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTcpServer>

class QTcpSocket;

// A loopback HTTP peer for client tests: answers every request with one fixed reply (or the
// reply set for its path), or accepts and stays silent, and keeps the raw bytes of each
// request it received (headers and the body its Content-Length announced).
class ZCannedReplyServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit ZCannedReplyServer(QObject *parent = nullptr);

    // Starts listening on 127.0.0.1 on a free port.
    bool start();
    QString url() const;

    // The reply: its status, extra header lines (each ending in "\r\n") and body, sent as
    // application/octet-stream with "Connection: close".
    QByteArray status = "200 OK";
    QByteArray headers;
    QByteArray body;
    // Accepts connections and reads requests but never answers.
    bool silent = false;
    int connections = 0;
    // The raw bytes of each complete request, oldest first.
    QList<QByteArray> requests;
    // The request target of each complete request, oldest first.
    QList<QByteArray> targets;

    // A reply for the requests whose target, without its query, is path; it takes the place
    // of the fixed reply (and of silence) for them.
    struct Canned
    {
        QByteArray status;
        QByteArray headers;
        QByteArray body;
    };
    QMap<QByteArray, Canned> routes;
    void setRoute(const QByteArray &path, const QByteArray &status, const QByteArray &headers,
                  const QByteArray &body);
    // A 302 answer for path pointing at location (absolute or relative), with a short body.
    void setRedirect(const QByteArray &path, const QByteArray &location);

    // Holds the requests whose target, without its query, is path: they are recorded as
    // they complete but wait unanswered until release(path).
    void hold(const QByteArray &path);
    // Stops holding path and answers its waiting requests, oldest first, with the path's
    // route or else the fixed reply.
    void release(const QByteArray &path);
    // The requests held unanswered now for path.
    int waiting(const QByteArray &path) const;

protected:
    void incomingConnection(qintptr handle) override;

private:
    // Writes the route's reply (or the fixed one) for path and closes the connection.
    void answer(QTcpSocket *socket, const QByteArray &path);

    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray path;
    };
    QSet<QByteArray> m_held;
    QList<Held> m_waiting;
};
