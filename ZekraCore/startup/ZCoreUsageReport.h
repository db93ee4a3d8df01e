#pragma once

#include "editing/ZUsageReport.h"

// The usage report of the running core: the store's report of template uses
// (userOperationPtr()), when the store keeps one. Start-up installs the one instance
// (instance()); it stays installed, as it holds nothing.
class ZCoreUsageReport final : public ZUsageReport
{
public:
    static ZCoreUsageReport &instance();

    void countUse(const QString &guid) override;
    void send() override;
    bool isSending() const override;
};
