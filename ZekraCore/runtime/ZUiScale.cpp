#include "runtime/ZUiScale.h"

#include "runtime/ZShellHost.h"

#include <cmath>

namespace {

double s_uiScale = 1.0;
bool s_uiScaleKnown = false;

} // namespace

double zekraUiScale()
{
    if (s_uiScaleKnown)
        return s_uiScale;
    // Before the shell is installed there is none to ask: answer the default, keep asking.
    const ZShellHost *shell = ZShellHost::installed();
    if (!shell)
        return 1.0;
    const double read = shell->uiScale();
    // Every handle size is multiplied by it: only a positive finite number will do.
    s_uiScale = std::isfinite(read) && read > 0 ? read : 1.0;
    s_uiScaleKnown = true;
    return s_uiScale;
}
