#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmTerminal.h"

// The desktop end of the mobile link, QML singleton "TmServer": a terminal that adds nothing
// to ZTmTerminal.
class ZEKRACORE_EXPORT ZTmServer : public ZTmTerminal
{
    Q_OBJECT
public:
    explicit ZTmServer(QObject *parent = nullptr);
    ~ZTmServer() override;
};
