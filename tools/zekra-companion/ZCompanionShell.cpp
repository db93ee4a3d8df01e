/*
 * Registers itself as the shell host on construction, withdraws only if still installed, and
 * forwards messages as a signal.
 */
#include "ZCompanionShell.h"

ZCompanionShell::ZCompanionShell(QObject *parent) : QObject(parent)
{
    ZShellHost::install(this);
}

ZCompanionShell::~ZCompanionShell()
{
    if (ZShellHost::installed() == this)
        ZShellHost::install(nullptr);
}

void ZCompanionShell::showMessage(const QString &text, int durationMs)
{
    emit messageRequested(text, durationMs);
}
