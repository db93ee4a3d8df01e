#pragma once

#include "ZStoreReply.h"

#include <QString>
#include <QStringList>

#include <memory>

class ZStoreHashLane;
class ZStoreLoginGuard;
class ZStoreRateLimit;
struct ZStoreConfig;
class ZStoreOutbox;
class ZStoreRequest;
class ZStoreRouter;

// The account routes under "/api/v1/user": registration (by e-mail address, or by phone number
// with the code sent to it) and its e-mail activation, login (by password digest or by the
// token of a remembered login), logout, the profile and its change, the name, e-mail and phone
// checks, the password change, the password retrieval with its reset page, and feedback.
class ZUserRoutes
{
public:
    // baseUrl: "http://host:port" of this server, for the links it mails. The configuration
    // gives the key derivation's rounds, the reviewer's account name (no account may take it
    // by a rename, and only its first registration, which receives the reviewer's role, while
    // no account holds the role) and the limits per client address.
    ZUserRoutes(const ZStoreOutbox &outbox, const QString &baseUrl, const ZStoreConfig &config);
    ~ZUserRoutes();

    void addTo(ZStoreRouter &router) const;
    // The routes of the account areas that derive a password key.
    static void addHashingRoutes(ZStoreHashLane &lane);

    ZStoreReply registerUser(const ZStoreRequest &request) const;
    ZStoreReply login(const ZStoreRequest &request) const;
    ZStoreReply logout(const ZStoreRequest &request) const;
    ZStoreReply profile(const ZStoreRequest &request) const;
    ZStoreReply updateProfile(const ZStoreRequest &request) const;

    enum class CheckKind { Name, EMail, Phone };
    ZStoreReply check(CheckKind kind, const QString &value) const;

    ZStoreReply changePassword(const ZStoreRequest &request) const;
    ZStoreReply retrievePassword(const ZStoreRequest &request) const;
    ZStoreReply resetPage(const ZStoreRequest &request) const;
    ZStoreReply resetPassword(const ZStoreRequest &request) const;

    ZStoreReply activateEMail(const ZStoreRequest &request) const;
    ZStoreReply resendActivation(const ZStoreRequest &request) const;

    ZStoreReply feedback(const ZStoreRequest &request) const;

    // How long a password reset link stays valid.
    static constexpr qint64 kResetSeconds = 30 * 60;

private:
    // The activation mail's subject and body for a new activation token.
    QString activationSubject() const;
    QString activationBody(const QString &email, const QByteArray &token) const;

    const ZStoreOutbox &m_outbox;
    QString m_baseUrl;
    int m_kdfIterations;
    QString m_reviewer;
    std::unique_ptr<ZStoreLoginGuard> m_loginGuard;
    std::unique_ptr<ZStoreRateLimit> m_registrations;
    std::unique_ptr<ZStoreRateLimit> m_feedback;
};
