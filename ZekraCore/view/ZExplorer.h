#pragma once

#include "document/ZTool.h"
#include "runtime/ZekraCoreExport.h"
#include "view/ZCreator.h"

#include <QCursor>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QVariant>

class QHideEvent;
class QKeyEvent;
class QMouseEvent;
class QParallelAnimationGroup;
class QWheelEvent;
class ZPage;
class ZSymbol;

// The page view of the editor. It shows the page of the current stage scaled and moved inside
// its own rectangle, hosts exactly one current tool as a child item covering the whole view,
// routes mouse, key and wheel input to that tool, lets the user pan and zoom, flies animated
// to a symbol, and converts coordinates between the view, the stage, the design page,
// symbols, the main window and the screen. QML type "ZExplorer" and singleton "Explorer";
// the core reaches it through explorer().
//
// Coordinates: view coordinates are the item's own; stage coordinates those of the shown page
// (unscaled); page coordinates those of the designer's design page (the stage or an entered
// group's page); symbol coordinates those of one symbol. The shown page is a child item with
// its transform origin at its top left: its position is the page offset and its scale the
// zoom, so stage point s shows at offset + zoom * s while the page is not turned (only a
// flight turns it).
class ZEKRACORE_EXPORT ZExplorer : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(bool movePage READ movePage WRITE setMovePage NOTIFY movePageChanged)
    Q_PROPERTY(bool isDesignMode READ isDesignMode NOTIFY isDesignModeChanged)
    Q_PROPERTY(ZTool *currentTool READ currentTool WRITE setCurrentTool NOTIFY currentToolChanged)
    Q_PROPERTY(bool isCreating READ isCreating NOTIFY currentToolChanged)
    Q_PROPERTY(ZCreator *creator READ creator NOTIFY currentToolChanged)
    // The fit values and offset limits follow the view's and the page's sizes; they have no
    // change signal of their own.
    Q_PROPERTY(double fittnessPageZoomRatioX READ fittnessPageZoomRatioX)
    Q_PROPERTY(double fittnessPageZoomRatioY READ fittnessPageZoomRatioY)
    Q_PROPERTY(double fittnessPageZoomRatio READ fittnessPageZoomRatio)
    Q_PROPERTY(double minPageOffsetX READ minPageOffsetX)
    Q_PROPERTY(double maxPageOffsetX READ maxPageOffsetX)
    Q_PROPERTY(double minPageOffsetY READ minPageOffsetY)
    Q_PROPERTY(double maxPageOffsetY READ maxPageOffsetY)
    Q_PROPERTY(QPointF pageOffset READ pageOffset WRITE setPageOffset NOTIFY viewPositionChanged)
    Q_PROPERTY(QPointF pageCenterOffset READ pageCenterOffset NOTIFY viewPositionChanged)
    Q_PROPERTY(double pageOffsetX READ pageOffsetX WRITE setPageOffsetX NOTIFY viewPositionChanged)
    Q_PROPERTY(double pageOffsetY READ pageOffsetY WRITE setPageOffsetY NOTIFY viewPositionChanged)
    Q_PROPERTY(
        double pageZoomRatio READ pageZoomRatio WRITE setPageZoomRatio NOTIFY viewPositionChanged)
    Q_PROPERTY(double pageWidth READ pageWidth NOTIFY viewPositionChanged)
    Q_PROPERTY(double pageHeight READ pageHeight NOTIFY viewPositionChanged)

