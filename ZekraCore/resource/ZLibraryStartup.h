#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QUrl>

class ZFontCatalogue;
class ZLibraryContext;
class ZMapIndex;
class ZResourcePackages;
class ZTemplateLibrary;
class ZUsedShapeStyles;

// Start-up and shut-down of the resource library: the one step that points the library at its
// roots and has every service read its part, in this order: the system categories and the
// "used" shape styles, the roots, the built-in templates and the system templates, the user's
// library brought up to date with the shipped one (ZUserLibrary, when they are different
// folders), the packages (the mobile program makes its two favourite packages when they are
// missing), the map index (once), the library's fonts, a save of what loading marked, and the shape
// editor.
class ZEKRACORE_EXPORT ZLibraryStartup : public QObject
{
    Q_OBJECT

public:
    ZLibraryStartup(ZLibraryContext &context, ZTemplateLibrary &templates,
                    ZResourcePackages &packages, ZUsedShapeStyles &usedStyles, ZMapIndex &maps,
                    ZFontCatalogue &fonts);

    // Points the library at its template and resource folders (both created when missing)
    // and at the shipped resource folder, and reads it as above, bracketed by registerStart()
    // and registerComplete(), then emits resourceChanged(). The system templates are never
    // written. False, with nothing changed, when the library is initialised or a URL is not a
    // local file.
    bool initialize(const QUrl &templateUrl, const QUrl &resourceUrl, const QUrl &shippedUrl);
    // Deletes the system categories and the "used" shape styles, frees the cached tools and
    // removes the library's fonts. The packages, the built-in templates, the map index and the
    // roots stay; a later initialize() reads the library afresh.
    void uninitialize();

signals:
    void registerStart();
    void registerComplete();
    void resourceChanged();

private:
    ZLibraryContext &m_context;
    ZTemplateLibrary &m_templates;
    ZResourcePackages &m_packages;
    ZUsedShapeStyles &m_usedStyles;
    ZMapIndex &m_maps;
    ZFontCatalogue &m_fonts;
};
