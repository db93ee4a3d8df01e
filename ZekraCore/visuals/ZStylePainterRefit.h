#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QTimer>
#include <QTransform>
#include <QVector>

#include <vector>

class QQuickItem;
class ZPage;
class ZStyleShape;
class ZSymbol;

// How the painters of styled shapes follow one page view's zoom and pan steps (a child object
// of the view).
//
// With at most immediateLimit() styled shapes on the view, every painter refits at once on
// each step, in the order the shapes were made. With more, a step only moves and scales the
// textures already rendered (they are drawn through the page's transform) and the refit waits
// until the view has stayed still for settleDelay() milliseconds: then the painters of shapes
// wholly outside the view are hidden, without rendering anything, and those of shapes in view
// refit nearest the view centre first, as many per frame as a frame's budget of work allows,
// each repainting only when its texture changed. A newly shown page refits at once. A report
// of the view that moved nothing (the view re-applied after symbols moved on the page, as at
// each move of a selection drag) settles the same way but leaves the covering below as it is
// until the next zoom or pan step (or until shapes join the page).
//
// In that settle a shape in view that shows smaller than detailSize() pixels on the screen keeps
// the picture its painter holds, drawn scaled, when that picture shows the whole shape and was
// rendered at between half and twice the view's magnification: at that size a picture rendered
// anew looks the same, and a page of thousands of small symbols would otherwise render them all
// again at every zoom step. A shape that grows to detailSize() or beyond, or whose picture is
// more than twice too coarse or too fine, renders anew. Grabs and exports render the whole
// shape at their own scale and never use those pictures. Apart from shapes smaller than
// detailSize(), both ways draw the same picture at rest.
//
// On a page of more than immediateLimit() styled shapes the settle also hides the painters of
// shapes that the shapes stacked above them cover wholly (a page of many overlapping shapes
// would otherwise render, and have Qt Quick sort into batches at every frame, thousands of
// pictures that never show): a covering shape is a symbol's plain rectangle of the view's
// page (axis-aligned, filled with an opaque solid brush, fully opaque and shown all the way up
// to its symbol, no effect on the symbol, no blender on the page), its opaque part taken
// a few screen pixels inside its outline; a shape is hidden when the opaque parts of the
// covering shapes stacked above it cover its paint rectangle grown by as much. A hidden
// painter renders nothing (a grab or an export shows it while it renders the whole shape). A
// shape that changes (its box, style or place, which all refresh its painter; the visibility,
// opacity, z, parent or effect of it or its symbol, which the refit follows; or its deletion)
// counts neither as covering nor as hidden until the next settle, and before the next frame
// the shapes it alone covered show again. The page therefore looks at rest as with every
// painter shown.
class ZEKRACORE_EXPORT ZStylePainterRefit : public QObject
{
    Q_OBJECT

public:
    // The refit of the page view's painters, made on first use; null for no view.
    static ZStylePainterRefit *forView(QQuickItem *view);

    void add(ZStyleShape *shape);
    void remove(ZStyleShape *shape);
    // Whether painters still wait for their refit after the last step.
    bool pending() const;
    // Whether the settle hid the shape's painter because shapes above it cover it.
    bool hidesCovered(ZStyleShape *shape) const { return m_hidden.contains(shape); }
    // How many painters are hidden so.
    int coveredCount() const { return m_hidden.size(); }
    // Whether the shape is covered with room to spare for a picture rendered at scale pixels per
    // unit (a grab's): what covers it leaves no edge pixel of it to be seen there. Hidden
    // shapes count when the view's covering had room enough; while a grab switches the shapes
    // (ZGrabImage::wholeRenderPass()) of a page above the immediate limit, the covering at the
    // grab's own margin decides, computed once per grab.
    bool hidesCoveredAt(ZStyleShape *shape, double scale);
    // Called by a shape before its painter refits for a reason of its own (a change of its
    // box, style or place): such a shape is neither covering nor hidden until the next settle.
    void shapeChanging(ZStyleShape *shape);

