#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUndoStack>
#include <QUrl>
#include <QVariant>
#include <QVector>

#include <memory>

class QPainterPath;
class QTimer;
class QUndoCommand;
class ZArgument;
class ZBackground;
class ZEditable;
class ZGRFeature;
class ZGRGeometry;
struct ZGeoProgress;
class ZGradientModel;
class ZMapGrid;
class ZMapStage;
class ZPage;
class ZShape;
class ZStage;
class ZStyleShape;
class ZSymbol;
class ZSymbolEffect;
class ZSymbolEffectGroup;
class ZSymbolFrame;
class ZSymbolVisual;

// The one undo history of the open document. QML singleton "History".
//
// Every change of the document is an undo command pushed here, alone or grouped in a macro
// (one undo step). The undo limit is 3 steps on the desktop and 4 in mobile mode.
//
// Saved state: the stack's clean index marks the state last saved. The document reads as saved
// exactly when it is in that state, and also when it is empty or the stack holds no command.
// Once the saved state can no longer be reached (the undo limit dropped it, or a push replaced
// the commands above it), the document reads as modified until the next save. A document
// opened from a file that is damaged in part differs from its file from the start: it reads
// as modified, with no command, until it is saved.
//
// Macros: the stack's macro is opened only when the first command arrives inside it, so a
// macro that ends with no command leaves nothing on the stack (no step used, the commands that
// could be redone kept). canUndo and canRedo read false while a macro is open.
//
// Edit operations: each decides whether a change is needed, builds its command and pushes it,
// so that one user action is one undo step. Targets that are null or of the wrong kind are
// refused silently, and an edit that would change nothing pushes nothing. Merge ids are the
// 64-bit ZMergeId of the commands (qlonglong in the signatures QML calls): every step of one
// continuous edit (a slider or handle drag) carries the same id, a one-off edit -1.
class ZEKRACORE_EXPORT ZHistory : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canRedo READ canRedo NOTIFY canRedoChanged)
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)
    Q_PROPERTY(bool isSaved READ isSaved NOTIFY isSavedChanged)
    // What the progress box of the running geodata imports shows.
    Q_PROPERTY(bool geoImporting READ geoImporting NOTIFY geoImportChanged)
    Q_PROPERTY(QString geoImportText READ geoImportText NOTIFY geoImportChanged)
    Q_PROPERTY(int geoImportPercent READ geoImportPercent NOTIFY geoImportChanged)

