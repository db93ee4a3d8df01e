/*
 * Keeps event counts and failed logins in the tables rate_events and login_records and turns them
 * into verdicts. A rate limit prunes a key's expired events, counts the rest and inserts the new
 * one in a single transaction. The login guard brackets a password check: admit() weighs up to
 * three rows before it, then failed() or succeeded() records the outcome. Waits are worked out
 * from stored counts and timestamps when a try arrives, so no timer runs. The atomic counters in
 * process memory only decide when a sweep of old rows is due.
 */
#include "ZStoreThrottle.h"

#include "ZStoreDatabase.h"

#include <QDateTime>
#include <QHostAddress>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <limits>

namespace {
// Expired rows are removed at every this many events of a process.
constexpr int kSweepEvery = 1024;

// These texts are stored in the kind column, so changing one would orphan rows already written. A
// pair row is keyed by address and account, an account row has an empty address, and an address
// row has account -1.
const QString kAccountKind = QStringLiteral("account");
const QString kPairKind = QStringLiteral("pair");
const QString kAddressKind = QStringLiteral("address");

// An address as a column value: a null text would be bound as NULL.
QString addressValue(const QString &address)
{
    // In SQL a comparison with NULL is never true, so a row saved under a null address would not
    // be found again by "address = ?".
    return address.isNull() ? QStringLiteral("") : address;
}
} // namespace

QString clientAddress(const QString &peer, const QByteArray &forwardedFor,
                      const QString &trustedProxy)
{
    // isEqual() in its default mode also matches an IPv4 address with its IPv6-mapped form, so a
    // proxy seen through a dual-stack socket is still recognised.
    if (trustedProxy.isEmpty() || !QHostAddress(peer).isEqual(QHostAddress(trustedProxy)))
        return peer;
    // A header of "a, b" yields b. An empty header splits into one empty entry, so last() stays
    // valid and the null address it parses to falls back to the peer.
    const QHostAddress client(QString::fromLatin1(forwardedFor.split(',').last().trimmed()));
    if (client.isNull())
        return peer;
    // One text per address however it was written (an IPv4 address mapped into IPv6 included).
    bool isV4 = false;
    const quint32 v4 = client.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : client.toString();
}

// Event times and the cutoff are in milliseconds, hence the conversion. With maxEvents at 0 every
// readable check ends as Limited.
ZStoreRateLimit::ZStoreRateLimit(const QString &scope, int maxEvents, qint64 windowSeconds)
    : m_scope(scope), m_maxEvents(maxEvents), m_windowMs(windowSeconds * 1000)
{ }

ZStoreRateLimit::Result ZStoreRateLimit::check(const QString &key)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The value before the add is tested, so a process sweeps on its first check and again on its
    // 1025th. The sweep reaches keys that are never checked again, which the per-key removal below
    // would leave behind.
    const bool sweep = m_events.fetchAndAddRelaxed(1) % kSweepEvery == 0;
    bool allowed = false;
    const bool done = ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        QSqlQuery query(tx);
        if (sweep &&
            !ZStoreDatabase::run(
                query, QStringLiteral("DELETE FROM rate_events WHERE scope = ? AND at_ms <= ?"),
                { m_scope, now - m_windowMs }))
            return false;
        // Pruning first makes the plain count the window's count. With 3 events per 60 s and
        // events at 0, 10 and 20 s, a check at 59 s is Limited, while at 60 s the first event
        // goes, 2 remain and the new one is taken.
        if (!ZStoreDatabase::run(
                query,
                QStringLiteral("DELETE FROM rate_events WHERE scope = ? AND event_key = ?"
                               " AND at_ms <= ?"),
                { m_scope, addressValue(key), now - m_windowMs }) ||
            !ZStoreDatabase::run(query,
                                 QStringLiteral("SELECT COUNT(*) FROM rate_events WHERE scope = ?"
                                                " AND event_key = ?"),
                                 { m_scope, addressValue(key) }) ||
            !query.next())
            return false;
        // Being at the limit is a normal outcome: returning true keeps the pruning and leaves
        // allowed false, so the caller sees Limited and not Failed.
        if (query.value(0).toLongLong() >= m_maxEvents)
            return true;
        allowed = true;
        return ZStoreDatabase::run(
            query,
            QStringLiteral("INSERT INTO rate_events (scope, event_key, at_ms)"
                           " VALUES (?, ?, ?)"),
            { m_scope, addressValue(key), now });
    });
    // This is tested before allowed, which is already true when the insert itself fails.
    if (!done)
        return Result::Failed;
    return allowed ? Result::Taken : Result::Limited;
}

