#pragma once

#include "ZStoreReply.h"

class ZStoreRequest;
class ZStoreRouter;

// The catalogue routes under "/api/v1/store".
class ZStoreCatalogueRoutes
{
public:
    void addTo(ZStoreRouter &router) const;

    // The categories in their order: titles, uses and colours as parallel lists, and each
    // title's sub-titles.
    ZStoreReply categories(const ZStoreRequest &request) const;
};
