/*
 * Keeps one program-wide pointer to the edit history, which install() must set before current() is
 * called, since current() aborts on null.
 */
#include "visuals/ZEditHistory.h"

#include <QtGlobal>

namespace {

ZEditHistory *g_installedEditHistory = nullptr;

} // namespace

ZEditHistory *ZEditHistory::installed()
{
    return g_installedEditHistory;
}

ZEditHistory &ZEditHistory::current()
{
    if (!g_installedEditHistory)
        qFatal("%s", "ZEditHistory::installed()!=NULL");
    return *g_installedEditHistory;
}

void ZEditHistory::install(ZEditHistory *history)
{
    g_installedEditHistory = history;
}
