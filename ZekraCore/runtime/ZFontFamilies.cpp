/*
 * Keeps one unowned pointer that install() overwrites; code that may run without a library tests
 * installed() instead of calling current().
 */
#include "runtime/ZFontFamilies.h"

#include <QtGlobal>

namespace {

ZFontFamilies *g_fontFamilies = nullptr;

} // namespace

ZFontFamilies *ZFontFamilies::installed()
{
    return g_fontFamilies;
}

ZFontFamilies &ZFontFamilies::current()
{
    if (!g_fontFamilies)
        qFatal("%s", "ZFontFamilies::installed()!=NULL");
    return *g_fontFamilies;
}

void ZFontFamilies::install(ZFontFamilies *families)
{
    g_fontFamilies = families;
}
