#pragma once

#include <QString>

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
};
