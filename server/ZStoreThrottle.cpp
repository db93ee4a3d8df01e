#include "ZStoreThrottle.h"

#include <QDateTime>

#include <algorithm>

namespace {
constexpr int kMaxRecords = 100000;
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

void ZStoreLoginGuard::forgetOld(QHash<QString, Record> &records, qint64 now)
{
    if (records.size() < kMaxRecords)
        return;
    for (auto it = records.begin(); it != records.end();) {
        if (it->lockedUntilMs <= now && it->lastFailureMs <= now - kWindowSeconds * 1000)
            it = records.erase(it);
        else
            ++it;
    }
}

ZStoreLoginGuard::Verdict ZStoreLoginGuard::admit(const QString &account, const QString &address)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(m_mutex);
    forgetOld(m_accounts, now);
    forgetOld(m_addresses, now);
    Record &byAccount = m_accounts[account];
    Record &byAddress = m_addresses[address];
    if (byAccount.lockedUntilMs > now || byAddress.lockedUntilMs > now)
        return Verdict::Locked;
    const int extra = byAccount.failures - kFreeFailures;
    if (extra < 0 || byAccount.firstFailureMs <= now - kWindowSeconds * 1000)
        return Verdict::Allowed;
    const qint64 backOff = std::min<qint64>(kMaxBackOffSeconds, qint64(1) << std::min(extra, 6));
    if (now >= byAccount.lastFailureMs + backOff * 1000)
        return Verdict::Allowed;
    const bool locked = count(byAccount, kLockFailures, now);
    return count(byAddress, kAddressLockFailures, now) || locked ? Verdict::Locked
                                                                 : Verdict::TooSoon;
}

bool ZStoreLoginGuard::failed(const QString &account, const QString &address)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool accountLocked = count(m_accounts[account], kLockFailures, now);
    return count(m_addresses[address], kAddressLockFailures, now) || accountLocked;
}

void ZStoreLoginGuard::succeeded(const QString &account)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accounts.remove(account);
}
