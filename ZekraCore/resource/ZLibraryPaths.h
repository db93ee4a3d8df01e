#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// True when text can name one folder inside another without leaving it: not empty, not "."
// or "..", and without a "/", a "\" or a NUL character. Package and item GUIDs are also the
// names of their folders, so a GUID read from a library file must pass this before it is
// trusted.
ZEKRACORE_EXPORT bool zekraIsPlainFolderName(const QString &text);
