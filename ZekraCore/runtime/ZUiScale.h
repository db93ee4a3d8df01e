#pragma once

#include "runtime/ZekraCoreExport.h"

// The scale of the mobile user interface: the installed shell's (ZShellHost::uiScale()), 1
// when no shell is installed yet or its scale is no positive finite number. Asked at the first
// call once a shell is installed, then cached for the process. Lengths of the mobile editors'
// handles and drawings are multiplied by it.
ZEKRACORE_EXPORT double zekraUiScale();
