#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QLoggingCategory>
#include <QString>

class QUrl;
class ZMapGrid;
class ZMapStage;
class ZSymbol;

// The history's operations refuse with a warning in this category, naming the operation and
// the reason ("zekra.history").
// (What Q_DECLARE_LOGGING_CATEGORY declares, exported; ZHistory.cpp defines it.)
ZEKRACORE_EXPORT const QLoggingCategory &lcZekraHistory();

// What the history asks of the operations that live in later rooms. Each is implemented there
// and installed on the history at start-up; until one is installed, the history's operations
// of that kind refuse with a warning. The history owns the installed service.

// The geodata imports (geo/GeoReader/ZGeodataImport.h): a georeferenced raster becomes a
// picture on a map sheet, a vector file shape and label symbols on a map sheet. The imports
// run on a worker and add their result later; the history's geoImportChanged() and
// geoImportFailed() tell what the progress box and the user see.
class ZEKRACORE_EXPORT ZHistoryGeodataService
{
public:
    virtual ~ZHistoryGeodataService() = default;

    virtual bool importing() const = 0;
    virtual QString importText() const = 0;
    virtual int importPercent() const = 0;
    // False when no import runs.
    virtual bool cancelImports() = 0;
    // True when the import started; false, with nothing started, when the file is refused.
    // reportRefusal tells the user about a refused file as a failed import; blackTransparent
    // makes black pixels transparent (scanned maps) besides the raster's own mask.
    virtual bool addImageFile(const QUrl &url, bool reportRefusal,
                              bool blackTransparent = false) = 0;
    virtual bool addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                              const QString &textField) = 0;
};

// The edits of map sheets (geo/MapStage/ZMapGridOperations.h): the grids of a map stage's
// decoration. Each returns whether it pushed a command, false with the reason logged when it
// refused its target.
class ZEKRACORE_EXPORT ZHistoryMapService
{
public:
    virtual ~ZHistoryMapService() = default;

    // Adds a grid ("Graticule", "Kilometer" or "IndexGrid") to the map stage's decoration.
    virtual bool addMapGrid(ZMapStage *ms, const QString &gridType) = 0;
    // Nothing when mapGrid is not in the map stage's decoration.
    virtual bool removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid) = 0;
};

// The operations on pictures of symbols (canvas/ZCanvasHistoryOps.h). Both render the symbol
// and finish on a later turn of the event loop; true when the render started.
class ZEKRACORE_EXPORT ZHistoryRasterService
{
public:
    virtual ~ZHistoryRasterService() = default;

    virtual bool rasterizeSymbol(ZSymbol *symbol) = 0;
    virtual bool createShapeBySymbol(ZSymbol *symbol, bool completeSelected) = 0;
};
