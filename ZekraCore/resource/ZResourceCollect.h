#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QObject>
#include <QString>
#include <QVariant>

class ZBackground;
class ZCategorize;
class ZFavorite;
class ZGrabObject;
class ZLibraryContext;
class ZMapIndex;
class ZResourcePackages;
class ZSubCategorize;
class ZSymbol;
class ZSymbolEffectGroup;
class ZSymbolVisual;
class ZTemplateLibrary;

// Collecting what is on the page into the user packages: favourites (backgrounds, symbols,
// effect groups, documents as templates), frames, shapes, shape styles, map charts and
// brushes.
//
// Every collect writes into a new name (a fresh GUID) inside the folder of a category of a
// user package. A collect that cannot write what its item needs removes what it wrote, lists
// nothing and answers false, so the library never lists an item whose files are missing.
//
// Each collect writes what its item needs under a new GUID into the folder of its category of
// the package pkGuid, lists the new item (as a rule first) in the category's default
// sub-category (querySubCategorize(""), made with the empty name when the category has none),
// saves the index and emits resourceChanged (brushShapesChanged, brushStylesChanged for
// brushes). False, with nothing listed and no file left behind, for an unknown package, a
// wrong kind of object, a picture that does not exist, or a folder or file that cannot be
// written. Favourites (backgrounds, symbols, effect groups, documents and their stages) get
// their icon later from the grab service; a document template needs its main stage and every
// stage stored. The name of the brush collects and subGuid of collectSymbol are not used.
class ZEKRACORE_EXPORT ZResourceCollect : public QObject
{
    Q_OBJECT

public:
    // Finds the packages' categories in packages, the image visual that carries a collected
    // effect group in templates, and adds collected map charts to maps.
    ZResourceCollect(ZLibraryContext &context, ZResourcePackages &packages,
                     ZTemplateLibrary &templates, ZMapIndex &maps);

    bool collectDocumentAsTemplate(const QString &name, const QString &pkGuid);
    bool collectBackground(ZBackground *bg, const QString &name, const QString &pkGuid);
    bool collectSymbol(ZSymbol *sym, const QString &name, const QString &pkGuid,
                       const QString &subGuid);
    bool collectShape(ZSymbolVisual *shape, const QString &name, const QString &pkGuid);
    bool collectShapeStyle(ZSymbolVisual *shape, const QString &name, const QString &pkGuid);
    bool collectEffectGroup(ZSymbolEffectGroup *effectGroup, const QString &name,
                            const QString &pkGuid);
    bool collectMaskFrame(ZSymbol *sym, const QString &name, const QString &pkGuid);
    bool collectPhotoFrame(ZSymbol *sym, const QString &name, const QString &pkGuid);
    bool collectFrame(ZSymbol *sym, const QString &name, const QString &pkGuid);
    bool collectMapChart(ZSymbol *sym, const QString &name, const QString &pkGuid);
    bool collectBrushStyle(const QString &name, const QString &pkGuid);
    bool collectBrushShape(const QString &icon, const QString &pkGuid);
    bool collectBrushShape(ZSymbolVisual *shape, const QString &name, const QString &pkGuid);

    // Writes object as a favourite into a new folder (a new GUID) of the category of subCate:
    // "favority.json" (ZGrabObject::saveToUrl), "info.ini" (group "INFO": "type",
    // "categorize", "guid", "name", "effect", "frame", "shape"), and with grab the icon
    // "icon.png", rendered later at size (copied also to "icon.png" in iconCopyFolder when
    // that is not empty). The new ZFavorite is put first in subCate and the category marked
    // modified. Null, with no folder and no item left, when subCate or object is null, the
    // sub-category has no category folder, or a file cannot be written. An object without
    // parent item is rendered from a clone, so the caller keeps it.
    ZFavorite *saveFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object, int type,
                                const QString &name, const QString &iconCopyFolder, bool grab,
                                double size);
    // The answer of a favourite's icon grab: argument (icon path, copy target) copies the icon
    // when it exists to the copy target (never over an existing file); emits resourceChanged.
    void onFavoriteIconGrabbed(void *object, QVariant &argument);

signals:
    void resourceChanged();
    void brushStylesChanged();
    void brushShapesChanged();

private:
    // The favourite writer; with handOver a parentless object is given to the grab service,
    // which deletes it once its icon grab answered (the object is deleted here when nothing
    // is grabbed).
    ZFavorite *writeFavoriteItem(ZSubCategorize *subCate, ZGrabObject *object, int type,
                                 const QString &name, const QString &iconCopyFolder, bool grab,
                                 double size, bool handOver);
    // Writes object as a favourite with its icon into the default sub-category of category
    // (made when missing, and taken again when the write fails), saves and emits
    // resourceChanged; false when the favourite could not be written.
    bool collectFavorite(ZCategorize *category, ZGrabObject *object, int type, const QString &name,
                         bool handOver);

    ZLibraryContext &m_context;
    ZResourcePackages &m_packages;
    ZTemplateLibrary &m_templates;
    ZMapIndex &m_maps;
};
