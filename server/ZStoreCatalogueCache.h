#pragma once

#include "ZStoreReply.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class ZStoreRequest;

// The anonymous catalogue lists, kept as answered while the database is unchanged: every
// store page asks for the same few lists, and building one runs a query per category. The
// stamp a list is kept under is read before the list is built, so a kept list is never older
// than the state it was stamped with.
//
// On SQLite a change is seen by the database files' change times and sizes (the write-ahead
// log grows or is rewritten on every commit, also by another process), read on every request:
// two system calls, which look the files up by name in their folder (opened once) rather
// than along their whole path.
//
// On PostgreSQL the stamp has two parts. This process's own commits are counted
// (ZStoreDatabase::commitCount), so a list is built again at once after a write of this
// process, before that write's reply goes out. Commits of other processes (and of anything
// else that writes to the database) change the database's snapshot of finished transactions
// (ZStoreDatabase::changeStamp), which costs a round trip to the database server: it is read
// at most once per shared-change interval by one worker of the process, and the other workers
// use the value read last. Another process's write therefore shows in this process's lists
// within that interval (plus one round trip); an interval of 0 reads it before every list.
// While lists are asked for, a thread of the cache reads it again once half the interval has
// passed, so the kept lists go on going out at once instead of all waiting for the database
// each time the stamp runs out; nothing is asked of the database while no list is.
// Asking the database on every request made every cached list queue on it, and more server
// processes made the store slower instead of faster.
class ZStoreCatalogueCache
{
public:
    // sharedChangeMs: the interval above (PostgreSQL only; ZStoreConfig::sharedChangeMs).
    ZStoreCatalogueCache(const QString &databasePath, int sharedChangeMs);
    ~ZStoreCatalogueCache();
    ZStoreCatalogueCache(const ZStoreCatalogueCache &) = delete;
    ZStoreCatalogueCache &operator=(const ZStoreCatalogueCache &) = delete;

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
    // Whether the shared stamp may still be used; under m_sharedMutex.
    bool sharedFreshLocked(std::chrono::steady_clock::time_point now) const;
    // Reads the shared stamp from the database and keeps it; under m_askMutex.
    QByteArray askDatabaseLocked();
    // The background reading of the shared stamp, asked for by stampAtOnce().
    void refreshLoop();

    // The SQLite files' stamp: their identities, sizes and change times.
    QByteArray filesStamp();

    // The SQLite files' folder, opened on first use, and their names in it.
    QByteArray m_folderPath;
    QByteArray m_fileNames[2];
    // What filesStamp() read last and the text it made of it, given again while the files
    // stay as they were.
    struct FileState
    {
        qint64 inode = -1;
        qint64 size = -1;
        qint64 seconds = -1;
        qint64 nanoseconds = -1;
        bool operator==(const FileState &other) const
        {
            return inode == other.inode && size == other.size && seconds == other.seconds &&
                nanoseconds == other.nanoseconds;
        }
    };
    std::mutex m_filesMutex;
    int m_folderFd = -1;
    FileState m_lastStates[2];
    QByteArray m_lastFilesStamp;
    std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    const std::chrono::milliseconds m_sharedChangeInterval;
    // Held while the database is asked for its change stamp, so one thread asks and the others
    // wait for its answer.
    std::mutex m_askMutex;
    // The last change stamp read from the database and when it was read, and the background
    // reading's state.
    std::mutex m_sharedMutex;
    std::condition_variable m_refreshWanted;
    bool m_refreshAsked = false;
    bool m_refreshStopping = false;
    std::once_flag m_refresherStarted;
    std::thread m_refresher;
    QByteArray m_sharedStamp;
    std::chrono::steady_clock::time_point m_sharedRead;
};
