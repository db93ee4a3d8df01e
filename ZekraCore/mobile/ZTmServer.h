#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmTerminal.h"

// The desktop end of the mobile link, QML singleton "TmServer": listens for the mobile while
// the link is switched on and takes its messages once it presented the session's token.
class ZEKRACORE_EXPORT ZTmServer : public ZTmTerminal
{
    Q_OBJECT
public:
    explicit ZTmServer(QObject *parent = nullptr);
    ~ZTmServer() override;

    // How long a connected peer has to present the token (2000 ms by default).
    int helloTimeout() const;
    void setHelloTimeout(int ms);
};
