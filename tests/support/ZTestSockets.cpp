/*
 * Drives a server through plain IPv4 loopback sockets and looks up the kernel's record of them.
 * The two connect functions hand out a descriptor that the caller must close. The readers poll
 * before each recv(), so a silent server cannot hold them past their time limit. The result of
 * localPort() is the key to look up in serverSideStates().
 */
#include "ZTestSockets.h"

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZTestSockets {

int connectTo(int port, int receiveBuffer)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect(), since TCP settles the window scaling during the handshake.
    if (fd >= 0 && receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int connectFrom(const char *sourceAddress, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in source {};
    source.sin_family = AF_INET;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The source port stays 0, so the kernel picks a free one.
    if (::inet_pton(AF_INET, sourceAddress, &source.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr *>(&source), sizeof source) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error; otherwise SIGPIPE would end
        // the test program.
        const ssize_t n =
            ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool waitClosed(int fd, int milliseconds, QByteArray *head)
{
    QElapsedTimer timer;
    timer.start();
    char buffer[65536];
    for (;;) {
        const int left = milliseconds - int(timer.elapsed());
        if (left <= 0)
            return false;
        pollfd entry { fd, POLLIN, 0 };
        if (::poll(&entry, 1, left) <= 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A receive error such as a reset counts as closed, just like the end of the stream.
        if (n <= 0)
            return true;
        if (head && head->size() < 256)
            head->append(buffer, int(qMin<ssize_t>(n, 256)));
    }
}

bool wholeReply(const QByteArray &bytes)
{
    const int end = bytes.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = bytes.left(end).toLower();
    // The line break is part of the search, so a field whose name merely ends in content-length
    // does not match.
    const int field = head.indexOf("\r\ncontent-length:");
    if (field < 0)
        return true;
    constexpr int kName = 17; // "\r\ncontent-length:"
    const int valueEnd = head.indexOf("\r\n", field + 2);
    // When the field is the last one of the head no line break follows, and the length -1 takes
    // the rest.
    const int length =
        head.mid(field + kName, valueEnd < 0 ? -1 : valueEnd - field - kName).trimmed().toInt();
    // With the blank line found at 40 and a length of 5, the reply is whole from 49 bytes on.
    return bytes.size() >= end + 4 + length;
}

QByteArray readReply(int fd, int milliseconds)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (!wholeReply(bytes) && timer.elapsed() < milliseconds) {
        pollfd ready { fd, POLLIN, 0 };
        if (::poll(&ready, 1, int(milliseconds - timer.elapsed())) <= 0)
            break;
        char buffer[16384];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // The loop goes on only while the reply is incomplete, so a close here means a cut reply.
        if (n <= 0)
            return QByteArray();
        bytes.append(buffer, int(n));
    }
    return wholeReply(bytes) ? bytes : QByteArray();
}

int localPort(int fd)
{
    sockaddr_in address {};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    return ntohs(address.sin_port);
}

QHash<int, int> serverSideStates(int serverPort)
{
    QHash<int, int> states;
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return states;
    // The table writes ports as four upper-case hex digits: 8080 is looked for as ":1F90".
    const QByteArray local =
        ':' + QByteArray::number(serverPort, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        // Fields 1, 2 and 3 are the local address, the remote address and the state. The listening
        // socket matches too and appears under port 0.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 3 && fields.at(1).endsWith(local))
            states.insert(fields.at(2).mid(fields.at(2).indexOf(':') + 1).toInt(nullptr, 16),
                          fields.at(3).toInt(nullptr, 16));
    }
    return states;
}

} // namespace ZTestSockets
