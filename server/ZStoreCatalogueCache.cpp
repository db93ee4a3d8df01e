#include "ZStoreCatalogueCache.h"

#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZStoreCatalogueCache::ZStoreCatalogueCache(const QString &databasePath, int sharedChangeMs)
    : m_folderPath(QFile::encodeName(QFileInfo(databasePath).absolutePath())),
      m_fileNames { QFile::encodeName(QFileInfo(databasePath).fileName()),
                    QFile::encodeName(QFileInfo(databasePath).fileName() +
                                      QStringLiteral("-wal")) },
      m_sharedChangeInterval(std::max(0, sharedChangeMs))
{ }

ZStoreCatalogueCache::~ZStoreCatalogueCache()
{
    {
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        m_refreshStopping = true;
    }
    m_refreshWanted.notify_one();
    if (m_refresher.joinable())
        m_refresher.join();
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

bool ZStoreCatalogueCache::cacheable(const ZStoreRequest &request)
{
    // Lists that depend on nothing but the catalogue and the query: not the random tags, and
    // nothing asked with a login session, whose lists may mark the account's own choices.
    static const QList<QStringList> lists = {
        { QStringLiteral("categories") },
        { QStringLiteral("goods") },
        { QStringLiteral("boutiques") },
        { QStringLiteral("initParas") },
        { QStringLiteral("packages") },
        { QStringLiteral("tops"), QStringLiteral("documents") },
        { QStringLiteral("tops"), QStringLiteral("symbols") },
        { QStringLiteral("goods"), QStringLiteral("title") },
        { QStringLiteral("boutiques"), QStringLiteral("title") },
    };
    if (request.method != QLatin1String("GET") || !request.cookies.isEmpty() ||
        request.segments.size() < 4 || request.segments.at(0) != QLatin1String("api") ||
        request.segments.at(1) != QLatin1String("v1") ||
        request.segments.at(2) != QLatin1String("store"))
        return false;
    return lists.contains(request.segments.mid(3));
}

bool ZStoreCatalogueCache::sharedFreshLocked(std::chrono::steady_clock::time_point now) const
{
    return !m_sharedStamp.isEmpty() && m_sharedChangeInterval.count() > 0 &&
        now - m_sharedRead < m_sharedChangeInterval;
}

QByteArray ZStoreCatalogueCache::askDatabaseLocked()
{
    // The interval counts from the question, so a slow answer is not taken for newer than it
    // is.
    const auto asked = std::chrono::steady_clock::now();
    const QByteArray stamp = ZStoreDatabase::changeStamp();
    std::lock_guard<std::mutex> lock(m_sharedMutex);
    m_sharedStamp = stamp;
    m_sharedRead = asked;
    return stamp;
}

QByteArray ZStoreCatalogueCache::sharedStamp()
{
    // One thread asks the database at a time; the others wait for its answer and use it.
    std::lock_guard<std::mutex> asking(m_askMutex);
    {
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        if (sharedFreshLocked(std::chrono::steady_clock::now()))
            return m_sharedStamp;
    }
    return askDatabaseLocked();
}

void ZStoreCatalogueCache::refreshLoop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_sharedMutex);
            m_refreshWanted.wait(lock, [this] { return m_refreshStopping || m_refreshAsked; });
            if (m_refreshStopping)
                return;
        }
        {
            std::lock_guard<std::mutex> asking(m_askMutex);
            bool due;
            {
                // A worker may have asked meanwhile.
                std::lock_guard<std::mutex> lock(m_sharedMutex);
                const auto now = std::chrono::steady_clock::now();
                due = !sharedFreshLocked(now) || now - m_sharedRead >= m_sharedChangeInterval / 2;
            }
            if (due)
                askDatabaseLocked();
        }
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        m_refreshAsked = false;
    }
}

QByteArray ZStoreCatalogueCache::currentStamp()
{
    // Processes that share a PostgreSQL database see each other's writes only there. The own
    // commits are counted before the shared stamp is taken, so a commit that ends in between
    // changes the next stamp.
    if (ZStoreDatabase::isPostgres()) {
        const quint64 commits = ZStoreDatabase::commitCount();
        const QByteArray shared = sharedStamp();
        if (shared.isEmpty())
            return QByteArray();
        return shared + '/' + QByteArray::number(commits);
    }
    return filesStamp();
}

