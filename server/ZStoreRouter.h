#pragma once

#include "ZStoreReply.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ZStoreRequest;

// The route table. A route is a method and a path of decoded segments in which "{}" stands
// for any one segment; the handler gets those segments' values in order. Each area of the
// store adds its routes through its own class.
class ZStoreRouter
{
public:
    using Handler = std::function<ZStoreReply(const ZStoreRequest &, const QStringList &)>;

    // pattern: "/api/v1/user/checked/{}"; repeated and trailing slashes do not count.
    void add(const QString &method, const QString &pattern, Handler handler);

    // The handler for the request's method and segments, with the values of its "{}"
    // segments; null when no route matches.
    const Handler *find(const QString &method, const QStringList &segments,
                        QStringList *arguments) const;

private:
    struct Route
    {
        QString method;
        QStringList pattern;
        Handler handler;
    };
    QList<Route> m_routes;
};
