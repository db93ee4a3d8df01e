#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>
#include <QVariant>

class QQuickItem;
class QQuickWindow;

// Finding and clicking the items of a shown Qt Quick scene.

// The item named name: root itself or the first one depth-first among its descendants; null
// when there is none (or root is null).
QQuickItem *findItem(QQuickItem *root, const QString &name);

// The visible items named name under root (root included) in the visual tree, breadth first:
// delegates of views and repeaters are found too, which are no QObject children of the window.
// Empty when root is null.
QList<QQuickItem *> visibleItems(QQuickItem *root, const QString &name);

// visibleItems(root, name) top to bottom, and left to right where their tops are level (by
// their top-left corners in the scene).
QList<QQuickItem *> visibleItemsByPosition(QQuickItem *root, const QString &name);

// The first of visibleItems(root, name); null when there is none.
QQuickItem *findVisible(QQuickItem *root, const QString &name);
// The first of visibleItems(root, name) whose property holds value; null when there is none.
QQuickItem *findVisibleWith(QQuickItem *root, const QString &name, const char *property,
                            const QVariant &value);

// A left click at the centre of item, on its window, after moving the mouse there. A null item
// or an item without a window fails the running test.
void clickItem(QQuickItem *item);

// A left click at the centre of item on window without moving the mouse there first, so no
// hover reaches it before the press. False, with no click, when item is null.
bool click(QQuickWindow *window, QQuickItem *item);

// Opens the bubble of loader (an item with a popup() function and the bubble as its item) and
// waits until its window is exposed; null when it does not show. A bubble closed from outside
// ignores a popup until the event loop has run once, so popup() is called again until it shows.
QQuickItem *openLoaderBubble(QQuickItem *loader);

// Emits clicked() of the first MouseArea among item's children, without any pointer event;
// false when item is null or has no such child.
bool clickMouseArea(QQuickItem *item);

// The centre of item in its window's coordinates, rounded to whole pixels.
QPoint centreOf(const QQuickItem *item);

// The index-th child of positioner (a grid or row) that is a visible cell (shown, with a width);
// null when there is none (or positioner is null).
QQuickItem *visibleCell(QQuickItem *positioner, int index);

// A click on an item of an open popup, at point at of item (its centre when at is left out);
// the pointer moves there first, since the popup drops the release of the click that opened
// it. Returns once a popup still open has rendered what the click changed.
void clickInPopup(QQuickItem *item, const QPointF &at = QPointF(-1, -1));
