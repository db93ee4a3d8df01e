/*
 * Keeps routes in the order they were added and scans them from the front, so where two patterns
 * fit the same request the earlier one wins.
 */
#include "ZStoreRouter.h"

void ZStoreRouter::add(const QString &method, const QString &pattern, Handler handler)
{
    m_routes.append(
        Route { method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler) });
}

// For "/api/v1/user/checked/{}" and the segments api, v1, user, checked, bob, arguments becomes
// ["bob"]; without a match it is left untouched. The returned pointer refers into m_routes, so a
// later add() may invalidate it.
const ZStoreRouter::Handler *ZStoreRouter::find(const QString &method, const QStringList &segments,
                                                QStringList *arguments) const
{
    for (const Route &route : m_routes) {
        if (route.method != method || route.pattern.size() != segments.size())
            continue;
        QStringList values;
        bool matches = true;
        for (int i = 0; i < segments.size() && matches; ++i) {
            if (route.pattern.at(i) == QLatin1String("{}"))
                values.append(segments.at(i));
            else
                matches = route.pattern.at(i) == segments.at(i);
        }
        if (matches) {
            *arguments = values;
            return &route.handler;
        }
    }
    return nullptr;
}
