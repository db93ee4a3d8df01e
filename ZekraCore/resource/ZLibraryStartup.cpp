/*
 * Brings the resource library up and takes it down by calling its services in a fixed order. The
 * constructor stores references only, so the services must outlive this object. In initialize()
 * each step relies on what earlier ones left in the shared ZLibraryContext: the roots are set
 * before templates, packages, maps and fonts are loaded, and the save of modified categories comes
 * after that loading. After uninitialize() the same object can be initialised again.
 */
#include "resource/ZLibraryStartup.h"

#include "resource/ZCategorizeIndex.h"
#include "resource/ZFontCatalogue.h"
#include "resource/ZLibraryContext.h"
#include "resource/ZLibraryPaths.h"
#include "resource/ZMapIndex.h"
#include "resource/ZResource.h"
#include "resource/ZResourcePackages.h"
#include "resource/ZTemplateLibrary.h"
#include "resource/ZUsedShapeStyles.h"
#include "resource/ZUserLibrary.h"
#include "runtime/Globals.h"
#include "runtime/ZEngine.h"
#include "runtime/ZekraCore.h"

#include <QDir>

ZLibraryStartup::ZLibraryStartup(ZLibraryContext &context, ZTemplateLibrary &templates,
                                 ZResourcePackages &packages, ZUsedShapeStyles &usedStyles,
                                 ZMapIndex &maps, ZFontCatalogue &fonts)
    : m_context(context), m_templates(templates), m_packages(packages), m_usedStyles(usedStyles),
      m_maps(maps), m_fonts(fonts)
{ }

bool ZLibraryStartup::initialize(const QUrl &templateUrl, const QUrl &resourceUrl,
                                 const QUrl &shippedUrl)
{
    if (m_templates.isInitialized() || !templateUrl.isLocalFile() || !resourceUrl.isLocalFile() ||
        !shippedUrl.isLocalFile())
        return false;

    m_templates.createCategories();
    m_usedStyles.create();

    // Set before registerStart() goes out, so a listener already finds the new paths in the
    // context.
    m_context.setRoots(templateUrl, resourceUrl, shippedUrl);
    emit registerStart();

    QDir().mkpath(m_context.templatePath());
    m_templates.createBuiltinTemplates();
    m_templates.loadSystemTemplates();
    // The system templates ship with the program: what loading would correct in their index
    // files stays in memory.
    for (int category = 0; category < ZTemplateLibrary::TemplateCategoryCount; ++category)
        m_context.modifiedCategorizes().remove(
            m_templates.templateCategory(ZTemplateLibrary::TemplateCategory(category)));

    // The user's copy is updated before loadPackages() reads it, so the packages come from the
    // updated folder. Without a copy the set is emptied, which also clears the guids an earlier
    // initialize() left.
    if (m_context.hasUserCopy())
        m_context.setShippedPackageGuids(
            ZUserLibrary::update(m_context.shippedResourcePath(), m_context.resourcePath()));
    else
        m_context.setShippedPackageGuids(QSet<QString>());
    QDir().mkpath(QDir(m_context.resourcePath()).filePath(ZLibraryPaths::Packages));
    m_packages.loadPackages();
    // The mobile program keeps the user's favourite documents and symbols in two packages of
    // its own, made on the first start.
    if (zekraValid() && zekra().isMobile()) {
        // Runs after loadPackages(), so a favourite package already on disk is found and not made
        // twice.
        m_packages.ensureFavoritePackage(ZResourcePackages::favorityDocumentPackageGuid(),
                                         ZResource::PT_DocumentTemplate);
        m_packages.ensureFavoritePackage(ZResourcePackages::favoritySymbolPackageGuid(),
                                         ZResource::PT_Symbol);
    }

    m_maps.indexLibraryMaps();

    m_fonts.loadLibraryFonts();
    // Has to follow the loop that takes the system templates out of the modified set; otherwise
    // their index files would be written too.
    saveModifiedCategorizes(m_context);

    m_templates.createShapeEditor();
    m_templates.createCanvasEditor();

    emit registerComplete();
    emit resourceChanged();
    return true;
}

void ZLibraryStartup::uninitialize()
{
    m_templates.destroyCategories();
    m_usedStyles.destroy();
    m_templates.destroyTools();
    m_fonts.removeLibraryFonts();
}
