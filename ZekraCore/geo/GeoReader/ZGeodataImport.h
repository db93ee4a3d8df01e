#pragma once

#include "editing/ZHistoryServices.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QPainterPath;
class QElapsedTimer;
class QQuickWindow;
class QTimer;
class ZGRFeature;
class ZGRGeometry;
struct ZGeoProgress;
class ZHistory;
struct ZMapLabelStyle;
class ZMapStage;
class ZPage;
class ZStyleShape;
class ZSymbol;

// The history's geodata imports, installed on the history at start-up.
//
// The imports run their conversion on a worker thread and add their result when it arrives,
// as one step "add geo data" of the history. The target is the map sheet the user points at:
// the one selected symbol's map sheet, else the map sheet being edited (the current stage when
// it is a map stage), in its spatial reference; otherwise a new map sheet in the file's own
// reference, at the design page's top left, half the page in size at the extent's aspect. The
// wait indicator shows while an import runs, and the history's geoImporting with the text and
// percent of the progress box. An import whose result cannot be added (the conversion failed,
// the sheet or the document is gone, the extent is empty) adds nothing, names the file and the
// reason in Chinese on the logger's information line and the history emits geoImportFailed
// with that text; the next import that succeeds says so on that line. A cancelled import adds
// nothing and leaves no file of its own behind.
class ZEKRACORE_EXPORT ZGeodataImport : public QObject, public ZHistoryGeodataService
{
    Q_OBJECT

public:
    // The history receives the results and tells the progress; it outlives this service.
    explicit ZGeodataImport(ZHistory &history);
    ~ZGeodataImport() override;

    bool importing() const override { return !m_running.isEmpty(); }
    // "正在导入 <file>…" (with the count when several run); empty while none runs.
    QString importText() const override;
    // 0 to 100 while every running import knows its progress; -1 otherwise. The conversion
    // fills the bar to 90, making a vector import's symbols or decoding a raster import's
    // picture from 90 to 100.
    int importPercent() const override;
    // Stops every running import at its next step; false when none runs.
    bool cancelImports() override;
    // Offers a local raster file to the import; true when the import takes it (and adds the
    // reprojected picture later). False, with nothing started, for a file GDAL does not read
    // as a raster with a projection (a plain picture, which callers then add as such), or
    // without a design page. With reportRefusal (the File menu's raster import, where the user
    // chose the file as geodata) a refused file is a failed import, told as above.
    // blackTransparent makes black pixels transparent too (scanned maps).
    bool addImageFile(const QUrl &url, bool reportRefusal, bool blackTransparent = false) override;
    // Imports a local vector file: one symbol per feature when needShape (a 6 x 6 marker for
    // points, an unfilled path for lines, a filled path for polygons, named by the feature's
    // mergeField value, or else by the group's page as a new shape, "形状1" and on) and one
    // label per feature with a textField value (ZMapLabels: 9 points, regular, right of its
    // point). Lines and areas are grouped under a symbol named after the layer, placed below
    // the label groups already on the sheet; markers and labels under a label group above
    // them, named after the layer (with " 注记" when both groups are made). A point file of a
    // thousand places or more becomes one point layer symbol instead (ZMapPointLayer, named
    // after the layer), which draws every marker and label. A new map sheet is
    // named by its page ("地图1"). Features with the same mergeField value become one. True
    // when the import started; a missing file or a file without projection is a failed
    // import, and without a design page nothing starts. A first layer without features fails
    // when the result arrives.
    //
    // A new sheet shows the data with a margin of a twentieth of its size; a sheet the user
    // chose is zoomed so in the same step when the data spans less than a quarter of it.
    bool addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                      const QString &textField) override;

