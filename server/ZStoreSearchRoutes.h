#pragma once

#include "ZStoreReply.h"

#include <QString>

class ZStoreRequest;
class ZStoreRouter;

// The paged package lists of the store window: the search with its filters, a category's
// featured and best-seller lists, and the account's follows and install records. Each answers
// {"packages": [...], "count": all matches}; only online packages are listed, and each item
// says whether the logged-in account installed it.
class ZStoreSearchRoutes
{
public:
    // Packages per page when the request names none, and the most it may ask for.
    static constexpr qint64 kDefaultPageMax = 12;
    static constexpr qint64 kMaxPageMax = 100;
    // Highest page index taken.
    static constexpr qint64 kMaxPageIndex = 1000000;

    // Adds the routes. "/api/v1/store/packages/attentions" and ".../installs" share their
    // shape with the download route "/api/v1/store/packages/{}", and the first route that
    // matches wins: add these before the catalogue's routes.
    static void addTo(ZStoreRouter &router);

    // The search: name (with searchType all, name, author or tag), the category title,
    // sub-title, use and colour filters ("全部" or empty: any), sortType, pageIndex, pageMax.
    static ZStoreReply search(const ZStoreRequest &request);
    // All packages of a category, or its best sellers, by categoryTitle, sortType (a number
    // or a sort label), pageIndex and pageMax.
    static ZStoreReply titleList(const ZStoreRequest &request, bool boutiques);
    // The packages the logged-in account follows, most recently followed first.
    static ZStoreReply attentions(const ZStoreRequest &request);
    // The packages the logged-in account installed, most recently installed first.
    static ZStoreReply installs(const ZStoreRequest &request);

    // The sort type of a number 0..4 or a sort label; 0 for anything else.
    static int sortType(const QString &text);
    // A LIKE pattern (with ESCAPE '\') matching text anywhere, its '%', '_' and '\' taken
    // literally.
    static QString containsPattern(const QString &text);
};
