#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// Reports the progress of a long document operation: percent (0..100) of the step that
// covers [from, to] of the whole; from < 0 reports nothing.
ZEKRACORE_EXPORT void reportOpenProgress(int percent, int from, int to);
