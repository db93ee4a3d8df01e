#include "ZStoreThrottle.h"

#include <QDateTime>
#include <QHostAddress>

#include <algorithm>

QString clientAddress(const QString &peer, const QByteArray &forwardedFor,
                      const QString &trustedProxy)
{
    if (trustedProxy.isEmpty() || !QHostAddress(peer).isEqual(QHostAddress(trustedProxy)))
        return peer;
    const QHostAddress client(QString::fromLatin1(forwardedFor.split(',').last().trimmed()));
    if (client.isNull())
        return QString();
    // One text per address however it was written (an IPv4 address mapped into IPv6 included).
    bool isV4 = false;
    const quint32 v4 = client.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : client.toString();
}

ZStoreRateLimit::ZStoreRateLimit(int maxEvents, qint64 windowSeconds)
    : m_maxEvents(maxEvents), m_windowMs(windowSeconds * 1000)
{ }

bool ZStoreRateLimit::take(const QString &key)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_events.size() >= kMaxKeys) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            if (it->isEmpty() || it->last() <= now - m_windowMs)
                it = m_events.erase(it);
            else
                ++it;
        }
    }
    QVector<qint64> &events = m_events[key];
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](qint64 at) { return at <= now - m_windowMs; }),
                 events.end());
    if (events.size() >= m_maxEvents)
        return false;
    events.append(now);
    return true;
}

bool ZStoreLoginGuard::count(Record &record, int lockAt, qint64 now)
{
    if (record.failures == 0 || record.firstFailureMs <= now - kWindowSeconds * 1000) {
        record.failures = 0;
        record.firstFailureMs = now;
    }
    ++record.failures;
    record.lastFailureMs = now;
    if (record.failures < lockAt)
        return false;
    record.lockedUntilMs = now + kLockSeconds * 1000;
    record.failures = 0;
    return true;
}

bool ZStoreLoginGuard::live(const Record &record, qint64 now)
{
    return record.lockedUntilMs > now ||
        (record.failures > 0 && record.firstFailureMs > now - kWindowSeconds * 1000);
}

double ZStoreLoginGuard::spent(Bucket &bucket, qint64 now)
{
    const double refilled = double(now - bucket.updatedMs) * kAddressRefillPerMinute / 60000.0;
    bucket.spent = std::max(0.0, bucket.spent - refilled);
    bucket.updatedMs = now;
    return bucket.spent;
}

// Past the cap, records that no longer hold anything go; when all still do, the table starts
// again (a lock lost that way is better than a server that grows without end).
template <typename Key> void ZStoreLoginGuard::makeRoom(QHash<Key, Record> &records, qint64 now)
{
    if (records.size() < kMaxRecords)
        return;
    for (auto it = records.begin(); it != records.end();) {
        if (live(*it, now))
            ++it;
        else
            it = records.erase(it);
    }
    if (records.size() >= kMaxRecords)
        records.clear();
}

void ZStoreLoginGuard::makeRoomForAddresses(qint64 now)
{
    if (m_addresses.size() < kMaxRecords)
        return;
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        if (spent(*it, now) <= 0)
            it = m_addresses.erase(it);
        else
            ++it;
    }
    if (m_addresses.size() >= kMaxRecords)
        m_addresses.clear();
}

ZStoreLoginGuard::Verdict ZStoreLoginGuard::admit(qint64 account, const QString &address)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto pairIt = account >= 0 ? m_pairs.find(PairKey(address, account)) : m_pairs.end();
    Record *pair = pairIt != m_pairs.end() ? &*pairIt : nullptr;
    if (account >= 0) {
        const auto accountIt = m_accounts.constFind(account);
        if (accountIt != m_accounts.constEnd() && accountIt->lockedUntilMs > now)
            return Verdict::Locked;
        if (pair && pair->lockedUntilMs > now)
            return Verdict::Locked;
    }
    // A try that looks like guessing waits while its address has used up its free failures.
    const bool guessing = account < 0 || (pair && live(*pair, now));
    if (guessing && !address.isEmpty()) {
        const auto bucketIt = m_addresses.find(address);
        if (bucketIt != m_addresses.end() && spent(*bucketIt, now) >= kAddressFreeFailures)
            return Verdict::TooSoon;
    }
    if (!pair)
        return Verdict::Allowed;
    const int extra = pair->failures - kFreeFailures;
    if (extra < 0 || pair->firstFailureMs <= now - kWindowSeconds * 1000)
        return Verdict::Allowed;
    const qint64 backOff = std::min<qint64>(kMaxBackOffSeconds, qint64(1) << std::min(extra, 6));
    if (now >= pair->lastFailureMs + backOff * 1000)
        return Verdict::Allowed;
    return count(*pair, kLockFailures, now) ? Verdict::Locked : Verdict::TooSoon;
}

bool ZStoreLoginGuard::failed(qint64 account, const QString &address)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!address.isEmpty()) {
        makeRoomForAddresses(now);
        Bucket &bucket = m_addresses[address];
        bucket.spent = spent(bucket, now) + 1;
    }
    if (account < 0)
        return false;
    makeRoom(m_pairs, now);
    makeRoom(m_accounts, now);
    const bool pairLocked = count(m_pairs[PairKey(address, account)], kLockFailures, now);
    return count(m_accounts[account], kAccountLockFailures, now) || pairLocked;
}

void ZStoreLoginGuard::succeeded(qint64 account, const QString &address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pairs.remove(PairKey(address, account));
}

void ZStoreLoginGuard::clearAccount(qint64 account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts.remove(account);
    for (auto it = m_pairs.begin(); it != m_pairs.end();) {
        if (it.key().second == account)
            it = m_pairs.erase(it);
        else
            ++it;
    }
}
