#pragma once

#include <QAtomicInt>
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

// The address a request counts against: the peer's, or, for a request from the trusted proxy
// (empty: none), the address that proxy added last to X-Forwarded-For (earlier entries come
// from the client and can say anything). A proxied request without a readable address counts
// against the proxy's own address: it is never exempt from the limits per address, and the
// proxy always names its clients, so only requests that did not pass through its client side
// (sent to the server's port directly) come without one.
QString clientAddress(const QString &peer, const QByteArray &forwardedFor,
                      const QString &trustedProxy);

// Counts events per key (a name, an address, a target) within a sliding window. The events
// are kept in the database, so every server process on it counts against one limit, and the
// limits that make guessing and message flooding slow outlast a restart. Safe to use from every
// worker; never inside a transaction.
class ZStoreRateLimit
{
public:
    // scope names the limit's events in the database.
    ZStoreRateLimit(const QString &scope, int maxEvents, qint64 windowSeconds);

    enum class Result { Taken, Limited, Failed };
    // Records an event of the key when fewer than maxEvents happened within the window
    // (Taken); Limited, with nothing recorded, when the key is at its limit; Failed when the
    // database could not be read or written (a full disk, for one), which is the server's
    // failure and not the client's.
    Result check(const QString &key);
    // Whether check() took the event.
    bool take(const QString &key) { return check(key) == Result::Taken; }

private:
    QString m_scope;
    int m_maxEvents;
    qint64 m_windowMs;
    // Events taken by this process, for the periodic removal of expired ones.
    QAtomicInt m_events;
};

// Failed logins, counted so that they slow the guesser and never the account's owner. Failures
// count per pair of client address and account: after kFreeFailures the pair waits longer
// before each further try (one second, doubling up to a minute; a try that comes sooner counts
// as a failure) and at kLockFailures within the window the pair is locked for kLockSeconds, a
// right password included. Failures also count per account, from all addresses together: past
// kAccountFreeFailures within the window the account is guarded, and every address that has
// failed on it waits before each further try, one second doubling with each further failure
// of the account up to kMaxBackOffSeconds; an address that has not failed on the account is
// never held up, so its owner logs in from an address of his own however many guessers try
// (no state refuses the right password from such an address). An address is never locked:
// past kAddressFreeFailures its tries are slowed to kAddressRefillPerMinute a minute, and only
// tries that look like guessing are (names without an account, and accounts the address
// already failed on), so a person behind the same address still logs into an account it has
// not failed on. Names without an account count only against the address, so the records are
// bounded by accounts and addresses, never by what clients send; records that no longer hold
// anything are removed now and then. A right password clears the pair; a password reset
// clears the account. The records are rows of the database, read in one query before a try
// and changed in one transaction after a failure, so the server processes that share it count
// every try once, and a right password costs no write unless its pair had failed. Never called
// inside a transaction.
class ZStoreLoginGuard
{
public:
    static constexpr int kFreeFailures = 5;
    static constexpr int kLockFailures = 10;
    static constexpr int kAccountFreeFailures = 20;
    static constexpr int kAddressFreeFailures = 100;
    static constexpr int kAddressRefillPerMinute = 30;
    static constexpr qint64 kWindowSeconds = 15 * 60;
    static constexpr qint64 kLockSeconds = 15 * 60;
    static constexpr qint64 kMaxBackOffSeconds = 60;

    enum class Verdict {
        // The password may be checked.
        Allowed,
        // Too soon after the last failure (or the records could not be read); try again later.
        TooSoon,
        Locked,
    };
    // Before a password check of the account (-1: the name has none) from the address (empty:
    // an address that is not known, which no address limit applies to). pairRecorded tells
    // whether the pair has a record, which succeeded() then clears.
    Verdict admit(qint64 account, const QString &address, bool *pairRecorded = nullptr);
    // After a wrong password (or a name without an account); true when this failure locked the
    // account for the address.
    bool failed(qint64 account, const QString &address);
    // After a right password; pairRecorded as admit() told.
    void succeeded(qint64 account, const QString &address, bool pairRecorded = true);
    // Ends every lock and count of the account: its password was set through its mail.
    void clearAccount(qint64 account);

private:
    struct Record
    {
        int failures = 0;
        qint64 firstFailureMs = 0;
        qint64 lastFailureMs = 0;
        qint64 lockedUntilMs = 0;
    };
    struct Bucket
    {
        double spent = 0;
        qint64 updatedMs = 0;
    };
    // Reads a row into record and bucket (either may be null); false when there is none, or
    // when the read failed, which sets failed.
    static bool load(QSqlDatabase &db, const QString &kind, const QString &address, qint64 account,
                     Record *record, Bucket *bucket, bool *failed);
    // The records admit() weighs, read in one query: the pair's, the account's and the
    // address's; false when the read failed.
    static bool loadAll(QSqlDatabase &db, qint64 account, const QString &address, Record *pair,
                        bool *hasPair, Record *whole, Bucket *bucket, bool *hasBucket);
    static bool save(QSqlDatabase &db, const QString &kind, const QString &address, qint64 account,
                     const Record &record, const Bucket &bucket);
    // Counts a failure in the record; true when it locks it.
    static bool count(Record &record, int lockAt, qint64 now);
    static bool live(const Record &record, qint64 now);
    // The failures the address has spent past its free ones, refilled for the time passed.
    static double spent(Bucket &bucket, qint64 now);

    // Failures counted by this process, for the periodic removal of records.
    QAtomicInt m_failures;
};