QByteArray ZStoreCatalogueCache::filesStamp()
{
    int folder;
    {
        std::lock_guard<std::mutex> lock(m_filesMutex);
        if (m_folderFd < 0)
            m_folderFd = ::open(m_folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        folder = m_folderFd;
    }
    if (folder < 0)
        return QByteArray();
    // The folder stays open while the cache lives, so its descriptor is read without the lock.
    FileState states[2];
    for (int i = 0; i < 2; ++i) {
        struct stat status;
        if (::fstatat(folder, m_fileNames[i].constData(), &status, 0) != 0)
            return QByteArray();
        states[i] = FileState { qint64(status.st_ino), qint64(status.st_size),
                                qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec) };
    }
    std::lock_guard<std::mutex> lock(m_filesMutex);
    if (!m_lastFilesStamp.isEmpty() && states[0] == m_lastStates[0] && states[1] == m_lastStates[1])
        return m_lastFilesStamp;
    QByteArray text;
    for (int i = 0; i < 2; ++i) {
        text += QByteArray::number(states[i].inode) + ':' + QByteArray::number(states[i].size) +
            ':' + QByteArray::number(states[i].seconds) + '.' +
            QByteArray::number(states[i].nanoseconds) + ';';
        m_lastStates[i] = states[i];
    }
    m_lastFilesStamp = text;
    return text;
}

QByteArray ZStoreCatalogueCache::stampAtOnce()
{
    if (!ZStoreDatabase::isPostgres())
        return currentStamp();
    const quint64 commits = ZStoreDatabase::commitCount();
    QByteArray shared;
    bool ask = false;
    {
        // Held only while the stamp is read or replaced, never while the database is asked.
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        const auto now = std::chrono::steady_clock::now();
        if (!sharedFreshLocked(now))
            return QByteArray();
        shared = m_sharedStamp;
        // Past half its interval the stamp is read again in the background, so a new one is
        // there before this one runs out and the lists keep going out from here meanwhile.
        if (!m_refreshAsked && !m_refreshStopping &&
            now - m_sharedRead >= m_sharedChangeInterval / 2) {
            m_refreshAsked = true;
            ask = true;
        }
    }
    if (ask) {
        std::call_once(m_refresherStarted, [this] {
            m_refresher = std::thread(&ZStoreCatalogueCache::refreshLoop, this);
        });
        m_refreshWanted.notify_one();
    }
    return shared + '/' + QByteArray::number(commits);
}

bool ZStoreCatalogueCache::find(const ZStoreRequest &request, const std::string &target,
                                ZStoreReply *reply, QByteArray *stamp)
{
    stamp->clear();
    if (!cacheable(request))
        return false;
    *stamp = currentStamp();
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(QByteArray::fromStdString(target));
    if (stamp->isEmpty() || it == m_entries.constEnd() || it->stamp != *stamp)
        return false;
    *reply = it->reply;
    return true;
}

bool ZStoreCatalogueCache::keep(const ZStoreRequest &request, const std::string &target,
                                const QByteArray &stamp, const ZStoreReply &reply)
{
    if (stamp.isEmpty() || !cacheable(request) || reply.httpStatus != 200 || reply.file ||
        !reply.statusCode.startsWith(QLatin1String("s0000")))
        return false;
    const QByteArray key = QByteArray::fromStdString(target);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_entries.size() >= kMaxEntries && !m_entries.contains(key))
        m_entries.clear();
    m_entries.insert(key, Entry { stamp, reply, {} });
    return true;
}

void ZStoreCatalogueCache::keepWire(const std::string &target, const std::string &variant,
                                    const QByteArray &stamp, const std::string &bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.find(QByteArray::fromStdString(target));
    // Only beside the list it was written from: a newer list may have replaced it meanwhile.
    if (stamp.isEmpty() || it == m_entries.end() || it->stamp != stamp)
        return;
    const QByteArray key = QByteArray::fromStdString(variant);
    if (it->wires.size() >= kMaxWireVariants && !it->wires.contains(key))
        it->wires.clear();
    it->wires.insert(key, std::make_shared<const std::string>(bytes));
}

std::shared_ptr<const std::string> ZStoreCatalogueCache::wire(const std::string &target,
                                                              const std::string &variant,
                                                              QString *statusCode)
{
    const QByteArray stamp = stampAtOnce();
    if (stamp.isEmpty())
        return nullptr;
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(QByteArray::fromStdString(target));
    if (it == m_entries.constEnd() || it->stamp != stamp)
        return nullptr;
    *statusCode = it->reply.statusCode;
    return it->wires.value(QByteArray::fromStdString(variant));
}
