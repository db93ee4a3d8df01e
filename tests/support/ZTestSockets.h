#pragma once

#include <QByteArray>

// Raw loopback connections for tests that speak to a server byte by byte (slow, partial or
// hostile clients), where a Qt socket would buffer or reframe what is sent.
namespace ZTestSockets {

// A blocking TCP connection to 127.0.0.1:port, or -1. A positive receiveBuffer sets the
// socket's receive buffer first (a small one makes a slow reader).
int connectTo(int port, int receiveBuffer = 0);
// Sends all of bytes; false when the peer closed or the send failed.
bool sendAll(int fd, const QByteArray &bytes);
// Reads until the server closes the connection or the time is up; true when it closed. The
// first bytes read (up to 256) go to head.
bool waitClosed(int fd, int milliseconds, QByteArray *head = nullptr);

} // namespace ZTestSockets
