/*
 * Passes template uses to the store's report, fetched anew on each call; without a report, counts
 * and sends are dropped and isSending() is false.
 */
#include "startup/ZCoreUsageReport.h"

#include "Store/ZUserOperation.h"

ZCoreUsageReport &ZCoreUsageReport::instance()
{
    static ZCoreUsageReport report;
    return report;
}

void ZCoreUsageReport::countUse(const QString &guid)
{
    if (ZUserOperation *usage = userOperationPtr())
        usage->addOperation(guid);
}

void ZCoreUsageReport::send()
{
    if (ZUserOperation *usage = userOperationPtr())
        usage->sendOperations();
}

bool ZCoreUsageReport::isSending() const
{
    ZUserOperation *usage = userOperationPtr();
    return usage && usage->isSending();
}
