#pragma once

#include "ZStoreOutbox.h"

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
    // After its first seconds, a body must arrive at least this fast on average, or the
    // request is answered 408.
    int bodyGraceSeconds = 2;
    size_t minBodyBytesPerSecond = 8 * 1024;
    // How long a reply may wait for a peer that takes none of its bytes, and how fast a peer
    // must take a reply on average: a reply of N bytes has writeSeconds + N / minReplyRate
    // seconds in all before the connection is closed.
    int writeSeconds = 10;
    size_t minReplyBytesPerSecond = 64 * 1024;
    // Workers that run whole requests; connections still sending their request or taking
    // their reply wait in one thread without a worker.
    size_t workers = 48;
    // Whole requests waiting for a worker; more are answered 503 at once.
    size_t maxQueued = 256;
    // Bodies up to this size wait in memory for their worker, larger ones in an unnamed file
    // of the data folder; at most maxSpooled such files at once, more are answered 503.
    size_t memoryBodyBytes = 1024u * 1024u;
    size_t maxSpooled = 8;
    // Bytes of bodies held in memory at once, in all; a body that would pass it is answered
    // 503.
    size_t maxBodyMemory = 192u * 1024u * 1024u;
    // A connection carries further requests after its first (HTTP/1.1 unless the client asks
    // to close, HTTP/1.0 only when it asks to keep the connection): it may wait this long for
    // the next one to begin, and carries at most maxRequestsPerConnection before it is closed.
    // Every cap, rate and deadline above applies to each request on its own. 0 seconds: one
    // request per connection.
    int keepAliveSeconds = 15;
    size_t maxRequestsPerConnection = 1000;
    // Connections the kernel queues for acceptance.
    int backlog = 1024;
    // Connections open at once (sending their request, waiting for or in a worker, taking
    // their reply); when the table is full, a connection kept open and waiting for its next
    // request is closed to make room, and without such a connection the new one is closed.
    size_t maxWaiting = 4096;
    // What one client address may hold of the caps above, so one client cannot take them all:
    // connections open at once (the trusted proxy's own connections are not counted, it holds
    // them for all its clients), spool files, and requests waiting for a worker (all but 32
    // places, which stay for the others). Requests count against the address the limits per
    // address use (the proxy's client, as its X-Forwarded-For names it).
    size_t maxConnectionsPerAddress = 1024;
    size_t maxSpooledPerAddress = 6;
    size_t maxQueuedPerAddress = 224;
};

// What the command line sets for one run of the server.
struct ZStoreConfig
{
    // Folder of the SQLite database, the package and picture files and the server key; created
    // owner-only when missing. Processes that share a PostgreSQL database share this folder.
    QString dataDir;
    // The PostgreSQL database (ZStoreDatabase::readUrl); empty: the SQLite file in dataDir.
    QString databaseUrl;
    // Mails and text messages are also written here, one owner-only file each, when set.
    QString mailDir;
    // The SMTP relay the outbox's mail is sent to; its url empty: none.
    ZStoreMailRelay relay;
    // Feedback posts are mailed to this address when set.
    QString feedbackTo;
    // Database connections the process opens at its start and shares between its threads.
    int dbConnections = 16;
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
    // Seconds the pictures of one upload have to be decoded before the upload is refused.
    int pictureDecodeSeconds = 10;
    // The address of the proxy in front of the server, whose requests count against the client
    // address it names in X-Forwarded-For; empty: none, every request counts against its peer.
    QString trustedProxy;
    // Registrations, activation mails and feedback posts one client address may make in an
    // hour.
    int addressHourlyLimit = 60;
    // The address clients reach the store at (a proxy's, such as "https://store.example.org"),
    // used in the links and redirects the server sends; empty: the server's own address.
    QString publicUrl;
    // When set, a permitted package file is not sent by the server: the reply has an empty
    // body and an X-Accel-Redirect header naming this prefix and the package's stored file
    // name, which the proxy in front serves from the packages folder.
    QString accelRedirect;
    // On PostgreSQL: how often, at most, in milliseconds, a process asks the database whether
    // another process changed it, before it answers a catalogue list it keeps
    // (ZStoreCatalogueCache); its own writes show at once. 0: before every such list.
    int sharedChangeMs = 100;
    // What one request may make the server spend.
    ZStoreLimits limits;
};
