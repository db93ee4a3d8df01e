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
// each repainting only when its texture changed. A newly shown page refits at once. At rest
// both ways draw the same picture.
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
    // quiet time after which a gesture counts as settled, and the main-thread work a frame
    // may spend refitting.
    static int immediateLimit();
    static void setImmediateLimit(int shapes);
    static int settleDelay();
    static void setSettleDelay(int milliseconds);
    static int frameBudget();
    static void setFrameBudget(int milliseconds);

private slots:
    // The view's signal "viewPositionChanged()": a zoom or pan step.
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
