#pragma once

#include "ZStoreReply.h"

#include <QString>
#include <QStringList>

class ZStoreOutbox;
class ZStoreRequest;
class ZStoreRouter;

// The account routes under "/api/v1/user": registration, login (by password digest or by the
// token of a remembered login), logout and the profile.
class ZUserRoutes
{
public:
    // baseUrl: "http://host:port" of this server, for the links it mails.
    ZUserRoutes(const ZStoreOutbox &outbox, const QString &baseUrl, int kdfIterations);

    void addTo(ZStoreRouter &router) const;

    ZStoreReply registerUser(const ZStoreRequest &request) const;
    ZStoreReply login(const ZStoreRequest &request) const;
    ZStoreReply logout(const ZStoreRequest &request) const;
    ZStoreReply profile(const ZStoreRequest &request) const;

private:
    const ZStoreOutbox &m_outbox;
    QString m_baseUrl;
    int m_kdfIterations;
};
