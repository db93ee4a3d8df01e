#pragma once

#include <QByteArray>
#include <QHash>

// Raw loopback connections for tests that speak to a server byte by byte (slow, partial or
// hostile clients), where a Qt socket would buffer or reframe what is sent.
namespace ZTestSockets {

// A blocking TCP connection to 127.0.0.1:port, or -1. A positive receiveBuffer sets the
// socket's receive buffer first (a small one makes a slow reader).
int connectTo(int port, int receiveBuffer = 0);
// The same from a source address of the loopback network of one's choice ("127.0.0.2"), so
// that one test plays clients of several addresses; -1 when it cannot connect.
int connectFrom(const char *sourceAddress, int port);
// Sends all of bytes; false when the peer closed or the send failed.
bool sendAll(int fd, const QByteArray &bytes);
// Reads until the server closes the connection or the time is up; true when it closed. The
// first bytes read (up to 256) go to head.
bool waitClosed(int fd, int milliseconds, QByteArray *head = nullptr);
// Whether bytes hold one whole HTTP reply: its head and the body its Content-Length announces
// (all that came, without one).
bool wholeReply(const QByteArray &bytes);
// Reads one whole reply from the blocking connection fd within milliseconds, leaving the
// connection open for the next request; empty when it closed or the time ran out first.
QByteArray readReply(int fd, int milliseconds);
// The local port of the connection fd.
int localPort(int fd);
// The states in /proc/net/tcp of the server's side of its connections on serverPort, by the
// client's port; 1 is ESTABLISHED, a connection that is gone has none.
QHash<int, int> serverSideStates(int serverPort);

} // namespace ZTestSockets
