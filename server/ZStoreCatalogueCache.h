#pragma once

#include "ZStoreReply.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

class ZStoreRequest;

// The anonymous catalogue lists, kept as answered while the database is unchanged: every
// store page asks for the same few lists, and building one runs a query per category. The
// stamp a list is kept under is read before the list is built, so a kept list is never older
// than the state it was stamped with.
//
// On SQLite a change is seen by the database files' change times and sizes (the write-ahead
// log grows or is rewritten on every commit, also by another process), read on every request:
// a few system calls.
//
// On PostgreSQL the stamp has two parts. This process's own commits are counted
// (ZStoreDatabase::commitCount), so a list is built again at once after a write of this
// process, before that write's reply goes out. Commits of other processes (and of anything
// else that writes to the database) change the database's snapshot of finished transactions
// (ZStoreDatabase::changeStamp), which costs a round trip to the database server: it is read
// at most once per shared-change interval by one worker of the process, and the other workers
// use the value read last. Another process's write therefore shows in this process's lists
// within that interval (plus one round trip); an interval of 0 reads it before every list.
// Asking the database on every request made every cached list queue on it, and more server
// processes made the store slower instead of faster.
class ZStoreCatalogueCache
{
public:
    // sharedChangeMs: the interval above (PostgreSQL only; ZStoreConfig::sharedChangeMs).
    ZStoreCatalogueCache(const QString &databasePath, int sharedChangeMs);

    // The kept reply for the request, when it is one of the lists and the database did not
    // change since. stamp receives the database's state, read before the lookup: a reply
    // built after a miss is kept under it.
    bool find(const ZStoreRequest &request, const std::string &target, ZStoreReply *reply,
              QByteArray *stamp);
    // The database's state as find() reads it, for other things kept while it stays the same;
    // empty when it cannot be read.
    QByteArray stamp() { return currentStamp(); }
    // Keeps a successful reply to one of the lists under the stamp find() gave; true when it
    // was kept.
    bool keep(const ZStoreRequest &request, const std::string &target, const QByteArray &stamp,
              const ZStoreReply &reply);

    // The bytes the HTTP layer wrote for a kept list (status line, headers and body), kept
    // beside the list under the same stamp, one copy per variant (the request's
    // Accept-Encoding, which decides the body's compression). wire() gives them while the
    // database is unchanged, without waiting for anything: null when the stamp would need the
    // database (the shared change stamp is due to be read again) or nothing is kept.
    void keepWire(const std::string &target, const std::string &variant, const QByteArray &stamp,
                  const std::string &bytes);
    // The kept list's status code goes to statusCode.
    std::shared_ptr<const std::string> wire(const std::string &target, const std::string &variant,
                                            QString *statusCode);

private:
    static constexpr int kMaxEntries = 256;
    static constexpr int kMaxWireVariants = 8;
    struct Entry
    {
        QByteArray stamp;
        ZStoreReply reply;
        QHash<QByteArray, std::shared_ptr<const std::string>> wires;
    };
    static bool cacheable(const ZStoreRequest &request);
    QByteArray currentStamp();
    // currentStamp() when it needs no database round trip, else empty.
    QByteArray stampAtOnce();
    // The database's change stamp, read again once the interval has passed since the last read.
    QByteArray sharedStamp();

    QByteArray m_databasePath;
    QByteArray m_logPath;
    std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    const std::chrono::milliseconds m_sharedChangeInterval;
    // The last change stamp read from the database and when it was read; the lock is held while
    // it is read, so one worker asks and the others wait for its answer.
    std::mutex m_sharedMutex;
    QByteArray m_sharedStamp;
    std::chrono::steady_clock::time_point m_sharedRead;
};
