#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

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
    // The tool's size in whole pixels (truncated), as the overlay takes it.
    QSize overlaySize() const;
    void adoptEngineParent();

    QString m_name;
    ZPaint2D *m_overlay = nullptr;
};
