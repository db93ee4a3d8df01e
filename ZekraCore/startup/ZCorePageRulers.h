#pragma once

#include "runtime/ZPageRulers.h"

// The page rulers of the running core: the live rulers-and-guides item (explorerReferece()),
// when there is one. Start-up installs the one instance (instance()); it stays installed, as
// it holds nothing.
class ZCorePageRulers final : public ZPageRulers
{
public:
    static ZCorePageRulers &instance();

    bool repaint() override;
    bool reset() override;
    bool serialize(QJsonObject &json, bool load) override;
};
