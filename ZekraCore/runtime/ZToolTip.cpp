/*
 * Maps a point of a Qt Quick item through scene and window to global coordinates and shows the
 * widgets tooltip there.
 */
#include "runtime/ZToolTip.h"

#include <QApplication>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QToolTip>

ZToolTip::ZToolTip(QObject *parent) : QObject(parent) { }
ZToolTip::~ZToolTip() = default;

void ZToolTip::showText(QQuickItem *item, QPointF pos, const QString &text)
{
    // A desktop tooltip needs the widgets module's application object.
    if (!item || !item->window() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QPoint offset;
    // A scene drawn through a render control has no window of its own on screen; this finds the
    // real one and the scene's offset in it.
    QWindow *window = QQuickRenderControl::renderWindowFor(item->window(), &offset);
    if (!window) {
        window = item->window();
        offset = QPoint();
    }
    const QPoint scenePoint = item->mapToScene(pos).toPoint() + offset;
    QToolTip::showText(window->mapToGlobal(scenePoint), text);
}

void ZToolTip::hideText()
{
    QToolTip::hideText();
}
