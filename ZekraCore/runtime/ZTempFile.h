#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// New scratch files in the per-user temporary folder of the core.

// The temporary folder of the core (the engine's, or the process-wide one before the engine
// exists), ending in "/"; empty when there is none.
ZEKRACORE_EXPORT QString coreTempFolder();

// A new empty file (mode 0600) in base, or in its sub-folder subFolder (one relative folder
// name, with or without a trailing "/"), named "XXXXXX.<extension>"; the caller writes it.
// base and the sub-folder must be folders of this user (not symbolic links); a missing one is
// made. Empty for a sub-folder that is absolute, climbs out, has a second separator or a NUL,
// or when the file cannot be created; reason (when given) then says why, in words for the user.
ZEKRACORE_EXPORT QString makeTempFileIn(const QString &base, const QString &subFolder,
                                        const QString &extension, QString *reason = nullptr);

// makeTempFileIn in the core's temporary folder (coreTempFolder()).
ZEKRACORE_EXPORT QString makeTempFilePath(const QString &subFolder, const QString &extension,
                                          QString *reason = nullptr);
