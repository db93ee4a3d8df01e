#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QDateTime>
#include <QString>

// Files named by the time they were made, as the program's temporary pictures are.

// Claims a new, empty file in folder named by when's local time "yyyy_MM_dd_hh_mm_ss_zzz"
// followed by "." and suffix; when that name is taken, "_1", "_2", ... is appended to the
// stem. Each name is created exclusively, so no existing file is replaced and two claims
// never get one file. Returns the file's path; the caller writes into the file and removes it
// when it is not used. Empty when no file could be created (folder missing or not writable,
// every name tried taken).
ZEKRACORE_EXPORT QString claimTimeNamedFile(const QString &folder, const QString &suffix,
                                            const QDateTime &when = QDateTime::currentDateTime());

// path with tag put between its stem and its extension: "a/b.png" and "_mask" give
// "a/b_mask.png"; a path without extension gets tag at its end.
ZEKRACORE_EXPORT QString taggedFileName(const QString &path, const QString &tag);
