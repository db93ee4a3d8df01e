#pragma once

#include "ZStoreReply.h"

#include <QString>

class ZStoreRequest;
class ZStoreRouter;

// Recharge orders and the store's own payment page. A recharge makes a pending order with an
// unguessable bill number (32 hex digits from the system's random source) and answers the
// link of its payment page on this server. The page shows the amount with a confirm and a
// cancel form; a confirmation marks the order paid and credits the account (1 fen = 1 credit,
// counted as recharged credits) in one transaction, so an order credits at most once, and
// never after it was cancelled or expired. An order not paid within 30 minutes is closed.
class ZRechargeRoutes
{
public:
    // baseUrl: "http://host:port" of this server, for the payment links.
    explicit ZRechargeRoutes(const QString &baseUrl);

    void addTo(ZStoreRouter &router) const;

    // Form fields payWay ("zhifubao") and count (fen, a whole decimal that may carry an
    // exponent, 1000 to 10000000).
    ZStoreReply recharge(const ZStoreRequest &request) const;
    // Needs no login: the bill number is the secret.
    static ZStoreReply payStatus(const QString &billNo);
    static ZStoreReply payPage(const QString &billNo);
    // Form field action: "confirm" or "cancel".
    static ZStoreReply payAction(const ZStoreRequest &request, const QString &billNo);

    static constexpr qint64 kOrderSeconds = 30 * 60;
    static constexpr qint64 kMinCount = 1000;
    static constexpr qint64 kMaxCount = 10000000;

private:
    QString m_baseUrl;
};
