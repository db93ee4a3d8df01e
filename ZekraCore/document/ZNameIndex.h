#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// The process-wide name-index map: for every base name (a name without its trailing decimal
// digits) the largest trailing number registered for it. It keeps the names of copies unique
// across the open document and is emptied when the document closes. GUI thread only.

// Splits name into its base and its trailing decimal digits (any Unicode decimal digit);
// digits is empty when the name does not end in one.
ZEKRACORE_EXPORT void splitNameIndex(const QString &name, QString *base, QString *digits);

// Records the trailing number of name for its base name when it is larger than the number
// recorded so far. Nothing for an empty name or a name without trailing digits; a number that
// does not fit a 32-bit signed integer counts as 0.
ZEKRACORE_EXPORT void registerNameIndex(const QString &name);

// The largest number registered for base, 0 when none is. The empty base has its own entry.
ZEKRACORE_EXPORT int maxNameIndex(const QString &base);

// Empties the map.
ZEKRACORE_EXPORT void clearNameIndexes();

// The name for the next copy of an object called name: its base name (name without the
// trailing decimal digits) followed by one more than the largest number registered for that
// base ("Shape7" with 3 registered for "Shape" gives "Shape4").
ZEKRACORE_EXPORT QString nextUniqueName(const QString &name);
