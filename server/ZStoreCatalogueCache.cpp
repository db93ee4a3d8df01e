#include "ZStoreCatalogueCache.h"

#include "ZStoreDatabase.h"
#include "ZStoreRequest.h"

#include <QFile>

#include <algorithm>

#include <sys/stat.h>

ZStoreCatalogueCache::ZStoreCatalogueCache(const QString &databasePath, int sharedChangeMs)
    : m_databasePath(QFile::encodeName(databasePath)),
      m_logPath(QFile::encodeName(databasePath + QStringLiteral("-wal"))),
      m_sharedChangeInterval(std::max(0, sharedChangeMs))
{ }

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

QByteArray ZStoreCatalogueCache::sharedStamp()
{
    std::lock_guard<std::mutex> lock(m_sharedMutex);
    const auto now = std::chrono::steady_clock::now();
    if (m_sharedStamp.isEmpty() || m_sharedChangeInterval.count() == 0 ||
        now - m_sharedRead >= m_sharedChangeInterval) {
        m_sharedStamp = ZStoreDatabase::changeStamp();
        // The interval counts from the question, so a slow answer is not taken for newer than
        // it is.
        m_sharedRead = now;
    }
    return m_sharedStamp;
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
    QByteArray text;
    for (const QByteArray &path : { m_databasePath, m_logPath }) {
        struct stat status;
        if (::stat(path.constData(), &status) != 0)
            return QByteArray();
        text += QByteArray::number(qint64(status.st_ino)) + ':' +
            QByteArray::number(qint64(status.st_size)) + ':' +
            QByteArray::number(qint64(status.st_mtim.tv_sec)) + '.' +
            QByteArray::number(qint64(status.st_mtim.tv_nsec)) + ';';
    }
    return text;
}

QByteArray ZStoreCatalogueCache::stampAtOnce()
{
    if (!ZStoreDatabase::isPostgres())
        return currentStamp();
    const quint64 commits = ZStoreDatabase::commitCount();
    QByteArray shared;
    {
        std::lock_guard<std::mutex> lock(m_sharedMutex);
        if (m_sharedStamp.isEmpty() || m_sharedChangeInterval.count() == 0 ||
            std::chrono::steady_clock::now() - m_sharedRead >= m_sharedChangeInterval)
            return QByteArray();
        shared = m_sharedStamp;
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
