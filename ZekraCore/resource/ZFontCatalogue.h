#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

class ZLibraryContext;

// The fonts of the resource library: the library's own font files in the template root's
// font folder ("systemLibrary/common/Font", the filters of ZLibraryPaths::FontFilters), added
// to the application's font database at start-up and removed at shut-down, and the family
// lists the text tools offer.
class ZEKRACORE_EXPORT ZFontCatalogue
{
public:
    // Reads the template root from context when the fonts are loaded.
    explicit ZFontCatalogue(const ZLibraryContext &context);
    ~ZFontCatalogue();
    ZFontCatalogue(const ZFontCatalogue &) = delete;
    ZFontCatalogue &operator=(const ZFontCatalogue &) = delete;

    // Adds every font file of the font folder to the font database; a file that does not load
    // is logged ("load font failed: <path>"), and a summary with the counts follows. Every
    // family of a loaded file counts as the library's own.
    void loadLibraryFonts();
    // Removes the fonts loadLibraryFonts() added (and only those: other parts of the program
    // may have added fonts of their own) and forgets their families.
    void removeLibraryFonts();

    // The family records of the library's own font files loaded at start-up.
    QSet<QString> customFontFamilies() const { return m_customFontFamilies; }
    // The font families the text tools offer: maps {"family", "type"}, the library's own
    // fonts first ("custom"), then, except on mobile systems, a separator {"family": "",
    // "type": "split"}, then the other families ("system") of the Chinese, Latin, Greek,
    // Japanese, Korean and Vietnamese writing systems. Built on the first call and kept.
    QVariantList fontFamilies();
    // The families of fontFamilies() that start with str (trimmed; compared without regard
    // to case), sorted; an empty list for an empty or blank str.
    QVariantList findFamilies(const QString &str);
    // True when family is exactly (case-sensitive) one of the font database's families; the
    // family list is read on the first call and kept.
    bool hasFontFamily(const QString &family) const;

private:
    const ZLibraryContext &m_context;
    QList<int> m_customFontIds;
    QSet<QString> m_customFontFamilies;
    QVariantList m_fontFamilyList;
    mutable QSet<QString> m_allFontFamilies;
};
