#pragma once

#include "runtime/ZekraCoreExport.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVector>

#include <vector>

class QQuickItem;
class ZPage;
class ZStyleShape;

// How the painters of styled shapes follow one page view's zoom and pan steps (a child object
// of the view).
//
// With at most immediateLimit() styled shapes on the view, every painter refits at once on
// each step, in the order the shapes were made. With more, a step only moves and scales the
// textures already rendered (they are drawn through the page's transform) and the refit waits
// until the view has stayed still for settleDelay() milliseconds: then the painters of shapes
// wholly outside the view are hidden, without rendering anything, and those of shapes in view
// refit nearest the view centre first, as many per frame as a frame's budget of work allows,
// each repainting only when its texture changed. A newly shown page refits at once.
//
// In that settle a shape in view that shows smaller than detailSize() pixels on the screen keeps
// the picture its painter holds, drawn scaled, when that picture shows the whole shape and was
// rendered at between half and twice the view's magnification: at that size a picture rendered
// anew looks the same, and a page of thousands of small symbols would otherwise render them all
// again at every zoom step. A shape that grows to detailSize() or beyond, or whose picture is
// more than twice too coarse or too fine, renders anew. Grabs and exports render the whole
// shape at their own scale and never use those pictures. Apart from shapes smaller than
// detailSize(), both ways draw the same picture at rest.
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

private:
    explicit ZStylePainterRefit(QQuickItem *view);

    void refitAll();
    void settle();
    void nextBatch();
    void stop();
    std::vector<ZStyleShape *> shapes() const;

    QPointer<QQuickItem> m_view;
    QPointer<ZPage> m_page;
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
