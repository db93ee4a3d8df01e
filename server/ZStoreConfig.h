#pragma once

#include <QString>

#include <cstddef>

// What one client may make the server spend on one request.
struct ZStoreLimits
{
    // The request line and headers together, and how many header lines they may have.
    size_t maxHeadBytes = 64u * 1024u;
    int maxHeaderLines = 100;
    // Bytes of a body however it is framed (a length, chunks or multipart parts); chunk framing
    // may add up to the same again before the connection is dropped.
    size_t maxBodyBytes = 128u * 1024u * 1024u;
    // From the connection's acceptance until the whole request has arrived.
    int requestSeconds = 30;
    // How long one write to a peer that does not read may wait.
    int writeSeconds = 10;
    // Workers that run requests whose head has arrived; connections still sending their head
    // wait in one thread without a worker.
    size_t workers = 48;
    // Connections the kernel queues for acceptance.
    int backlog = 1024;
    // Connections waiting for their head at once; more are closed at acceptance.
    size_t maxWaiting = 4096;
};

// What the command line sets for one run of the server.
struct ZStoreConfig
{
    // Folder of the database; created owner-only when missing.
    QString dataDir;
    // Mails and text messages are also written here, one owner-only file each, when set.
    QString mailDir;
    // One JSON line per request is appended here when set.
    QString requestLogPath;
    // The server listens on the loopback address only: it speaks plain HTTP.
    QString host = QStringLiteral("127.0.0.1");
    // 0 picks a free port.
    int port = 51018;
    // PBKDF2 rounds for new accounts; each account keeps its own count.
    int kdfIterations = 100000;
    // Account name of the one reviewer of uploaded packages; empty: nobody reviews.
    QString reviewer;
    // The address of the proxy in front of the server, whose requests count against the client
    // address it names in X-Forwarded-For; empty: none, every request counts against its peer.
    QString trustedProxy;
    // Registrations, activation mails and feedback posts one client address may make in an
    // hour.
    int addressHourlyLimit = 60;
    // What one request may make the server spend.
    ZStoreLimits limits;
};