public:
    explicit ZHistory(QObject *parent = nullptr);
    ~ZHistory() override;

    // Connects to the stack and to the document's closingDocument(), and sets the undo limit:
    // 4 steps in mobile mode, 3 on the desktop. Always true.
    bool initialize();
    // Disconnects from the document and clears the stack.
    void uninitialize();

    bool canRedo() const;
    bool canUndo() const;
    bool isSaved() const;

    // Both do nothing while the page view's current tool is a creator (a half-drawn element
    // must not be undone under it), while a macro is open, or when there is no step to take.
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    // Saves the document to url (empty: its own file). Only a successful save marks the
    // current state as saved and emits isSavedChanged(); a failure changes nothing.
    Q_INVOKABLE void save(const QUrl &url);
    // Groups the commands pushed until endMacro() into one step named str, and sets the
    // in-macro flag.
    Q_INVOKABLE void beginMacro(const QString &str);
    // Ends the innermost macro and clears the in-macro flag (one flag, not a count: an inner
    // endMacro() clears it while an outer macro is still open).
    Q_INVOKABLE void endMacro();

    // Pushes the command (the stack runs its redo() and owns it from now on). The command
    // must not be null.
    void addCommand(QUndoCommand *command);
    // As addCommand; a null command is ignored.
    void push(QUndoCommand *command);
    // The in-macro flag: true between beginMacro() and endMacro().
    bool suspendBeginMacro() const { return m_inMacro; }

    // --- Attributes ---
    // Sets the property location of target (or of its attribute object, where that has it).
    // An edit to the current value pushes nothing.
    Q_INVOKABLE void modifyItemAttribute(QObject *target, const QString &location,
                                         const QVariant &newValue);
    // The same as one step of a continuous edit: edits of one object and property with the
    // same mergeID (not -1) and values of the same type become one undo step. Pushed even when
    // the value is the current one, so that the edit that returns to it still joins the step.
    Q_INVOKABLE void modifyItemAttributeMerge(QObject *target, const QString &location,
                                              const QVariant &newValue, qlonglong mergeID);
    // As modifyItemAttributeMerge for an element, merging by its template GUID: successive
    // edits of one property of one element are one step. Nothing for other objects.
    Q_INVOKABLE void modifyItemAttributeEx(QObject *target, const QString &location,
                                           const QVariant &newValue);
    Q_INVOKABLE void modifySymbolAttribute(ZSymbol *target, const QString &location,
                                           const QVariant &newValue);
    // modifySymbolAttribute for -1, else modifyItemAttributeMerge.
    Q_INVOKABLE void modifySymbolAttributeMerge(ZSymbol *target, const QString &location,
                                                const QVariant &newValue, qlonglong mergeID);
    // Sets a property of a geometry, given itself or as the shape that holds it. An edit to the
    // current value pushes nothing.
    Q_INVOKABLE void modifyGeometryAttribute(QObject *target, const QString &location,
                                             const QVariant &newValue);
    // Moves a gradient stop (target must be a ZGradient) to newValue read as a number (a value
    // that is no number is refused). Successive moves of one stop with the same mergeId merge,
    // -1 included.
    Q_INVOKABLE void modifyGradientPositionMerge(QObject *target, const QVariant &newValue,
                                                 qlonglong mergeId);
    // Sets a symbol's editor rectangle; nothing when rect equals the current one (fuzzy
    // compare). Edits with the same mergeId above 0 merge.
    Q_INVOKABLE void modifySymbolEditorRect(ZSymbol *target, const QRectF &rect, qlonglong mergeId);

    // --- Backgrounds and the page switcher ---
    // Gives the stage the background made from backgroundGuid: none for an unknown GUID, so
    // the stage shows no background. Returns the new background (owned by the document, not
    // by QML), or null; nothing at all without a stage.
    Q_INVOKABLE ZBackground *modifyPageBackground(ZStage *page, const QString &backgroundGuid);
    // Replaces the stops of the gradient background bg; nothing for any other background.
    // Edits with the same mergeId (not -1) merge.
    Q_INVOKABLE void modifyBackgroundGradient(ZBackground *bg, const QVariant &colors,
                                              qlonglong mergeId);
    // Sets the stage's page switcher, and the document's uniform switcher when the document
    // has one, as one step "modify switcher". Nothing unless pg is a stage. The step nests in
    // a macro that is open and leaves the in-macro flag as it is.
    Q_INVOKABLE void modifyPageSwitcher(ZPage *pg, const QString &guid);

    // --- Effects, frames and visuals ---
    // Adds a new effect of effectGuid after before (at the end when before is no effect of
    // the symbol). With dontRepeat, nothing when the symbol's last used effect already comes
    // from effectGuid (a second click on one effect adds it once). Nothing for an unknown GUID.
    Q_INVOKABLE void addSymbolEffect(ZSymbol *symbol, const QString &effectGuid,
                                     ZEditable *before = nullptr, bool dontRepeat = false);
    // Closes an editor working on the effect and takes the effect off the symbol; nothing when
    // it is not one of the symbol's effects.
    Q_INVOKABLE void removeSymbolEffect(ZSymbol *symbol, ZSymbolEffect *effect);
    // Moves the effect at from to position to (count() puts it last). Nothing when from is
    // outside the group, to is negative or above count(), or the effect would stay where it
    // is.
    Q_INVOKABLE void moveSymbolEffect(ZSymbolEffectGroup *effectGroup, int from, int to);
    // Replaces the symbol's effect group with a new copy of the collected effect group
    // effectGuid of the resource library, as one undo step; nothing for a null symbol or a GUID
    // the library does not know.
    Q_INVOKABLE void modifySymbolEffect(ZSymbol *symbol, const QString &effectGuid);
    // Replaces the symbol's effect group (null: no effects); nothing when it is the current one.
    void modifySymbolEffect(ZSymbol *symbol, ZSymbolEffectGroup *group);
    // Gives the symbol a new frame of frameGuid; "" or an unknown GUID removes the frame.
    // Nothing when the frame already comes from frameGuid, or there is none to remove.
    Q_INVOKABLE void modifySymbolFrame(ZSymbol *symbol, const QString &frameGuid);
    // Replaces the symbol's frame (null: no frame); nothing when it is the current one.
    void modifySymbolFrame(ZSymbol *symbol, ZSymbolFrame *frame);
    Q_INVOKABLE void modifySymbolVisual(ZSymbol *sym, ZSymbolVisual *visual);

    // --- Gradient stops ---
    // Adds a stop; nothing for a position that is not a finite number.
    Q_INVOKABLE void addGradient(ZGradientModel *gm, double pos, const QColor &c);
    // Removes the stop at index truncated toward zero; nothing when there is no such stop.
    Q_INVOKABLE void removeGradient(ZGradientModel *gm, double index);

    // --- Page arguments ---
    Q_INVOKABLE void modifyArgumentValue(ZArgument *arg, const QVariant &val);
    // Appends a new argument of the kind type ("TEXT", "URL", "IMAGE", ...); then gives it val
    // when val is set and the kind accepts it (as part of the same step). Nothing for a name
    // that is no argument kind.
    Q_INVOKABLE void appendArgument(ZPage *page, const QString &type,
                                    const QVariant &val = QVariant());
    // Nothing when arg is not one of the page's arguments.
    Q_INVOKABLE void removeArgument(ZPage *page, ZArgument *arg);
    // Binds src to target at index; a null target unbinds.
    Q_INVOKABLE void bindArgument(ZArgument *src, ZArgument *target, int index);

    // --- Design page and map grids ---
    // Resizes the design page to w x h, the content anchored by oh and ov (-1 left / top,
    // 0 centre, 1 right / bottom). Nothing without a design page or when the size stays.
    Q_INVOKABLE void modifyDesignerPageSize(double w, double h, int oh, int ov);
    // Adds a grid ("Graticule", "Kilometer" or "IndexGrid") to the map stage's decoration.
    Q_INVOKABLE void addMapGrid(ZMapStage *ms, const QString &gridType);
    // Nothing when mapGrid is not in the map stage's decoration.
    Q_INVOKABLE void removeMapGrid(ZMapStage *ms, ZMapGrid *mapGrid);

    // --- Shapes ---
    // Applies the shape style obj (a ZShapeStyleTemplate, left to its owner) to ss. Nothing
    // for another object or without a shape.
    Q_INVOKABLE void modifyShapeStyle(ZStyleShape *ss, QObject *obj);
    // Moves control point index of the shape's geometry to pt while a handle is dragged:
    // every move sends end false, the release end true, and the whole drag is one step.
    Q_INVOKABLE void modifyGeometryControlPoint(ZShape *s, int index, const QPointF &pt,
                                                bool end = false, int modifiers = 0);
    // Moves a control point as one step of the continuous edit mergeId.
    Q_INVOKABLE void modifyGeometryControlPointMerge(ZShape *s, int index, const QPointF &newPt,
                                                     qlonglong mergeId);
    // Inserts a control point (point as anchor and both handles) into sub-path kind.
    void insertShapeControlPoint(ZShape *shape, int index, int kind, const QPointF &point);
    void removeShapeControlPoint(ZShape *shape, int index);
    // Attaches the begin (isBegin) or end of a line to anchor point index of anchor, or frees
    // it (null anchor). Nothing when the geometry has no such end, the anchor lies on another
    // page, or the end would stay as it is.
    Q_INVOKABLE void modifyShapeAnchor(ZShape *s, bool isBegin, ZSymbol *anchor = nullptr,
                                       int index = -1);
    // Gives a straight line a length and an angle (degrees); the caller supplies the old
    // ones. Edits of one shape with the same mergeId (not -1) merge.
    Q_INVOKABLE void modifyShapeLineLengthAndAngle(ZShape *s, double len, double angle,
                                                   double oldLen, double oldAngle,
                                                   qlonglong mergeId);
    // Turns the regular polygon symbol object into an editable polygon and selects it.
    // Nothing for anything but a symbol whose style shape has a regular polygon geometry.
    Q_INVOKABLE void convertRegularPolygonToPolygon(QObject *object);
    // Vertex editing of the one selected shape symbol: turns it into an editable path
    // (unless it is one already) and enters editing.
    Q_INVOKABLE void shapeToPath();
    // Combines the selected shape symbols into one path by mergeType: 0 intersection,
    // 1 union, 2 difference, 3 exclusive or, anything else the paths side by side. Nothing
    // when the combination would leave no outline.
    Q_INVOKABLE void composeShape(int mergeType = -1);
    // Splits the edit symbol's shape: a text of several characters into one text per
    // character, any other shape into one path per separate outline.
    Q_INVOKABLE void uncomposeShape();
    // Adds, for every selected style shape, a path symbol holding the outline of its stroke,
    // as one step "createShapeByBorder".
    Q_INVOKABLE void createShapeByBorder();
    // Changes nothing: no simplification of paths is offered.
    Q_INVOKABLE void simplifyPath();

    // --- Pictures of symbols ---
    // Both render the symbol into a new PNG file in the temporary folder and finish when the
    // render arrives, on a later turn of the event loop. Each request keeps its own symbol and
    // file: the result adds nothing (and leaves no step) when the render failed, or when the
    // symbol was deleted or is no longer on a page of the open document by then (an undo took
    // it off, the document closed). A symbol whose box has no area is not rendered.

    // Replaces symbol by a picture of it, one pixel per unit, named as it was and filling its
    // old box, on the page the symbol was on; the picture is selected. One step "Rasterize
    // symbol". pg is not used: the picture goes where the symbol was when the render arrives.
    Q_INVOKABLE void rasterizeSymbol(ZPage *pg, ZSymbol *symbol);
    // Adds a path shape of symbol's traced outline over the symbol, on its page: rendered at
    // about 512 x 512 pixels; a picture without transparent pixels is first split by
    // brightness (Otsu's threshold, a light top row taken as background). Filled (128, 200,
    // 200), line width 0, named by its page as a new shape ("形状3"), one step. With
    // completeSelected the selection tool becomes current and selects the new symbol alone. An
    // empty outline adds nothing.
    Q_INVOKABLE void createShapeBySymbol(ZSymbol *symbol, bool completeSelected = true);

    // --- Geodata ---
    // The imports run their conversion on a worker thread and add their result when it
    // arrives, as one step "add geo data". The target is the map sheet the user points at:
    // the one selected symbol's map sheet, else the map sheet being edited (the current stage
    // when it is a map stage), in its spatial reference; otherwise a new map sheet in the
    // file's own reference, at the design page's top left, half the page in size at the
    // extent's aspect. The wait indicator shows while an import runs, and geoImporting with
    // the text and percent of the progress box. An import whose result cannot be added (the
    // conversion failed, the sheet or the document is gone, the extent is empty) adds nothing,
    // names the file and the reason in Chinese on the logger's information line and emits
    // geoImportFailed with that text; the next import that succeeds says so on that line. A
    // cancelled import adds nothing and leaves no file of its own behind.

    bool geoImporting() const { return !m_geoRunning.isEmpty(); }
    // "正在导入 <file>…" (with the count when several run); empty while none runs.
    QString geoImportText() const;
    // 0 to 100 while every running import knows its progress; -1 otherwise.
    int geoImportPercent() const;
    // Stops every running import at its next step.
    Q_INVOKABLE void cancelGeoImports();
    // The File menu's raster import: as addGeoImageFile, but a file it refuses is a failed
    // import (told as above), since the user chose it as geodata.
    Q_INVOKABLE bool importGeoImageFile(const QUrl &url);

    // Offers a local raster file to the import; true when the import takes it (and adds the
    // reprojected picture later). False, with nothing started, for a file GDAL does not read
    // as a raster with a projection (a plain picture, which callers then add as such), or
    // without a design page.
    Q_INVOKABLE bool addGeoImageFile(const QUrl &url);
    // Imports a local vector file: one symbol per feature when needShape (a 6 x 6 marker for
    // points, an unfilled path for lines, a filled path for polygons, named by the feature's
    // mergeField value, or else by the group's page as a new shape, "形状1" and on) and one text
    // label per feature with a textField value, grouped under a symbol named after the layer.
    // A new map sheet is named by its page ("地图1"). Features with the same mergeField value
    // become one. A file without projection, or whose first layer has no feature, adds
    // nothing.
    Q_INVOKABLE void addShapeFile(const QUrl &url, bool needShape, const QString &mergeField,
                                  const QString &textField);

    // --- Symbols and stages ---
    // The selection, the design page and the current stage are the designer's. Macros named
    // below are one undo step each; those of the "own macro" kind leave the in-macro flag as
    // it is, the others set it while they are open.

    // Puts symbol on the page's top layer. Nothing without a page or a symbol (the caller
    // keeps the symbol).
    Q_INVOKABLE void addSymbol(ZPage *pg, ZSymbol *symbol);
    // Puts the symbols on the page in one step (see ZAddSymbolsCommand for their z). Nothing
    // without a page or without a symbol in the list.
    Q_INVOKABLE void addSymbols(ZPage *pg, const QList<ZSymbol *> &symbols);
    // Adds the symbol collected in the library under guid to the page and returns it (owned
    // by the document, not by QML); null, with nothing done, without a page or for a GUID the
    // library does not know.
    Q_INVOKABLE ZSymbol *createSymbolByFavority(ZPage *pg, const QString &guid);
    // The library panel's "add": the collected symbol guid goes onto the design page, centred
    // in the page view (and selected in mobile mode); fonts it lacks are reported afterwards.
    Q_INVOKABLE void addSymbolByGuid(const QString &guid);
    // A new symbol holding a new visual of the template guid (made with args) goes onto the
    // design page, named by its kind ("图片2"), and is selected. Nothing for an unknown GUID or
    // without a design page.
    Q_INVOKABLE void createAndAppendSymbolByVisulaGuid(const QString &guid, const QVariant &args);
    // Copy in place: a copy of every selected symbol, 30 units right of and below it, then the
    // copies are selected. Two or more copies are one step, "copy and paste symbols" (own).
    Q_INVOKABLE void copyCurrentSelectSymbols();
    // Takes symbol off pg (closing an editor working on it). Nothing when either is null or
    // the symbol is not on pg. The only symbol of a group's page takes the group with it
    // (one level after the other); the design page then moves up out of the group.
    Q_INVOKABLE void removeSymbol(ZPage *pg, ZSymbol *symbol);
    // Clears the selection, then takes the symbols of the list that are on pg off it in one
    // step: one symbol as removeSymbol, all of a group's symbols by removing the group. Nothing
    // more without a page or when none of the objects is a symbol on pg.
    Q_INVOKABLE void removeSymbols(ZPage *pg, const QList<QObject *> &symbols_);
    // Deletes the selection: symbols as removeSymbols on the design page; stages (never the
    // main stage) as one step "DeleteSelection".
    Q_INVOKABLE void removeSelection();
    // The layer list's drop: the symbols move below dragTo (just above the symbol under it),
    // keeping their order, as one step "move symbols"; without dragTo each goes to the top,
    // "to top". Nothing when a symbol is not on the design page, or the symbols are one
    // block of neighbours dropped onto one of themselves.
    Q_INVOKABLE void moveSymbols(ZPage *pg, const QList<QObject *> &symbols_, ZSymbol *dragTo);
    // Moves syms[i] to newPositions[i] in one step. Nothing for an empty list or lists of
    // different lengths.
    Q_INVOKABLE void modifySymbolsPosition(const QList<ZSymbol *> &syms,
                                           const QList<QPointF> &newPositions);
    // Inserts stage before index (outside the list: appends) and designs it; null inserts a
    // new empty stage, named "页面" and one above the largest number of the document's pages.
    Q_INVOKABLE void addStage(ZStage *stage, int index = -1);
    // Inserts the stage collected under guid, else a new empty stage (named as addStage names
    // it), and returns it (owned by the document, not by QML). Without a guid the new stage takes
    // the size of the stage before index (the main stage's for index 0; its own for a negative
    // index).
    Q_INVOKABLE ZStage *newStageByTemplate(int index = -1, const QString &guid = QString());
    // Nothing for null, the main stage, or a stage the document does not hold.
    Q_INVOKABLE void removeStage(ZStage *stage);
    // Removes the stages of the list as one step "removeStages" (own); nothing at all when the
    // main stage is among them.
    Q_INVOKABLE void removeStages(const QList<QObject *> &stages_);
    // The stage list's drop onto toStage (on its lower half when dragingLowDragTo): the stages
    // arrive as one block in their order, one step "move froms" (own). A block of neighbours
    // dropped onto one of themselves only refreshes the stage list (stagesChanged).
    Q_INVOKABLE void moveStage(const QList<QObject *> &froms, ZStage *toStage,
                               bool dragingLowDragTo);
    // Groups the selected symbols of the design page into a component with the blender guid
    // ("" none), one step "Begin Compose" (own).
    Q_INVOKABLE void composeComponent(const QString &guid);
    // Dissolves every group symbol of the list (maps excepted) on the design page, one step
    // "split Component".
    Q_INVOKABLE void splitComponent(const QList<QObject *> &symbols);
    // "Top", "Bottom", "Forward" or "Back" for the selected symbols, one step "order"; then
    // the designer emits symbolSelectionChanged().
    Q_INVOKABLE void orderSelection(const QString &args);
    // Aligns the selected symbols' edges ("Left", "Right", "Top", "Bottom") or centres
    // ("Horizontal": one vertical line, "Vertical": one horizontal line) with their common
    // box, or with the current stage (refPage); one symbol aligns with the design page. One
    // step "align". Nothing inside a group when the first selected symbol is turned on screen.
    Q_INVOKABLE void alignSelection(const QString &args, bool refPage);
    // Distributes the selected symbols ("Horizontal", "Vertical": equal gaps;
    // "HorizontalCenter", "VerticalCenter": equal centre steps), between the outer ones, or
    // over the current stage (refPage). One step "Layout", "LayoutCenter", "LayoutRefPage" or
    // "LayoutCenterRefPage". The rotated-group rule of alignSelection applies.
    Q_INVOKABLE void layoutSelection(const QString &args, bool refPage);
    // Gives the selected symbols the width ("width"), height ("height") or both (any other
    // text) of the first one, one step "equal symbol"; one symbol takes the design page's
    // size. Symbols without area are skipped.
    Q_INVOKABLE void equalSelection(const QString &args);
    // Flips the selected symbols about their centres, "LeftRight" or "UpDown", one step
    // "mirror left" or "mirror updown" (own).
    Q_INVOKABLE void mirror(const QString &args);
    // Turns the selected symbols by angle degrees, one step "rotation symbols" (own).
    Q_INVOKABLE void rotateSymbols(double angle);
    // Gives the selected symbols the format of the symbol collected under guid and selects the
    // result.
    Q_INVOKABLE void applyAllFromatByGuid(const QString &guid);
    // Gives every target the opacity, frame, effects and shape style of source, one step
    // "apply symbol format" (own); a text target is replaced by a copy of a text source that
    // carries the target's text, centred where the target was. Returns the targets with each
    // replaced one taken out and its copy appended. Deletes source when deleteSource.
    QList<ZSymbol *> applySymbolFormat(const QList<ZSymbol *> &targets, ZSymbol *source,
                                       bool deleteSource);

    QUndoStack *undoStack() { return &m_stack; }