    // Tests change these: the number of styled shapes up to which painters refit at once, the
    // quiet time after which a gesture counts as settled, the main-thread work a frame may
    // spend refitting, and the size below which a settled shape keeps its picture.
    static int immediateLimit();
    static void setImmediateLimit(int shapes);
    static int settleDelay();
    static void setSettleDelay(int milliseconds);
    static int frameBudget();
    static void setFrameBudget(int milliseconds);
    // The size on the screen (the longer side of a shape's paint rectangle, in pixels) from
    // which a settled shape in view is rendered sharp at the view's magnification; 0 renders
    // every shape in view anew.
    static int detailSize();
    static void setDetailSize(int pixels);

private slots:
    // The view moved or zoomed (ZPageViewHost::connectViewMoves): a zoom or pan step.
    void viewChanged();
    // A followed property of a covering or hidden shape or of its symbol changed.
    void watchedChanged();

private:
    // What the covering of a shape relied on when it was computed: the shape's symbol, the
    // item the symbols stack in, the symbol's z, and whether the shape showed plainly then.
    struct Standing
    {
        ZSymbol *symbol = nullptr;
        QQuickItem *stack = nullptr;
        double z = 0;
    };

    explicit ZStylePainterRefit(QQuickItem *view);

    void refitAll();
    void settle();
    void nextBatch();
    void stop();
    std::vector<ZStyleShape *> shapes() const;

    // The shape's standing on the page, or false when it takes no part in the covering (not a
    // symbol's shape of the view's page, shown with an opacity under 1 or an effect on its
    // symbol).
    bool standing(ZStyleShape *shape, Standing *standing) const;
    // Which shapes are covered (leaving out the changed ones), into hidden, and which shapes
    // cover them, into covering: with the view's margin (grabMargin 0, which also updates the
    // margin kept for grabs) or with grabMargin (stack units) for a grab.
    void computeCovering(double grabMargin, QHash<ZStyleShape *, Standing> *hidden,
                         QHash<ZStyleShape *, Standing> *covering);
    // Computes which shapes are covered at the view's margin and shows or hides painters to
    // match.
    void cover();
    // Shows every painter the covering hid and forgets the covering.
    void uncoverAll();
    // Counts the shape as changed: neither covering nor hidden until the next settle.
    void dropFromCovering(ZStyleShape *shape);
    // Before a frame: covers anew when a covering or hidden shape changed.
    void checkCovering();
    // Shows the painters of the changed shapes that were hidden.
    void showDropped();
    void watchFrames(bool watch);
    // Follows the properties of the shape and its symbol that cover() relies on, or stops.
    void watch(ZStyleShape *shape, ZSymbol *symbol);
    void unwatch(ZStyleShape *shape);

    // The shapes whose painters the covering hid and those that cover others, with their
    // standing when it was computed; the shapes changed since (left out until the next
    // settle).
    QHash<ZStyleShape *, Standing> m_hidden;
    QHash<ZStyleShape *, Standing> m_covering;
    QSet<ZStyleShape *> m_changed;
    // Changed shapes that were hidden, to show before the next frame.
    QSet<ZStyleShape *> m_reveal;
    // The followed shapes and symbols, each with its shape; for each followed shape its
    // symbol and connections; the item the symbols stack in.
    struct Watch
    {
        ZSymbol *symbol = nullptr;
        QVector<QMetaObject::Connection> connections;
    };
    QHash<QObject *, ZStyleShape *> m_watched;
    QHash<ZStyleShape *, Watch> m_watches;
    QPointer<QQuickItem> m_stack;
    // The margin of the last covering, in the stack's units.
    double m_margin = 0;
    // The shapes covered at the margin of the grab pass m_grabPass at m_grabScale.
    QHash<ZStyleShape *, Standing> m_grabHidden;
    quint64 m_grabPass = 0;
    double m_grabScale = 0;
    bool m_coverDue = false;
    // Whether the last covering found no shape's opaque rectangle over another shape: then
    // nothing is covered at any zoom until a shape changes or joins, or the page changes.
    bool m_apart = false;
    bool m_refitting = false;
    QMetaObject::Connection m_beforeFrame;

    QPointer<QQuickItem> m_view;
    QPointer<ZPage> m_page;
    // Where the page showed in the view at the last report, and the view's size.
    QTransform m_pageInView;
    QSizeF m_viewSize;
    // Whether the settle waiting follows only reports that moved nothing; whether shapes
    // joined since the last covering.
    bool m_lightSettle = false;
    bool m_joined = false;
    // The shapes in the order they joined (null where one left), and where each one is.
    std::vector<ZStyleShape *> m_order;
    QHash<ZStyleShape *, int> m_index;
    bool m_walking = false;
    // Shapes in view waiting for their refit, the nearest the view centre last.
    QVector<QPointer<ZStyleShape>> m_queue;
    QTimer m_settle;
    QTimer m_next;
    QMetaObject::Connection m_frame;
};
