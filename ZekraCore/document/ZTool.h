#pragma once

#include "document/ZSymbolVisualState.h"
#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QMap>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QHoverEvent;
class QMouseEvent;
class QPainter;
class QResizeEvent;
class ZExplorer;
class ZPage;
class ZShape;
class ZSymbol;

// Base of every interactive tool. The page view installs one current tool as its child item
// covering the whole view (so tool and view coordinates coincide), and the tool receives the
// view's input. The base gives every tool its name, the using flag that installs it, an
// optional painted overlay, hit tests of the design page's symbols and the geometry of the
// nine handles of a symbol's editor rectangle.
//
// Handle indexes on an editor rectangle (x, y, w, h): 0 top-left, 1 left middle, 2 bottom-left,
// 3 bottom middle, 4 bottom-right, 5 right middle, 6 top-right, 7 top middle (counter-clockwise
// on screen) and 8 the centre.
class ZEKRACORE_EXPORT ZTool : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isUsing READ isUsing WRITE setIsUsing NOTIFY isUsingChanged)
    Q_PROPERTY(bool isCreatorTool READ isCreatorTool CONSTANT)

public:
    // The overlay a tool paints above the page: a child item at z -1 whose painting is the
    // owning tool's paint(). It runs on the render thread while the GUI thread waits.
    class ZEKRACORE_EXPORT ZPaint2D : public QQuickPaintedItem
    {
    public:
        explicit ZPaint2D(ZTool *tool);
        ~ZPaint2D() override;

        void paint(QPainter *painter) override;
        ZTool *tool() const { return m_tool; }

    private:
        ZTool *m_tool;
    };

    // One symbol as it was when a transform began. Points are in view coordinates.
    struct ZEKRACORE_EXPORT ZTransformSnapshot
    {
        ZTransformSnapshot() = default;
        // Records symbol with the live point of handle handleIndex; null gives the zero
        // snapshot.
        ZTransformSnapshot(ZSymbol *symbol, int handleIndex);

        // The centre of the visual's editor rectangle; (0, 0) without visual.
        QPointF centre;
        // The live point of the recorded handle.
        QPointF handle;
        // The symbol's item position.
        QPointF position;
        double rotationZ = 0;
        // The symbol's editorRectOnSelf().
        QRectF editorRect;
    };

    // For QML, which makes its tools without arguments.
    explicit ZTool(QQuickItem *parent = nullptr);
    // A tool left without QObject parent is given the engine object, so that it lives until
    // shut-down; while no engine exists it keeps no parent.
    explicit ZTool(const QString &name, QQuickItem *parent = nullptr);
    // Deletes the overlay.
    ~ZTool() override;

    QString name() const { return m_name; }
    // Emits nameChanged when the name differs.
    void setName(const QString &name);

    // Whether the tool is the page view's current tool.
    bool isUsing() const;
    // true installs the tool as the page view's current tool; false uninstalls it when it is
    // the current one (the page view is then left without tool). Nothing when already so.
    void setIsUsing(bool use);
    // The tool is a creator.
    bool isCreatorTool() const;
    // The designer's design page, or null.
    ZPage *page() const;

    // --- The overlay ---
    bool usePaintedCanvas() const { return m_overlay != nullptr; }
    // On: creates the overlay (antialiased, sized to the tool in whole pixels) and makes the
    // tool accept all mouse buttons; off: deletes it and the tool accepts no button. Emits
    // usePaintedCanvasChanged; nothing when the state matches.
    void setUsePaintedCanvas(bool on);
    ZPaint2D *overlay() const { return m_overlay; }
    // Schedules a repaint of rect of the overlay; an empty rectangle means all of it. Nothing
    // without overlay. (These hide QQuickItem::update(): a tool's own item draws nothing.)
    Q_INVOKABLE void update(const QRect &rect);
    Q_INVOKABLE void update();

    // --- What tools replace ---
    // Whether a right press reaches the tool; false: the page view opens its context menu.
    virtual bool useRightButton();
    // Whether the delete action of the interface addresses the tool (by deleteContent()).
    Q_INVOKABLE virtual bool enableDelete() const;
    // Paints the overlay; nothing here.
    virtual void paint(QPainter *painter);
    // The design page's symbols whose shape meets path (view coordinates), in the page's z
    // order; empty without design page.
    virtual QList<ZSymbol *> hitTest(const QPainterPath &path);
    // hitTest of the rectangle's path.
    virtual QList<ZSymbol *> hitTest(const QRectF &rect);
    // The page view's zoom, offset or rotation changed: repaints the whole overlay.
    virtual void onViewPositionChanged();
    // Called by the page view after it sized the tool: sizes the overlay to the tool in whole
    // pixels, then emits resize. event may be null.
    virtual void resizeEvent(QResizeEvent *event);
    // Install protocol, run by the page view: takes the keyboard focus, emits install and, for
    // the selection tool and the element editors, shows a status text.
    virtual void onInstall(ZExplorer *view);
    // Gives the keyboard focus up and emits uninstall.
    virtual void onUninstall(ZExplorer *view);

    // --- Hit tests (points in view coordinates) ---
    // The topmost symbol of symbols (sorted by z) that is unlocked, visible in the design view,
    // has a displayed element and contains the point; null when none does. Only the listed
    // symbols are tested, so a group is hit as a whole.
    static ZSymbol *hitTest(const QList<ZSymbol *> &symbols, double x, double y);
    // hitTest over the page's symbols; null for a null page.
    static ZSymbol *hitTest_(ZPage *page, double x, double y);
    // Every symbol hitTest_ would accept, topmost first.
    static QList<ZSymbol *> hitTests_(ZPage *page, double x, double y);
    // Whether the point hits symbol: a shape by its outline (shapeContainsPoint) when its
    // symbol allows tests on the visual and the engine is not in mobile mode; otherwise the
    // displayed element's box, grown to at least 20 view pixels each way about its centre.
    static bool symbolContainsPoint(ZSymbol *symbol, double x, double y);
    // Whether a square of 5 view pixels about the point meets the shape: its outline path
    // when it is filled, else the stroke of its pen (brushSize wide with the pen brush). False
    // for a shape that is not a style shape or has no geometry.
    static bool shapeContainsPoint(ZShape *shape, double x, double y);
    // The same rule against a path in view coordinates.
    static bool shapeIntersectsPath(ZShape *shape, const QPainterPath &path);
    // path with every element moved from view coordinates into item's.
    static QPainterPath mapPathFromView(QQuickItem *item, const QPainterPath &path);

    // --- Rotation and handles ---
    // The turn of a symbol on screen: its rotationZ less the angle at which the design page
    // lies on its stage (the turn of the groups being edited), brought into (-180, 180].
    // Only whole turns are removed, so a symbol upright on screen reads 0 whatever its stored
    // angles. 0 for null.
    static double computeAccumulateRotationZ(ZSymbol *symbol);
    // The point of handle index on symbol's editor rectangle, in view coordinates; it follows
    // the rotations of the symbol and its groups. (0, 0) without visual or for an index outside
    // 0..8. cached reads cachedHandlePoints() instead ((0, 0) for an index it lacks).
    static QPointF handlePoint(ZSymbol *symbol, int index, bool cached);
    // The handle across the rectangle from handle index (0..7): (index + 4) mod 8.
    static int oppositeHandle(int index);
    // The nine handle points of the symbol pressed at the start of a transform, shared by the
    // process's tools; filled at the press, emptied at release and reset.
    static QList<QPointF> &cachedHandlePoints();
    static void clearCachedHandlePoints();

    // --- Snapping and alignment references (values in stage coordinates) ---
    // Snaps an x value of the current stage to the nearest reference: a vertical guide of the
    // rulers, else the left, centre or right line of another symbol (chosen by the three flags;
    // a group's members count, not the group's own box), else the stage's left or right edge.
    // Symbols in excluded (and the members of an excluded group) are no references. tolerance
    // is in view pixels and is divided by the stage's item scale. On a snap, value becomes the
    // reference, a showReference other than 0 shows the vertical automatic reference line
    // there, and the result is true; otherwise value stays and the result is false.
    static bool normalizeX(double &value, const QList<ZSymbol *> &excluded, bool left, bool right,
                           bool centre, double tolerance, double showReference);
    // The same for a y value: horizontal guides, the top (left flag), bottom (right flag) and
    // centre lines of other symbols, the stage's top and bottom edges, and the horizontal
    // automatic reference line.
    static bool normalizeY(double &value, const QList<ZSymbol *> &excluded, bool left, bool right,
                           bool centre, double tolerance, double showReference);
    // The symbol-line search of normalizeX (axis Qt::Horizontal: the left, centre and right
    // lines of the symbols) and normalizeY (axis Qt::Vertical: the top, centre and bottom
    // lines) over page and the groups in it, in stage coordinates. The flags first, last and
    // centre choose the lines; symbols in excluded (and the members of an excluded group) are
    // skipped. A line nearer to value than best (strictly) lowers best and is written to line,
    // so on equal distances the earlier line in child order stays.
    static void snapToSymbolEdges(Qt::Orientation axis, ZPage *page,
                                  const QList<ZSymbol *> &excluded, bool first, bool last,
                                  bool centre, double value, double &best, double &line);
    // While a gesture moves symbols, the lines of the symbols it does not move stay where they
    // are: between holdSnapLines() and releaseSnapLines() the symbol-line search takes them
    // from an index of the page's lines, sorted by value and made at the first search, instead
    // of mapping every symbol of the page at every move. The snapped values are the same.
    static void holdSnapLines();
    static void releaseSnapLines();
    // The drag offset (page coordinates of the symbol's position) corrected so that an edge or
    // centre of symbol, placed at startPosition + offset, snaps to a reference; only the axes
    // whose flag is set are corrected. With several symbols selected, only the leftmost's left
    // edge, the rightmost's right edge (likewise top and bottom) and no centre snap. Hides the
    // automatic reference lines first and shows the line of each axis that snapped; symbol is
    // left at startPosition.
    static QPointF computeAlignReferenceOffset(ZSymbol *symbol, const QPointF &startPosition,
                                               const QPointF &offset, bool alignX, bool alignY);

    // --- Transform handles (points in view coordinates) ---
    // The resize-and-rotate handles that the selection tool owns and drives with its mouse
    // and hover events. Around each selected symbol it shows a frame through the eight resize
    // handles of the visual's editor rectangle and a rotation knob above the top edge, and
    // while a drag runs a label with the new size or angle. A handle drag scales every
    // selected symbol, a knob drag turns them; the release records the whole gesture as one
    // undo step "adjust w&h and offset".
    //
    // The symbols it keeps between events (pressed and hover symbol, the symbols of the start
    // states) are watched: one deleted before the release is skipped, never read.
    class ZEKRACORE_EXPORT ZTransformer
    {
    public:
        ZTransformer();
        ~ZTransformer();

        // Starts a transform on the first symbol of selection whose knob or handle lies under
        // the pointer; true then (the press belongs to the transformer until the release).
        bool press(QMouseEvent *event, const QList<ZSymbol *> &selection);
        // Resizes or turns the selection; true when the move was one of those.
        bool move(QMouseEvent *event, const QList<ZSymbol *> &selection);
        // Ends a transform: the start states are put back and the end states recorded in one
        // macro. True when a transform was under way.
        bool release();
        // Sets the rotate or scale cursor when the pointer is over a knob or handle of the
        // selection; true then.
        bool hover(QHoverEvent *event, const QList<ZSymbol *> &selection);
        // Abandons the state without recording anything.
        void reset();
        // Draws the frame, handles, knob and (while a drag runs) the label of one symbol;
        // nothing for a symbol that is not transformable. The texts are the label's parts.
        void paint(ZSymbol *symbol, QPainter *painter, const QString &widthPrefix,
                   const QString &heightPrefix, const QString &angleSuffix,
                   const QString &anglePrefix) const;
        // The label text of symbol: while turning anglePrefix + the rounded rotation +
        // angleSuffix, while resizing "<widthPrefix><w>, <heightPrefix><h>" with two decimals;
        // empty while no drag runs.
        QString labelText(ZSymbol *symbol, const QString &widthPrefix, const QString &heightPrefix,
                          const QString &angleSuffix, const QString &anglePrefix) const;

        // The symbol has a visual that is not a shape, or a shape whose geometry exists and
        // offers the rectangle transform handles.
        static bool isTransformable(ZSymbol *symbol);
        // The symbol's visual is pinned to its page (ZSymbolVisual::pinnedToPage): it shows
        // its frame without handles, and no handle of it can be dragged.
        static bool isPinned(const ZSymbol *symbol);
        // The symbol is so small on screen that 7.5-pixel squares about its top-left handle
        // meet those about both its left-middle and top-middle handles; it shows no handles.
        static bool isTooSmallForHandles(ZSymbol *symbol);

        // The points whose normals are the fixed lines of a resize, for the anchor in use
        // (8 while scaling about the centre) and the dragged handle: read from
        // cachedHandlePoints().
        static QPointF axisPointX(int usedAnchor, int dragged);
        static QPointF axisPointY(int usedAnchor, int dragged);
        // The signed distances of point from the two fixed lines (x: the line the width is
        // measured from, y: the one for the height), along the symbol's own axes.
        static QPointF axisDistances(const QPointF &point, int usedAnchor, int dragged);
        // Turns a rectangle over per axis so that a negative size reaches the visual once per
        // crossing of the anchor, updating flipHorizontal() and flipVertical().
        static void applyFlip(QRectF &rect);

        // A transform is under way (from a successful press to the release or reset).
        bool isTransforming() const { return m_transforming; }
        bool rotating() const { return m_rotating; }
        // The fixed handle of a resize, -1 otherwise.
        int anchor() const { return m_anchor; }
        ZSymbol *pressedSymbol() const;
        ZSymbol *hoverSymbol() const;
        int hoverHandle() const { return m_hoverHandle; }
        QPointF currentPosition() const { return m_currentPosition; }
        QPointF pressPosition() const { return m_pressPosition; }

    private:
        // One symbol as it was at the first move; the raw key only orders the entries.
        struct StartState
        {
            QPointer<ZSymbol> symbol;
            ZTransformSnapshot snapshot;
            // For a resize, the visual's whole state, which the release puts back exactly:
            // scaling back by the rectangle does not undo an uneven scale of a group with a
            // turned symbol in it, and rounds for the others.
            ZSymbolVisualState visual;
        };

        bool startOn(ZSymbol *symbol, QMouseEvent *event);
        bool resize(QMouseEvent *event, const QList<ZSymbol *> &selection);
        bool rotate(QMouseEvent *event, const QList<ZSymbol *> &selection);
        // Snap the moving edge of rect (the pressed symbol's coordinates) to the references of
        // the stage; a snap is taken only when the size stays at least 1.
        void snapResizeRectX(QRectF &rect, const QList<ZSymbol *> &selection) const;
        void snapResizeRectY(QRectF &rect, const QList<ZSymbol *> &selection) const;
        // The target angle drawn to the nearest multiple of 45 degrees when it rounds to one,
        // unless the turn started at such a multiple.
        double snapRotation(double target) const;
        // The start state of symbol, or null when it has none (or its symbol was deleted).
        const ZTransformSnapshot *startState(ZSymbol *symbol) const;
        // The symbols that are no snapping references while the pressed symbol is resized.
        QList<ZSymbol *> snapExcluded(const QList<ZSymbol *> &selection) const;

        bool m_transforming = false;
        bool m_rotating = false;
        int m_anchor = -1;
        QPointF m_currentPosition;
        QPointF m_pressPosition;
        QPointer<ZSymbol> m_hoverSymbol;
        int m_hoverHandle = -1;
        QPointer<ZSymbol> m_pressedSymbol;
        QMap<ZSymbol *, StartState> m_startStates;
    };

    // Whether point lies in the 15-pixel square about symbol's rotation knob.
    static bool hitRotateZone(ZSymbol *symbol, const QPointF &point);
    // The first handle 0..7 whose 15-pixel square holds point, -1 when none (the centre
    // handle is never hit).
    static int hitHandle(ZSymbol *symbol, const QPointF &point);
    // The knob: 14.5 pixels from the top-middle handle, square to the top edge, on the side
    // away from the centre.
    static QPointF rotateKnobPoint(ZSymbol *symbol);
    // The scale cursor of handle (turned with the symbol; the corner kinds a quarter more for
    // each flip flag); nothing for another index.
    static void setScaleCursor(ZSymbol *symbol, int handle);
    static void setRotateCursor(ZSymbol *symbol);
    // The drag under way has turned the pressed symbol's rectangle over across its anchor in x
    // (y). Process-wide; cleared at every hover and press.
    static bool flipHorizontal();
    static bool flipVertical();
    static void setFlipHorizontal(bool on);
    static void setFlipVertical(bool on);

