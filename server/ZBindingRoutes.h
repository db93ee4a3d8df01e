#pragma once

#include "ZStoreReply.h"

#include <QString>

class ZStoreOutbox;
class ZStoreRequest;
class ZStoreRouter;

// The routes that bind a new e-mail address or phone number to an account, and the code that
// proves a phone number before a registration. A code goes to the new address or number
// itself (a mail or a text message in the outbox) and never into a reply; the change takes
// the code typed from it.
class ZBindingRoutes
{
public:
    explicit ZBindingRoutes(const ZStoreOutbox &outbox);

    // Add after the account routes: "/api/v1/user/email/{}" would otherwise take
    // ".../email/signUpEmailActiveLink".
    void addTo(ZStoreRouter &router) const;

    ZStoreReply requestEMailCode(const ZStoreRequest &request, const QString &email) const;
    ZStoreReply changeEMail(const ZStoreRequest &request, const QString &email) const;
    ZStoreReply requestPhoneCode(const ZStoreRequest &request, const QString &phone) const;
    ZStoreReply changePhone(const ZStoreRequest &request, const QString &phone) const;
    ZStoreReply requestSignUpPhoneCode(const ZStoreRequest &request) const;

private:
    enum class Kind { EMail, Phone };
    ZStoreReply requestCode(const ZStoreRequest &request, Kind kind, const QString &value) const;
    ZStoreReply change(const ZStoreRequest &request, Kind kind, const QString &value) const;

    const ZStoreOutbox &m_outbox;
};
