#include "mobile/ZTmServer.h"

#include "mobile/ZTmServerConnector.h"

ZTmServer::ZTmServer(QObject *parent) : ZTmTerminal(new ZTmServerConnector(), parent) { }

ZTmServer::~ZTmServer() = default;

int ZTmServer::helloTimeout() const
{
    return static_cast<ZTmServerConnector *>(connector())->helloTimeout();
}

void ZTmServer::setHelloTimeout(int ms)
{
    static_cast<ZTmServerConnector *>(connector())->setHelloTimeout(ms);
}
