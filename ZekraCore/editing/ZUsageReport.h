#pragma once

#include "runtime/ZekraCoreExport.h"

class QString;

// What the designer and the resource library ask of the store's report of template uses:
// counting a use, sending the report, and whether a report is in flight (the designer's
// delayed commands wait meanwhile). Start-up installs the implementation, so these rooms
// count uses without depending on the store room; with nothing installed, or while the store
// keeps no report, nothing is counted or sent.
class ZEKRACORE_EXPORT ZUsageReport
{
public:
    // The installed report, or null.
    static ZUsageReport *installed();
    // Installs report (null removes the installed one).
    static void install(ZUsageReport *report);

    // Counts one use of the template of that GUID.
    virtual void countUse(const QString &guid) = 0;
    // Posts the report with every count.
    virtual void send() = 0;
    virtual bool isSending() const = 0;

protected:
    ZUsageReport() = default;
    // Never deleted through the interface.
    ~ZUsageReport() = default;
};
