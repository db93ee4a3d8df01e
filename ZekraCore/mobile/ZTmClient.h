#pragma once

#include "runtime/ZekraCoreExport.h"

#include "mobile/ZTmTerminal.h"

// The mobile end of the link, QML singleton "TmClient" in mobile mode: a terminal that adds
// nothing to ZTmTerminal.
class ZEKRACORE_EXPORT ZTmClient : public ZTmTerminal
{
    Q_OBJECT
public:
    explicit ZTmClient(QObject *parent = nullptr);
    ~ZTmClient() override;
};
