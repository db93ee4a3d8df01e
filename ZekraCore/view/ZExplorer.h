#pragma once

#include "runtime/ZekraCoreExport.h"
#include "view/ZTool.h"

#include <QCursor>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>

class ZPage;
class ZSymbol;

// The page view: shows the current stage and hands input to its current tool.
class ZEKRACORE_EXPORT ZExplorer : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(ZTool *currentTool READ currentTool WRITE setCurrentTool NOTIFY currentToolChanged)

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

    // The page view that a QML scene creates registers itself as the live view; while the
    // designer exists it follows the view's tool changes.
    explicit ZExplorer(QQuickItem *parent = nullptr);
    ~ZExplorer() override;

    Q_INVOKABLE void updateView();
    // Whether item is the view itself or one of its descendant items.
    Q_INVOKABLE bool containsItem(QQuickItem *item) const;

    // --- Tools ---
    ZTool *currentTool() const { return m_currentTool; }
    // Nothing for the current tool. Otherwise the normal cursor is set, the old tool is
    // uninstalled and leaves the view's item tree, and the new one (when not null) is sized
    // to the view, becomes a child item above the page and is installed. Both tools emit
    // isUsingChanged, then the view emits currentToolChanged.
    void setCurrentTool(ZTool *tool);

    // --- Page ---
    // The page shown, or null.
    ZPage *page() const;
    // Shows page (null: none). Nothing when it is shown already. The page shown before gets
    // scale 1 and position (0, 0) back and goes back where it came from when it is still the
    // view's child: a group's page to its symbol's display chain, a stage to no parent item.
    // The new page becomes a child item of the view, below the current tool, with its
    // transform origin at the top left. Emits viewPositionChanged (what the view shows has
    // moved), then pageChanged. noEnlarge is kept for the view's zoom, which fits the page
    // later.
    void setPage(ZPage *page, bool noEnlarge);

    // --- Zoom and offset ---
    // The shown page is drawn at its position in the view (the page offset) and scaled by its
    // scale (the zoom), so a page point p appears at offset + zoom * p.
    // The shown page's scale; 1 without a page.
    double pageZoomRatio() const;
    // The shown page's position in the view; 0 without a page.
    double pageOffsetX() const;
    double pageOffsetY() const;
    // Zooms about the view centre: the page point under the centre stays there. The zoom is
    // clamped to 0.01..16. With fitOffset, a page that fits into the view at that zoom is
    // centred. Nothing without a page or for a zoom that is not a finite number.
    void setPageZoomRatio(double zoom, bool fitOffset);
    // Moves the shown page to offset, keeping the zoom. Nothing without a page or for an
    // offset that is not finite.
    void setPageOffset(const QPointF &offset);
    // The zoom that fits the shown page into the view with 25 pixels to spare on each side:
    // min((width - 50) / page width, (height - 50) / page height); 1 without a page or for a
    // page without area.
    double fittnessPageZoomRatio() const;

    // --- Cursors ---
    // Removes the application's override cursors, then shows the cursor of type as the
    // view's cursor. angle turns the rotate and scale kinds. Pass the angle as a double: an
    // int literal would be ambiguous with the QML overload below.
    void setCursor(ZCursorType type, double angle);
    // From QML: useOverride false is setCursor(type, 0.0), true is setCursorOverride(type).
    Q_INVOKABLE void setCursor(ZCursorType type, bool useOverride);
    // Shows the cursor of type as the application-wide override cursor, replacing the one the
    // view set before, so at most one is stacked. CT_SYSTEMNORMAL and CT_COUNT remove the
    // override cursors instead and give the view the arrow.
    void setCursorOverride(ZCursorType type);

signals:
    void currentToolChanged();
    void pageChanged();
    // The shown page's zoom or offset was set.
    void viewPositionChanged();

private:
    // Every change of zoom and offset ends here: clamps the zoom to 0.01..16, centres a page
    // that fits when fitOffset is set, then applies scale and position to the shown page.
    void setPagePosition(double zoom, double x, double y, bool fitOffset);

    // The cursor of a kind. The kinds drawn from images show the arrow until their images
    // are part of the resources; the standard kinds use the platform's shapes.
    static QCursor cursorFor(ZCursorType type, double angle);
    static void clearOverrideCursors();

    QPointer<ZTool> m_currentTool;
    QPointer<ZPage> m_page;
    QPointer<ZSymbol> m_pageOwner;
};

// The page view the QML scene created, else a default one of the core's own (never null).
ZEKRACORE_EXPORT ZExplorer *explorer();
// The page view the QML scene created, else the default one if it was made; null otherwise.
// Never creates one: for teardown code that must not bring a view back to life.
ZEKRACORE_EXPORT ZExplorer *existingExplorer();
// Deletes the default page view, if one was made; start-up's teardown calls it.
ZEKRACORE_EXPORT void releaseDefaultExplorer();
