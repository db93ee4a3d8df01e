#pragma once

#include "document/ZTool.h"

#include <QJsonObject>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPainterPath>
#include <QPair>
#include <QPointF>
#include <QPointer>

class QKeyEvent;
class QTimerEvent;
class QWheelEvent;
class ZGeometry;

// The selection tool: hit-tests, moves, resizes and rotates symbols. QML singleton "Selector".
class ZEKRACORE_EXPORT ZSelector : public ZTool
{
    Q_OBJECT
public:
    explicit ZSelector(QQuickItem *parent = nullptr);
    ~ZSelector() override;

    // --- Control-point editors ---
    // Editors the selector owns and offers its events to before handling them itself. A true
    // result means the editor took the event and the selector stops there. Order: press and
    // move go to the outer editor first, release and hover to the inner editor first. Before
    // offering a press the selector calls resetPress() on both editors. paint() is called
    // for each selected symbol (outer: only for the first) from the selector's paint().

    // Drags the inner points (ZP_INNER, ZP_BEGIN, ZP_END) of selected shapes whose geometry
    // has no transform handles, such as lines. A dragged line end attaches to the anchor
    // point of another symbol it is released over. The release records one undo step
    // "MoveControl".
    class ZEKRACORE_EXPORT ZShapeInnerCPEditor : public QObject
    {
    public:
        explicit ZShapeInnerCPEditor(QObject *parent = nullptr);
        ~ZShapeInnerCPEditor() override;

        // A shape symbol whose geometry exists and offers no transform handles.
        static bool isEditable(ZSymbol *symbol);

        // Forgets the pressed point and anchor target (called by the selector before a press).
        void resetPress();
        bool press(const QList<ZSymbol *> &selection, QMouseEvent *event);
        bool move(QMouseEvent *event);
        bool release(QMouseEvent *event);
        bool hover(QHoverEvent *event, const QList<ZSymbol *> &selection);
        // Draws the inner points of symbol, the anchor markers of the target under a dragged
        // line end and red squares on attached ends. Safe on the render thread.
        void paint(ZSymbol *symbol, QPainter *painter);

        int index() const { return m_index; }
        ZGeometry *geometry() const;
        ZSymbol *anchorTarget() const;
        int anchorIndex() const { return m_anchorIndex; }
        QPointF startPoint() const { return m_startPoint; }

    private:
        QPointF m_startPoint;
        // The geometry's saved state at the press: the release puts it back before the
        // command records the drag, so undo returns to it exactly.
        QJsonObject m_startState;
        int m_index = -1;
        QPointer<ZGeometry> m_geometry;
        QPointer<ZSymbol> m_anchorTarget;
        int m_anchorIndex = -1;
    };

    // Drags the outer points (ZP_OUTER, such as a rectangle's corner-radius handle) of the
    // single selected shape. Every move is a merging command sharing the press time as merge
    // id, so a drag is one undo step. Hits are tested against the points of the last paint.
    class ZEKRACORE_EXPORT ZShapeOuterCPEditor : public QObject
    {
    public:
        explicit ZShapeOuterCPEditor(QObject *parent = nullptr);
        ~ZShapeOuterCPEditor() override;

        // Forgets the pressed point (called by the selector before a press).
        void resetPress() { m_pressedItem = -1; }
        bool press(QMouseEvent *event);
        bool move(QMouseEvent *event);
        bool release(QMouseEvent *event);
        bool hover(QHoverEvent *event);
        // Rebuilds the point lists from symbol and draws them as yellow diamonds; nothing
        // unless canEditOuterControlPoints(). Safe on the render thread.
        void paint(ZSymbol *symbol, QPainter *painter);

        int pressedItem() const { return m_pressedItem; }
        // The points found at the last paint, in geometry coordinates.
        QList<QPointF> points() const;

    private:
        int hitItem(const QPointF &viewPoint) const;

        qint64 m_pressTime = 0;
        QPointF m_pressedPoint;
        int m_pressedItem = -1;
        QList<QPointF> m_points;
        QList<int> m_indexes;
        mutable QMutex m_lock;
        // The shape the lists belong to.
        QPointer<ZShape> m_shape;
    };

