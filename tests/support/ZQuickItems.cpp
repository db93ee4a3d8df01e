/*
 * Searches the visual tree of a Qt Quick scene by objectName and sends mouse input to what it
 * finds. The visible-item searches build on visibleItems() and differ in how they order or filter
 * its result. The click helpers turn an item's own coordinates into scene coordinates, which are
 * those of its window, before handing them to QTest.
 */
#include "ZQuickItems.h"

#include "ZTestWaits.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> items;
    if (root)
        items << root;
    while (!items.isEmpty()) {
        QQuickItem *item = items.takeFirst();
        // A hidden item is dropped together with its whole subtree, as its children are not added
        // to the queue.
        if (!item->isVisible())
            continue;
        if (item->objectName() == name)
            found << item;
        items << item->childItems();
    }
    return found;
}

QList<QQuickItem *> visibleItemsByPosition(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> items = visibleItems(root, name);
    std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
        const QPointF pa = a->mapToScene(QPointF());
        const QPointF pb = b->mapToScene(QPointF());
        return pa.y() < pb.y() || (pa.y() == pb.y() && pa.x() < pb.x());
    });
    return items;
}

QQuickItem *findVisibleWith(QQuickItem *root, const QString &name, const char *property,
                            const QVariant &value)
{
    for (QQuickItem *item : visibleItems(root, name)) {
        if (item->property(property) == value)
            return item;
    }
    return nullptr;
}

QQuickItem *findVisible(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = visibleItems(root, name);
    return found.isEmpty() ? nullptr : found.first();
}

bool click(QQuickWindow *window, QQuickItem *item)
{
    if (!item)
        return false;
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    return true;
}

void clickItem(QQuickItem *item)
{
    // QVERIFY marks the running test as failed and returns from this helper alone; the caller's
    // next statements still run.
    QVERIFY(item);
    QQuickWindow *window = item->window();
    QVERIFY(window);
    const QPoint centre =
        item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, centre);
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre);
}

QQuickItem *openLoaderBubble(QQuickItem *loader)
{
    if (!loader)
        return nullptr;
    QQuickItem *bubble = nullptr;
    // Each call runs the event loop before the next one.
    (void)QTest::qWaitFor([loader, &bubble] {
        QMetaObject::invokeMethod(loader, "popup");
        bubble = qvariant_cast<QQuickItem *>(loader->property("item"));
        return bubble && bubble->isVisible();
    });
    // The result of the wait is not used, so the bubble is checked again here, and also for the
    // window that the exposure wait needs.
    if (!bubble || !bubble->isVisible() || !bubble->window())
        return nullptr;
    return QTest::qWaitForWindowExposed(bubble->window()) ? bubble : nullptr;
}

bool clickMouseArea(QQuickItem *item)
{
    const QList<QQuickItem *> children = item ? item->childItems() : QList<QQuickItem *>();
    for (QQuickItem *child : children) {
        // The comparison is with the exact class name: a MouseArea to which QML adds properties or
        // functions gets a class name of its own and is passed over, as are deeper descendants.
        if (qstrcmp(child->metaObject()->className(), "QQuickMouseArea") == 0) {
            // The signal's parameter type is private to Qt Quick, so it is given by name with a
            // null event. A handler that reads from its mouse argument gets null there.
            void *event = nullptr;
            return QMetaObject::invokeMethod(child, "clicked",
                                             QGenericArgument("QQuickMouseEvent*", &event));
        }
    }
    return false;
}

QPoint centreOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

QQuickItem *visibleCell(QQuickItem *positioner, int index)
{
    if (!positioner)
        return nullptr;
    QList<QQuickItem *> cells;
    for (QQuickItem *child : positioner->childItems()) {
        // Hidden and zero-width children do not count towards index: with widths 40, 0 and 40,
        // index 1 is the third child. The index must not be negative.
        if (child->isVisible() && child->width() > 0)
            cells.append(child);
    }
    return index < cells.size() ? cells.at(index) : nullptr;
}

void clickInPopup(QQuickItem *item, const QPointF &at)
{
    QQuickWindow *window = item->window();
    // A negative x stands for the centre, whatever y is; the point (5, 3) is taken from the item's
    // top left.
    const QPoint point = at.x() < 0 ? centreOf(item) : item->mapToScene(at).toPoint();
    QTest::mouseMove(window, point);
    QTest::mouseClick(window, Qt::LeftButton, {}, point);
    // What the click changed in a popup that stays open is laid out on its next frame; a popup
    // the click closed leaves only the calls it queued to run.
    if (window && window->isVisible() && window->isExposed())
        QVERIFY(waitForFrame(window));
    else
        QCoreApplication::processEvents();
}
