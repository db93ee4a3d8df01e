/*
 * Holds the installed usage report in one unowned pointer that a later install simply overwrites.
 */
#include "editing/ZUsageReport.h"

namespace {

ZUsageReport *g_installedUsageReport = nullptr;

} // namespace

ZUsageReport *ZUsageReport::installed()
{
    return g_installedUsageReport;
}

void ZUsageReport::install(ZUsageReport *report)
{
    g_installedUsageReport = report;
}