// A missing row leaves record and bucket untouched, so callers pass default ones and start from
// zero. The failed flag is only ever set, not reset, so several loads can share one flag that is
// checked once before saving.
bool ZStoreLoginGuard::load(QSqlDatabase &db, const QString &kind, const QString &address,
                            qint64 account, Record *record, Bucket *bucket, bool *failed)
{
    QSqlQuery query(db);
    if (!ZStoreDatabase::run(
            query,
            QStringLiteral("SELECT failures, first_ms, last_ms, locked_until_ms, spent,"
                           " updated_ms FROM login_records WHERE kind = ? AND address = ?"
                           " AND account = ?"),
            { kind, addressValue(address), account })) {
        *failed = true;
        return false;
    }
    if (!query.next())
        return false;
    if (record) {
        record->failures = query.value(0).toInt();
        record->firstFailureMs = query.value(1).toLongLong();
        record->lastFailureMs = query.value(2).toLongLong();
        record->lockedUntilMs = query.value(3).toLongLong();
    }
    if (bucket) {
        bucket->spent = query.value(4).toDouble();
        bucket->updatedMs = query.value(5).toLongLong();
    }
    return true;
}

// The account's row needs no flag: when it is missing, whole keeps its zero failures, which is
// below every threshold.
bool ZStoreLoginGuard::loadAll(QSqlDatabase &db, qint64 account, const QString &address,
                               Record *pair, bool *hasPair, Record *whole, Bucket *bucket,
                               bool *hasBucket)
{
    *hasPair = false;
    *hasBucket = false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!ZStoreDatabase::run(
            query,
            QStringLiteral("SELECT kind, failures, first_ms, last_ms, locked_until_ms, spent,"
                           " updated_ms FROM login_records WHERE (kind = ? AND address = ? AND"
                           " account = ?) OR (kind = ? AND address = '' AND account = ?) OR"
                           " (kind = ? AND address = ? AND account = -1)"),
            { kPairKind, addressValue(address), account, kAccountKind, account, kAddressKind,
              addressValue(address) }))
        return false;
    while (query.next()) {
        const QString kind = query.value(0).toString();
        Record record;
        record.failures = query.value(1).toInt();
        record.firstFailureMs = query.value(2).toLongLong();
        record.lastFailureMs = query.value(3).toLongLong();
        record.lockedUntilMs = query.value(4).toLongLong();
        if (kind == kPairKind) {
            *pair = record;
            *hasPair = true;
        } else if (kind == kAccountKind) {
            *whole = record;
        } else if (kind == kAddressKind) {
            bucket->spent = query.value(5).toDouble();
            bucket->updatedMs = query.value(6).toLongLong();
            *hasBucket = true;
        }
    }
    return true;
}

// The upsert overwrites all value columns. Pair and account rows are saved with an empty Bucket
// and address rows with an empty Record, since each kind uses only its half of the row.
bool ZStoreLoginGuard::save(QSqlDatabase &db, const QString &kind, const QString &address,
                            qint64 account, const Record &record, const Bucket &bucket)
{
    QSqlQuery query(db);
    return ZStoreDatabase::run(
        query,
        QStringLiteral("INSERT INTO login_records (kind, address, account, failures, first_ms,"
                       " last_ms, locked_until_ms, spent, updated_ms)"
                       " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (kind, address, account)"
                       " DO UPDATE SET failures = excluded.failures, first_ms = excluded.first_ms,"
                       " last_ms = excluded.last_ms, locked_until_ms = excluded.locked_until_ms,"
                       " spent = excluded.spent, updated_ms = excluded.updated_ms"),
        { kind, addressValue(address), account, record.failures, record.firstFailureMs,
          record.lastFailureMs, record.lockedUntilMs, bucket.spent, bucket.updatedMs });
}

