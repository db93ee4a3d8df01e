/*
 * Ties the installation of the test shell to its lifetime.
 */
#include "ZTestShell.h"

ZTestShell::ZTestShell(double scale) : scale(scale)
{
    ZShellHost::install(this);
}

ZTestShell::~ZTestShell()
{
    // A shell installed later by someone else stays.
    if (ZShellHost::installed() == this)
        ZShellHost::install(nullptr);
}
