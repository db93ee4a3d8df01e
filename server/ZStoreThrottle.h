#pragma once

#include <QHash>
#include <QString>
#include <QVector>

#include <mutex>

// Counts events per key (a name, an address, a target) within a sliding window, in memory:
// the limits that make guessing and message flooding slow hold for as long as the server
// runs. Safe to use from every worker.
class ZStoreRateLimit
{
public:
    ZStoreRateLimit(int maxEvents, qint64 windowSeconds);

    // Records an event of the key when fewer than maxEvents happened within the window;
    // false, with nothing recorded, when the key is at its limit.
    bool take(const QString &key);

private:
    // Keys kept at most; past it, keys with no event inside the window are forgotten.
    static constexpr int kMaxKeys = 100000;

    int m_maxEvents;
    qint64 m_windowMs;
    std::mutex m_mutex;
    QHash<QString, QVector<qint64>> m_events;
};

// Failed logins per account (or unknown name) and per client address. After kFreeFailures
// failures an account waits longer before each further try (one second, doubling up to a
// minute); a try that comes sooner counts as a failure. At kLockFailures within the window
// the account is locked for kLockSeconds, a right password included; an address is locked
// the same way after kAddressLockFailures. A right password clears the account's count.
class ZStoreLoginGuard
{
public:
    static constexpr int kFreeFailures = 5;
    static constexpr int kLockFailures = 10;
    static constexpr int kAddressLockFailures = 100;
    static constexpr qint64 kWindowSeconds = 15 * 60;
    static constexpr qint64 kLockSeconds = 15 * 60;
    static constexpr qint64 kMaxBackOffSeconds = 60;

    enum class Verdict {
        // The password may be checked.
        Allowed,
        // Too soon after the last failure; counted as one.
        TooSoon,
        Locked,
    };
    // Before a password check of the account key from the address.
    Verdict admit(const QString &account, const QString &address);
    // After a wrong password; true when this failure locked the account or the address.
    bool failed(const QString &account, const QString &address);
    void succeeded(const QString &account);

private:
    struct Record
    {
        int failures = 0;
        qint64 firstFailureMs = 0;
        qint64 lastFailureMs = 0;
        qint64 lockedUntilMs = 0;
    };
    // Counts a failure in the record; true when it locks it.
    static bool count(Record &record, int lockAt, qint64 now);
    void forgetOld(QHash<QString, Record> &records, qint64 now);

    std::mutex m_mutex;
    QHash<QString, Record> m_accounts;
    QHash<QString, Record> m_addresses;
};