public:
    // The cursor kinds the tools show over the page. The numbers are fixed: QML passes them.
    enum ZCursorType {
        CT_NORMAL = 0,
        CT_MOVE = 1,
        CT_COPYMOVE = 2,
        CT_LEFTSCALE = 3,
        CT_RIGHTSCALE = 4,
        CT_HORIZONTALSCALE = 5,
        CT_VERTICALSCALE = 6,
        CT_LEFTROTATE = 7,
        CT_RIGHTROTATE = 8,
        CT_HORIZONTALROTATE = 9,
        CT_VERTICALROTATE = 10,
        CT_ROTATE = 11,
        CT_CHANGEANCHOR = 12,
        CT_POINTDRAW = 13,
        CT_RECTANGLEDRAW = 14,
        CT_RECTANGLESELECT = 15,
        CT_TEXTINPUT = 16,
        CT_SYSTEMNORMAL = 17,
        CT_PAN = 18,
        CT_SplitVertical = 19,
        CT_SplitHorizontal = 20,
        CT_RemoveControlPoint = 21,
        CT_AddControlPoint = 22,
        CT_Pen = 23,
        CT_PenClose = 24,
        CT_WAITING = 25,
        CT_FreePen = 26,
        CT_DOT = 27,
        CT_MATTINGPIXEL = 28,
        CT_MATTINGSHAPE = 29,
        CT_MATTINGFILL = 30,
        CT_POINT = 31,
        CT_MAGIC = 32,
        CT_SELECT_CURVE = 33,
        CT_SELECT_SYMBOL = 34,
        CT_CLIPPER = 35,
        CT_FRAME_CENTER = 36,
        CT_FRAME_STRETCH = 37,
        CT_FRAME_REPEAT = 38,
        CT_FRAME_MASK = 39,
        CT_SET_TEXTURE = 40,
        CT_BRUSH = 41,
        CT_CURVE_MORPH = 42,
        CT_CURVE_MORPHTILE = 43,
        CT_CURVE_TILE = 44,
        CT_COUNT = 45
    };
    Q_ENUM(ZCursorType)
    // The flags type QML knows the kinds by; the values are used one at a time.
    Q_DECLARE_FLAGS(ZCursorTypes, ZCursorType)
    Q_FLAG(ZCursorTypes)

    // The most recently constructed view becomes the live view of explorer(); while the
    // designer exists it follows the view's tool changes. Clipping, antialiasing, hover, all
    // mouse buttons and the filtering of the descendants' mouse events are switched on.
    explicit ZExplorer(QQuickItem *parent = nullptr);
    // Leaves the accessors first, stops a flight and gives the page back without signals;
    // deletes neither the page nor the tool.
    ~ZExplorer() override;

    // Re-applies the zoom and offset (notifying the tool) and repaints the tool's overlay.
    Q_INVOKABLE void updateView();
    // Whether item is the view itself or one of its descendant items.
    Q_INVOKABLE bool containsItem(QQuickItem *item) const;

    // --- Tools ---
    ZTool *currentTool() const { return m_currentTool; }
    // Nothing for the current tool. Otherwise the normal cursor is set; the old tool is
    // uninstalled (onUninstall), leaves the view's item tree and emits isUsingChanged; the new
    // one (when not null) is sized to the view (resizeEvent), becomes a child item at z 2
    // above the page, is installed (onInstall) and emits isUsingChanged. Last the view emits
    // currentToolChanged.
    void setCurrentTool(ZTool *tool);
    // The current tool as a creator, else null.
    ZCreator *creator() const;
    bool isCreating() const { return creator() != nullptr; }
    bool isDesignMode() const { return true; }

    // --- Page moving (Space held) ---
    // While on, every mouse press, move and release in the view drags the page and never
    // reaches the tool or the page's items, and every cursor request shows the open hand.
    bool movePage() const { return m_movePage; }
    // Emits movePageChanged when the value changes.
    void setMovePage(bool on);

    // --- Page ---
    // The page shown, or null.
    ZPage *page() const;
    // Shows page (null: none). Nothing when it is shown already. A running flight is stopped
    // first and finished (see flyTo). The page shown before gets scale 1 and position (0, 0)
    // back and goes back to its owner symbol (a group's page) or to no parent item (a stage)
    // when it is still the view's child. The new page becomes a child item of the view below
    // the tool, turned upright when it has no owner, with its transform origin at its top
    // left, and is fitted and centred: zoom 1 when noEnlarge is set and the page would be
    // enlarged, else the fit zoom. Emits viewPositionChanged (for a null page here, else
    // through the view update) and then pageChanged.
    void setPage(ZPage *page, bool noEnlarge);
    // Gives page, which is not shown, the zoom that fits it into the view and the position
    // setPageZoomRatio(zoom, false) would give it; then the shown page, the view's signals and
    // the tool are notified as by any view update. Nothing for null or the shown page.
    void setPageFittnessPosition(ZPage *page);
    // Fits the shown page into the view about the view centre (at most at zoom 1 with
    // noEnlarge) and, with centre, centres it. A view without room for a page (its window
    // without a size) fits it to nothing: the page is then fitted again, centred, when the view
    // gets room, unless it is moved or zoomed in between. So is a page that setPage shows.
    void fitPage(bool noEnlarge, bool centre);

    // --- Zoom and offset ---
    // The shown page's scale; 1 without a page.
    double pageZoomRatio() const;
    // Zooms about the view centre: the stage point under the centre stays there.
    void setPageZoomRatio(double zoom, bool fitOffset = false);
    // The shown page's position in the view; 0 without a page.
    QPointF pageOffset() const;
    double pageOffsetX() const;
    double pageOffsetY() const;
    // Moves the shown page, keeping the zoom (no fitting).
    void setPageOffset(const QPointF &offset);
    void setPageOffsetX(double x);
    void setPageOffsetY(double y);
    // The shown page's size in the view (unscaled size times zoom); 0 without a page.
    double pageWidth() const;
    double pageHeight() const;
    // The view centre in stage coordinates; the view centre itself without a page.
    QPointF pageCenterOffset() const;

    // The zoom that fits the shown page into the view with 25 pixels to spare on each side:
    // (width - 50) / page width, (height - 50) / page height, and the smaller of the two. All
    // three are 1 without a page (and the axis of a page without extent in it).
    double fittnessPageZoomRatioX() const;
    double fittnessPageZoomRatioY() const;
    double fittnessPageZoomRatio() const;
    // The offsets that keep the page in view at the current zoom: when the scaled page is
    // narrower than the view both x limits are the centred offset; otherwise the maximum is
    // 0 and the minimum width - scaled width. The y limits alike. 0 without a page.
    double minPageOffsetX() const;
    double maxPageOffsetX() const;
    double minPageOffsetY() const;
    double maxPageOffsetY() const;

    // Every change of zoom and offset ends here. Nothing without a page or for a value that
    // is not finite. The zoom is clamped to 0.01..16; with fitOffset and a zoom at or below the
    // fit zoom the offset is brought into the limits, which centres the page. Then the page
    // gets scale and position, the view emits viewPositionChanged, the tool is told
    // (onViewPositionChanged, then its viewPositionChanged), and the centre offset that keeps
    // the page in place when the view is resized is recorded.
    Q_INVOKABLE void setPagePosition(double zoom, double xOffset, double yOffset,
                                     bool fitOffset = false);
    // Zooms to zoom (clamped) and puts the stage point center at the view centre.
    Q_INVOKABLE void setPagePosition(double zoom, const QPointF &center);
    // Zooms to zoom (clamped) keeping the stage point under the view point at where it is.
    Q_INVOKABLE void zoomPageAt(double zoom, const QPointF &at, bool fitOffset = false);
    // Zooms so that the symbol's bounding box fills 90 % of the view in its tighter direction
    // and centres it. Nothing for null or a symbol without page.
    Q_INVOKABLE void zoomToSymbol(ZSymbol *v);
    // Whether the symbol, a descendant of the view on a page, shows at least partly in the
    // view (a box without width or height counts as 0.1 wide or high).
    bool viewportContainsSymbol(ZSymbol *v) const;

    // --- Flights ---
    // Flies the page in duration milliseconds so that v's displayed box, grown or shrunk by
    // flyToRatio (1 for a viewType other than 0), fills the view in its tighter direction
    // (viewType 2: in its wider direction) at the view centre, and turns the page the short
    // way so that v ends upright on screen. Scale and rotation ease in, the position eases
    // out. A new flight replaces a running one; a flight of duration 0 ends at once. Emits
    // flyAnimationFinished at the end. Without v the page is zoomed to its fit zoom; without a
    // page nothing happens. A flight applies no limits and no clamping to the zoom.
    Q_INVOKABLE void flyTo(ZSymbol *v, double duration = 1000, double flyToRatio = 1.0,
                           int viewType = 0);
    // The same for any item: its own rectangle shrunk by flyToRatio about its centre.
    Q_INVOKABLE void flyToItem(QQuickItem *item, double duration = 1000, double flyToRatio = 1.0);
    // Whether a flight runs.
    bool isFlying() const;

    // --- Coordinates ---
    // A view rectangle on the design page; the argument unchanged without a design page.
    Q_INVOKABLE QRectF mapRectToPage(const QRectF &rect) const;
    // View <-> stage (the shown page); the argument unchanged without a shown page.
    Q_INVOKABLE QPointF mapFromStage(const QPointF &point) const;
    Q_INVOKABLE QPointF mapToStage(const QPointF &point) const;
    Q_INVOKABLE QRectF mapRectFromStage(const QRectF &rect) const;
    Q_INVOKABLE QRectF mapRectToStage(const QRectF &rect) const;

    // The view leaves the screen: a flight is stopped and finished, the tool uninstalled
    // (normal cursor, onUninstall, isUsingChanged, currentToolChanged) and the page cleared.
    virtual void hideEvent(QHideEvent *event);

    // --- Cursors ---
    // Every cursor over the page goes through these calls. While the page is being moved
    // (movePage) each of them shows the open hand instead of the cursor asked for. A cursor
    // stays until the next call.
    //
    // Removes the application's override cursors, then shows the cursor of type as the
    // view's cursor. angle (degrees, clockwise on screen) turns the rotate and scale kinds;
    // the transform handles pass the on-screen rotation of the handled symbol. Pass the angle
    // as a double: an int literal would be ambiguous with the QML overload below.
    void setCursor(ZCursorType type, double angle);
    // From QML: useOverride false is setCursor(type, 0.0), true is setCursorOverride(type).
    Q_INVOKABLE void setCursor(ZCursorType type, bool useOverride);
    // Shows the cursor of type (unturned) as the application-wide override cursor, replacing
    // the one the view set before, so at most one is stacked. CT_SYSTEMNORMAL and CT_COUNT
    // remove the override cursors instead and give the view the arrow.
    void setCursorOverride(ZCursorType type);
    // Removes the application's override cursors and shows pixmap as the view's cursor with
    // its hot spot at the pixmap's centre (a brush outline, for example). A null pixmap only
    // removes the override cursors.
    void setCursor(const QPixmap &pixmap);

