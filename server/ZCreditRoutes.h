#pragma once

#include "ZStoreReply.h"

#include <QString>

class ZStoreRequest;
class ZStoreRouter;

// The credit routes under "/api/v1/user/credits".
class ZCreditRoutes
{
public:
    static void addTo(ZStoreRouter &router);

    // Buys a package for the logged-in account: moves its price from the buyer's credits to
    // its author's in one transaction, taking it from the buyer's recharged credits first; the
    // purchase row is the author's revenue. A package the account owns, has bought or that is
    // free costs nothing.
    static ZStoreReply purchase(const ZStoreRequest &request, const QString &id);
};