// The window is fixed at its first failure and does not slide: a failure 15 minutes or more after
// that one starts again at 1. Locking sets the count back to 0, so once the lock has run out the
// pair has its free failures again.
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

// At 30 a minute one failure refills in 2 s, so 100 spent becomes 95 after 10 s. A new bucket has
// updatedMs 0, which gives a huge refill, and the clamp holds the result at 0.
double ZStoreLoginGuard::spent(Bucket &bucket, qint64 now)
{
    const double refilled = double(now - bucket.updatedMs) * kAddressRefillPerMinute / 60000.0;
    bucket.spent = std::max(0.0, bucket.spent - refilled);
    bucket.updatedMs = now;
    return bucket.spent;
}

ZStoreLoginGuard::Verdict ZStoreLoginGuard::admit(qint64 account, const QString &address,
                                                  bool *pairRecorded)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (pairRecorded)
        *pairRecorded = true;
    // The records are read without the write lock: a login whose address has not failed costs
    // one query here and no write.
    QSqlDatabase db = ZStoreDatabase::connection();
    Record pair;
    Record whole;
    Bucket bucket;
    bool hasPair = false;
    bool hasBucket = false;
    // Without its records a try is not let through to the password check.
    if (!loadAll(db, account, address, &pair, &hasPair, &whole, &bucket, &hasBucket))
        return Verdict::TooSoon;
    hasPair = hasPair && account >= 0;
    if (pairRecorded)
        *pairRecorded = hasPair;
    if (hasPair && pair.lockedUntilMs > now)
        return Verdict::Locked;
    const bool pairFailing = hasPair && live(pair, now);
    // A try that looks like guessing waits while its address has used up its free failures.
    const bool guessing = account < 0 || pairFailing;
    // The refill is computed on the local copy and not written back; failed() applies it again
    // from the stored time.
    if (guessing && !address.isEmpty() && hasBucket && spent(bucket, now) >= kAddressFreeFailures)
        return Verdict::TooSoon;
    if (!pairFailing)
        return Verdict::Allowed;
    // An account guessed at from many addresses: each address that failed on it waits longer
    // with every failure of the account. Addresses that never failed on it are not held up.
    const int accountExtra = whole.failures - kAccountFreeFailures;
    // The 21st failure of the account gives a wait of 1 s, the 22nd 2 s, the 26th 32 s, and from
    // the 27th the 64 s is capped to 60. The wait runs from this pair's own last failure, and
    // coming too early here is not counted as another failure.
    if (accountExtra > 0 && whole.firstFailureMs > now - kWindowSeconds * 1000) {
        const qint64 wait =
            std::min<qint64>(kMaxBackOffSeconds, qint64(1) << std::min(accountExtra - 1, 6));
        if (now < pair.lastFailureMs + wait * 1000)
            return Verdict::TooSoon;
    }
    const int extra = pair.failures - kFreeFailures;
    if (extra < 0 || pair.firstFailureMs <= now - kWindowSeconds * 1000)
        return Verdict::Allowed;
    // Five failures give 1 s, six 2 s and nine 16 s; the tenth locks the pair instead. Limiting
    // the shift to 6 keeps it in range whatever the count.
    const qint64 backOff = std::min<qint64>(kMaxBackOffSeconds, qint64(1) << std::min(extra, 6));
    if (now >= pair.lastFailureMs + backOff * 1000)
        return Verdict::Allowed;
    // A try that comes before its pair's back-off has passed counts as a failure.
    Verdict verdict = Verdict::TooSoon;
    // The row is read again inside the transaction because another worker or process may have
    // changed it since the unlocked read. Counting the early try also moves lastFailureMs to now:
    // a retry half a second after the fifth failure makes six, and the wait becomes 2 s from that
    // retry. Only the pair's row is charged here.
    ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        bool failed = false;
        Record current;
        load(tx, kPairKind, address, account, &current, nullptr, &failed);
        if (failed)
            return false;
        if (count(current, kLockFailures, now))
            verdict = Verdict::Locked;
        return save(tx, kPairKind, address, account, current, Bucket());
    });
    return verdict;
}

