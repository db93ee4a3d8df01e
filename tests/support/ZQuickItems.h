#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>

class QQuickItem;

// Finding and clicking the items of a shown Qt Quick scene.

// The item named name: root itself or the first one depth-first among its descendants; null
// when there is none (or root is null).
QQuickItem *findItem(QQuickItem *root, const QString &name);

// A left click at the centre of item, on its window, after moving the mouse there. A null item
// or an item without a window fails the running test.
void clickItem(QQuickItem *item);

// Opens the bubble of loader (an item with a popup() function and the bubble as its item) and
// waits until its window is exposed; null when it does not show. A bubble closed from outside
// ignores a popup until the event loop has run once, so popup() is called again a few times.
QQuickItem *openLoaderBubble(QQuickItem *loader);

// The centre of item in its window's coordinates, rounded to whole pixels.
QPoint centreOf(const QQuickItem *item);

// The index-th child of positioner (a grid or row) that is a visible cell (shown, with a width);
// null when there is none (or positioner is null).
QQuickItem *visibleCell(QQuickItem *positioner, int index);

// A click on an item of an open popup, at point at of item (its centre when at is left out),
// then a short wait; the pointer moves there first, since the popup drops the release of the
// click that opened it.
void clickInPopup(QQuickItem *item, const QPointF &at = QPointF(-1, -1));
