#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The user's own resource library, filled from the library that ships with the program and
// kept up to date with it at every start.
//
// A shipped package (a folder of the shipped "Packages" whose index names a usable GUID) is
// copied into the user's "Packages" when the user's library holds no package of that GUID and
// the user has not removed it: first into a temporary folder beside its place, then renamed to
// its GUID, so the user's library only ever holds whole packages. The user's
// "Packages/index.json" is written after the copies: it keeps its entries and gains one for
// each shipped package present but not listed, in the shipped order and visibility. A start
// that is cut short leaves whole packages and temporary folders, which the next start removes
// before it completes the copy. The shipped default brushes are copied the same way when the
// user's library has none. The GUIDs of the shipped packages the user removed are kept in
// "Packages/removedShipped.json", a JSON array of GUID texts.
class ZEKRACORE_EXPORT ZUserLibrary
{
public:
    // Brings the library at userRoot up to date with the one at shippedRoot (both local
    // folders, the user's created when missing) and answers the GUIDs of the shipped packages.
    // Nothing under shippedRoot is written.
    static QSet<QString> update(const QString &shippedRoot, const QString &userRoot);

    // The GUIDs the removed-packages file in packagesFolder lists; empty when it is missing
    // or is no JSON array (elements that are no text are skipped).
    static QStringList removedPackages(const QString &packagesFolder);
    // Adds guid to that file (once) through a save file. False when it could not be written.
    static bool rememberRemovedPackage(const QString &packagesFolder, const QString &guid);
};

namespace zss_test {
// Test hook: the next updates stop, as a process that dies would, once that many packages
// were copied (before the packages index is written); a negative count copies all.
ZEKRACORE_EXPORT void setStopLibraryCopyAfter(int packages);
} // namespace zss_test