bool ZStoreLoginGuard::failed(qint64 account, const QString &address)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const bool sweep = m_failures.fetchAndAddRelaxed(1) % kSweepEvery == 0;
    bool locked = false;
    ZStoreDatabase::transaction([&](QSqlDatabase &tx) {
        bool failed = false;
        // Records that no longer hold anything go: pairs and accounts neither locked nor
        // counting inside the window, addresses whose spent failures have refilled.
        QSqlQuery sweeper(tx);
        // The first delete is the opposite of live(), so no row that still affects a verdict is
        // lost. The second allows 2000 ms per spent failure: a bucket at 3 can go 6 s after its
        // last update.
        if (sweep &&
            (!ZStoreDatabase::run(
                 sweeper,
                 QStringLiteral("DELETE FROM login_records WHERE kind <> ? AND"
                                " locked_until_ms <= ? AND (failures = 0 OR first_ms <= ?)"),
                 { kAddressKind, now, now - kWindowSeconds * 1000 }) ||
             !ZStoreDatabase::run(sweeper,
                                  QStringLiteral("DELETE FROM login_records WHERE kind = ? AND"
                                                 " spent * ? <= ? - updated_ms"),
                                  { kAddressKind, 60000.0 / kAddressRefillPerMinute, now })))
            return false;
        if (!address.isEmpty()) {
            Bucket bucket;
            load(tx, kAddressKind, address, -1, nullptr, &bucket, &failed);
            // The refill has to come before the new failure is added, because save() stores the
            // bucket with its updated time and the elapsed time could not be credited later.
            bucket.spent = spent(bucket, now) + 1;
            if (failed || !save(tx, kAddressKind, address, -1, Record(), bucket))
                return false;
        }
        if (account < 0)
            return true;
        Record pair;
        Record whole;
        load(tx, kPairKind, address, account, &pair, nullptr, &failed);
        load(tx, kAccountKind, QString(), account, &whole, nullptr, &failed);
        locked = count(pair, kLockFailures, now);
        // The account's failures only count: they never lock it for everyone.
        count(whole, std::numeric_limits<int>::max(), now);
        // A failed read leaves zeroed records, and saving those would wipe real counts, so the
        // flag is checked before either row is written.
        return !failed && save(tx, kPairKind, address, account, pair, Bucket()) &&
            save(tx, kAccountKind, QString(), account, whole, Bucket());
    });
    return locked;
}

// Only the pair's row goes. Failures already charged to the account and to the address stay, so
// one right password does not reset those wider counts.
void ZStoreLoginGuard::succeeded(qint64 account, const QString &address, bool pairRecorded)
{
    if (!pairRecorded)
        return;
    QSqlQuery query(ZStoreDatabase::connection());
    ZStoreDatabase::run(
        query,
        QStringLiteral("DELETE FROM login_records WHERE kind = ? AND address = ? AND account = ?"),
        { kPairKind, addressValue(address), account });
}

// Matching on the account alone removes its pair rows for all addresses. Address rows are left, so
// an address that has spent its free failures is still slowed.
void ZStoreLoginGuard::clearAccount(qint64 account)
{
    QSqlQuery query(ZStoreDatabase::connection());
    ZStoreDatabase::run(
        query, QStringLiteral("DELETE FROM login_records WHERE kind IN (?, ?) AND account = ?"),
        { kAccountKind, kPairKind, account });
}
