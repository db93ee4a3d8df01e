#include "mobile/ZTmServer.h"

ZTmServer::ZTmServer(QObject *parent) : ZTmTerminal(parent) { }
ZTmServer::~ZTmServer() = default;