    // Exactly one object is selected, it is a shape symbol large enough for handles, and its
    // geometry allows editing its outer points.
    static bool canEditOuterControlPoints();
    // --- End of control-point editors ---

    // --- The selection tool ---
    void paint(QPainter *painter) override;
    // Right presses reach the selector (it selects, then opens the menu at release).
    bool useRightButton() override;
    void onViewPositionChanged() override;
    void onInstall(ZExplorer *view) override;
    // Discards any gesture in progress without recording it.
    void onUninstall(ZExplorer *view) override;

    // Scroll offset and directions to zero; stops the automatic-scroll timer.
    void resetOffsetInPress();

    // Whether Tab is held.
    Q_INVOKABLE bool tabPressed() const { return m_tabHeld; }

    bool isPressed() const { return m_pressed; }
    // 0 click or drag of symbols, 1 rectangle band, 2 lasso.
    int mode() const { return m_mode; }
    QPainterPath bandPath() const { return m_bandPath; }
    bool isAutoScrolling() const { return m_scrollTimer != 0; }
    // The automatic-scroll timer's id, 0 when none runs.
    int scrollTimerId() const { return m_scrollTimer; }
    QPointF scrollOffset() const { return m_scrollOffset; }
    ZTransformer &transformer() { return m_transformer; }
    ZShapeInnerCPEditor &innerEditor() { return m_innerEditor; }
    ZShapeOuterCPEditor &outerEditor() { return m_outerEditor; }

public slots:
    // Repaints the whole overlay.
    void onSelectionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

public:
    // One automatic-scroll tick (public so that a test can run a tick without waiting).
    void timerEvent(QTimerEvent *event) override;

private:
    // Moves the symbols being dragged to their start positions plus the drag offset to
    // position (view coordinates), snapped, or along one axis with constrain.
    void moveSymbols(const QPointF &position, bool constrain);
    // At the first move of an Alt drag: replaces the selection by copies, which the drag moves.
    void copySymbols(QMouseEvent *event);
    // Records a finished drag as one undo step.
    void commitMove();
    // The start position of symbol, false when it has none.
    bool startPosition(ZSymbol *symbol, QPointF *position) const;
    // Shows the name of symbol, just selected by a click, as the status message. The message
    // is cleared when the symbol leaves its page (deleted) or is destroyed while the message
    // still stands, so the status bar never names a symbol that is gone.
    void showSelectedName(ZSymbol *symbol);
    // Says on the information line that a pinned symbol of the selection stays in place.
    void tellPinned();
    // Stops watching the symbol the status message names; the message stays.
    void forgetNamedSymbol();

    bool m_pressed = false;
    bool m_moved = false;
    bool m_copied = false;
    // The selection held a symbol pinned to its page when the drag began.
    bool m_pinnedInDrag = false;
    int m_mode = 0;
    QPainterPath m_bandPath;
    QPointF m_pressPosition;
    QPointF m_hoverPosition;
    QPointF m_lastPosition;
    // Keyed by the raw pointer for order and look-up only; a deleted symbol is skipped.
    QMap<ZSymbol *, QPair<QPointer<ZSymbol>, QPointF>> m_startPositions;
    ZTransformer m_transformer;
    QPointer<ZSymbol> m_clickThroughSymbol;
    QPointer<ZSymbol> m_pressedSymbol;
    QPointF m_scrollOffset;
    int m_scrollDirectionX = 0;
    int m_scrollDirectionY = 0;
    bool m_constrain = false;
    int m_scrollTimer = 0;
    bool m_tabHeld = false;
    // Whether the history macro open now is one this selector began (and may close).
    bool m_ownMacro = false;
    ZShapeOuterCPEditor m_outerEditor;
    ZShapeInnerCPEditor m_innerEditor;
    // The watches of the symbol the status message names (showSelectedName).
    QList<QMetaObject::Connection> m_namedSymbolWatches;
    // Follows the designer's selection of symbols while installed (onSelectionChanged).
    QMetaObject::Connection m_selectionWatch;
};
