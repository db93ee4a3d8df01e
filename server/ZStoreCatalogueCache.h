#pragma once

#include "ZStoreReply.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <mutex>
#include <string>

class ZStoreRequest;

// The anonymous catalogue lists, kept as answered while the database is unchanged: every
// store page asks for the same few lists, and building one runs a query per category. A
// change is seen by the database files' change times and sizes (the write-ahead log grows or
// is rewritten on every commit, also by another process), or on PostgreSQL by the database's
// snapshot of finished transactions (ZStoreDatabase::changeStamp, which another process's
// commit changes too), read before a list is built, so a kept list is never older than the
// state it was stamped with.
class ZStoreCatalogueCache
{
public:
    explicit ZStoreCatalogueCache(const QString &databasePath);

    // The kept reply for the request, when it is one of the lists and the database did not
    // change since. stamp receives the database's state, read before the lookup: a reply
    // built after a miss is kept under it.
    bool find(const ZStoreRequest &request, const std::string &target, ZStoreReply *reply,
              QByteArray *stamp);
    // Keeps a successful reply to one of the lists under the stamp find() gave.
    void keep(const ZStoreRequest &request, const std::string &target, const QByteArray &stamp,
              const ZStoreReply &reply);

private:
    static constexpr int kMaxEntries = 256;
    struct Entry
    {
        QByteArray stamp;
        ZStoreReply reply;
    };
    static bool cacheable(const ZStoreRequest &request);
    QByteArray currentStamp() const;

    QByteArray m_databasePath;
    QByteArray m_logPath;
    std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
};
