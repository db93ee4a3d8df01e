#include "mobile/ZTmClient.h"

ZTmClient::ZTmClient(QObject *parent) : ZTmTerminal(parent) { }
ZTmClient::~ZTmClient() = default;