private:
    // What an import captured when it started: the file, the target reference, where the
    // result goes and the vector import's choices.
    struct Request;
    // request completed for an import of path that starts now: the file, the page, the
    // target (the sheet the user points at, else a new sheet in sourceWkt) and a progress the
    // wait panel shows from now on.
    Request startRequest(const QString &path, ZPage *page, const QString &sourceWkt,
                         Request request, int convertShare);
    void onImageTranslated(const Request &request, bool ok, const QString &path,
                           const QRectF &extent);
    // A raster import's picture being decoded off the GUI thread after its conversion: it is
    // looked at each few milliseconds and added once decoded, or dropped when cancelled.
    struct PictureWait;
    void waitForPicture(const std::shared_ptr<PictureWait> &wait);
    void onVectorTranslated(const Request &request, bool ok, const QString &path,
                            const QRectF &extent);
    // A vector import's symbols being made after its conversion: the features are made into
    // symbols a slice at a time, each slice in a turn of the event loop after the frame that
    // took over the bar of the one before, so that the window stays live, the bar moves on
    // with every slice and a cancel is honoured between two slices.
    struct Placing;
    void placeSlice(const std::shared_ptr<Placing> &placing);
    // The bar's percent of the placing done.
    static int placedPercent(const Placing &placing);
    // Reads the converted file's features at once; the reason when it cannot.
    static QString readFeatures(Placing &placing);
    // Reads a point layer's places for the length of a slice; false when the file, found to
    // hold other geometries too, cannot be read at once.
    static bool readPlaces(Placing &placing, const QElapsedTimer &slice, bool held);
    // Ends placing: drops what it made (cancelled, or failed for reason) or adds it as the
    // import's step.
    void endPlacing(Placing &placing, const QString &reason = QString());
    void addPlaced(Placing &placing);
    // Adds a large point file's places as one point layer named name, as the import's step,
    // and has its first picture drawn.
    void addPointLayer(Placing &placing, const QString &name);
    // The layer's first picture drawn a band at a time, one slice per turn of the event loop;
    // the wait ends with the frame that shows it all, or a cancel withdraws the step.
    struct Drawing;
    void layoutSlice(const std::shared_ptr<Drawing> &drawing);
    void drawSlice(const std::shared_ptr<Drawing> &drawing);
    // Runs next once a frame of the window showed the step just taken (or at once without a
    // window); a cancel meanwhile withdraws the import instead. After the import ended, next
    // runs whatever happened.
    void afterFrame(const std::shared_ptr<Drawing> &drawing, const std::function<void()> &next,
                    bool ended = false);
    // Runs next in a later turn, once window has put on the screen a frame of the scene as
    // it stands now (the bar at its latest length), or, when synchronized, once that frame
    // has taken the scene over to be drawn; after timeout milliseconds when it draws none; at
    // the next turn when window is null or not shown. Meanwhile the event loop runs and the
    // GUI thread leaves the processor to the frame.
    void afterShownFrame(QQuickWindow *window, int timeout, const std::function<void()> &next,
                         bool synchronized = false);
    // The window that shows the request's target (the sheet, or the page of a new sheet).
    static QQuickWindow *targetWindow(const Request &request);
    void endDrawing(const std::shared_ptr<Drawing> &drawing);
    void withdrawDrawing(const std::shared_ptr<Drawing> &drawing);
    // The part of its last stage an import has done, 0 to 100.
    void setPlaced(const std::shared_ptr<ZGeoProgress> &progress, int percent);
    // Says on the information line that the import succeeded and selects what it added (the
    // new sheet, or the sheet or result the user sees).
    void showResult(const Request &request, ZSymbol *sheet, ZSymbol *result);
    // A new symbol (on no page, unnamed: page names it when it joins) showing a new map sheet
    // in wkt showing extent, its map area half of page at the extent's aspect; null for an
    // extent or page without area.
    ZSymbol *createMapStageSymbol(ZPage *page, const QString &wkt, const QRectF &extent);
    // The shape of the feature on map, named by its nameField value (unnamed without one);
    // null without geometry.
    ZSymbol *createFeatureShapeSymbol(ZGRFeature *feature, ZMapStage *map,
                                      const QString &nameField);
    // The feature's textField value as a label in style at its offset from the feature's
    // centre on map; null without geometry or value.
    ZSymbol *createFeatureLabelSymbol(ZGRFeature *feature, ZMapStage *map, const QString &textField,
                                      const ZMapLabelStyle &style);
    // A new group symbol named name (on no page) holding symbols.
    ZSymbol *createGroup(const QList<ZSymbol *> &symbols, const QString &name);
    // A z for a new symbol of map that puts it below every label group of map and above
    // everything under them; infinity when map has no label group (the top is right then).
    double zBelowLabelGroups(ZMapStage *map) const;
    // Within the import's step: zooms the sheet the user chose to the data's extent with a
    // margin when the data would be a small part of it.
    void zoomToData(const Request &request, ZMapStage *map, const QRectF &extent);
    // The geometry's point lists as open sub-paths in the map's stage units (every part of a
    // multi-part geometry, every hole of a polygon).
    QPainterPath geometryToPath(const ZGRGeometry *geometry, ZMapStage *map) const;
    ZStyleShape *createPointMarkerShape(const QPointF &centre);
    // An editable path shape of path, styled for the geometry kind (2 lines, 3 to 5 areas),
    // set in one step; null for an empty path.
    ZStyleShape *createPathShape(const QPainterPath &path, int kind);
    // The wait indicator shows from the first running import to the end of the last; each
    // running import is listed with its file and progress for the progress box.
    void beginWait(const QString &file, const std::shared_ptr<ZGeoProgress> &progress,
                   int convertShare);
    void endWait(const std::shared_ptr<ZGeoProgress> &progress);
    void updatePercent();
    // Names the file and reason on the information line and has the history emit
    // geoImportFailed.
    void reportFailure(const QString &file, const QString &reason);

    ZHistory &m_history;
    struct Running
    {
        QString file;
        std::shared_ptr<ZGeoProgress> progress;
        // -1 while the conversion runs; then the percent of the symbols made.
        int placed = -1;
        // The part of the bar, in percent, that the conversion fills; the symbols fill the
        // rest.
        int convertShare = 90;
    };
    QList<Running> m_running;
    // Reads the running imports' percent, which their workers write, while any runs.
    QTimer *m_percentTimer = nullptr;
    int m_percent = -1;
};

namespace zekra_test {
// Test hook. While held, a vector import that has made a tenth of its symbols makes no more,
// and a raster import adds no decoded picture, until it is cancelled or released, so a test's
// cancel always finds it placing.
ZEKRACORE_EXPORT void holdGeoPlacing(bool hold);
ZEKRACORE_EXPORT bool geoPlacingHeld();
// Test hook. While held, a point layer import that has put its layer on the sheet draws no
// band of its first picture until it is cancelled or released.
ZEKRACORE_EXPORT void holdGeoDrawing(bool hold);
// Whether a held import has come to its hold since holdGeoPlacing or holdGeoDrawing was last
// called.
ZEKRACORE_EXPORT bool geoPlacingHoldReached();
// Test hook. How long an import waits for a frame between two slices before it goes on
// without one; 0 gives back the usual guard. A test that judges whether every slice's bar was
// drawn sets it long, so a slow frame on a loaded machine is waited for, not skipped.
ZEKRACORE_EXPORT void setGeoFrameGuard(int ms);
} // namespace zekra_test