signals:
    void canRedoChanged();
    void canUndoChanged();
    void isSavedChanged();
    void geoImportChanged();
    void geoImportFailed(const QString &message);

private slots:
    // The document is closing: emits isSavedChanged(), then deletes every command.
    void onDocumentChanged();
    void onCanRedoChanged();
    void onCanUndoChanged();
    void onHistoryIndexChanged();
    // The document was opened from a file damaged in part: leaves the saved state.
    void onDocumentOpenedInPart();

private:
    // A macro asked for by beginMacro(); opened on the stack at the first command inside it.
    struct Macro
    {
        QString text;
        bool opened = false;
    };

    void openMacros();
    // A macro that opens lazily like beginMacro()'s but leaves the in-macro flag alone, for
    // operations that group their own commands; closeOwnMacro() ends it.
    void beginOwnMacro(const QString &text);
    void closeOwnMacro();
    // Emits canUndoChanged() and canRedoChanged() for the values that differ from the last
    // ones reported.
    void updateCanUndoRedo();
    // Aligns the first selected symbol's box with the design page by args (the texts of
    // alignSelection), one step "align".
    void alignSymbolToPage(const QString &args);

    // --- Pictures of symbols ---
    // What a render request captured: its symbol, the file it writes and the select flag.
    struct GrabRequest;
    void onRasterizeGrabbed(const GrabRequest &request, bool rendered);
    void onShapeBySymbolGrabbed(const GrabRequest &request, bool rendered);
    // Starts rendering request's symbol with its longer side size pixels; onDone gets the
    // request and whether the file was written. False, with the file removed, when nothing
    // started.
    bool startSymbolGrab(const GrabRequest &request, double size,
                         void (ZHistory::*onDone)(const GrabRequest &, bool));

    // --- Geodata ---
    // What an import captured when it started: the file, the target reference, where the
    // result goes and the vector import's choices.
    struct GeoRequest;
    // request completed for an import of path that starts now: the file, the page, the
    // target (the sheet the user points at, else a new sheet in sourceWkt) and a progress the
    // wait panel shows from now on.
    GeoRequest startGeoRequest(const QString &path, ZPage *page, const QString &sourceWkt,
                               GeoRequest request);
    // Starts the raster import; false, with reason (when given) saying why in Chinese, when
    // the file is refused.
    bool startGeoImage(const QUrl &url, QString *reason);
    void onGeoImageTranslated(const GeoRequest &request, bool ok, const QString &path,
                              const QRectF &extent);
    void onGeoVectorTranslated(const GeoRequest &request, bool ok, const QString &path,
                               const QRectF &extent);
    // Says on the information line that the import succeeded and selects what it added (the
    // new sheet, or the sheet or result the user sees).
    void showGeoResult(const GeoRequest &request, ZSymbol *sheet, ZSymbol *result);
    // A new symbol (on no page, unnamed: page names it when it joins) showing a new map sheet
    // in wkt showing extent, its map area half of page at the extent's aspect; null for an
    // extent or page without area.
    ZSymbol *createMapStageSymbol(ZPage *page, const QString &wkt, const QRectF &extent);
    // The shape of the feature on map, named by its nameField value (unnamed without one);
    // null without geometry.
    ZSymbol *createFeatureShapeSymbol(ZGRFeature *feature, ZMapStage *map,
                                      const QString &nameField);
    // The feature's textField value as a text shape at its centre on map; null without
    // geometry or value.
    ZSymbol *createFeatureLabelSymbol(ZGRFeature *feature, ZMapStage *map,
                                      const QString &textField);
    // The geometry's point lists as open sub-paths in the map's stage units (every part of a
    // multi-part geometry, every hole of a polygon).
    QPainterPath geometryToPath(const ZGRGeometry *geometry, ZMapStage *map) const;
    ZStyleShape *createPointMarkerShape(const QPointF &centre);
    // An editable path shape of path, styled for the geometry kind (2 lines, 3 to 5 areas),
    // set in one step; null for an empty path.
    ZStyleShape *createPathShape(const QPainterPath &path, int kind);
    // The wait indicator shows from the first running import to the end of the last; each
    // running import is listed with its file and progress for the progress box.
    void beginGeoWait(const QString &file, const std::shared_ptr<ZGeoProgress> &progress);
    void endGeoWait(const std::shared_ptr<ZGeoProgress> &progress);
    void updateGeoPercent();
    // Names the file and reason on the information line and emits geoImportFailed.
    void reportGeoFailure(const QString &file, const QString &reason);

    QUndoStack m_stack;
    QVector<Macro> m_macros;
    bool m_inMacro = false;
    bool m_canUndo = false;
    bool m_canRedo = false;
    struct RunningGeoImport
    {
        QString file;
        std::shared_ptr<ZGeoProgress> progress;
    };
    QList<RunningGeoImport> m_geoRunning;
    // Reads the running imports' percent, which their workers write, while any runs.
    QTimer *m_geoPercentTimer = nullptr;
    int m_geoPercent = -1;
};
