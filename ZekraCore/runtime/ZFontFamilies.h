#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QString>

// What the runtime asks of the resource library about fonts: whether a font family is there,
// among the system's fonts or the library's own. The library implements it and start-up
// installs it while the library exists, so the runtime reaches it without depending on the
// resource room.
class ZEKRACORE_EXPORT ZFontFamilies
{
public:
    // The installed library; null before start-up made it and after shutdown removed it.
    static ZFontFamilies *installed();
    // The installed library, which must exist: a missing one ends the program (the check stays
    // in release builds, as the core's other accessors do).
    static ZFontFamilies &current();
    // Installs families (null removes the installed one).
    static void install(ZFontFamilies *families);

    virtual bool hasFontFamily(const QString &family) const = 0;

protected:
    ZFontFamilies() = default;
    // Never deleted through the interface.
    ~ZFontFamilies() = default;
};