signals:
    void pageChanged();
    void currentToolChanged();
    // The shown page's zoom, offset or rotation changed.
    void viewPositionChanged();
    // Published for QML; the view does not emit it.
    void toolsChanged();
    // Published for QML; the view does not emit it (the view is always in design mode).
    void isDesignModeChanged();
    void flyAnimationFinished();
    void movePageChanged();

protected:
    // Keys the focused tool leaves: Escape leaves the edit (the designer's leaveEdit). Space
    // turns page moving on with the open hand (a press while it is on is left unhandled), any
    // other key turns it off; the real release of Space turns it off, an auto-repeated one is
    // left unhandled. The keys change the flag without movePageChanged.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Wheel events the items under the pointer leave: with a design page, zooms by 1.25 (turned
    // up) or 0.8 (down) about the pointer's whole pixel. The vertical turn counts, the
    // horizontal one when there is no vertical turn; an event without turn changes nothing.
    void wheelEvent(QWheelEvent *event) override;
    // Sees every mouse event of the current tool and its direct children (of every descendant
    // while the page moves) before they do. A right press that the tool does not take is
    // swallowed with its moves, and its release opens the context menu; while the page moves,
    // presses, moves and releases drag the page. Everything else goes on to the item.
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;

private slots:
    // The view moved or was resized: the tool follows its size and the page keeps the
    // distance of its centre from the view centre.
    void onPositionChanged();
    void onPageScaleChanged(const QVariant &value);
    void onPageRotationChanged(const QVariant &value);
    void onPagePositionChanged(const QVariant &value);
    void onFlyAnimationFinished();

