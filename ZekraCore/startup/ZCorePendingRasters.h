#pragma once

#include "document/ZPendingRasters.h"

// The painted rasters of the running core: the canvases' rasters changed since their files were
// written. Start-up installs the one instance (instance()); it stays installed, as it holds
// nothing.
class ZCorePendingRasters final : public ZPendingRasters
{
public:
    static ZCorePendingRasters &instance();

    bool writeModified(QString *reason) override;
};
