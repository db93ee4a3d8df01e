#include "ZQuickItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

void clickItem(QQuickItem *item)
{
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
    for (int attempt = 0; attempt < 20 && !(bubble && bubble->isVisible()); ++attempt) {
        QTest::qWait(10);
        QMetaObject::invokeMethod(loader, "popup");
        bubble = qvariant_cast<QQuickItem *>(loader->property("item"));
    }
    if (!bubble || !bubble->isVisible() || !bubble->window())
        return nullptr;
    return QTest::qWaitForWindowExposed(bubble->window()) ? bubble : nullptr;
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
        if (child->isVisible() && child->width() > 0)
            cells.append(child);
    }
    return index < cells.size() ? cells.at(index) : nullptr;
}

void clickInPopup(QQuickItem *item, const QPointF &at)
{
    QQuickWindow *window = item->window();
    const QPoint point = at.x() < 0 ? centreOf(item) : item->mapToScene(at).toPoint();
    QTest::mouseMove(window, point);
    QTest::mouseClick(window, Qt::LeftButton, {}, point);
    QTest::qWait(20);
}
