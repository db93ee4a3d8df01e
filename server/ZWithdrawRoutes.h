#pragma once

#include "ZStoreReply.h"

#include <QString>

class ZStoreOutbox;
class ZStoreRequest;
class ZStoreRouter;

// The account's credits state and totals, its payout account, the code that proves its bound
// phone, and withdrawals. Only credits not bought by recharge can be withdrawn, in whole yuan
// from 50 to 5000 at a time, to a set payout account, with the account's password and a code
// sent to its bound phone. A withdrawal takes its credits off at once and waits for review;
// its fee is 1 % (at least 1 yuan, at most 50 yuan). The payout account changes at most three
// times a calendar month. The code is checked after every other rule, so a request refused by
// a rule leaves a right code usable; a code works once.
class ZWithdrawRoutes
{
public:
    explicit ZWithdrawRoutes(const ZStoreOutbox &outbox);

    // Add before the recharge routes: their ".../credits/pay/{}" would take ".../pay/account".
    void addTo(ZStoreRouter &router) const;

    static ZStoreReply state(const ZStoreRequest &request);
    static ZStoreReply overview(const ZStoreRequest &request);
    static ZStoreReply payAccount(const ZStoreRequest &request);
    // Form fields alipayId, alipayName, validMa (the code) and password (its digest).
    static ZStoreReply changePayAccount(const ZStoreRequest &request);
    // Sends a code to the account's bound phone, which phone must name.
    ZStoreReply requestPhoneCode(const ZStoreRequest &request, const QString &phone) const;
    // Form fields amount (credits), validMa and password.
    static ZStoreReply withdraw(const ZStoreRequest &request);

    static constexpr qint64 kMinAmount = 5000;
    static constexpr qint64 kMaxAmount = 500000;
    static constexpr qint64 kMinFee = 100;
    static constexpr qint64 kMaxFee = 5000;
    static constexpr int kChangesPerMonth = 3;
    static constexpr int kMaxPayAccountText = 100;

private:
    const ZStoreOutbox &m_outbox;
};