signals:
    void nameChanged();
    void resize();
    void viewPositionChanged();
    void usePaintedCanvasChanged();
    void install();
    void uninstall();
    // Emitted by the page view when it installs or uninstalls the tool.
    void isUsingChanged();
    // Emitted from outside: the interface's delete action, when enableDelete() is true.
    void deleteContent();

protected:
    // hitTest_ and hitTests_ on the design page.
    Q_INVOKABLE virtual ZSymbol *hitTest(double x, double y);
    QList<ZSymbol *> hitTests(double x, double y);

private:
    // --- Snapping helpers ---
    // Snap value (a left or right edge x, a centre x, a top or bottom edge y, a centre y) with
    // a tolerance of two view pixels, showing the reference line. The selection, the groups
    // around its first symbol and links are no references. On a snap offset becomes the
    // snapped value minus value; otherwise it is left alone.
    static bool lrAlignReferenceLine(double value, double &offset, const QList<ZSymbol *> &links);
    static bool hCenterAlignRerenceLine(double value, double &offset,
                                        const QList<ZSymbol *> &links);
    static bool tbAlignRerenceLine(double value, double &offset, const QList<ZSymbol *> &links);
    static bool vCenterAlignRerenceLine(double value, double &offset,
                                        const QList<ZSymbol *> &links);
    // The two axes of snapToSymbolEdges.
    static void snapToSymbolEdgesX(ZPage *page, const QList<ZSymbol *> &excluded, bool left,
                                   bool right, bool centre, double value, double &best,
                                   double &line);
    static void snapToSymbolEdgesY(ZPage *page, const QList<ZSymbol *> &excluded, bool top,
                                   bool bottom, bool centre, double value, double &best,
                                   double &line);

    // The tool's size in whole pixels (truncated), as the overlay takes it.
    QSize overlaySize() const;
    void adoptEngineParent();

    QString m_name;
    ZPaint2D *m_overlay = nullptr;
};
