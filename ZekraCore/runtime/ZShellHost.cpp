/*
 * Keeps one non-owning pointer to the shell, null until install() runs.
 */
#include "runtime/ZShellHost.h"

namespace {

ZShellHost *g_shellHost = nullptr;

} // namespace

ZShellHost *ZShellHost::installed()
{
    return g_shellHost;
}

void ZShellHost::install(ZShellHost *host)
{
    g_shellHost = host;
}
