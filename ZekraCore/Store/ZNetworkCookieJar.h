#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QNetworkCookie>
#include <QNetworkCookieJar>

// The cookie jar every store client installs on its network access manager, with the whole
// content readable and replaceable, so the account's login cookies can be copied into each
// client before it sends.
class ZEKRACORE_EXPORT ZNetworkCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    explicit ZNetworkCookieJar(QObject *parent = nullptr);
    ~ZNetworkCookieJar() override;

    // Every cookie of the jar.
    QList<QNetworkCookie> cookies() const { return allCookies(); }
    // Replaces every cookie of the jar.
    void setCookies(const QList<QNetworkCookie> &cookies) { setAllCookies(cookies); }
};
