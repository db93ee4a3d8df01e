#pragma once

#include "ZStoreReply.h"

#include <QString>

class ZStoreRequest;
class ZStoreRouter;

// The account's credit lists: recharge orders, withdrawals, revenues (its packages bought by
// others) and purchases. Each takes "pageIndex" (from 1), "startTime" and "endTime" (local
// "yyyy-MM-dd hh:mm:ss"; equal or both left out: no time limit, else created between them,
// both included) and answers pageCount and the page's rows in "datas", 10 a page, newest
// first.
class ZCreditHistoryRoutes
{
public:
    // baseUrl: "http://host:port" of this server, for the links of pending recharge orders.
    explicit ZCreditHistoryRoutes(const QString &baseUrl);

    void addTo(ZStoreRouter &router) const;

    enum class List { Recharges, Withdraws, Revenues, Purchases };
    ZStoreReply list(const ZStoreRequest &request, List list) const;

    static constexpr int kPageSize = 10;

private:
    QString m_baseUrl;
};
