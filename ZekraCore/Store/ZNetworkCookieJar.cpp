/*
 * Hands the parent to Qt's cookie jar and adds nothing else.
 */
#include "Store/ZNetworkCookieJar.h"

ZNetworkCookieJar::ZNetworkCookieJar(QObject *parent) : QNetworkCookieJar(parent) { }
ZNetworkCookieJar::~ZNetworkCookieJar() = default;