private:
    // What the mouse does in the view; true swallows the event.
    bool mousePressed(QMouseEvent *event);
    bool mouseMoveed(QMouseEvent *event);
    bool mouseReleased(QMouseEvent *event);
    // The pointer of a mouse event in view coordinates, in whole pixels (truncated).
    QPointF pointerOf(const QMouseEvent *event) const;
    // The view centre less the page centre, both in view coordinates.
    QPointF pageCenterOffsetInExplorer() const;
    // The zoom that fits a page of that size into the view (1 for a page without extent).
    double fitZoomFor(double pageWidth, double pageHeight) const;
    // The designer's design page, or null.
    static ZPage *designPage();
    // Starts the flight that brings the stage point target, now shown at the view point from,
    // to the view centre while the page turns by -turn (the short way) and scales to endZoom.
    void startFlight(const QPointF &target, const QPointF &from, double endZoom, float turn,
                     double duration);
    // Stops a running flight without its finishing step; true when one ran.
    bool stopFlight();
    // Tells the tool that the view changed.
    void notifyTool();
    // Whether the view has room for a page: more than the fit margin across and down.
    bool hasRoomForPage() const;
    // After a fit: without room, the page is to be fitted again once the view has room.
    void fitAgainWithRoom(bool noEnlarge);

    // --- Cursors ---
    // The cursor of a kind, built anew on every call: the kind's picture from the core's
    // resources with its hot spot, the turned kinds turned by angle (plus their own offset)
    // with the hot spot at the centre of the turned picture, CT_DOT one black pixel, and the
    // platform's arrow, open hand and split shapes for the standard kinds (the arrow also for
    // values without a kind). A picture missing from the resources gives a blank cursor.
    static QCursor cursorFor(ZCursorType type, double angle);
    // Shows cursor (the open hand while the page is being moved) as the view's cursor, or,
    // with useOverride, as the application's single override cursor.
    void applyCursor(const QCursor &cursor, bool useOverride);
    // Removes the application's override cursors one by one.
    static void clearOverrideCursors();
    friend class TestZExplorerCursors;

    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_pageOwner;
    QPointer<ZTool> m_currentTool;
    QPointF m_storedCenterOffset;
    QPointer<QParallelAnimationGroup> m_flyAnimation;
    QPointF m_flyTarget;
    bool m_movePage = false;
    bool m_rightPressPending = false;
    // The page was fitted while the view had no room (fitAgainWithRoom), and how.
    bool m_fitWhenRoom = false;
    bool m_fitNoEnlarge = false;
    double m_lastX = 0;
    double m_lastY = 0;
};

// The page view constructed last, else a default one of the core's own (never null). The
// default one never becomes the live view, so a view the QML scene makes later takes over; it
// dies with the core's teardown or, at the latest, while the application object is destroyed.
ZEKRACORE_EXPORT ZExplorer *explorer();
// The page view constructed last, else the default one if it was made; null otherwise.
// Never creates one: for teardown code that must not bring a view back to life.
ZEKRACORE_EXPORT ZExplorer *existingExplorer();
// Deletes the default page view, if one was made; start-up's teardown calls it.
ZEKRACORE_EXPORT void releaseDefaultExplorer();
